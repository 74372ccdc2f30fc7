#pragma once
// Small cryptographic services: a key derived from a pass phrase, AES-256 in
// counter mode over hex texts, SHA-256 and MD5 of a text, and the credential
// cipher that stores a secret as base64. The pass phrases belong to the
// callers; nothing here holds a fixed key.
#include <cstdint>

#include "platform/CString.h"

/// 64 upper-case hex digits of a 32-byte key derived from \p phrase; "" for
/// an empty phrase.
CString DeriveKey32(const CString& phrase);
/// AES-256-CTR of the bytes given as hex; the counter block starts at \p ivHex
/// (16 bytes). Encrypts and decrypts alike; no padding. "" when the key is not
/// exactly 64 hex digits or the cipher fails.
CString AesCtrHex(const CString& inputHex, const CString& keyHex, const CString& ivHex);
/// SHA-256 of the text's bytes as 64 upper-case hex digits; "" on failure.
CString Sha256Hex(const CString& text);
/// MD5 of the text's bytes as 32 lower-case hex digits; "" on failure.
CString Md5Hex(const CString& text);

/// An MD5 digest; the constructor from a text finalises at once.
class CMd5 {
public:
    CMd5();
    explicit CMd5(const CString& text);
    ~CMd5();
    CMd5(const CMd5&) = delete;
    CMd5& operator=(const CMd5&) = delete;

    /// Adds bytes; false once the digest is final or on failure.
    bool Update(const void* data, size_t size);
    /// Ends the digest; false on failure.
    bool Final();
    bool IsFinal() const { return m_final; }
    const uint8_t* GetDigest() const { return m_digest; }
    /// "%02x" per byte; "" when the digest is not final.
    CString ToHex() const;

private:
    void* m_context = nullptr;  // EVP_MD_CTX
    uint8_t m_digest[16] = {};
    bool m_final = false;
};

/// Stores a credential as base64 of its AES-256-CTR form.
class CCredentialCipher {
public:
    /// Key from \p keyPhrase (DeriveKey32), counter block from the first 32
    /// hex digits of Sha256Hex(\p ivPhrase); an empty phrase sets none.
    void SetKeys(const CString& keyPhrase, const CString& ivPhrase);
    /// Base64 of the encrypted text; the text unchanged without keys or when
    /// empty; "" when the cipher fails.
    CString Encrypt(const CString& text) const;
    /// The plain text of a base64 form; the text unchanged without keys;
    /// "" when the cipher fails. A wrong key gives a wrong text, not an error.
    CString Decrypt(const CString& text) const;

    const CString& GetKey() const { return m_key; }
    const CString& GetIv() const { return m_iv; }

private:
    CString m_key;
    CString m_iv;
};

/*
 * Derives keys, hashes texts and encrypts credentials with OpenSSL. Hex text is the form passed
 * between the steps: Encrypt goes from text to hex, through AesCtrHex, to bytes and base64, and
 * Decrypt runs the same way back. SetKeys must come first, since without both phrases the two
 * return their input unchanged.
 */
#include "foundation/CredentialCipher.h"

#include <openssl/evp.h>
#include <vector>

#include "foundation/ByteArray.h"

CString DeriveKey32(const CString& phrase)
{
    if (phrase.IsEmpty())
        return CString();
    ByteArray work;
    // Each byte is raised by its position, modulo 256, so "aa" becomes 61 62. Changing this or the
    // base64 step before the hash gives other keys, and texts already stored no longer decrypt.
    for (int i = 0; i < phrase.GetLength(); ++i)
        work.Add(static_cast<BYTE>(static_cast<unsigned char>(phrase[i]) + i));
    ByteArray key;
    key.FromHex(Sha256Hex(work.ToBase64()));
    key.SetSize(32);  // cut, or padded with zeros
    return key.ToHex();
}

CString AesCtrHex(const CString& inputHex, const CString& keyHex, const CString& ivHex)
{
    if (keyHex.GetLength() != 64)
        return CString();
    ByteArray key, iv, input;
    key.FromHex(keyHex);
    iv.FromHex(ivHex);
    // OpenSSL reads a full 16-byte counter block through the bare pointer, whatever length ivHex
    // had.
    iv.SetSize(16);
    input.FromHex(inputHex);
    if (input.IsEmpty())
        return CString();

    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (!ctx)
        return CString();
    ByteArray output;
    output.SetSize(input.GetSize() + 16);
    int written = 0, tail = 0;
    // The chain stops at the first failing step, and the context is freed below either way.
    const bool ok = EVP_EncryptInit_ex(ctx, EVP_aes_256_ctr(), nullptr, key.GetData(), iv.GetData()) == 1
                    && EVP_EncryptUpdate(ctx, output.GetData(), &written, input.GetData(), input.GetSize()) == 1
                    && EVP_EncryptFinal_ex(ctx, output.GetData() + written, &tail) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok)
        return CString();
    output.SetSize(written + tail);
    return output.ToHex();
}

CString Sha256Hex(const CString& text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(text.GetString(), text.GetLength(), digest, &size, EVP_sha256(), nullptr) != 1)
        return CString();
    ByteArray bytes;
    bytes.Append(digest, static_cast<int>(size));
    return bytes.ToHex();
}

CString Md5Hex(const CString& text)
{
    return CMd5(text).ToHex();
}

// --- CMd5 -----------------------------------------------------------------------

CMd5::CMd5()
{
    // On failure m_context stays null, which makes Update and Final return false and ToHex give an
    // empty text.
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    if (ctx && EVP_DigestInit_ex(ctx, EVP_md5(), nullptr) != 1) {
        EVP_MD_CTX_free(ctx);
        ctx = nullptr;
    }
    m_context = ctx;
}

CMd5::CMd5(const CString& text) : CMd5()
{
    if (Update(text.GetString(), static_cast<size_t>(text.GetLength())))
        Final();
}

CMd5::~CMd5()
{
    EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(m_context));
}

bool CMd5::Update(const void* data, size_t size)
{
    if (!m_context || m_final)
        return false;
    return EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(m_context), data, size) == 1;
}

bool CMd5::Final()
{
    if (!m_context || m_final)
        return false;
    unsigned int size = 0;
    // m_digest has room for just the 16 bytes of an MD5, and m_final is set only when all were
    // written.
    m_final = EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(m_context), m_digest, &size) == 1 && size == 16;
    return m_final;
}

CString CMd5::ToHex() const
{
    if (!m_final)
        return CString();
    CString s;
    for (const uint8_t b : m_digest)
        s.AppendFormat("%02x", b);
    return s;
}

// --- CCredentialCipher -----------------------------------------------------------

void CCredentialCipher::SetKeys(const CString& keyPhrase, const CString& ivPhrase)
{
    m_key = DeriveKey32(keyPhrase);
    // 32 hex digits are the 16 bytes of the counter block.
    m_iv = ivPhrase.IsEmpty() ? CString() : Sha256Hex(ivPhrase).Left(32);
}

CString CCredentialCipher::Encrypt(const CString& text) const
{
    if (m_key.IsEmpty() || m_iv.IsEmpty() || text.IsEmpty())
        return text;
    ByteArray plain;
    plain.FromText(text);
    ByteArray cipher;
    cipher.FromHex(AesCtrHex(plain.ToHex(), m_key, m_iv));
    return cipher.ToBase64();
}

// Counter mode XORs the text with a key stream, so the call that encrypted also decrypts, given
// the same key and counter block.
CString CCredentialCipher::Decrypt(const CString& text) const
{
    if (m_key.IsEmpty() || m_iv.IsEmpty())
        return text;
    ByteArray cipher;
    cipher.FromBase64(text);
    ByteArray plain;
    plain.FromHex(AesCtrHex(cipher.ToHex(), m_key, m_iv));
    return plain.ToText();
}

/*
 * Checks the hashes and AES in counter mode against published test values, then the credential
 * cipher with phrases of its own. That cipher takes a key phrase and an iv phrase, and stores a
 * secret as the Base64 of its encrypted bytes. SetKeys has to come before Encrypt and Decrypt.
 */
#include "foundation/CredentialCipher.h"

#include <gtest/gtest.h>

#include "foundation/ByteArray.h"

TEST(Hashes, Sha256MatchesFips180)
{
    EXPECT_EQ(Sha256Hex("abc"), "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
    // These 56 bytes leave no room for the padding and length in one 64-byte block, so a second
    // block is hashed.
    EXPECT_EQ(Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248D6A61D20638B8E5C026930C3E6039A33CE45964FF2167F6ECEDD419DB06C1");
}

TEST(Hashes, Md5MatchesRfc1321)
{
    struct Case { const char* text; const char* digest; };
    // The last two texts, 62 and 80 characters long, need a second 64-byte block.
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Md5Hex(c.text), c.digest) << c.text;

    CMd5 parts;  // fed in pieces like a stream
    EXPECT_EQ(parts.ToHex(), "");  // not final yet
    // The cut after 8 bytes must not show: the digest is the one the table gives for the whole
    // text.
    parts.Update("message ", 8);
    parts.Update("digest", 6);
    ASSERT_TRUE(parts.Final());
    EXPECT_EQ(parts.ToHex(), "f96b697d7cb7938d525a2f31aaf161d0");
    // Once Final has run, the object refuses further data.
    EXPECT_FALSE(parts.Update("x", 1));
}

TEST(Cipher, AesCtrMatchesSp800_38a)
{
    const CString key = "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4";
    // The plain text has four blocks of 16 bytes, so the counter steps on between them. Its last
    // byte is ff, and the first step must carry: feff becomes ff00.
    const CString counter = "f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff";
    const CString plain = "6bc1bee22e409f96e93d7e117393172a"
                          "ae2d8a571e03ac9c9eb76fac45af8e51"
                          "30c81c46a35ce411e5fbc1191a0a52ef"
                          "f69f2445df4f9b17ad2b417be66c3710";
    const CString cipher = "601EC313775789A5B7A7F504BBF3D228"
                           "F443E3CA4D62B59ACA84E990CACAF5C5"
                           "2B0930DAA23DE94CE87017BA2D84988D"
                           "DFC9C58DB67AADA613C2DD08457941A6";
    EXPECT_EQ(AesCtrHex(plain, key, counter), cipher);
    CString back = AesCtrHex(cipher, key, counter);
    // AesCtrHex answers in capitals, while plain is written in small letters.
    EXPECT_EQ(back.MakeLower(), plain);  // counter mode is its own inverse
    EXPECT_EQ(AesCtrHex("6bc1be", key, counter), "601EC3");  // no padding

    // The key must have exactly 64 hex digits, which is 32 bytes; 63 or 65 give an empty text.
    EXPECT_EQ(AesCtrHex(plain, key.Left(63), counter), "");
    EXPECT_EQ(AesCtrHex(plain, key + "0", counter), "");
}

TEST(Cipher, DerivedKeyAndCredentialRoundTrip)
{
    // An empty phrase gives no key at all, not the hash of an empty text.
    EXPECT_EQ(DeriveKey32(""), "");
    const CString key = DeriveKey32("phrase");
    EXPECT_EQ(key.GetLength(), 64);
    EXPECT_EQ(key, DeriveKey32("phrase"));
    EXPECT_NE(key, DeriveKey32("phrasf"));
    // The derivation: bytes plus their index, base64, SHA-256.
    ByteArray work;
    work.FromText("pq");  // p + 0, p + 1
    EXPECT_EQ(DeriveKey32("pp"), Sha256Hex(work.ToBase64()));

    CCredentialCipher none;
    none.SetKeys("", "iv");
    EXPECT_EQ(none.Encrypt("1234"), "1234");  // without a key nothing changes
    EXPECT_EQ(none.Decrypt("1234"), "1234");

    CCredentialCipher c;
    c.SetKeys("key phrase", "iv phrase");
    // The first 32 hex digits are 16 bytes, the size of one AES block.
    EXPECT_EQ(c.GetIv(), Sha256Hex("iv phrase").Left(32));
    EXPECT_EQ(c.Encrypt(""), "");
    for (const char* secret : {"1", "12345", "PIN mit \xe4 und Blank", "a much longer secret that spans several blocks"}) {
        const CString stored = c.Encrypt(secret);
        EXPECT_NE(stored, secret);
        ByteArray raw;
        raw.FromBase64(stored);
        // The stored bytes are as many as the secret's characters, since counter mode adds no
        // padding.
        EXPECT_EQ(raw.GetSize(), CString(secret).GetLength());
        EXPECT_EQ(c.Decrypt(stored), secret);
    }
    CCredentialCipher other;
    // The iv phrase is the same as before, so the key phrase alone has to change the result.
    other.SetKeys("other phrase", "iv phrase");
    EXPECT_NE(other.Decrypt(c.Encrypt("12345")), "12345");
}

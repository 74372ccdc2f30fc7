#pragma once
// A certificate made at test time for the tests' TLS servers: its own
// authority (self-signed, CA:TRUE) with a P-256 key, valid for an hour around
// now, for 127.0.0.1 unless told another subject alternative name.
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <string>
#include <utility>

class TestCertificate {
public:
    explicit TestCertificate(const char* altName = "IP:127.0.0.1")
    {
        m_key = EVP_EC_gen("P-256");
        m_cert = X509_new();
        X509_set_version(m_cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(m_cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(m_cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(m_cert), 3600);
        X509_set_pubkey(m_cert, m_key);
        X509_NAME* name = X509_get_subject_name(m_cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("update test"), -1, -1, 0);
        X509_set_issuer_name(m_cert, name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, m_cert, m_cert, nullptr, nullptr, 0);
        for (const auto& [nid, value] : {std::pair{NID_subject_alt_name, altName},
                                         std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
            X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
            X509_add_ext(m_cert, ext, -1);
            X509_EXTENSION_free(ext);
        }
        X509_sign(m_cert, m_key, EVP_sha256());
    }
    ~TestCertificate()
    {
        X509_free(m_cert);
        EVP_PKEY_free(m_key);
    }
    TestCertificate(const TestCertificate&) = delete;
    TestCertificate& operator=(const TestCertificate&) = delete;

    EVP_PKEY* Key() const { return m_key; }
    X509* Cert() const { return m_cert; }
    /// Writes the certificate (its own authority) as PEM to \p path.
    void WriteCa(const std::string& path) const
    {
        FILE* f = fopen(path.c_str(), "w");
        PEM_write_X509(f, m_cert);
        fclose(f);
    }

private:
    EVP_PKEY* m_key = nullptr;
    X509* m_cert = nullptr;
};

// The client's TLS checks against a local TLS server with a certificate made
// for the test: an unknown issuer and a wrong host name are refused.
#include "foundation/MyHttp.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <csignal>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

struct TestCert {
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    ~TestCert() { X509_free(cert); EVP_PKEY_free(key); }
};

/// A self-signed certificate for \p altName (e.g. "IP:127.0.0.1").
void MakeCert(TestCert& c, const char* altName)
{
    c.key = EVP_EC_gen("P-256");
    c.cert = X509_new();
    X509_set_version(c.cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(c.cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(c.cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(c.cert), 3600);
    X509_set_pubkey(c.cert, c.key);
    X509_NAME* name = X509_get_subject_name(c.cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("test"), -1, -1, 0);
    X509_set_issuer_name(c.cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, c.cert, c.cert, nullptr, nullptr, 0);
    for (const auto& [nid, value] : {std::pair{NID_subject_alt_name, altName},
                                     std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        X509_add_ext(c.cert, ext, -1);
        X509_EXTENSION_free(ext);
    }
    X509_sign(c.cert, c.key, EVP_sha256());
}

/// Answers each TLS connection on 127.0.0.1 with a fixed 200 reply.
class LocalTlsServer {
public:
    explicit LocalTlsServer(const TestCert& c)
    {
        m_ctx = SSL_CTX_new(TLS_server_method());
        // A client that refuses the certificate closes the socket while the
        // server still writes its alert; that must not end the test program.
        std::signal(SIGPIPE, SIG_IGN);
        SSL_CTX_use_certificate(m_ctx, c.cert);
        SSL_CTX_use_PrivateKey(m_ctx, c.key);
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        listen(m_listen, 4);
        socklen_t len = sizeof addr;
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] { Run(); });
    }
    ~LocalTlsServer()
    {
        m_stop = true;
        m_thread.join();
        close(m_listen);
        SSL_CTX_free(m_ctx);
    }
    std::string Url() const { return "https://127.0.0.1:" + std::to_string(m_port) + "/tls"; }

private:
    void Run()
    {
        while (!m_stop) {
            pollfd p{m_listen, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0)
                continue;
            const int fd = accept(m_listen, nullptr, nullptr);
            timeval tv{2, 0};
            setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            SSL* ssl = SSL_new(m_ctx);
            SSL_set_fd(ssl, fd);
            if (SSL_accept(ssl) == 1) {
                char buf[4096];
                SSL_read(ssl, buf, sizeof buf);
                const char reply[] = "HTTP/1.1 200 OK\r\nContent-Length: 6\r\nConnection: close\r\n\r\nsecure";
                SSL_write(ssl, reply, sizeof reply - 1);
                SSL_shutdown(ssl);
            }
            SSL_free(ssl);
            close(fd);
        }
    }

    SSL_CTX* m_ctx = nullptr;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

std::string WritePem(const QTemporaryDir& dir, const TestCert& c)
{
    const std::string path = dir.filePath("ca.pem").toStdString();
    FILE* f = fopen(path.c_str(), "w");
    PEM_write_X509(f, c.cert);
    fclose(f);
    return path;
}

} // namespace

TEST(MyHttpTls, PeerAndHostAreVerified)
{
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    QTemporaryDir dir;
    struct Case { const char* altName; bool trusted; bool ok; };
    const Case cases[] = {
        {"IP:127.0.0.1", false, false},        // issuer unknown to the client
        {"IP:127.0.0.1", true, true},          // trusted and for this host
        {"DNS:bank.example", true, false},     // trusted, but for another host
    };
    for (const Case& c : cases) {
        TestCert cert;
        MakeCert(cert, c.altName);
        LocalTlsServer server(cert);
        MyHttp http;
        http.SetTimeouts(2000, 4000);
        if (c.trusted)
            http.SetCaFile(WritePem(dir, cert).c_str());
        ASSERT_TRUE(http.Open(true));
        EXPECT_EQ(http.Request(server.Url().c_str(), "", "GET", "", ""), c.ok) << c.altName;
        if (c.ok) {
            EXPECT_EQ(http.GetReply(), "secure");
        } else {
            EXPECT_EQ(http.GetErrorStage(), MyHttp::STAGE_SEND) << http.GetErrorText().GetString();
        }
    }
}

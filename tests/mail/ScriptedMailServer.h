#pragma once
// A scripted mail server on 127.0.0.1 with implicit TLS, for the answers no
// real server gives (a literal of 10^12 bytes, answer lines without end).
// Unless told another greeting it speaks IMAP: it logs any user in and has
// one folder, "INBOX" with UIDVALIDITY 42. Every line the client sends goes
// to a handler first (split at its first blank: the tag, or an SMTP
// command), whose answer may be followed by filler sent until the client
// goes. One connection at a time; the certificate is made with the server
// (WriteCa for the client's authority file).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <csignal>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/foundation/LoopbackListener.h"
#include "tests/foundation/TestCertificate.h"

namespace ScriptedImap {

/// The opening of a FETCH answer for mail 7 whose literal \p item ("BODY[]",
/// "BODY[2]") announces \p size bytes.
inline std::string LiteralOpening(const std::string& item, long long size)
{
    return "* 1 FETCH (UID 7 " + item + " {" + std::to_string(size) + "}\r\n";
}

/// The answer to "UID FETCH 7 (UID FLAGS ENVELOPE BODYSTRUCTURE)": mail 7,
/// unread, from rechnung@bueroversand.de, with the PDF "Rechnung.pdf" as part 2.
inline std::string OutlineOfMailSeven(const std::string& tag)
{
    return "* 1 FETCH (UID 7 FLAGS () ENVELOPE (\"Tue, 10 Mar 2026 09:05:00 +0100\" \"Ihre Rechnung\" "
           "((\"Bueroversand\" NIL \"rechnung\" \"bueroversand.de\")) NIL NIL NIL NIL NIL NIL NIL) "
           "BODYSTRUCTURE ((\"text\" \"plain\" (\"charset\" \"utf-8\") NIL NIL \"7bit\" 5 1 NIL NIL NIL NIL)"
           "(\"application\" \"pdf\" (\"name\" \"Rechnung.pdf\") NIL NIL \"base64\" 1000 NIL "
           "(\"attachment\" (\"filename\" \"Rechnung.pdf\")) NIL NIL) \"mixed\" (\"boundary\" \"xyz\") NIL NIL NIL))\r\n" +
           tag + " OK done\r\n";
}

inline bool StartsWith(const std::string& text, const char* start) { return text.rfind(start, 0) == 0; }

}  // namespace ScriptedImap

class ScriptedMailServer {
public:
    struct Answer {
        std::string text;              ///< the answer's lines as sent, the tagged one included
        long long streamUpTo = 0;      ///< then filler until the client goes or this many bytes are out
        std::string filler = std::string(16384, 'x');   ///< the filler, sent again and again
    };
    /// The answer to \p command (without its tag) sent under \p tag; nullopt: the usual one.
    using Handler = std::function<std::optional<Answer>(const std::string& tag, const std::string& command)>;

    explicit ScriptedMailServer(Handler handler, std::string greeting = "* OK fake IMAP ready\r\n")
        : m_handler(std::move(handler)), m_greeting(std::move(greeting))
    {
        std::signal(SIGPIPE, SIG_IGN);
        m_ctx = SSL_CTX_new(TLS_server_method());
        SSL_CTX_set_min_proto_version(m_ctx, TLS1_2_VERSION);
        SSL_CTX_use_certificate(m_ctx, m_certificate.Cert());
        SSL_CTX_use_PrivateKey(m_ctx, m_certificate.Key());
        m_listen = ListenOnLoopback(8, m_port);
        m_thread = std::thread([this] { Run(); });
    }
    ~ScriptedMailServer()
    {
        m_stop = true;
        m_thread.join();
        close(m_listen);
        SSL_CTX_free(m_ctx);
    }
    ScriptedMailServer(const ScriptedMailServer&) = delete;
    ScriptedMailServer& operator=(const ScriptedMailServer&) = delete;

    int Port() const { return m_port; }
    void WriteCa(const std::string& path) const { m_certificate.WriteCa(path); }
    /// The commands so far, without their tags.
    std::vector<std::string> Commands() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_commands;
    }
    /// The filler bytes that went out so far.
    long long Streamed() const { return m_streamed; }
    /// Whether mail 7 was marked unread.
    bool MarkedSevenUnread() const
    {
        for (const std::string& command : Commands())
            if (command == "UID STORE 7 -FLAGS.SILENT (\\Seen)")
                return true;
        return false;
    }

private:
    bool WaitReadable(int fd) const { return ::WaitReadable(fd, m_stop); }

    void Run()
    {
        while (WaitReadable(m_listen)) {
            const int fd = accept(m_listen, nullptr, nullptr);
            if (fd < 0)
                continue;
            // A client that neither reads nor closes must not hold the server.
            timeval patience{10, 0};
            setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
            SSL* ssl = SSL_new(m_ctx);
            SSL_set_fd(ssl, fd);
            if (SSL_accept(ssl) == 1)
                Serve(ssl, fd);
            SSL_free(ssl);
            close(fd);
        }
    }

    bool Write(SSL* ssl, const std::string& text)
    {
        for (size_t at = 0; at < text.size();) {
            const int n = SSL_write(ssl, text.data() + at, static_cast<int>(text.size() - at));
            if (n <= 0)
                return false;
            at += size_t(n);
        }
        return true;
    }

    bool ReadLine(SSL* ssl, int fd, std::string& buffer, std::string& line)
    {
        size_t end;
        while ((end = buffer.find("\r\n")) == std::string::npos) {
            if (SSL_pending(ssl) == 0 && !WaitReadable(fd))
                return false;
            char chunk[4096];
            const int n = SSL_read(ssl, chunk, sizeof chunk);
            if (n <= 0)
                return false;
            buffer.append(chunk, size_t(n));
        }
        line = buffer.substr(0, end);
        buffer.erase(0, end + 2);
        return true;
    }

    static std::string Usual(const std::string& tag, const std::string& word)
    {
        if (word == "CAPABILITY")
            return "* CAPABILITY IMAP4rev1\r\n" + tag + " OK done\r\n";
        if (word == "LOGIN")
            return tag + " OK logged in\r\n";
        if (word == "SELECT" || word == "EXAMINE")
            return "* 1 EXISTS\r\n* 0 RECENT\r\n* OK [UIDVALIDITY 42] ids\r\n* OK [UIDNEXT 8] next\r\n"
                   "* FLAGS (\\Seen)\r\n" + tag + " OK [READ-WRITE] selected\r\n";
        if (word == "NOOP" || word == "UID")
            return tag + " OK done\r\n";
        if (word == "LOGOUT")
            return "* BYE\r\n" + tag + " OK bye\r\n";
        return tag + " BAD unknown\r\n";
    }

    void Serve(SSL* ssl, int fd)
    {
        if (!Write(ssl, m_greeting))
            return;
        std::string buffer, line;
        while (ReadLine(ssl, fd, buffer, line)) {
            const size_t blank = line.find(' ');
            const std::string tag = line.substr(0, blank);
            const std::string command = blank == std::string::npos ? std::string() : line.substr(blank + 1);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_commands.push_back(command);
            }
            std::string word = command.substr(0, command.find(' '));
            for (char& c : word)
                c = char(std::toupper(static_cast<unsigned char>(c)));
            Answer answer;
            if (std::optional<Answer> own = m_handler ? m_handler(tag, command) : std::nullopt)
                answer = *own;
            else
                answer.text = Usual(tag, word);
            if (!Write(ssl, answer.text))
                return;
            if (answer.streamUpTo > 0) {
                for (long long out = 0; out < answer.streamUpTo && !m_stop; out += static_cast<long long>(answer.filler.size())) {
                    if (!Write(ssl, answer.filler))
                        return;
                    m_streamed += static_cast<long long>(answer.filler.size());
                }
                return;
            }
            if (word == "LOGOUT")
                return;
        }
    }

    Handler m_handler;
    std::string m_greeting;
    TestCertificate m_certificate;
    SSL_CTX* m_ctx = nullptr;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<long long> m_streamed{0};
    mutable std::mutex m_mutex;
    std::vector<std::string> m_commands;
    std::thread m_thread;
};

#pragma once
// A loopback SMTP server for the mail tests (smtp_server.py beside this
// file: aiosmtpd with STARTTLS and AUTH, a certificate made at start). It
// stores every mail it receives as mail-N.eml in its folder.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace SmtpTest {

inline std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

/// Polls \p done until it holds or \p timeoutMs passed.
template <typename F>
bool WaitFor(F done, int timeoutMs = 30000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

/// The server process: started by Start, ended by the destructor.
class Server {
public:
    static constexpr const char* kUser = "steuer";
    static constexpr const char* kPasswordUtf8 = "Pa\xc3\x9fwort-42";
    static constexpr const char* kPasswordCp1252 = "Pa\xdfwort-42";

    ~Server()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    /// Starts it and waits until it accepts; false when it did not.
    bool Start()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string base = std::string(tmp ? tmp : "/tmp") + "/smtpXXXXXX";
        std::vector<char> name(base.begin(), base.end());
        name.push_back('\0');
        if (!::mkdtemp(name.data()))
            return false;
        m_folder = name.data();
        const std::string script = std::string(TV_RESOURCES_DIR) + "/../tests/mail/smtp_server.py";
        const char* argv[] = {"/usr/bin/python3", script.c_str(), m_folder.c_str(), kUser, kPasswordUtf8, nullptr};
        // Its own complaints (a client that gave up on TLS, ...) go to its log.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, (m_folder + "/server.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int spawned = ::posix_spawn(&m_pid, argv[0], &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0)
            return false;
        if (!WaitFor([&] { return Exists(m_folder + "/port"); }))
            return false;
        m_port = std::atoi(FileBytes(m_folder + "/port").c_str());
        return m_port > 0;
    }
    std::string Mail(int n) const { return m_folder + "/mail-" + std::to_string(n) + ".eml"; }
    std::string CertFile() const { return m_folder + "/cert.pem"; }
    /// Lets XOAUTH2 sign in with \p token from now on.
    void AllowBearer(const std::string& token) const
    {
        std::ofstream(m_folder + "/bearer-tokens", std::ios::app) << token << "\n";
    }
    /// Every XOAUTH2 attempt so far, one "user token" a line.
    std::string BearerLog() const { return FileBytes(m_folder + "/xoauth2.log"); }
    int Port() const { return m_port; }

    /// Subject, sender, first attachment's name, whether its bytes equal
    /// \p original's and the text, as Python's mail parser reads mail \p eml.
    static std::string Decode(const std::string& eml, const std::string& original)
    {
        const std::string command = "/usr/bin/python3 -c \"import email,email.policy,sys;"
                                    "m=email.message_from_binary_file(open(sys.argv[1],'rb'),policy=email.policy.default);"
                                    "a=[p for p in m.iter_attachments()];"
                                    "print(m['subject']+'|'+str(m['from'])+'|'+a[0].get_filename()+'|'+"
                                    "str(a[0].get_content()==open(sys.argv[2],'rb').read())+'|'+m.get_body().get_content().strip())\" '" +
                                    eml + "' '" + original + "'";
        std::FILE* pipe = ::popen(command.c_str(), "r");
        std::string out;
        char buffer[512];
        while (pipe && std::fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        if (pipe)
            ::pclose(pipe);
        return out;
    }

    /// "name|subject|recipient" of mail \p eml's first attachment, a line
    /// break and that attachment's decoded bytes; "" without an attachment.
    static std::string AttachmentOf(const std::string& eml)
    {
        const std::string command = "/usr/bin/python3 -c \"import email,email.policy,sys;"
                                    "m=email.message_from_binary_file(open(sys.argv[1],'rb'),policy=email.policy.default);"
                                    "a=[p for p in m.iter_attachments()];"
                                    "a and sys.stdout.buffer.write((a[0].get_filename()+'|'+m['subject']+'|'+str(m['to'])+'\\n').encode()"
                                    "+a[0].get_payload(decode=True))\" '" + eml + "'";
        std::FILE* pipe = ::popen(command.c_str(), "r");
        std::string out;
        char buffer[512];
        while (pipe) {
            const size_t n = std::fread(buffer, 1, sizeof buffer, pipe);
            if (n == 0)
                break;
            out.append(buffer, n);
        }
        if (pipe)
            ::pclose(pipe);
        return out;
    }

private:
    std::string m_folder;
    pid_t m_pid = 0;
    int m_port = 0;
};

}  // namespace SmtpTest

#pragma once
// A loopback IMAP server for the inbox tests: Dovecot in the foreground with
// a configuration, user, password file, mail folder and certificate of its
// own in a temporary folder (made at start, removed at the end). It listens
// on two free loopback ports: one with implicit TLS and one that requires
// STARTTLS. Mails are put into its Maildir folders directly.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace ImapTest {

inline std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

/// A port no one listens on now.
inline int FreePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

inline bool Accepts(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

class Server {
public:
    static constexpr const char* kUser = "steuer";
    static constexpr const char* kPassword = "Post-Geheim-42";

    ~Server()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (!m_folder.empty() && !std::getenv("TV_KEEP_IMAP_SERVER")) {
            std::error_code error;
            std::filesystem::remove_all(m_folder, error);
        }
    }

    /// Starts it and waits until both ports accept; false when it did not.
    bool Start()
    {
        // Not below the test's own temporary folder: that one is private to
        // this user, and the server's unprivileged processes must read here.
        std::string base = "/tmp/tarvelio-imap-XXXXXX";
        std::vector<char> name(base.begin(), base.end());
        name.push_back('\0');
        if (!::mkdtemp(name.data()))
            return false;
        m_folder = name.data();
        ::chmod(m_folder.c_str(), 0755);
        // As root the mail processes run as an unprivileged user.
        const bool root = ::geteuid() == 0;
        const passwd* mailUser = root ? ::getpwnam("nobody") : ::getpwuid(::geteuid());
        const passwd* loginUser = root ? ::getpwnam("dovenull") : mailUser;
        if (!loginUser)
            loginUser = mailUser;
        if (!mailUser)
            return false;
        m_uid = mailUser->pw_uid;
        m_gid = mailUser->pw_gid;
        const std::string mailName = mailUser->pw_name, loginName = loginUser->pw_name;
        for (const char* sub : {"/run", "/state", "/home"})
            std::filesystem::create_directories(m_folder + sub);
        MakeMaildir(Maildir(""));
        const std::string certCommand = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost "
                                        "-addext subjectAltName=DNS:localhost,IP:127.0.0.1 -keyout '" +
                                        m_folder + "/key.pem' -out '" + m_folder + "/cert.pem' >/dev/null 2>&1";
        if (std::system(certCommand.c_str()) != 0)
            return false;
        std::ofstream(m_folder + "/passwd") << kUser << ":{PLAIN}" << kPassword << "\n";
        std::ofstream(m_folder + "/tokens");
        m_port = FreePort();
        m_startTlsPort = FreePort();
        while (m_startTlsPort == m_port)
            m_startTlsPort = FreePort();
        std::ofstream conf(m_folder + "/dovecot.conf");
        conf << "protocols = imap\nlisten = 127.0.0.1\n"
             << "base_dir = " << m_folder << "/run\nstate_dir = " << m_folder << "/state\n"
             << "log_path = " << m_folder << "/dovecot.log\n"
             << "ssl = required\nssl_cert = <" << m_folder << "/cert.pem\nssl_key = <" << m_folder << "/key.pem\n"
             << "default_login_user = " << loginName << "\ndefault_internal_user = " << mailName << "\n"
             << "disable_plaintext_auth = yes\nauth_mechanisms = plain login xoauth2\nfirst_valid_uid = 1\n"
             << "auth_verbose = yes\n"
             // Every session's end names how many mail bodies and headers it read.
             << "imap_logout_format = in=%i out=%o fetch_hdr_count=%{fetch_hdr_count} "
                "fetch_body_count=%{fetch_body_count}\n"
             << "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN username_format=%u " << m_folder << "/passwd\n}\n"
             // XOAUTH2 hands the bearer token to the passdb as the password:
             // the tokens AllowBearer lets in.
             << "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN username_format=%u " << m_folder << "/tokens\n}\n"
             << "userdb {\n  driver = static\n  args = uid=" << m_uid << " gid=" << m_gid << " home=" << m_folder
             << "/home/%u\n}\n"
             << "mail_location = maildir:~/Maildir\n"
             << "namespace inbox {\n  inbox = yes\n  separator = /\n"
             << "  mailbox Sent {\n    special_use = \\Sent\n    auto = create\n  }\n"
             << "  mailbox Rechnungen {\n    auto = create\n  }\n}\n"
             << "service imap-login {\n  chroot =\n  inet_listener imap {\n    port = " << m_startTlsPort
             << "\n  }\n  inet_listener imaps {\n    port = " << m_port << "\n    ssl = yes\n  }\n}\n"
             << "service anvil {\n  chroot =\n}\n";
        conf.close();
        Own(m_folder + "/home");
        const std::string config = m_folder + "/dovecot.conf";
        const char* argv[] = {"/usr/sbin/dovecot", "-F", "-c", config.c_str(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, (m_folder + "/out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const int spawned = ::posix_spawn(&m_pid, argv[0], &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            m_pid = 0;
            return false;
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!(Accepts(m_port) && Accepts(m_startTlsPort))) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    int Port() const { return m_port; }
    int StartTlsPort() const { return m_startTlsPort; }
    std::string CertFile() const { return m_folder + "/cert.pem"; }
    std::string Folder() const { return m_folder; }

    /// Lets \p token sign the user in (meant for XOAUTH2) from now on.
    void AllowBearer(const std::string& token)
    {
        std::ofstream(m_folder + "/tokens", std::ios::app) << kUser << ":{PLAIN}" << token << "\n";
    }
    /// The server's log (logins name their method: "method=XOAUTH2").
    std::string Log() const { return FileBytes(m_folder + "/dovecot.log"); }
    /// The sum of \p key ("fetch_body_count", "fetch_hdr_count") over the
    /// sessions that have ended, and how many have ended.
    int EndedSessionsSum(const std::string& key, int* sessions = nullptr) const
    {
        const std::string log = Log();
        int sum = 0, ended = 0;
        for (size_t at = log.find(key + "="); at != std::string::npos; at = log.find(key + "=", at + 1)) {
            sum += std::atoi(log.c_str() + at + key.size() + 1);
            ++ended;
        }
        if (sessions)
            *sessions = ended;
        return sum;
    }

    /// Puts \p mime into \p folder ("" for the inbox) as a new, unread mail.
    /// Mails given in one order get ascending uids in that order.
    void Deliver(const std::string& mime, const std::string& folder = "")
    {
        const std::string dir = Maildir(folder);
        MakeMaildir(dir);
        static std::atomic<int> counter{0};
        const std::string name = std::to_string(1700000000 + counter++) + ".M1P" + std::to_string(::getpid()) +
                                 ".tarvelio-test";
        const std::string temp = dir + "/tmp/" + name;
        std::ofstream(temp, std::ios::binary) << mime;
        Own(temp);
        std::filesystem::rename(temp, dir + "/new/" + name);
    }

    /// Gives \p folder the UIDVALIDITY \p validity (doveadm), as after a
    /// restore of the mailbox: its uids then name other mails. False when
    /// doveadm refused.
    bool Renumber(unsigned validity, const std::string& folder = "INBOX")
    {
        const std::string command = "/usr/bin/doveadm -c '" + m_folder + "/dovecot.conf' mailbox update -u " + kUser +
                                    " --uid-validity " + std::to_string(validity) + " '" + folder + "' >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }

    /// The mails of \p folder, as stored (new and read ones).
    std::vector<std::string> Mails(const std::string& folder = "") const
    {
        std::vector<std::string> mails;
        std::error_code error;
        for (const char* sub : {"/cur", "/new"})
            for (const auto& entry : std::filesystem::directory_iterator(Maildir(folder) + sub, error))
                mails.push_back(FileBytes(entry.path().string()));
        return mails;
    }

    /// Whether every mail of \p folder still counts as unread.
    bool AllUnread(const std::string& folder = "") const
    {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(Maildir(folder) + "/cur", error)) {
            const std::string name = entry.path().filename().string();
            const size_t info = name.find(":2,");
            if (info != std::string::npos && name.find('S', info) != std::string::npos)
                return false;
        }
        return true;
    }

private:
    std::string Maildir(const std::string& folder) const
    {
        return m_folder + "/home/" + kUser + "/Maildir" + (folder.empty() ? "" : "/." + folder);
    }
    void MakeMaildir(const std::string& dir)
    {
        for (const char* sub : {"/cur", "/new", "/tmp"})
            std::filesystem::create_directories(dir + sub);
        Own(m_folder + "/home");
    }
    void Own(const std::string& path)
    {
        if (::geteuid() != 0 || m_uid == 0)
            return;
        std::error_code error;
        if (::chown(path.c_str(), m_uid, m_gid) != 0)
            return;
        if (std::filesystem::is_directory(path, error))
            for (const auto& entry : std::filesystem::recursive_directory_iterator(path, error))
                (void)::chown(entry.path().c_str(), m_uid, m_gid);
    }

    std::string m_folder;
    pid_t m_pid = 0;
    int m_port = 0;
    int m_startTlsPort = 0;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
};

}  // namespace ImapTest

/*
 * Keeps secrets in the desktop's secret service through QtKeychain and falls back to a file in the
 * user's configuration folder when a job cannot run, fails or takes too long. Reading asks the
 * service first and then the file; a write that the service accepts removes the file's copy, and
 * deleting goes to both. Keys and secrets are converted from Windows-1252 to UTF-8 before they are
 * stored, and secrets are converted back when read. Each keychain job runs in a local event loop,
 * so the calls block until it ends or the deadline passes.
 */
#include "foundation/SecretStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <qt6keychain/keychain.h>
#include <string>

#include "platform/Cp1252.h"

namespace {

constexpr int kServiceTimeoutMs = 8000;  // a secret service that hangs is no service

std::string ConfigHome()
{
    // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory rules ask; otherwise the
    // file's place would depend on the working directory.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/nonexistent") + "/.config";
}

QByteArray ToBase64(const std::string& text)
{
    return QByteArray(text.data(), static_cast<qsizetype>(text.size())).toBase64();
}

std::string FromBase64(const std::string& text)
{
    const QByteArray decoded = QByteArray::fromBase64(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    return std::string(decoded.constData(), static_cast<size_t>(decoded.size()));
}

/// One line per secret: "<service>/<base64 key> <base64 secret>".
std::string EntryName(const char* service, const std::string& key)
{
    // Base64 contains no space or line break, so the first space of a line ends the name whatever
    // the key holds. The key "a" of a service "mail" gives "mail/YQ==". The service name is
    // written as it is and must contain neither.
    return std::string(service) + "/" + ToBase64(key).toStdString();
}

std::map<std::string, std::string> ReadFileEntries()
{
    std::map<std::string, std::string> entries;
    std::ifstream in(GetSecretFilePath());
    std::string line;
    while (std::getline(in, line)) {
        // Lines without a space, or starting with one, are skipped and so are lost at the next
        // rewrite. Of two lines with the same name the later one counts. A missing file gives an
        // empty map.
        const size_t space = line.find(' ');
        if (space != std::string::npos && space > 0)
            entries[line.substr(0, space)] = line.substr(space + 1);
    }
    return entries;
}

/// Writes the whole file anew: a private temporary file beside it, then
/// renamed over it, so that a crash never leaves half a file or a moment in
/// which others could read it.
bool WriteFileEntries(const std::map<std::string, std::string>& entries)
{
    const std::string path = GetSecretFilePath();
    const std::string folder = path.substr(0, path.rfind('/'));
    ::mkdir(ConfigHome().c_str(), 0700);
    // An existing folder is no failure. The result of creating its parent is not needed, since
    // this call fails when the parent is missing.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    std::string content;
    for (const auto& [name, value] : entries)
        content += name + " " + value + "\n";
    // A crash may have left the temporary file behind; it has to go first, because O_EXCL refuses
    // an existing file. O_EXCL in turn ensures that the file written is a new one with private
    // rights.
    const std::string temp = path + ".new";
    ::unlink(temp.c_str());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = ::fchmod(fd, 0600) == 0;
    size_t done = 0;
    while (ok && done < content.size()) {
        // write may take only part of the data, so the loop goes on from where it stopped.
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        ok = n > 0;
        done += ok ? static_cast<size_t>(n) : 0;
    }
    // The data must be on disk before the rename, or a crash could leave the final name on an
    // incomplete file. The calls stand before "&& ok" so that the descriptor is closed after an
    // earlier failure too.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

QString ServiceName(const char* service) { return QStringLiteral("Tarvelio ") + QString::fromUtf8(service); }

/// Runs one keychain job to its end (or the deadline); true when it ended
/// without an error. \p read gets the secret of a read job.
bool RunJob(QKeychain::Job* job, std::string* read)
{
    // Takes over the job in every case: it is deleted here when it cannot run, and otherwise
    // deletes itself after finishing. The local event loop needs an application object.
    if (!QCoreApplication::instance() || !SecretServiceReachable()) {
        delete job;
        return false;
    }
    struct Outcome { bool done = false; bool ok = false; std::string secret; };
    auto outcome = std::make_shared<Outcome>();
    QEventLoop loop;
    job->setAutoDelete(true);
    // The loop is the context of the connection, so the connection ends with it: a job that
    // finishes after the deadline no longer reaches the local variables captured here.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [outcome, &loop, read](QKeychain::Job* j) {
        outcome->done = true;
        outcome->ok = j->error() == QKeychain::NoError;
        if (read)
            if (auto* r = qobject_cast<QKeychain::ReadPasswordJob*>(j))
                outcome->secret = r->textData().toStdString();
        loop.quit();
    });
    QTimer::singleShot(kServiceTimeoutMs, &loop, &QEventLoop::quit);
    job->start();
    // A job may finish inside start(). Its quit() would then come before the loop runs and have no
    // effect, and exec would wait for the whole deadline. User input is held back meanwhile, but
    // timers and other events are still handled.
    if (!outcome->done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (outcome->ok && read)
        *read = outcome->secret;
    return outcome->done && outcome->ok;
}

}  // namespace

std::string GetSecretFilePath() { return ConfigHome() + "/Pelmarot/secrets.ini"; }

// Tests only for a session bus, by its address variable or by the usual socket in the runtime
// folder. Whether a secret service answers there shows only when a job runs.
bool SecretServiceReachable()
{
    if (const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS"); bus && *bus)
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st {};
    return runtime && *runtime && ::stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

CString ReadSecret(const char* service, const CString& key)
{
    const std::string utf8Key = Cp1252ToUtf8(key.GetString());
    auto* job = new QKeychain::ReadPasswordJob(ServiceName(service));
    job->setKey(QString::fromStdString(utf8Key));
    std::string secret;
    // An empty answer counts as not found, so the file is still asked. A secret found in neither
    // place comes back as an empty text.
    if (RunJob(job, &secret) && !secret.empty())
        return CString(Utf8ToCp1252(secret).c_str());
    const auto entries = ReadFileEntries();
    const auto it = entries.find(EntryName(service, utf8Key));
    return it == entries.end() ? CString() : CString(Utf8ToCp1252(FromBase64(it->second)).c_str());
}

bool WriteSecret(const char* service, const CString& key, const CString& secret)
{
    // Reading returns an empty text for a missing secret, so storing an empty one amounts to
    // deleting it.
    if (secret.IsEmpty())
        return DeleteSecret(service, key);
    const std::string utf8Key = Cp1252ToUtf8(key.GetString());
    auto* job = new QKeychain::WritePasswordJob(ServiceName(service));
    job->setKey(QString::fromStdString(utf8Key));
    job->setTextData(QString::fromStdString(Cp1252ToUtf8(secret.GetString())));
    auto entries = ReadFileEntries();
    const std::string name = EntryName(service, utf8Key);
    if (RunJob(job, nullptr)) {
        // The service holds it now: no older copy stays in the file.
        if (entries.erase(name))
            WriteFileEntries(entries);
        return true;
    }
    // Reached when the service did not confirm the write. The new value replaces an older one of
    // the same name, and the result then tells whether the file could be written.
    entries[name] = ToBase64(Cp1252ToUtf8(secret.GetString())).toStdString();
    return WriteFileEntries(entries);
}

bool DeleteSecret(const char* service, const CString& key)
{
    const std::string utf8Key = Cp1252ToUtf8(key.GetString());
    auto* job = new QKeychain::DeletePasswordJob(ServiceName(service));
    job->setKey(QString::fromStdString(utf8Key));
    // The outcome is not used, because the secret may exist only in the file. The return value
    // therefore speaks for the file alone.
    RunJob(job, nullptr);
    auto entries = ReadFileEntries();
    // Without an entry there is nothing to rewrite, and deleting a secret that does not exist
    // succeeds.
    if (!entries.erase(EntryName(service, utf8Key)))
        return true;
    return WriteFileEntries(entries);
}

/*
 * Checks addresses, files, folders and programs and hands them to the desktop. The openers share
 * one path: an unfit argument returns false, a headless run records the request with TestDriver
 * and reports success, and otherwise Qt does the work. ParseUrl decides for both IsOpenableUrl and
 * OpenUrlOnDesktop, so the two agree on every address.
 */
#include "platform/Shell.h"

#include "platform/Cp1252.h"
#include "platform/TestDriver.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QUrl>

namespace {

QUrl ParseUrl(const CString& url)
{
    // The cast matters: where char is signed, a letter such as 0xE4 would be negative and count as
    // a control character.
    for (const char c : url.view())
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F)
            return {};
    QUrl parsed(QString::fromStdString(Cp1252ToUtf8(url.view())), QUrl::StrictMode);
    if (!parsed.isValid())
        return {};
    // Any scheme not named below falls through to the empty, invalid URL; so does a bare
    // "mailto:", which has no path.
    const QString scheme = parsed.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return parsed.host().isEmpty() ? QUrl() : parsed;
    if (scheme == QLatin1String("mailto"))
        return parsed.path().isEmpty() ? QUrl() : parsed;
    return {};
}

}  // namespace

bool IsOpenableUrl(const CString& url) { return ParseUrl(url).isValid(); }

std::string GetUserDocumentsFolder()
{
    // The documents location can name a folder that was never created, hence the check on disk
    // before falling back to the home folder.
    for (const QString& folder :
         {QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), QDir::homePath()})
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return (folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')).toStdString();
    return std::string();
}

bool OpenUrlOnDesktop(const CString& url)
{
    const QUrl parsed = ParseUrl(url);
    if (!parsed.isValid())
        return false;
    if (TestDriver::IsHeadless()) {
        TestDriver::OnUrlOpened(url);
        return true;
    }
    return QDesktopServices::openUrl(parsed);
}

bool OpenLocalFileOnDesktop(const CString& path)
{
    const QString local = QString::fromStdString(Cp1252ToUtf8(path.view()));
    if (path.IsEmpty() || !QFileInfo(local).isFile())
        return false;
    if (TestDriver::IsHeadless()) {
        TestDriver::OnUrlOpened("file://" + path);
        return true;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(local));
}

bool OpenLocalFolderOnDesktop(const CString& path)
{
    const QString local = QString::fromStdString(Cp1252ToUtf8(path.view()));
    if (path.IsEmpty() || !QFileInfo(local).isDir())
        return false;
    if (TestDriver::IsHeadless()) {
        TestDriver::OnUrlOpened("file://" + path);
        return true;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(local));
}

bool StartProgramDetached(const CString& path, const CString& folder)
{
    const QString program = QString::fromStdString(Cp1252ToUtf8(path.view()));
    if (path.IsEmpty() || !QFileInfo(program).isExecutable())
        return false;
    if (TestDriver::IsHeadless()) {
        TestDriver::OnProgramStarted(path);
        return true;
    }
    // The result tells whether the program started, not how it ended.
    return QProcess::startDetached(program, {}, QString::fromStdString(Cp1252ToUtf8(folder.view())));
}

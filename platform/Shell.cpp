#include "platform/Shell.h"

#include "platform/Cp1252.h"
#include "platform/TestDriver.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace {

QUrl ParseUrl(const CString& url)
{
    for (const char c : url.view())
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F)
            return {};
    QUrl parsed(QString::fromStdString(Cp1252ToUtf8(url.view())), QUrl::StrictMode);
    if (!parsed.isValid())
        return {};
    const QString scheme = parsed.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return parsed.host().isEmpty() ? QUrl() : parsed;
    if (scheme == QLatin1String("mailto"))
        return parsed.path().isEmpty() ? QUrl() : parsed;
    return {};
}

}  // namespace

bool IsOpenableUrl(const CString& url) { return ParseUrl(url).isValid(); }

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

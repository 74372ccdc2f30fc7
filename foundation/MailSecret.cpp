#include "foundation/MailSecret.h"

#include <QByteArray>

#include "foundation/IniFile.h"
#include "foundation/ProgramFolders.h"

CString GetMailOAuthSecret()
{
    const CString encoded = ReadIniString("mail", "oauthsecret", "", GetSettingsFile("settings.ini"));
    if (encoded.IsEmpty())
        return CString();
    const auto result = QByteArray::fromBase64Encoding(QByteArray(encoded.GetString(), encoded.GetLength()),
                                                       QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return CString();
    return CString(std::string_view(result.decoded.constData(), static_cast<size_t>(result.decoded.size())));
}

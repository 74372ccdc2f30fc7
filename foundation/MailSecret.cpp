/*
 * Looks the secret up afresh on each call and decodes it strictly.
 */
#include "foundation/MailSecret.h"

#include <QByteArray>

#include "foundation/IniFile.h"
#include "foundation/ProgramFolders.h"

CString GetMailOAuthSecret(const CString& provider)
{
    const CString file = GetSettingsFile("settings.ini");
    CString encoded;
    if (!provider.IsEmpty())
        encoded = ReadIniString("mail", (provider + "_oauthsecret").GetString(), "", file.GetString());
    // An empty provider entry counts as absent, so the shared key is tried next.
    if (encoded.IsEmpty())
        encoded = ReadIniString("mail", "oauthsecret", "", file.GetString());
    if (encoded.IsEmpty())
        return CString();
    // Without the abort flag Qt skips invalid characters, and a mistyped entry would give a wrong
    // secret.
    const auto result = QByteArray::fromBase64Encoding(QByteArray(encoded.GetString(), encoded.GetLength()),
                                                       QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return CString();
    return CString(std::string_view(result.decoded.constData(), static_cast<size_t>(result.decoded.size())));
}

/*
 * Fills the callbacks through which the language layer and the record store reach settings files,
 * message boxes and the registry. The lambdas capture nothing and build the registry key anew at
 * each call, so they stay usable after ConnectProgramServices has returned.
 */
#include "store/ProgramServices.h"

#include "foundation/AppInfo.h"
#include "foundation/HtmlMessage.h"
#include "foundation/LeadingInt.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Registry.h"
#include "foundation/Translate.h"
#include "store/VarBase.h"

namespace {

/// The key of the program's registry profile.
CString ProfileKey()
{
    return GetUserRegistryPath(CAppInfo::Get().m_productKey);
}

}  // namespace

void ConnectProgramServices()
{
    LanguageServices services;
    services.settingsFile = [](const char* name) { return GetSettingsFile(name); };
    services.showFileError = [](const char* path) { ShowFileErrorBox(path); };
    // Numbers are kept as text. An empty text gives the fallback, but a text without a leading
    // number gives 0, not the fallback.
    services.getProfileInt = [](const char* key, int fallback) {
        const CString value = ReadRegistryString(ProfileKey(), key);
        return value.IsEmpty() ? fallback : static_cast<int>(ReadLeadingInt(value.view()));
    };
    services.writeProfileInt = [](const char* key, int value) {
        CString text;
        text.Format("%d", value);
        WriteRegistryString(ProfileKey(), key, text);
    };
    SetLanguageServices(services);

    CVarBase::SetFileErrorHandler([](const CString& systemText, const CString& fileName) {
        CString text;
        FormatStringResource(text, 29022, systemText, fileName);
        ShowHtmlMessage(text, MB_ICONWARNING);
    });
}

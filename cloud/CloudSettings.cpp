#include "cloud/CloudSettings.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "foundation/Scramble.h"
#include "foundation/SecretStore.h"
#include "foundation/Stammdaten.h"

namespace {

constexpr const char* kSecretService = "cloud";

CloudLegacyHooks& Hooks()
{
    static CloudLegacyHooks hooks;
    return hooks;
}

std::unique_ptr<CCloudSettings>& Instance()
{
    static std::unique_ptr<CCloudSettings> instance;
    return instance;
}

}  // namespace

void SetCloudLegacyHooks(CloudLegacyHooks hooks) { Hooks() = std::move(hooks); }

const CloudLegacyHooks& GetCloudLegacyHooks() { return Hooks(); }

void InitCloudSessionGlobals()
{
    if (!Instance())
        Instance() = std::make_unique<CCloudSettings>();
}

CCloudSettings& GetCloudSettings()
{
    InitCloudSessionGlobals();
    return *Instance();
}

void CCloudSettings::Save()
{
    CUniStammdaten settings(iniPath.IsEmpty() ? nullptr : iniPath.GetString());
    settings.WriteGlobal("clouduser", ScrambleText(user));
    // The password is kept where only the user can read it.
    WriteSecret(kSecretService, user, password);
    settings.DeleteGlobal("cloudpw");
    settings.WriteGlobalInt("usecloud", useCloud);
}

void CCloudSettings::Load()
{
    CUniStammdaten settings(iniPath.IsEmpty() ? nullptr : iniPath.GetString());
    user = UnscrambleText(settings.ReadGlobal("clouduser", ""));
    useCloud = settings.ReadGlobalInt("usecloud", 0);
    password = ReadSecret(kSecretService, user);
    const CString old = settings.ReadGlobal("cloudpw", "");
    if (old.IsEmpty())
        return;
    if (password.IsEmpty())
        password = UnscrambleText(old);
    if (WriteSecret(kSecretService, user, password))
        settings.DeleteGlobal("cloudpw");
}

bool CCloudSettings::WriteTableCaches()
{
    if (useCloud == 0)
        return true;
    const CloudLegacyHooks& hooks = Hooks();
    if (!hooks.isClientOffline || hooks.isClientOffline() || cachesEnabled == 0)
        return true;
    if (!hooks.tableNames || !hooks.writeTableCache)
        return true;
    const CStringArray names = hooks.tableNames();
    std::vector<CString> sorted;
    for (int i = 0; i < names.GetSize(); ++i)
        sorted.push_back(names[i]);
    std::sort(sorted.begin(), sorted.end(), [](const CString& a, const CString& b) { return a.Compare(b) < 0; });
    for (const CString& name : sorted) {
        if (name.CompareNoCase("files") == 0)
            continue;
        if (!hooks.writeTableCache(name))
            return false;
    }
    return true;
}

void CloudExitWork()
{
    if (Hooks().stopFileQueue)
        Hooks().stopFileQueue();
    InitCloudSessionGlobals();
    GetCloudSettings().WriteTableCaches();
}

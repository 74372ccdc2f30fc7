/*
 * Keeps one process-wide set of FinTS client settings behind a mutex. LoadFinApiConfig fills a
 * fresh record from the store and publishes it through SetFinApiConfig, while GetFinApiConfig
 * hands out copies, so a caller keeps a consistent set even if another is published meanwhile.
 * Until the first load, callers get a default-constructed record.
 */
#include "fints/FinApiConfig.h"

#include <mutex>
#include <openssl/rand.h>

#include "foundation/ByteArray.h"
#include "foundation/Stammdaten.h"

namespace {

std::mutex& ConfigMutex()
{
    static std::mutex m;
    return m;
}

FinApiConfig& Config()
{
    static FinApiConfig config;
    return config;
}

} // namespace

FinApiConfig GetFinApiConfig()
{
    // The return value is copied before the lock is released, so no reader sees a half-assigned
    // record.
    std::lock_guard<std::mutex> lock(ConfigMutex());
    return Config();
}

void SetFinApiConfig(const FinApiConfig& config)
{
    std::lock_guard<std::mutex> lock(ConfigMutex());
    Config() = config;
}

bool LoadFinApiConfig(CUniStammdaten& store)
{
    FinApiConfig c;
    c.produktId = store.ReadGlobal("FinTSProduktId", "");
    c.blzDomain = store.ReadGlobal("FinTSBlzDomain", "");
    c.psd999Host = store.ReadGlobal("FinTSPsd999Host", "");
    c.sonderbankDomain = store.ReadGlobal("FinTSSonderbankDomain", "");
    c.hkkaz6Text1 = store.ReadGlobal("FinTSHkkaz6Text1", "");
    c.hkkaz6Text2 = store.ReadGlobal("FinTSHkkaz6Text2", "");
    c.retiredServer1 = store.ReadGlobal("FinTSAltServer1", "");
    c.successor1 = store.ReadGlobal("FinTSNeuServer1", "");
    c.retiredServer2 = store.ReadGlobal("FinTSAltServer2", "");
    c.successor2 = store.ReadGlobal("FinTSNeuServer2", "");
    c.pinSecret = store.ReadGlobal("FinTSPinSecret", "");
    bool ok = true;
    if (c.pinSecret.IsEmpty()) {
        ByteArray random;
        random.SetSize(32);
        if (RAND_bytes(random.GetData(), random.GetSize()) == 1) {
            c.pinSecret = random.ToHex();
            ok = store.WriteGlobal("FinTSPinSecret", c.pinSecret);
            if (!ok)
                c.pinSecret.Empty();  // a secret that is not kept would lose every PIN
        } else {
            ok = false;
        }
    }
    // Published even when ok is false: the other settings then take effect, with an empty
    // pinSecret.
    SetFinApiConfig(c);
    return ok;
}

bool ContainsSetting(const CString& haystack, const CString& needle)
{
    return !needle.IsEmpty() && haystack.Find(needle) >= 0;
}

// CDatumZeit::FetchTrusted and the configuration of the time service.
#include "foundation/TrustedTime.h"

#include <mutex>

#include "foundation/DatumZeit.h"
#include "foundation/LeadingInt.h"
#include "foundation/MyHttp.h"
#include "foundation/ReplyLimit.h"
#include "foundation/ProgramLog.h"
#include "foundation/Stammdaten.h"

namespace {

std::mutex g_serviceLock;

TrustedTimeService& Service()
{
    static TrustedTimeService service;
    return service;
}

CString Fetch(const HttpGetText& get, const CString& base)
{
    if (!get || base.IsEmpty())
        return CString();
    CString url = base;
    if (url[url.GetLength() - 1] != '/')
        url += '/';
    url += "getutctime.php";
    try {
        return get(url);
    } catch (...) {
        return CString(); // a client that throws counts as no answer
    }
}

} // namespace

void SetTrustedTimeService(TrustedTimeService service)
{
    std::lock_guard guard(g_serviceLock);
    Service() = std::move(service);
}

bool CDatumZeit::FetchTrusted()
{
    SetNow();
    TrustedTimeService service;
    {
        std::lock_guard guard(g_serviceLock);
        service = Service();
    }
    CString answer = Fetch(service.httpGet, service.primary);
    if (answer.IsEmpty())
        answer = Fetch(service.httpGet, service.fallback);

    // Usable: the full form, and a year no clock set back to a default has.
    // An answer that is no date-time must not empty the value: callers
    // store its date as the start of the daily cash lock, and an empty one
    // would switch the lock off. Such an answer counts as none.
    CDatumZeit trusted;
    if (answer.GetLength() < 19 || ReadLeadingInt(answer.Left(4).view()) < 2016
        || !trusted.Parse(answer.Left(19)) || !trusted.UtcToLocal()) {
        AppendProgramLog("Time service gave no usable answer (" + service.primary + ", "
                         + service.fallback + "): the local clock is used");
        return false;
    }
    *this = trusted;
    return true;
}

void UseHttpForTrustedTime(const CString& primary, const CString& fallback, long connectTimeoutMs,
                           long totalTimeoutMs)
{
    SetTrustedTimeService({primary, fallback, [connectTimeoutMs, totalTimeoutMs](const CString& url) {
                               return HttpGetUrl(url, connectTimeoutMs, totalTimeoutMs, ReplyLimit::kTimeService);
                           }});
}

void UseTrustedTimeFromSettings()
{
    CStammdaten settings;
    CString primary = settings.ReadGlobal(kTimeServicePrimaryKey, kTimeServicePrimaryDefault);
    CString fallback = settings.ReadGlobal(kTimeServiceFallbackKey, kTimeServiceFallbackDefault);
    primary.Trim();
    fallback.Trim();
    UseHttpForTrustedTime(primary, fallback);
}

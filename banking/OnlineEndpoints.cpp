/*
 * Keeps one process-wide set of service addresses behind a mutex. The getters return their value
 * under the lock; the endpoint setters check the address first and store it without trailing
 * slashes, so that a client can append its path with a single "/".
 */
#include "banking/OnlineEndpoints.h"

#include <mutex>

namespace {

constexpr const char* kPaypalLive = "https://api-3t.paypal.com";
constexpr const char* kPaypalSandbox = "https://api-3t.sandbox.paypal.com";
constexpr const char* kStripe = "https://api.stripe.com";

struct Endpoints {
    CString paypalLive{kPaypalLive};
    CString paypalSandbox{kPaypalSandbox};
    CString stripe{kStripe};
    CString caFile;
};

// Read by the banking run's worker thread, set by the user-interface thread.
std::mutex g_mutex;
// Hands out a reference to the shared set, so g_mutex must be held for as long as it is used.
Endpoints& Current()
{
    static Endpoints endpoints;
    return endpoints;
}

CString WithoutTrailingSlash(CString url)
{
    while (url.GetLength() > 8 && url[url.GetLength() - 1] == '/')
        url.Delete(url.GetLength() - 1);
    return url;
}

}  // namespace

bool IsHttpsAddress(const CString& url)
{
    return url.GetLength() > 8 && url.Left(8).CompareNoCase("https://") == 0;
}

CString GetPaypalEndpoint(bool sandbox)
{
    std::lock_guard lock(g_mutex);
    return sandbox ? Current().paypalSandbox : Current().paypalLive;
}

CString GetStripeEndpoint()
{
    std::lock_guard lock(g_mutex);
    return Current().stripe;
}

CString GetOnlineCaFile()
{
    std::lock_guard lock(g_mutex);
    return Current().caFile;
}

bool SetPaypalEndpoints(const CString& live, const CString& sandbox)
{
    // Both are checked before either is stored, so a bad sandbox address leaves the live one as it
    // was.
    if (!IsHttpsAddress(live) || !IsHttpsAddress(sandbox))
        return false;
    std::lock_guard lock(g_mutex);
    Current().paypalLive = WithoutTrailingSlash(live);
    Current().paypalSandbox = WithoutTrailingSlash(sandbox);
    return true;
}

bool SetStripeEndpoint(const CString& endpoint)
{
    if (!IsHttpsAddress(endpoint))
        return false;
    std::lock_guard lock(g_mutex);
    Current().stripe = WithoutTrailingSlash(endpoint);
    return true;
}

void SetOnlineCaFile(const CString& path)
{
    std::lock_guard lock(g_mutex);
    Current().caFile = path;
}

void ResetOnlineEndpoints()
{
    std::lock_guard lock(g_mutex);
    Current() = Endpoints();
}

#pragma once
// The maker's time service, read for a date the user cannot set back by
// changing the computer's clock (the start of the daily cash lock). It
// answers a GET of "getutctime.php" with "yyyy-mm-dd hh:mm:ss" in UTC.
//
// Nothing is built in: the program configures the two base addresses from
// its settings and hands in its HTTP client. Until then
// CDatumZeit::FetchTrusted finds no answer and gives the local clock.
#include <functional>

#include "platform/CString.h"

/// Reads \p url with an HTTP GET; the body, or an empty text on any failure.
using HttpGetText = std::function<CString(const CString& url)>;

struct TrustedTimeService {
    CString primary;   ///< base address, e.g. "https://host/time/"
    CString fallback;  ///< asked when the primary gives no answer
    HttpGetText httpGet;
};

/// Replaces the service configuration (an empty one switches it off).
void SetTrustedTimeService(TrustedTimeService service);

/// Configures the service with the two base addresses (settings of the
/// program) and the program's HTTP client with the given time-outs.
void UseHttpForTrustedTime(const CString& primary, const CString& fallback,
                           long connectTimeoutMs = 5000, long totalTimeoutMs = 10000);

/// The settings of the two base addresses (data.ini, section GLOBAL). No
/// address is built in: until they are set, the local clock is used (and
/// the log says so).
inline constexpr const char* kTimeServicePrimaryKey = "TimeServicePrimary";
inline constexpr const char* kTimeServiceFallbackKey = "TimeServiceFallback";
inline constexpr const char* kTimeServicePrimaryDefault = "";
inline constexpr const char* kTimeServiceFallbackDefault = "";

/// UseHttpForTrustedTime with the addresses of the settings (the start-up
/// calls it once the settings can be read).
void UseTrustedTimeFromSettings();

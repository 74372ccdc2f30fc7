#pragma once
// Settings of the FinTS client that are not built into the code: the
// product registration id sent to the banks, the installation secret that
// protects stored PINs, and the server addresses of the few banks that the
// client treats specially. An empty text switches its special case off.
#include "platform/CString.h"

class CUniStammdaten;

struct FinApiConfig {
    CString produktId;        ///< product registration id (25 hex digits)
    CString pinSecret;        ///< installation secret for stored PINs
    CString blzDomain;        ///< server domain whose messages name bank code "70020270"
    CString psd999Host;       ///< server host that wants an HKTAN with the one-step procedure
    CString sonderbankDomain; ///< bank domain: technical errors, new account numbers, kept SEPA data
    CString hkkaz6Text1;      ///< server texts of the bank that is asked for HKKAZ 6
    CString hkkaz6Text2;
    CString retiredServer1;   ///< retired server hosts and their successors
    CString successor1;
    CString retiredServer2;
    CString successor2;
};

/// A copy of the current settings.
FinApiConfig GetFinApiConfig();
void SetFinApiConfig(const FinApiConfig& config);
/// Reads the settings from the shared section of \p store (keys beginning
/// with "FinTS"); an installation without a PIN secret gets a random one,
/// written back. False when that secret could not be made or stored.
bool LoadFinApiConfig(CUniStammdaten& store);
/// True when \p haystack contains \p needle; never for an empty needle.
bool ContainsSetting(const CString& haystack, const CString& needle);

#pragma once
// The client secret of the program's registration with the mail provider
// for the OAuth 2.0 sign-in. It is configured, not built in: settings.ini
// (the user's copy, else the shipped one), section [mail], key
// "oauthsecret", as standard base64; a provider's own key
// "<provider>_oauthsecret" comes first.
#include "platform/CString.h"

/// The decoded secret; "" when it is not configured or is no valid base64.
CString GetMailOAuthSecret(const CString& provider = CString());

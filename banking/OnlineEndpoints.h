#pragma once
// Where the PayPal and Stripe clients send their requests, and which
// certificate authorities they trust. Both speak HTTPS only and verify the
// server; an address that is not https:// is refused. The defaults are the
// services' public endpoints; tests point them at a server of their own.
#include "platform/CString.h"

/// The PayPal NVP endpoints (without the path "nvp"), live and sandbox.
CString GetPaypalEndpoint(bool sandbox);
/// The Stripe REST endpoint (without the "/v1/..." path).
CString GetStripeEndpoint();
/// A PEM file of the authorities to trust instead of the system's; empty
/// for the system's.
CString GetOnlineCaFile();

/// Sets the endpoints; false, nothing changed, when one is not https://.
bool SetPaypalEndpoints(const CString& live, const CString& sandbox);
bool SetStripeEndpoint(const CString& endpoint);
void SetOnlineCaFile(const CString& path);
/// The default endpoints and the system's authorities again.
void ResetOnlineEndpoints();

/// True for an address that begins with "https://" (any letter case).
bool IsHttpsAddress(const CString& url);

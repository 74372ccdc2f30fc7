#pragma once
// The page the test servers send in place of an answer, for the tests of
// the clients that must tell such a page from their server's answer.

/// What a proxy or the login page of a hotel's or a train's network sends
/// in place of the answer asked for: a page for a browser, with "&" and "="
/// in it as in a form.
inline constexpr const char* kPortalPageInstead =
    "<!DOCTYPE html>\n<html><head><title>WLAN-Anmeldung</title></head>\n<body><h1>Willkommen im Hotel-WLAN</h1>"
    "<form action=\"/login?next=1&amp;lang=de\" method=\"post\"><input name=\"code\" value=\"\">"
    "<button>Anmelden</button></form></body></html>\n";

#include "foundation/MailSecret.h"

#include <gtest/gtest.h>

#include "TestFolders.h"
#include "foundation/IniFile.h"

// The shipped settings.ini carries the secret as base64; a user's copy of
// the file overrides it; a missing or broken value gives no secret.
TEST(MailSecret, ReadFromTheSettings)
{
    TestFolders folders;
    const CString shipped = folders.Path("install/settings.ini");
    const CString own = folders.Path("user/settings.ini");
    EXPECT_EQ(GetMailOAuthSecret(), "");                         // not configured

    ASSERT_TRUE(WriteIniString("mail", "oauthsecret", "R09DU1BYLWdlaGVpbQ==", shipped));
    EXPECT_EQ(GetMailOAuthSecret(), "GOCSPX-geheim");

    struct Case { const char* value; const char* want; };
    const Case cases[] = {
        {"c2VjcmV0LXdlcnQ=", "secret-wert"},
        {"c2Vj*mV0", ""},                                         // no base64: nothing
        {"", ""},                                                 // empty counts as missing
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteIniString("mail", "oauthsecret", c.value, own));
        EXPECT_EQ(GetMailOAuthSecret(), c.want) << c.value;
    }
}

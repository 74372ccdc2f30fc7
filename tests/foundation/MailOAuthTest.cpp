#include "foundation/MailOAuth.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

#include "TestFolders.h"
#include "foundation/IniFile.h"
#include "foundation/SecretStore.h"
#include "foundation/SmtpMail.h"

namespace {

TEST(MailOAuth, ProviderOfAnAddress)
{
    struct Case { const char* address; bool google; };
    const Case kCases[] = {
        {"anna@gmail.com", true},
        {"  Anna.Test@GMail.COM ", true},        // case and blanks do not matter
        {"anna@googlemail.com", true},
        {"anna@gmail.com.example.org", false},   // only the end counts
        {"anna@notgmail.com", false},            // "@" belongs to the domain
        {"anna@gmx.de", false},
        {"gmail.com", false},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(IsGoogleMailAddress(c.address), c.google) << c.address;
    EXPECT_EQ(GetMailProviderKey(1), CString("gmail"));
    EXPECT_EQ(GetMailProviderKey(0), CString());
    EXPECT_EQ(GetMailProviderKey(2), CString());
}

// The sign-in settings come from settings.ini; an endpoint that is not
// https makes them incomplete, the provider's own secret wins over the
// general one.
TEST(MailOAuth, SettingsFromTheSettingsFile)
{
    TestFolders folders;
    const CString file = folders.Path("install/settings.ini");
    EXPECT_FALSE(GetMailOAuthSettings("gmail").IsComplete());
    ASSERT_TRUE(WriteIniString("mail", "gmail_authurl", "https://login.example/auth", file));
    ASSERT_TRUE(WriteIniString("mail", "gmail_tokenurl", "https://login.example/token", file));
    ASSERT_TRUE(WriteIniString("mail", "gmail_scope", "https://mail.example/", file));
    ASSERT_TRUE(WriteIniString("mail", "gmail_clientid", "id-1", file));
    ASSERT_TRUE(WriteIniString("mail", "oauthsecret", "YWxsZ2VtZWlu", file));   // "allgemein"
    MailOAuthSettings settings = GetMailOAuthSettings("gmail");
    EXPECT_TRUE(settings.IsComplete());
    EXPECT_EQ(settings.clientSecret, CString("allgemein"));
    ASSERT_TRUE(WriteIniString("mail", "gmail_oauthsecret", "ZWlnZW4=", file));    // "eigen"
    EXPECT_EQ(GetMailOAuthSettings("gmail").clientSecret, CString("eigen"));
    EXPECT_FALSE(GetMailOAuthSettings("").IsComplete());

    ASSERT_TRUE(WriteIniString("mail", "gmail_tokenurl", "http://login.example/token", file));
    EXPECT_FALSE(GetMailOAuthSettings("gmail").IsComplete());   // a token never travels unencrypted
}

/// Stores a token document for \p address that counts as valid until now + \p seconds.
void StoreToken(const CString& address, int seconds)
{
    QJsonObject token{{"access_token", "ya29.stored"}, {"refresh_token", "1//r"}, {"expires_in", 3599},
                      {"valid_until", QDateTime::currentDateTime().addSecs(seconds).toString("yyyy-MM-dd HH:mm:ss")}};
    ASSERT_TRUE(WriteSecret("mail", MyMail::AuthMail::SecretKey(address),
                            QJsonDocument(token).toJson(QJsonDocument::Compact).toStdString().c_str()));
}

// Load without a sign-in in the browser: an address without provider fails
// at once, a stored token valid for another minute is used as it is,
// one expired a second ago is renewed first (here: the settings are
// missing, so neither renewal nor sign-in can run and the failure says so).
TEST(MailOAuth, LoadUsesAValidStoredToken)
{
    TestFolders folders;
    MyMail::AuthMail auth;
    EXPECT_FALSE(auth.Load("anna@gmx.de"));
    EXPECT_EQ(auth.GetFailure(), MyMail::AuthMail::kNoProvider);

    const CString address = "kasse@gmail.com";
    StoreToken(address, 60);
    EXPECT_TRUE(MyMail::AuthMail::HasStoredToken(" Kasse@Gmail.com"));
    ASSERT_TRUE(auth.Load(address));
    EXPECT_EQ(auth.GetAccessToken(), CString("ya29.stored"));

    StoreToken(address, -1);
    EXPECT_FALSE(auth.Load(address));
    EXPECT_EQ(auth.GetFailure(), MyMail::AuthMail::kNotConfigured);
    EXPECT_EQ(auth.GetAccessToken(), CString());

    MyMail::AuthMail::Forget(address);
    EXPECT_FALSE(MyMail::AuthMail::HasStoredToken(address));
}

// The mail log of an XOAUTH2 sign-in: the AUTH line, the answer to an empty
// challenge and the bearer token anywhere are masked.
TEST(MailOAuth, LogMasksTheBearerToken)
{
    const std::string token = "ya29.a0Af-geheim";
    struct Case { const char* line; bool client; const char* want; };
    const Case kCases[] = {
        {"AUTH XOAUTH2 dXNlcj1rYXNzZUBnbWFpbC5jb20BYXV0aD1CZWFyZXIgeWEyOQEB", true, "AUTH XOAUTH2 ***"},
        {"535 5.7.8 Authentication credentials invalid", false, "535 5.7.8 Authentication credentials invalid"},
        {"AUTH XOAUTH2", true, "AUTH XOAUTH2 ***"},
        {"334 ", false, "334 "},
        {"dXNlcj1rYXNzZUBnbWFpbC5jb20BYXV0aD1CZWFyZXIgeWEyOQEB", true, "***"},   // the challenge's answer
        {"235 2.7.0 Authentication successful", false, "235 2.7.0 Authentication successful"},
        {"* Bearer ya29.a0Af-geheim seen", false, "* Bearer *** seen"},
    };
    bool inAuth = false;
    for (const Case& c : kCases)
        EXPECT_EQ(MaskSmtpLogLine(c.line, c.client, inAuth, token), c.want) << c.line;
}

}  // namespace

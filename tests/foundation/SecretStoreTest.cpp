#include "foundation/SecretStore.h"

#include <sys/stat.h>

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(SecretStore, TestsUseThePrivateFileInTheTestHome)
{
    // The test environment has no session bus: the real secret service of
    // the user running the tests is never written.
    EXPECT_FALSE(SecretServiceReachable());
    const char* config = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(GetSecretFilePath(), std::string(config) + "/Pelmarot/secrets.ini");
}

TEST(SecretStore, WriteReadReplaceDelete)
{
    struct Case { const char* service; CString key; CString secret; };
    const Case kCases[] = {
        {"mail", "anna@example.org", "geheim"},              // plain
        {"mail", "b\xfc" "ro@example.org", "K\xe4se;=\n%"},  // umlauts, separators and a line break survive
        {"banking", "anna@example.org", "other"},            // same key, other service: its own entry
    };
    for (const Case& c : kCases)
        ASSERT_TRUE(WriteSecret(c.service, c.key, c.secret)) << c.secret;
    for (const Case& c : kCases)
        EXPECT_EQ(ReadSecret(c.service, c.key), c.secret) << c.secret;

    EXPECT_TRUE(WriteSecret("mail", "anna@example.org", "neu"));
    EXPECT_EQ(ReadSecret("mail", "anna@example.org"), CString("neu"));
    EXPECT_EQ(ReadSecret("banking", "anna@example.org"), CString("other"));

    EXPECT_TRUE(DeleteSecret("mail", "anna@example.org"));
    EXPECT_EQ(ReadSecret("mail", "anna@example.org"), CString());
    EXPECT_TRUE(WriteSecret("banking", "anna@example.org", ""));  // empty deletes
    EXPECT_EQ(ReadSecret("banking", "anna@example.org"), CString());
    EXPECT_EQ(ReadSecret("nothing", "nobody"), CString());
}

TEST(SecretStore, FileIsPrivateAndHoldsNoPlainSecret)
{
    ASSERT_TRUE(WriteSecret("mail", "c@example.org", "Sup3rGeheimesPasswort"));
    struct stat st {};
    ASSERT_EQ(::stat(GetSecretFilePath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string folder = GetSecretFilePath().substr(0, GetSecretFilePath().rfind('/'));
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u);
    // Encoded, so that a glance over the shoulder at the file shows nothing.
    EXPECT_EQ(FileBytes(GetSecretFilePath()).find("Sup3rGeheimes"), std::string::npos);
    EXPECT_TRUE(DeleteSecret("mail", "c@example.org"));
}

}  // namespace

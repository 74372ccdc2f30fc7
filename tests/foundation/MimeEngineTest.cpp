#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "../mail/MissingMimeModule.h"
#include "foundation/FileSystem.h"
#include "foundation/ImapSession.h"
#include "foundation/MimeEngine.h"
#include "foundation/ProgramFolders.h"
#include "foundation/ProgramModule.h"
#include "foundation/SmtpMail.h"

namespace {

/// What a program of a later interface would ask for.
struct LaterMimeEngine {
    static constexpr int kInterfaceVersion = IMimeEngine::kInterfaceVersion + 1;
};

/// A mail with an umlaut in its subject and an attachment of \p bytes.
SmtpMailContent MailWithAttachment(const std::string& bytes)
{
    const CString path = GetDataFile("Gr\xfc\xdf" "e.pdf");
    std::ofstream(ToFsPath(path), std::ios::binary) << bytes;
    SmtpMailContent mail;
    mail.fromAddress = "anna@example.org";
    mail.to = "berater@example.net";
    mail.subject = "Beleg f\xfcr M\xe4rz";
    mail.text = "Anbei.";
    mail.attachments.Add(path);
    return mail;
}

// The engine comes from the module the build made (a test program does not
// lie beside it); what it builds it reads back.
TEST(MimeEngine, TheBuildsModuleBuildsAndReadsAMail)
{
    ASSERT_NE(GetMimeEngine(), nullptr);
    EXPECT_TRUE(MimeModuleMissingText().IsEmpty());
    CString missing;
    const std::string mime = BuildMimeMail(MailWithAttachment("%PDF-1.4 \x01\x02"), missing);
    ASSERT_FALSE(mime.empty());
    ParsedMail parsed;
    ASSERT_TRUE(ParseMail(mime, true, parsed));
    EXPECT_EQ(parsed.fromAddress, "anna@example.org");
    EXPECT_EQ(parsed.subject, "Beleg f\xfcr M\xe4rz");
    EXPECT_TRUE(parsed.hasDate);
    ASSERT_EQ(parsed.attachments.size(), 1u);
    EXPECT_EQ(parsed.attachments[0].name, "Gr\xfc\xdf" "e.pdf");
    EXPECT_EQ(parsed.attachments[0].content, "%PDF-1.4 \x01\x02");
}

// Only a module named by its whole path is loaded, a missing one is named,
// and a module of another build answers no engine.
TEST(MimeEngine, AMissingUnnamedOrForeignModuleIsRefusedWithItsName)
{
    for (const char* path : {TestMails::kMissingMimeModule, "tarvelio-mime.so", ""}) {
        std::string error;
        EXPECT_EQ(LoadMimeModule(path, error), nullptr) << path;
        EXPECT_NE(error.find(*path ? path : "no whole path"), std::string::npos) << path << ": " << error;
    }

    // The build's module, asked by a program of another interface.
    Dl_info info{};
    ASSERT_NE(dladdr(GetMimeEngine(), &info), 0);
    const std::string built = info.dli_fname;
    ASSERT_NE(built.find("tarvelio-mime.so"), std::string::npos) << built;
    std::string error;
    EXPECT_EQ(LoadProgramEngine<LaterMimeEngine>(built, kMimeModuleEntry, error), nullptr);
    EXPECT_EQ(error, built + ": another version");
}

// Without the module no mail is built or read, nothing crashes, and the
// user's text names the module; once it is there again, mails work again.
TEST(MimeEngine, WithoutTheModuleNoMailIsBuiltOrRead)
{
    const SmtpMailContent mail = MailWithAttachment("PDF");
    {
        TestMails::MissingMimeModule gone;
        EXPECT_EQ(GetMimeEngine(), nullptr);
        CString missing = "vorher";
        EXPECT_EQ(BuildMimeMail(mail, missing), std::string());
        EXPECT_TRUE(missing.IsEmpty());   // no attachment is to blame
        ParsedMail parsed;
        parsed.subject = "vorher";
        EXPECT_FALSE(ParseMail("Subject: x\r\n\r\nText", true, parsed));
        EXPECT_TRUE(parsed.subject.IsEmpty());
        const CString text = MimeModuleMissingText();
        EXPECT_NE(text.Find("E-Mails k\xf6nnen nicht verarbeitet werden"), -1) << text.GetString();
        EXPECT_NE(text.Find(TestMails::kMissingMimeModule), -1) << text.GetString();
    }
    CString missing;
    EXPECT_FALSE(BuildMimeMail(mail, missing).empty());
    EXPECT_TRUE(MimeModuleMissingText().IsEmpty());
}

}  // namespace

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "QtTestApp.h"
#include "foundation/CurlEngine.h"
#include "foundation/HtmlMessage.h"
#include "foundation/ImapSession.h"
#include "foundation/MyHttp.h"
#include "foundation/ProgramModule.h"
#include "foundation/SmtpMail.h"
#include "foundation/UpdateHttp.h"

namespace {

constexpr char kMissing[] = "/nicht/da/tarvelio-net.so";

/// The file the engine \p engine was loaded from.
std::string ModuleFileOf(const ICurlEngine* engine)
{
    Dl_info info{};
    return engine && dladdr(engine, &info) && info.dli_fname ? info.dli_fname : "";
}

/// From its start to its end, the engine is the module at \p path; then
/// the program's own again.
struct NetModuleAt {
    explicit NetModuleAt(const std::string& path) { UseCurlModuleForTests(path); }
    ~NetModuleAt() { UseCurlModuleForTests(""); }
};

/// The messages shown to the user while it lives.
struct ShownMessages {
    ShownMessages()
        : old(SetHtmlMessageHandler([this](const CString& html, const CString&, UINT, int) {
              texts.push_back(html);
              return IDOK;
          }))
    {
    }
    ~ShownMessages() { SetHtmlMessageHandler(old); }
    std::vector<CString> texts;
    HtmlMessageHandler old;
};

}  // namespace

// The engine comes from the module the build made (a test program does not
// lie beside it); each setter takes only options of its own kind, so a
// value is never read as another type.
TEST(CurlEngine, TheBuildsModuleTakesEachOptionOnlyOfItsKind)
{
    const ICurlEngine* engine = GetCurlEngine();
    ASSERT_NE(engine, nullptr);
    EXPECT_NE(ModuleFileOf(engine).find(kCurlModuleName), std::string::npos) << ModuleFileOf(engine);
    CURL* curl = engine->EasyInit();
    ASSERT_NE(curl, nullptr);
    EXPECT_EQ(engine->SetLong(curl, CURLOPT_TIMEOUT_MS, 500L), CURLE_OK);
    EXPECT_EQ(engine->SetPointer(curl, CURLOPT_URL, "https://127.0.0.1/"), CURLE_OK);
    EXPECT_EQ(engine->SetOffset(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(12)), CURLE_OK);
    EXPECT_EQ(engine->SetLong(curl, CURLOPT_URL, 1L), CURLE_BAD_FUNCTION_ARGUMENT);
    EXPECT_EQ(engine->SetPointer(curl, CURLOPT_TIMEOUT_MS, "1"), CURLE_BAD_FUNCTION_ARGUMENT);
    EXPECT_EQ(engine->SetOffset(curl, CURLOPT_NOSIGNAL, curl_off_t(1)), CURLE_BAD_FUNCTION_ARGUMENT);
    EXPECT_EQ(engine->SetFunction(curl, CURLOPT_DEBUGFUNCTION, curl_write_callback(nullptr)),
              CURLE_BAD_FUNCTION_ARGUMENT);
    long code = -1;
    curl_off_t size = -1;
    EXPECT_EQ(engine->GetLong(curl, CURLINFO_RESPONSE_CODE, &code), CURLE_OK);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(engine->GetOffset(curl, CURLINFO_RESPONSE_CODE, &size), CURLE_BAD_FUNCTION_ARGUMENT);
    EXPECT_EQ(size, -1);
    engine->EasyCleanup(curl);

    char* escaped = engine->Escape("Gesendete Objekte", 17);
    ASSERT_NE(escaped, nullptr);
    EXPECT_STREQ(escaped, "Gesendete%20Objekte");
    engine->Free(escaped);
}

// Only a module named by its whole path is loaded; a missing one, one
// without the entry and one of another build are refused, named.
TEST(CurlEngine, AMissingForeignOrOtherVersionModuleIsRefusedWithItsName)
{
    Dl_info libc{};
    ASSERT_TRUE(dladdr(reinterpret_cast<void*>(&strlen), &libc) && libc.dli_fname);
    struct Case {
        std::string path;
        std::string named;
    };
    const Case cases[] = {
        {kMissing, kMissing},
        {kCurlModuleName, std::string(kCurlModuleName) + ": no whole path"},
        {"", "no whole path"},
        {libc.dli_fname, std::string(libc.dli_fname) + ": no " + kCurlModuleEntry},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(LoadCurlModule(c.path, error), nullptr) << c.path;
        EXPECT_NE(error.find(c.named), std::string::npos) << c.path << ": " << error;
    }

    // The module answers only the interface of its own build.
    const std::string own = ModuleFileOf(GetCurlEngine());
    std::string error;
    using Entry = const ICurlEngine* (*)(int);
    const auto entry = reinterpret_cast<Entry>(LoadProgramModule(own, kCurlModuleEntry, error));
    ASSERT_NE(entry, nullptr) << error;
    EXPECT_NE(entry(ICurlEngine::kInterfaceVersion), nullptr);
    EXPECT_EQ(entry(ICurlEngine::kInterfaceVersion + 1), nullptr);
}

// Without the module every network action fails, none crashes, and what the
// user is told names the missing part; the program's own module serves again
// afterwards.
TEST(CurlEngine, WithoutTheModuleEveryTransferFailsWithTheMessage)
{
    {
        const ShownMessages shown;   // when an earlier test made the application
        const NetModuleAt missing(kMissing);
        EXPECT_EQ(GetCurlEngine(), nullptr);
        const CString message = MissingCurlModuleMessage();
        EXPECT_EQ(message.Find("<h1><red>Keine Verbindung zum Internet"), 0) << message.GetString();
        EXPECT_GE(message.Find(kMissing), 0) << message.GetString();

        MyHttp http;
        EXPECT_FALSE(http.Open(true));
        EXPECT_FALSE(http.Request("https://127.0.0.1:9/", "", "GET", "", ""));
        EXPECT_EQ(http.GetErrorMessage(), message);

        SmtpConnection smtp;
        smtp.host = "127.0.0.1";
        const SmtpResult sent = SendSmtpMail(smtp, "a@example.com", "b@example.com", "", "Subject: x\r\n\r\nx\r\n");
        EXPECT_FALSE(sent.ok);
        EXPECT_EQ(sent.errorText, message);

        CImapSession imap;
        ImapConnection connection;
        connection.host = "127.0.0.1";
        imap.SetConnection(connection);
        EXPECT_FALSE(imap.Login());
        EXPECT_EQ(imap.GetLastError(), message);
        CStringArray folders;
        EXPECT_FALSE(imap.ListFolders(folders));

        CString answer;
        EXPECT_FALSE(HttpGet("https://127.0.0.1:9/", "version", answer));
        EXPECT_TRUE(answer.IsEmpty());
    }
    EXPECT_NE(GetCurlEngine(), nullptr);
}

// The update check at start runs in the background: a missing module is
// told to the user only from the user interface's thread, once.
TEST(CurlEngine, AMissingModuleIsShownOnceAndNeverFromABackgroundThread)
{
    TestApp();
    ShownMessages shown;
    const NetModuleAt missing(kMissing);
    std::atomic<bool> failed{false};
    std::thread background([&] {
        CString answer;
        failed = !HttpGet("https://127.0.0.1:9/", "version", answer);
    });
    background.join();
    EXPECT_TRUE(failed);
    EXPECT_TRUE(shown.texts.empty());

    MyHttp http;
    EXPECT_FALSE(http.Open(true));
    EXPECT_FALSE(http.Open(true));
    ASSERT_EQ(shown.texts.size(), 1u);
    EXPECT_EQ(shown.texts[0], MissingCurlModuleMessage());
}

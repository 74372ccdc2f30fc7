#include <gtest/gtest.h>

#include <dlfcn.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "PdfTestUtil.h"
#include "documents/PdfEditEngine.h"
#include "documents/PdfViewCtrl.h"
#include "documents/PdfWriter.h"
#include "foundation/HtmlMessage.h"
#include "foundation/ProgramModule.h"
#include "platform/Cp1252.h"
#include "platform/Dc.h"

namespace {

// One page with \p text in \p face; no second pass.
bool WritePlainPdf(CPdfWriter& w, const char* text, const char* face = "Helvetica")
{
    w.BeginDocument(595, 842);
    w.SelectFontByName(face, FALSE, 12);
    RECT r{60, 100, 500, 130};
    w.DrawTextBox(text, r, DT_SINGLELINE);
    w.ClosePage();
    return w.WritePdf14();
}

bool WritePlainPdf(const std::string& path, const char* text)
{
    CPdfWriter w;
    return WritePlainPdf(w, text) && w.SaveToFile(path.c_str());
}

// An engine of another build of the program.
struct OtherBuild {
    static constexpr int kInterfaceVersion = IPdfEditEngine::kInterfaceVersion + 1;
};

}  // namespace

// The engine comes from the module the build made; it counts the pages of
// a file, and a module of another build or no module at all is refused,
// naming the path.
TEST(PdfEditEngine, TheBuildsModuleIsTakenAndAnotherOrNoneIsRefusedWithItsName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string beleg = dir.filePath("beleg.pdf").toStdString();
    ASSERT_TRUE(WritePlainPdf(beleg, "Quittung"));
    const IPdfEditEngine* engine = GetPdfEditEngine();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(CountPdfFilePages(beleg.c_str()), 1);
    EXPECT_EQ(engine->CountPages("%PDF-1.4 nothing else", "kaputt.pdf"), 0);

    Dl_info info{};
    ASSERT_NE(dladdr(static_cast<const void*>(engine), &info), 0);
    const std::string module = info.dli_fname;
    EXPECT_NE(module.find(kPdfEditModuleName), std::string::npos) << module;
    std::string error;
    EXPECT_EQ(LoadPdfEditModule(module, error), engine) << error;
    EXPECT_EQ(LoadProgramEngine<OtherBuild>(module, kPdfEditModuleEntry, error), nullptr);
    EXPECT_EQ(error, module + ": another version");

    // Only a whole path is loaded, never one found in the current folder.
    EXPECT_EQ(LoadPdfEditModule("/nicht/da/tarvelio-pdfedit.so", error), nullptr);
    EXPECT_NE(error.find("/nicht/da/tarvelio-pdfedit.so"), std::string::npos) << error;
    EXPECT_EQ(LoadPdfEditModule(kPdfEditModuleName, error), nullptr);
    EXPECT_EQ(error, std::string(kPdfEditModuleName) + ": no whole path");
}

// Without the module (run in a process of its own, which loads none): a
// file with an appended PDF file, a link or stamps is not written, and the
// user is told once, naming the module's path; a font that cannot be cut
// down is embedded whole, and that file is written without a word.
TEST(PdfEditEngine, WithoutTheModuleSuchAFileIsNotWrittenAndTheUserIsTold)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string beleg = dir.filePath("beleg.pdf").toStdString();
    ASSERT_TRUE(WritePlainPdf(beleg, "Quittung"));
    const std::string stempel = dir.filePath("stempel.png").toStdString();
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(QString::fromStdString(stempel)));

    auto withoutModule = [&] {
        SetPdfEditModuleName("tarvelio-pdfedit-fehlt.so");
        int failures = 0;
        auto check = [&](bool ok, const char* what) {
            if (!ok) {
                std::fprintf(stderr, "failed: %s\n", what);
                ++failures;
            }
        };
        std::vector<std::string> messages;
        SetHtmlMessageHandler([&](const CString& html, const CString&, UINT, int) {
            messages.push_back(Cp1252ToUtf8(html.GetString()));
            return IDOK;
        });

        CPdfWriter w;
        check(WritePlainPdf(w, "Ganze Schrift", "DejaVu Sans"), "a file without a second pass is written");
        const bool dejaVu = w.GetFileImage().find("/TrueType") != std::string::npos;
        check(!dejaVu || w.GetFileImage().find("/BaseFont /DejaVuSans\r\n") != std::string::npos,
              "the font is embedded whole, without a subset's tag");
        check(messages.empty(), "no message for the whole font");

        RECT r{60, 100, 500, 130};
        w.BeginDocument(595, 842);
        w.DrawTextBox("Bericht", r, DT_SINGLELINE);
        check(!w.AppendPdfFile(beleg.c_str()), "the file is not appended");
        check(!w.WritePdf14(), "a file that lacks its appended pages is not written");
        check(messages.size() == 1, "one message");
        check(!messages.empty() && messages[0].find("PDF-Dateien können nicht geschrieben werden") != std::string::npos &&
                  messages[0].find("tarvelio-pdfedit-fehlt.so") != std::string::npos,
              "the message names the missing module");

        w.BeginDocument(595, 842);
        w.DrawTextBox("Bericht", r, DT_SINGLELINE);
        w.AddWebLink("https://tarvelio.example/", 60, 100, 200, 30);
        w.ClosePage();
        check(!w.WritePdf14(), "a file that lacks its link is not written");

        PdfSignArray stamps(1);
        stamps[0].Set(stempel.c_str(), 0, 10, 10, 20, 20);
        const std::string ausgabe = dir.filePath("gestempelt.pdf").toStdString();
        check(!WritePdfWithStamps(beleg.c_str(), stamps, ausgabe.c_str()), "the stamps are not written");
        check(!QFile::exists(QString::fromStdString(ausgabe)) &&
                  !QFile::exists(QString::fromStdString(ausgabe + ".tmp")),
              "no stamped file");
        check(messages.size() == 1, "the user is told once");
        std::exit(failures == 0 ? 0 : 1);
    };
    EXPECT_EXIT(withoutModule(), testing::ExitedWithCode(0), "tarvelio-pdfedit-fehlt\\.so");
}

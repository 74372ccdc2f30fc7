// Printing the manual and the update notes: Ctrl+P on the manual tab sends
// the manual's PDF to the printer; on the notes tab it lays the notes out
// into the portrait print document and shows the preview.
#include "AppFixture.h"

#include <QColor>
#include <QDir>
#include <QImage>

#include <filesystem>

#include "../documents/PdfTestUtil.h"
#include "dialogs/HtmlTextCtrl.h"
#include "evaluations/DruckDokument.h"
#include "foundation/Stammdaten.h"
#include "platform/Printer.h"
#include "shell/HandbuchDlg.h"
#include "shell/UniDruckenDlg.h"

namespace {

class ManualPrintTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        GetManualPageState() = ManualPageState();
        CStammdaten settings;
        settings.WriteGlobalInt("Fullscreen", 0);
        settings.WriteLocalInt("LastChild", int(kPageOptions));
        ASSERT_TRUE(Start());
    }
    void TearDown() override
    {
        GetManualPageState() = ManualPageState();
        AppTest::TearDown();
        g_DruckHoch.Clear();
        g_DruckQuer.Clear();
    }
};

}  // namespace

namespace {

/// The texts of \p doc's text items, joined by blanks.
std::string DocumentText(const CDruckDokument& doc)
{
    std::string text;
    for (const auto& item : doc.m_items)
        if (item->kind == CDruckItem::kText)
            text += std::string(item->text.GetString()) + " ";
    return text;
}

}  // namespace

// Ctrl+P on the manual tab prints the manual's pages without a preview;
// on the notes tab the update notes go to the preview, and no tag of the
// view reaches the paper.
TEST_F(ManualPrintTest, ManualPrintsDirectlyAndNotesThroughThePreview)
{
    const std::filesystem::path shipped =
        std::filesystem::path(TV_TEST_DATA_DIR).parent_path().parent_path().parent_path() / "resources/manual";
    const std::filesystem::path folder(std::string(m_folders.Path("install/manual").GetString()));
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(shipped / "update_de.txt", folder / "update_de.txt",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(std::filesystem::path(TV_BUILD_MANUAL_DIR) / "manual_de.pdf", folder / "manual_de.pdf",
                               std::filesystem::copy_options::overwrite_existing);

    ASSERT_TRUE(Frame()->ShowView(kPageManual, false));
    auto* manual = dynamic_cast<CHandbuchDlg*>(Frame()->GetShownPage());
    ASSERT_NE(manual, nullptr);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return manual->m_viewer.m_document.IsLoaded(); }));
    const std::string printed = std::string(m_folders.Path("handbuch.pdf").GetString());
    TestDriver::PushPrintDialogAnswer({true, printed.c_str(), 0, 0});
    TestDriver::PressKey('P', false, true, false, &manual->m_viewer);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return std::filesystem::exists(printed); }));
    EXPECT_EQ(Frame()->GetCurrentPageId(), UINT(kPageManual));
    EXPECT_TRUE(g_DruckHoch.m_items.empty());
    const std::vector<std::string> pages = ReadPdfPages(printed);
    EXPECT_EQ(int(pages.size()), manual->m_viewer.m_pageCount);
    // The printed first page shows the manual's blue heading at its top
    // and black text below it.
    QDir().mkpath(QStringLiteral("png"));
    ASSERT_TRUE(RenderPdfPageToPng(printed, 0, "png/manual_printed.png", 60));
    const QImage printedPage(QStringLiteral("png/manual_printed.png"));
    int blue = 0, black = 0;
    for (int y = 0; y < printedPage.height() / 4; ++y)
        for (int x = 0; x < printedPage.width(); ++x) {
            const QColor c = printedPage.pixelColor(x, y);
            blue += c.blue() > c.red() + 60 && y < printedPage.height() / 10;
            black += c.red() < 80 && c.green() < 80 && c.blue() < 80;
        }
    EXPECT_GT(blue, 100);
    EXPECT_GT(black, 500);

    manual->ShowTab(1);
    TestDriver::PressKey('P', false, true, false, &manual->m_notes);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Frame()->GetCurrentPageId() == kPrintPreviewPage; }));
    auto* page = dynamic_cast<CUniDruckenDlg*>(Frame()->GetShownPage());
    ASSERT_NE(page, nullptr);
    TestDriver::Grab(page);
    EXPECT_TRUE(g_DruckQuer.m_items.empty());
    const std::string text = DocumentText(g_DruckHoch);
    EXPECT_EQ(text.find('<'), std::string::npos) << text.substr(0, 400);
    EXPECT_EQ(g_DruckHoch.GetPageCount(), 1);
    EXPECT_TRUE(Contains(text, "Neu ")) << text;
    EXPECT_EQ(GetPlainWindowText(page->GetPageText()), CString("Seite 1 von 1"));
    // Back on the manual page, on the tab it was left on.
    Command(53262);
    EXPECT_EQ(Frame()->GetCurrentPageId(), UINT(kPageManual));
    EXPECT_EQ(GetManualPageState().tab, 1);
}

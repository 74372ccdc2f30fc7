// Printing the manual and the update notes: Ctrl+P on the manual page lays
// the text out into the portrait print document and shows the preview.
#include "AppFixture.h"

#include <filesystem>

#include "../documents/PdfTestUtil.h"
#include "dialogs/HtmlTextCtrl.h"
#include "evaluations/DruckDokument.h"
#include "foundation/Stammdaten.h"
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

// Ctrl+P on the manual page lays the whole manual out for the preview, on
// the notes tab the update notes; no tag of the view reaches the paper.
TEST_F(ManualPrintTest, ManualAndNotesPrintThroughThePreview)
{
    const std::filesystem::path shipped =
        std::filesystem::path(TV_TEST_DATA_DIR).parent_path().parent_path().parent_path() / "resources/manual";
    const std::filesystem::path folder(std::string(m_folders.Path("install/manual").GetString()));
    std::filesystem::create_directories(folder);
    for (const char* name : {"manual_de.txt", "update_de.txt"})
        std::filesystem::copy_file(shipped / name, folder / name, std::filesystem::copy_options::overwrite_existing);

    for (int tab : {0, 1}) {
        ASSERT_TRUE(Frame()->ShowView(kPageManual, false));
        auto* manual = dynamic_cast<CHandbuchDlg*>(Frame()->GetShownPage());
        ASSERT_NE(manual, nullptr);
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return manual->m_manual.GetCount() > 0; }));
        manual->ShowTab(tab);
        TestDriver::PressKey('P', false, true, false, tab == 0 ? &manual->m_view : &manual->m_notes);
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return Frame()->GetCurrentPageId() == kPrintPreviewPage; }));
        auto* page = dynamic_cast<CUniDruckenDlg*>(Frame()->GetShownPage());
        ASSERT_NE(page, nullptr);
        TestDriver::Grab(page);
        EXPECT_TRUE(g_DruckQuer.m_items.empty());
        const std::string text = DocumentText(g_DruckHoch);
        EXPECT_EQ(text.find('<'), std::string::npos) << text.substr(0, 400);
        if (tab == 0) {
            EXPECT_GT(g_DruckHoch.GetPageCount(), 1);
            ASSERT_TRUE(g_DruckHoch.ExportPdf(false, "handbuch.pdf", false));   // kept for a look
            EXPECT_TRUE(RenderPdfPageToPng("handbuch.pdf", 0, "handbuch.png", 60));
            EXPECT_TRUE(Contains(text, std::string("Einstellungen"))) << text.substr(0, 400);
        } else {
            EXPECT_EQ(g_DruckHoch.GetPageCount(), 1);
            EXPECT_TRUE(Contains(text, "Neu ")) << text;
        }
        CString expected;
        expected.Format("Seite 1 von %d", g_DruckHoch.GetPageCount());
        EXPECT_EQ(GetPlainWindowText(page->GetPageText()), expected);
        // Back on the manual page, on the tab it was left on.
        Command(53262);
        EXPECT_EQ(Frame()->GetCurrentPageId(), UINT(kPageManual));
        EXPECT_EQ(GetManualPageState().tab, tab);
    }
}

// The interface language as a person switches it: "Sprache wählen" on the
// options page, English, OK; the pages speak English at once and after a
// restart, and the dialog shows the language chosen. Back to German the
// same way.
#include "AppFixture.h"

#include <filesystem>

#include <QDir>
#include <QImage>

#include "RenderedPicture.h"
#include "ShellFixture.h"

#include "cashbook/BuchenDlg.h"
#include "controls/DropDownCtrl.h"
#include "controls/OptionCtrl.h"
#include "foundation/SprachTabelle.h"
#include "foundation/Stammdaten.h"
#include "foundation/Zeitraum.h"
#include "platform/Cp1252.h"
#include "resources/resource.h"
#include "shell/HomeDlg.h"
#include "shell/OptionDlg.h"

namespace {

constexpr UINT kChooseLanguage = 53252;
constexpr UINT kHome = 33020;
constexpr UINT kOptions = 32800;
constexpr int kLanguageTile = 9;


/// The text a tile of the home page shows for \p command; "" when no tile has it.
CString HomeTileText(CMainChildDlg* page, int command)
{
    auto* home = dynamic_cast<CHomeDlg*>(page);
    if (!home)
        return CString();
    for (int i = 0; i < home->m_tiles.GetCount(); ++i)
        if (home->m_tiles.GetTile(i).command == command)
            return home->m_tiles.GetTile(i).text;
    return CString();
}

/// The title of the options page's language tile; "" on another page.
CString LanguageTileTitle(CMainChildDlg* page)
{
    auto* options = dynamic_cast<COptionDlg*>(page);
    COptionCtrl* tiles = options ? options->GetTiles() : nullptr;
    return tiles ? tiles->m_tiles[kLanguageTile].title : CString();
}

CString ItemText(CWnd& dialog, int id)
{
    CString text;
    if (CWnd* item = dialog.GetDlgItem(id))
        item->GetWindowText(text);
    return text;
}

/// The language the dialog's list shows as chosen.
CString ChosenLanguage(CWnd& dialog)
{
    auto* list = dynamic_cast<XDropDownCtrl*>(dialog.GetDlgItem(IDC_SPRACHE_LIST));
    if (!list)
        return CString();
    // An index outside the list reads the empty default entry.
    return list->m_items[int(list->SendMessage(CB_GETCURSEL))].m_text;
}

}  // namespace

class LanguageSwitchTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        CStammdaten settings;
        settings.WriteGlobalInt("Fullscreen", 0);
        settings.WriteLocalInt("LastChild", int(kPageOptions));
        QDir().mkpath("png");
        // The English file is installed with the program.
        std::error_code ec;
        std::filesystem::copy_file(TV_RESOURCES_DIR "/lang_tarvel10_com.ini",
                                   m_folders.Path("install/lang_tarvel10_com.ini").GetString(), ec);
        ASSERT_FALSE(ec) << ec.message();
    }
    void TearDown() override
    {
        AppTest::TearDown();
        SetSprachIndex(0);
        GetSprachTabelle().Init();
    }
    /// The program ends and starts again, as after the user's restart.
    void Restart()
    {
        Stop();
        m_app.reset();
        ASSERT_TRUE(Start());
    }
    /// Opens "Sprache wählen" from the options page, lets \p look see the
    /// dialog, picks \p language from its list and confirms.
    void PickLanguage(const char* language, const std::function<void(CDialog&)>& look)
    {
        Command(kOptions);
        TestDriver::PushDialogAnswer([language, look](CDialog& d) {
            look(d);
            TestDriver::PushPopupMenuChoice(language);
            TestDriver::Click(d.GetDlgItem(IDC_SPRACHE_LIST));
            TestDriver::Click(d.GetDlgItem(IDOK));
        });
        Command(kChooseLanguage);
    }
};

TEST_F(LanguageSwitchTest, EnglishAtOnceAndAfterARestartThenGermanAgain)
{
    ASSERT_TRUE(Start());
    EXPECT_EQ(LanguageTileTitle(Frame()->GetShownPage()), "Sprach-Einstellungen");

    // German dialog; English chosen: the options page is built again in English.
    PickLanguage("English", [](CDialog& d) {
        EXPECT_EQ(d.GetWindowTextString(), Cp("Sprache wählen"));
        EXPECT_EQ(ChosenLanguage(d), "Deutsch");
        // Dutch, French and Spanish are offered too; without their files they show German.
        std::vector<CString> offered;
        if (auto* list = dynamic_cast<XDropDownCtrl*>(d.GetDlgItem(IDC_SPRACHE_LIST)))
            for (const XDropDownItem& item : list->m_items)
                offered.push_back(item.m_text);
        EXPECT_EQ(offered, (std::vector<CString>{"Deutsch", "Nederlands", "English", Cp("Français"), Cp("Español")}));
    });
    EXPECT_TRUE(TestDriver::WaitUntil([&] { return LanguageTileTitle(Frame()->GetShownPage()) == "Language settings"; }))
        << LanguageTileTitle(Frame()->GetShownPage());
    EXPECT_EQ(GetSprachIndex(), 2);

    // After a restart: English from the start, on the options page and at home.
    ASSERT_NO_FATAL_FAILURE(Restart());
    EXPECT_EQ(GetSprachIndex(), 2);
    EXPECT_EQ(LanguageTileTitle(Frame()->GetShownPage()), "Language settings");
    EXPECT_FALSE(RenderedPng(Frame(), "png/options_english.png").isNull());
    Command(kHome);
    ASSERT_EQ(Page(), UINT(kPageHome));
    CMainChildDlg* home = Frame()->GetShownPage();
    EXPECT_EQ(HomeTileText(home, 32782), "Cash");
    EXPECT_EQ(HomeTileText(home, 32772), "Accounts");
    EXPECT_EQ(HomeTileText(home, 32959), "Settings");
    EXPECT_EQ(ItemText(*home, IDC_HOME_FILE).Find("<h1>Current bookkeeping</h1>"), 0) << ItemText(*home, IDC_HOME_FILE);
    const CString date = ItemText(*home, IDC_HOME_DATE);
    bool englishDay = false;
    for (const char* day : {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"})
        englishDay = englishDay || date.Find(day) >= 0;
    EXPECT_TRUE(englishDay) << date;
    // English dates carry no German day dot ("15 December", not "15. December").
    EXPECT_EQ(date.Find(". "), -1) << date;
    EXPECT_EQ(CDatum(15, 12, 2026).FormatLong(), "Tuesday, 15 December 2026");
    CZeitraum halberMonat;
    halberMonat.InitDMY(1, 12, 2026, 15, 12, 2026);
    EXPECT_EQ(halberMonat.GetCaption(), "1 - 15 December 2026");
    const QImage picture = RenderedPng(Frame(), "png/home_english.png");
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), ClientSize(Frame()));
    // The entry dialog's document link speaks English too.
    Command(32782);   // "Cash"
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return dynamic_cast<CBuchenDlg*>(Frame()->GetShownPage()) != nullptr; }));
    CString dokument;
    TestDriver::PushDialogAnswer([&dokument](CDialog& d) {
        dokument = ItemText(d, IDC_BE_DOKUMENT);
        EXPECT_FALSE(RenderedPng(&d, "png/entry_english.png").isNull());
        d.PostMessage(WM_COMMAND, IDCANCEL);
    });
    Frame()->GetShownPage()->SendMessage(WM_COMMAND, ID_BUCHEN_NEU, 0);
    EXPECT_EQ(dokument, "<link>Document...</link>");

    // The dialog shows English and the language chosen; back to German.
    PickLanguage("Deutsch", [](CDialog& d) {
        EXPECT_EQ(d.GetWindowTextString(), "Choose language");
        EXPECT_FALSE(RenderedPng(&d, "png/language_english.png").isNull());
        EXPECT_EQ(ChosenLanguage(d), "English");
        EXPECT_EQ(ItemText(d, IDCANCEL), "Cancel");
        EXPECT_GE(ItemText(d, IDC_SPRACHE_TEXT).Find("Choose the program language"), 0) << ItemText(d, IDC_SPRACHE_TEXT);
    });
    EXPECT_TRUE(TestDriver::WaitUntil([&] { return LanguageTileTitle(Frame()->GetShownPage()) == "Sprach-Einstellungen"; }));
    EXPECT_EQ(GetSprachIndex(), 0);

    ASSERT_NO_FATAL_FAILURE(Restart());
    EXPECT_EQ(GetSprachIndex(), 0);
    EXPECT_EQ(LanguageTileTitle(Frame()->GetShownPage()), "Sprach-Einstellungen");
    Command(kHome);
    EXPECT_EQ(HomeTileText(Frame()->GetShownPage(), 32782), "Kasse");
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// The about box and the language dialog.
#include "dialogs/UniInfoDlg.h"
#include "dialogs/UniSpracheWaehlenDlg.h"

#include "controls/BitmapX.h"
#include "controls/DesignTable.h"
#include "controls/DropDownCtrl.h"
#include "controls/MetroMenu.h"
#include "dialogs/HtmlTextCtrl.h"
#include "foundation/AppInfo.h"
#include "foundation/SprachTabelle.h"
#include "foundation/Today.h"
#include "foundation/Translate.h"
#include "platform/Controls.h"
#include "platform/TestDriver.h"
#include "tests/dialogs/DialogChecks.h"
#include "resources/resource.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include <algorithm>
#include <map>
#include <string>

namespace {

std::time_t March5th2026() { return 1772712000; }   // 5 March 2026, noon UTC
std::time_t June15th2031() { return 1939291200; }

/// The item texts of a drop-down.
std::vector<CString> DropDownTexts(CWnd* wnd)
{
    std::vector<CString> texts;
    if (auto* dropDown = dynamic_cast<XDropDownCtrl*>(wnd))
        for (const XDropDownItem& item : dropDown->m_items)
            texts.push_back(item.m_text);
    return texts;
}

class SmallDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestDriver::Reset();
        InitDesignTable(false, 5);
        SetClockSource(&March5th2026);
        m_savedServices = GetLanguageServices();
        LanguageServices services;
        services.getProfileInt = [this](const char* key, int fallback) {
            const auto it = m_profile.find(key);
            return it == m_profile.end() ? fallback : it->second;
        };
        services.writeProfileInt = [this](const char* key, int value) { m_profile[key] = value; };
        SetLanguageServices(services);
        CAppInfo::Get().FillForTarvelio();
    }
    void TearDown() override
    {
        SetClockSource(nullptr);
        SetSprachIndex(0);
        SetDatumFormat(0);
        GetSprachTabelle().Init();
        SetLanguageServices(m_savedServices);
        ResetDesignTable();
        CAppInfo::Get() = m_savedInfo;
    }
    CAppInfo m_savedInfo = CAppInfo::Get();
    LanguageServices m_savedServices;
    std::map<std::string, int> m_profile;
};

// ---- about box ------------------------------------------------------------------------------

// The heading names title, version, the year of today's date (not of the
// build) and the homepage; the link opens the homepage and the box stays.
TEST_F(SmallDialogsTest, AboutBoxTextsAndLink)
{
    SetClockSource(&June15th2031);
    CUniInfoDlg dlg(nullptr);
    const CString homepage = "https://www.pelmarot.de/";
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        const CString head = d.GetDlgItem(IDC_ABOUT_HEAD)->GetWindowTextString();
        EXPECT_STREQ(head.GetString(), "<h1>Tarvelio</h1><br>Version 10.11<br>(c) 2031 Pelmarot Software<br>"
                                       "https://www.pelmarot.de/");
        CWnd* link = d.GetDlgItem(IDC_ABOUT_LINK);
        EXPECT_STREQ(link->GetWindowTextString().GetString(), "<link>https://www.pelmarot.de/</link>");
        auto* markup = dynamic_cast<CHtmlTextCtrl*>(link);
        ASSERT_NE(markup, nullptr);
        EXPECT_EQ(markup->m_background, RGB(1, 1, 1));   // shows the dialog's background
        TestDriver::Click(link);
        EXPECT_TRUE(TestDriver::WaitUntil([] { return TestDriver::OpenedUrls().size() == 1; }));
        EXPECT_TRUE(d.IsWindowVisible());
        d.EndDialog(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    ASSERT_EQ(TestDriver::OpenedUrls().size(), 1u);
    EXPECT_STREQ(TestDriver::OpenedUrls()[0].GetString(), homepage.GetString());
}

// The product logo in its resource size on the area colour (no key colour
// left), and the picture with its bottom on the link's top edge.
TEST_F(SmallDialogsTest, AboutBoxPictures)
{
    CUniInfoDlg dlg(nullptr);
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        const QImage image = TestDriver::Grab(&d);
        QDir().mkpath("png");
        image.save("png/about.png");
        int cx = 0, cy = 0;
        ASSERT_TRUE(dlg.m_picture.GetIconSize(&cx, &cy));
        EXPECT_EQ(cx, 200);   // resource size at 96 dpi
        EXPECT_EQ(cy, 72);

        const CRect logo = ClientRectOf(&d, d.GetDlgItem(IDC_ABOUT_LOGO));
        EXPECT_EQ(logo.Width(), 48);
        EXPECT_EQ(PixelAt(image, logo.left, logo.top), dlg.m_areaColor);   // a corner of the rounded tile
        EXPECT_NE(PixelAt(image, logo.left + 24, logo.top + 4), dlg.m_areaColor);

        // The picture's bars stand on its bottom line, just above the link.
        const CRect link = ClientRectOf(&d, d.GetDlgItem(IDC_ABOUT_LINK));
        bool pictureAbove = false;
        for (int x = link.left; x < link.left + 200; ++x)
            pictureAbove |= PixelAt(image, x, link.top - 8) != dlg.m_areaColor;
        EXPECT_TRUE(pictureAbove);
        for (int x = 0; x < image.width(); ++x)
            ASSERT_NE(PixelAt(image, x, link.top - 8), RGB(128, 0, 128)) << x;   // masked, never magenta
        d.EndDialog(IDOK);
    });
    dlg.DoModal();
}

// ---- language dialog ------------------------------------------------------------------------

// Offered languages only (German always), in their order; the date formats
// with today's date.
TEST_F(SmallDialogsTest, LanguageDialogLists)
{
    struct Case {
        BOOL offered[kSprachCount];
        std::vector<CString> want;
    };
    const Case cases[] = {
        {{FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE}, {"Deutsch"}},   // German even when not offered
        {{TRUE, TRUE, TRUE, TRUE, TRUE, FALSE, TRUE},
         {"Deutsch", "Nederlands", "English", "Fran\xE7" "ais", "Espa\xF1ol", "Polski"}},
    };
    for (const Case& c : cases) {
        CUniSpracheWaehlenDlg dlg(nullptr);
        std::copy(std::begin(c.offered), std::end(c.offered), dlg.m_offered);
        TestDriver::PushDialogAnswer([&](CDialog& d) {
            EXPECT_EQ(DropDownTexts(d.GetDlgItem(IDC_SPRACHE_LIST)), c.want);
            d.EndDialog(IDCANCEL);
        });
        dlg.DoModal();
    }

    CUniSpracheWaehlenDlg dlg(nullptr);
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        const std::vector<CString> formats = DropDownTexts(d.GetDlgItem(IDC_DATUM_LIST));
        ASSERT_EQ(formats.size(), 6u);
        EXPECT_STREQ(formats[0].GetString(), "05.03.2026 (dd.mm.yyyy)");
        EXPECT_STREQ(formats[3].GetString(), "03/05/2026 (mm/dd/yyyy)");
        EXPECT_STREQ(formats[5].GetString(), "2026-03-05 (yyyy-mm-dd)");
        d.EndDialog(IDCANCEL);
    });
    dlg.DoModal();
}

// The dialog shows the current values; OK applies the chosen language and
// date format and stores both; Cancel changes nothing.
TEST_F(SmallDialogsTest, ChooseLanguageAppliesTheChoice)
{
    QDir().mkpath("lang");
    {
        QFile file("lang/lang_ui_com.ini");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("item=Datei\tFile\n");
    }
    const CString languageFile = "lang/lang_ui_de.ini";
    GetSprachTabelle().m_offered[2] = 1;
    SetDatumFormat(1);

    // A person opens the language list with a click and the date formats
    // with the Down key, picks from both and confirms.
    QImage openList;
    TestDriver::SetModalHook([&](const TestDriver::ModalEvent& e) {
        if (e.kind == TestDriver::ModalKind::PopupMenu && openList.isNull())
            openList = TestDriver::Grab(e.popup);
    });
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        auto* languages = dynamic_cast<XDropDownCtrl*>(d.GetDlgItem(IDC_SPRACHE_LIST));
        auto* formats = dynamic_cast<XDropDownCtrl*>(d.GetDlgItem(IDC_DATUM_LIST));
        ASSERT_NE(languages, nullptr);
        ASSERT_NE(formats, nullptr);
        EXPECT_EQ(languages->SendMessage(CB_GETCURSEL), 0);   // Deutsch, the current language
        EXPECT_EQ(formats->SendMessage(CB_GETCURSEL), 1);     // the current format
        EXPECT_EQ(languages->m_imageBitmap, UINT(IDB_SPRACHE_FLAGGEN));
        QDir().mkpath("png");
        EXPECT_TRUE(TestDriver::RenderToPng(&d, "png/language.png"));
        // Both drop-downs show their choice on their white fill.
        const QImage shown = TestDriver::Grab(&d);
        for (XDropDownCtrl* dropDown : {languages, formats}) {
            CRect r = ClientRectOf(&d, dropDown);
            EXPECT_EQ(PixelAt(shown, r.left + 3, r.top + 2), RGB(255, 255, 255));
            r.DeflateRect(3, 3);
            r.right = r.left + dropDown->m_chevronRect.left - 3;
            EXPECT_GT(InkIn(shown, r, RGB(255, 255, 255)), 0);
        }
        TestDriver::PushPopupMenuChoice("English");
        TestDriver::Click(languages);
        formats->SetFocus();
        TestDriver::PushPopupMenuChoice("2026-03-05 (yyyy-mm-dd)");
        TestDriver::PressKey(VK_DOWN);
        TestDriver::Click(d.GetDlgItem(IDOK));
    });
    EXPECT_TRUE(ChooseLanguage(languageFile, nullptr));
    EXPECT_EQ(GetSprachIndex(), 2);
    EXPECT_EQ(GetDatumFormat(), 5);
    EXPECT_EQ(m_profile["Language"], 2);
    EXPECT_EQ(m_profile["DateFormat"], 5);
    EXPECT_STREQ(TranslateText("Datei").GetString(), "File");
    // The open language list shows the flags: black, red and gold of the first.
    ASSERT_FALSE(openList.isNull());
    openList.save("png/language_open.png");
    const CRect firstImage(2, 2, 30, openList.height() / 2);
    EXPECT_TRUE(HasColourNear(openList, firstImage, RGB(221, 0, 0), 40));
    EXPECT_TRUE(HasColourNear(openList, firstImage, RGB(255, 206, 0), 40));
    TestDriver::SetModalHook(nullptr);

    TestDriver::PushDialogAnswer([](CDialog& d) {
        TestDriver::PushPopupMenuChoice("Deutsch");
        TestDriver::Click(d.GetDlgItem(IDC_SPRACHE_LIST));
        TestDriver::Click(d.GetDlgItem(IDCANCEL));
    });
    EXPECT_FALSE(ChooseLanguage(languageFile, nullptr));
    EXPECT_EQ(GetSprachIndex(), 2);
    EXPECT_EQ(GetDatumFormat(), 5);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// In a light and a dark colour scheme: the dialog on its area colour, the
// drop-downs on their own white fill, and the open date list with all six
// formats on the menu's colour.
TEST_F(SmallDialogsTest, LanguageDialogInColourSchemes)
{
    for (const int scheme : {5, 2}) {
        InitDesignTable(false, scheme);
        CUniSpracheWaehlenDlg dlg(nullptr);
        QImage list;
        int entries = 0;
        TestDriver::SetModalHook([&](const TestDriver::ModalEvent& e) {
            if (e.kind != TestDriver::ModalKind::PopupMenu)
                return;
            list = TestDriver::Grab(e.popup);
            entries = CMetroMenu::GetCurrent()->GetMenuItemCount();
        });
        TestDriver::PushDialogAnswer([&](CDialog& d) {
            QDir().mkpath("png");
            const QImage shown = TestDriver::Grab(&d);
            shown.save(QString("png/language_scheme%1.png").arg(scheme));
            EXPECT_EQ(PixelAt(shown, 4, 4), dlg.m_areaColor) << scheme;
            const CRect box = ClientRectOf(&d, d.GetDlgItem(IDC_DATUM_LIST));
            EXPECT_EQ(PixelAt(shown, box.left + 3, box.top + 2), RGB(255, 255, 255)) << scheme;
            TestDriver::PushPopupMenuAnswer(0);
            TestDriver::Click(d.GetDlgItem(IDC_DATUM_LIST));
            d.EndDialog(IDCANCEL);
        });
        dlg.DoModal();
        ASSERT_FALSE(list.isNull()) << scheme;
        list.save(QString("png/language_dates_scheme%1.png").arg(scheme));
        EXPECT_EQ(entries, 6) << scheme;
        const COLORREF menuBack = PixelAt(list, list.width() - 3, list.height() / 2);
        EXPECT_GT(InkIn(list, CRect(2, 2, list.width() - 2, list.height() - 2), menuBack), 0) << scheme;
        TestDriver::SetModalHook(nullptr);
    }
}

}  // namespace

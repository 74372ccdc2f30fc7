#include "PostedMessages.h"
#include "RenderedPicture.h"
#include "ShellFixture.h"

#include "dialogs/HtmlTextCtrl.h"
#include "foundation/FilePath.h"
#include "foundation/Money.h"
#include "foundation/Today.h"
#include "foundation/Translate.h"
#include "shell/AbschlussDlg.h"
#include "shell/FestschreibenDlg.h"
#include "shell/KennwortFestlegenDlg.h"
#include "shell/OptionTvlDlg.h"
#include "resources/resource.h"

#include <filesystem>

namespace {

CString LinkText(CDialog& d, int id) { return d.GetDlgItem(id)->GetWindowTextString(); }

bool SettingVisible(CDialog& d, int id) { return d.GetDlgItem(id)->IsWindowVisible() != FALSE; }

/// Clicks the first link of a mark-up control of the dialog and waits until
/// \p done says that the click was handled.
void ClickLink(CDialog& d, int id, const std::function<bool()>& done)
{
    auto* text = dynamic_cast<CHtmlTextCtrl*>(d.GetDlgItem(id));
    ASSERT_NE(text, nullptr);
    TestDriver::Grab(text);
    ASSERT_FALSE(text->m_linkRects.empty()) << id;
    TestDriver::ClickAt(text, text->m_linkRects[0].CenterPoint());
    ASSERT_TRUE(TestDriver::WaitUntil(done)) << id;
}

/// A condition: the link text of control \p id is \p want.
std::function<bool()> LinkIs(CDialog& d, int id, const CString& want)
{
    return [&d, id, want] { return LinkText(d, id) == want; };
}

/// Whether a dialog made from template \p id was shown since the test began.
bool DialogShown(UINT id)
{
    for (const TestDriver::ModalEvent& e : TestDriver::Shown())
        if (e.kind == TestDriver::ModalKind::Dialog && e.id == id)
            return true;
    return false;
}

class BookkeepingSettingsTest : public ShellTest
{
protected:
    int CopyCount() const
    {
        int n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(std::string(m_folders.Path("books").GetString())))
            if (entry.path().filename().string().find("Kopie") != std::string::npos)
                ++n;
        return n;
    }
    /// Runs the dialog with \p answer as what the user does before OK.
    bool Run(std::function<void(CDialog&)> answer, bool ok = true)
    {
        TestDriver::PushDialogAnswer([answer, ok](CDialog& d) {
            answer(d);
            d.PostMessage(WM_COMMAND, ok ? IDOK : IDCANCEL);
        });
        return EditBookkeepingOptions(&m_frame);
    }
};

// OK without changes writes every value back as it was; the logo stays.
TEST_F(BookkeepingSettingsTest, OkWithoutChangesKeepsEverything)
{
    COptionTable& options = GetOptionTable();
    ASSERT_TRUE(options.SetString(3, "CHF"));
    ASSERT_TRUE(options.SetString(22, "."));
    ASSERT_TRUE(options.SetString(20, "berater@example.org"));
    ASSERT_TRUE(options.SetInt(7, 2));
    EXPECT_EQ(options.GetString(26, "absent"), CString("absent"));
    EXPECT_TRUE(Run([](CDialog& d) {
        EXPECT_EQ(LinkText(d, IDC_TVL_DEZIMAL), CString("<link>Punkt (34.56 CHF)</link>"));
        EXPECT_EQ(LinkText(d, IDC_TVL_BELEGNR), CString("<link>monatlich ab 1 beginnen</link>"));
        EXPECT_EQ(LinkText(d, IDC_TVL_UST), Cp("<link>Buchhaltung mit Umsatzsteuer führen</link>"));
        EXPECT_EQ(LinkText(d, IDC_TVL_FESTSCHREIBEN), CString("<link>Monatsabschluss aktivieren</link>"));
        EXPECT_EQ(LinkText(d, IDC_TVL_KENNWORT), CString("<link><gray>Kein Kennwort</gray></link>"));
        EXPECT_EQ(LinkText(d, IDC_TVL_HEAD), CString("<h1><blue>Meine Buchhaltung.tvl"));
        EXPECT_TRUE(d.GetDlgItem(IDC_TVL_KASSE_TAEGLICH)->IsWindowVisible());
        EXPECT_FALSE(d.GetDlgItem(IDC_TVL_KASSE_AKTIV)->IsWindowVisible());
        ExpectDialogPicture(RenderedPng(&d, "bookkeeping_settings.png"), d);
    }));
    EXPECT_EQ(options.GetWaehrung(), CString("CHF"));
    EXPECT_EQ(options.GetDezimalzeichen(), CString("."));
    EXPECT_EQ(options.GetInt(7, -1), 2);
    EXPECT_EQ(options.GetInt(5, -1), 1);
    EXPECT_EQ(options.GetString(26, "absent"), CString("0"));
    EXPECT_EQ(options.GetString(46, "absent"), CString("0"));
    EXPECT_EQ(options.GetString(49, "absent"), CString("absent"));
    EXPECT_EQ(GetDecimalMark(), CString("."));
    EXPECT_EQ(CopyCount(), 0);
}

// Cancel changes nothing.
TEST_F(BookkeepingSettingsTest, CancelChangesNothing)
{
    EXPECT_FALSE(Run([](CDialog& d) { d.SetDlgItemText(IDC_TVL_WAEHRUNG, "USD"); }, false));
    EXPECT_EQ(GetOptionTable().GetString(3, "absent"), CString("absent"));
}

// The closing date proposed when month closing meets existing bookings.
TEST_F(BookkeepingSettingsTest, ProposedClosingDate)
{
    struct Case { CDatum latest, proposal; };
    const Case kCases[] = {{CDatum(15, 1, 2024), CDatum(31, 12, 2023)},   // January: December before
                           {CDatum(10, 3, 2024), CDatum(29, 2, 2024)},    // leap year
                           {CDatum(10, 3, 2023), CDatum(28, 2, 2023)}};
    for (const Case& c : kCases)
        EXPECT_EQ(COptionTvlDlg::ProposeClosingDate(c.latest), c.proposal) << c.latest.FormatDotted().GetString();
    EXPECT_EQ(COptionTvlDlg::DezimalText(",", "EUR"), CString("Komma (34,56 EUR)"));
}

// Month closing with bookings asks for the closing date; without bookings
// it asks nothing. Either way a copy of the file is kept.
TEST_F(BookkeepingSettingsTest, MonthClosing)
{
    // Without bookings: confirmed, no question about a date.
    EXPECT_TRUE(Run([](CDialog& d) {
        TestDriver::PushDialogAnswer([](CDialog& a) {
            TestDriver::Click(a.GetDlgItem(IDC_ABSCHLUSS_MONAT));
        });
        ClickLink(d, IDC_TVL_FESTSCHREIBEN, LinkIs(d, IDC_TVL_FESTSCHREIBEN, "<b>Monatsabschluss aktiviert"));
        // Once on, the text is no link and a click changes nothing.
        TestDriver::Click(d.GetDlgItem(IDC_TVL_FESTSCHREIBEN));
        ASSERT_TRUE(WaitForPostedMessages());
        EXPECT_EQ(LinkText(d, IDC_TVL_FESTSCHREIBEN), CString("<b>Monatsabschluss aktiviert"));
    }));
    EXPECT_EQ(GetOptionTable().GetInt(26, -1), 1);
    EXPECT_EQ(GetOptionTable().GetInt(27, -1), 0);
    EXPECT_EQ(m_messages.size(), 1u);   // the "really?" question
    EXPECT_EQ(CopyCount(), 1);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

TEST_F(BookkeepingSettingsTest, MonthClosingWithBookings)
{
    AddBuchung(CDatum(3, 2, 2024), 100);
    AddBuchung(CDatum(10, 3, 2024), 100);
    // The month-closing question cancelled: nothing changes.
    EXPECT_TRUE(Run([](CDialog& d) {
        TestDriver::PushDialogAnswer([](CDialog& a) { TestDriver::Click(a.GetDlgItem(IDC_ABSCHLUSS_MONAT)); });
        TestDriver::PushDialogAnswer([](CDialog& q) {
            EXPECT_EQ(q.m_nIDTemplate, UINT(IDD_FESTSCHREIBEN));
            EXPECT_EQ(q.GetDlgItem(IDC_FESTSCHREIBEN_HEAD)->GetWindowTextString(),
                      CString("<h1><blue>Monatsabschluss  Februar 2024"));
            ExpectDialogPicture(RenderedPng(&q, "festschreiben.png"), q);
            q.PostMessage(WM_COMMAND, IDCANCEL);
        });
        ClickLink(d, IDC_TVL_FESTSCHREIBEN, [] { return DialogShown(IDD_FESTSCHREIBEN); });
        EXPECT_EQ(LinkText(d, IDC_TVL_FESTSCHREIBEN), CString("<link>Monatsabschluss aktivieren</link>"));
    }));
    EXPECT_EQ(GetOptionTable().GetInt(26, -1), 0);
    EXPECT_EQ(CopyCount(), 0);
    // Confirmed: the closing date is the end of February.
    EXPECT_TRUE(Run([](CDialog& d) {
        TestDriver::PushDialogAnswer([](CDialog& a) { TestDriver::Click(a.GetDlgItem(IDC_ABSCHLUSS_MONAT)); });
        TestDriver::PushDialogResult(IDOK);
        ClickLink(d, IDC_TVL_FESTSCHREIBEN,
                  LinkIs(d, IDC_TVL_FESTSCHREIBEN, "<b>Abgeschlossen bis " + FormatDatum(CDatum(29, 2, 2024))));
    }));
    EXPECT_EQ(GetOptionTable().GetFestschreibDatum(), CDatum(29, 2, 2024));
    EXPECT_EQ(GetOptionTable().GetInt(27, 0), 29 + 2 * 256 + 2024 * 65536);
}

// DATEV closing starts without a closing date.
TEST_F(BookkeepingSettingsTest, DatevClosing)
{
    ASSERT_TRUE(GetOptionTable().SetFestschreibDatum(CDatum(31, 1, 2024)));
    EXPECT_TRUE(Run([](CDialog& d) {
        TestDriver::PushDialogAnswer([](CDialog& a) {
            ExpectDialogPicture(RenderedPng(&a, "abschluss.png"), a);
            TestDriver::Click(a.GetDlgItem(IDC_ABSCHLUSS_DATEV));
        });
        ClickLink(d, IDC_TVL_FESTSCHREIBEN, LinkIs(d, IDC_TVL_FESTSCHREIBEN, "<b>Datevabschluss aktiviert"));
    }));
    EXPECT_EQ(GetOptionTable().GetInt(26, -1), 2);
    EXPECT_EQ(GetOptionTable().GetInt(27, -1), 0);
}

// The daily cash lock: on makes a copy; off stores 0 without a copy; month
// closing and the daily lock in one visit make one copy; the next copy gets "Kopie2".
TEST_F(BookkeepingSettingsTest, DailyCashLockAndCopies)
{
    EXPECT_TRUE(Run([](CDialog& d) {
        TestDriver::Click(d.GetDlgItem(IDC_TVL_KASSE_TAEGLICH));
        ASSERT_TRUE(TestDriver::WaitUntil([&d] { return SettingVisible(d, IDC_TVL_KASSE_AKTIV); }));
        EXPECT_FALSE(SettingVisible(d, IDC_TVL_KASSE_TAEGLICH));
    }));
    const CDatum today = GetToday();
    EXPECT_EQ(GetOptionTable().GetInt(46, 0), today.GetYear() * 10000 + today.GetMonth() * 100 + today.GetDay());
    EXPECT_EQ(CopyCount(), 1);
    EXPECT_TRUE(FileExists(m_folders.Path("books/Meine Buchhaltung Kopie.tvl")));

    EXPECT_TRUE(Run([](CDialog& d) {
        ClickLink(d, IDC_TVL_KASSE_AKTIV, [&d] { return SettingVisible(d, IDC_TVL_KASSE_TAEGLICH); });
        EXPECT_FALSE(SettingVisible(d, IDC_TVL_KASSE_AKTIV));
    }));
    EXPECT_EQ(GetOptionTable().GetInt(46, -1), 0);
    EXPECT_EQ(CopyCount(), 1);

    EXPECT_TRUE(Run([](CDialog& d) {
        TestDriver::Click(d.GetDlgItem(IDC_TVL_KASSE_TAEGLICH));
        ASSERT_TRUE(TestDriver::WaitUntil([&d] { return SettingVisible(d, IDC_TVL_KASSE_AKTIV); }));
        TestDriver::PushDialogAnswer([](CDialog& a) { TestDriver::Click(a.GetDlgItem(IDC_ABSCHLUSS_MONAT)); });
        ClickLink(d, IDC_TVL_FESTSCHREIBEN, LinkIs(d, IDC_TVL_FESTSCHREIBEN, "<b>Monatsabschluss aktiviert"));
    }));
    EXPECT_EQ(CopyCount(), 2);
    EXPECT_TRUE(FileExists(m_folders.Path("books/Meine Buchhaltung Kopie2.tvl")));

    // Declining the daily lock unticks the box again.
    m_answer = 2;
    const size_t asked = m_messages.size();
    EXPECT_TRUE(Run([this, asked](CDialog& d) {
        // Off? No: the answer is Cancel.
        ClickLink(d, IDC_TVL_KASSE_AKTIV, [this, asked] { return m_messages.size() > asked; });
        EXPECT_TRUE(SettingVisible(d, IDC_TVL_KASSE_AKTIV));
    }));
    EXPECT_NE(GetOptionTable().GetInt(46, 0), 0);
}

// The password is set twice; different entries are refused; it is never shown.
TEST_F(BookkeepingSettingsTest, Password)
{
    EXPECT_TRUE(Run([this](CDialog& d) {
        TestDriver::PushDialogAnswer([this](CDialog& p) {
            p.SetDlgItemText(IDC_KENNWORT_NEU, "Geheim1");
            p.SetDlgItemText(IDC_KENNWORT_WIEDERHOLUNG, "Geheim2");
            p.SendMessage(WM_COMMAND, IDOK);
            EXPECT_EQ(m_messages.size(), 1u);   // they differ: the dialog stays
            EXPECT_TRUE(p.IsWindowVisible());
            ExpectDialogPicture(RenderedPng(&p, "kennwort_festlegen.png"), p);
            p.SetDlgItemText(IDC_KENNWORT_WIEDERHOLUNG, "geheim1");   // only the case differs
            p.PostMessage(WM_COMMAND, IDOK);
        });
        ClickLink(d, IDC_TVL_KENNWORT, LinkIs(d, IDC_TVL_KENNWORT, "<link></u>**********</link>"));
        EXPECT_EQ(LinkText(d, IDC_TVL_KENNWORT).Find("Geheim"), -1);
    }));
    // The data file keeps passwords in lower case.
    EXPECT_EQ(GetOptionTable().GetKennwort().CompareNoCase("Geheim1"), 0);
    // Both entries empty remove the password.
    EXPECT_TRUE(Run([](CDialog& d) {
        TestDriver::PushDialogAnswer([](CDialog& p) {
            EXPECT_EQ(p.GetDlgItem(IDC_KENNWORT_WIEDERHOLUNG)->GetWindowTextString().CompareNoCase("Geheim1"), 0);
            p.SetDlgItemText(IDC_KENNWORT_NEU, "");
            p.SetDlgItemText(IDC_KENNWORT_WIEDERHOLUNG, "");
            p.PostMessage(WM_COMMAND, IDOK);
        });
        ClickLink(d, IDC_TVL_KENNWORT, LinkIs(d, IDC_TVL_KENNWORT, "<link><gray>Kein Kennwort</gray></link>"));
    }));
    EXPECT_TRUE(GetOptionTable().GetKennwort().IsEmpty());
}

// A chosen picture becomes the logo, shrunk to 250 x 250; the logo can be removed again.
TEST_F(BookkeepingSettingsTest, Logo)
{
    const CString picture = m_folders.Path("books/logo.png");
    QImage image(600, 300, QImage::Format_RGB32);
    image.fill(QColor(30, 90, 160));
    ASSERT_TRUE(image.save(QString::fromUtf8(picture.GetString())));
    EXPECT_TRUE(Run([&picture](CDialog& d) {
        TestDriver::PushFileDialogAnswer(picture);
        ClickLink(d, IDC_TVL_LOGO_LINK, [&d] { return SettingVisible(d, IDC_TVL_LOGO); });
        EXPECT_FALSE(SettingVisible(d, IDC_TVL_LOGO_LINK));
    }));
    const CString logo = GetOptionTable().GetLogo();
    ASSERT_FALSE(logo.IsEmpty());
    QImage stored;
    ASSERT_TRUE(stored.loadFromData(QByteArray::fromBase64(QByteArray(logo.GetString()))));
    EXPECT_EQ(stored.width(), 250);
    EXPECT_EQ(stored.height(), 125);

    EXPECT_TRUE(Run([](CDialog& d) {
        TestDriver::PushPopupMenuChoice("Logo entfernen");
        TestDriver::Click(d.GetDlgItem(IDC_TVL_LOGO));
        ASSERT_TRUE(TestDriver::WaitUntil([&d] { return SettingVisible(d, IDC_TVL_LOGO_LINK); }));
        EXPECT_FALSE(SettingVisible(d, IDC_TVL_LOGO));
    }));
    EXPECT_TRUE(GetOptionTable().GetLogo().IsEmpty());
}

}  // namespace

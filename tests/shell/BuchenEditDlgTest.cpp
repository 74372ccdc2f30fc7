#include "DialogItems.h"
#include "BuchungEingabe.h"
#include "RenderedPicture.h"
#include "ShellFixture.h"

#include "cashbook/Buchung.h"
#include "controls/DesignTable.h"
#include "foundation/Money.h"
#include "foundation/Translate.h"
#include "resources/resource.h"
#include "shell/BuchenEditDlg.h"
#include "shell/BuchungFragenDlg.h"
#include "controls/NewListCtrl3.h"
#include "dialogs/HtmlTextCtrl.h"
#include "foundation/Stammdaten.h"
#include "store/EuLand.h"
#include "store/KontenVerzeichnis.h"
#include "store/Konto.h"
#include "tests/foundation/TestClock.h"

#include <string>
#include <vector>

namespace {

/// A dark look: dark areas with light text, so nothing may be painted in
/// fixed light colours.
void ApplyDarkLook()
{
    InitDesignTable(false, 5);
    SetDarkDesign();
    const COLORREF back = RGB(45, 45, 48), area = RGB(30, 30, 30), text = RGB(230, 230, 230);
    for (int i : {3, 0, 53, 56, 61})
        SetDesignColor(i, back);
    for (int i : {4, 7, 10, 69, 50})
        SetDesignColor(i, area);
    for (int i : {5, 60, 1, 57, 59, 40})
        SetDesignColor(i, text);
}

bool HasMessage(const std::vector<CString>& messages, const char* part)
{
    for (const CString& m : messages)
        if (m.Find(Cp(part)) >= 0)
            return true;
    return false;
}

class BuchenEditDlgTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SetDatumFormat(0);
        GetWaehrung("EUR");
        GetDecimalMark(",");
        ASSERT_TRUE(GetOptionTable().SetInt(4, 1000));
        AddKonto(1000, 0, "Kasse");
        AddKonto(1200, 0, "Bank");
        AddKonto(8400, 1, "Erlöse 19 %", 1900);
        AddKonto(8300, 1, "Erlöse 7 %", 700);
        AddKonto(8100, 1, "Steuerfreie Umsätze", 0);
        AddKonto(4400, 2, "Wareneingang", 1900, "Einkauf");
        GetKontenVerzeichnis().Reload();
        AusgabeGewaehlt = 0;
    }
    void TearDown() override
    {
        SetKontoEditor(nullptr);
        InitDesignTable(false, 5);
        ShellTest::TearDown();
    }

    void AddKonto(int32_t nummer, int32_t art, const char* name, int32_t satz = 0, const char* text = "")
    {
        CKonto k;
        k.m_nummer = nummer;
        k.m_art = art;
        k.m_bezeichnung = Cp(name);
        k.m_ustSatz = satz;
        k.m_standardtext = Cp(text);
        EXPECT_TRUE(GetMainStore().InsertRecord(k, true));
    }

    /// Runs the cash book's new-booking loop; \p steps act in the dialogs
    /// opened one after the other (the last one ends the loop).
    int EnterLoop(const std::vector<std::function<void(CDialog&)>>& steps)
    {
        for (const auto& step : steps)
            TestDriver::PushDialogAnswer(step);
        CBuchungFragenDlg fragen(&m_frame);
        return EnterNewBuchungen(&m_frame, 1000, fragen);
    }

    PinnedClock m_clock{2024, 3, 15, 10, 0};
};

// Three bookings typed one after the other, Enter opening the next empty
// entry: the rate comes from the account or is typed; Ausgabe is negative.
TEST_F(BuchenEditDlgTest, TypedBookingsAreStoredWithTheirRates)
{
    const int stored = EnterLoop({
        Book({"14.03.2024", "17", "8400", "119,00", nullptr, "Verkauf Ware"}),     // 19 % of the account
        Book({"15.03.2024", "18", "8300", "107,00", "7", "Buch"}),                 // typed 7 %
        Book({"15.03.2024", "19", "4400", "50,00", "0", "Porto"}),                 // expense, typed 0 %
        Close(),
    });
    EXPECT_EQ(stored, 3);
    const std::vector<CBuchung> all = Buchungen();
    ASSERT_EQ(all.size(), 3u);
    struct Want { CDatum datum; int32_t beleg, konto, betrag, satz; const char* text; };
    const Want kWant[] = {{CDatum(14, 3, 2024), 17, 8400, 11900, 1900, "Verkauf Ware"},
                          {CDatum(15, 3, 2024), 18, 8300, 10700, 700, "Buch"},
                          {CDatum(15, 3, 2024), 19, 4400, -5000, 0, "Porto"}};
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].m_datum, kWant[i].datum) << i;
        EXPECT_EQ(all[i].m_finanzkonto, 1000) << i;
        EXPECT_EQ(all[i].m_gegenkonto, kWant[i].konto) << i;
        EXPECT_EQ(all[i].m_belegnummer, kWant[i].beleg) << i;
        EXPECT_EQ(all[i].m_betrag, kWant[i].betrag) << i;
        EXPECT_EQ(all[i].m_ustSatz, kWant[i].satz) << i;
        EXPECT_EQ(all[i].m_text, CString(kWant[i].text)) << i;
        EXPECT_EQ(all[i].m_erfassungsdatum, CDatum(15, 3, 2024)) << i;
    }
    EXPECT_TRUE(m_messages.empty()) << m_messages.front().GetString();
    EXPECT_TRUE(IsDataFileChanged());
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// A refused OK tells why, puts the focus on the field to correct, colours
// it, and stores nothing; Esc then ends the loop.
TEST_F(BuchenEditDlgTest, RefusalShowsWhyFocusesTheFieldAndStoresNothing)
{
    struct Case {
        const char* what;
        Eingabe eingabe;
        const char* message;
        int focus;   // 0: the focus stays where it was (the text)
    };
    const Case kCases[] = {
        {"zero amount, Nullbuchung declined", {"14.03.2024", nullptr, "8400", "0", nullptr, "Nichts"}, "Nullbuchung", IDC_BE_BETRAG},
        {"closed month", {"15.02.2024", nullptr, "8400", "10,00", nullptr, "Alt"}, "bereits abgeschlossen", 0},
        {"no date", {"", nullptr, "8400", "10,00", nullptr, "Ohne"}, "Datum der Buchung fehlt", IDC_BE_DATUM},
        {"VAT above 100 %", {"14.03.2024", nullptr, "8400", "10,00", "100,01", "Zu viel"}, "Mehrwertsteuersatz", IDC_BE_MWST},
        {"same account", {"14.03.2024", nullptr, "1000", "10,00", nullptr, "Kasse"}, "identisch", IDC_BE_KONTO},
    };
    ASSERT_TRUE(GetOptionTable().SetInt(26, 1));
    ASSERT_TRUE(GetOptionTable().SetFestschreibDatum(CDatum(29, 2, 2024)));
    m_answer = IDCANCEL;
    for (const Case& c : kCases) {
        m_messages.clear();
        int errorField = -1;
        int focus = -1;
        const int focusWanted = c.focus ? c.focus : IDC_BE_TEXT;
        EnterLoop({[&](CDialog& d) {
            TypeBuchung(c.eingabe);
            TestDriver::PressKey(VK_RETURN);
            ASSERT_TRUE(TestDriver::WaitUntil([&] { return !m_messages.empty(); })) << c.what;
            ASSERT_TRUE(WaitForFocus(focusWanted)) << c.what << " focus " << FocusId();
            focus = FocusId();
            errorField = static_cast<CNewDialog&>(d).m_errorCtrlId;
            TestDriver::PressKey(VK_ESCAPE);
        }});
        EXPECT_TRUE(HasMessage(m_messages, c.message)) << c.what;
        EXPECT_EQ(m_messages.size(), 1u) << c.what;
        EXPECT_EQ(focus, focusWanted) << c.what;
        if (c.focus) {
            EXPECT_EQ(errorField, c.focus) << c.what;
        }
        EXPECT_TRUE(Buchungen().empty()) << c.what;
    }
}

// A receipt number in use asks in its own dialog over the entry:
// "Abbrechen" keeps the entry open on the receipt field and stores nothing;
// "Nachfolgende erhöhen" books it and moves the later number up; Enter
// keeps the number twice. Each answer is a click or key in that dialog.
TEST_F(BuchenEditDlgTest, DuplicateReceiptQuestion)
{
    CBuchung first;
    first.m_datum = CDatum(1, 3, 2024);
    first.m_finanzkonto = 1000;
    first.m_gegenkonto = 8400;
    first.m_betrag = 500;
    first.m_belegnummer = 5;
    ASSERT_TRUE(GetMainStore().InsertRecord(first, true));

    UINT asked = 0;
    CString text;
    int focus = 0;
    EnterLoop({[&](CDialog&) {
                   TypeBuchung({"14.03.2024", "5", "8400", "10,00", nullptr, "Doppelt"});
                   TestDriver::PressKey(VK_RETURN);
                   ASSERT_TRUE(WaitForFocus(IDC_BE_BELEG)) << FocusId();
                   focus = FocusId();
                   TestDriver::PressKey(VK_ESCAPE);
               },
               [&](CDialog& q) {
                   asked = q.m_nIDTemplate;
                   text = q.GetDlgItem(IDC_BELEG_DOPPELT_TEXT)->GetWindowTextString();
                   TestDriver::Click(q.GetDlgItem(IDCANCEL));
               }});
    EXPECT_EQ(asked, UINT(IDD_BELEG_DOPPELT));
    EXPECT_GE(text.Find(Cp("Belegnummer wird bereits verwendet")), 0);
    EXPECT_EQ(focus, IDC_BE_BELEG);
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(Buchungen().size(), 1u);

    auto clickErhoehen = [](CDialog& q) { TestDriver::Click(q.GetDlgItem(IDC_BELEG_DOPPELT_ERHOEHEN)); };
    EXPECT_EQ(EnterLoop({Book({"14.03.2024", "5", "8400", "10,00", nullptr, "Neu"}), clickErhoehen, Close()}), 1);
    std::vector<CBuchung> all = Buchungen();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].m_belegnummer, 6);   // the older one moved up
    EXPECT_EQ(all[1].m_belegnummer, 5);

    auto pressEnter = [](CDialog& q) { TestDriver::PressKey(VK_RETURN, false, false, false, &q); };
    EXPECT_EQ(EnterLoop({Book({"15.03.2024", "5", "8400", "20,00", nullptr, "Zweimal"}), pressEnter, Close()}), 1);
    all = Buchungen();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].m_belegnummer, 6);   // nothing moved
    EXPECT_EQ(all[1].m_belegnummer, 5);
    EXPECT_EQ(all[2].m_belegnummer, 5);   // used twice
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// An account typed as a name asks whether to create it and opens the
// account dialog on it; the booking then goes to the new account.
TEST_F(BuchenEditDlgTest, NewAccountTypedAsText)
{
    std::vector<CKonto> edited;
    SetKontoEditor([&edited](CKonto& k, CWnd*) {
        edited.push_back(k);
        k.m_nummer = 4900;
        return true;
    });
    AusgabeGewaehlt = 1;
    m_answer = IDOK;
    EXPECT_EQ(EnterLoop({Book({"14.03.2024", nullptr, "Beratung Steuer", "80,00", "19", "Rechnung"}), Close()}), 1);
    EXPECT_TRUE(HasMessage(m_messages, "Konto wurde nicht gefunden"));
    ASSERT_EQ(edited.size(), 1u);
    EXPECT_EQ(edited[0].m_nummer, 0);
    EXPECT_EQ(edited[0].m_bezeichnung, CString("Beratung Steuer"));
    EXPECT_EQ(edited[0].m_art, 2);   // the side typed: Ausgabe
    EXPECT_GE(GetKontenVerzeichnis().FindIndex(4900), 0);
    const std::vector<CBuchung> all = Buchungen();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].m_gegenkonto, 4900);
    EXPECT_EQ(all[0].m_betrag, -8000);

    // Without the account dialog nothing is created and the dialog stays
    // on the account field.
    SetKontoEditor(nullptr);
    m_messages.clear();
    int focus = 0;
    EnterLoop({[&](CDialog&) {
        TypeBuchung({"14.03.2024", nullptr, "Reisekosten", "20,00", nullptr, "Bahn"});
        TestDriver::PressKey(VK_RETURN);
        ASSERT_TRUE(WaitForFocus(IDC_BE_KONTO));
        focus = FocusId();
        TestDriver::PressKey(VK_ESCAPE);
    }});
    EXPECT_EQ(focus, IDC_BE_KONTO);
    EXPECT_EQ(Buchungen().size(), 1u);
}

// The questions of the program itself: the month closing asks in its own
// dialog and stores the closing date; a tax-free EU account asks for the
// partner's VAT id, which becomes a second line of the text.
TEST_F(BuchenEditDlgTest, MonthClosingAndVatIdAreAskedInTheirDialogs)
{
    ASSERT_TRUE(GetOptionTable().SetInt(26, 1));
    ASSERT_TRUE(GetOptionTable().SetFestschreibDatum(CDatum(31, 1, 2024)));
    CKonto eu;
    eu.m_nummer = 8125;
    eu.m_art = 1;
    eu.m_bezeichnung = "EU-Lieferung";
    eu.m_euSteuerfrei = 1;
    ASSERT_TRUE(GetMainStore().InsertRecord(eu, true));
    GetKontenVerzeichnis().Reload();

    // The dialogs open one after the other: the entry, the month closing,
    // the VAT id, then the next empty entry.
    bool okEnabledEmpty = true;
    UINT closing = 0;
    EXPECT_EQ(EnterLoop({Book({"10.03.2024", nullptr, "8125", "500,00", nullptr, "Lieferung"}),
                         [&](CDialog& q) {
                             closing = q.m_nIDTemplate;
                             q.PostMessage(WM_COMMAND, IDOK);
                         },
                         [&](CDialog& q) {
                             EXPECT_EQ(q.m_nIDTemplate, UINT(IDD_USTID));
                             okEnabledEmpty = q.GetDlgItem(IDOK)->IsWindowEnabled() != FALSE;
                             ASSERT_TRUE(WaitForFocus(IDC_USTID_EDIT));
                             TestDriver::TypeText(nullptr, "ATU12345678");
                             TestDriver::PressKey(VK_RETURN);
                         },
                         Close()}),
              1);
    EXPECT_EQ(closing, UINT(IDD_FESTSCHREIBEN));
    EXPECT_FALSE(okEnabledEmpty);
    EXPECT_EQ(GetOptionTable().GetFestschreibDatum(), CDatum(29, 2, 2024));
    const std::vector<CBuchung> all = Buchungen();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].m_text, CString("Lieferung\r\nID:ATU12345678"));
    EXPECT_EQ(all[0].m_gegenkonto, 8125);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// Booking a bank transaction: the dialog is 20 pixels taller and shows the
// check box for learning a rule.
TEST_F(BuchenEditDlgTest, BankTransactionShowsTheRuleCheckBox)
{
    int heights[2] = {0, 0};
    for (int umsatz : {0, 1}) {
        CBuchungFragenDlg fragen(&m_frame);
        CBuchenEditDlg dlg(&m_frame, fragen);
        dlg.m_finanzkonto = 1200;
        dlg.m_umsatzBuchen = umsatz;
        TestDriver::PushDialogAnswer([&](CDialog& d) {
            CRect r;
            d.GetClientRect(&r);
            heights[umsatz] = r.Height();
            EXPECT_EQ(d.GetDlgItem(IDC_BE_LERNEN)->IsWindowVisible() != FALSE, umsatz == 1);
            TestDriver::PressKey(VK_ESCAPE, false, false, false, &d);
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
    EXPECT_EQ(heights[1] - heights[0], 20);
}

// Typing an account fills the empty text with its standard text, takes its
// rate and turns the side; the dialog is drawn in the frame colour of the
// side, also in the dark design.
TEST_F(BuchenEditDlgTest, RenderedWithTheTypeFrame)
{
    struct Look { const char* file; bool dark; };
    const Look kLooks[] = {{"buchen_edit.png", false}, {"buchen_edit_dark.png", true}};
    for (const Look& look : kLooks) {
        if (look.dark)
            ApplyDarkLook();
        else
            InitDesignTable(false, 5);
        EnterLoop({[&](CDialog& d) {
            auto& dlg = static_cast<CBuchenEditDlg&>(d);
            EXPECT_EQ(d.GetDlgItem(IDC_BE_HEAD)->GetWindowTextString(), CString("<h1><b>1000 Kasse"));
            EXPECT_EQ(d.GetDlgItem(IDOK)->GetWindowTextString(), CString("<b>Eintragen"));
            EXPECT_EQ(d.GetDlgItem(IDCANCEL)->GetWindowTextString(), CString("Schliessen"));
            ASSERT_TRUE(WaitForFocus(IDC_BE_DATUM));
            TestDriver::PressKey(VK_TAB);
            TestDriver::PressKey(VK_TAB);
            TestDriver::TypeText(nullptr, "4400");
            TestDriver::PressKey(VK_TAB);
            ASSERT_TRUE(WaitForFocus(IDC_BE_BETRAG));
            EXPECT_EQ(AusgabeGewaehlt, 1);   // an expense account turned the side
            EXPECT_EQ(d.GetDlgItem(IDC_BE_TEXT)->GetWindowTextString(), CString("Einkauf"));
            EXPECT_EQ(d.GetDlgItem(IDC_BE_KONTO)->GetWindowTextString(), CString("4400 Wareneingang"));
            EXPECT_EQ(d.GetDlgItem(IDC_BE_MWST)->GetWindowTextString().Left(5), CString("19,00"));

            const QImage picture = RenderedPng(&d, look.file);
            ExpectDialogPicture(picture, d);
            CWnd* area = d.GetDlgItem(IDC_BE_TYP_RAHMEN);
            CRect r;
            area->GetClientRect(&r);
            // The left edge of the frame, half-way down: the Ausgabe colour.
            EXPECT_EQ(ColourAt(picture, &d, area, CPoint(1, r.Height() / 2)), ToQColor(dlg.m_rahmenAusgabe));
            EXPECT_EQ(dlg.m_rahmenAusgabe, RGB(235, 180, 180));
            // Inside the frame the dialog's own background.
            EXPECT_EQ(ColourAt(picture, &d, area, CPoint(8, r.Height() - 8)), ToQColor(DialogBackground(dlg)));
            if (look.dark) {
                EXPECT_LT(qGray(ColourAt(picture, &d, area, CPoint(8, r.Height() - 8)).rgb()), 96);
            }
            TestDriver::PressKey(VK_ESCAPE);
        }});
        EXPECT_TRUE(Buchungen().empty());
    }
}

}  // namespace

namespace {

/// Selects the text of field \p id and types \p text over it, as a person
/// does after clicking into a filled field.
void TypeOver(CDialog& d, int id, const char* text)
{
    CWnd* edit = d.GetDlgItem(id);
    d.GotoDlgCtrl(edit);
    edit->SendMessage(EM_SETSEL, 0, -1);
    TestDriver::PressKey(VK_DELETE);
    TestDriver::TypeText(edit, Cp(text));
}


/// Clicks the link of mark-up control \p id, where its text is.
void ClickLink(CDialog& d, int id)
{
    auto* link = dynamic_cast<CHtmlTextCtrl*>(d.GetDlgItem(id));
    ASSERT_NE(link, nullptr);
    CRect r;
    TestDriver::Grab(link);   // the links are laid out when painted
    ASSERT_TRUE(link->GetLinkRect(0, &r));
    TestDriver::ClickAt(link, r.CenterPoint());
}

// A receipt split over two parts: the split button takes the total, the
// first part is typed over it, the next entry opens with the rest on the
// same date, account and receipt; after the last part the button reads
// "Splitten" again.
TEST_F(BuchenEditDlgTest, SplitButtonBooksTheReceiptInParts)
{
    CString buttonBefore, amountAfterSplit, buttonAfterSplit, amountSecond, buttonSecond, kontoSecond, belegSecond,
        buttonThird;
    EXPECT_EQ(EnterLoop({[&](CDialog& d) {
                             TypeBuchung({"14.03.2024", "9", "4400", "50,00", nullptr, "Teil eins"});
                             buttonBefore = Text(d, IDC_BE_SPLITTEN);
                             TestDriver::Click(d.GetDlgItem(IDC_BE_SPLITTEN));   // the split dialog, below
                             ASSERT_TRUE(WaitForFocus(IDC_BE_DATUM)) << FocusId();
                             amountAfterSplit = Text(d, IDC_BE_BETRAG);
                             buttonAfterSplit = Text(d, IDC_BE_SPLITTEN);
                             TypeOver(d, IDC_BE_BETRAG, "50,00");
                             TestDriver::PressKey(VK_RETURN);
                         },
                         [&](CDialog& s) {
                             EXPECT_EQ(s.m_nIDTemplate, UINT(IDD_SPLITTEN));
                             EXPECT_EQ(Text(s, IDC_SPLITTEN_BETRAG), Cp("50,00 EUR"));
                             TypeOver(s, IDC_SPLITTEN_BETRAG, "120,00");
                             TestDriver::PressKey(VK_RETURN);
                         },
                         [&](CDialog& d) {
                             ASSERT_TRUE(WaitForFocus(IDC_BE_DATUM));
                             amountSecond = Text(d, IDC_BE_BETRAG);
                             buttonSecond = Text(d, IDC_BE_SPLITTEN);
                             kontoSecond = Text(d, IDC_BE_KONTO);
                             belegSecond = Text(d, IDC_BE_BELEG);
                             TestDriver::PressKey(VK_RETURN);   // the rest as the second part
                         },
                         [&](CDialog& d) {
                             buttonThird = Text(d, IDC_BE_SPLITTEN);
                             TestDriver::PressKey(VK_ESCAPE);
                         }}),
              2);
    EXPECT_EQ(buttonBefore, "Splitten");
    EXPECT_EQ(amountAfterSplit, Cp("120,00 EUR"));
    EXPECT_EQ(buttonAfterSplit, Cp("<b>noch 120,00"));
    EXPECT_EQ(amountSecond, Cp("70,00 EUR"));
    EXPECT_EQ(buttonSecond, Cp("<b>noch 70,00"));
    EXPECT_EQ(kontoSecond, Cp("4400 Wareneingang"));
    EXPECT_EQ(belegSecond, "9");
    EXPECT_EQ(buttonThird, "Splitten");
    const std::vector<CBuchung> all = Buchungen();
    ASSERT_EQ(all.size(), 2u);
    for (const CBuchung& b : all) {
        EXPECT_EQ(b.m_belegnummer, 9);   // one receipt: the second part is not asked about
        EXPECT_EQ(b.m_gegenkonto, 4400);
        EXPECT_EQ(b.m_datum, CDatum(14, 3, 2024));
    }
    EXPECT_EQ(all[0].m_betrag, -5000);
    EXPECT_EQ(all[1].m_betrag, -7000);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// An income account taxed at another EU country's rate shows the country
// link; the popup chooses the country and its rate, and a country code
// typed into the VAT field does the same. The booking keeps the country.
TEST_F(BuchenEditDlgTest, EuCountryChosenInThePopupOrByItsCode)
{
    CKonto eu;
    eu.m_nummer = 8338;
    eu.m_art = 1;
    eu.m_bezeichnung = "Fernverkauf EU";
    eu.m_euUstAnderesLand = 1;
    ASSERT_TRUE(GetMainStore().InsertRecord(eu, true));
    GetKontenVerzeichnis().Reload();
    GetEuLandArray().Load();
    int at = -1, fr = -1;
    for (int i = 0; i < GetEuLandArray().GetSize(); ++i) {
        if (GetEuLandArray().GetAt(i).m_code == "AT")
            at = GetEuLandArray().GetAt(i).m_index;
        if (GetEuLandArray().GetAt(i).m_code == "FR")
            fr = GetEuLandArray().GetAt(i).m_index;
    }
    ASSERT_GE(at, 0);
    ASSERT_GE(fr, 0);

    bool hiddenBefore = false, shown = false;
    CString linkBefore, linkAfter, rateAfter, rateByCode, linkByCode;
    int popupItems = 0;
    TestDriver::SetModalHook([&](const TestDriver::ModalEvent& e) {
        if (e.kind == TestDriver::ModalKind::PopupMenu)
            ++popupItems;
    });
    EXPECT_EQ(EnterLoop({[&](CDialog& d) {
                             hiddenBefore = !d.GetDlgItem(IDC_BE_EULAND)->IsWindowVisible();
                             TypeBuchung({"14.03.2024", nullptr, "8338", "100,00", nullptr, "Versand"});
                             shown = d.GetDlgItem(IDC_BE_EULAND)->IsWindowVisible() != FALSE;
                             linkBefore = Text(d, IDC_BE_EULAND);
                             TestDriver::PushPopupMenuChoice(Cp("Österreich (AT)"));
                             ClickLink(d, IDC_BE_EULAND);
                             ASSERT_TRUE(TestDriver::WaitUntil([&] { return popupItems == 1; }));
                             ASSERT_TRUE(TestDriver::WaitUntil([&] { return Text(d, IDC_BE_EULAND) != linkBefore; }));
                             linkAfter = Text(d, IDC_BE_EULAND);
                             rateAfter = Text(d, IDC_BE_MWST);
                             // "fr" typed into the VAT field chooses France.
                             TypeOver(d, IDC_BE_MWST, "fr");
                             d.GotoDlgCtrl(d.GetDlgItem(IDC_BE_TEXT));
                             ASSERT_TRUE(WaitForFocus(IDC_BE_TEXT)) << FocusId();
                             rateByCode = Text(d, IDC_BE_MWST);
                             linkByCode = Text(d, IDC_BE_EULAND);
                             TestDriver::PressKey(VK_RETURN);
                         },
                         Close()}),
              1);
    EXPECT_TRUE(hiddenBefore);
    EXPECT_TRUE(shown);
    EXPECT_EQ(linkBefore, Cp("<link><red>Kein EU-Land</red></link>"));
    EXPECT_EQ(linkAfter, Cp("<link>Österreich (AT)</link>"));
    EXPECT_EQ(rateAfter.Left(5), "20,00");
    EXPECT_EQ(linkByCode, Cp("<link>Frankreich (FR)</link>"));
    EXPECT_EQ(rateByCode.Left(5), "20,00");
    EXPECT_EQ(popupItems, 1);
    const std::vector<CBuchung> all = Buchungen();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].m_euLand, fr);
    EXPECT_EQ(all[0].m_ustSatz, 2000);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// With the keypad mode of the settings, the keypad's Enter moves on like
// Tab, its "*" changes the side and its "+" books; without it the keypad's
// Enter books like Enter.
TEST_F(BuchenEditDlgTest, KeypadModeOfTheSettings)
{
    CStammdaten().WriteGlobalInt("Ziffernblock", 1);
    int afterEnter = 0;
    BOOL sideAfterStar = 0;
    EXPECT_EQ(EnterLoop({[&](CDialog&) {
                             ASSERT_TRUE(WaitForFocus(IDC_BE_DATUM));
                             TestDriver::TypeText(nullptr, "14.03.2024");
                             TestDriver::PressKeypadKey(VK_RETURN);
                             ASSERT_TRUE(WaitForFocus(IDC_BE_BELEG)) << FocusId();
                             afterEnter = FocusId();
                             TestDriver::PressKeypadKey(VK_RETURN);
                             ASSERT_TRUE(WaitForFocus(IDC_BE_KONTO));
                             // Out of the account combo too (left empty: no ledger account).
                             TestDriver::PressKeypadKey(VK_RETURN);
                             ASSERT_TRUE(WaitForFocus(IDC_BE_BETRAG)) << FocusId();
                             TestDriver::TypeText(nullptr, "30,00");
                             TestDriver::PressKeypadKey(VK_RETURN);
                             ASSERT_TRUE(WaitForFocus(IDC_BE_MWST)) << FocusId();
                             TestDriver::PressKeypadKey(VK_MULTIPLY);
                             ASSERT_TRUE(TestDriver::WaitUntil([] { return AusgabeGewaehlt == 1; }));
                             sideAfterStar = AusgabeGewaehlt;
                             TestDriver::PressKeypadKey(VK_MULTIPLY);   // and back to Einnahme
                             ASSERT_TRUE(TestDriver::WaitUntil([] { return AusgabeGewaehlt == 0; }));
                             TestDriver::PressKeypadKey(VK_ADD);
                         },
                         Close()}),
              1);
    EXPECT_EQ(afterEnter, IDC_BE_BELEG);
    EXPECT_EQ(sideAfterStar, 1);
    std::vector<CBuchung> all = Buchungen();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].m_betrag, 3000);
    EXPECT_EQ(all[0].m_gegenkonto, 0);

    CStammdaten().WriteGlobalInt("Ziffernblock", 0);
    EXPECT_EQ(EnterLoop({[&](CDialog&) {
                             TypeBuchung({"15.03.2024", nullptr, "8400", "12,00", nullptr, "Ohne"});
                             TestDriver::PressKeypadKey(VK_RETURN);
                         },
                         Close()}),
              1);
    all = Buchungen();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].m_betrag, 1200);
}

// An account typed as the start of its number or of its name is completed
// from the chart of accounts and shown as number and name; the link
// "Konto:" chooses one in the account list and takes its standard text.
TEST_F(BuchenEditDlgTest, AccountTypedAsNumberOrNameIsCompleted)
{
    struct Case { const char* typed; const char* shown; int32_t konto; };
    const Case kCases[] = {{"44", "4400 Wareneingang", 4400},            // start of the number
                           {"waren", "4400 Wareneingang", 4400},         // start of the name, any case
                           {"Erlöse 7", "8300 Erlöse 7 %", 8300},        // name followed by more
                           {"8100 Steuerfrei", "8100 Steuerfreie Umsätze", 8100}};
    for (const Case& c : kCases) {
        CString shown;
        EnterLoop({[&](CDialog& d) {
                       ASSERT_TRUE(WaitForFocus(IDC_BE_DATUM));
                       TestDriver::PressKey(VK_TAB);
                       TestDriver::PressKey(VK_TAB);
                       ASSERT_TRUE(WaitForFocus(IDC_BE_KONTO));
                       TestDriver::TypeText(nullptr, Cp(c.typed));
                       TestDriver::PressKey(VK_TAB);
                       ASSERT_TRUE(WaitForFocus(IDC_BE_BETRAG)) << c.typed;
                       shown = Text(d, IDC_BE_KONTO);
                       TestDriver::PressKey(VK_ESCAPE);
                   }});
        EXPECT_EQ(shown, Cp(c.shown)) << c.typed;
    }
    EXPECT_TRUE(Buchungen().empty());

    // The link: the account list, then the account's standard text.
    CString konto, text;
    EXPECT_EQ(EnterLoop({[&](CDialog& d) {
                             TypeBuchung({"14.03.2024", nullptr, nullptr, "10,00", nullptr, "Eigener Text"});
                             ClickLink(d, IDC_BE_KONTO_LINK);   // the account list, below
                             ASSERT_TRUE(TestDriver::WaitUntil([&] { return Text(d, IDC_BE_KONTO) != ""; }));
                             konto = Text(d, IDC_BE_KONTO);
                             text = Text(d, IDC_BE_TEXT);
                             TestDriver::PressKey(VK_RETURN, false, false, false, d.GetDlgItem(IDOK));
                         },
                         [&](CDialog& list) {
                             EXPECT_EQ(list.m_nIDTemplate, UINT(IDD_KONTEN_AUSWAHL));
                             auto* rows = dynamic_cast<CNewListCtrl3*>(list.GetDlgItem(IDC_AUSWAHL_LIST));
                             ASSERT_NE(rows, nullptr);
                             for (int r = 0; r < rows->GetItemCount(); ++r) {
                                 if (rows->GetItemText(r, 0).Find("4400") < 0)
                                     continue;
                                 CRect rect;
                                 rows->GetItemRect(r, &rect, LVIR_BOUNDS);
                                 TestDriver::DoubleClickAt(rows, rect.CenterPoint());
                                 return;
                             }
                             ADD_FAILURE() << "4400 not listed";
                             list.EndDialog(IDCANCEL);
                         },
                         Close()}),
              1);
    EXPECT_EQ(konto, Cp("4400 Wareneingang"));
    EXPECT_EQ(text, "Einkauf");   // the account's standard text replaced the typed one
    ASSERT_EQ(Buchungen().size(), 1u);
    EXPECT_EQ(Buchungen()[0].m_gegenkonto, 4400);
    EXPECT_EQ(Buchungen()[0].m_betrag, -1000);   // the expense account turned the side
}

}  // namespace

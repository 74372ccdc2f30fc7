#include "data/dialogs_test.h"

#include "controls/DesignTable.h"
#include "dialogs/DialogDataExchange.h"
#include "dialogs/NewDialog.h"
#include "foundation/HtmlMessage.h"
#include "foundation/Money.h"
#include "foundation/Translate.h"
#include "platform/Controls.h"
#include "platform/TestDriver.h"
#include "tests/dialogs/DialogChecks.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class CWerteDlg : public CNewDialog
{
public:
    CWerteDlg() : CNewDialog(IDD_DLG_WERTE, nullptr) {}

    CDatum m_datum;
    int32_t m_betrag = 0;
    int32_t m_netto = 0;
    int32_t m_betragW = 0;
    CString m_waehrung;
    int32_t m_prozent = 0;
    int32_t m_steuer = -1;
    int32_t m_tage = 0;
    int32_t m_anzahl = 0;
    int32_t m_konto = 0;
    int32_t m_nummer = 0;
    int m_seiten = 0;
    bool m_datumPflicht = false;   ///< OK refuses an empty date

protected:
    BOOL OnInitDialog() override
    {
        auto* konto = static_cast<CComboBox*>(GetDlgItem(IDC_W_KONTO));
        const struct {
            const char* text;
            int32_t nummer;
        } kKonten[] = {{"1000 Kasse", 1000}, {"1200 Bank", 1200}, {"4400 Erl\xF6se", 4400}};
        for (const auto& k : kKonten)
            konto->SetItemData(konto->AddString(k.text), DWORD_PTR(k.nummer) * 256 + 3);   // low byte: a picture
        auto* nummer = static_cast<CComboBox*>(GetDlgItem(IDC_W_NUMMER));
        for (const char* n : {"2023", "2024 (laufend)", "2025"})
            nummer->AddString(n);
        m_replaceCombos = FALSE;
        return CNewDialog::OnInitDialog();
    }
    void DoDataExchange(CDataExchange* pDX) override
    {
        CNewDialog::DoDataExchange(pDX);
        DDX_Datum(pDX, IDC_W_DATUM, m_datum);
        DDX_Betrag(pDX, m_betrag, "EUR");
        DDX_BetragWithUnit(pDX, IDC_W_NETTO, m_netto, nullptr);
        DDX_BetragWaehrung(pDX, m_betragW, m_waehrung, "EUR");
        DDX_Percent(pDX, IDC_W_PROZENT, m_prozent);
        DDX_PercentOptional(pDX, m_steuer);
        DDX_IntWithUnit(pDX, m_tage, "Tage");
        DDX_IntOrEmpty(pDX, IDC_W_ANZAHL, m_anzahl);
        DDX_KontoCombo(pDX, m_konto);
        DDX_ComboNumber(pDX, IDC_W_NUMMER, m_nummer);
        DDX_Text(pDX, IDC_W_SEITEN, m_seiten);   // the layer's own: letters fail
    }
    void OnOK() override
    {
        if (!UpdateData(TRUE))
            return;
        if (m_datumPflicht && !m_datum.IsSet()) {
            m_errorCtrlId = IDC_W_DATUM;
            GotoDlgCtrl(GetDlgItem(IDC_W_DATUM));
            return;
        }
        EndDialog(IDOK);
    }
};

class DialogDataExchangeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestDriver::Reset();
        InitDesignTable(false, 5);
        SetDatumFormat(0);
        GetDecimalMark(",");
    }
    void TearDown() override { ResetDesignTable(); }
    CString Text(CDialog& d, int id) { return d.GetDlgItem(id)->GetWindowTextString(); }
    int Sel(CDialog& d, int id) { return static_cast<CComboBox*>(d.GetDlgItem(id))->GetCurSel(); }
};

// Loading shows each value in its form.
TEST_F(DialogDataExchangeTest, LoadShowsTheValues)
{
    CWerteDlg dlg;
    dlg.m_datum = CDatum(29, 2, 2024);
    dlg.m_betrag = 123456;
    dlg.m_netto = 123456;
    dlg.m_betragW = -5;
    dlg.m_prozent = 700;
    dlg.m_steuer = -1;
    dlg.m_tage = 12;
    dlg.m_anzahl = 0;
    dlg.m_konto = 1200;
    dlg.m_nummer = 2024;
    ASSERT_TRUE(dlg.Create(IDD_DLG_WERTE, nullptr));
    EXPECT_EQ(Text(dlg, IDC_W_DATUM), "29.02.2024");
    EXPECT_EQ(Text(dlg, IDC_W_BETRAG), "1.234,56 EUR");
    EXPECT_EQ(Text(dlg, IDC_W_NETTO), "1234,56 ");
    EXPECT_EQ(Text(dlg, IDC_W_WAEHRUNG), "-0,05 EUR");   // no currency: the default
    EXPECT_EQ(Text(dlg, IDC_W_PROZENT), "7,00 %");
    EXPECT_EQ(Text(dlg, IDC_W_STEUER), "");
    EXPECT_EQ(Text(dlg, IDC_W_TAGE), "12 Tage");
    EXPECT_EQ(Text(dlg, IDC_W_ANZAHL), "");
    EXPECT_EQ(Sel(dlg, IDC_W_KONTO), 1);
    EXPECT_EQ(Sel(dlg, IDC_W_NUMMER), 1);

    // A number no item carries selects nothing, and saving then gives 0.
    dlg.m_konto = 4711;
    dlg.m_steuer = 0;
    dlg.UpdateData(FALSE);
    EXPECT_EQ(Sel(dlg, IDC_W_KONTO), -1);
    EXPECT_EQ(Text(dlg, IDC_W_STEUER), "0,00 %");
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.m_konto, 0);
    EXPECT_TRUE(TestDriver::RenderToPng(&dlg, "dialogs_werte.png"));
    // A field with a value shows text on the field's background; an empty one shows none.
    const QImage shown = TestDriver::Grab(&dlg);
    auto inside = [&](int id) {
        CRect r = ClientRectOf(&dlg, dlg.GetDlgItem(id));
        r.DeflateRect(4, 4);
        return r;
    };
    for (int id : {IDC_W_DATUM, IDC_W_ANZAHL}) {
        const CRect r = inside(id);
        const COLORREF field = PixelAt(shown, r.right - 2, r.CenterPoint().y);
        EXPECT_EQ(InkIn(shown, r, field) > 0, id == IDC_W_DATUM) << id;
    }
    dlg.DestroyWindow();
}

// Saving reads what was typed; unreadable texts give the fallbacks.
TEST_F(DialogDataExchangeTest, SaveReadsTheTexts)
{
    struct Case {
        const char* datum;
        const char* betrag;
        const char* netto;
        const char* waehrung;
        const char* prozent;
        const char* steuer;
        const char* tage;
        const char* anzahl;
        CDatum wantDatum;
        int32_t wantBetrag, wantNetto, wantBetragW;
        const char* wantWaehrung;
        int32_t wantProzent, wantSteuer, wantTage, wantAnzahl;
    };
    const Case kCases[] = {
        {"29.2.2024", "1.234.567,89", "12,5", "12,50", "19 %", "", "30 Tage", "", CDatum(29, 2, 2024), 123456789, 1250,
         1250, "EUR", 1900, -1, 30, 0},
        {"15.3.24", "12,34", "-0,5", "7,5 USD", "7", "7,00 %", "-3", "5 St\xFC" "ck", CDatum(15, 3, 2024), 1234, -50, 750, "USD", 700,
         700, -3, 5},
        {"", "+12", "  ", "  1.000,00 CHF  ", "", "0", "Tage", "12abc", CDatum(), 1200, 0, 100000, "CHF", 0, 0, 0, 12},
    };
    for (const Case& c : kCases) {
        CWerteDlg dlg;
        dlg.m_datum = CDatum(1, 1, 2020);
        ASSERT_TRUE(dlg.Create(IDD_DLG_WERTE, nullptr));
        dlg.SetDlgItemText(IDC_W_DATUM, c.datum);
        dlg.SetDlgItemText(IDC_W_BETRAG, c.betrag);
        dlg.SetDlgItemText(IDC_W_NETTO, c.netto);
        dlg.SetDlgItemText(IDC_W_WAEHRUNG, c.waehrung);
        dlg.SetDlgItemText(IDC_W_PROZENT, c.prozent);
        dlg.SetDlgItemText(IDC_W_STEUER, c.steuer);
        dlg.SetDlgItemText(IDC_W_TAGE, c.tage);
        dlg.SetDlgItemText(IDC_W_ANZAHL, c.anzahl);
        static_cast<CComboBox*>(dlg.GetDlgItem(IDC_W_KONTO))->SetCurSel(2);
        static_cast<CComboBox*>(dlg.GetDlgItem(IDC_W_NUMMER))->SetCurSel(1);
        ASSERT_TRUE(dlg.UpdateData(TRUE)) << c.betrag;
        EXPECT_EQ(dlg.m_datum, c.wantDatum) << c.datum;
        EXPECT_EQ(dlg.m_betrag, c.wantBetrag) << c.betrag;
        EXPECT_EQ(dlg.m_netto, c.wantNetto) << c.netto;
        EXPECT_EQ(dlg.m_betragW, c.wantBetragW) << c.waehrung;
        EXPECT_EQ(dlg.m_waehrung, c.wantWaehrung) << c.waehrung;
        EXPECT_EQ(dlg.m_prozent, c.wantProzent) << c.prozent;
        EXPECT_EQ(dlg.m_steuer, c.wantSteuer) << c.steuer;
        EXPECT_EQ(dlg.m_tage, c.wantTage) << c.tage;
        EXPECT_EQ(dlg.m_anzahl, c.wantAnzahl) << c.anzahl;
        EXPECT_EQ(dlg.m_konto, 4400);         // the item data's upper bits
        EXPECT_EQ(dlg.m_nummer, 2024);        // the leading number of the item text
        // Written back, the date shows as it was read.
        dlg.UpdateData(FALSE);
        EXPECT_EQ(Text(dlg, IDC_W_DATUM), FormatDatum(c.wantDatum));
        dlg.DestroyWindow();
    }
}

// A date that is none is refused with a message, keeps the focus and
// leaves the member as it was: never the month's last day, never today.
TEST_F(DialogDataExchangeTest, ADateThatIsNoneIsRefused)
{
    std::vector<CString> messages;
    const HtmlMessageHandler old = SetHtmlMessageHandler([&](const CString& html, const CString&, UINT, int) {
        messages.push_back(html);
        return IDOK;
    });
    for (const char* typed : {"32.12.2026", "31.4.2024", "Kasse", "15.12.abc", "1.1.500"}) {
        messages.clear();
        CWerteDlg dlg;
        dlg.m_datum = CDatum(1, 1, 2020);
        bool read = true, focused = false;
        CString shown;
        TestDriver::PushDialogAnswer([&](CDialog& d) {
            d.SetDlgItemText(IDC_W_DATUM, typed);
            read = d.UpdateData(TRUE) != FALSE;
            focused = CWnd::GetFocus() == d.GetDlgItem(IDC_W_DATUM);
            shown = Text(d, IDC_W_DATUM);
            d.PostMessage(WM_COMMAND, IDCANCEL);
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_FALSE(read) << typed;
        EXPECT_EQ(dlg.m_datum, CDatum(1, 1, 2020)) << typed;
        EXPECT_TRUE(focused) << typed;
        EXPECT_EQ(shown, typed);   // what was typed stays, to be mended
        ASSERT_EQ(messages.size(), 1u) << typed;
        EXPECT_NE(messages[0].Find("Kein g\xFCltiges Datum"), -1) << typed;
        EXPECT_NE(messages[0].Find(typed), -1) << typed;
        EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    }
    SetHtmlMessageHandler(old);
}

// An amount or a rate that is none is refused as a date is: a message that
// quotes it, the focus on the field, the text as typed, the member as it was
// - never another amount read from it.
TEST_F(DialogDataExchangeTest, AnAmountOrRateThatIsNoneIsRefused)
{
    std::vector<CString> messages;
    const HtmlMessageHandler old = SetHtmlMessageHandler([&](const CString& html, const CString&, UINT, int) {
        messages.push_back(html);
        return IDOK;
    });
    struct Case { int field; const char* typed; const char* message; };
    const Case kCases[] = {
        {IDC_W_BETRAG, "1O0", "Kein g\xFCltiger Betrag"},          // a letter O, not 100
        {IDC_W_BETRAG, "99999999999", "Kein g\xFCltiger Betrag"},  // beyond what a booking holds
        {IDC_W_NETTO, "abc", "Kein g\xFCltiger Betrag"},           // no digit
        {IDC_W_NETTO, "12,50-", "Kein g\xFCltiger Betrag"},        // a sign at its end
        {IDC_W_BETRAG, "1.234", "Kein g\xFCltiger Betrag"},        // 1234 or 1,234: never read as 1,23
        {IDC_W_NETTO, "12,345", "Kein g\xFCltiger Betrag"},        // a third decimal is never dropped
        {IDC_W_PROZENT, "19 % USt", "Kein g\xFCltiger Steuersatz"},  // a word after the unit
        {IDC_W_STEUER, "AT", "Kein g\xFCltiger Steuersatz"},       // a country code is no rate
    };
    for (const Case& c : kCases) {
        messages.clear();
        CWerteDlg dlg;
        dlg.m_betrag = 100;
        dlg.m_netto = 200;
        dlg.m_prozent = 700;
        dlg.m_steuer = 1900;
        bool read = true, focused = false;
        CString shown;
        TestDriver::PushDialogAnswer([&](CDialog& d) {
            d.SetDlgItemText(c.field, c.typed);
            read = d.UpdateData(TRUE) != FALSE;
            focused = CWnd::GetFocus() == d.GetDlgItem(c.field);
            shown = Text(d, c.field);
            d.PostMessage(WM_COMMAND, IDCANCEL);
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_FALSE(read) << c.typed;
        EXPECT_EQ(dlg.m_betrag, 100) << c.typed;
        EXPECT_EQ(dlg.m_netto, 200) << c.typed;
        EXPECT_EQ(dlg.m_prozent, 700) << c.typed;
        EXPECT_EQ(dlg.m_steuer, 1900) << c.typed;
        EXPECT_TRUE(focused) << c.typed;
        EXPECT_EQ(shown, c.typed);
        ASSERT_EQ(messages.size(), 1u) << c.typed;
        EXPECT_NE(messages[0].Find(c.message), -1) << c.typed;
        EXPECT_NE(messages[0].Find(CString("'") + CString(c.typed).Trim() + "'"), -1) << messages[0].GetString();
        EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    }
    SetHtmlMessageHandler(old);
}

// A field that cannot be read keeps the dialog open with the focus on it;
// so does a check of the OK handler, which marks the field as faulty.
TEST_F(DialogDataExchangeTest, FaultyFieldKeepsTheDialogOpen)
{
    CWerteDlg dlg;
    dlg.m_datumPflicht = true;
    int32_t betragSeen = 0;
    TestDriver::PushMessageBoxAnswer(IDOK);   // the layer's "Geben Sie eine ganze Zahl ein."
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        d.SetDlgItemText(IDC_W_BETRAG, "99,90");
        d.SetDlgItemText(IDC_W_SEITEN, "zwölf");
        d.SendMessage(WM_COMMAND, IDOK);
        EXPECT_TRUE(::IsWindow(d.GetSafeHwnd()));
        EXPECT_EQ(CWnd::GetFocus(), d.GetDlgItem(IDC_W_SEITEN));
        betragSeen = static_cast<CWerteDlg&>(d).m_betrag;   // fields before the faulty one were read

        // The number is fixed; the empty date is the next fault.
        d.SetDlgItemText(IDC_W_SEITEN, "12");
        d.SetDlgItemText(IDC_W_DATUM, "");
        d.SendMessage(WM_COMMAND, IDOK);
        EXPECT_TRUE(::IsWindow(d.GetSafeHwnd()));
        EXPECT_EQ(CWnd::GetFocus(), d.GetDlgItem(IDC_W_DATUM));
        EXPECT_EQ(static_cast<CNewDialog&>(d).m_errorCtrlId, IDC_W_DATUM);
        EXPECT_TRUE(TestDriver::RenderToPng(&d, "dialogs_werte_fehler.png"));
        // The faulty field is tinted red; the others keep their background.
        const QImage shown = TestDriver::Grab(&d);
        auto fieldColour = [&](int id) {
            const CRect r = ClientRectOf(&d, d.GetDlgItem(id));
            return PixelAt(shown, r.right - 6, r.CenterPoint().y);
        };
        EXPECT_EQ(fieldColour(IDC_W_DATUM), RGB(255, 214, 214));
        EXPECT_NE(fieldColour(IDC_W_BETRAG), RGB(255, 214, 214));

        d.SetDlgItemText(IDC_W_DATUM, "1.3.2024");
        d.PostMessage(WM_COMMAND, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(betragSeen, 9990);
    EXPECT_EQ(dlg.m_seiten, 12);
    EXPECT_EQ(dlg.m_datum, CDatum(1, 3, 2024));
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

}  // namespace

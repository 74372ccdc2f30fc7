// The account dialogs driven as a user would, checked in the data file:
// the account dialog and its export options, the opening balance, and the
// three account choosers with the chooser popup.
#include "DialogItems.h"
#include "PostedMessages.h"
#include "RenderedPicture.h"
#include "ShellFixture.h"

#include <deque>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include "banking/BankingKonto.h"
#include "controls/MyTabCtrl.h"
#include "controls/NewListCtrl3.h"
#include "dialogs/HtmlTextCtrl.h"
#include "dialogs/UniSymbolWaehlenDlg.h"
#include "foundation/Stammdaten.h"
#include "foundation/Translate.h"
#include "shell/ExportOptionDlg.h"
#include "shell/KontenAuswahlDlg.h"
#include "shell/KontenWaehlenDlg.h"
#include "shell/KontoEditDlg.h"
#include "shell/KontoExportEditDlg.h"
#include "shell/SaldoDlg.h"
#include "shell/SelectKontoDlg.h"
#include "store/KontenVerzeichnis.h"
#include "store/Konto.h"
#include "store/OptionItem.h"
#include "resources/resource.h"

namespace {

bool Visible(CDialog& d, int id) { return d.GetDlgItem(id)->IsWindowVisible() != FALSE; }
bool Enabled(CDialog& d, int id) { return d.GetDlgItem(id)->IsWindowEnabled() != FALSE; }
CComboBox* Combo(CDialog& d, int id) { return static_cast<CComboBox*>(d.GetDlgItem(id)); }

/// Clicks a control and waits until what the click posted was handled.
void ClickItem(CDialog& d, int id)
{
    TestDriver::Click(d.GetDlgItem(id));
    EXPECT_TRUE(WaitForPostedMessages());
}

/// Chooses entry \p index of the drop-down list \p id with the keyboard.
void ChooseEntry(CDialog& d, int id, int index)
{
    CComboBox* combo = Combo(d, id);
    d.GotoDlgCtrl(combo);
    while (combo->GetCurSel() > index)
        TestDriver::PressKey(VK_UP, false, false, false, combo);
    while (combo->GetCurSel() < index)
        TestDriver::PressKey(VK_DOWN, false, false, false, combo);
    EXPECT_TRUE(WaitForPostedMessages());
    EXPECT_EQ(combo->GetCurSel(), index);
}

/// The colour of an edit in \p picture, right of its text.
QColor EditColour(const QImage& picture, CDialog& d, int id)
{
    CWnd* edit = d.GetDlgItem(id);
    CRect r;
    edit->GetClientRect(&r);
    return ColourAt(picture, &d, edit, CPoint(r.right - 6, r.Height() / 2));
}

/// Leaves the focused field for \p next, so that its focus loss is handled.
void FocusTo(CDialog& d, int next)
{
    d.GotoDlgCtrl(d.GetDlgItem(next));
    EXPECT_TRUE(WaitForPostedMessages());
}

class KontoDialogsTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SetCommandImage(32857, 61);   // the calculator, as the start-up sets it
        SetHtmlMessageHandler([this](const CString& html, const CString&, UINT style, int) {
            m_messages.push_back(html);
            m_styles.push_back(style);
            if (m_answers.empty())
                return int(IDOK);
            const int answer = m_answers.front();
            m_answers.pop_front();
            return answer;
        });
        GetOptionTable().SetInt(OPT_KASSENKONTO, 1000);
        GetOptionTable().SetInt(OPT_UMSATZSTEUER, 1);
        m_kasse = AddKonto(1000, CKonto::ART_FINANZ, "Kasse");
        m_bank = AddKonto(1200, CKonto::ART_FINANZ, "Bank");
        AddKonto(1800, CKonto::ART_FINANZ, "Privatkonto");
        AddKonto(4400, CKonto::ART_AUSGABE, "Benzin", "KFZ");
        AddKonto(4410, CKonto::ART_AUSGABE, "Reparaturen", "KFZ");
        m_versicherung = AddKonto(4420, CKonto::ART_AUSGABE, "Versicherung", "KFZ");
        m_erloese = AddKonto(8400, CKonto::ART_EINNAHME, "Erlöse");
        ASSERT_TRUE(GetKontenVerzeichnis().Reload());
    }
    void TearDown() override
    {
        GetKontenVerzeichnis().RemoveAll();
        ShellTest::TearDown();
    }

    DWORD AddKonto(int32_t nummer, int32_t art, const char* name, const char* gruppe = "")
    {
        CKonto k;
        k.m_nummer = nummer;
        k.m_art = art;
        k.m_bezeichnung = Cp(name);
        k.m_gruppe = gruppe;
        k.m_ustSatz = art == CKonto::ART_FINANZ ? 0 : 1900;
        EXPECT_TRUE(GetMainStore().InsertRecord(k, true));
        return k.GetId();
    }
    CKonto Load(DWORD id)
    {
        CKonto k;
        EXPECT_TRUE(GetMainStore().LoadRecord(k, id));
        return k;
    }
    /// Runs the account dialog on record \p id and saves it after OK.
    bool EditStored(DWORD id, std::function<void(CDialog&)> answer)
    {
        CKonto k = Load(id);
        TestDriver::PushDialogAnswer(std::move(answer));
        if (!k.Edit(&m_frame))
            return false;
        EXPECT_TRUE(GetMainStore().SaveRecord(k));
        return true;
    }
    /// Waits until \p n messages were shown.
    bool WaitForMessages(size_t n)
    {
        return TestDriver::WaitUntil([this, n] { return m_messages.size() >= n; });
    }
    bool Says(size_t i, UINT id)
    {
        CString text;
        LoadStringTranslated(text, id);
        return i < m_messages.size() && m_messages[i].Find(text.Left(30)) >= 0;
    }

    std::deque<int> m_answers;
    std::vector<UINT> m_styles;
    DWORD m_kasse = 0, m_bank = 0, m_versicherung = 0, m_erloese = 0;
};

// ---- the account dialog -------------------------------------------------------------------

// A new account: the number, name and "Ausgaben (Privat)" are stored as kind
// 2 with the private flag; the VAT rate replaces the opening balance; the
// account opens again on entry 5.
TEST_F(KontoDialogsTest, NewPrivateExpenseAccount)
{
    CKonto k;
    TestDriver::PushDialogAnswer([](CDialog& d) {
        EXPECT_TRUE(Visible(d, IDC_KONTO_SALDO));
        EXPECT_FALSE(Visible(d, IDC_KONTO_UST));
        TypeInto(d, IDC_KONTO_NUMMER, "4900");
        TypeInto(d, IDC_KONTO_NAME, "Privatanteil");
        ChooseEntry(d, IDC_KONTO_ART, 4);
        EXPECT_FALSE(Visible(d, IDC_KONTO_SALDO));
        EXPECT_TRUE(Visible(d, IDC_KONTO_UST));
        EXPECT_FALSE(Visible(d, IDC_KONTO_EU_UST));   // income only
        TypeInto(d, IDC_KONTO_UST, "7");
        FocusTo(d, IDC_KONTO_STANDARDTEXT);
        EXPECT_EQ(Text(d, IDC_KONTO_UST), Cp("7,00 %"));
        // The heading of a new account, in German; no group is proposed.
        const QImage picture = RenderedPng(&d, "konto_neu.png");
        ExpectPanelDialogPicture(picture, d);
        EXPECT_EQ(Text(d, IDC_KONTO_HEAD), "<h1><blue>Neues Konto anlegen");
        EXPECT_EQ(Text(d, IDC_KONTO_GRUPPE), "");
        // The focused field in the focus colour.
        EXPECT_EQ(EditColour(picture, d, IDC_KONTO_STANDARDTEXT), ToQColor(GetDesignColor(63)));
        // The symbol: the third of the strip, chosen by a double click.
        TestDriver::PushDialogAnswer([](CDialog& s) {
            auto* list = dynamic_cast<CNewListCtrl3*>(s.GetDlgItem(IDC_SYMBOL_LIST));
            ASSERT_NE(list, nullptr);
            EXPECT_GT(list->GetItemCount(), 3);
            EXPECT_EQ(list->GetNextSelected(nullptr), -1);   // no symbol yet
            EXPECT_EQ(list->GetItemText(2, 0), "Symbol 3");
            ExpectDialogPicture(RenderedPng(&s, "symbol_waehlen.png"), s);
            CRect r;
            list->GetItemRect(2, &r, LVIR_BOUNDS);
            TestDriver::DoubleClickAt(list, r.CenterPoint());
        });
        auto* link = dynamic_cast<CHtmlTextCtrl*>(d.GetDlgItem(IDC_KONTO_SYMBOL_LINK));
        ASSERT_NE(link, nullptr);
        TestDriver::Grab(link);
        ASSERT_FALSE(link->m_linkRects.empty());
        TestDriver::ClickAt(link, link->m_linkRects[0].CenterPoint());
        EXPECT_TRUE(WaitForPostedMessages());
        d.PostMessage(WM_COMMAND, IDOK);
    });
    ASSERT_TRUE(k.Edit(&m_frame));
    ASSERT_TRUE(GetMainStore().InsertRecord(k, true));
    const CKonto stored = Load(k.GetId());
    EXPECT_EQ(stored.m_nummer, 4900);
    EXPECT_EQ(stored.m_art, CKonto::ART_AUSGABE);
    EXPECT_TRUE(stored.m_privat);
    EXPECT_EQ(stored.m_ustSatz, 700);
    EXPECT_EQ(stored.m_bezeichnung, "Privatanteil");
    EXPECT_EQ(stored.m_gruppe, "");
    EXPECT_EQ(stored.m_symbol, 2);
    EXPECT_TRUE(IsDataFileChanged());

    EXPECT_TRUE(EditStored(k.GetId(), [](CDialog& d) {
        EXPECT_EQ(Combo(d, IDC_KONTO_ART)->GetCurSel(), 4);
        EXPECT_EQ(Text(d, IDC_KONTO_HEAD), "<h1><blue>Konto bearbeiten");
        d.PostMessage(WM_COMMAND, IDCANCEL);
    }) == false);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// A missing number and the number of another account are refused with
// their messages, the dialog stays open; the own unchanged number passes.
TEST_F(KontoDialogsTest, NumberRefusals)
{
    CKonto k;
    TestDriver::PushDialogAnswer([this](CDialog& d) {
        TypeInto(d, IDC_KONTO_NUMMER, "abc");
        d.PostMessage(WM_COMMAND, IDOK);
        ASSERT_TRUE(WaitForMessages(1));
        EXPECT_TRUE(Says(0, 224));
        EXPECT_EQ(m_styles[0], 64u);
        TypeInto(d, IDC_KONTO_NUMMER, "1200");
        d.PostMessage(WM_COMMAND, IDOK);
        ASSERT_TRUE(WaitForMessages(2));
        EXPECT_TRUE(Says(1, 225));
        EXPECT_EQ(d.GetFocus(), d.GetDlgItem(IDC_KONTO_NUMMER));
        TypeInto(d, IDC_KONTO_NUMMER, "1300");
        d.PostMessage(WM_COMMAND, IDOK);
    });
    ASSERT_TRUE(k.Edit(&m_frame));
    EXPECT_EQ(k.m_nummer, 1300);
    EXPECT_EQ(m_messages.size(), 2u);

    EXPECT_TRUE(EditStored(m_bank, [](CDialog& d) { d.PostMessage(WM_COMMAND, IDOK); }));
    EXPECT_EQ(m_messages.size(), 2u);
}

// The cash account: its kind is locked; a new number is carried into the
// bookings (after Yes) and the bank accounts, and option 4 follows it.
TEST_F(KontoDialogsTest, RenumberCashAccount)
{
    AddBuchung(CDatum(3, 2, 2025), 1000);
    CBankingKonto bank;
    bank.m_buchungskonto = 1000;
    ASSERT_TRUE(GetMainStore().InsertRecord(bank, true));
    m_answers = {IDCANCEL, IDYES};
    EXPECT_TRUE(EditStored(m_kasse, [this](CDialog& d) {
        EXPECT_FALSE(Enabled(d, IDC_KONTO_ART));
        EXPECT_EQ(Combo(d, IDC_KONTO_ART)->GetCurSel(), 0);
        EXPECT_TRUE(Visible(d, IDC_KONTO_RECHNER));
        ExpectPanelDialogPicture(RenderedPng(&d, "konto_kasse.png"), d);
        TypeInto(d, IDC_KONTO_NUMMER, "1600");
        d.PostMessage(WM_COMMAND, IDOK);
        ASSERT_TRUE(WaitForMessages(1));   // Cancel: the dialog stays
        EXPECT_TRUE(WaitForPostedMessages());
        EXPECT_TRUE(d.IsWindowVisible());
        d.PostMessage(WM_COMMAND, IDOK);
    }));
    ASSERT_EQ(m_messages.size(), 2u);
    EXPECT_TRUE(Says(0, 143) && Says(1, 143));
    EXPECT_EQ(m_styles[0], 35u);
    EXPECT_EQ(Load(m_kasse).m_nummer, 1600);
    EXPECT_EQ(GetOptionTable().GetInt(OPT_KASSENKONTO, 0), 1600);
    CBuchung b;
    ASSERT_TRUE(b.ReadNext());
    EXPECT_EQ(b.m_finanzkonto, 1600);
    b.EndIteration();
    CBankingKonto stored;
    ASSERT_TRUE(GetMainStore().LoadRecord(stored, bank.GetId()));
    EXPECT_EQ(stored.m_buchungskonto, 1600);
}

// Renumbering with "Nein" leaves the bookings on the old number; the account
// as it was stays under that number, so no booking loses its account.
TEST_F(KontoDialogsTest, RenumberWithoutTheBookingsKeepsTheirAccount)
{
    AddBuchung(CDatum(3, 2, 2025), 1000);
    m_answers = {IDNO};
    EXPECT_TRUE(EditStored(m_kasse, [](CDialog& d) {
        TypeInto(d, IDC_KONTO_NUMMER, "1600");
        d.PostMessage(WM_COMMAND, IDOK);
    }));
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(Says(0, 143));
    EXPECT_EQ(Load(m_kasse).m_nummer, 1600);
    CBuchung b;
    ASSERT_TRUE(b.ReadNext());
    EXPECT_EQ(b.m_finanzkonto, 1000);
    b.EndIteration();
    int alte = 0;
    CKonto k;
    while (k.ReadNext())
        alte += k.m_nummer == 1000 ? 1 : 0;
    EXPECT_EQ(alte, 1);
    EXPECT_GE(GetKontenVerzeichnis().FindIndex(1000), 0);
}

// Renaming a group asks whether the other accounts follow: Cancel keeps
// the dialog open, Yes moves them; the same name in other case asks nothing.
TEST_F(KontoDialogsTest, RenameGroup)
{
    m_answers = {IDCANCEL, IDYES};
    EXPECT_TRUE(EditStored(m_versicherung, [this](CDialog& d) {
        d.SetDlgItemText(IDC_KONTO_GRUPPE, "Fahrzeuge");
        d.PostMessage(WM_COMMAND, IDOK);
        ASSERT_TRUE(WaitForMessages(1));
        EXPECT_TRUE(WaitForPostedMessages());
        EXPECT_TRUE(d.IsWindowVisible());
        EXPECT_EQ(GetKontenVerzeichnis().Get(4400).m_gruppe, "KFZ");
        d.PostMessage(WM_COMMAND, IDOK);
    }));
    ASSERT_EQ(m_messages.size(), 2u);
    EXPECT_GE(m_messages[0].Find("'KFZ'"), 0);
    EXPECT_GE(m_messages[0].Find("'Fahrzeuge'"), 0);
    int inGroup = 0;
    CKonto k;
    while (k.ReadNext())
        inGroup += k.m_gruppe == "Fahrzeuge" ? 1 : 0;
    EXPECT_EQ(inGroup, 3);
    EXPECT_EQ(GetKontenVerzeichnis().Get(4400).m_gruppe, "Fahrzeuge");

    EXPECT_TRUE(EditStored(m_versicherung, [](CDialog& d) {
        d.SetDlgItemText(IDC_KONTO_GRUPPE, "fahrzeuge");
        d.PostMessage(WM_COMMAND, IDOK);
    }));
    EXPECT_EQ(m_messages.size(), 2u);
}

// An income account: ticking the EU box disables the rate and enables the
// link, whose popup chooses the reduced rate. With VAT off, OK clears the
// rate and both EU flags; an expense account never keeps the EU flag.
TEST_F(KontoDialogsTest, EuVatAndVatOff)
{
    EXPECT_TRUE(EditStored(m_erloese, [](CDialog& d) {
        EXPECT_TRUE(Visible(d, IDC_KONTO_EU_UST));
        EXPECT_FALSE(Enabled(d, IDC_KONTO_EU_LINK));
        ClickItem(d, IDC_KONTO_EU_UST);
        EXPECT_EQ(Checked(d, IDC_KONTO_EU_UST), 1);
        EXPECT_FALSE(Enabled(d, IDC_KONTO_UST));
        EXPECT_TRUE(Enabled(d, IDC_KONTO_EU_LINK));
        TestDriver::PushPopupMenuChoice(Cp("Ermässigte USt."));
        auto* link = dynamic_cast<CHtmlTextCtrl*>(d.GetDlgItem(IDC_KONTO_EU_LINK));
        ASSERT_NE(link, nullptr);
        TestDriver::Grab(link);
        ASSERT_FALSE(link->m_linkRects.empty());
        TestDriver::ClickAt(link, link->m_linkRects[0].CenterPoint());
        EXPECT_TRUE(TestDriver::WaitUntil(
            [&d] { return Text(d, IDC_KONTO_EU_LINK).Find(Cp("<link>Ermässigte USt.</link>")) >= 0; }));
        d.PostMessage(WM_COMMAND, IDOK);
    }));
    CKonto k = Load(m_erloese);
    EXPECT_TRUE(k.m_euUstAnderesLand);
    EXPECT_EQ(k.m_euSatzArt, 1);

    k.m_euSteuerfrei = 1;
    ASSERT_TRUE(GetMainStore().SaveRecord(k));
    GetOptionTable().SetInt(OPT_UMSATZSTEUER, 0);
    EXPECT_TRUE(EditStored(m_erloese, [](CDialog& d) {
        EXPECT_FALSE(Visible(d, IDC_KONTO_UST));
        EXPECT_FALSE(Visible(d, IDC_KONTO_EU_UST));
        d.PostMessage(WM_COMMAND, IDOK);
    }));
    k = Load(m_erloese);
    EXPECT_EQ(k.m_ustSatz, 0);
    EXPECT_FALSE(k.m_euSteuerfrei);
    EXPECT_FALSE(k.m_euUstAnderesLand);

    GetOptionTable().SetInt(OPT_UMSATZSTEUER, 1);
    CKonto ausgabe = Load(m_versicherung);
    ausgabe.m_euUstAnderesLand = 1;
    TestDriver::PushDialogAnswer([](CDialog& d) { d.PostMessage(WM_COMMAND, IDOK); });
    ASSERT_TRUE(ausgabe.Edit(&m_frame));
    EXPECT_FALSE(ausgabe.m_euUstAnderesLand);
}

// An expense account turned into a finance account keeps the opening
// balance typed; turned back it stores 0.
TEST_F(KontoDialogsTest, OpeningBalanceOnlyForFinanceAccounts)
{
    EXPECT_TRUE(EditStored(m_versicherung, [](CDialog& d) {
        ChooseEntry(d, IDC_KONTO_ART, 0);
        EXPECT_TRUE(Visible(d, IDC_KONTO_SALDO));
        TypeInto(d, IDC_KONTO_SALDO, "150,5");
        FocusTo(d, IDC_KONTO_NAME);
        EXPECT_EQ(Text(d, IDC_KONTO_SALDO).Left(6), "150,50");
        d.PostMessage(WM_COMMAND, IDOK);
    }));
    EXPECT_EQ(Load(m_versicherung).m_anfangsbestand, 15050);
    EXPECT_TRUE(EditStored(m_versicherung, [](CDialog& d) {
        ChooseEntry(d, IDC_KONTO_ART, 2);
        d.PostMessage(WM_COMMAND, IDOK);
    }));
    EXPECT_EQ(Load(m_versicherung).m_anfangsbestand, 0);
}

// ---- export options -----------------------------------------------------------------------

// The replacement number counts only while "replace" is ticked; "Erweitert..."
// keeps the options until the account dialog's OK.
TEST_F(KontoDialogsTest, ExportOptions)
{
    CKonto k = Load(m_erloese);
    TestDriver::PushDialogAnswer([](CDialog& d) {
        EXPECT_NE(Text(d, IDC_EXPORT_KONTO).Find(Cp("8400 Erlöse")), -1);
        EXPECT_FALSE(Enabled(d, IDC_EXPORT_NEUE_NUMMER));
        ClickItem(d, IDC_EXPORT_ERSETZEN);
        EXPECT_TRUE(Enabled(d, IDC_EXPORT_NEUE_NUMMER));
        TypeInto(d, IDC_EXPORT_NEUE_NUMMER, "8401");
        ClickItem(d, IDC_EXPORT_SAMMELN);
        ExpectDialogPicture(RenderedPng(&d, "konto_export.png"), d);
        d.PostMessage(WM_COMMAND, IDOK);
    });
    ASSERT_TRUE(k.EditExportOptions(&m_frame));
    EXPECT_TRUE(k.m_ersetzen);
    EXPECT_TRUE(k.m_zusammenfassen);
    EXPECT_EQ(k.m_ersatzNummer, 8401);

    TestDriver::PushDialogAnswer([](CDialog& d) {
        EXPECT_EQ(Text(d, IDC_EXPORT_NEUE_NUMMER), "8401");
        ClickItem(d, IDC_EXPORT_ERSETZEN);
        d.PostMessage(WM_COMMAND, IDOK);
    });
    ASSERT_TRUE(k.EditExportOptions(&m_frame));
    EXPECT_FALSE(k.m_ersetzen);
    EXPECT_EQ(k.m_ersatzNummer, 0);

    // Through the account dialog: Cancel there drops the options.
    TestDriver::PushDialogAnswer([](CDialog& d) {
        TestDriver::PushDialogAnswer([](CDialog& e) {
            ClickItem(e, IDC_EXPORT_AUTOMATIK);
            e.PostMessage(WM_COMMAND, IDOK);
        });
        ClickItem(d, IDC_KONTO_ERWEITERT);
        d.PostMessage(WM_COMMAND, IDCANCEL);
    });
    EXPECT_FALSE(k.Edit(&m_frame));
    EXPECT_FALSE(k.m_datevAutomatik);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// ---- opening balance ------------------------------------------------------------------------

// The cash account refuses a negative balance (message 521) and takes 0;
// a bank account takes -0,01. Earlier bookings show the period's balance,
// which follows the typed balance.
TEST_F(KontoDialogsTest, OpeningBalance)
{
    InitDesignTable(false, 6);   // the dark purple scheme
    SaldoDlg kasse(&m_frame);
    kasse.m_konto = 1000;
    kasse.m_anfangsbestand = 5000;
    TestDriver::PushDialogAnswer([this](CDialog& d) {
        EXPECT_FALSE(Visible(d, IDC_SALDO_PERIODE));
        TypeInto(d, IDC_SALDO_BETRAG, "-0,01");
        d.PostMessage(WM_COMMAND, IDOK);
        ASSERT_TRUE(WaitForMessages(1));
        EXPECT_TRUE(Says(0, 521));
        EXPECT_EQ(m_styles[0], 48u);
        TypeInto(d, IDC_SALDO_BETRAG, "0");
        d.PostMessage(WM_COMMAND, IDOK);
    });
    ASSERT_EQ(kasse.DoModal(), IDOK);
    EXPECT_EQ(kasse.m_anfangsbestand, 0);

    SaldoDlg bank(&m_frame);
    bank.m_konto = 1200;
    bank.m_datum = CDatum(5, 1, 2025);
    bank.m_periodeDatum = CDatum(31, 3, 2025);
    bank.m_buchungenVorher = 10000;
    bank.m_anfangsbestand = 2000;
    TestDriver::PushDialogAnswer([](CDialog& d) {
        EXPECT_NE(Text(d, IDC_SALDO_KONTO).Find("1200 Bank"), -1);
        EXPECT_EQ(Text(d, IDC_SALDO_LABEL), "Saldo am 05.01.2025:");
        EXPECT_EQ(Text(d, IDC_SALDO_PERIODE_LABEL), "Saldo am 31.03.2025:");
        EXPECT_TRUE(Visible(d, IDC_SALDO_PERIODE));
        EXPECT_NE(Text(d, IDC_SALDO_PERIODE).Find("120,00"), -1);
        TypeInto(d, IDC_SALDO_BETRAG, "-0,01");
        FocusTo(d, IDOK);
        EXPECT_NE(Text(d, IDC_SALDO_PERIODE).Find("99,99"), -1);
        FocusTo(d, IDC_SALDO_BETRAG);
        const QImage picture = RenderedPng(&d, "saldo_dunkel.png");
        ExpectPanelDialogPicture(picture, d);
        EXPECT_EQ(EditColour(picture, d, IDC_SALDO_BETRAG), ToQColor(GetDesignColor(63)));
        d.PostMessage(WM_COMMAND, IDOK);
    });
    ASSERT_EQ(bank.DoModal(), IDOK);
    EXPECT_EQ(bank.m_anfangsbestand, -1);
    InitDesignTable(false, 5);
}

// ---- choosers -------------------------------------------------------------------------------

// "Bank 1200" names 1200 by its last word; a text without a known account
// is refused with message 430. Without the cash account it is not offered.
TEST_F(KontoDialogsTest, SelectKonto)
{
    CSelectKontoDlg dlg(&m_frame);
    dlg.m_mitKasse = 0;
    TestDriver::PushDialogAnswer([this](CDialog& d) {
        CComboBox* combo = Combo(d, IDC_SELECT_KONTO);
        EXPECT_EQ(combo->GetCount(), 2);   // 1200 and 1800
        for (int i = 0; i < combo->GetCount(); ++i)
            EXPECT_EQ(combo->GetLBText(i).Find("Kasse"), -1);
        d.GotoDlgCtrl(combo);
        TestDriver::TypeText(nullptr, "Nirgendwo");
        d.PostMessage(WM_COMMAND, IDOK);
        ASSERT_TRUE(WaitForMessages(1));
        EXPECT_TRUE(Says(0, 430));
        ExpectDialogPicture(RenderedPng(&d, "konto_waehlen.png"), d);
        combo->SetWindowText("Bank 1200");
        d.PostMessage(WM_COMMAND, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_result, 1200);
}

// The popup offers the chosen kinds of account; its title gives 0, a
// cancelled popup false; more than 20 accounts go through the dialog.
TEST_F(KontoDialogsTest, KontoAuswahlPopup)
{
    int32_t nummer = -5;
    TestDriver::PushPopupMenuChoice(Cp("8400 Erlöse"));
    ASSERT_TRUE(ShowKontoAuswahl(nummer, &m_frame, FALSE, FALSE, 0, 0, 10, 10));
    EXPECT_EQ(nummer, 8400);
    TestDriver::PushPopupMenuChoice("Finanzkonto");
    ASSERT_TRUE(ShowKontoAuswahl(nummer, &m_frame, FALSE, TRUE, 4112, 0, 10, 10));
    EXPECT_EQ(nummer, 0);
    TestDriver::PushPopupMenuAnswer(0);
    EXPECT_FALSE(ShowKontoAuswahl(nummer, &m_frame, TRUE, TRUE, 0, 0, 10, 10));
    EXPECT_EQ(nummer, 0);

    for (int32_t n = 1300; n < 1320; ++n)
        AddKonto(n, CKonto::ART_FINANZ, "Konto");
    ASSERT_TRUE(GetKontenVerzeichnis().Reload());
    TestDriver::PushPopupMenuChoice(Cp("Konto wählen..."));
    TestDriver::PushDialogAnswer([](CDialog& d) {
        Combo(d, IDC_SELECT_KONTO)->SetWindowText("1310");
        d.PostMessage(WM_COMMAND, IDOK);
    });
    ASSERT_TRUE(ShowKontoAuswahl(nummer, &m_frame, TRUE, TRUE, 4112, 0, 10, 10));
    EXPECT_EQ(nummer, 1310);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// Opened on "Ausgaben", a new account made income switches to "Einnahmen"
// and is selected; OK takes the selected account; without a selection OK
// is disabled.
TEST_F(KontoDialogsTest, KontenAuswahl)
{
    CKontenAuswahlDlg::TabFilter() = 3;
    CKontenAuswahlDlg dlg(&m_frame);
    TestDriver::PushDialogAnswer([](CDialog& d) {
        auto* list = dynamic_cast<CNewListCtrl3*>(d.GetDlgItem(IDC_AUSWAHL_LIST));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetItemCount(), 3);   // the three expense accounts
        EXPECT_FALSE(Enabled(d, IDOK));
        TestDriver::PushDialogAnswer([](CDialog& e) {
            EXPECT_EQ(Combo(e, IDC_KONTO_ART)->GetCurSel(), 2);
            TypeInto(e, IDC_KONTO_NUMMER, "8500");
            TypeInto(e, IDC_KONTO_NAME, "Provisionen");
            ChooseEntry(e, IDC_KONTO_ART, 1);
            e.PostMessage(WM_COMMAND, IDOK);
        });
        ClickItem(d, IDC_AUSWAHL_NEU);
        EXPECT_EQ(CKontenAuswahlDlg::TabFilter(), 2);
        EXPECT_EQ(dynamic_cast<CMyTabCtrl*>(d.GetDlgItem(IDC_AUSWAHL_TABS))->m_selected, 2);
        EXPECT_EQ(list->GetItemCount(), 2);
        const int row = list->GetNextSelected(nullptr);
        ASSERT_GE(row, 0);
        EXPECT_EQ(list->GetItemText(row, 1), "Provisionen");
        EXPECT_TRUE(TestDriver::WaitUntil([&d] { return Enabled(d, IDOK); }));
        const QImage picture = RenderedPng(&d, "konten_auswahl.png");
        ExpectDialogPicture(picture, d);
        d.PostMessage(WM_COMMAND, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_result, 8500);
    EXPECT_EQ(GetKontenVerzeichnis().Get(8500).m_bezeichnung, "Provisionen");
    int found = 0;
    CKonto k;
    while (k.ReadNext())
        found += k.m_nummer == 8500 && k.m_art == CKonto::ART_EINNAHME ? 1 : 0;
    EXPECT_EQ(found, 1);
    CKontenAuswahlDlg::TabFilter() = 0;
}

// A column of the chooser the user widened stays wider the next time: the
// widths go to "ListWidth5" (with the VAT column) when the chooser closes.
// They once went out empty, and the chooser opened with its defaults.
TEST_F(KontoDialogsTest, KontenAuswahlKeepsTheWidenedColumn)
{
    CStammdaten().WriteLocal("ListWidth5", "");
    CKontenAuswahlDlg dlg(&m_frame);
    ASSERT_EQ(dlg.m_ustAn, 1);
    TestDriver::PushDialogAnswer([](CDialog& d) {
        auto* list = dynamic_cast<CNewListCtrl3*>(d.GetDlgItem(IDC_AUSWAHL_LIST));
        ASSERT_NE(list, nullptr);
        CHeaderCtrl* header = list->GetHeaderCtrl();
        CRect name;
        ASSERT_TRUE(header->GetItemRect(1, &name));
        QWidget* hw = header->GetWidget();
        const auto mouse = [hw](QEvent::Type t, int at, Qt::MouseButtons b) {
            QMouseEvent e(t, QPointF(at, 5), hw->mapToGlobal(QPointF(at, 5)), Qt::LeftButton, b, Qt::NoModifier);
            QApplication::sendEvent(hw, &e);
        };
        mouse(QEvent::MouseButtonPress, name.right - 1, Qt::LeftButton);
        mouse(QEvent::MouseMove, name.right + 80, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, name.right + 80, Qt::NoButton);
        EXPECT_TRUE(list->IsUserResized());
        d.PostMessage(WM_COMMAND, IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    CArray<int> widths, none;
    CStammdaten().GetListWidths(5, widths, none);
    ASSERT_EQ(widths.GetSize(), 4);
    EXPECT_GT(widths[1], 20);   // the name, wider than its default
}

// The excluded account is shown unticked; "Alle wählen" and OK give an
// empty list, "Alle abwählen" every account.
TEST_F(KontoDialogsTest, KontenWaehlen)
{
    CKontenWaehlenDlg dlg(&m_frame);
    dlg.m_titel = "Einnahmen";
    dlg.m_ausgeschlossen.Add(8400);
    TestDriver::PushDialogAnswer([](CDialog& d) {
        auto* list = dynamic_cast<CNewListCtrl3*>(d.GetDlgItem(IDC_WAEHLEN_LIST));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->GetItemCount(), 7);
        for (int row = 0; row < list->GetItemCount(); ++row)
            EXPECT_EQ(list->GetCheck(row), list->GetItemData(row) == 8400 ? 0 : 1) << row;
        EXPECT_EQ(Text(d, IDC_WAEHLEN_HEAD), "<h1><blue>Einnahmen");
        ExpectPanelDialogPicture(RenderedPng(&d, "konten_waehlen.png"), d);
        ClickItem(d, IDC_WAEHLEN_ALLE);
        d.PostMessage(WM_COMMAND, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_ausgeschlossen.GetSize(), 0);

    TestDriver::PushDialogAnswer([](CDialog& d) {
        ClickItem(d, IDC_WAEHLEN_KEINE);
        d.PostMessage(WM_COMMAND, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_ausgeschlossen.GetSize(), 7);
}

}  // namespace

namespace {

// The symbol choice: OK without a row asks for one and stays open, Cancel
// keeps the symbol; a preselected symbol is the selected row.
TEST_F(KontoDialogsTest, SymbolChoice)
{
    int32_t symbol = -1;
    TestDriver::PushDialogAnswer([this](CDialog& d) {
        d.PostMessage(WM_COMMAND, IDOK);
        ASSERT_TRUE(WaitForMessages(1));
        EXPECT_TRUE(Says(0, 29077));
        d.PostMessage(WM_COMMAND, IDCANCEL);
    });
    EXPECT_FALSE(ChooseSymbol(symbol, &m_frame));
    EXPECT_EQ(symbol, -1);

    symbol = 12;
    TestDriver::PushDialogAnswer([](CDialog& d) {
        auto* list = dynamic_cast<CNewListCtrl3*>(d.GetDlgItem(IDC_SYMBOL_LIST));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetNextSelected(nullptr), 12);
        d.PostMessage(WM_COMMAND, IDOK);
    });
    EXPECT_TRUE(ChooseSymbol(symbol, &m_frame));
    EXPECT_EQ(symbol, 12);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

}  // namespace

namespace {

// The export options of all accounts: a double click edits the row's
// account, which is saved at once and shown with its replacement number.
TEST_F(KontoDialogsTest, ExportOptionList)
{
    CExportOptionDlg dlg(&m_frame);
    TestDriver::PushDialogAnswer([this](CDialog& d) {
        auto* list = dynamic_cast<CNewListCtrl3*>(d.GetDlgItem(IDC_EXPORTOPT_LIST));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->GetItemCount(), 7);
        const int row = list->FindItemData(m_erloese);
        ASSERT_GE(row, 0);
        EXPECT_EQ(list->GetItemText(row, 0), Cp("8400 Erlöse"));
        EXPECT_EQ(list->GetItemText(row, 3), "8400");
        TestDriver::PushDialogAnswer([](CDialog& e) {
            ClickItem(e, IDC_EXPORT_ERSETZEN);
            TypeInto(e, IDC_EXPORT_NEUE_NUMMER, "8410");
            ClickItem(e, IDC_EXPORT_AUTOMATIK);
            e.PostMessage(WM_COMMAND, IDOK);
        });
        CRect r;
        list->GetItemRect(row, &r, LVIR_BOUNDS);
        TestDriver::DoubleClickAt(list, r.CenterPoint());
        EXPECT_TRUE(TestDriver::WaitUntil([list, row] { return list->GetItemText(row, 3) == "8410"; }));
        EXPECT_EQ(list->GetCellText(row, 2), "<green>Autom.");
        EXPECT_EQ(list->GetCellText(row, 3), "<red>8410");
        ExpectPanelDialogPicture(RenderedPng(&d, "export_optionen.png"), d);
        d.PostMessage(WM_COMMAND, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_changed, 1);
    const CKonto k = Load(m_erloese);
    EXPECT_TRUE(k.m_ersetzen);
    EXPECT_TRUE(k.m_datevAutomatik);
    EXPECT_EQ(k.m_ersatzNummer, 8410);
}

}  // namespace

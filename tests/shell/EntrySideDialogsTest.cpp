// The booking entry's side dialogs driven as a user would: the split total
// and remainder, the partner's VAT id and a receipt number already in use,
// each checked in what its caller gets and, through the entry checks, in
// the bookings stored in the data file.
#include "PostedMessages.h"
#include "RenderedPicture.h"
#include "ShellFixture.h"

#include <QDir>

#include "cashbook/BelegDoppeltDlg.h"
#include "cashbook/Belegnummern.h"
#include "cashbook/BuchungFragen.h"
#include "cashbook/EingabePruefung.h"
#include "cashbook/SplittenDlg.h"
#include "cashbook/UstIDDlg.h"
#include "foundation/Money.h"
#include "foundation/Translate.h"
#include "store/KontenVerzeichnis.h"
#include "store/Konto.h"
#include "store/OptionItem.h"
#include "resources/resource.h"

namespace {

bool SideItemVisible(CDialog& d, int id) { return d.GetDlgItem(id)->IsWindowVisible() != FALSE; }
bool SideItemEnabled(CDialog& d, int id) { return d.GetDlgItem(id)->IsWindowEnabled() != FALSE; }
CString SideItemText(CDialog& d, int id) { return d.GetDlgItem(id)->GetWindowTextString(); }

/// Types \p text into the edit \p id, replacing what it held.
void TypeIntoSide(CDialog& d, int id, const char* text)
{
    CWnd* edit = d.GetDlgItem(id);
    d.GotoDlgCtrl(edit);
    edit->SendMessage(EM_SETSEL, 0, -1);
    TestDriver::PressKey(VK_DELETE);
    TestDriver::TypeText(edit, Cp(text));
}

/// Clicks a button or link of the dialog.
void ClickSideItem(CDialog& d, int id)
{
    TestDriver::Click(d.GetDlgItem(id));
    EXPECT_TRUE(WaitForPostedMessages());
}

/// The number of pixels inside control \p id of \p picture whose red
/// clearly outweighs green and blue: red text or a red heading.
int RedPixels(const QImage& picture, CDialog& d, int id)
{
    CWnd* control = d.GetDlgItem(id);
    CRect r;
    control->GetClientRect(&r);
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const QColor c = ColourAt(picture, &d, control, CPoint(x, y));
            n += c.isValid() && c.red() > 140 && c.red() > 2 * c.green() && c.red() > 2 * c.blue() ? 1 : 0;
        }
    return n;
}

/// The entry's questions answered by the real dialogs, as the entry dialog does.
class DialogFragen : public CBuchungFragen
{
public:
    explicit DialogFragen(CWnd* parent) : m_parent(parent) {}
    bool EditKonto(CKonto&) override { return false; }
    bool AskFestschreiben(const CDatum&) override { return true; }
    bool HasNoOpenUmsaetzeUntil(const CDatum&) override { return true; }
    int AskBelegDoppelt(int32_t) override { return RunBelegDoppeltDlg(m_parent); }
    bool AskUstId(int32_t konto, CString& id) override { return RunUstIDDlg(m_parent, konto, id); }

private:
    CWnd* m_parent;
};

class EntrySideDialogsTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SetHtmlMessageHandler([this](const CString& html, const CString&, UINT style, int autoClose) {
            m_messages.push_back(html);
            m_styles.push_back(style);
            m_autoClose.push_back(autoClose);
            return m_answer;
        });
        GetWaehrung("EUR");
        AddKonten();
        QDir().mkpath(QStringLiteral("png"));
    }
    void TearDown() override
    {
        InitDesignTable(false, 5);
        GetKontenVerzeichnis().RemoveAll();
        ShellTest::TearDown();
    }

    /// The cash account, an income and an expense account, each also tax-free EU.
    void AddKonten()
    {
        ASSERT_TRUE(GetOptionTable().SetInt(OPT_KASSENKONTO, 1000));
        AddKonto(1000, CKonto::ART_FINANZ, "Kasse");
        AddKonto(8400, CKonto::ART_EINNAHME, "Erlöse");
        AddKonto(4400, CKonto::ART_AUSGABE, "Wareneingang");
        AddKonto(8125, CKonto::ART_EINNAHME, "EU-Lieferung", true);
        AddKonto(4125, CKonto::ART_AUSGABE, "EU-Erwerb", true);
        ASSERT_TRUE(GetKontenVerzeichnis().Reload());
    }
    void AddKonto(int32_t nummer, int32_t art, const char* name, bool euSteuerfrei = false)
    {
        CKonto k;
        k.m_nummer = nummer;
        k.m_art = art;
        k.m_bezeichnung = Cp(name);
        k.m_euSteuerfrei = euSteuerfrei ? 1 : 0;
        EXPECT_TRUE(GetMainStore().InsertRecord(k, true));
    }
    /// Stores a cash booking of \p betrag on \p konto with receipt \p beleg.
    DWORD Save(int32_t konto, int32_t betrag, int32_t satz, int32_t beleg, const CString& text = "")
    {
        CBuchung b;
        b.m_datum = CDatum(10, 6, 2024);
        b.m_finanzkonto = 1000;
        b.m_gegenkonto = konto;
        b.m_betrag = betrag;
        b.m_ustSatz = satz;
        b.m_belegnummer = beleg;
        b.m_text = text;
        EXPECT_TRUE(GetMainStore().InsertRecord(b, true));
        return b.GetId();
    }
    CBuchung Load(DWORD id)
    {
        CBuchung b;
        EXPECT_TRUE(GetMainStore().LoadRecord(b, id));
        return b;
    }
    /// Runs the entry checks on \p e with the real dialogs answering.
    bool Check(CBuchungEingabe& e)
    {
        DialogFragen fragen(&m_frame);
        CEingabePruefung check(e, fragen);
        const bool ok = check.Run();
        m_focus = check.GetFocus();
        return ok;
    }
    /// A valid cash booking on 10.06.2024 to account \p konto.
    static CBuchungEingabe Eingabe(const char* konto, int32_t betrag, BOOL ausgabe, const char* text = "Verkauf")
    {
        CBuchungEingabe e;
        e.m_datum = CDatum(10, 6, 2024);
        e.m_finanzkonto = 1000;
        e.m_kontoText = konto;
        e.m_text = text;
        e.m_betrag = betrag;
        e.m_ausgabe = ausgabe;
        return e;
    }
    bool WaitForMessages(size_t n)
    {
        return TestDriver::WaitUntil([this, n] { return m_messages.size() >= n; });
    }

    int m_focus = 0;
    std::vector<UINT> m_styles;
    std::vector<int> m_autoClose;
};

// ---- splitting ------------------------------------------------------------------------------

// Starting a split: the entry's amount is proposed; OK gives the total as
// the remainder, 0 starts nothing, a negative total is refused with message
// 281 and the dialog stays open, Cancel changes nothing.
TEST_F(EntrySideDialogsTest, SplitStart)
{
    struct Case {
        const char* typed;
        int finish;        // IDOK, IDCANCEL or VK_RETURN
        bool result;
        int32_t rest;
    };
    const Case kCases[] = {
        {"120,00", IDOK, true, 12000},      // the total starts the split
        {"1.234,5", VK_RETURN, true, 123450},   // Enter, grouping read
        {"0", IDOK, true, 0},               // a total of 0 starts nothing
        {"80,00", IDCANCEL, false, 0},      // Cancel: nothing changes
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.typed);
        TestDriver::PushDialogAnswer([&c](CDialog& d) {
            EXPECT_EQ(SideItemText(d, IDC_SPLITTEN_BETRAG), Cp("50,00 EUR"));
            EXPECT_TRUE(SideItemVisible(d, IDOK));
            EXPECT_FALSE(SideItemVisible(d, IDC_SPLITTEN_BEENDEN));
            EXPECT_FALSE(SideItemVisible(d, IDC_SPLITTEN_REST));
            EXPECT_EQ(SideItemText(d, IDCANCEL), "Abbrechen");
            TypeIntoSide(d, IDC_SPLITTEN_BETRAG, c.typed);
            if (c.finish == VK_RETURN)
                TestDriver::PressKey(VK_RETURN, false, false, false, &d);
            else
                d.PostMessage(WM_COMMAND, WPARAM(c.finish));
        });
        int32_t rest = 0;
        EXPECT_EQ(RunSplittenDlg(&m_frame, -5000, rest), c.result);
        EXPECT_EQ(rest, c.rest);
        EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    }

    // A negative total: message 281 (information), the dialog stays open.
    // Leaving the total shows it read and normalised; the help panel keeps
    // the dialog's text while the total has the focus.
    TestDriver::PushDialogAnswer([this](CDialog& d) {
        auto& nd = dynamic_cast<CNewDialog&>(d);
        TypeIntoSide(d, IDC_SPLITTEN_BETRAG, "-10");
        ASSERT_TRUE(WaitForPostedMessages());
        EXPECT_NE(nd.m_helpCtrl.GetWindowTextString().Find("<h1>Splitten</h1>"), -1);
        d.GotoDlgCtrl(d.GetDlgItem(IDCANCEL));
        ASSERT_TRUE(WaitForPostedMessages());
        EXPECT_EQ(SideItemText(d, IDC_SPLITTEN_BETRAG), Cp("-10,00 EUR"));
        d.PostMessage(WM_COMMAND, IDOK);
        ASSERT_TRUE(WaitForMessages(1));
        EXPECT_EQ(m_messages[0], LoadStringId(281));
        EXPECT_EQ(m_styles[0], UINT(MB_ICONINFORMATION));
        EXPECT_EQ(m_autoClose[0], 0);
        ASSERT_TRUE(WaitForPostedMessages());
        EXPECT_TRUE(d.IsWindowVisible());
        TypeIntoSide(d, IDC_SPLITTEN_BETRAG, "10,00");
        d.PostMessage(WM_COMMAND, IDOK);
    });
    int32_t rest = 0;
    EXPECT_TRUE(RunSplittenDlg(&m_frame, 5000, rest));
    EXPECT_EQ(rest, 1000);
    EXPECT_EQ(m_messages.size(), 1u);
}

// While a split runs: the remainder read-only, no OK, the link and
// "Schliessen"; the link ends the split, "Schliessen" and Enter change nothing.
TEST_F(EntrySideDialogsTest, SplitRunning)
{
    struct Case {
        int action;   // IDC_SPLITTEN_BEENDEN, IDCANCEL or VK_RETURN
        bool result;
        int32_t rest;
    };
    const Case kCases[] = {
        {IDC_SPLITTEN_BEENDEN, true, 0},   // "Splitten beenden"
        {IDCANCEL, false, 7000},           // "Schliessen"
        {VK_RETURN, false, 7000},          // Enter takes nothing without OK
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.action);
        TestDriver::PushDialogAnswer([&c](CDialog& d) {
            EXPECT_FALSE(SideItemVisible(d, IDOK));
            EXPECT_FALSE(SideItemVisible(d, IDC_SPLITTEN_BETRAG));
            EXPECT_FALSE(SideItemVisible(d, IDC_SPLITTEN_BETRAG_LABEL));
            EXPECT_TRUE(SideItemVisible(d, IDC_SPLITTEN_REST_LABEL));
            EXPECT_TRUE(SideItemVisible(d, IDC_SPLITTEN_REST));
            EXPECT_TRUE(SideItemVisible(d, IDC_SPLITTEN_BEENDEN));
            EXPECT_EQ(SideItemText(d, IDC_SPLITTEN_REST), Cp("<b>70,00 EUR"));
            EXPECT_EQ(SideItemText(d, IDCANCEL), "Schliessen");
            if (c.action == VK_RETURN)
                TestDriver::PressKey(VK_RETURN, false, false, false, &d);
            else
                ClickSideItem(d, c.action);
        });
        int32_t rest = 7000;
        EXPECT_EQ(RunSplittenDlg(&m_frame, 5000, rest), c.result);
        EXPECT_EQ(rest, c.rest);
        EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    }
}

// A receipt of 120,00 split into 50,00 at 19 % and 70,00 at 7 %: the
// entry's 50,00 becomes the total, each saved part lowers the remainder that
// the dialog shows, and the stored parts add up to the total with their VAT.
TEST_F(EntrySideDialogsTest, SplitPartsAddUpToTheTotal)
{
    int32_t rest = 0;
    TestDriver::PushDialogAnswer([](CDialog& d) {
        TypeIntoSide(d, IDC_SPLITTEN_BETRAG, "120,00");
        d.PostMessage(WM_COMMAND, IDOK);
    });
    ASSERT_TRUE(RunSplittenDlg(&m_frame, 5000, rest));
    ASSERT_EQ(rest, 12000);

    struct Part {
        int32_t betrag, satz, restAfter, netto, ust;
    };
    const Part kParts[] = {{-5000, 1900, 7000, -4202, -798},
                           {-7000, 700, 0, -6542, -458}};
    std::vector<DWORD> ids;
    for (const Part& p : kParts) {
        ids.push_back(Save(4400, p.betrag, p.satz, 12, "Einkauf"));
        rest = ReduceSplitRest(rest, p.betrag);
        EXPECT_EQ(rest, p.restAfter);
        if (rest == 0)
            break;
        TestDriver::PushDialogAnswer([](CDialog& d) {
            EXPECT_EQ(SideItemText(d, IDC_SPLITTEN_REST), Cp("<b>70,00 EUR"));
            d.PostMessage(WM_COMMAND, IDCANCEL);
        });
        EXPECT_FALSE(RunSplittenDlg(&m_frame, 7000, rest));
    }
    ASSERT_EQ(ids.size(), 2u);
    int32_t summe = 0;
    for (size_t i = 0; i < ids.size(); ++i) {
        CBuchungInfo info;
        Load(ids[i]).GetInfo(0, info);
        EXPECT_EQ(info.m_brutto, kParts[i].betrag);
        EXPECT_EQ(info.m_netto, kParts[i].netto);
        EXPECT_EQ(info.m_ust, kParts[i].ust);
        EXPECT_EQ(info.m_netto + info.m_ust, info.m_brutto);
        EXPECT_EQ(info.m_belegnummer, 12);
        summe -= info.m_brutto;
    }
    EXPECT_EQ(summe, 12000);
}

// The remainder after a saved part: either sign counts, never below 0.
TEST_F(EntrySideDialogsTest, ReduceSplitRest)
{
    struct Case { int32_t rest, betrag, want; };
    const Case kCases[] = {{12000, -5000, 7000}, {12000, 5000, 7000},
                           {7000, -9000, 0},     // a larger part ends the split
                           {100, INT32_MIN, 0}}; // no overflow
    for (const Case& c : kCases)
        EXPECT_EQ(ReduceSplitRest(c.rest, c.betrag), c.want) << c.rest << " " << c.betrag;
}

// ---- VAT id ---------------------------------------------------------------------------------

// The question names the booking's side; "Übernehmen" is enabled by the
// first character and takes at most 15; "Keine ID eintragen" gives no id
// even with a typed one; Cancel gives nothing.
TEST_F(EntrySideDialogsTest, UstId)
{
    struct Case {
        int32_t konto;
        UINT textId;       // 0: the template's text
        const char* typed;
        int button;
        bool result;
        const char* id;
    };
    const Case kCases[] = {
        {8125, 0, "DE123456789", IDOK, true, "DE123456789"},
        {4125, 398, "ATU12345678901234567", IDOK, true, "ATU123456789012"},   // cut at 15
        {8125, 0, " FR12345 ", IDOK, true, "FR12345"},                      // trimmed
        {4125, 398, "DE999", IDC_USTID_KEINE, true, ""},
        {9999, 0, "DE999", IDCANCEL, false, "unchanged"},                   // unknown account: kind 0
    };
    CString sollText = "Sie haben eine steuerfreie EU-Buchung eingegeben.";
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.typed);
        TestDriver::PushDialogAnswer([&c, &sollText](CDialog& d) {
            const CString text = SideItemText(d, IDC_USTID_TEXT);
            if (c.textId)
                EXPECT_EQ(text, LoadStringId(c.textId));
            else
                EXPECT_EQ(text.Left(sollText.GetLength()), sollText);
            EXPECT_FALSE(SideItemEnabled(d, IDOK));
            TypeIntoSide(d, IDC_USTID_EDIT, c.typed);
            EXPECT_TRUE(SideItemEnabled(d, IDOK));
            EXPECT_LE(SideItemText(d, IDC_USTID_EDIT).GetLength(), CUstIDDlg::kMaxLaenge);
            ClickSideItem(d, c.button);
        });
        CString id = "unchanged";
        EXPECT_EQ(RunUstIDDlg(&m_frame, c.konto, id), c.result);
        EXPECT_EQ(id, c.id);
        EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    }

    // Enter with an empty field takes nothing; emptying the field disables OK again.
    TestDriver::PushDialogAnswer([](CDialog& d) {
        TypeIntoSide(d, IDC_USTID_EDIT, "D");
        EXPECT_TRUE(SideItemEnabled(d, IDOK));
        TypeIntoSide(d, IDC_USTID_EDIT, "");
        EXPECT_FALSE(SideItemEnabled(d, IDOK));
        d.SendMessage(WM_COMMAND, IDOK);
        EXPECT_TRUE(d.IsWindowVisible());
        d.PostMessage(WM_COMMAND, IDCANCEL);
    });
    CString id;
    EXPECT_FALSE(RunUstIDDlg(&m_frame, 8125, id));
}

// Through the entry checks: the id becomes an "ID:" line of the stored
// text, "Keine ID eintragen" leaves the text, Cancel keeps the entry open.
TEST_F(EntrySideDialogsTest, UstIdInTheStoredText)
{
    struct Case {
        const char* konto;
        const char* text;
        int button;
        bool ok;
        const char* stored;
    };
    const Case kCases[] = {
        {"8125", "Lieferung", IDOK, true, "Lieferung\r\nID:DE123456789"},
        {"8125", "", IDOK, true, "ID:DE123456789"},          // no line break before
        {"4125", "Einkauf", IDC_USTID_KEINE, true, "Einkauf"},
        {"8125", "Lieferung", IDCANCEL, false, ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        TestDriver::PushDialogAnswer([&c](CDialog& d) {
            TypeIntoSide(d, IDC_USTID_EDIT, "DE123456789");
            ClickSideItem(d, c.button);
        });
        CBuchungEingabe e = Eingabe(c.konto, 10000, c.konto[0] == '4', c.text);
        ASSERT_EQ(Check(e), c.ok);
        if (!c.ok)
            continue;
        const CBuchung b = Load(Save(e.m_gegenkonto, e.m_ausgabe ? -e.m_betrag : e.m_betrag, 0, 0, e.m_text));
        EXPECT_EQ(b.m_text, c.stored);
        EXPECT_EQ(GetUstIdFromText(b.m_text), CString(c.button == IDOK ? "DE123456789" : ""));
    }
}

// ---- receipt number in use ------------------------------------------------------------------

// The three answers, by click and by Enter on the default button.
TEST_F(EntrySideDialogsTest, BelegDoppeltAnswers)
{
    struct Case { int button; int want; };
    const Case kCases[] = {{IDOK, CBuchungFragen::kDoppeltVerwenden},
                           {VK_RETURN, CBuchungFragen::kDoppeltVerwenden},
                           {IDC_BELEG_DOPPELT_ERHOEHEN, CBuchungFragen::kNachfolgendeErhoehen},
                           {IDCANCEL, CBuchungFragen::kAbbrechen}};
    for (const Case& c : kCases) {
        TestDriver::PushDialogAnswer([&c](CDialog& d) {
            if (c.button == VK_RETURN)
                TestDriver::PressKey(VK_RETURN, false, false, false, &d);
            else
                ClickSideItem(d, c.button);
        });
        EXPECT_EQ(RunBelegDoppeltDlg(&m_frame), c.want) << c.button;
        EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    }
}

// Through the entry checks on receipt 7, already used (and 8 after it):
// "Doppelt verwenden" stores 7 twice, "Nachfolgende erhöhen" moves the
// following numbers up after the save, Cancel keeps the entry open on the
// receipt number; while a split runs nothing is asked.
TEST_F(EntrySideDialogsTest, BelegDoppeltInTheStoredBookings)
{
    struct Case {
        int button;
        int32_t splitRest;
        bool ok;
        int32_t alt7, alt8;   // the earlier bookings' numbers afterwards
    };
    const Case kCases[] = {
        {IDOK, 0, true, 7, 8},
        {IDC_BELEG_DOPPELT_ERHOEHEN, 0, true, 8, 9},
        {IDCANCEL, 0, false, 7, 8},
        {0, 12000, true, 7, 8},   // no question while splitting
    };
    int fall = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.button);
        CString name;
        name.Format("fall%d.tvl", ++fall);
        OpenBook(name);   // each case on a fresh file
        AddKonten();
        const DWORD sieben = Save(8400, 1000, 1900, 7), acht = Save(8400, 1000, 1900, 8);
        if (c.button)
            TestDriver::PushDialogAnswer([&c](CDialog& d) { ClickSideItem(d, c.button); });
        CBuchungEingabe e = Eingabe("8400", 2000, FALSE);
        e.m_belegnummer = 7;
        e.m_splitRest = c.splitRest;
        ASSERT_EQ(Check(e), c.ok);
        EXPECT_EQ(TestDriver::UnansweredCount(), 0);
        if (c.ok) {
            const DWORD neu = Save(8400, 2000, 1900, e.m_belegnummer);
            if (e.m_nachfolgendeErhoehen) {
                EXPECT_EQ(RenumberFollowingBelege(neu), 2);
            }
            EXPECT_EQ(Load(neu).m_belegnummer, 7);
        } else {
            EXPECT_EQ(m_focus, kFeldBeleg);
        }
        EXPECT_EQ(Load(sieben).m_belegnummer, c.alt7);
        EXPECT_EQ(Load(acht).m_belegnummer, c.alt8);
    }
}

// ---- pictures -------------------------------------------------------------------------------

// Each dialog in German, the split dialog also while a split runs and in
// the dark purple scheme: the dialog's own background and frame line, the
// red heading of the duplicate question, the help panel of the split.
TEST_F(EntrySideDialogsTest, Pictures)
{
    struct Case { int scheme; int32_t rest; const char* file; };
    const Case kCases[] = {{5, 0, "png/splitten.png"},
                           {5, 7000, "png/splitten_laufend.png"},
                           {6, 7000, "png/splitten_dunkel.png"}};
    for (const Case& c : kCases) {
        InitDesignTable(false, c.scheme);
        TestDriver::PushDialogAnswer([&c](CDialog& d) {
            auto* nd = dynamic_cast<CNewDialog*>(&d);
            ASSERT_NE(nd, nullptr);
            const QImage picture = RenderedPng(&d, c.file);
            ASSERT_FALSE(picture.isNull());
            EXPECT_EQ(ColourAt(picture, nd, nd, CPoint(1, 1)), ToQColor(DialogBackground(*nd)));
            EXPECT_EQ(ColourAt(picture, nd, nd, CPoint(nd->m_bottomBar.left + 1, nd->m_bottomBar.top)),
                      ToQColor(nd->m_frameColor));
            ASSERT_TRUE(nd->m_helpCtrl.GetSafeHwnd());
            EXPECT_NE(nd->m_helpCtrl.GetWindowTextString().Find("<h1>Splitten</h1>"), -1);
            d.PostMessage(WM_COMMAND, IDCANCEL);
        });
        int32_t rest = c.rest;
        RunSplittenDlg(&m_frame, 5000, rest);
        EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    }
    InitDesignTable(false, 5);

    TestDriver::PushDialogAnswer([](CDialog& d) {
        TypeIntoSide(d, IDC_USTID_EDIT, "DE123456789");
        ExpectDialogPicture(RenderedPng(&d, "png/ustid.png"), d);
        d.PostMessage(WM_COMMAND, IDCANCEL);
    });
    CString id;
    RunUstIDDlg(&m_frame, 4125, id);

    TestDriver::PushDialogAnswer([](CDialog& d) {
        const QImage picture = RenderedPng(&d, "png/beleg_doppelt.png");
        ExpectDialogPicture(picture, d);
        EXPECT_GT(RedPixels(picture, d, IDC_BELEG_DOPPELT_TEXT), 30);
        EXPECT_EQ(RedPixels(picture, d, IDC_BELEG_DOPPELT_ERHOEHEN), 0);
        d.PostMessage(WM_COMMAND, IDCANCEL);
    });
    RunBelegDoppeltDlg(&m_frame);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

}  // namespace

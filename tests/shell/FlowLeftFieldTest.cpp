// User flow: a field that refuses its text - a date, an amount, a VAT rate -
// in each booking dialog: the entry dialog, its split, the series dialog, the
// collective booking of bank transactions and a rule's booking. The refusal
// comes when the field is left with Tab; the focus is back in it with its
// text selected, so the keys typed on at once land there and in no other
// field. Mended, what the dialog stores has the mended value.
#include "EntryFlow.h"
#include "RenderedPicture.h"

#include "banking/Regel.h"
#include "dialogs/UniBoxDlg.h"
#include "foundation/Translate.h"
#include "tests/dialogs/DialogChecks.h"

#include <map>

namespace {

enum class LeftIn { kEntry, kSplit, kSeries, kCollective, kRule };

struct LeftFieldCase {
    LeftIn where;
    int field;
    const char* typed;     // refused when the field is left
    const char* message;   // the refusal's heading (UTF-8)
    const char* mended;    // then typed over it
    int32_t stored;        // what the data file holds then (a date as yyyymmdd)
};

struct LeftFieldSeen {
    int boxesAtTab = -1;     // boxes shown by the Tab that left the field
    CString message;
    bool focusBack = false;
    QColor focusColour;      // inside the field, drawn then
    CString shown;           // the field after the keys typed on
    bool othersKept = false; // no other field changed meanwhile
};

class FlowLeftFieldTest : public EntryFlowTest
{
protected:
    /// The texts of \p d's fields but \p except.
    static std::map<int, CString> OtherFieldTexts(CDialog& d, int except)
    {
        std::map<int, CString> texts;
        for (CWnd* w = d.GetWindow(GW_CHILD); w; w = w->GetWindow(GW_HWNDNEXT)) {
            const int id = w->GetDlgCtrlID();
            if (id != except && (dynamic_cast<CEdit*>(w) || dynamic_cast<CComboBox*>(w)))
                texts[id] = w->GetWindowTextString();
        }
        return texts;
    }
    /// Types the refused text into the case's field of \p d, leaves it with
    /// Tab and types "77" at once, as a person typing on does; notes what
    /// came of it, then types the mended text over the field.
    static void LeaveRefused(CDialog& d, const LeftFieldCase& c, LeftFieldSeen& seen)
    {
        ASSERT_NO_FATAL_FAILURE(TypeInto(d, c.field, c.typed));
        const std::map<int, CString> others = OtherFieldTexts(d, c.field);
        const int before = CountBoxes();
        TestDriver::PressKey(VK_TAB);
        seen.boxesAtTab = CountBoxes() - before;
        TestDriver::PressKey('7');
        TestDriver::PressKey('7');
        TestDriver::ProcessEvents();
        seen.message = LastBox();
        seen.focusBack = FocusId() == c.field;
        // The dialog as the user sees it then, the field to mend focused.
        CString png;
        png.Format("png/left_field_refused_%d_%d.png", int(c.where), c.field);
        const QImage picture = RenderedPng(&d, png);
        CWnd* field = d.GetDlgItem(c.field);
        CRect inside;
        field->GetClientRect(&inside);
        seen.focusColour = ColourAt(picture, &d, field, CPoint(inside.right - 3, inside.CenterPoint().y));
        seen.shown = d.GetDlgItem(c.field)->GetWindowTextString();
        seen.othersKept = OtherFieldTexts(d, c.field) == others;
        ASSERT_NO_FATAL_FAILURE(TypeInto(d, c.field, c.mended));
    }
    static std::vector<CRegel> StoredRegeln()
    {
        std::vector<CRegel> all;
        CRegel r;
        while (r.ReadNext())
            all.push_back(r);
        return all;
    }
    /// Selects rows \p rows of \p list, as Ctrl+clicks would.
    template <class List>
    static void SelectRows(List& list, std::initializer_list<int> rows)
    {
        list.SetFocus();
        list.SelectOnly(*rows.begin());
        for (int r : rows)
            list.SetItemState(r, LVIS_SELECTED, LVIS_SELECTED);
    }
    /// A new cash booking on 8400, the case's field left refused and mended.
    void RunEntry(const LeftFieldCase& c, LeftFieldSeen& seen)
    {
        TestDriver::PushDialogAnswer([&](CDialog& d) {
            ASSERT_TRUE(WaitForFocus(IDC_BE_DATUM));
            ASSERT_NO_FATAL_FAILURE(TypeInto(d, IDC_BE_KONTO, "8400"));
            ASSERT_NO_FATAL_FAILURE(TypeInto(d, IDC_BE_BETRAG, "50,00"));
            if (c.where == LeftIn::kSplit) {
                TestDriver::PushDialogAnswer([&](CDialog& split) {
                    ASSERT_NO_FATAL_FAILURE(LeaveRefused(split, c, seen));
                    TestDriver::PressKey(VK_RETURN);
                });
                d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BE_SPLITTEN, BN_CLICKED),
                              LPARAM(d.GetDlgItem(IDC_BE_SPLITTEN)->GetSafeHwnd()));
                ASSERT_TRUE(WaitForFocus(IDC_BE_DATUM)) << FocusId();
            } else {
                ASSERT_NO_FATAL_FAILURE(LeaveRefused(d, c, seen));
            }
            TestDriver::PushDialogAnswer([](CDialog&) { TestDriver::PressKey(VK_ESCAPE); });
            TestDriver::PressKey(VK_RETURN);
        });
        Book()->SendMessage(WM_COMMAND, ID_BUCHEN_NEU, 0);
    }
    /// Two cash bookings edited together; their common rate left refused.
    void RunSeries(const LeftFieldCase& c, LeftFieldSeen& seen, std::vector<DWORD>& ids)
    {
        for (int32_t betrag : {5000, 3000}) {
            CBuchung b;
            b.Init();
            b.m_datum = GetToday();
            b.m_finanzkonto = m_kasse;
            b.m_gegenkonto = 8400;
            b.m_betrag = betrag;
            b.m_ustSatz = 1900;
            ASSERT_TRUE(GetMainStore().InsertRecord(b, true));
            ids.push_back(b.GetId());
        }
        Book()->FillList();
        ASSERT_GE(RowOf(ids[0]), 0);
        ASSERT_GE(RowOf(ids[1]), 0);
        SelectRows(*Book()->GetList(), {RowOf(ids[0]), RowOf(ids[1])});
        TestDriver::PushDialogAnswer([&](CDialog& d) {
            ASSERT_NO_FATAL_FAILURE(LeaveRefused(d, c, seen));
            TestDriver::PressKey(VK_RETURN);
        });
        Book()->SendMessage(WM_COMMAND, ID_BUCHEN_BEARBEITEN, 0);
    }
    /// Two bank transactions booked together on 4930; the rate left refused.
    void RunCollective(const LeftFieldCase& c, LeftFieldSeen& seen)
    {
        ASSERT_NO_FATAL_FAILURE(OpenBankTransactions(2));
        const size_t before = Buchungen().size();
        TestDriver::PushDialogAnswer([&](CDialog& d) {
            ASSERT_NO_FATAL_FAILURE(TypeInto(d, IDC_SAMMEL_KONTO, "4930"));
            ASSERT_NO_FATAL_FAILURE(LeaveRefused(d, c, seen));
            TestDriver::PressKey(VK_RETURN);
        });
        SelectRows(Banking()->GetList(), {0, 1});
        Banking()->PostMessage(WM_COMMAND, ID_BANKING_BUCHEN, 0);
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return Buchungen().size() == before + 2; }));
    }
    /// A rule made from a bank transaction: name, payer recognised, its
    /// booking on 4930 (split off a fixed amount to 4970 for that field).
    void RunRule(const LeftFieldCase& c, LeftFieldSeen& seen)
    {
        ASSERT_NO_FATAL_FAILURE(OpenBankTransactions(1));
        const size_t before = StoredRegeln().size();
        const auto click = [](CDialog& d, int id) {
            d.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(d.GetDlgItem(id)->GetSafeHwnd()));
        };
        TestDriver::PushDialogAnswer([click](CDialog& d) {
            d.SetDlgItemText(IDC_REGEL_NAME, "Papier");
            click(d, IDC_REGEL_ERKENNUNG_BTN);
            click(d, IDC_REGEL_BUCHEN_BTN);
            d.PostMessage(WM_COMMAND, IDOK);
        });
        TestDriver::PushDialogAnswer([](CDialog& d) {
            TestDriver::Click(d.GetDlgItem(IDC_ERK_NAME_AN));
            ASSERT_TRUE(TestDriver::WaitUntil([&d] { return d.GetDlgItem(IDC_ERK_NAME)->IsWindowEnabled(); }));
            d.PostMessage(WM_COMMAND, IDOK);
        });
        TestDriver::PushDialogAnswer([&](CDialog& d) {
            if (c.field == IDC_RB_FIX) {   // the method that splits off a fixed amount
                d.SendDlgItemMessage(IDC_RB_METHODE, CB_SETCURSEL, 2);
                d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_RB_METHODE, CBN_SELCHANGE),
                              LPARAM(d.GetDlgItem(IDC_RB_METHODE)->GetSafeHwnd()));
                ASSERT_NO_FATAL_FAILURE(TypeInto(d, IDC_RB_GKONTO, "4970"));
            }
            ASSERT_NO_FATAL_FAILURE(TypeInto(d, IDC_RB_KONTO, "4930"));
            ASSERT_NO_FATAL_FAILURE(LeaveRefused(d, c, seen));
            TestDriver::PressKey(VK_RETURN);
        });
        Banking()->GetList().SetFocus();
        Banking()->GetList().SelectOnly(0);
        Banking()->PostMessage(WM_COMMAND, ID_BANKING_REGEL_AUS_UMSATZ, 0);
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return StoredRegeln().size() == before + 1; }));
    }
};

TEST_F(FlowLeftFieldTest, ARefusedFieldKeepsTheKeysTypedOn)
{
    const LeftFieldCase kCases[] = {
        {LeftIn::kEntry, IDC_BE_DATUM, "31.11.2023", "Kein gültiges Datum", "30.11.2023", 20231130},
        {LeftIn::kEntry, IDC_BE_BETRAG, "11,9O", "Kein gültiger Betrag", "11,90", 1190},   // a letter O
        // Grouped before two digits; grouped by a blank as written.
        {LeftIn::kEntry, IDC_BE_BETRAG, "1.23,45", "Kein gültiger Betrag", "1 234,56", 123456},
        {LeftIn::kEntry, IDC_BE_MWST, "7 % USt", "Kein gültiger Steuersatz", "7", 700},
        {LeftIn::kSplit, IDC_SPLITTEN_BETRAG, "120x", "Kein gültiger Betrag", "120", 12000},
        {LeftIn::kSeries, IDC_MULTI_MWST, "sieben", "Kein gültiger Steuersatz", "7", 700},
        {LeftIn::kCollective, IDC_SAMMEL_UST, "neunzehn", "Kein gültiger Steuersatz", "7", 700},
        {LeftIn::kRule, IDC_RB_UST, "1,,9", "Kein gültiger Steuersatz", "7", 700},
        {LeftIn::kRule, IDC_RB_FIX, "99999999999", "Kein gültiger Betrag", "5,00", 500},   // beyond a booking
    };
    for (const LeftFieldCase& c : kCases) {
        TestDriver::Reset();
        AusgabeGewaehlt = 0;
        const size_t before = Buchungen().size();
        LeftFieldSeen seen;
        std::vector<DWORD> series;
        int boxInk = 0;
        bool boxRed = false;
        TestDriver::PushMessageBoxAction([&](CDialog& box) {   // the refusal, drawn
            CString png;
            png.Format("png/left_field_box_%d_%d.png", int(c.where), c.field);
            const QImage shown = RenderedPng(&box, png);
            const CRect text = ClientRectOf(&box, box.GetDlgItem(IDC_UNIBOX_TEXT));
            boxInk = InkIn(shown, text, PixelAt(shown, text.right - 2, text.bottom - 2));
            boxRed = HasColourNear(shown, text, RGB(255, 0, 0), 90);
            box.EndDialog(IDOK);
        });
        switch (c.where) {
        case LeftIn::kEntry:
        case LeftIn::kSplit:
            RunEntry(c, seen);
            break;
        case LeftIn::kSeries:
            RunSeries(c, seen, series);
            break;
        case LeftIn::kCollective:
            RunCollective(c, seen);
            break;
        case LeftIn::kRule:
            RunRule(c, seen);
            break;
        }
        EXPECT_EQ(seen.boxesAtTab, 1) << c.typed;   // on leaving, before any key
        EXPECT_NE(seen.message.Find(Utf8ToCp1252(c.message).c_str()), -1) << c.typed;
        EXPECT_NE(seen.message.Find(CString("'") + c.typed + "'"), -1) << seen.message.GetString();
        EXPECT_GT(boxInk, 100) << c.typed;   // the message is drawn
        EXPECT_TRUE(boxRed) << c.typed;      // under its red heading
        EXPECT_TRUE(seen.focusBack) << c.typed;
        EXPECT_EQ(seen.focusColour, ToQColor(GetDesignColor(63))) << c.typed;   // the focused field's tint
        EXPECT_EQ(seen.shown, "77") << c.typed;   // the keys replaced the refused text
        EXPECT_TRUE(seen.othersKept) << c.typed;
        EXPECT_EQ(CountBoxes(), 1) << c.typed;    // the mended value passes
        EXPECT_EQ(TestDriver::UnansweredCount(), 0) << c.typed;

        const std::vector<CBuchung> all = Buchungen();
        switch (c.where) {
        case LeftIn::kEntry:
        case LeftIn::kSplit: {
            ASSERT_EQ(all.size(), before + 1) << c.typed;
            const CBuchung& b = all.back();
            const int32_t datum = b.m_datum.GetYear() * 10000 + b.m_datum.GetMonth() * 100 + b.m_datum.GetDay();
            const int32_t wert = c.field == IDC_BE_DATUM ? datum : c.field == IDC_BE_MWST ? b.m_ustSatz : b.m_betrag;
            EXPECT_EQ(wert, c.stored) << c.typed;
            EXPECT_EQ(b.m_gegenkonto, 8400) << c.typed;
            break;
        }
        case LeftIn::kSeries:
            for (DWORD id : series) {
                CBuchung b;
                ASSERT_TRUE(GetMainStore().LoadRecord(b, id));
                EXPECT_EQ(b.m_ustSatz, c.stored) << id;
            }
            break;
        case LeftIn::kCollective:
            ASSERT_EQ(all.size(), before + 2);
            for (size_t i = before; i < all.size(); ++i) {
                EXPECT_EQ(all[i].m_gegenkonto, 4930);
                EXPECT_EQ(all[i].m_ustSatz, c.stored);
            }
            break;
        case LeftIn::kRule: {
            const std::vector<CRegel> regeln = StoredRegeln();
            ASSERT_FALSE(regeln.empty());
            const CRegel& r = regeln.back();
            EXPECT_EQ(c.field == IDC_RB_FIX ? r.m_festBetrag : r.m_hauptUstSatz, c.stored) << c.typed;
            EXPECT_EQ(r.m_hauptKonto, 4930);
            break;
        }
        }
        if (c.where == LeftIn::kCollective || c.where == LeftIn::kRule) {
            Command(32782);   // back to the cash book for the next case
            ASSERT_TRUE(TestDriver::WaitUntil([this] { return Book() != nullptr; }));
        }
    }
}

}  // namespace

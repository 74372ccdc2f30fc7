#include "dialogs/DialogDataExchange.h"

#include "controls/DropDownCtrl.h"

#include <limits>
#include <vector>

#include "foundation/DataExchange.h"
#include "foundation/HtmlMessage.h"
#include "foundation/Money.h"
#include "foundation/Today.h"
#include "foundation/Translate.h"
#include "platform/Controls.h"

namespace {

CString TextOf(HWND h)
{
    CWnd* w = CWnd::FromHandle(h);
    return w ? w->GetWindowTextString() : CString();
}

/// Exchanges an edit's text: \p load gives the text to show, \p save reads it.
template <class Load, class Save>
void ExchangeEdit(CDataExchange* pDX, int nIDC, Load load, Save save)
{
    const HWND h = pDX->PrepareEditCtrl(nIDC);
    if (!h)
        return;
    if (pDX->m_bSaveAndValidate)
        save(TextOf(h));
    else
        ::SetWindowText(h, load());
}

CComboBox* PrepareCombo(CDataExchange* pDX, int nIDC)
{
    const HWND h = pDX->PrepareCtrl(nIDC);
    return h ? dynamic_cast<CComboBox*>(CWnd::FromHandle(h)) : nullptr;
}

constexpr UINT kMsgKeinDatum = 30751;          // "Kein gültiges Datum"
constexpr UINT kMsgKeineBelegnummer = 29340;   // "Keine gültige Belegnummer"
constexpr UINT kMsgKeinBetrag = 29341;         // "Kein gültiger Betrag"
constexpr UINT kMsgKeinSatz = 29342;           // "Kein gültiger Steuersatz"
constexpr int32_t kBeispielBetrag = 11900;
constexpr int32_t kBeispielSatz = 1900;

// The field last refused: its text is said once. While the user is back on
// it, unchanged, what reads the dialog again (leaving another field, OK
// pressed in it) refuses it without saying it again.
HWND s_refusedField = nullptr;
CString s_refusedText;
bool s_saying = false;   // the message is up: a read meanwhile is refused quietly

/// A text of field \p h was taken: a refusal of it is over.
void TakenField(HWND h)
{
    if (s_refusedField == h)
        s_refusedField = nullptr;
}

/// Refuses the text of field \p h: says the message \p id (filled with the
/// trimmed text, \p example and \p most) unless said already, and fails the
/// exchange with the focus on the field. The member keeps its value.
void RefuseField(CDataExchange* pDX, HWND h, const CString& text, UINT id, const CString& example,
                 const CString& most = CString())
{
    if (s_saying) {
        pDX->m_bFailed = TRUE;
        return;
    }
    const bool said = s_refusedField == h && s_refusedText == text && ::GetFocus() == h;
    if (!said) {
        s_refusedField = h;
        s_refusedText = text;
        CString message;
        FormatStringId(message, id, CString(text).Trim().GetString(), example.GetString(), most.GetString());
        s_saying = true;
        ShowHtmlMessage(message, MB_ICONEXCLAMATION);
        s_saying = false;
    }
    pDX->Fail();
}

/// Exchanges an amount or rate field with \p unit: \p load gives the text
/// to show; saving takes a text that is an amount (IsBetragEditText) through
/// \p read, which returns false for one too large and then leaves the member
/// alone. Any other text is refused with message \p id, the member kept.
template <class Load, class Read>
void ExchangeBetrag(CDataExchange* pDX, int nIDC, const char* unit, UINT id, const CString& example, Load load,
                    Read read)
{
    const HWND h = pDX->PrepareEditCtrl(nIDC);
    if (!h)
        return;
    if (!pDX->m_bSaveAndValidate) {
        ::SetWindowText(h, load());
        return;
    }
    const CString text = TextOf(h);
    if (IsBetragEditText(text, unit) && read(text)) {
        TakenField(h);
        return;
    }
    const CString most = FormatBetragGrouped(std::numeric_limits<int32_t>::max());
    RefuseField(pDX, h, text, id, example, most);
}

/// The reader of ExchangeBetrag for ParseBetrag's forms.
auto ParsedInto(int32_t& value)
{
    return [&value](const CString& t) {
        bool tooLarge = false;
        const int32_t read = ParseBetrag(t, &tooLarge);
        if (!tooLarge)
            value = read;
        return !tooLarge;
    };
}

}  // namespace

void DDX_Datum(CDataExchange* pDX, int nIDC, CDatum& datum)
{
    const HWND h = pDX->PrepareEditCtrl(nIDC);
    if (!h)
        return;
    if (!pDX->m_bSaveAndValidate) {
        ::SetWindowText(h, DatumEditText(datum));
        return;
    }
    const CString text = TextOf(h);
    if (ReadDatumEdit(text, datum))
        TakenField(h);
    else
        RefuseField(pDX, h, text, kMsgKeinDatum, FormatDatum(GetToday()));
}

void DDX_Belegnummer(CDataExchange* pDX, int nIDC, int32_t& beleg)
{
    const HWND h = pDX->PrepareEditCtrl(nIDC);
    if (!h)
        return;
    if (!pDX->m_bSaveAndValidate) {
        ::SetWindowText(h, IntOrEmptyEditText(beleg));
        return;
    }
    const CString text = TextOf(h);
    if (ReadBelegEdit(text, beleg))
        TakenField(h);
    else
        RefuseField(pDX, h, text, kMsgKeineBelegnummer, CString());
}

void DDX_IntWithUnit(CDataExchange* pDX, int nIDC, int32_t& value, const char* unit)
{
    ExchangeEdit(pDX, nIDC, [&] { return IntWithUnitEditText(value, unit); },
                 [&](const CString& t) { value = ReadIntWithUnitEdit(t); });
}

void DDX_IntWithUnit(CDataExchange* pDX, int32_t& value, const char* unit)
{
    DDX_IntWithUnit(pDX, IDC_DDX_INT_WITH_UNIT, value, unit);
}

void DDX_LongWithUnit(CDataExchange* pDX, int nIDC, int32_t& value, const char* unit)
{
    DDX_IntWithUnit(pDX, nIDC, value, unit);
}

void DDX_Percent(CDataExchange* pDX, int nIDC, int32_t& percent)
{
    ExchangeBetrag(pDX, nIDC, "%", kMsgKeinSatz, PercentEditText(kBeispielSatz),
                   [&] { return PercentEditText(percent); }, ParsedInto(percent));
}

void DDX_BetragWithUnit(CDataExchange* pDX, int nIDC, int32_t& betrag, const char* unit)
{
    ExchangeBetrag(pDX, nIDC, unit, kMsgKeinBetrag, BetragWithUnitEditText(kBeispielBetrag, unit),
                   [&] { return BetragWithUnitEditText(betrag, unit); }, ParsedInto(betrag));
}

void DDX_Betrag(CDataExchange* pDX, int nIDC, int32_t& betrag, const char* unit)
{
    ExchangeBetrag(pDX, nIDC, unit, kMsgKeinBetrag, BetragEditText(kBeispielBetrag, unit),
                   [&] { return BetragEditText(betrag, unit); },
                   [&](const CString& t) {
                       bool tooLarge = false;
                       const int32_t read = ReadBetragEdit(t, &tooLarge);
                       if (!tooLarge)
                           betrag = read;
                       return !tooLarge;
                   });
}

void DDX_Betrag(CDataExchange* pDX, int32_t& betrag, const char* unit)
{
    DDX_Betrag(pDX, IDC_DDX_BETRAG, betrag, unit);
}

void DDX_BetragWaehrung(CDataExchange* pDX, int nIDC, int32_t& betrag, CString& waehrung, const char* defaultWaehrung)
{
    ExchangeEdit(pDX, nIDC, [&] { return BetragWaehrungEditText(betrag, waehrung, defaultWaehrung); },
                 [&](const CString& t) { ReadBetragWaehrungEdit(t, betrag, waehrung, defaultWaehrung); });
}

void DDX_BetragWaehrung(CDataExchange* pDX, int32_t& betrag, CString& waehrung, const char* defaultWaehrung)
{
    DDX_BetragWaehrung(pDX, IDC_DDX_BETRAG_WAEHRUNG, betrag, waehrung, defaultWaehrung);
}

void DDX_IntOrEmpty(CDataExchange* pDX, int nIDC, int32_t& value)
{
    ExchangeEdit(pDX, nIDC, [&] { return IntOrEmptyEditText(value); },
                 [&](const CString& t) { value = ReadIntOrEmptyEdit(t); });
}

void DDX_PercentOptional(CDataExchange* pDX, int nIDC, int32_t& percent)
{
    ExchangeBetrag(pDX, nIDC, "%", kMsgKeinSatz, PercentEditText(kBeispielSatz),
                   [&] { return PercentOptionalEditText(percent); },
                   [&](const CString& t) {
                       if (!CString(t).Trim().IsEmpty())
                           return ParsedInto(percent)(t);
                       percent = -1;   // none
                       return true;
                   });
}

void DDX_PercentOptional(CDataExchange* pDX, int32_t& percent)
{
    DDX_PercentOptional(pDX, IDC_DDX_PERCENT_OPTIONAL, percent);
}

void DDX_KontoCombo(CDataExchange* pDX, int nIDC, int32_t& konto)
{
    // A drop-down carries the account numbers as its item ids.
    if (dynamic_cast<XDropDownCtrl*>(pDX->m_pDlgWnd->GetDlgItem(nIDC))) {
        DDX_DropDownValue(pDX, nIDC, konto);
        return;
    }
    CComboBox* combo = PrepareCombo(pDX, nIDC);
    if (!combo)
        return;
    if (pDX->m_bSaveAndValidate) {
        const int sel = combo->GetCurSel();
        konto = sel >= 0 ? KontoFromItemData(combo->GetItemData(sel)) : 0;
    } else {
        combo->SetCurSel(FindComboItemData(combo, konto));
    }
}

void DDX_KontoCombo(CDataExchange* pDX, int32_t& konto)
{
    DDX_KontoCombo(pDX, IDC_DDX_KONTO, konto);
}

void DDX_KontoCombo2(CDataExchange* pDX, int32_t& konto)
{
    DDX_KontoCombo(pDX, IDC_DDX_KONTO, konto);
}

void DDX_ComboNumber(CDataExchange* pDX, int nIDC, int32_t& value)
{
    CComboBox* combo = PrepareCombo(pDX, nIDC);
    if (!combo)
        return;
    if (pDX->m_bSaveAndValidate) {
        const int sel = combo->GetCurSel();
        if (sel >= 0)
            value = ReadIntWithUnitEdit(combo->GetLBText(sel));
    } else {
        combo->SetCurSel(FindComboNumber(combo, value));
    }
}

int FindComboItemData(CComboBox* combo, int32_t konto)
{
    if (!combo)
        return -1;
    std::vector<DWORD_PTR> data;
    for (int i = 0; i < combo->GetCount(); ++i)
        data.push_back(combo->GetItemData(i));
    return FindItemDataIndex(data, konto);
}

int FindComboNumber(CComboBox* combo, int32_t number)
{
    if (!combo)
        return -1;
    std::vector<CString> texts;
    for (int i = 0; i < combo->GetCount(); ++i)
        texts.push_back(combo->GetLBText(i));
    return FindNumberIndex(texts, number);
}

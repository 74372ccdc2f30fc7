/*
 * Gives booking dialogs their account boxes and the choice of an EU country with its VAT rate. The
 * helpers that take a dialog and a control id build on the lower ones: ChooseEuLandIn calls
 * ChooseEuLandLink, ConfirmEuLand calls ChooseEuLandFor, and both paths meet in ChooseEuLandPopup.
 * A country is an index from 0, with -1 for none, while the popup counts one higher so that 0 can
 * stand for none. An account whose m_euSatzArt is 1 gets the reduced rate, otherwise the standard
 * one applies.
 */
#include "shell/KontoFelder.h"

#include "controls/AutoComboBox2.h"
#include "controls/PopupCmdList.h"
#include "foundation/HtmlMessage.h"
#include "shell/KontenAuswahlDlg.h"
#include "store/EuLand.h"
#include "store/KontenVerzeichnis.h"

void InitKontoCombo(CAutoComboBox2& combo, UINT id, CWnd& dlg)
{
    combo.SubclassDlgItem(int(id), &dlg);
    const CKontenVerzeichnis& dir = GetKontenVerzeichnis();
    for (int i = 0; i < dir.GetCount(); ++i)
        combo.AddEntry(dir.GetAt(i).m_nummer, dir.GetAt(i).m_bezeichnung);
    combo.FilterList("");
}

bool ChooseKontoFor(CWnd& dlg, int32_t& nummer, CString& text, const CKontoInfo*& konto)
{
    if (!dlg.UpdateData(TRUE))
        return false;
    // Both outputs are cleared before the chooser runs, so the previous account is gone even if
    // the user dismisses it, and the test for a number above 0 sees only what the chooser wrote.
    nummer = 0;
    konto = nullptr;
    return ChooseKontoField(&dlg, nummer, text, konto) && nummer > 0;
}

void ShowEuLandLink(CWnd& dlg, UINT id, bool show, int32_t euLand)
{
    CWnd* link = dlg.GetDlgItem(int(id));
    link->ShowWindow(show ? SW_SHOW : SW_HIDE);
    // Comparing first avoids setting and repainting the same text each time a dialog refreshes its
    // fields.
    if (show && link->GetWindowTextString() != EuLandLinkText(euLand)) {
        link->SetWindowText(EuLandLinkText(euLand));
        link->Invalidate();
    }
}

bool ChooseEuLandIn(CWnd& dlg, UINT id, const KontoNachFeldern& konto, int32_t& euLand, int32_t& ustSatz)
{
    // The order matters: konto() is evaluated only after UpdateData has succeeded, so it sees the
    // account as it stands in the fields now.
    if (!dlg.UpdateData(TRUE) || !ChooseEuLandLink(&dlg, dlg.GetDlgItem(int(id)), konto(), euLand, ustSatz))
        return false;
    dlg.UpdateData(FALSE);
    return true;
}

bool TakeEuLandCode(CWnd& dlg, UINT ustId, const KontoNachFeldern& konto, int32_t& euLand, int32_t& ustSatz)
{
    const int32_t land = EuLandAusCode(dlg.GetDlgItem(int(ustId))->GetWindowTextString());
    if (land < 0)
        return false;
    euLand = land;
    ustSatz = EuLandSatzFuer(konto(), land);
    // Writing all fields here would overwrite text in the others that has not been read into their
    // members yet.
    dlg.UpdateField(int(ustId), FALSE);
    return true;
}

bool ConfirmEuLand(CWnd& dlg, UINT kontoId, int32_t konto, int32_t& euLand, int32_t& ustSatz)
{
    // An account without the flag drops a country left over from an earlier account; ustSatz is
    // not touched in that case.
    if (konto <= 0 || !GetKontenVerzeichnis().Get(konto).m_euUstAnderesLand) {
        euLand = -1;
        return true;
    }
    if (euLand >= 0)
        return true;
    ShowHtmlMessageId(453, MB_ICONINFORMATION);
    if (!ChooseEuLandFor(&dlg, dlg.GetDlgItem(int(kontoId)), konto, euLand, ustSatz))
        return false;
    dlg.UpdateData(FALSE);
    return true;
}

namespace {

/// "Kein EU-Land" (0) and the 28 countries (index + 1) in a popup under
/// \p anchor, \p chosen preselected. False when dismissed.
bool ChooseEuLandPopup(CWnd* parent, CWnd* anchor, int32_t& chosen)
{
    CPopupCmdList popup;
    popup.AddItem(FormatEuLand(-1), -1, DWORD(0));
    for (int i = 0; i < EuLandArray::kCountries; ++i)
        popup.AddItem(FormatEuLand(i), -1, DWORD(i + 1));
    CRect r;
    anchor->GetWindowRect(&r);
    // GetWindowRect gives screen coordinates, so the popup opens four pixels below the anchor's
    // lower edge.
    return popup.ChooseItem(chosen, parent, 0, 0xFFFF, r.left, r.bottom + 4);
}

}  // namespace

bool ChooseEuLandFor(CWnd* parent, CWnd* anchor, int32_t konto, int32_t& euLand, int32_t& ustSatz)
{
    EuLandArray& laender = GetEuLandArray();
    if (laender.GetSize() == 0)
        laender.Load();
    // Country 5 is preselected as entry 6 and comes back as 6 - 1 = 5; no country (-1) preselects
    // entry 0. Choosing entry 0 counts like dismissing the popup here, because this account cannot
    // do without a country.
    int32_t chosen = euLand + 1;
    if (!ChooseEuLandPopup(parent, anchor, chosen) || chosen <= 0)
        return false;
    const EuItem& land = laender.FindById(chosen - 1);
    euLand = chosen - 1;
    ustSatz = GetKontenVerzeichnis().Get(konto).m_euSatzArt == 1 ? land.m_ermaessigt : land.m_standard;
    return true;
}

CString EuLandLinkText(int32_t euLand)
{
    CString text;
    if (euLand < 0 || euLand >= EuLandArray::kCountries)
        text.Format("<link><red>%s</red></link>", FormatEuLand(-1).GetString());
    else
        text.Format("<link>%s</link>", FormatEuLand(euLand).GetString());
    return text;
}

int32_t EuLandSatzFuer(int32_t konto, int32_t euLand)
{
    if (euLand < 0 || euLand >= EuLandArray::kCountries)
        return 0;
    EuLandArray& laender = GetEuLandArray();
    if (laender.GetSize() == 0)
        laender.Load();
    const EuItem& land = laender.FindById(euLand);
    const CKontenVerzeichnis& dir = GetKontenVerzeichnis();
    // FindIndex guards Get, so a number without an entry falls through to the standard rate.
    const bool ermaessigt = konto > 0 && dir.FindIndex(konto) >= 0 && dir.Get(konto).m_euSatzArt == 1;
    return ermaessigt ? land.m_ermaessigt : land.m_standard;
}

bool ChooseEuLandLink(CWnd* parent, CWnd* link, int32_t konto, int32_t& euLand, int32_t& ustSatz)
{
    int32_t chosen = euLand + 1;
    if (!ChooseEuLandPopup(parent, link, chosen))
        return false;
    // Entry 0 becomes -1, for which EuLandSatzFuer returns 0, so a rate from the previous country
    // does not linger.
    euLand = chosen >= 1 && chosen <= EuLandArray::kCountries ? chosen - 1 : -1;
    ustSatz = EuLandSatzFuer(konto, euLand);
    return true;
}

int32_t EuLandAusCode(CString typed)
{
    typed.MakeUpper();
    // This keeps ordinary rates apart from codes: "19" has two characters but starts with a digit
    // and gives -1, while "be" has become "BE" and is looked up.
    if (typed.GetLength() != 2 || typed[0] < 'A' || typed[0] > 'Z')
        return -1;
    return FindEuLand(typed);
}

void ShowKontoAnfang(CComboBox& combo)
{
    if (!combo.GetSafeHwnd())
        return;
    const CWnd* focus = CWnd::GetFocus();
    // While the user types, the focus is usually in the edit control inside the combo, so its
    // parent is compared too. Moving the selection then would make the caret jump to the start.
    if (focus != &combo && (!focus || focus->GetParent() != &combo))
        combo.SetEditSel(0, 0);
}

#include "shell/KontoFelder.h"

#include "controls/AutoComboBox2.h"
#include "foundation/HtmlMessage.h"
#include "shell/KontenAuswahlDlg.h"
#include "shell/MultiEditDlg.h"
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
    nummer = 0;
    konto = nullptr;
    return ChooseKontoField(&dlg, nummer, text, konto) && nummer > 0;
}

void ShowEuLandLink(CWnd& dlg, UINT id, bool show, int32_t euLand)
{
    CWnd* link = dlg.GetDlgItem(int(id));
    link->ShowWindow(show ? SW_SHOW : SW_HIDE);
    if (show && link->GetWindowTextString() != EuLandLinkText(euLand)) {
        link->SetWindowText(EuLandLinkText(euLand));
        link->Invalidate();
    }
}

bool ChooseEuLandIn(CWnd& dlg, UINT id, const KontoNachFeldern& konto, int32_t& euLand, int32_t& ustSatz)
{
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
    dlg.SetDlgItemText(int(ustId), "0");   // the code is no rate: read the other fields around it
    if (!dlg.UpdateData(TRUE))
        return false;
    euLand = land;
    ustSatz = EuLandSatzFuer(konto(), land);
    dlg.UpdateData(FALSE);
    return true;
}

bool ConfirmEuLand(CWnd& dlg, UINT kontoId, int32_t konto, int32_t& euLand, int32_t& ustSatz)
{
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

/*
 * Lets the user choose one account number, from a popup when few accounts match and from a combo
 * box when many do. ShowKontoAuswahl filters the account directory and either fills the popup or
 * hands over to RunSelectKonto, which runs the dialog modally. The dialog offers accounts from the
 * same directory and turns the entered text into a number with ReadKontoNummer. The caller's
 * number changes only when the choice returns true.
 */
#include "shell/SelectKontoDlg.h"

#include <cstdlib>
#include <vector>

#include "controls/PopupCmdList.h"
#include "controls/UiFonts.h"
#include "foundation/HtmlMessage.h"
#include "store/KontenVerzeichnis.h"
#include "store/Konto.h"
#include "store/OptionItem.h"
#include "store/OptionTable.h"
#include "resources/resource.h"

int32_t ReadKontoNummer(const CString& text)
{
    std::vector<CString> words;
    CString rest = text;
    rest.Trim();
    // Splits at blanks; the trim after each word swallows runs of blanks, so no empty word gets
    // into the list.
    while (!rest.IsEmpty()) {
        const int blank = rest.Find(' ');
        words.push_back(blank < 0 ? rest : rest.Left(blank));
        rest = blank < 0 ? CString() : rest.Mid(blank + 1);
        rest.TrimLeft();
    }
    if (words.empty())
        return 0;
    // atoi gives 0 for a word that does not start with a number, so "1600 Kasse" yields 1600 at
    // once and "Kasse 1600" yields it from the last word.
    int32_t nummer = std::atoi(words.front().GetString());
    if (nummer == 0 && words.size() > 1)
        nummer = std::atoi(words.back().GetString());
    return nummer;
}

CSelectKontoDlg::CSelectKontoDlg(CWnd* parent) : CNewDialog(IDD_SELECT_KONTO, parent) {}

BOOL CSelectKontoDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    // Without the combo box the dialog still opens; OnOK therefore tests the window handle before
    // it reads from it.
    if (!m_combo.SubclassDlgItem(IDC_SELECT_KONTO, this))
        return TRUE;
    TEXTMETRIC tm;
    GetUiTextMetrics(&tm, 100);
    m_combo.SendMessage(CB_SETITEMHEIGHT, 0, tm.tmHeight + GetSystemMetrics(SM_CYEDGE));
    const int32_t kasse = GetOptionTable().GetInt(OPT_KASSENKONTO, 0);
    const CKontenVerzeichnis& dir = GetKontenVerzeichnis();
    for (int i = 0; i < dir.GetCount(); ++i) {
        const CKontoInfo& info = dir.GetAt(i);
        if (info.m_art != CKonto::ART_FINANZ)
            continue;
        if (info.m_nummer == kasse ? m_mitKasse : m_mitFinanzkonten)
            m_combo.AddEntry(info.m_nummer, info.m_bezeichnung);
    }
    m_combo.FilterList("");
    return TRUE;
}

void CSelectKontoDlg::OnOK()
{
    m_text = m_combo.GetSafeHwnd() ? m_combo.GetWindowTextString() : CString();
    m_result = 0;
    int32_t nummer = ReadKontoNummer(m_text);
    // The text held no number, so the selected list entry decides by its leading digits.
    if (nummer == 0 && m_combo.GetSafeHwnd()) {
        const int sel = m_combo.GetCurSel();
        if (sel >= 0) {
            CString entry;
            m_combo.GetLBText(sel, entry);
            nummer = std::atoi(entry.GetString());
        }
    }
    // Any account the directory knows is taken, also one not offered.
    if (nummer > 0 && GetKontenVerzeichnis().FindIndex(nummer) >= 0) {
        m_result = nummer;
        CNewDialog::OnOK();
        return;
    }
    // The base OnOK is not called here, so the dialog stays open and the user can correct the
    // entry.
    ShowHtmlMessageId(430, MB_ICONINFORMATION);
    GotoDlgCtrl(&m_combo);
}

namespace {

/// Runs CSelectKontoDlg; true with its result in \p nummer.
bool RunSelectKonto(int32_t& nummer, CWnd* parent, BOOL mitKasse, BOOL mitFinanzkonten)
{
    CSelectKontoDlg dlg(parent);
    dlg.m_mitKasse = mitKasse;
    dlg.m_mitFinanzkonten = mitFinanzkonten;
    dlg.m_result = nummer;
    if (dlg.DoModal() != IDOK)
        return false;
    nummer = dlg.m_result;
    return true;
}

}  // namespace

bool ShowKontoAuswahl(int32_t& nummer, CWnd* parent, BOOL mitKasse, BOOL mitFinanzkonten, UINT titleId, UINT flags,
                      int x, int y)
{
    const int32_t kasse = GetOptionTable().GetInt(OPT_KASSENKONTO, 0);
    const CKontenVerzeichnis& dir = GetKontenVerzeichnis();
    // Holds directory indices, not account numbers; they are valid only while the directory stays
    // unchanged.
    std::vector<int> candidates;
    for (int i = 0; i < dir.GetCount(); ++i) {
        const CKontoInfo& info = dir.GetAt(i);
        const bool finanz = info.m_art == CKonto::ART_FINANZ;
        bool take = false;
        if (!mitKasse && !mitFinanzkonten)
            take = !finanz;
        else if (finanz)
            take = info.m_nummer == kasse ? mitKasse : mitFinanzkonten;
        if (take)
            candidates.push_back(i);
    }

    CPopupCmdList list;
    if (titleId) {
        list.AddItemById(titleId, -1, 0);
        list.AddSeparator();
    }
    // With 21 or more matches the popup lists no accounts. Without a title the dialog opens
    // directly; with one, a short popup first offers the title (0) or the way to the dialog (2).
    if (candidates.size() > 20) {
        if (!titleId)
            return RunSelectKonto(nummer, parent, mitKasse, mitFinanzkonten);
        list.AddItemById(431, -1, 2);
        int32_t chosen = -1;
        if (!list.ChooseItem(chosen, parent, flags, 0, x, y))
            return false;
        if (chosen == 0) {
            nummer = 0;
            return true;
        }
        return RunSelectKonto(nummer, parent, mitKasse, mitFinanzkonten);
    }
    for (int i : candidates) {
        const CKontoInfo& info = dir.GetAt(i);
        CString text;
        text.Format("%s %s", FormatKontonummer(info.m_nummer).GetString(), info.m_bezeichnung.GetString());
        // The item carries the account number as its value, so the chosen value can be returned
        // directly, and the title item returns its 0 the same way.
        list.AddItem(text, info.m_symbol, DWORD(info.m_nummer));
    }
    int32_t chosen = -1;
    if (!list.ChooseItem(chosen, parent, flags, 0, x, y))
        return false;
    nummer = chosen;
    return true;
}

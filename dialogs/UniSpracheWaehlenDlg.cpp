/*
 * Lets the user choose the interface language and the date format and passes both to
 * ApplyChosenLanguage after OK. ChooseLanguage sets the offered languages and the current values
 * before the dialog runs; OnInitDialog fills the drop-downs and then shows those values in them.
 * The entries carry their index as value, so leaving out a language does not shift the others.
 */
#include "dialogs/UniSpracheWaehlenDlg.h"

#include "controls/DesignTable.h"
#include "controls/DropDownCtrl.h"
#include "dialogs/StaticBitmap.h"
#include "foundation/SprachTabelle.h"
#include "foundation/Today.h"
#include "resources/resource.h"

namespace {

constexpr int kDateFormatCount = 6;

// Null when the control is missing or is not an XDropDownCtrl; the callers test for it.
XDropDownCtrl* DropDown(CWnd* dialog, int id) { return dynamic_cast<XDropDownCtrl*>(dialog->GetDlgItem(id)); }

}  // namespace

CUniSpracheWaehlenDlg::CUniSpracheWaehlenDlg(CWnd* parent) : CNewDialog(IDD_SPRACHE, parent)
{
    // The array has no initialiser of its own, so it must be filled before anything reads it.
    for (BOOL& offered : m_offered)
        offered = TRUE;
    m_areaColor = RGB(255, 255, 255);
}

CString CUniSpracheWaehlenDlg::DateFormatEntry(int format)
{
    const CDatum today = GetToday();
    CString pattern, day, month, year;
    LoadStringTranslated(pattern, UINT(29500 + format));
    day.Format("%02d", today.GetDay());
    month.Format("%02d", today.GetMonth());
    year.Format("%04d", today.GetYear());
    CString text = pattern;
    // Each step fills one part: dd.mm.yyyy becomes 05.mm.yyyy, then 05.03.yyyy, then 05.03.2026.
    // The inserted digits contain no letters, so a later step cannot hit them. The untouched
    // pattern is kept for the brackets.
    text.Replace("dd", day);
    text.Replace("mm", month);
    text.Replace("yyyy", year);
    return text + " (" + pattern + ")";
}

BOOL CUniSpracheWaehlenDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    if (GetDesignFlag(6) > 0) {
        for (const int id : {IDC_SPRACHE_TEXT, IDC_DATUM_TEXT}) {
            CString text;
            GetDlgItemText(id, text);
            // Only the tags are exchanged; the text between them stays as the control holds it.
            text.Replace("<big>", "<h1>");
            text.Replace("</big>", "</h1>");
            SetDlgItemText(id, text);
        }
    }
    ShowStaticBitmap(this, IDB_SPRACHE_SYMBOL, IDB_SPRACHE_SYMBOL, m_areaColor);
    ShowStaticBitmap(this, IDB_DATUM_SYMBOL, IDB_DATUM_SYMBOL, m_areaColor);

    if (XDropDownCtrl* languages = DropDown(this, IDC_SPRACHE_LIST)) {
        languages->m_imageBitmap = IDB_SPRACHE_FLAGGEN;
        for (int i = 0; i < kSprachCount; ++i) {
            // Index 0 is added even when its flag is off, so the list is never empty. Language 3
            // takes text 29855 and keeps the value 3 even if 1 and 2 are skipped.
            if (i != 0 && !m_offered[i])
                continue;
            CString name;
            LoadStringTranslated(name, UINT(29852 + i));
            languages->AddItem(name, i, i);
        }
    }
    if (XDropDownCtrl* formats = DropDown(this, IDC_DATUM_LIST))
        for (int i = 0; i < kDateFormatCount; ++i)
            formats->AddItem(DateFormatEntry(i), i);
    // Must come after the filling: a value can only be shown once its entry exists.
    UpdateData(FALSE);
    return TRUE;
}

void CUniSpracheWaehlenDlg::DoDataExchange(CDataExchange* pDX)
{
    CNewDialog::DoDataExchange(pDX);
    DDX_DropDownValue(pDX, IDC_SPRACHE_LIST, m_language);
    DDX_DropDownValue(pDX, IDC_DATUM_LIST, m_dateFormat);
}

bool ChooseLanguage(const char* languageFile, CWnd* parent)
{
    CUniSpracheWaehlenDlg dlg(parent);
    const CSprachTabelle& table = GetSprachTabelle();
    for (int i = 0; i < kSprachCount; ++i)
        dlg.m_offered[i] = table.m_offered[i] ? TRUE : FALSE;
    dlg.m_language = GetSprachIndex();
    dlg.m_dateFormat = GetDatumFormat();
    if (dlg.DoModal() != IDOK)
        return false;
    // After OK the caller gets the result of applying the choice, not merely that OK was pressed.
    return ApplyChosenLanguage(languageFile, dlg.m_language, dlg.m_dateFormat);
}

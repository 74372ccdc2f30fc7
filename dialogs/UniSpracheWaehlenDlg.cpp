#include "dialogs/UniSpracheWaehlenDlg.h"

#include "dialogs/DesignTable.h"
#include "dialogs/StaticBitmap.h"
#include "foundation/SprachTabelle.h"
#include "foundation/Today.h"
#include "platform/Controls.h"
#include "resources/resource.h"

namespace {

constexpr int kDateFormatCount = 6;

/// The chosen item's id (its item data) of a combo box: 0 when nothing is
/// chosen. Loading selects the last item with the value's id (none when no
/// item has it).
void DDX_ComboItemId(CDataExchange* pDX, int nIDC, int& value)
{
    const HWND combo = pDX->PrepareCtrl(nIDC);
    if (!combo)
        return;
    if (pDX->m_bSaveAndValidate) {
        const LRESULT sel = ::SendMessage(combo, CB_GETCURSEL, 0, 0);
        value = sel >= 0 ? int(::SendMessage(combo, CB_GETITEMDATA, WPARAM(sel), 0)) : 0;
        return;
    }
    int found = -1;
    const int count = int(::SendMessage(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i)
        if (int(::SendMessage(combo, CB_GETITEMDATA, WPARAM(i), 0)) == value)
            found = i;
    if (found != int(::SendMessage(combo, CB_GETCURSEL, 0, 0)))
        ::SendMessage(combo, CB_SETCURSEL, WPARAM(found), 0);
}

void AddItem(CWnd* combo, const CString& text, int id)
{
    const LRESULT index = combo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetString()));
    if (index >= 0)
        combo->SendMessage(CB_SETITEMDATA, WPARAM(index), id);
}

}  // namespace

CUniSpracheWaehlenDlg::CUniSpracheWaehlenDlg(CWnd* parent) : CNewDialog(IDD_SPRACHE, parent)
{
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
            text.Replace("<big>", "<h1>");
            text.Replace("</big>", "</h1>");
            SetDlgItemText(id, text);
        }
    }
    ShowStaticBitmap(this, IDB_SPRACHE_SYMBOL, IDB_SPRACHE_SYMBOL, m_areaColor);
    ShowStaticBitmap(this, IDB_DATUM_SYMBOL, IDB_DATUM_SYMBOL, m_areaColor);

    if (CWnd* languages = GetDlgItem(IDC_SPRACHE_LIST)) {
        for (int i = 0; i < kSprachCount; ++i) {
            if (i != 0 && !m_offered[i])
                continue;
            CString name;
            LoadStringTranslated(name, UINT(29852 + i));
            AddItem(languages, name, i);
        }
    }
    if (CWnd* formats = GetDlgItem(IDC_DATUM_LIST))
        for (int i = 0; i < kDateFormatCount; ++i)
            AddItem(formats, DateFormatEntry(i), i);
    UpdateData(FALSE);
    return TRUE;
}

void CUniSpracheWaehlenDlg::DoDataExchange(CDataExchange* pDX)
{
    CNewDialog::DoDataExchange(pDX);
    DDX_ComboItemId(pDX, IDC_SPRACHE_LIST, m_language);
    DDX_ComboItemId(pDX, IDC_DATUM_LIST, m_dateFormat);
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
    return ApplyChosenLanguage(languageFile, dlg.m_language, dlg.m_dateFormat);
}

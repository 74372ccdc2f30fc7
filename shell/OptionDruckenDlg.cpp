/*
 * Edits the print settings in one dialog: EditPrintOptions copies the stored values into the
 * members, runs the dialog and writes them back only after OK. Most controls are tied to their
 * members by the data exchange; the CSV separator is a link with a popup list and is kept up to
 * date by hand. The separator belongs to the program's settings, the other values to the open
 * file's option table. Values also held process-wide are set along with the stored ones, so both
 * must be changed together.
 */
#include "shell/OptionDruckenDlg.h"

#include "controls/BitmapCombo.h"
#include "controls/NewCheckBox.h"
#include "controls/PopupCmdList.h"
#include "dialogs/DialogDataExchange.h"
#include "foundation/Stammdaten.h"
#include "foundation/Translate.h"
#include "foundation/UiUtil.h"
#include "platform/DataExchange.h"
#include "store/DataFile.h"
#include "store/OptionItem.h"
#include "store/OptionTable.h"
#include "resources/resource.h"

namespace {

constexpr int kMargins[] = {IDC_DRUCK_LINKS, IDC_DRUCK_RECHTS, IDC_DRUCK_OBEN, IDC_DRUCK_UNTEN};

CString Str(UINT id)
{
    CString text;
    LoadStringTranslated(text, id);
    return text;
}

// A missing combo is skipped. The entries are plain decimal numbers, the form in which
// DDX_ComboNumber exchanges them.
void FillNumbers(CComboBox* combo, std::initializer_list<int> numbers)
{
    if (!combo)
        return;
    for (int n : numbers) {
        CString text;
        text.Format("%d", n);
        combo->AddString(text);
    }
}

}  // namespace

// The range needs the four margin edits to have ids from IDC_DRUCK_LINKS to IDC_DRUCK_UNTEN;
// RandOf filters out other controls in between.
BEGIN_MESSAGE_MAP(COptionDruckenDlg, CNewDialog)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_DRUCK_LINKS, IDC_DRUCK_UNTEN, &COptionDruckenDlg::OnRandKillFocus)
    ON_BN_CLICKED(IDC_DRUCK_BELEG, &COptionDruckenDlg::OnBelegImDruck)
    ON_BN_CLICKED(IDC_DRUCK_TRENNZEICHEN, &COptionDruckenDlg::OnTrennzeichen)
END_MESSAGE_MAP()

COptionDruckenDlg::COptionDruckenDlg(CWnd* parent) : CNewDialog(IDD_OPTION_DRUCKEN, parent)
{
    m_outsideTextColor = RGB(90, 90, 90);
    m_insideTextColor = RGB(90, 90, 90);
}

BOOL COptionDruckenDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    FillNumbers(static_cast<CComboBox*>(GetDlgItem(IDC_DRUCK_MINDEST)), {6, 7, 8, 9, 10, 11, 12});
    FillNumbers(static_cast<CComboBox*>(GetDlgItem(IDC_DRUCK_BELEG_GROESSE)),
                {8, 9, 10, 11, 12, 13, 14, 16, 18, 20, 22, 24, 30, 36});
    if (auto* colours = dynamic_cast<CBitmapCombo*>(GetDlgItem(IDC_DRUCK_LINIENFARBE))) {
        colours->m_images.DeleteImageList();
        colours->SetImages(IDB_LINIENFARBEN);
        for (int i = 0; i < 4; ++i) {
            // The entries are texts 4376 to 4379 in the order of the stored colour index. The item
            // data holds the index in both low bytes, so entry 2 gets 2 + 512 = 514.
            const int item = colours->AddString(Str(4376 + UINT(i)));
            colours->SetItemData(item, DWORD_PTR(i + 256 * i));
        }
    }
    // The limit holds for typing only; a longer text set by the program is not cut.
    if (CWnd* header = GetDlgItem(IDC_DRUCK_KOPFZEILE))
        header->SendMessage(EM_LIMITTEXT, kMaxKopfzeile);
    // The values are shown once more now that the combos are filled, because an entry cannot be
    // selected by index in an empty list.
    UpdateData(FALSE);
    ShowTrennzeichen();
    EnableBelegGroesse();
    return TRUE;
}

void COptionDruckenDlg::DoDataExchange(CDataExchange* pDX)
{
    CNewDialog::DoDataExchange(pDX);
    const CString mm = Str(288);
    DDX_LongWithUnit(pDX, IDC_DRUCK_LINKS, m_links, mm);
    DDX_LongWithUnit(pDX, IDC_DRUCK_RECHTS, m_rechts, mm);
    DDX_LongWithUnit(pDX, IDC_DRUCK_OBEN, m_oben, mm);
    DDX_LongWithUnit(pDX, IDC_DRUCK_UNTEN, m_unten, mm);
    DDX_ComboNumber(pDX, IDC_DRUCK_MINDEST, m_mindestGroesse);
    DDX_ComboNumber(pDX, IDC_DRUCK_BELEG_GROESSE, m_belegGroesse);
    DDX_CheckBox(pDX, IDC_DRUCK_BELEG, m_belegImDruck);
    DDX_CBIndex(pDX, IDC_DRUCK_LINIENFARBE, m_linienfarbe);
    DDX_Text(pDX, IDC_DRUCK_KOPFZEILE, m_kopfzeile);
}

// Links a margin edit to its member, so that one handler serves all four. Any other id gives null
// and the caller stops.
int32_t* COptionDruckenDlg::RandOf(UINT id)
{
    switch (id) {
    case IDC_DRUCK_LINKS: return &m_links;
    case IDC_DRUCK_RECHTS: return &m_rechts;
    case IDC_DRUCK_OBEN: return &m_oben;
    case IDC_DRUCK_UNTEN: return &m_unten;
    default: return nullptr;
    }
}

// The value is read into the member and written straight back, so 15 typed without a unit shows
// with the unit of text 288. The member changes before OK, but Cancel still discards it because
// EditPrintOptions stores nothing then.
void COptionDruckenDlg::OnRandKillFocus(UINT id)
{
    // A margin shows as number and unit again as soon as it is left. Only
    // the edit that was left is exchanged: the focus is on its way to
    // another control, which must not be touched now.
    int32_t* rand = RandOf(id);
    if (!rand)
        return;
    const CString mm = Str(288);
    CDataExchange read(this, TRUE);
    DDX_LongWithUnit(&read, int(id), *rand, mm);
    CDataExchange show(this, FALSE);
    DDX_LongWithUnit(&show, int(id), *rand, mm);
}

// The box is read first, since EnableBelegGroesse decides by m_belegImDruck.
void COptionDruckenDlg::OnBelegImDruck()
{
    UpdateData(TRUE);
    EnableBelegGroesse();
}

void COptionDruckenDlg::EnableBelegGroesse()
{
    for (int id : {IDC_DRUCK_BELEG_GROESSE_LABEL, IDC_DRUCK_BELEG_GROESSE})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(m_belegImDruck != 0);
}

// The separator has no part in DoDataExchange, so this must run after every change of
// m_trennzeichen.
void COptionDruckenDlg::ShowTrennzeichen()
{
    if (CWnd* link = GetDlgItem(IDC_DRUCK_TRENNZEICHEN)) {
        link->SetWindowText("<link>" + Str(m_trennzeichen == 1 ? 4361 : 4360) + "</link>");
        link->Invalidate();
    }
}

// The two entries carry the values 0 and 1 that are stored, and the current one is passed in as
// the choice. The list opens 4 pixels below the link, in screen coordinates. Closing it without a
// choice changes nothing.
void COptionDruckenDlg::OnTrennzeichen()
{
    CPopupCmdList list;
    list.AddItemById(4360, -1, 0);
    list.AddItemById(4361, -1, 1);
    CRect r;
    if (CWnd* link = GetDlgItem(IDC_DRUCK_TRENNZEICHEN))
        link->GetWindowRect(&r);
    int32_t chosen = m_trennzeichen;
    if (!list.ChooseItem(chosen, this, 0, 0xFFFF, r.left, r.bottom + 4))
        return;
    m_trennzeichen = chosen == 1 ? 1 : 0;
    ShowTrennzeichen();
}

bool EditPrintOptions(CWnd* parent)
{
    COptionTable& options = GetOptionTable();
    CStammdaten settings;
    COptionDruckenDlg dlg(parent);
    // These margins of 10 are what GetDruckRand starts from. Mind the order left, top, right,
    // bottom, which is also that of SetDruckRand but not that of the controls.
    int left = 10, top = 10, right = 10, bottom = 10;
    options.GetDruckRand(left, top, right, bottom);
    dlg.m_links = left;
    dlg.m_oben = top;
    dlg.m_rechts = right;
    dlg.m_unten = bottom;
    dlg.m_mindestGroesse = options.GetInt(OPT_SCHRIFTGROESSE, 8);
    dlg.m_linienfarbe = options.GetInt(OPT_LINIENFARBE, 0);
    // A file without this option starts with receipt numbers switched on, although the member
    // itself is initialised to 0.
    dlg.m_belegImDruck = options.GetInt(OPT_BELEG_IM_DRUCK, 1);
    dlg.m_belegGroesse = options.GetInt(33, 20);
    // Any stored value other than 1 counts as 0, so the dialog only ever sees its two known
    // separators.
    dlg.m_trennzeichen = settings.ReadGlobalInt("Trennzeichen", 0) == 1 ? 1 : 0;
    dlg.m_kopfzeile = options.GetDruckKopf();
    if (dlg.DoModal() != IDOK)
        return false;
    options.SetDruckRand(dlg.m_links, dlg.m_oben, dlg.m_rechts, dlg.m_unten);
    options.SetInt(OPT_SCHRIFTGROESSE, dlg.m_mindestGroesse);
    options.SetInt(OPT_LINIENFARBE, dlg.m_linienfarbe);
    options.SetInt(OPT_BELEG_IM_DRUCK, dlg.m_belegImDruck);
    options.SetInt(33, dlg.m_belegGroesse);
    // Storing alone would leave the running program with the old values, so font size, line colour
    // and, below, the header text are also set process-wide.
    SetDruckSchriftgroesse(dlg.m_mindestGroesse);
    SetDruckLinienfarbe(dlg.m_linienfarbe);
    settings.WriteGlobalInt("Trennzeichen", dlg.m_trennzeichen);
    options.SetString(OPT_DRUCKKOPF, dlg.m_kopfzeile);
    GetPrintHeaderText() = dlg.m_kopfzeile;
    return true;
}

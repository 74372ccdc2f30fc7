/*
 * Edits a bookkeeping's settings on a working copy and stores them after OK.
 * EditBookkeepingOptions loads the options into the dialog's fields, runs it and writes the fields
 * back, so a cancelled dialog changes no option. Currency, adviser address and two check boxes
 * travel through DoDataExchange; the other settings appear as links or a picture, whose handlers
 * open a menu, a question or a further dialog, change the field and call the matching Show method
 * to rebuild what is seen. The two locks depend on order: whether one is newly switched on is
 * decided, and the data file copied, before their options are overwritten.
 */
#include "shell/OptionTvlDlg.h"

#include "cashbook/Buchung.h"
#include "controls/NewCheckBox.h"
#include "controls/NewImage.h"
#include "controls/PopupCmdList.h"
#include "dialogs/HtmlTextCtrl.h"
#include "foundation/DatumZeit.h"
#include "foundation/FilePath.h"
#include "foundation/FileSystem.h"
#include "foundation/HtmlMessage.h"
#include "foundation/Money.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Translate.h"
#include "platform/DataExchange.h"
#include "platform/FileDialog.h"
#include "shell/AbschlussDlg.h"
#include "shell/FestschreibenDlg.h"
#include "shell/KennwortFestlegenDlg.h"
#include "store/DataFile.h"
#include "store/FilePassword.h"
#include "store/OptionTable.h"
#include "resources/resource.h"

#include <algorithm>

namespace {

// Win32 message box flags added up: 0x1 is OK/Cancel and 0x4 Yes/No, 0x30 the warning and 0x20 the
// question icon. The 0x100 in all three makes the second button the default, so a hasty Enter
// declines.
constexpr UINT kWarningOkCancel = 0x131;
constexpr UINT kQuestionOkCancel = 0x121;
constexpr UINT kWarningYesNo = 0x134;

CString Str(UINT id)
{
    CString text;
    LoadStringTranslated(text, id);
    return text;
}

}  // namespace

BEGIN_MESSAGE_MAP(COptionTvlDlg, CNewDialog)
    ON_EN_KILLFOCUS(IDC_TVL_WAEHRUNG, &COptionTvlDlg::OnWaehrungKillFocus)
    ON_BN_CLICKED(IDC_TVL_DEZIMAL, &COptionTvlDlg::OnDezimal)
    ON_BN_CLICKED(IDC_TVL_BELEGNR, &COptionTvlDlg::OnBelegNr)
    ON_BN_CLICKED(IDC_TVL_UST, &COptionTvlDlg::OnUst)
    ON_BN_CLICKED(IDC_TVL_FESTSCHREIBEN, &COptionTvlDlg::OnFestschreiben)
    ON_BN_CLICKED(IDC_TVL_KENNWORT, &COptionTvlDlg::OnKennwort)
    ON_BN_CLICKED(IDC_TVL_KASSE_TAEGLICH, &COptionTvlDlg::OnKasseTaeglich)
    ON_BN_CLICKED(IDC_TVL_KASSE_AKTIV, &COptionTvlDlg::OnKasseAus)
    ON_BN_CLICKED(IDC_TVL_LOGO_LINK, &COptionTvlDlg::OnLogoWaehlen)
    ON_BN_CLICKED(IDC_TVL_LOGO, &COptionTvlDlg::OnLogoView)
END_MESSAGE_MAP()

CString ChooseLogoFile(CWnd* parent)
{
    FileDialogRequest request;
    request.mode = FileDialogMode::Open;
    // The filter is made of label and pattern pairs separated by bars and closed by two. The Str()
    // temporaries live until the end of the statement, so the pointers given to Format stay valid.
    request.filter.Format("%s (*.jpg;*.gif)|*.jpg;*.gif|%s (*.*)|*.*||", Str(29155).GetString(), Str(29081).GetString());
    return RunFileDialog(parent, request);
}

int ChooseLogoAction(CWnd* parent)
{
    CPopupCmdList list;
    list.AddItemById(522, -1, 0);
    list.AddSeparator();
    list.AddItemById(523, -1, 1);
    CPoint at;
    GetCursorPos(&at);
    // No entry is preselected. A dismissed menu yields -1, which OnLogoView takes as nothing to
    // do.
    int32_t chosen = -1;
    return list.ChooseItem(chosen, parent, 0, 0xFFFF, at.x, at.y) ? chosen : -1;
}

COptionTvlDlg::COptionTvlDlg(CWnd* parent) : CNewDialog(IDD_OPTION_TVL, parent) {}

// The password is wiped when the dialog object goes, which in EditBookkeepingOptions is after it
// has been stored.
COptionTvlDlg::~COptionTvlDlg() { WipeSecret(m_kennwort); }

CString COptionTvlDlg::DezimalText(const CString& mark, const CString& waehrung)
{
    CString sample;
    sample.Format("34%s56 %s", mark.GetString(), waehrung.GetString());
    CString text;
    // A mark other than "." gets the name of the comma, while the sample amount shows the mark
    // itself.
    text.Format("%s (%s)", Str(mark == "." ? 308 : 307).GetString(), sample.GetString());
    return text;
}

// Steps back one month and asks that month for its length, so leap years and the turn of the year
// come out right: 15.03.2024 gives 29.02.2024, and 10.01.2024 goes to month 0, hence December
// 2023, and gives 31.12.2023.
CDatum COptionTvlDlg::ProposeClosingDate(const CDatum& latest)
{
    int month = latest.GetMonth() - 1, year = latest.GetYear();
    if (month < 1) {
        month = 12;
        --year;
    }
    CDatum last(1, month, year);
    return CDatum(last.DaysInMonth(), month, year);
}

BOOL COptionTvlDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    if (auto* password = dynamic_cast<CHtmlTextCtrl*>(GetDlgItem(IDC_TVL_KENNWORT)))
        password->m_linkColor = RGB(80, 80, 80);
    // The picture control has to be attached before ShowLogo at the end, which loads, clears,
    // shows and hides it through m_logoView.
    m_logoView.Attach(IDC_TVL_LOGO, this);
    CString heading;
    heading.Format("<h1><blue>%s", GetFileNamePart(GetCurrentDataFile()).GetString());
    SetLink(IDC_TVL_HEAD, heading);
    UpdateData(FALSE);
    ShowUst();
    ShowBelegNr();
    ShowDezimal();
    ShowFestschreiben();
    ShowKennwort();
    ShowKasse();
    ShowLogo();
    return TRUE;
}

// Just these four settings live in controls that hold their own value. The rest are changed
// directly in the fields by the click handlers and need no exchange.
void COptionTvlDlg::DoDataExchange(CDataExchange* pDX)
{
    CNewDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_TVL_WAEHRUNG, m_waehrung);
    DDX_Text(pDX, IDC_TVL_BERATER, m_berater);
    DDX_CheckBox(pDX, IDC_TVL_BELEGAUTO, m_belegAuto);
    DDX_CheckBox(pDX, IDC_TVL_KASSE_TAEGLICH, m_kasseTaeglich);
}

void COptionTvlDlg::SetLink(int id, const CString& text)
{
    if (CWnd* w = GetDlgItem(id)) {
        w->SetWindowText(text);
        w->Invalidate();
    }
}

CPoint COptionTvlDlg::PopupPoint(int id)
{
    CRect r;
    if (CWnd* w = GetDlgItem(id))
        w->GetWindowRect(&r);
    return CPoint(r.left, r.bottom + 4);
}

void COptionTvlDlg::ShowUst() { SetLink(IDC_TVL_UST, "<link>" + Str(m_ust ? 484 : 483) + "</link>"); }

void COptionTvlDlg::ShowBelegNr()
{
    // The three texts follow one another from 4368 in the order of the modes; the clamp keeps an
    // odd stored value from picking a text outside them.
    SetLink(IDC_TVL_BELEGNR, "<link>" + Str(4368 + UINT(std::clamp(m_belegModus, 0, 2))) + "</link>");
}

void COptionTvlDlg::ShowDezimal() { SetLink(IDC_TVL_DEZIMAL, "<link>" + DezimalText(m_dezimal, m_waehrung) + "</link>"); }

// While locking is off the text is a link to OnFestschreiben. Once on it is plain bold text,
// because that handler then refuses any change. A closing date is shown if there is one; otherwise
// mode 1 gives text 4537 and mode 2 gives 4538.
void COptionTvlDlg::ShowFestschreiben()
{
    if (m_festschreiben == 0) {
        SetLink(IDC_TVL_FESTSCHREIBEN, "<link>" + Str(357) + "</link>");
        return;
    }
    CString text;
    if (m_festschreibDatum.IsSet()) {
        text = Str(476);
        text.Replace("[DATUM]", FormatDatum(m_festschreibDatum));
    } else {
        text = Str(4536 + UINT(std::clamp(m_festschreiben, 1, 2)));
    }
    SetLink(IDC_TVL_FESTSCHREIBEN, "<b>" + text);
}

// The row of asterisks has a fixed length, so it does not tell how long the password is.
void COptionTvlDlg::ShowKennwort()
{
    // The password itself is never shown.
    const CString shown = m_kennwort.IsEmpty() ? "<gray>" + Str(485) + "</gray>" : CString("</u>**********");
    SetLink(IDC_TVL_KENNWORT, "<link>" + shown + "</link>");
}

// The check box switches the daily lock on and the red link switches it off. They take turns: a
// set m_kasseAb shows the link and hides the box, an unset one the reverse.
void COptionTvlDlg::ShowKasse()
{
    CString text;
    FormatStringId(text, 503, FormatDatum(m_kasseAb));
    SetLink(IDC_TVL_KASSE_AKTIV, "<link><red>" + text + "</red></link>");
    const bool on = m_kasseAb.IsSet();
    if (CWnd* w = GetDlgItem(IDC_TVL_KASSE_AKTIV))
        w->ShowWindow(on ? SW_SHOW : SW_HIDE);
    if (CWnd* w = GetDlgItem(IDC_TVL_KASSE_TAEGLICH))
        w->ShowWindow(on ? SW_HIDE : SW_SHOW);
}

// The picture and the link for choosing one also take turns, depending on whether m_logo is empty.
// Clearing the control first keeps a removed logo from reappearing.
void COptionTvlDlg::ShowLogo()
{
    const bool hasLogo = !m_logo.IsEmpty();
    if (hasLogo) {
        m_logoView.LoadBase64(m_logo);
    } else {
        m_logoView.ClearImage();
        m_logoView.m_background = RGB(255, 255, 255);
        m_logoView.Invalidate();
    }
    m_logoView.ShowWindow(hasLogo ? SW_SHOW : SW_HIDE);
    if (CWnd* link = GetDlgItem(IDC_TVL_LOGO_LINK))
        link->ShowWindow(hasLogo ? SW_HIDE : SW_SHOW);
}

void COptionTvlDlg::OnWaehrungKillFocus()
{
    if (!UpdateData(TRUE))
        return;
    // The sample amount in the decimal mark's link contains the currency, so it has to follow a
    // newly typed one.
    ShowDezimal();
    UpdateData(FALSE);
}

void COptionTvlDlg::OnDezimal()
{
    // Fetches the currency from its field first, so that both menu entries show what is typed
    // there now.
    UpdateData(TRUE);
    CPopupCmdList list;
    list.AddItem(DezimalText(",", m_waehrung), -1, 0);
    list.AddItem(DezimalText(".", m_waehrung), -1, 1);
    const CPoint at = PopupPoint(IDC_TVL_DEZIMAL);
    int32_t chosen = -1;
    if (!list.ChooseItem(chosen, this, 0, 0xFFFF, at.x, at.y))
        return;
    m_dezimal = chosen == 1 ? "." : ",";
    ShowDezimal();
}

void COptionTvlDlg::OnBelegNr()
{
    CPopupCmdList list;
    // Menu value, mode and offset from text 4368 are the same number, so the choice can be stored
    // as it is.
    for (int i = 0; i < 3; ++i)
        list.AddItemById(4368 + UINT(i), -1, DWORD(i));
    const CPoint at = PopupPoint(IDC_TVL_BELEGNR);
    int32_t chosen = m_belegModus;
    if (!list.ChooseItem(chosen, this, 0, 0xFFFF, at.x, at.y))
        return;
    m_belegModus = std::clamp(int(chosen), 0, 2);
    ShowBelegNr();
}

void COptionTvlDlg::OnUst()
{
    CPopupCmdList list;
    list.AddItemById(483, -1, 0);
    list.AddItemById(484, -1, 1);
    const CPoint at = PopupPoint(IDC_TVL_UST);
    int32_t chosen = m_ust;
    if (!list.ChooseItem(chosen, this, 0, 0xFFFF, at.x, at.y))
        return;
    m_ust = chosen == 1 ? 1 : 0;
    ShowUst();
}

void COptionTvlDlg::OnFestschreiben()
{
    if (m_festschreiben != 0)
        return;   // once on, the mode cannot be changed or switched off
    AbschlussDlg confirm(this, 0);
    if (confirm.DoModal() != IDOK)
        return;
    if (confirm.m_mode == 2) {
        m_festschreibDatum = CDatum();
        m_festschreiben = 2;
        ShowFestschreiben();
        return;
    }
    if (confirm.m_mode != 1)
        return;
    CDatum earliest, latest;
    CBuchung b;
    // Walks through the bookings once for the first and last date; bookings without a date do not
    // count.
    while (b.ReadNext()) {
        if (!b.m_datum.IsSet())
            continue;
        if (!earliest.IsSet() || b.m_datum < earliest)
            earliest = b.m_datum;
        if (!latest.IsSet() || b.m_datum > latest)
            latest = b.m_datum;
    }
    // Without a dated booking there is nothing to propose a closing date from, so locking is
    // switched on with no question and no date. Cancelling the question leaves before
    // m_festschreiben is set, and locking stays off.
    if (earliest.IsSet() && latest.IsSet()) {
        CFestschreibenDlg question(this);
        question.m_textId = 364;
        question.m_datum = ProposeClosingDate(latest);
        if (question.DoModal() != IDOK)
            return;
        m_festschreibDatum = question.m_datum;
    }
    m_festschreiben = 1;
    ShowFestschreiben();
}

void COptionTvlDlg::OnKennwort()
{
    CKennwortFestlegenDlg dlg(this);
    dlg.m_password = m_kennwort;
    if (dlg.DoModal() != IDOK)
        return;
    m_kennwort = dlg.m_password;
    ShowKennwort();
}

void COptionTvlDlg::OnKasseTaeglich()
{
    // Reads the typed fields first, since the UpdateData(FALSE) after a refusal writes all of them
    // back and is meant to clear just the tick.
    UpdateData(TRUE);
    if (ShowHtmlQuestion(Str(500), Str(501), kWarningOkCancel) == 1) {
        CDatumZeit now;
        now.FetchTrusted();   // the local clock when the time service does not answer
        m_kasseAb = now.GetDatum();
        ShowKasse();
        return;
    }
    m_kasseTaeglich = 0;
    UpdateData(FALSE);
}

void COptionTvlDlg::OnKasseAus()
{
    if (ShowHtmlMessageId(504, kQuestionOkCancel) != 1)
        return;
    // An unset start date is what "off" means for the daily lock; EditBookkeepingOptions stores it
    // as 0.
    m_kasseAb = CDatum();
    m_kasseTaeglich = 0;
    UpdateData(FALSE);
    ShowKasse();
}

void COptionTvlDlg::OnLogoWaehlen()
{
    const CString path = ChooseLogoFile(this);
    if (path.IsEmpty())
        return;
    const CString small = GetTempFile(GetFileNamePart(path));
    if (!ResizeImageFile(path, small, 250, 250))
        return;
    const CString text = ReadFileBase64(small);
    // The limit applies to the base64 text, which needs 4 characters for 3 bytes: 50000 characters
    // are about 37500 bytes of picture. If the reduced picture is still too long, Yes removes the
    // present logo and No keeps it.
    if (text.GetLength() > kMaxLogoText) {
        if (ShowHtmlMessageId(524, kWarningYesNo) != IDYES)
            return;
        m_logo.Empty();
    } else {
        m_logo = text;
    }
    ShowLogo();
}

void COptionTvlDlg::OnLogoView()
{
    const int chosen = ChooseLogoAction(this);
    if (chosen == 1) {
        // Posted rather than called, so OnLogoWaehlen starts after this handler has returned.
        PostMessage(WM_COMMAND, MAKEWPARAM(IDC_TVL_LOGO_LINK, BN_CLICKED), 0);
    } else if (chosen == 0) {
        m_logo.Empty();
        ShowLogo();
    }
}

CString MakeSafetyCopyPath(const CString& path)
{
    CString base = path;
    base.Replace(".tvl", "");
    return MakeUniquePath(base + " " + Str(363) + ".tvl");
}

bool EditBookkeepingOptions(CWnd* parent)
{
    COptionTable& options = GetOptionTable();
    COptionTvlDlg dlg(parent);
    dlg.m_kennwort = options.GetKennwort();
    dlg.m_waehrung = options.GetWaehrung();
    dlg.m_kasseAb = options.GetKasseFestschreibAb();
    // The tick is not an option of its own: it is derived from whether a start date is stored.
    dlg.m_kasseTaeglich = dlg.m_kasseAb.IsSet() ? 1 : 0;
    dlg.m_ust = options.GetInt(5, 1);
    dlg.m_berater = options.GetBeraterMail();
    dlg.m_dezimal = options.GetDezimalzeichen();
    dlg.m_festschreiben = options.GetInt(26, 0);
    dlg.m_festschreibDatum = options.GetFestschreibDatum();
    dlg.m_logo = options.GetLogo();
    dlg.m_belegModus = options.GetInt(7, 1);
    dlg.m_belegAuto = options.GetInt(34, 0);
    if (dlg.DoModal() != IDOK)
        return false;

    options.SetInt(5, dlg.m_ust);
    options.SetString(3, dlg.m_waehrung);
    options.SetString(22, dlg.m_dezimal);
    options.SetInt(7, dlg.m_belegModus);
    options.SetInt(34, dlg.m_belegAuto);
    options.SetString(20, dlg.m_berater);
    options.SetString(1, dlg.m_kennwort);

    // Before a kind of locking is switched on, the file as it was is kept.
    const bool lockingOn = options.GetInt(26, 0) == 0 && dlg.m_festschreiben > 0;
    // Both tests compare the stored values with the dialog's, so they must run before options 26
    // and 46 are written below. A lock that was already on causes no further copy.
    const bool dailyLockOn = !options.GetKasseFestschreibAb().IsSet() && dlg.m_kasseAb.IsSet();
    const CString file = GetCurrentDataFile();
    if ((lockingOn || dailyLockOn) && !file.IsEmpty())
        CopyFileOver(file, MakeSafetyCopyPath(file));   // a failed copy is not reported

    options.SetInt(26, dlg.m_festschreiben);
    const CDatum& closing = dlg.m_festschreibDatum;
    // Packs the date into bytes: day lowest, month next, year above. 31.12.2023 becomes 31 + 12 *
    // 256 + 2023 * 65536 = 132582431; no date becomes 0.
    options.SetUInt(27, closing.IsSet() ? uint32_t(closing.GetDay() + closing.GetMonth() * 256 + closing.GetYear() * 65536)
                                        : 0u);
    const CDatum& start = dlg.m_kasseAb;
    // This date is stored in another form, as decimal digits: 01.03.2024 becomes 20240301.
    options.SetUInt(46, start.IsSet() ? uint32_t(std::max(0, start.GetYear() * 10000 + start.GetMonth() * 100 + start.GetDay()))
                                      : 0u);
    // An unchanged logo is not written again. One chosen in the dialog has at most kMaxLogoText
    // characters and so stays under this bound.
    if (dlg.m_logo != options.GetLogo() && dlg.m_logo.GetLength() < 60000)
        options.SetString(49, dlg.m_logo);
    GetWaehrung(dlg.m_waehrung);
    GetDecimalMark(dlg.m_dezimal);
    return true;
}

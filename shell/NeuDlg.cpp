/*
 * Asks for the settings of a new bookkeeping and creates its data file. The handlers change
 * members and redraw the controls that depend on them; the new file is not created before OnOK.
 * There the input is checked and the logo prepared, then a writable path is found, the file
 * created and the remaining settings stored as options. RunNeuDlg is the way in: it shows the
 * dialog and afterwards tells the user where the file went.
 */
#include "shell/NeuDlg.h"

#include <algorithm>

#include "controls/NewCheckBox.h"
#include "controls/NewImage.h"
#include "controls/PopupCmdList.h"
#include "dialogs/DialogDataExchange.h"
#include "foundation/DatumZeit.h"
#include "foundation/FilePath.h"
#include "foundation/FileSystem.h"
#include "foundation/HtmlMessage.h"
#include "foundation/LocaleDefaults.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Translate.h"
#include "platform/DataExchange.h"
#include "platform/FileDialog.h"
#include "shell/AbschlussDlg.h"
#include "shell/DataFileChoice.h"
#include "shell/OptionTvlDlg.h"
#include "store/DataFile.h"
#include "store/DataFileCreate.h"
#include "store/FilePassword.h"
#include "store/OptionItem.h"
#include "store/OptionTable.h"
#include "store/VarBase.h"
#include "resources/resource.h"

namespace {

constexpr int kVorlagen = 8;                // chart list items, strings 4144..4151
constexpr int kMaxLogoText = 50000;         // longest logo that is offered at all
constexpr int kMaxStoredLogo = 60000;       // longest logo that is stored
constexpr UINT kWarningOkCancelSecond = 305;
constexpr UINT kWarningYesNoSecond = 308;
constexpr UINT kIdsNeuAngelegt = 29643;     // "Neue Buchhaltung angelegt": where the file went

CString Str(UINT id)
{
    CString text;
    LoadStringTranslated(text, id);
    return text;
}

}  // namespace

BEGIN_MESSAGE_MAP(CNeuDlg, CNewDialog)
    ON_EN_CHANGE(IDC_NEU_NAME, &CNeuDlg::OnNameChange)
    ON_BN_CLICKED(IDC_NEU_UST, &CNeuDlg::OnUst)
    ON_CBN_SELCHANGE(IDC_NEU_KONTEN, &CNeuDlg::OnKontenChange)
    ON_BN_CLICKED(IDC_NEU_QUELLE, &CNeuDlg::OnQuelle)
    ON_EN_KILLFOCUS(IDC_NEU_SATZ, &CNeuDlg::OnSatzKillFocus)
    ON_EN_KILLFOCUS(IDC_NEU_ERMAESSIGT, &CNeuDlg::OnSatzKillFocus)
    ON_BN_CLICKED(IDC_NEU_FESTSCHREIBEN, &CNeuDlg::OnFestschreiben)
    ON_BN_CLICKED(IDC_NEU_KASSE, &CNeuDlg::OnKasse)
    ON_BN_CLICKED(IDC_NEU_LOGO_LINK, &CNeuDlg::OnLogoWaehlen)
    ON_BN_CLICKED(IDC_NEU_LOGO, &CNeuDlg::OnLogoView)
END_MESSAGE_MAP()

CNeuDlg::CNeuDlg(CWnd* parent) : CNewDialog(IDD_NEU, parent)
{
    // Rates of the user's region replace the preset ones where they are above 0; an unknown region
    // changes nothing.
    CLocaleDefaults region;
    if (region.FromUserLocale()) {
        if (region.m_standardVat > 0)
            m_standardSatz = region.m_standardVat;
        if (region.m_reducedVat > 0)
            m_ermaessigt = region.m_reducedVat;
    }
    m_vorlage = GetSprachVorlage(GetSprachIndex());
}

CString CNeuDlg::MakeNeuDateiname(const CString& name)
{
    CString base = name;
    // The ending is taken off first, in either case, so "Firma.TVL" becomes "Firma.tvl" and not
    // "Firma.TVL.tvl". If no usable characters remain, string 142 is the name as it stands, with
    // no ending added.
    if (base.GetLength() >= 4 && base.Right(4).CompareNoCase(".tvl") == 0)
        base = base.Left(base.GetLength() - 4);
    base = MakeFileName(base);
    return base.IsEmpty() ? Str(142) : base + ".tvl";
}

BOOL CNeuDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    if (auto* list = static_cast<CComboBox*>(GetDlgItem(IDC_NEU_KONTEN))) {
        // The position in this list is the value of m_vorlage, so entries left from before would
        // shift every choice.
        list->ResetContent();
        for (int i = 0; i < kVorlagen; ++i)
            list->AddString(Str(4144 + UINT(i)));
    }
    m_logoView.Attach(IDC_NEU_LOGO, this);
    // Has to be in range before UpdateData selects the entry by this index.
    m_vorlage = std::clamp(m_vorlage, 0, kVorlagen - 1);
    UpdateData(FALSE);
    ShowQuelle();
    ShowFestschreiben();
    ShowLogo();
    UpdateState();
    return TRUE;
}

void CNeuDlg::DoDataExchange(CDataExchange* pDX)
{
    CNewDialog::DoDataExchange(pDX);
    // Source file, lock mode and logo path have no line here; the Show methods put them on screen.
    DDX_CBIndex(pDX, IDC_NEU_KONTEN, m_vorlage);
    DDX_Text(pDX, IDC_NEU_NAME, m_name);
    DDX_CheckBox(pDX, IDC_NEU_UST, m_mitUst);
    DDX_Percent(pDX, IDC_NEU_SATZ, m_standardSatz);
    DDX_Percent(pDX, IDC_NEU_ERMAESSIGT, m_ermaessigt);
    DDX_CheckBox(pDX, IDC_NEU_KASSE, m_kasseTaeglich);
}

void CNeuDlg::GetHelpText(UINT nID, CString* text)
{
    // Chart 3 has the help string 4179. The clamp covers -1, which the exchange stores when
    // nothing is selected.
    if (nID == IDC_NEU_KONTEN)
        *text = Str(4176 + UINT(std::clamp(m_vorlage, 0, kVorlagen - 1)));
}

void CNeuDlg::SetLink(int id, const CString& text)
{
    if (CWnd* w = GetDlgItem(id)) {
        w->SetWindowText(text);
        w->Invalidate();
    }
}

void CNeuDlg::UpdateState()
{
    // The name is read straight from its box, as this runs on every keystroke. A full UpdateData
    // would also read the rates and could object to one that is half typed.
    CString name;
    if (CWnd* edit = GetDlgItem(IDC_NEU_NAME))
        name = edit->GetWindowTextString();
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(!name.IsEmpty());
    if (CWnd* link = GetDlgItem(IDC_NEU_QUELLE))
        link->ShowWindow(m_vorlage == KP_UEBERNEHMEN ? SW_SHOW : SW_HIDE);
    for (int id : {IDC_NEU_SATZ, IDC_NEU_ERMAESSIGT, IDC_NEU_SATZ_LABEL, IDC_NEU_ERMAESSIGT_LABEL})
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(m_mitUst ? SW_SHOW : SW_HIDE);
}

void CNeuDlg::ShowQuelle()
{
    CString text;
    text.Format("<link>%s</link>", GetFileNamePart(m_quelle).GetString());
    SetLink(IDC_NEU_QUELLE, text);
}

void CNeuDlg::ShowFestschreiben()
{
    // Modes 0 to 2 stand for strings 4552 to 4554. Mode 2, for example, shows 4554 in red inside
    // the link, mode 0 the plain link.
    CString text = Str(4552 + UINT(std::clamp(m_festschreiben, 0, 2)));
    if (m_festschreiben > 0)
        text = "<red>" + text + "</red>";
    SetLink(IDC_NEU_FESTSCHREIBEN, "<link>" + text + "</link>");
}

void CNeuDlg::ShowLogo()
{
    // A file that cannot be loaded is shown like no logo at all: the picture is hidden and the
    // link to choose one returns.
    const bool hasLogo = !m_logoPfad.IsEmpty() && m_logoView.LoadFile(m_logoPfad);
    if (!hasLogo) {
        m_logoView.ClearImage();
        m_logoView.m_background = RGB(255, 255, 255);
        m_logoView.Invalidate();
    }
    m_logoView.ShowWindow(hasLogo ? SW_SHOW : SW_HIDE);
    if (CWnd* link = GetDlgItem(IDC_NEU_LOGO_LINK))
        link->ShowWindow(hasLogo ? SW_HIDE : SW_SHOW);
}

void CNeuDlg::OnNameChange()
{
    UpdateState();
}

void CNeuDlg::OnUst()
{
    // Brings m_mitUst up to date, which UpdateState needs to show or hide the rates.
    UpdateData(TRUE);
    UpdateState();
}

bool CNeuDlg::ChooseQuelle()
{
    // m_quelle is assigned at the very end, so a cancelled choice, a damaged file or a refused
    // password leaves the earlier source in place.
    const CString path = ChooseDataFileToOpen(this);
    if (path.IsEmpty())
        return false;
    // The accounts are read from the file as it is: only a sound data file
    // is taken, so that nothing is repaired or written there.
    if (CVarBase::CheckFile(path).state != CVarBase::FileCheck::State::Sound) {
        CString text;
        FormatStringResource(text, 136, path);
        ShowHtmlMessage(text, MB_ICONWARNING);
        return false;
    }
    if (!AskDataFilePassword(path))
        return false;
    m_quelle = path;
    return true;
}

void CNeuDlg::OnKontenChange()
{
    const int vorher = m_vorlage;
    UpdateData(TRUE);
    // The file is asked for when none is known yet; coming back to this entry later keeps the one
    // chosen before.
    if (m_vorlage == KP_UEBERNEHMEN && m_quelle.IsEmpty() && !ChooseQuelle()) {
        // Member and list go back together. SetCurSel sends no CBN_SELCHANGE, so this handler is
        // not entered again.
        m_vorlage = vorher;
        if (auto* list = static_cast<CComboBox*>(GetDlgItem(IDC_NEU_KONTEN)))
            list->SetCurSel(m_vorlage);
    }
    ShowQuelle();
    if (m_helpCtrl.GetSafeHwnd()) {
        m_helpCtrl.SetWindowText(Str(4176 + UINT(m_vorlage)));
        m_helpCtrl.Invalidate();
    }
    UpdateState();
}

void CNeuDlg::OnQuelle()
{
    const CString alt = m_quelle;
    m_quelle.Empty();
    if (!ChooseQuelle())
        m_quelle = alt;
    ShowQuelle();
}

void CNeuDlg::OnSatzKillFocus()
{
    // Writing the values back shows the rates in their standard form. If reading fails, the typed
    // text stays for correction.
    if (UpdateData(TRUE))
        UpdateData(FALSE);
}

void CNeuDlg::OnFestschreiben()
{
    // Switching the lock on for the first time goes through the full dialog; once a mode is set, a
    // short menu of the three modes is enough.
    if (m_festschreiben == 0) {
        AbschlussDlg dlg(this, 1);
        if (dlg.DoModal() == IDOK)
            m_festschreiben = std::clamp(dlg.m_mode, 0, 2);
        ShowFestschreiben();
        return;
    }
    CPopupCmdList list;
    for (int i = 0; i < 3; ++i)
        list.AddItemById(4552 + UINT(i), -1, DWORD(i));
    CRect r;
    if (CWnd* w = GetDlgItem(IDC_NEU_FESTSCHREIBEN))
        w->GetWindowRect(&r);
    // A copy, so that a dismissed menu leaves the mode unchanged.
    int32_t chosen = m_festschreiben;
    if (list.ChooseItem(chosen, this, 0, 0xFFFF, r.left, r.bottom + 4))
        m_festschreiben = std::clamp(int(chosen), 0, 2);
    ShowFestschreiben();
}

void CNeuDlg::OnKasse()
{
    UpdateData(TRUE);
    // Switching off needs no question. Switching on has to be confirmed, otherwise the tick is
    // taken out again.
    if (!m_kasseTaeglich)
        return;
    if (ShowHtmlQuestion(Str(500), Str(501), kWarningOkCancelSecond) != 1) {
        m_kasseTaeglich = 0;
        UpdateData(FALSE);
    }
}

void CNeuDlg::OnLogoWaehlen()
{
    const CString path = ChooseLogoFile(this);
    if (path.IsEmpty())
        return;
    m_logoPfad = path;
    ShowLogo();
}

void CNeuDlg::OnLogoView()
{
    const int chosen = ChooseLogoAction(this);
    // 1 acts like a click on the logo link, posted so that it runs after this handler; 0 removes
    // the logo; other results change nothing.
    if (chosen == 1) {
        PostMessage(WM_COMMAND, MAKEWPARAM(IDC_NEU_LOGO_LINK, BN_CLICKED), 0);
    } else if (chosen == 0) {
        m_logoPfad.Empty();
        ShowLogo();
    }
}

bool CNeuDlg::ReadLogo(CString& text)
{
    CString logo;
    if (!m_logoPfad.IsEmpty()) {
        // The reduced picture goes to a temporary file, so the user's own file is not altered. If
        // reducing fails, the text stays empty and the bookkeeping is created without a logo.
        const CString small = GetTempFile(GetFileNamePart(m_logoPfad));
        if (ResizeImageFile(m_logoPfad, small, 250, 250))
            logo = ReadFileBase64(small);
    }
    // Exactly 50000 characters still pass. Above that, Yes goes on without the logo and No returns
    // false, which sends the user back to the dialog.
    if (logo.GetLength() > kMaxLogoText) {
        if (ShowHtmlMessageId(524, kWarningYesNoSecond) != IDYES)
            return false;
        logo.Empty();
    }
    text = logo;
    return true;
}

void CNeuDlg::OnOK()
{
    // The empty name is tested here too, since a handler can be reached without the disabled
    // button.
    if (!UpdateData(TRUE) || m_name.IsEmpty())
        return;
    if (m_mitUst) {
        // Checked just while VAT is on, as the boxes are hidden otherwise. 0 and 10000 are
        // accepted, -1 and 10001 put the cursor back into the field concerned.
        for (auto [id, satz] : {std::pair{IDC_NEU_SATZ, m_standardSatz}, std::pair{IDC_NEU_ERMAESSIGT, m_ermaessigt}}) {
            if (satz >= 0 && satz <= 10000)
                continue;
            ShowHtmlMessageId(354, MB_ICONINFORMATION);
            GotoDlgCtrl(GetDlgItem(id));
            return;
        }
    }

    // Done before the file is created, so turning back at the logo question leaves no new file
    // behind.
    CString logo;
    if (!ReadLogo(logo))
        return;

    // A free name in the data folder; where that folder cannot be written
    // the user names the file, and an existing one is replaced only after
    // the question (with its safety copy), the open one never.
    const CString datei = MakeNeuDateiname(m_name);
    const CString ordner = GetDefaultDataFolder("");
    CString pfad = ordner + MakeUniqueName(ordner, datei);
    // The test is repeated for the path the user names, so an unwritable choice brings the message
    // again. Cancelling returns to the dialog with its entries kept.
    while (!CanOpenReadWrite(pfad)) {
        ShowHtmlMessageId(134, MB_ICONWARNING);
        pfad = ChooseNewDataFile(MakeUniqueName(ordner, datei), this);
        if (pfad.IsEmpty())
            return;
    }

    // Anything but 1 keeps the dialog open. The options are set after this point, because they
    // belong to the newly created file.
    if (CreateDataFile(pfad, m_vorlage, m_mitUst, m_quelle, m_standardSatz) != 1)
        return;
    COptionTable& options = GetOptionTable();
    if (m_festschreiben > 0)
        options.SetInt(OPT_FESTSCHREIBEN, m_festschreiben);
    if (m_kasseTaeglich) {
        // The lock the user confirmed starts today: by the time service, or
        // by the local clock when it does not answer. A 0 would switch the
        // lock off without a word.
        CDatumZeit now;
        now.FetchTrusted();
        const CDatum d = now.GetDatum();
        // Packs the date into one decimal number: month 4 and day 5 add 400 + 5 = 405 below the
        // four digits of the year, so later dates give larger numbers.
        options.SetInt(OPT_KASSE_FESTSCHREIB_AB, d.GetYear() * 10000 + d.GetMonth() * 100 + d.GetDay());
    }
    if (!logo.IsEmpty() && logo.GetLength() < kMaxStoredLogo)
        options.SetString(OPT_LOGO, logo);
    // Must stay behind the last option set above, as storing one could mark the file as changed
    // again.
    SetDataFileChanged(false);   // setting up the new file is no change to back up
    m_neuerPfad = pfad;
    CNewDialog::OnOK();
}

bool RunNeuDlg(CWnd* parent, CString* newPath)
{
    CNeuDlg dlg(parent);
    // After a cancel *newPath is left untouched; the pointer itself may be null if the caller does
    // not need the path.
    if (dlg.DoModal() != IDOK)
        return false;
    // The folder was chosen for the user: say where the file went.
    CString text;
    FormatStringId(text, kIdsNeuAngelegt, dlg.m_neuerPfad);
    ShowHtmlMessage(text, MB_ICONINFORMATION);
    if (newPath)
        *newPath = dlg.m_neuerPfad;
    return true;
}

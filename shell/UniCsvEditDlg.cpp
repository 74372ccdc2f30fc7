/*
 * Lets the user set up how an account's CSV statements are read, through three nested modal
 * dialogs: the editor, a grid of the sample for picking columns, and a small dialog that gives one
 * column its meaning. Choosing a sample posts the automatic detection, and a successful detection
 * posts the column dialog, so one choice leads through the whole set-up. Each dialog changes
 * values of its own, which are taken over after IDOK, so a cancel leaves the assignment as it was.
 * A newly chosen sample waits as a temporary copy; confirming the editor moves it to the data
 * folder, and the destructor deletes whatever still waits.
 */
#include "shell/UniCsvEditDlg.h"

#include <algorithm>
#include <utility>

#include "banking/CsvKopf.h"
#include "banking/CsvLayout.h"
#include "banking/CsvMuster.h"
#include "banking/UmsatzImport.h"
#include "controls/ColumnWnd.h"
#include "controls/ImagelistButton.h"
#include "dialogs/UniSymbolWaehlenDlg.h"
#include "foundation/FileDialogs.h"
#include "foundation/FilePath.h"
#include "foundation/FileSystem.h"
#include "foundation/HtmlMessage.h"
#include "foundation/Money.h"
#include "foundation/ProgramFolders.h"
#include "foundation/TokenList.h"
#include "foundation/Translate.h"
#include "shell/BankKonten.h"
#include "resources/resource.h"

namespace {

constexpr UINT kFilterCsv = 29103;
constexpr UINT kFilterAlle = 29081;
constexpr UINT kMsgKeinTrenner = 29104;
constexpr UINT kNichtZugeordnet = 29105;
constexpr UINT kNr = 29108;
constexpr UINT kMsgFelderFehlen = 29109;
constexpr UINT kMsgKennzeichenFehlt = 29110;
constexpr UINT kStatusOk = 29111;
constexpr UINT kStatusFelderFehlen = 29112;
constexpr UINT kStatusKeinMuster = 29113;
constexpr UINT kStatusBetragLeer = 29144;          // "%s": the heading of the amount's column, empty in the sample
constexpr UINT kStatusBetragLeerOhneKopf = 29153;  // "%d": the same in a sample without heading
constexpr UINT kStatusGegenpartei = 29174;  // "%s", "%s": the payee's and the payer's heading, whence the name of debits and credits
constexpr UINT kStatusNamenUnklar = 29175;  // "%s": the headings of the columns of names, none of them assigned
constexpr UINT kStatusVerloren = 29178;     // "%s": the assignments not kept from the sample before
constexpr UINT kSpalteNr = 29177;           // "%d": a column without a heading
constexpr UINT kMsgKeinMuster = 29114;
constexpr UINT kMsgMusterMarke = 29359;   // "%s": why the sample chosen is not read (FormatGekuerzteMarke)
constexpr UINT kMsgZuordnenFehlt = 29115;
constexpr UINT kTrennerTexte = 29884;
// kFeldTitel and kSpaltenTitel are the first ids of blocks with one text per slot, in the order of
// the slots: slot 3 takes 29903 and 29919. A slot added or moved needs its texts moved too.
constexpr UINT kFeldTitel = 29900;
constexpr UINT kSpaltenTitel = 29916;
constexpr UINT kSpalteZahler = 29925;       // the payer's, the name's caption: "Auftraggeber"
constexpr UINT kSpalteEmpfaenger = 29930;   // the payee's
constexpr UINT kDatumsformate = 29932;
constexpr UINT kZeichensatzTexte = 29940;
constexpr UINT kSaldoPositionen = 29948;
constexpr int kMaxSpalten = 99;
constexpr int kKopfZitat = 40;   // the characters of a heading cell the status quotes: two lines

// The texts must have consecutive string ids from firstText on. Emptying the list first lets a
// second call replace the entries instead of doubling them.
void FillCombo(CNewDialog& dlg, int id, UINT firstText, int count)
{
    auto* combo = static_cast<CComboBox*>(dlg.GetDlgItem(id));
    if (!combo)
        return;
    combo->ResetContent();
    for (int i = 0; i < count; ++i)
        combo->SetItemData(combo->AddString(LoadStringId(firstText + UINT(i))), DWORD_PTR(i));
}

void Show(CWnd& dlg, int id, bool show)
{
    if (CWnd* w = dlg.GetDlgItem(id))
        w->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void Enable(CWnd& dlg, int id, bool enable)
{
    if (CWnd* w = dlg.GetDlgItem(id))
        w->EnableWindow(enable);
}

}  // namespace

// ---- the editor ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CUniCsvEditDlg, CNewDialog)
    ON_BN_CLICKED(IDC_CSVE_DATEI, &CUniCsvEditDlg::OnChooseFile)
    ON_BN_CLICKED(IDC_CSVE_AUTOMATISCH, &CUniCsvEditDlg::OnAutomatisch)
    ON_BN_CLICKED(IDC_CSVE_ZUORDNEN, &CUniCsvEditDlg::OnDatenZuordnen)
    ON_BN_CLICKED(IDC_CSVE_SYMBOL_LINK, &CUniCsvEditDlg::OnSymbol)
END_MESSAGE_MAP()

CUniCsvEditDlg::CUniCsvEditDlg(CWnd* parent) : CNewDialog(IDD_CSV_EDIT, parent) {}

// Covers the end without OK: after a successful WriteMuster the waiting path is empty and nothing
// is deleted.
CUniCsvEditDlg::~CUniCsvEditDlg() { DropWartendesMuster(); }

// Clearing the path as well as deleting the file matters: GetMusterLesePfad and WriteMuster take a
// path that is not empty as a sample still to be stored.
void CUniCsvEditDlg::DropWartendesMuster()
{
    if (!m_musterWartend.IsEmpty())
        DeleteFileQuiet(m_musterWartend);
    m_musterWartend.Empty();
}

BOOL CUniCsvEditDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    // The lists are filled before the second UpdateData below, because the exchange selects
    // entries by index; the exchange made by the base class still met empty lists.
    FillCombo(*this, IDC_CSVE_ZEICHENSATZ, kZeichensatzTexte, 2);
    FillCombo(*this, IDC_CSVE_TRENNER, kTrennerTexte, 3);
    UpdateData(FALSE);
    ShowSymbol();
    EnableControls();
    ShowStatus();
    return TRUE;
}

// The separator's index is 0 for tab, 1 for semicolon and 2 for comma. An empty or other separator
// is shown as tab and is stored as tab at the next save.
void CUniCsvEditDlg::DoDataExchange(CDataExchange* pDX)
{
    CNewDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_CSVE_NAME, m_bezeichnung);
    int zeichensatz = m_zeichensatz;
    DDX_CBIndex(pDX, IDC_CSVE_ZEICHENSATZ, zeichensatz);
    const char first = m_feldtrenner.IsEmpty() ? '\t' : m_feldtrenner[0];
    int trenner = first == ',' ? 2 : first == ';' ? 1 : 0;
    DDX_CBIndex(pDX, IDC_CSVE_TRENNER, trenner);
    if (pDX->m_bSaveAndValidate) {
        // A list without a selection yields -1, which becomes the first character set here and the
        // tab below.
        m_zeichensatz = std::max(0, zeichensatz);
        m_feldtrenner = trenner == 1 ? ";" : trenner == 2 ? "," : "\t";
    }
}

void CUniCsvEditDlg::ShowSymbol()
{
    if (auto* image = dynamic_cast<CImagelistButton*>(GetDlgItem(IDC_CSVE_SYMBOL))) {
        image->m_bitmapId = GetSymbolStripId();
        image->SetImageIndex(m_symbol);
        image->Invalidate();
    }
}

void CUniCsvEditDlg::EnableControls()
{
    // The file line is no data field: the dialog base exchanges data before
    // it turns the template's controls into its own.
    SetDlgItemText(IDC_CSVE_DATEIZEILE, GetMusterAnzeige(m_musterDatei));
    const bool muster = !m_musterDatei.IsEmpty();
    // Without a sample these have nothing to work on. The automatic detection is not among them:
    // its handler returns by itself when ReadMuster fails.
    for (int id : {IDC_CSVE_NAME, IDC_CSVE_ZEICHENSATZ, IDC_CSVE_TRENNER, IDC_CSVE_ZUORDNEN, IDC_CSVE_SYMBOL_LINK})
        Enable(*this, id, muster);
}

namespace {

// A heading's cell as the status line quotes it: trimmed, cut after two
// lines' worth and marked so, its mark-up shown as written.
CString StatusZelle(CString zelle)
{
    // Trim shortens the cell in place, so the cut counts from its first visible character. A
    // heading of 45 characters keeps 39 and gets one mark, 40 in all.
    if (zelle.Trim().GetLength() > kKopfZitat)
        zelle = zelle.Left(kKopfZitat - 1) + "\x85";
    return MarkupText(zelle);
}

}  // namespace

// Builds the status in layers: a basic state, replaced when the amount's column is empty or the
// names come from a pair of columns, then notes added below. Callers that have just read the
// sample pass its lines in gelesen; null makes it read the sample itself.
void CUniCsvEditDlg::ShowStatus(const CStringArray* gelesen)
{
    CString text = LoadStringId(m_musterDatei.IsEmpty()               ? kStatusKeinMuster
                                : !HasRequiredCsvFields(m_format) ? kStatusFelderFehlen
                                                                  : kStatusOk);
    CStringArray eigene;
    // False also when the sample cannot be read: the checks that need its lines are then skipped,
    // and the basic state and the note on lost assignments remain. Lines handed in spare the
    // reading.
    const bool muster = !m_musterDatei.IsEmpty() && (gelesen || ReadMuster(eigene));
    const CStringArray& lines = gelesen ? *gelesen : eigene;
    CsvImportDef def;
    def.m_feldtrenner = m_feldtrenner;
    def.m_kopfzeilen = m_kopfzeilen;
    def.m_spaltenzahl = m_spaltenzahl;
    def.m_format = m_format;
    CTokenList kopf;
    if (muster)
        SplitCsvKopf(lines, m_kopfzeilen, m_feldtrenner, kopf);
    // All fields assigned, but the amount's column holds nothing in the
    // sample: none of its lines would give a transaction.
    if (muster && HasRequiredCsvFields(m_format)) {
        // Zero-based, negative when there is nothing to report. The message for a column without
        // heading counts from one, so column 0 is named as 1.
        const int spalte = GetLeereBetragSpalte(def, lines);
        int zahler = -1, empfaenger = -1;
        if (spalte >= 0 && !kopf.GetAt(spalte).Trim().IsEmpty())
            FormatStringId(text, kStatusBetragLeer, StatusZelle(kopf.GetAt(spalte)).GetString());
        else if (spalte >= 0)
            FormatStringId(text, kStatusBetragLeerOhneKopf, spalte + 1);
        else if (FindGegenpartei(kopf, nullptr, m_format.GetSpalte(CsvFormat::SLOT_NAME), zahler, empfaenger) ==
                 Gegenpartei::Paar)
            // What was checked: the name of each line is its other party.
            FormatStringId(text, kStatusGegenpartei, StatusZelle(kopf.GetAt(empfaenger)).GetString(),
                           StatusZelle(kopf.GetAt(zahler)).GetString());
    }
    // Names in several columns, none assigned: the set-up did not guess.
    if (muster && !m_format.IsAssigned(CsvFormat::SLOT_NAME)) {
        const std::vector<int> namen = GetCsvNamensSpalten(def, lines);
        // A single candidate is no ambiguity and gets no note. The list reads like 'A', 'B', with
        // the headings quoted.
        if (namen.size() > 1) {
            CString liste, note;
            for (const int i : namen)
                liste += (liste.IsEmpty() ? "'" : ", '") + StatusZelle(kopf.GetAt(i)) + "'";
            FormatStringId(note, kStatusNamenUnklar, liste.GetString());
            text += "<br>" + note;
        }
    }
    // What the sample before had assigned and this one does not hold.
    CString liste;
    for (const Verloren& v : m_verloren) {
        // A slot that has been given a column since, by the detection or by the user, drops out of
        // the note here; m_verloren itself stays as it is until the next detection.
        if (m_format.IsAssigned(v.slot))
            continue;
        CString wo;
        if (v.zelle.IsEmpty())
            FormatStringId(wo, kSpalteNr, v.spalte + 1);
        else
            wo = "'" + StatusZelle(v.zelle) + "'";
        liste += (liste.IsEmpty() ? "" : ", ") + LoadStringId(kFeldTitel + UINT(v.slot)) + " (" + wo + ")";
    }
    if (!liste.IsEmpty()) {
        CString note;
        FormatStringId(note, kStatusVerloren, liste.GetString());
        text += "<br>" + note;
    }
    SetDlgItemText(IDC_CSVE_STATUS, "<big>" + text);
    // Notes on names not told and assignments dropped make it long: all
    // of it is read, the buttons below it.
    FitTextHeight(IDC_CSVE_STATUS);
}

// The waiting copy goes first: m_musterDatei already carries the new sample's name while the data
// folder has no such file before OK.
CString CUniCsvEditDlg::GetMusterLesePfad() const
{
    return !m_musterWartend.IsEmpty() ? m_musterWartend : GetDataFile(m_musterDatei);
}

// The text is decoded with m_zeichensatz, so handlers call UpdateData(TRUE) first to read with the
// character set now chosen in the dialog.
bool CUniCsvEditDlg::ReadMuster(CStringArray& lines) const
{
    return !m_musterDatei.IsEmpty() &&
           ReadTextLines(lines, GetMusterLesePfad(), m_zeichensatz, kCsvMusterZeilen, kCsvMusterBytes);
}

// Gives the account its sample file in the data folder and may change m_musterDatei to the name
// really used. False means a new sample could not be stored; OnOK then keeps the dialog open, and
// the waiting copy stays for another try.
bool CUniCsvEditDlg::WriteMuster()
{
    if (!m_musterWartend.IsEmpty()) {
        // Under a name no file has: another account's copy is never replaced.
        if (FileExists(GetDataFile(m_musterDatei)))
            m_musterDatei = MakeMusterName(m_musterDatei);
        const CString ziel = GetDataFile(m_musterDatei);
        // Renaming can fail where copying works, for example when the temporary folder is on
        // another file system. After the copy the waiting file still exists, and
        // DropWartendesMuster removes it.
        if (!RenameFile(m_musterWartend, ziel) && !CopyFileOver(m_musterWartend, ziel)) {
            ShowFileErrorBox(ziel);
            return false;
        }
        DropWartendesMuster();
        return true;
    }
    // A copy named after its sample alone, as set-ups before wrote them,
    // may be another account's too: the account gets one of its own. When
    // that cannot be written it keeps the one it has.
    if (IsGeteilterMusterName(m_musterDatei) && FileExists(GetDataFile(m_musterDatei))) {
        // The shared file is copied and left in place, since another account may still read it.
        // The name changes only after the copy has succeeded.
        const CString eigene = MakeMusterName(m_musterDatei);
        if (CopyFileOver(GetDataFile(m_musterDatei), GetDataFile(eigene)))
            m_musterDatei = eigene;
    }
    return true;
}

// Takes a new sample: remembers the present assignment, copies the file to the temporary folder,
// switches the members to it and posts the detection. The account's stored sample is not touched
// here.
void CUniCsvEditDlg::OnChooseFile()
{
    UpdateData(TRUE);
    CString filter;
    filter.Format("%s|*.txt;*.csv|%s|*.*||", LoadStringId(kFilterCsv).GetString(),
                  LoadStringId(kFilterAlle).GetString());
    CString name, path;
    if (!ChooseOpenFile(filter, GetAuszugOrdner(m_importDatei), name, path))
        return;
    // A sample that lost the last bytes of its UTF-8 mark would be set up
    // as Windows-1252, its letters read as two each: not taken.
    if (const size_t marke = ReadGekuerzteUtf8Marke(path)) {
        CString html;
        FormatStringId(html, kMsgMusterMarke, FormatGekuerzteMarke(marke).GetString());
        ShowHtmlMessage(html, MB_ICONWARNING);
        return;
    }
    CString base = GetFileNamePart(path);
    // The cut is at the first dot, so "auszug.neu.csv" proposes "auszug". The proposal is used
    // when the set-up has no name yet.
    const int dot = base.Find('.');
    if (dot >= 0)
        base = base.Left(dot);
    // What is assigned now, and over which headings: the detection on the
    // new sample keeps what it still heads so.
    m_vorherFormat = m_format;
    m_vorherKopf = CTokenList();
    m_vorher = true;
    // The old sample must be read now, while its path, separator and number of heading lines are
    // still in the members. If it cannot be read, m_vorherKopf stays empty and KeepZuordnungen
    // finds no place for any old column.
    CStringArray vorher;
    if (ReadMuster(vorher))
        SplitCsvKopf(vorher, m_kopfzeilen, m_feldtrenner, m_vorherKopf);
    // The copy waits in the tmp folder: the account's copy is written on OK.
    const CString copy = MakeMusterName(path);
    const CString wartend = GetTempFile(copy);
    // Copied before the earlier waiting copy is dropped: when this fails, the sample used so far
    // is still there and still named by the members.
    if (!CopyFileOver(path, wartend)) {
        ShowFileErrorBox(path);
        return;
    }
    SetAuszugOrdner(path);
    DropWartendesMuster();
    m_musterWartend = wartend;
    m_musterPfad = path;
    m_musterDatei = copy;
    if (m_bezeichnung.IsEmpty())
        m_bezeichnung = base;
    // A sample written in UTF-8 proposes that format.
    if (IsUtf8TextFile(path))
        m_zeichensatz = CsvImportDef::ZEICHENSATZ_UTF8;
    // The controls must show the new values before the posted detection runs, because it starts
    // with UpdateData(TRUE) and would otherwise read the old character set and name back into the
    // members.
    UpdateData(FALSE);
    EnableControls();
    ShowStatus();
    PostMessage(WM_COMMAND, IDC_CSVE_AUTOMATISCH, 0);
}

// Finds separator, heading lines and columns from the sample, then merges in what was assigned
// before a change of sample. At the end it posts the column dialog, so the user sees and can
// correct the result.
void CUniCsvEditDlg::OnAutomatisch()
{
    UpdateData(TRUE);
    CStringArray lines;
    if (!ReadMuster(lines))
        return;
    // On failure the assignment and m_vorher are left alone, so a later attempt can still carry
    // the former assignments over.
    if (!GuessCsvLayout(lines, m_feldtrenner, m_kopfzeilen, m_spaltenzahl)) {
        ShowStatus(&lines);
        ShowHtmlMessageId(kMsgKeinTrenner, MB_ICONINFORMATION);
        return;
    }
    m_format.Reset();
    AutoDetect();
    m_verloren.clear();
    // OnChooseFile sets m_vorher and it is cleared below, so pressing the button again on the same
    // sample gives the plain result of the detection, without earlier assignments.
    if (m_vorher)
        KeepZuordnungen(lines);
    m_vorher = false;
    UpdateData(FALSE);
    ShowStatus(&lines);
    PostMessage(WM_COMMAND, IDC_CSVE_ZUORDNEN, 0);
}

// Runs after AutoDetect, with its result in m_format, and merges the assignment made on the sample
// before. Columns are matched by heading, not by position; where both name a column for a slot,
// the earlier one wins. Slots that neither can place are recorded in m_verloren for the status.
void CUniCsvEditDlg::KeepZuordnungen(const CStringArray& lines)
{
    const CsvFormat& alt = m_vorherFormat;
    CTokenList kopf;
    SplitCsvKopf(lines, m_kopfzeilen, m_feldtrenner, kopf);
    // Where the heading a column stood under stands now: the same
    // occurrence of its name (two "W\xE4hrung" keep their order); an
    // unnamed column where an unnamed one stands at its place.
    const auto woJetzt = [&](int spalte) {
        if (spalte >= m_vorherKopf.GetCount())
            return -1;
        const CString name = KopfName(m_vorherKopf.GetAt(spalte));
        if (name.IsEmpty())
            return spalte < kopf.GetCount() && KopfName(kopf.GetAt(spalte)).IsEmpty() ? spalte : -1;
        // Counts the columns of the same name to the left. With "Datum;Betrag;Saldo;Betrag" column
        // 3 has one before it, so the search below passes the first "Betrag" and returns the
        // second. A new heading with just one "Betrag" gives -1.
        int vorne = 0;
        for (int i = 0; i < spalte; ++i)
            vorne += KopfName(m_vorherKopf.GetAt(i)) == name ? 1 : 0;
        for (int i = 0; i < kopf.GetCount(); ++i)
            if (KopfName(kopf.GetAt(i)) == name && vorne-- == 0)
                return i;
        return -1;
    };
    int behalten[CsvFormat::SLOT_COUNT];
    bool betrag = false;
    for (int slot = 0; slot < CsvFormat::SLOT_COUNT; ++slot) {
        const int spalte = alt.GetSpalte(slot);
        behalten[slot] = spalte >= 0 ? woJetzt(spalte) : -1;
        // An assignment counts as lost when its heading is gone and the detection has found no
        // column for that slot either.
        if (spalte >= 0 && behalten[slot] < 0 && !m_format.IsAssigned(slot)) {
            CString zelle = m_vorherKopf.GetAt(spalte);
            m_verloren.push_back({slot, spalte, zelle.Trim()});
        }
        // Relies on the slots from SLOT_BETRAG to SLOT_BETRAG_KZ being consecutive and all of them
        // amounts.
        betrag |= behalten[slot] >= 0 && slot >= CsvFormat::SLOT_BETRAG && slot <= CsvFormat::SLOT_BETRAG_KZ;
    }
    CsvFormat neu = m_format;
    // The amounts as they were read: the detection's amount goes where one
    // of them is kept.
    if (betrag)
        for (int slot = CsvFormat::SLOT_BETRAG; slot <= CsvFormat::SLOT_BETRAG_KZ; ++slot)
            if (behalten[slot] < 0)
                neu.m_spalten[slot] = -1;
    for (int slot = 0; slot < CsvFormat::SLOT_COUNT; ++slot) {
        if (behalten[slot] < 0)
            continue;
        // A column serves one slot: if the detection gave column 4 to another slot, that slot
        // loses it before the kept one takes it. Kept slots do not displace each other, as
        // different old columns lead to different new ones.
        for (int32_t& s : neu.m_spalten)
            if (s == behalten[slot])
                s = -1;
        neu.m_spalten[slot] = behalten[slot];
    }
    // A date the detection did not read there keeps its format.
    const int datum = behalten[CsvFormat::SLOT_DATUM];
    // When the detection chose the same column, the format it read from the new sample stands.
    if (datum >= 0 && datum != m_format.GetSpalte(CsvFormat::SLOT_DATUM))
        neu.m_datumsFormat = alt.m_datumsFormat;
    if (behalten[CsvFormat::SLOT_BETRAG_KZ] >= 0 || behalten[CsvFormat::SLOT_KENNZEICHEN] >= 0) {
        neu.m_sollKennzeichen = alt.m_sollKennzeichen;
        neu.m_habenKennzeichen = alt.m_habenKennzeichen;
    }
    if (behalten[CsvFormat::SLOT_SALDO] >= 0)
        neu.m_saldoPosition = alt.m_saldoPosition;
    // A currency the user fixed is no column's.
    neu.m_waehrungFest = alt.m_waehrungFest;
    neu.m_festeWaehrung = alt.m_festeWaehrung;
    m_format = neu;
}

// Runs the column detection on a definition put together from the members. The number of heading
// lines and the format are taken back; separator and column count stay as the caller set them.
bool CUniCsvEditDlg::AutoDetect()
{
    CStringArray lines;
    if (!ReadMuster(lines))
        return false;
    CsvImportDef def;
    def.m_musterDatei = m_musterDatei;
    def.m_feldtrenner = m_feldtrenner;
    def.m_kopfzeilen = m_kopfzeilen;
    def.m_spaltenzahl = m_spaltenzahl;
    def.m_format = m_format;
    const bool changed = AutoDetectCsvColumns(def, lines);
    m_kopfzeilen = def.m_kopfzeilen;
    m_format = def.m_format;
    return changed;
}

void CUniCsvEditDlg::OnDatenZuordnen()
{
    UpdateData(TRUE);
    CStringArray lines;
    if (!ReadMuster(lines))
        return;
    // Counted anew because the user may have changed the separator since the detection. At least
    // one column is kept, so the grid has something to show.
    m_spaltenzahl = std::max(1, CountCsvColumns(lines, m_feldtrenner));
    CUniCsvColSelectDlg dlg(this);
    dlg.m_musterDatei = m_musterDatei;
    // The path is passed beside the name because a waiting sample does not lie in the data folder
    // yet; the name serves the dialog's heading.
    dlg.m_musterPfad = GetMusterLesePfad();
    dlg.m_zeichensatz = m_zeichensatz;
    dlg.m_feldtrenner = m_feldtrenner;
    dlg.m_spaltenzahl = m_spaltenzahl;
    dlg.m_zeile = m_kopfzeilen;
    dlg.m_format = m_format;
    if (dlg.DoModal() != IDOK)
        return;
    m_kopfzeilen = dlg.m_zeile;
    m_format = dlg.m_format;
    UpdateData(FALSE);
    ShowStatus(&lines);
}

void CUniCsvEditDlg::OnSymbol()
{
    int32_t symbol = m_symbol;
    if (!ChooseSymbol(symbol, this))
        return;
    m_symbol = symbol;
    ShowSymbol();
}

// The sample is stored last, after both checks: an incomplete set-up thus leaves no file in the
// data folder.
void CUniCsvEditDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    if (m_musterDatei.IsEmpty()) {
        ShowHtmlMessageId(kMsgKeinMuster, MB_ICONINFORMATION);
        return;
    }
    if (!HasRequiredCsvFields(m_format)) {
        ShowHtmlMessageId(kMsgZuordnenFehlt, MB_ICONINFORMATION);
        return;
    }
    if (!WriteMuster())
        return;
    CNewDialog::OnOK();
}

// ---- the column dialog --------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CUniCsvColSelectDlg, CNewDialog)
    ON_BN_CLICKED(IDC_CSVC_ZUORDNEN, &CUniCsvColSelectDlg::OnSpalteZuordnen)
    ON_MESSAGE(WM_LIST_SELCHANGE, &CUniCsvColSelectDlg::OnListSelChange)
    ON_NOTIFY(NM_DBLCLK, IDC_CSVC_LIST, &CUniCsvColSelectDlg::OnListDblClk)
END_MESSAGE_MAP()

CUniCsvColSelectDlg::CUniCsvColSelectDlg(CWnd* parent) : CNewDialog(IDD_CSV_COLSELECT, parent)
{
    m_replaceLists = FALSE;   // the grid is a CColumnListCtrl of its own
}

// Sorts a column into one of the groups KindColor paints, 0 when nothing is assigned. The column
// must not be negative: slots without a column hold -1 and would match it. The first test relies
// on the slots from SLOT_VERWENDUNG to SLOT_BUCHUNGSTEXT being consecutive.
int CUniCsvColSelectDlg::ColumnKind(const CsvFormat& f, int column)
{
    int kind = 0;
    for (int slot = 0; slot < CsvFormat::SLOT_COUNT; ++slot) {
        if (f.GetSpalte(slot) != column)
            continue;
        if (slot >= CsvFormat::SLOT_VERWENDUNG && slot <= CsvFormat::SLOT_BUCHUNGSTEXT)
            kind = 1;
        else if (slot == CsvFormat::SLOT_DATUM)
            kind = 3;
        else if (slot == CsvFormat::SLOT_SOLL || slot == CsvFormat::SLOT_GEBUEHR)
            kind = 4;
        else if (slot == CsvFormat::SLOT_SALDO)
            kind = 5;
        else
            kind = 2;
    }
    return kind;
}

// Kind 6, the light grey, does not come from ColumnKind: ShowCaptions uses it for the column of
// line numbers. Values outside the table give white.
COLORREF CUniCsvColSelectDlg::KindColor(int kind)
{
    static const COLORREF kColors[] = {RGB(0xFF, 0xFF, 0xFF), RGB(0xD6, 0xE0, 0xFF), RGB(0xD6, 0xFF, 0xE0),
                                       RGB(0xFF, 0xFF, 0xC2), RGB(0xFF, 0xD6, 0xD6), RGB(0xE1, 0xD2, 0xFF),
                                       RGB(0xF5, 0xF5, 0xF5)};
    return kind >= 0 && kind <= 6 ? kColors[kind] : kColors[0];
}

BOOL CUniCsvColSelectDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    CString head;
    head.Format("<h1><blue><b>%s", GetMusterAnzeige(m_musterDatei).GetString());
    SetDlgItemText(IDC_CSVC_HEAD, head);
    const CString pfad = m_musterPfad.IsEmpty() ? GetDataFile(m_musterDatei) : m_musterPfad;
    if (m_musterDatei.IsEmpty() ||
        !ReadTextLines(m_lines, pfad, m_zeichensatz, kCsvMusterZeilen, kCsvMusterBytes) ||
        !m_list.SubclassDlgItem(IDC_CSVC_LIST, this)) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    InitReportListStyle(&m_list);
    m_list.ModifyStyle(WS_BORDER, 0);
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_GRIDLINES);
    m_captions = dynamic_cast<CColumnWnd*>(GetDlgItem(IDC_CSVC_CAPTIONS));
    m_list.m_pColumnWnd = m_captions;
    m_spaltenzahl = std::clamp(m_spaltenzahl, 0, kMaxSpalten);
    // One grid column more than the sample has, as column 0 holds the line numbers: 7 columns give
    // 8, none still give 2, and 150 are cut to 99 and give 100.
    m_list.SetColumnCount(std::max(2, m_spaltenzahl + 1));
    for (int c = 0; c < m_list.GetColumnCount(); ++c)
        m_list.SetColumn(c, "", c == 0 ? LVCFMT_RIGHT : LVCFMT_LEFT, 0);
    // Has to run before ShowCaptions, which copies the column widths that FillList computes.
    FillList(m_zeile);
    ShowCaptions();
    Enable(*this, IDC_CSVC_ZUORDNEN, false);
    return TRUE;
}

// Rebuilds the grid for a number of heading lines. Rows above that limit are single lines, those
// from it on are records, which may span several lines; row index and line number can therefore
// differ, and each row keeps its zero-based line as item data.
void CUniCsvColSelectDlg::FillList(int kopfzeilen)
{
    m_kopfzeilen = std::max(0, kopfzeilen);
    m_list.DeleteAllItems();
    const int columns = m_list.GetColumnCount();
    std::vector<int64_t> lengths(size_t(columns), 0);
    const char trenner = CsvTrenner(m_feldtrenner);
    CCsvSatzLeser saetze(m_lines, trenner);
    CTokenList fields;
    CString satz;
    int row = 0;
    int selected = -1;
    for (; row < m_kopfzeilen ? saetze.ReadZeile(satz) : saetze.ReadSatz(satz); ++row) {
        const int zeile = saetze.GetZeile() - 1;
        CString nr;
        nr.Format("%d", zeile + 1);
        m_list.InsertItem(row, nr);
        SplitCsvZellen(satz, trenner, fields);
        // Grid column c shows field c - 1. A short row leaves its last cells empty, and fields
        // beyond the sample's column count are dropped.
        for (int c = 1; c < columns && c - 1 < fields.GetCount() && c <= m_spaltenzahl; ++c) {
            m_list.SetItemText(row, c, fields.GetAt(c - 1));
            lengths[size_t(c)] += fields.GetAt(c - 1).GetLength();
        }
        m_list.SetItemData(row, DWORD_PTR(zeile));
        if (zeile == m_kopfzeilen)
            selected = row;
    }
    // The first data row; beyond the rows when the sample has no more lines.
    m_list.m_selectedLine = selected >= 0 ? selected : m_kopfzeilen;
    std::vector<int> counts(size_t(columns), 3);
    // At least 1, so that an empty sample does not divide by zero. Widths follow the average text
    // length, held between 12 and 24 characters: 180 characters in 10 rows give 18, 30 characters
    // give 3 and thus 12.
    const int64_t rows = std::max<int64_t>(1, row);
    for (int c = 1; c < columns; ++c)
        counts[size_t(c)] = int(std::clamp<int64_t>(lengths[size_t(c)] / rows, 12, 24));
    m_list.SetColumnWidthsByChars(-1, counts.data());
}

// True when the assigned name column is one of a payer's and payee's pair in the heading. The two
// columns are zero-based and are to be used after true alone.
bool CUniCsvColSelectDlg::GetNamensRollen(int& zahler, int& empfaenger) const
{
    zahler = empfaenger = -1;
    CTokenList kopf;
    if (!SplitCsvKopf(m_lines, m_kopfzeilen, m_feldtrenner, kopf))
        return false;
    return FindGegenpartei(kopf, nullptr, m_format.GetSpalte(CsvFormat::SLOT_NAME), zahler, empfaenger) ==
           Gegenpartei::Paar;
}

void CUniCsvColSelectDlg::ShowCaptions()
{
    const int columns = m_list.GetColumnCount();
    int zahler = -1, empfaenger = -1;
    const bool rollen = GetNamensRollen(zahler, empfaenger);
    const int name = m_format.GetSpalte(CsvFormat::SLOT_NAME);
    // The grid column of the pair's other half: with the name in column 4 and the payee in 6 it is
    // 7. It gets the name's colour, since both are read. Without a pair it is 0, which the test
    // for column 0 below catches first.
    const int partner = rollen ? (zahler == name ? empfaenger : zahler) + 1 : 0;
    for (int c = 0; c < columns && c < CColumnListCtrl::kMaxColumns; ++c)
        m_list.m_marks[c] = c == 0 ? 6 : c == partner ? ColumnKind(m_format, name) : ColumnKind(m_format, c - 1);
    if (m_captions) {
        m_captions->SetColumnCount(columns);
        for (int c = 0; c < columns; ++c)
            m_captions->m_widths[c] = m_list.GetColumnWidth(c);
        m_captions->m_texts[0] = LoadStringId(kNr);
        for (int slot = 0; slot < CsvFormat::SLOT_COUNT; ++slot) {
            // A slot without a column gives -1 + 1 = 0 and is skipped, so the caption of the line
            // numbers is not overwritten.
            const int c = m_format.GetSpalte(slot) + 1;
            if (c >= 1 && c < columns && c < CColumnWnd::kMaxColumns)
                m_captions->m_texts[c] = "<b>" + LoadStringId(kSpaltenTitel + UINT(slot));
        }
        // A payer's and a payee's column: the name is read from both, each
        // headed by whose name it holds.
        if (rollen) {
            const std::pair<int, UINT> titel[] = {{zahler, kSpalteZahler}, {empfaenger, kSpalteEmpfaenger}};
            for (const auto& [spalte, text] : titel)
                if (spalte + 1 < columns && spalte + 1 < CColumnWnd::kMaxColumns)
                    m_captions->m_texts[spalte + 1] = "<b>" + LoadStringId(text);
        }
        m_captions->Invalidate();
    }
    m_list.Invalidate();
}

LRESULT CUniCsvColSelectDlg::OnListSelChange(WPARAM, LPARAM)
{
    // Column 0 holds the line numbers and cannot be assigned.
    Enable(*this, IDC_CSVC_ZUORDNEN, m_list.m_selectedColumn >= 1);
    // Another first data line: the lines before it are read as lines and
    // the rest as records, as the import will read them.
    const int row = m_list.m_selectedLine;
    // Compares lines, not rows. Choosing another column in the first data row changes no line and
    // leaves the grid as it is.
    if (row >= 0 && row < m_list.GetItemCount() && int(m_list.GetItemData(row)) != m_kopfzeilen) {
        // Filling empties the list and sets the row anew, so the chosen column is carried over by
        // hand.
        const int column = m_list.m_selectedColumn;
        FillList(int(m_list.GetItemData(row)));
        m_list.m_selectedColumn = column;
        ShowCaptions();
    }
    return 0;
}

void CUniCsvColSelectDlg::OnListDblClk(NMHDR*, LRESULT* pResult)
{
    PostMessage(WM_COMMAND, IDC_CSVC_ZUORDNEN, 0);
    *pResult = 0;
}

void CUniCsvColSelectDlg::OnSpalteZuordnen()
{
    // Checked here as well as through the button's state, because a double click posts this
    // command without regard to it.
    const int c = m_list.m_selectedColumn;
    if (c < 1 || c - 1 >= m_spaltenzahl)
        return;
    if (ChooseCsvField(m_format, c - 1, this))
        ShowCaptions();
}

void CUniCsvColSelectDlg::OnOK()
{
    const int row = m_list.m_selectedLine;
    // The result is the line from the item data, not the row index. A selection beyond the rows,
    // which FillList makes when the sample ends before the first data line, keeps the heading
    // count; no selection leaves m_zeile as the caller set it.
    if (row >= 0)
        m_zeile = row < m_list.GetItemCount() ? int(m_list.GetItemData(row)) : m_kopfzeilen;
    if (!HasRequiredCsvFields(m_format)) {
        ShowHtmlMessageId(kMsgFelderFehlen, MB_ICONINFORMATION);
        return;
    }
    // An amount told apart by a mark needs at least the debit mark; the credit mark may stay
    // empty. The question repeats until the mark is given or the field no longer needs one, and
    // cancelling it returns to this dialog.
    while ((m_format.IsAssigned(CsvFormat::SLOT_BETRAG_KZ) || m_format.IsAssigned(CsvFormat::SLOT_KENNZEICHEN)) &&
           m_format.m_sollKennzeichen.IsEmpty()) {
        ShowHtmlMessageId(kMsgKennzeichenFehlt, MB_ICONINFORMATION);
        const int slot = m_format.IsAssigned(CsvFormat::SLOT_KENNZEICHEN) ? CsvFormat::SLOT_KENNZEICHEN
                                                                          : CsvFormat::SLOT_BETRAG_KZ;
        if (!ChooseCsvField(m_format, m_format.GetSpalte(slot), this))
            return;
        ShowCaptions();
    }
    CNewDialog::OnOK();
}

// ---- the field dialog ---------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CUniCsvFieldDlg, CNewDialog)
    ON_CBN_SELCHANGE(IDC_CSVF_FELD, &CUniCsvFieldDlg::OnFeldChanged)
    ON_BN_CLICKED(IDC_CSVF_WAEHRUNG_FEST, &CUniCsvFieldDlg::OnWaehrungFest)
END_MESSAGE_MAP()

CUniCsvFieldDlg::CUniCsvFieldDlg(CWnd* parent) : CNewDialog(IDD_CSV_FIELD, parent) {}

BOOL CUniCsvFieldDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    // "Not assigned" is the first entry, so slot n stands at index n + 1; DoDataExchange converts
    // both ways, -1 to 0 and back.
    if (auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_CSVF_FELD))) {
        combo->AddString(LoadStringId(kNichtZugeordnet));
        for (int slot = 0; slot < CsvFormat::SLOT_COUNT; ++slot)
            combo->AddString(LoadStringId(kFeldTitel + UINT(slot)));
    }
    FillCombo(*this, IDC_CSVF_DATUMSFORMAT, kDatumsformate, 3);
    FillCombo(*this, IDC_CSVF_SALDO, kSaldoPositionen, 2);
    UpdateData(FALSE);
    ShowOptions();
    return TRUE;
}

void CUniCsvFieldDlg::DoDataExchange(CDataExchange* pDX)
{
    CNewDialog::DoDataExchange(pDX);
    int feld = m_slot + 1;
    DDX_CBIndex(pDX, IDC_CSVF_FELD, feld);
    DDX_CBIndex(pDX, IDC_CSVF_DATUMSFORMAT, m_datumsFormat);
    DDX_Text(pDX, IDC_CSVF_SOLL, m_sollKennzeichen);
    DDX_Text(pDX, IDC_CSVF_HABEN, m_habenKennzeichen);
    DDX_Check(pDX, IDC_CSVF_WAEHRUNG_FEST, m_waehrungFest);
    DDX_Text(pDX, IDC_CSVF_WAEHRUNG, m_waehrung);
    DDX_CBIndex(pDX, IDC_CSVF_SALDO, m_saldoPosition);
    if (pDX->m_bSaveAndValidate)
        m_slot = feld - 1;
}

// Reads the list itself rather than m_slot, which changes only when the dialog is saved.
// SLOT_BETRAG_KZ shows two groups at once, the currency and the marks.
void CUniCsvFieldDlg::ShowOptions()
{
    int slot = m_slot;
    if (auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_CSVF_FELD)))
        slot = combo->GetCurSel() - 1;
    const bool datum = slot == CsvFormat::SLOT_DATUM;
    const bool waehrung = slot >= CsvFormat::SLOT_BETRAG && slot <= CsvFormat::SLOT_BETRAG_KZ;
    const bool marker = slot == CsvFormat::SLOT_BETRAG_KZ || slot == CsvFormat::SLOT_KENNZEICHEN;
    const bool saldo = slot == CsvFormat::SLOT_SALDO;
    Show(*this, IDC_CSVF_WEITERE, datum || waehrung || marker || saldo);
    for (int id : {IDC_CSVF_DATUMSFORMAT, IDC_CSVF_DATUMSFORMAT_LABEL})
        Show(*this, id, datum);
    for (int id : {IDC_CSVF_WAEHRUNG_FEST, IDC_CSVF_WAEHRUNG})
        Show(*this, id, waehrung);
    for (int id : {IDC_CSVF_SOLL, IDC_CSVF_SOLL_LABEL, IDC_CSVF_HABEN, IDC_CSVF_HABEN_LABEL})
        Show(*this, id, marker);
    for (int id : {IDC_CSVF_SALDO, IDC_CSVF_SALDO_LABEL})
        Show(*this, id, saldo);
    OnWaehrungFest();
}

void CUniCsvFieldDlg::OnFeldChanged() { ShowOptions(); }

void CUniCsvFieldDlg::OnWaehrungFest()
{
    auto* box = static_cast<CButton*>(GetDlgItem(IDC_CSVF_WAEHRUNG_FEST));
    Enable(*this, IDC_CSVF_WAEHRUNG, box && box->GetCheck() == BST_CHECKED);
}

// Changes format after OK alone and returns false otherwise. Date format, marks, currency and
// balance position exist once per format, not per column, so a change made here holds for the
// whole sample.
bool ChooseCsvField(CsvFormat& format, int column, CWnd* parent)
{
    if (column < 0)
        return false;
    CUniCsvFieldDlg dlg(parent);
    for (int slot = 0; slot < CsvFormat::SLOT_COUNT; ++slot)
        if (format.GetSpalte(slot) == column)
            dlg.m_slot = slot;
    dlg.m_datumsFormat = format.m_datumsFormat;
    dlg.m_sollKennzeichen = format.m_sollKennzeichen;
    dlg.m_habenKennzeichen = format.m_habenKennzeichen;
    dlg.m_waehrungFest = format.m_waehrungFest == 1 ? 1 : 0;
    // The proposed currency is stored on OK even if the box is not ticked; m_waehrungFest tells
    // whether it is fixed.
    dlg.m_waehrung = format.m_festeWaehrung.IsEmpty() ? GetWaehrung() : format.m_festeWaehrung;
    dlg.m_saldoPosition = format.m_saldoPosition;
    if (dlg.DoModal() != IDOK)
        return false;
    format.m_datumsFormat = dlg.m_datumsFormat;
    format.m_sollKennzeichen = dlg.m_sollKennzeichen;
    format.m_habenKennzeichen = dlg.m_habenKennzeichen;
    format.m_waehrungFest = dlg.m_waehrungFest ? 1 : 0;
    format.m_festeWaehrung = dlg.m_waehrung;
    format.m_saldoPosition = dlg.m_saldoPosition;
    // The column is freed first and then assigned; the other way round the new assignment would be
    // wiped again. A slot has one column, so giving the date to column 3 takes it from column 0,
    // and "not assigned" just frees the column.
    for (int slot = 0; slot < CsvFormat::SLOT_COUNT; ++slot)
        if (format.GetSpalte(slot) == column)
            format.m_spalten[slot] = -1;
    if (dlg.m_slot >= 0 && dlg.m_slot < CsvFormat::SLOT_COUNT)
        format.m_spalten[dlg.m_slot] = column;
    return true;
}

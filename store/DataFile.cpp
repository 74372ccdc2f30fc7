/*
 * Keeps the one data file the program has open in a single process-wide state: its path, documents
 * folder, changed flag, recent list and the print values cached from its options. OpenDataFile
 * takes a path through the conversion of an old file, the wait for a running backup, the check,
 * the password and an offered repair, and only then to ActivateDataFile. Activation first backs up
 * the file open so far, then points the main store at the new path and reloads the cached values.
 * The store's write observer feeds the same state by setting the changed flag and reporting
 * refused writes. Conversion activates its target itself, so OpenDataFile remembers the previous
 * file and brings it back when conversion fails.
 */
#include "store/DataFile.h"

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>
#include <fcntl.h>
#include <unistd.h>

#include "foundation/AppInfo.h"
#include "foundation/FilePath.h"
#include "foundation/FileSystem.h"
#include "foundation/HtmlMessage.h"
#include "foundation/Money.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Registry.h"
#include "foundation/Stammdaten.h"
#include "foundation/Translate.h"
#include "store/AutoBackup.h"
#include "store/EuLand.h"
#include "store/FilePassword.h"
#include "store/KontenVerzeichnis.h"
#include "store/OptionItem.h"
#include "store/OldInstallations.h"
#include "store/OptionTable.h"
#include "store/Package.h"
#include "store/VarBase.h"
#include "store/VarData.h"
#include "resources/resource.h"

namespace {

// Only the two flags are atomic; the strings, the list and the cached values have no lock of their
// own. The starting font size and line colour equal the fallbacks in LoadFromDataFile, so the
// getters answer alike before a file is open.
struct OpenFileState {
    CString current;
    CString documents;
    CMyStringArray recent;
    std::atomic<bool> changed{false};          // also set by writes of worker threads
    std::atomic<bool> readOnlyNoticed{false};  // a refused write waits for its notice
    int32_t druckSchriftgroesse = 8;
    COLORREF druckLinienfarbe = 0xE6E6E6;
    CString printHeader;
    CDataFilePrompts* prompts = nullptr;
    bool takeSecondIndex = false;   // the next activation takes the second store's index
};

// Built at the first call, so it can be used before main without depending on the order in which
// other files' statics are set up.
OpenFileState& State()
{
    static OpenFileState state;
    return state;
}

// A text shorter than the ending is ruled out before Right is asked for more characters than there
// are. "Firma.TVL" ends with ".tvl" here.
bool EndsWithNoCase(const CString& text, const char* ending)
{
    const int n = static_cast<int>(std::strlen(ending));
    return text.GetLength() >= n && text.Right(n).CompareNoCase(ending) == 0;
}

// The main store tells every write of the open file, and every write it
// refused because the file is open read-only.
void WatchMainStore()
{
    // The static's initialiser runs once per process, so calling this at each activation installs
    // a single observer. It captures nothing and looks the state up when called, so it holds for
    // whichever file is open then.
    static const bool installed = [] {
        GetMainStore().SetWriteObserver([](bool written) {
            OpenFileState& state = State();
            if (written) {
                state.changed = true;
                return;
            }
            // exchange gives the old value, so of many refused writes in a row, also from several
            // threads, just the first one reports. The flag stays set until ShowReadOnlyNotice or
            // the next activation clears it.
            if (state.readOnlyNoticed.exchange(true))
                return;
            if (CDataFilePrompts* prompts = state.prompts)
                prompts->ReportReadOnly(GetFileNamePart(GetMainStore().GetFileName()));
        });
        return true;
    }();
    (void)installed;
}

// Turns the stored option index into a colour. Index 0 and any value out of range give the light
// grey, so a damaged or newer option still prints lines.
COLORREF LinienfarbeOf(int index)
{
    switch (index) {
    case 1: return 0x7F7F7F;
    case 2: return 0x000000;
    case 3: return 0xE6B464;
    default: return 0xE6E6E6;
    }
}

// Reads everything the program keeps of the open file anew.
void LoadFromDataFile()
{
    OpenFileState& state = State();
    COptionTable& options = GetOptionTable();
    // The options come first: currency, decimal sign, font size, line colour and print header
    // below are all read from this table.
    options.Load();
    GetEuLandArray().Load();
    GetWaehrung(options.GetWaehrung());
    GetDecimalMark(options.GetDezimalzeichen());

    state.druckSchriftgroesse = options.GetInt(OPT_SCHRIFTGROESSE, 8);
    state.druckLinienfarbe = LinienfarbeOf(options.GetInt(OPT_LINIENFARBE, 0));

    // Emptied before reloading so that no account of the file open before can stay in the list.
    GetKontenVerzeichnis().RemoveAll();
    GetKontenVerzeichnis().Reload();

    state.printHeader = options.GetString(OPT_DRUCKKOPF, "");
    GetPrintHeaderText() = state.printHeader;   // the process-wide header of printed reports
}

}  // namespace

// The default for prompts without a dialog: it blocks the calling thread, asks every 50 ms and
// returns true once the backup has ended. There is nobody to give up here; an override that lets
// the user do so returns false.
bool CDataFilePrompts::WaitWhileBackedUp(const CString&, const std::function<bool()>& busy)
{
    while (busy())
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return true;
}

// The pointer is kept, not owned. The object must outlive its use here or be replaced by null
// first, since the write observer may call it at any refused write.
void SetDataFilePrompts(CDataFilePrompts* prompts)
{
    State().prompts = prompts;
}

CDataFilePrompts* GetDataFilePrompts()
{
    return State().prompts;
}

CString GetCurrentDataFile()
{
    return State().current;
}

// "/data/Firma.tvl" gives "Firma"; a name with another ending is returned whole.
CString GetCurrentDataFileBase()
{
    CString name = GetFileNamePart(State().current);
    if (EndsWithNoCase(name, ".tvl"))
        name.Truncate(name.GetLength() - 4);
    return name;
}

// Falls back to the program folder while no file is open. The result ends with a separator, which
// GetDocumentsPath relies on when it appends a name.
CString GetDocumentsFolder()
{
    const CString& folder = State().documents;
    return AddBackslash(folder.IsEmpty() ? GetProgramFolder() : folder);
}

CString GetDocumentsPath(const char* name)
{
    return GetDocumentsFolder() + (name ? name : "");
}

bool IsDataFileChanged()
{
    return State().changed;
}

void SetDataFileChanged(bool changed)
{
    State().changed = changed;
}

// Lets go of the file without a backup and drops the changed flag, so a backup that is wanted has
// to run before this. The cached print values and the recent list stay as they are.
void ForgetOpenDataFile()
{
    OpenFileState& state = State();
    state.current.Empty();
    state.documents.Empty();
    state.changed = false;
    GetMainStore().SetFileName("");
}

// The test for an open file is needed because ForgetOpenDataFile leaves the store's read-only
// switch as the last activation set it.
bool IsDataFileReadOnly()
{
    return !State().current.IsEmpty() && GetMainStore().IsReadOnly();
}

void ShowReadOnlyNotice()
{
    CString text;
    FormatStringResource(text, 30463, GetFileNamePart(State().current));
    ShowHtmlMessage(text, MB_ICONWARNING);
    // What was changed in memory only gives way to what the file holds.
    if (IsDataFileReadOnly())
        LoadFromDataFile();
    // Cleared last, so that writes refused while the message is up or the values are reloaded do
    // not raise a second notice.
    State().readOnlyNoticed = false;
}

int32_t GetDruckSchriftgroesse()
{
    return State().druckSchriftgroesse;
}

COLORREF GetDruckLinienfarbe()
{
    return State().druckLinienfarbe;
}

void SetDruckSchriftgroesse(int32_t size)
{
    State().druckSchriftgroesse = size;
}

// Takes the option's index, not a colour, and changes the cached value only; the next load from
// the file replaces it.
void SetDruckLinienfarbe(int32_t index)
{
    State().druckLinienfarbe = LinienfarbeOf(index);
}

// --- recent files ------------------------------------------------------------

CMyStringArray& GetRecentFiles()
{
    return State().recent;
}

void LoadRecentFiles()
{
    CStammdaten settings;
    ReadOldRecentFiles(settings, State().recent);
}

// Moves the path to the front: with A, B, C in the list, adding C gives C, A, B. Paths differing
// only in case count as the same, and the new spelling replaces the old unless the entry is
// already first.
void AddRecentFile(const CString& path)
{
    CMyStringArray& recent = State().recent;
    for (int i = 0; i < recent.GetSize(); ++i) {
        if (recent[i].CompareNoCase(path) != 0)
            continue;
        // Already in front: neither the list nor the saved settings need writing.
        if (i == 0)
            return;
        recent.RemoveAt(i);
        break;
    }
    recent.InsertAt(0, path);
    CStammdaten().SetLastFiles(recent);
}

// --- activation --------------------------------------------------------------

int ActivateDataFile(const CString& path, bool readOnly)
{
    // The user is here to be told at once when the backup failed.
    if (!AutoBackupDataFile())
        ShowFailedAutoBackups();
    WatchMainStore();
    OpenFileState& state = State();
    state.current = path;
    // Set before the name, so the store never holds the new file under the previous file's write
    // permission.
    GetMainStore().SetReadOnly(readOnly);
    GetMainStore().SetFileName(path);
    // The flag is cleared as it is read: an index taken over belongs to one opening, and a later
    // activation of another file must not get it.
    if (std::exchange(state.takeSecondIndex, false))
        GetMainStore().TakeIndexFrom(GetSecondStore());
    state.readOnlyNoticed = false;

    state.documents = path + ".files";
    if (!FolderExists(state.documents))
        CreateFolder(state.documents);  // a failure shows when a document is copied

    LoadFromDataFile();
    // A backup owed that data.ini could not keep: the next close writes it.
    state.changed = GetOptionTable().GetInt(OPT_SICHERUNG_OFFEN, 0) != 0;
    return 1;
}

// On success path names the file really opened, which for a ".wmr" file is the new ".tvl". When
// false is returned, backupRunning tells a user who gave up waiting from the other refusals.
bool OpenDataFile(CString& path, bool askPassword, bool reportRefusal, bool* backupRunning)
{
    if (backupRunning)
        *backupRunning = false;
    if (EndsWithNoCase(path, ".wmr")) {
        // Both are read before the conversion, which activates its new file and so replaces the
        // current name and the read-only switch.
        const CString previous = GetCurrentDataFile();
        const bool previousReadOnly = IsDataFileReadOnly();
        if (!ConvertOldDataFile(path, true)) {
            State().current = previous;
            if (!previous.IsEmpty())
                ActivateDataFile(previous, previousReadOnly);
            return false;
        }
    }
    // A program that is ending may still be writing this file's backup.
    if (!WaitForAutoBackup(path)) {
        if (backupRunning)
            *backupRunning = true;
        return false;
    }
    // Only a data file is opened, and opening writes nothing to it.
    using FileState = CVarBase::FileCheck::State;
    const CVarBase::FileCheck check = CVarBase::CheckFile(path);
    if (check.state == FileState::TooLarge) {
        if (reportRefusal) {
            // No system call failed here, so errno is set by hand for the error box, which is
            // given only the path.
            errno = EFBIG;
            ShowFileErrorBox(path);
        }
        return false;
    }
    if (check.state != FileState::Sound && check.state != FileState::Damaged) {
        if (reportRefusal) {
            CString text;
            FormatStringResource(text, 136, path);
            ShowHtmlMessage(text, MB_ICONWARNING);
        }
        return false;
    }
    bool asked = false;
    // The password comes before the repair offer, so a file whose password is not given is never
    // changed.
    if (askPassword && !AskDataFilePassword(path, &asked))
        return false;
    // A sound file skips the offer. A damaged one is still opened when the repair is declined or
    // fails, but read-only, so that nothing is written on top of the damage.
    const bool readOnly = check.state == FileState::Damaged && !OfferDataFileRepair(path, check);
    // The password check has just read the whole file into the second
    // store's index: without a dialog or a repair in between, that index
    // serves the open file too, and the file is not read all again.
    State().takeSecondIndex = askPassword && !asked && check.state == FileState::Sound;
    AddRecentFile(path);
    ActivateDataFile(path, readOnly);
    return true;
}

namespace {

/// A record named for the user: its kind and what tells it apart, as mark-up.
CString RecordForUser(const CVarBase::DamagedRecord& record)
{
    CString text = GetRecordKindName(record.type);
    if (!record.description.IsEmpty())
        text += " " + record.description;
    // Converted after joining, because the description comes from the file and its characters must
    // show as text, not act as mark-up.
    return MarkupText(text);
}

/// One line of a list in a message: string \p id formatted with \p args.
template <typename... Args>
CString ListLine(UINT id, const Args&... args)
{
    CString line;
    FormatStringResource(line, id, args...);
    return line;
}

/// What the check found and what the repair will do with it, a line each.
CString DamageFound(const CVarBase::FileCheck& check)
{
    CString lines;
    // A single block has a message without a number; three stray blocks give one line with the
    // count 3, not three lines.
    if (check.strayBlocks == 1)
        lines += ListLine(IDS_REPARATUR_FRAGE_BLOCK);
    else if (check.strayBlocks > 1)
        lines += ListLine(IDS_REPARATUR_FRAGE_BLOECKE, static_cast<int>(check.strayBlocks));
    if (check.cutLastBlock)
        lines += ListLine(IDS_REPARATUR_FRAGE_ENDE);
    if (check.lostNextId)
        lines += ListLine(IDS_REPARATUR_FRAGE_KOPF);
    for (const CVarBase::DamagedRecord& record : check.damagedRecords)
        lines += ListLine(IDS_REPARATUR_FRAGE_DATENSATZ, RecordForUser(record), static_cast<unsigned long>(record.id));
    return lines;
}

/// What the repair did, a line each.
CString RepairDone(const CVarBase::RepairReport& report)
{
    // Built from the repair's own report, not from the check, so it lists what was done even where
    // that differs from what was announced.
    CString lines;
    if (report.clearedBlocks == 1)
        lines += ListLine(IDS_REPARATUR_BLOCK);
    else if (report.clearedBlocks > 1)
        lines += ListLine(IDS_REPARATUR_BLOECKE, static_cast<int>(report.clearedBlocks));
    if (report.completedLastBlock)
        lines += ListLine(IDS_REPARATUR_ENDE);
    if (report.nextIdSet)
        lines += ListLine(IDS_REPARATUR_KOPF);
    for (const CVarBase::DamagedRecord& record : report.keptRecords)
        lines += ListLine(IDS_REPARATUR_DATENSATZ, RecordForUser(record), static_cast<unsigned long>(record.id));
    return lines;
}

}  // namespace

// True only when the file checks as sound afterwards. Every other way out returns false, and
// OpenDataFile then opens the file read-only.
bool OfferDataFileRepair(const CString& path, const CVarBase::FileCheck& check)
{
    CString text;
    FormatStringResource(text, 30460, DamageFound(check), path);
    if (ShowHtmlMessage(text, MB_YESNO | MB_ICONWARNING) != IDYES)
        return false;
    // An empty name means that no copy could be made; the repair is then not begun and the file
    // stays as it is.
    const CString copy = SaveSafetyCopy(path, "vor Reparatur");
    if (copy.IsEmpty()) {
        FormatStringResource(text, 30462, path);
        ShowHtmlMessage(text, MB_ICONWARNING);
        return false;
    }
    // The open file's store may hold this file: it lets go before the repair.
    if (IsSameFile(GetMainStore().GetFileName(), path))
        GetMainStore().SetFileName(GetMainStore().GetFileName());
    // A store of its own, since the damaged file need not be the one the main store has open.
    CVarBase store(path);
    store.SetTiming(GetMainStore().GetTiming());
    CVarBase::RepairReport report;
    // The repair's own result is not enough: the file is checked again from disk. On failure the
    // message names the safety copy, so the user can go back to it.
    if (store.Repair(&report) < 0 || CVarBase::CheckFile(path).state != CVarBase::FileCheck::State::Sound) {
        FormatStringResource(text, 30464, copy);
        ShowHtmlMessage(text, MB_ICONWARNING);
        return false;
    }
    FormatStringResource(text, 30461, RepairDone(report), copy);
    ShowHtmlMessage(text, MB_ICONINFORMATION);
    return true;
}

bool ConvertOldDataFile(CString& path, bool ask)
{
    // Only a first-generation file is converted; the new file never takes
    // the name of its source.
    if (!EndsWithNoCase(path, ".wmr"))
        return false;
    // "Buch.wmr" becomes "Buch.tvl" beside it, or another free name when that one is taken.
    const CString newPath = MakeUniquePath(path.Left(path.GetLength() - 4) + ".tvl");
    if (ask) {
        CString text;
        FormatStringResource(text, 185, GetFileNamePart(path), GetFileNamePart(newPath));
        // 1 is IDOK; with any other answer nothing has been created or changed yet.
        if (ShowHtmlMessage(text, MB_OKCANCEL | MB_ICONINFORMATION) != 1)
            return false;
    }
    std::string probe;
    // The content read is not used. This finds out whether the source can be read before a new
    // file and its folder are created.
    if (!ReadWholeFile(path, probe)) {
        ShowFileErrorBox(path);
        return false;
    }
    const OldFileConverter& convert = GetOldFileConverter();
    if (!convert)
        return false;  // this build cannot read first-generation files yet

    // The converter is given only the source path, so its target must be the open file by then.
    // This also backs up the previous file and creates the new documents folder.
    ActivateDataFile(newPath);
    if (!convert(path)) {
        // Undoes the activation: the new file goes, and rmdir refuses a folder that already holds
        // documents. No file is current afterwards; the caller has to activate one again.
        GetMainStore().DeleteFile();
        ::rmdir(ToFsPath(newPath + ".files").c_str());  // only when still empty
        State().current.Empty();
        return false;
    }
    RenameFile(path, path + ".old");  // a failure keeps the old file where it is
    // Changed only on success, so after a failure the caller still has the name of its old file.
    path = newPath;
    return true;
}

namespace {
OldFileConverter& ConverterSlot()
{
    static OldFileConverter converter;
    return converter;
}
}  // namespace

void SetOldFileConverter(OldFileConverter converter)
{
    ConverterSlot() = std::move(converter);
}

const OldFileConverter& GetOldFileConverter()
{
    return ConverterSlot();
}

// Tries it by opening. O_CREAT makes a missing file, empty and accessible to its owner only, and
// it stays there; a caller that wants existing files only must test for that first.
bool CanOpenReadWrite(const CString& path)
{
    const int fd = ::open(ToFsPath(path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool DataFileExists(const CString& path)
{
    return FileExists(path);
}

// Gives a path that can be opened for writing, or an empty one when there is nothing to open. A
// package is unpacked first, and the unpacked file goes through the same test.
CString PrepareChosenDataFile(const CString& chosen)
{
    CString path = chosen;
    if (path.IsEmpty())
        return CString();
    if (GetExtension(path).CompareNoCase("tvlx") == 0) {
        path = UnpackTvlx(path);
        if (path.IsEmpty())
            return CString();
    }
    // Existence is tested first, because CanOpenReadWrite would otherwise create the missing file
    // and report success.
    if (FileExists(path) && CanOpenReadWrite(path))
        return path;
    CString text;
    FormatStringResource(text, 131, path);
    ShowHtmlMessage(text, MB_ICONWARNING);
    return CString();
}

// Proposes the folder where a data file of the package's name was last listed: for "Firma.tvlx"
// and a recent "/a/Firma.tvl" it is "/a/firma.tvl". Without a match the default folder is used,
// and MakeUniquePath keeps the proposal off an existing file.
CString ProposeUnpackTarget(const CString& packagePath)
{
    CString packageName = GetFileNamePart(packagePath);
    CString proposed = packageName;
    proposed.MakeLower();
    proposed.Replace(".tvlx", ".tvl");

    // A reference to the shared list, so emptying and loading it refreshes the program's recent
    // files too, not a local copy.
    CMyStringArray& recent = GetRecentFiles();
    recent.RemoveAll();
    LoadRecentFiles();
    CString target;
    for (const CString& entry : recent) {
        CString name = GetFileNamePart(entry);
        name.MakeLower();
        // Replace distinguishes case, which is why both names are made lower-case before their
        // endings are exchanged.
        name.Replace(".tvl", ".tvlx");
        if (name.CompareNoCase(packageName) == 0)
            target = GetFolderPart(entry) + proposed;
    }
    if (target.IsEmpty())
        target = GetDefaultDataFolder(proposed);
    return MakeUniquePath(target);
}

// --- names and dates -----------------------------------------------------------

CString MakeFileName(const CString& text)
{
    // Reads the text as single-byte Latin-1: "Müller & Söhne 1" gives "MuellerSoehne1". A text of
    // nothing but punctuation gives an empty name, which the caller has to expect.
    CString result;
    for (int i = 0; i < text.GetLength(); ++i) {
        // Without the cast a signed char above 0x7F would be negative and match none of the cases
        // below.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') {
            result += static_cast<char>(c);
            continue;
        }
        switch (c) {
        case 0xC4: result += "Ae"; break;
        case 0xD6: result += "Oe"; break;
        case 0xDC: result += "Ue"; break;
        case 0xDF: result += "ss"; break;
        case 0xE4: result += "ae"; break;
        case 0xE8: case 0xE9: result += "e"; break;
        case 0xF6: result += "oe"; break;
        case 0xFC: result += "ue"; break;
        default: break;  // blanks, punctuation and other letters are dropped
        }
    }
    return result;
}

CString GetDefaultDataFolder(const char* name)
{
    const CAppInfo& info = CAppInfo::Get();
    if (info.m_edition >= 2 && !info.m_partnerRegistryKey.IsEmpty()) {
        // Read from the registry once per process; a path changed there later counts only after a
        // restart.
        static const CString partner = AddBackslash(ReadRegistryString(info.m_partnerRegistryKey, "Path"));
        if (!partner.IsEmpty())
            return partner + "Buchhaltung/" + (name ? name : "");
    }
    return GetDataFile(name ? name : "");
}

// Gives the later of the general date and, for a booking that touches the cash account, the end of
// the cash range. With the general date at day 100 and the cash end at day 120, a cash booking
// gets 120 and any other 100; a cash end at day 90 leaves 100.
CDatum GetFestschreibDatumFuerBuchung(int32_t konto, int32_t gegenkonto)
{
    const COptionTable& options = GetOptionTable();
    CDatum result;
    if (options.GetInt(OPT_FESTSCHREIBEN, 0) != 0) {
        const CDatum general = options.GetFestschreibDatum();
        if (general.GetStoredDay() > 0)
            result = general;
    }
    const int32_t kasse = options.GetInt(OPT_KASSENKONTO, 0);
    if (konto == kasse || gegenkonto == kasse) {
        const CDatum ab = options.GetKasseFestschreibAb();
        const CDatum bis = options.GetKasseFestschreibBis();
        // Both ends of the range must be set for it to count, though only its end enters the
        // result.
        if (ab.GetStoredDay() > 0 && bis.GetStoredDay() > 0 && (!result.IsSet() || bis.IsAfter(result)))
            result = bis;
    }
    // An unset date is returned as it is, so the caller can tell with IsSet that no date applies.
    return result.IsSet() ? result.GetClamped() : result;
}

#pragma once
// The open data file: which file it is, its documents folder, the recent
// files and the changed flag, and the operations that make another file the
// open one. All of it runs on the user-interface thread.
#include <cstdint>
#include <functional>

#include "foundation/Datum.h"
#include "foundation/MyArrays.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"
#include "store/VarBase.h"

/// The questions the life cycle of a data file asks the user. The user
/// interface installs its dialogs; tests install answers. Messages go
/// through ShowHtmlMessage.
class CDataFilePrompts {
public:
    virtual ~CDataFilePrompts() = default;
    /// Asks the password of the data file \p fileName. False when the user
    /// cancels; otherwise \p entry holds what was typed.
    virtual bool AskPassword(const CString& fileName, CString& entry) = 0;
    /// Asks where the package \p packagePath is to be unpacked, proposing
    /// \p proposed. The data file's target path, or "" when cancelled.
    virtual CString AskUnpackTarget(const CString& packagePath, const CString& proposed) = 0;
    /// A change of the file \p fileName, open read-only, was not saved. Called
    /// on the writing thread inside a store operation, once until
    /// ShowReadOnlyNotice ran: the user interface shows that notice later.
    virtual void ReportReadOnly(const CString& fileName) { (void)fileName; }
    /// A program writes the automatic backup of the data file \p fileName,
    /// which is about to be opened: waits while \p busy() is true, telling
    /// the user. False when the user gave up. By default it waits silently.
    virtual bool WaitWhileBackedUp(const CString& fileName, const std::function<bool()>& busy);
};

/// Installs the prompts (borrowed; null: every question is cancelled).
void SetDataFilePrompts(CDataFilePrompts* prompts);
CDataFilePrompts* GetDataFilePrompts();

// --- the open file -----------------------------------------------------------

/// Full path of the open data file; "" before the first activation.
CString GetCurrentDataFile();
/// Its file name without the ".tvl" ending.
CString GetCurrentDataFileBase();
/// The documents folder (the data file's path and ".files") with a trailing
/// separator; the program folder before the first activation.
CString GetDocumentsFolder();
/// Documents folder + \p name.
CString GetDocumentsPath(const char* name);

/// Set by every write of the open file (bookings, accounts, settings,
/// password: the main store tells it); cleared by activation and by the
/// automatic backup.
bool IsDataFileChanged();
void SetDataFileChanged(bool changed = true);

/// Tests only: forgets the open data file as the end of the process does,
/// without a backup, so that a test can start the program once more as a
/// new process starts it.
void ForgetOpenDataFile();

/// Print settings of the open file (options 23 and 24; option 44 is
/// GetPrintHeaderText, set when the file is made the open one).
int32_t GetDruckSchriftgroesse();
COLORREF GetDruckLinienfarbe();
/// Set by the print options after they were stored; the line colour from
/// its index (0 light grey, 1 grey, 2 black, 3 blue; any other light grey).
void SetDruckSchriftgroesse(int32_t size);
void SetDruckLinienfarbe(int32_t index);
/// The process-wide header of printed reports (foundation/UiUtil.h); it
/// takes option 44 when a file is made the open one.
CString& GetPrintHeaderText();

/// True when the open file is open read-only (it is damaged and was not
/// repaired): nothing is written to it.
bool IsDataFileReadOnly();
/// Tells the user that the open file is read-only and a change was not
/// saved; afterwards the next refused change is reported again.
void ShowReadOnlyNotice();

// --- recent files --------------------------------------------------------------

/// The recent files, newest first.
CMyStringArray& GetRecentFiles();
/// Fills the list anew from data.ini ("LastFile1".."LastFile5"), skipping
/// empty and repeated (ignoring case) entries (ReadOldRecentFiles).
void LoadRecentFiles();
/// Moves or inserts \p path at the top and stores the first five entries.
void AddRecentFile(const CString& path);

// --- opening -------------------------------------------------------------------

/// Makes \p path the open data file and reloads everything derived from it
/// (backup of the previous file first). Asks nothing. With \p readOnly the
/// file is only read. Returns 1.
int ActivateDataFile(const CString& path, bool readOnly = false);
/// Opens a data file chosen by the user: converts a first-generation file,
/// checks the file without writing it, asks the password when
/// \p askPassword, puts the file first in the recent list and activates it.
/// \p path then holds the open file's path. A file that is no data file is
/// refused (message 136 when \p reportRefusal; false, nothing written, not in
/// the recent list). A damaged file is repaired when the user agrees and its
/// safety copy was written, else it is opened read-only. While a program
/// writes the file's automatic backup the open waits (WaitForAutoBackup);
/// when the user stops waiting, false, and \p backupRunning (when given)
/// becomes true.
bool OpenDataFile(CString& path, bool askPassword, bool reportRefusal = true, bool* backupRunning = nullptr);
/// Asks whether the damaged data file \p path is to be repaired, naming what
/// \p check found and what the repair does with it; on yes writes a safety
/// copy, repairs the file and tells what was done. True when the file was
/// repaired; false when the user declined or it failed (with a message),
/// the file then is unchanged or the copy exists.
bool OfferDataFileRepair(const CString& path, const CVarBase::FileCheck& check);
/// Converts a first-generation (".wmr") file into a new data file beside
/// it. Any other path is refused (false, nothing touched).
bool ConvertOldDataFile(CString& path, bool ask);
/// Converts the records of the first-generation file \p oldPath into the
/// open (new, empty) data file; false when cancelled or failed. Installed by
/// the conversion; without one no old file is converted.
using OldFileConverter = std::function<bool(const CString& oldPath)>;
void SetOldFileConverter(OldFileConverter converter);
const OldFileConverter& GetOldFileConverter();
/// True when the file can be opened for reading and writing; a missing file
/// is created empty by the test.
bool CanOpenReadWrite(const CString& path);
bool DataFileExists(const CString& path);
/// What happens to a path the user chose to open: a package is unpacked
/// (asking for its target), then the result must exist and be writable
/// (else message 131). The path to open, or "".
CString PrepareChosenDataFile(const CString& chosen);
/// The target proposed for unpacking \p packagePath: the package's name in
/// lower case as ".tvl", in the folder of a recent file of that name, else
/// in the data folder; made unique.
CString ProposeUnpackTarget(const CString& packagePath);

// --- names and dates -------------------------------------------------------------

/// A file name from a free text: digits, A-Z, a-z and '_' pass, umlauts
/// are spelled out, everything else is dropped.
CString MakeFileName(const CString& text);
/// Folder for new data files: the data folder (editions of partners keep
/// theirs under the partner program's folder) + \p name.
CString GetDefaultDataFolder(const char* name);
/// The date through which a booking with these accounts is locked; an
/// empty date when none.
CDatum GetFestschreibDatumFuerBuchung(int32_t konto, int32_t gegenkonto);

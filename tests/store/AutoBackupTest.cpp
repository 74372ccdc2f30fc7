// The automatic backup meeting the faults of a user's computer, each made
// for real in a process of its own: a receipt it may not read, look at or
// list, that goes while the package is written or is no file at all, a
// data file it may not read or cannot lock, a backup folder it may not
// write, a full disk, a kill at each of its writes, and two programs that
// end at once. A receipt left out leaves the bookings backed up beside the
// older package, which stays; a failure keeps the older backup whole and
// nothing beside it; the next start tells what failed and where, and the
// next close writes the backup whole.
#include "store/AutoBackup.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <sched.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "../foundation/FsNames.h"
#include "../foundation/TestClock.h"
#include "BackupFaults.h"
#include "LifecycleFixture.h"
#include "foundation/DatumZeit.h"
#include "foundation/FilePath.h"
#include "foundation/IniFile.h"
#include "foundation/ProgramFolders.h"
#include "foundation/ReplacingFile.h"
#include "foundation/Stammdaten.h"
#include "foundation/ZipArchive.h"
#include "resources/resource.h"
#include "store/DataFileCreate.h"
#include "store/Package.h"

namespace {

void SetMode(const CString& path, mode_t mode)
{
    ::chmod(ToFsPath(path).c_str(), mode);
}

/// What happens at a write of a backup (a replacing file in the backup
/// folder): the write \p g_writesBefore counts down to.
std::string g_backupFolder;
int g_writesBefore = 0;
/// While set, data.ini (\p g_iniPath) cannot be written: its disk is full.
bool g_iniFull = false;
std::string g_iniPath;
std::function<void()> g_atWrite;

/// \p what happens before the backup's write \p write (from 0).
void AtBackupWriteNumber(int write, std::function<void()> what)
{
    g_writesBefore = write;
    g_atWrite = std::move(what);
}

int AtBackupWrite(const char* target, int64_t, size_t)
{
    if (g_iniFull && std::string(target) == g_iniPath)
        return ENOSPC;
    if (std::string(target).rfind(g_backupFolder, 0) != 0)
        return 0;
    if (g_writesBefore-- == 0 && g_atWrite)
        g_atWrite();
    return 0;
}

/// A lock another program holds on a part of \p path while it lives.
class ForeignLock {
public:
    explicit ForeignLock(const CString& path) : m_fd(::open(ToFsPath(path).c_str(), O_RDWR | O_CLOEXEC))
    {
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = 256;
        fl.l_len = 256;
        EXPECT_EQ(::fcntl(m_fd, F_OFD_SETLK, &fl), 0);
    }
    ~ForeignLock() { ::close(m_fd); }
    ForeignLock(const ForeignLock&) = delete;
    ForeignLock& operator=(const ForeignLock&) = delete;

private:
    int m_fd;
};

}  // namespace

class AutoBackupTest : public LifecycleTest {
protected:
    void SetUp() override
    {
        LifecycleTest::SetUp();
        m_backupFolder = CStammdaten().GetBackupFolder();
        g_backupFolder = ToFsPath(m_backupFolder).string();
        CReplacingFile::SetWriteHook(&AtBackupWrite);
    }
    void TearDown() override
    {
        CReplacingFile::SetWriteHook(nullptr);
        g_atWrite = nullptr;
        SetMode(m_backupFolder, 0700);
        LifecycleTest::TearDown();
    }

    /// Makes \p name the open book, with two receipts when \p receipts (its
    /// backup is then a package), and writes its first backup: the older
    /// backup each fault must leave as it is.
    void OpenBook(const char* name, bool receipts)
    {
        m_book = Book(name);
        ASSERT_EQ(CreateDataFile(m_book, KP_SKR03, 1, "", 1900), 1);
        m_receipts = receipts;
        if (receipts) {
            ASSERT_TRUE(WriteFileAtomic(m_book + ".files/Beleg 1.pdf", "%PDF-1 Beleg"));
            // As scans are: nothing to compress, so that the package is large.
            std::string scan(200000, '\0');
            uint32_t x = 4711;
            for (char& c : scan)
                c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
            ASSERT_TRUE(WriteFileAtomic(m_book + ".files/Rechnung 2.pdf", scan));
        } else {
            // Large enough to be copied in several writes.
            std::vector<CKonto> konten(2000);
            std::vector<CVarData*> records;
            for (CKonto& konto : konten) {
                konto.m_nummer = m_nextKonto++;
                records.push_back(&konto);
            }
            ASSERT_TRUE(GetMainStore().AppendRecords(records));
        }
        Change();
        ASSERT_TRUE(AutoBackupDataFile());
        ASSERT_TRUE(FileExists(Target()));
    }
    /// A change of the open book, as a booking makes one: the file is
    /// written and the changed flag set.
    void Change()
    {
        CKonto konto;
        konto.m_nummer = m_nextKonto++;
        ASSERT_TRUE(GetMainStore().InsertRecord(konto, true));
        ASSERT_TRUE(IsDataFileChanged());
    }
    CString Target() const
    {
        const CString target = m_backupFolder + GetFileNamePart(m_book);
        return m_receipts ? ChangeExtToTvlx(target) : target;
    }
    /// Where a package without some receipts goes.
    CString Partial() const { return m_backupFolder + "unvollst\xE4ndig/" + GetFileNamePart(ChangeExtToTvlx(m_book)); }
    /// The backup's data file: the package's entry or the copy.
    std::string BackedUpData() const { return m_receipts ? PackageEntry(Target(), "*.tvl") : FileContent(Target()); }
    /// The files beside the backup that began with its name.
    std::set<std::string> LeftBeside() const
    {
        std::set<std::string> left;
        const std::string name = ToFsPath(GetFileNamePart(Target())).string();
        for (const std::string& found : FsNames(m_backupFolder))
            if (found != name && found.rfind(name, 0) == 0)
                left.insert(found);
        return left;
    }
    /// What the next start tells: the messages of ShowFailedAutoBackups.
    std::vector<CString> Told()
    {
        m_messages.clear();
        ShowFailedAutoBackups();
        return m_messages;
    }
    /// The message of a failed backup names the book, what failed and where
    /// (and \p also, when given).
    void ExpectToldOnce(const CString& failed, const char* what, const CString& also = CString())
    {
        const std::vector<CString> told = Told();
        ASSERT_EQ(told.size(), 1u) << what;
        EXPECT_GE(told[0].Find(also), 0) << what << ": " << told[0];
        EXPECT_EQ(told[0].Left(40), LoadStringId(IDS_SICHERUNG_FEHLER).Left(40)) << what;
        EXPECT_GE(told[0].Find("'" + GetFileNamePart(m_book) + "'"), 0) << what << ": " << told[0];
        EXPECT_GE(told[0].Find(failed), 0) << what << ": " << told[0];
        EXPECT_GE(told[0].Find("'" + Target() + "'"), 0) << what << ": " << told[0];
        EXPECT_TRUE(Told().empty()) << what << ": told once";
    }
    /// The next close of the book, when nothing changed since: the owed
    /// backup is written whole, and nothing is owed or told any more.
    void ExpectWrittenAtTheNextClose(const char* what)
    {
        SetDataFileChanged(false);
        EXPECT_TRUE(AutoBackupDataFile()) << what;
        EXPECT_EQ(BackedUpData(), FileContent(m_book)) << what;
        if (m_receipts) {
            EXPECT_EQ(PackageEntry(Target(), "Rechnung 2.pdf"), FileContent(m_book + ".files/Rechnung 2.pdf")) << what;
        }
        EXPECT_TRUE(LeftBeside().empty()) << what;
        EXPECT_FALSE(FileExists(Partial())) << what;
        EXPECT_FALSE(FolderExists(GetFolderPart(Partial()))) << what;
        EXPECT_EQ(OwedBackupKeys(), 0) << what;
        EXPECT_TRUE(Told().empty()) << what;
    }

    /// Two books of two programs ending at once: "gelingt.tvl", whose
    /// backup will be written, and "scheitert.tvl", the open book, whose
    /// backup will fail (its older backup stays as it is).
    struct TwoBooks {
        CString succeeding;
        CString succeedingTarget;
        std::string older;
    };
    TwoBooks OpenTwoBooks()
    {
        TwoBooks books;
        OpenBook("gelingt.tvl", false);
        books.succeeding = m_book;
        books.succeedingTarget = Target();
        OpenBook("scheitert.tvl", false);
        books.older = FileContent(Target());
        return books;
    }
    /// After both programs ended: the one backup written, the other's older
    /// backup as it was, and its failure (its book could not be read) told
    /// at the next start and written at the next close.
    void ExpectTheFailureOfTheOtherKept(const TwoBooks& books)
    {
        EXPECT_EQ(FileContent(books.succeedingTarget), FileContent(books.succeeding));
        EXPECT_EQ(FileContent(Target()), books.older);
        CString failure;
        FormatStringResource(failure, IDS_SICHERUNG_DATEI, GetFileErrorText(EACCES));
        ExpectToldOnce(failure, "the failing program");
        ExpectWrittenAtTheNextClose("the failing program");
    }

    CString m_backupFolder;
    CString m_book;
    bool m_receipts = false;
    int32_t m_nextKonto = 9000;
};

TEST_F(AutoBackupTest, AFailedBackupKeepsTheOlderIsToldAtTheNextStartAndWrittenAtTheNextClose)
{
    const auto words = [](UINT id, int error) {
        CString text;
        FormatStringResource(text, id, GetFileErrorText(error));
        return text;
    };
    struct Fault {
        const char* what;
        bool receipts;                  // the backup is a package
        bool held;                      // another program keeps the data file locked
        std::function<void()> make;     // in the backup's process, before it
        std::function<void()> mend;     // afterwards
        std::function<CString()> told;  // the words that say what failed
    };
    const Fault kFaults[] = {
        {"a data file it may not read, packed", true, false, [&] { SetMode(m_book, 0); },
         [&] { SetMode(m_book, 0600); }, [&] { return words(IDS_SICHERUNG_DATEI, EACCES); }},
        {"a data file it may not read, copied", false, false, [&] { SetMode(m_book, 0); },
         [&] { SetMode(m_book, 0600); }, [&] { return words(IDS_SICHERUNG_DATEI, EACCES); }},
        {"a backup folder it may not write, packed", true, false, [&] { SetMode(m_backupFolder, 0500); },
         [&] { SetMode(m_backupFolder, 0700); }, [&] { return words(IDS_SICHERUNG_SCHREIBEN, EACCES); }},
        {"a backup folder it may not write, copied", false, false, [&] { SetMode(m_backupFolder, 0500); },
         [&] { SetMode(m_backupFolder, 0700); }, [&] { return words(IDS_SICHERUNG_SCHREIBEN, EACCES); }},
        {"a full disk, packed", true, false,
         [&] {
             const rlimit limit{rlim_t(FileContent(Target()).size() / 2), rlim_t(FileContent(Target()).size() / 2)};
             std::signal(SIGXFSZ, SIG_IGN);
             ::setrlimit(RLIMIT_FSIZE, &limit);
         },
         [] {}, [&] { return words(IDS_SICHERUNG_SCHREIBEN, EFBIG); }},
        {"a full disk, copied", false, false,
         [&] {
             const rlimit limit{rlim_t(FileContent(m_book).size() / 2), rlim_t(FileContent(m_book).size() / 2)};
             std::signal(SIGXFSZ, SIG_IGN);
             ::setrlimit(RLIMIT_FSIZE, &limit);
         },
         [] {}, [&] { return words(IDS_SICHERUNG_SCHREIBEN, EFBIG); }},
        {"a data file another program keeps locked, packed", true, true, [] {}, [] {},
         [] { return LoadStringId(IDS_SICHERUNG_GESPERRT); }},
        {"a data file another program keeps locked, copied", false, true, [] {}, [] {},
         [] { return LoadStringId(IDS_SICHERUNG_GESPERRT); }},
    };
    int row = 0;
    for (const Fault& f : kFaults) {
        SCOPED_TRACE(f.what);
        CString name;
        name.Format("buch%d.tvl", row++);
        OpenBook(name.GetString(), f.receipts);
        const std::string older = FileContent(Target());
        Change();
        int status = -1;
        {
            std::unique_ptr<ForeignLock> lock(f.held ? new ForeignLock(m_book) : nullptr);
            status = RunInChild([&] {
                FileModesHold modes;
                f.make();
                return AutoBackupDataFile();
            });
        }
        f.mend();
        EXPECT_EQ(status, 1);
        EXPECT_EQ(FileContent(Target()), older);
        EXPECT_TRUE(LeftBeside().empty());
        ExpectToldOnce(f.told(), f.what);
        ExpectWrittenAtTheNextClose(f.what);
    }
}

// A receipt the backup cannot take, whatever the reason, never withholds the
// bookings' backup: the package is written without it beside the older one,
// which may hold it and stays as it was. The next start names the receipt
// with its folder and both packages; the next close, the receipt mended and
// nothing changed, writes the package whole and removes the one without.
TEST_F(AutoBackupTest, AReceiptThatCannotBeTakenIsLeftOutAndTheOlderPackageStays)
{
    const auto receipt = [this] { return m_book + ".files/Rechnung 2.pdf"; };
    const auto receipts = [this] { return m_book + ".files"; };
    const auto aside = [](const CString& path) {
        ASSERT_EQ(::rename(ToFsPath(path).c_str(), ToFsPath(path + ".weg").c_str()), 0);
    };
    const auto back = [](const CString& path) {
        ::unlink(ToFsPath(path).c_str());
        ASSERT_EQ(::rename(ToFsPath(path + ".weg").c_str(), ToFsPath(path).c_str()), 0);
    };
    const auto folderWords = [&](int error) {
        CString text;
        FormatStringResource(text, IDS_SICHERUNG_BELEGORDNER, receipts(), GetFileErrorText(error));
        return text;
    };
    struct Fault {
        const char* what;
        std::function<void()> make;    // in the backup's process, before it
        std::function<void()> mend;    // afterwards
        std::function<CString()> told; // the words that name what was left out
        std::set<CString> packed;      // the receipts in the package without
    };
    const Fault kFaults[] = {
        {"a receipt it may not read", [&] { SetMode(receipt(), 0); }, [&] { SetMode(receipt(), 0644); },
         [&] { return DescribeUnreadableDocument(receipt(), EACCES); }, {"Beleg 1.pdf"}},
        {"a receipt that goes while the package is written",
         [&] { AtBackupWriteNumber(0, [&] { aside(receipt()); }); }, [&] { back(receipt()); },
         [&] { return DescribeUnreadableDocument(receipt(), ENOENT); }, {"Beleg 1.pdf"}},
        {"a receipt that becomes unreadable while the package is written",
         [&] { AtBackupWriteNumber(0, [&] { SetMode(receipt(), 0); }); }, [&] { SetMode(receipt(), 0644); },
         [&] { return DescribeUnreadableDocument(receipt(), EACCES); }, {"Beleg 1.pdf"}},
        {"a receipt whose link leads to a share not mounted",
         [&] {
             aside(receipt());
             ::symlink("/nicht/verbunden/Rechnung 2.pdf", ToFsPath(receipt()).c_str());
         },
         [&] { back(receipt()); }, [&] { return DescribeUnreadableDocument(receipt(), ENOENT); }, {"Beleg 1.pdf"}},
        {"a receipt that is a pipe",
         [&] {
             aside(receipt());
             ::mkfifo(ToFsPath(receipt()).c_str(), 0600);
         },
         [&] { back(receipt()); }, [&] { return DescribeUnreadableDocument(receipt(), kErrorNotAFile); }, {"Beleg 1.pdf"}},
        {"a receipt it may not read, its name broken over two lines",
         [&] {
             ASSERT_TRUE(WriteFileAtomic(receipts() + "/Rechnung\n3.pdf", "%PDF-3"));
             SetMode(receipts() + "/Rechnung\n3.pdf", 0);
         },
         [&] { ::unlink(ToFsPath(receipts() + "/Rechnung\n3.pdf").c_str()); },
         [&] {
             CString line = DescribeUnreadableDocument(receipts() + "/Rechnung\n3.pdf", EACCES);
             line.Replace("\n", " ");
             return line;
         },
         {"Beleg 1.pdf", "Rechnung 2.pdf"}},
        {"receipts it may not look at", [&] { SetMode(receipts(), 0400); }, [&] { SetMode(receipts(), 0700); },
         [&] { return DescribeUnreadableDocument(receipt(), EACCES); }, {}},
        {"a receipts folder it may not list", [&] { SetMode(receipts(), 0); }, [&] { SetMode(receipts(), 0700); },
         [&] { return folderWords(EACCES); }, {}},
        {"a receipts folder whose link leads to a share not mounted",
         [&] {
             aside(receipts());
             ::symlink("/nicht/verbunden", ToFsPath(receipts()).c_str());
         },
         [&] { back(receipts()); }, [&] { return folderWords(ENOENT); }, {}},
    };
    int row = 0;
    for (const Fault& f : kFaults) {
        SCOPED_TRACE(f.what);
        CString name;
        name.Format("belege%d.tvl", row++);
        OpenBook(name.GetString(), true);
        const std::string older = FileContent(Target());
        Change();
        const int status = RunInChild([&] {
            FileModesHold modes;
            f.make();
            return AutoBackupDataFile();
        });
        f.mend();
        EXPECT_EQ(status, 1);
        // The bookings are backed up; the older package stays whole.
        EXPECT_EQ(FileContent(Target()), older);
        EXPECT_EQ(PackageEntry(Partial(), "*.tvl"), FileContent(m_book));
        std::set<CString> want = f.packed;
        want.insert(GetFileNamePart(m_book));
        EXPECT_EQ(PackageEntryNames(Partial()), want);
        EXPECT_TRUE(LeftBeside().empty());
        EXPECT_EQ(FsNames(GetFolderPart(Partial())), std::set<std::string>{ToFsPath(GetFileNamePart(Partial())).string()});

        const std::vector<CString> told = Told();
        EXPECT_EQ(told.size(), 1u);
        CString kept;
        FormatStringResource(kept, IDS_SICHERUNG_VOLLSTAENDIG_BLEIBT, Target());
        for (const CString& text : told) {
            EXPECT_EQ(text.Left(40), LoadStringId(IDS_SICHERUNG_OHNE_BELEGE).Left(40));
            EXPECT_GE(text.Find("'" + GetFileNamePart(m_book) + "'"), 0) << text;
            EXPECT_GE(text.Find(f.told()), 0) << text;
            EXPECT_GE(text.Find("'" + Partial() + "'"), 0) << text;
            EXPECT_GE(text.Find(kept), 0) << text;
        }
        EXPECT_TRUE(Told().empty());
        ExpectWrittenAtTheNextClose(f.what);
    }
}

// While the user is there (another file is opened), a failed backup is told
// at once; the changed flag stays set until a backup is written.
TEST_F(AutoBackupTest, AFailureWhileTheUserIsThereIsToldAtOnce)
{
    const CString other = Book("andere.tvl");
    ASSERT_EQ(CreateDataFile(other, KP_LEER, 1, "", 1900), 1);
    OpenBook("buch.tvl", true);
    Change();
    {
        ForeignLock lock(m_book);
        EXPECT_FALSE(AutoBackupDataFile());
        EXPECT_TRUE(IsDataFileChanged());
        ExpectToldOnce(LoadStringId(IDS_SICHERUNG_GESPERRT), "closed");

        m_messages.clear();
        ActivateDataFile(other);   // buch.tvl is closed
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_EQ(m_messages[0].Left(40), LoadStringId(IDS_SICHERUNG_FEHLER).Left(40));
        EXPECT_TRUE(Told().empty());
    }
    // Opened again and closed unchanged, the book gets its backup.
    ActivateDataFile(m_book);
    EXPECT_FALSE(IsDataFileChanged());
    ActivateDataFile(other);
    EXPECT_EQ(PackageEntry(Target(), "*.tvl"), FileContent(m_book));
    EXPECT_EQ(OwedBackupKeys(), 0);
    EXPECT_TRUE(m_messages.empty());
}

// A backup killed at each of its writes, as the end of a session kills a
// program writing it: the older backup stays whole beside what the killed
// one left; the next start tells it did not end; the next close, though
// nothing changed, removes what was left and writes the backup.
TEST_F(AutoBackupTest, AKilledBackupIsToldClearedAndWrittenAtTheNextClose)
{
    for (const bool receipts : {true, false}) {
        SCOPED_TRACE(receipts ? "package" : "copy");
        OpenBook(receipts ? "paket.tvl" : "kopie.tvl", receipts);
        int kills = 0;
        bool ended = false;
        for (int write = 0; write < 1000 && !ended && !HasFailure(); ++write) {
            Change();
            const std::string older = FileContent(Target());
            AtBackupWriteNumber(write, [] { ::kill(::getpid(), SIGKILL); });
            const int status = RunInChild([] {
                AutoBackupDataFile();
                ::_exit(2);   // it ended before this write
                return false;
            });
            g_atWrite = nullptr;
            if (status == 2) {
                ended = true;
                break;
            }
            ASSERT_EQ(status, 128 + SIGKILL) << write;
            ++kills;
            EXPECT_EQ(FileContent(Target()), older) << write;
            EXPECT_EQ(LeftBeside().size(), 1u) << write;
            ExpectToldOnce(LoadStringId(IDS_SICHERUNG_ABGEBROCHEN), "killed");
            ExpectWrittenAtTheNextClose("killed");
        }
        EXPECT_TRUE(ended);
        EXPECT_GE(kills, receipts ? 4 : 2);
        std::printf("[ backup ] %s killed at %d writes\n", receipts ? "package" : "copy", kills);
    }
}

// Another program writing its backup into the same folder at the same time
// keeps its file: only what a killed backup left goes, and only names a
// backup writes; nor is the other backup told as one that did not end.
TEST_F(AutoBackupTest, ABackupAnotherProgramWritesMeanwhileStays)
{
    OpenBook("andere.tvl", true);
    const CString otherBook = m_book;
    const CString otherTarget = Target();
    const std::string otherOlder = FileContent(otherTarget);
    OpenBook("buch.tvl", true);

    int ready[2], hold[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(hold), 0);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        ::close(hold[1]);
        ActivateDataFile(otherBook);
        SetDataFileChanged(true);
        AtBackupWriteNumber(0, [&] {
            (void)!::write(ready[1], "r", 1);
            char go = 0;
            (void)!::read(hold[0], &go, 1);
        });
        ::_exit(AutoBackupDataFile() ? 0 : 1);
    }
    // Only the child writes and reads these: its end is seen as theirs.
    ::close(ready[1]);
    ::close(hold[0]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ASSERT_TRUE(IsAutoBackupRunning(otherBook));

    // Left by killed backups (also one without some receipts), and the
    // user's own files of like names, and what an earlier version of the
    // program writes there now, from another computer, say.
    const char* kLeft[] = {"alt.tvlx.tvpart-AbCdEf", "alt.tvl.tvpart-012345", "unvollst\xE4ndig/alt.tvlx.tvpart-AbCdEf"};
    const char* kMine[] = {"andere.tvlx.backup", "andere.tvlx.tmp", "notiz.txt.tvpart-AbCdEf",
                           "alt.tvlx.tmpAbCdEf", "alt.tvl.tmp012345", "alt.tvlx.AbCdEf"};
    ASSERT_TRUE(CreateFolder(m_backupFolder + "unvollst\xE4ndig"));
    for (const char* name : kLeft)
        ASSERT_TRUE(WriteFileAtomic(m_backupFolder + name, "left"));
    for (const char* name : kMine)
        ASSERT_TRUE(WriteFileAtomic(m_backupFolder + name, "mine"));
    EXPECT_TRUE(Told().empty());
    Change();
    EXPECT_TRUE(AutoBackupDataFile());
    EXPECT_EQ(PackageEntry(Target(), "*.tvl"), FileContent(m_book));

    const std::set<std::string> names = FsNames(m_backupFolder);
    for (const char* name : kLeft)
        EXPECT_EQ(names.count(ToFsPath(name).string()), 0u) << name;
    for (const char* name : kMine)
        EXPECT_EQ(names.count(name), 1u) << name;
    EXPECT_TRUE(IsAutoBackupRunning(otherBook));
    EXPECT_EQ(FileContent(otherTarget), otherOlder);
    EXPECT_TRUE(Told().empty());

    ASSERT_EQ(::write(hold[1], "g", 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(PackageEntry(otherTarget, "*.tvl"), FileContent(otherBook));
    EXPECT_FALSE(IsAutoBackupRunning(otherBook));
    EXPECT_EQ(OwedBackupKeys(), 0);
    EXPECT_TRUE(Told().empty());
    ::close(ready[0]);
    ::close(hold[1]);
}

namespace {

/// True when process \p pid waits for a lock on a whole file or folder
/// (flock), as /proc/locks lists the waiters.
bool WaitsForAFolderLock(pid_t pid)
{
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream words(line);
        std::string number, arrow, kind, mode, type;
        pid_t holder = 0;
        if (words >> number >> arrow >> kind >> mode >> type >> holder && arrow == "->" && kind == "FLOCK" &&
            holder == pid)
            return true;
    }
    return false;
}

/// Writes one byte to \p fd; reads one from \p fd.
void Signal(int fd) { (void)!::write(fd, "x", 1); }
char Await(int fd)
{
    char byte = 0;
    return ::read(fd, &byte, 1) == 1 ? byte : 0;
}

}  // namespace

// Two programs on two data files end at once, as a logout ends them, and
// note their owed backups in data.ini at the same moment: the second waits
// for the first to take its slot, and takes another, so that the one whose
// backup is written does not drop the failure of the other. That failure is
// told at the next start, and the next close of its book, unchanged, writes
// the backup.
TEST_F(AutoBackupTest, TwoProgramsEndingAtOnceKeepEachOthersFailure)
{
    const TwoBooks books = OpenTwoBooks();
    const std::string iniPath = ToFsPath(CStammdaten().GetIniPath()).string();

    struct Program {
        int ready[2];
        int hold[2];
        pid_t pid = -1;
    } failing, writing;
    for (Program* p : {&failing, &writing})
        ASSERT_TRUE(::pipe(p->ready) == 0 && ::pipe(p->hold) == 0);
    // Each gets ready and waits to begin its backup, then holds at its first
    // write of \p prefix until told to go on.
    const auto start = [&](Program& p, const CString& book, const std::string& prefix, bool unreadable) {
        std::fflush(nullptr);
        p.pid = ::fork();
        if (p.pid != 0) {
            EXPECT_EQ(Await(p.ready[0]), 'x');
            return;
        }
        ForgetOpenDataFile();   // a program of its own, on its own book
        ActivateDataFile(book);
        SetDataFileChanged(true);
        FileModesHold modes;
        if (unreadable)
            SetMode(book, 0);
        g_backupFolder = prefix;
        AtBackupWriteNumber(0, [&] {
            Signal(p.ready[1]);
            Await(p.hold[0]);
        });
        Signal(p.ready[1]);
        Await(p.hold[0]);
        ::_exit(AutoBackupDataFile() ? 0 : 1);
    };
    const auto end = [](Program& p) {
        int status = 0;
        EXPECT_EQ(::waitpid(p.pid, &status, 0), p.pid);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    start(writing, books.succeeding, g_backupFolder, false);
    start(failing, m_book, iniPath, true);

    // The first notes its backup, and holds there.
    Signal(failing.hold[1]);
    ASSERT_EQ(Await(failing.ready[0]), 'x');
    // The second is about to note its own: it waits for data.ini.
    Signal(writing.hold[1]);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!WaitsForAFolderLock(writing.pid) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(WaitsForAFolderLock(writing.pid));
    // The first fails and ends; then the second writes its backup.
    Signal(failing.hold[1]);
    EXPECT_EQ(end(failing), 1);
    ASSERT_EQ(Await(writing.ready[0]), 'x');
    Signal(writing.hold[1]);
    EXPECT_EQ(end(writing), 0);
    SetMode(m_book, 0600);
    for (Program* p : {&failing, &writing})
        for (int fd : {p->ready[0], p->ready[1], p->hold[0], p->hold[1]})
            ::close(fd);

    ExpectTheFailureOfTheOtherKept(books);
}

// The backup is owed in data.ini before it does anything that can take
// time (clears the backup folder, lists or reads the receipts, writes the
// package): a program killed from then on leaves it owed.
TEST_F(AutoBackupTest, TheBackupIsOwedBeforeItTouchesTheReceiptsOrTheBackupFolder)
{
    OpenBook("buch.tvl", true);
    Change();
    const int events = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(events, 0);
    const CString iniFolder = GetFolderPart(CStammdaten().GetIniPath());
    const int ini = ::inotify_add_watch(events, ToFsPath(iniFolder).c_str(), IN_MOVED_TO);
    ASSERT_GE(::inotify_add_watch(events, ToFsPath(m_book + ".files").c_str(), IN_OPEN), 0);
    ASSERT_GE(::inotify_add_watch(events, ToFsPath(m_backupFolder).c_str(), IN_OPEN), 0);
    ASSERT_TRUE(AutoBackupDataFile());

    // The events in the order they happened: "owed" once data.ini was
    // replaced, "touched" at the first open of either folder or a file there.
    std::vector<std::string> order;
    alignas(inotify_event) char buffer[65536];
    for (ssize_t n; (n = ::read(events, buffer, sizeof buffer)) > 0;) {
        for (char* at = buffer; at < buffer + n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(at);
            const bool owed = e->wd == ini && e->len > 0 && std::string(e->name) == "data.ini";
            if (owed || e->wd != ini)
                order.push_back(owed ? "owed" : "touched");
            at += sizeof(inotify_event) + e->len;
        }
    }
    ::close(events);
    ASSERT_GT(order.size(), 1u);
    EXPECT_EQ(order.front(), "owed");
}

namespace {

/// The lock file of the automatic backups, beside data.ini.
CString BackupLockFile()
{
    return GetFolderPart(CStammdaten().GetIniPath()) + "AutoBackup.lock";
}

/// Locks another program holds on slots \p first to \p last of the
/// automatic backups' lock file, as programs writing their backups do.
class HeldSlots {
public:
    HeldSlots(int first, int last) : m_fd(::open(ToFsPath(BackupLockFile()).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = first;
        fl.l_len = last - first + 1;
        EXPECT_EQ(::fcntl(m_fd, F_OFD_SETLK, &fl), 0);
    }
    ~HeldSlots() { ::close(m_fd); }
    HeldSlots(const HeldSlots&) = delete;
    HeldSlots& operator=(const HeldSlots&) = delete;

private:
    int m_fd;
};

/// The messages a child process showed, handed to its parent in a file.
void SaveMessages(const std::vector<CString>& messages, const CString& path)
{
    std::string all;
    for (const CString& m : messages)
        all += std::string(m.GetString()) + '\x01';
    (void)WriteFileAtomic(path, all);
}
std::vector<CString> LoadMessages(const CString& path)
{
    std::vector<CString> messages;
    const std::string all = FileContent(path);
    for (size_t at = 0, end; (end = all.find('\x01', at)) != std::string::npos; at = end + 1)
        messages.emplace_back(all.substr(at, end - at));
    return messages;
}

}  // namespace

// A backup that fails or leaves receipts out where data.ini cannot keep
// that (its disk is full; every slot is being written by another program,
// as when twenty programs end at once) is told before the program ends,
// and the data file keeps its backup owed: its next close, in the next
// program that opens it, writes the backup though nothing changed.
TEST_F(AutoBackupTest, AFailureDataIniCannotKeepIsToldAtOnceAndBackedUpAtTheNextClose)
{
    const CString messages = m_folders.Path("messages.txt");
    struct Fault {
        const char* what;
        bool iniFull;        // data.ini's disk is full
        bool slotsHeld;      // the ten slots are being written by others
        bool receiptOnly;    // a receipt cannot be read, else the data file
    };
    const Fault kFaults[] = {
        {"data.ini on a full disk, the backup failing", true, false, false},
        {"data.ini on a full disk, a receipt left out", true, false, true},
        {"every slot being written, the backup failing", false, true, false},
        {"every slot being written, a receipt left out", false, true, true},
    };
    int row = 0;
    for (const Fault& f : kFaults) {
        SCOPED_TRACE(f.what);
        CString name;
        name.Format("voll%d.tvl", row++);
        OpenBook(name.GetString(), true);
        const std::string older = FileContent(Target());
        // The backup fails on a backup folder it may not write.
        const CString unreadable = f.receiptOnly ? m_book + ".files/Rechnung 2.pdf" : m_backupFolder;
        Change();
        const std::string iniBefore = FileContent(CStammdaten().GetIniPath());
        int status = -1;
        {
            std::unique_ptr<HeldSlots> held(f.slotsHeld ? new HeldSlots(1, 10) : nullptr);
            status = RunInChild([&] {
                FileModesHold modes;
                SetMode(unreadable, f.receiptOnly ? 0 : 0500);
                g_iniPath = ToFsPath(CStammdaten().GetIniPath()).string();
                g_iniFull = f.iniFull;
                const bool failed = !AutoBackupDataFile();
                g_iniFull = false;
                SaveMessages(m_messages, messages);
                return failed && IsDataFileChanged();
            });
        }
        SetMode(unreadable, 0700);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(FileContent(Target()), older);
        EXPECT_EQ(OwedBackupKeys(), 0);
        if (f.iniFull) {
            EXPECT_EQ(FileContent(CStammdaten().GetIniPath()), iniBefore);
        }

        // Told at once, as the next start would have told it.
        const std::vector<CString> told = LoadMessages(messages);
        ASSERT_EQ(told.size(), 1u);
        const UINT head = f.receiptOnly ? IDS_SICHERUNG_OHNE_BELEGE : IDS_SICHERUNG_FEHLER;
        EXPECT_EQ(told[0].Left(40), LoadStringId(head).Left(40)) << told[0];
        EXPECT_GE(told[0].Find("'" + GetFileNamePart(m_book) + "'"), 0) << told[0];
        if (f.receiptOnly) {
            EXPECT_GE(told[0].Find(DescribeUnreadableDocument(unreadable, EACCES)), 0) << told[0];
            EXPECT_GE(told[0].Find("'" + Partial() + "'"), 0) << told[0];
        } else {
            CString failure;
            FormatStringResource(failure, IDS_SICHERUNG_SCHREIBEN, GetFileErrorText(EACCES));
            EXPECT_GE(told[0].Find(failure), 0) << told[0];
        }
        EXPECT_TRUE(Told().empty());

        // The next program opens the book: it counts as changed, and its
        // close writes the backup whole and takes the mark away.
        ForgetOpenDataFile();
        ASSERT_EQ(ActivateDataFile(m_book), 1);
        EXPECT_TRUE(IsDataFileChanged());
        EXPECT_TRUE(AutoBackupDataFile());
        EXPECT_TRUE(BackedUpData() == FileContent(m_book));
        EXPECT_EQ(PackageEntry(Target(), "Rechnung 2.pdf"), FileContent(m_book + ".files/Rechnung 2.pdf"));
        EXPECT_FALSE(FileExists(Partial()));
        EXPECT_TRUE(Told().empty());
        ForgetOpenDataFile();
        ASSERT_EQ(ActivateDataFile(m_book), 1);
        EXPECT_FALSE(IsDataFileChanged());
    }
}

// A start that cannot see by the lock whether a backup is being written (a
// lock file of another user, or one it may only read, or one removed while
// the backup's program held it, or made anew meanwhile) asks whether that
// program still runs: while it writes, the start waits for it and tells
// nothing; once it is killed, the start tells that it was cut off.
TEST_F(AutoBackupTest, AStartThatCannotSeeTheLockNeverTellsABackupBeingWrittenAsCutOff)
{
    const CString lockFile = BackupLockFile();
    struct Shape {
        const char* what;
        std::function<void()> before;   // before the backup begins
        std::function<void()> held;     // while its program writes it
    };
    const Shape kShapes[] = {
        {"another user's lock file", [&] { SetMode(lockFile, 0); }, [] {}},
        {"a lock file it may only read", [&] { SetMode(lockFile, 0400); }, [] {}},
        {"a lock file removed while held", [] {}, [&] { ::unlink(ToFsPath(lockFile).c_str()); }},
        {"a lock file removed while held and made anew", [] {},
         [&] {
             ::unlink(ToFsPath(lockFile).c_str());
             ASSERT_TRUE(WriteFileAtomic(lockFile, ""));
         }},
    };
    int row = 0;
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.what);
        CString name;
        name.Format("sperre%d.tvl", row++);
        OpenBook(name.GetString(), false);
        FileModesHold modes;

        // A program writes the backup and holds at its first write.
        for (const bool killed : {false, true}) {
            SCOPED_TRACE(killed ? "killed" : "written");
            Change();
            s.before();
            int ready[2], hold[2];
            ASSERT_EQ(::pipe(ready), 0);
            ASSERT_EQ(::pipe(hold), 0);
            std::fflush(nullptr);
            const pid_t child = ::fork();
            if (child == 0) {
                FileModesHold childModes;
                AtBackupWriteNumber(0, [&] {
                    Signal(ready[1]);
                    if (Await(hold[0]) == 'k')
                        ::kill(::getpid(), SIGKILL);
                });
                ::_exit(AutoBackupDataFile() ? 0 : 1);
            }
            ASSERT_EQ(Await(ready[0]), 'x');
            s.held();
            SetDataFileChanged(false);   // this program is another one
            EXPECT_TRUE(Told().empty());
            EXPECT_TRUE(IsAutoBackupRunning(m_book));
            if (killed)
                (void)!::write(hold[1], "k", 1);
            else
                Signal(hold[1]);
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            for (int fd : {ready[0], ready[1], hold[0], hold[1]})
                ::close(fd);
            if (killed) {
                EXPECT_TRUE(WIFSIGNALED(status));
                EXPECT_FALSE(IsAutoBackupRunning(m_book));
                ExpectToldOnce(LoadStringId(IDS_SICHERUNG_ABGEBROCHEN), "killed");
            } else {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
                EXPECT_FALSE(IsAutoBackupRunning(m_book));
                EXPECT_TRUE(Told().empty());
                EXPECT_EQ(OwedBackupKeys(), 0);
                EXPECT_TRUE(BackedUpData() == FileContent(m_book));
            }
        }
        SetMode(lockFile, 0600);
        ExpectWrittenAtTheNextClose(s.what);
    }
}

// However many receipts cannot be read, the message names the first few
// and counts the rest, and data.ini, which keeps it, stays small.
TEST_F(AutoBackupTest, ManyUnreadableReceiptsAreNamedAFewAndCounted)
{
    OpenBook("viele.tvl", true);
    const int kUnreadable = 40;
    for (int i = 0; i < kUnreadable; ++i) {
        CString receipt;
        receipt.Format("%s.files/Quittung %03d.pdf", m_book.GetString(), i);
        ASSERT_TRUE(WriteFileAtomic(receipt, "%PDF-1 Quittung"));
        SetMode(receipt, 0);
    }
    Change();
    const int status = RunInChild([] {
        FileModesHold modes;
        return AutoBackupDataFile();
    });
    EXPECT_EQ(status, 1);
    EXPECT_LT(FileContent(CStammdaten().GetIniPath()).size(), 4000u);

    const std::vector<CString> told = Told();
    ASSERT_EQ(told.size(), 1u);
    int named = 0;
    for (int i = 0; i < kUnreadable; ++i) {
        CString receipt;
        receipt.Format("%s.files/Quittung %03d.pdf", m_book.GetString(), i);
        named += told[0].Find(DescribeUnreadableDocument(receipt, EACCES)) >= 0 ? 1 : 0;
    }
    EXPECT_EQ(named, kNamedLeftOut);
    CString more;
    FormatStringResource(more, IDS_SICHERUNG_WEITERE_BELEGE, kUnreadable - kNamedLeftOut);
    EXPECT_GE(told[0].Find(more), 0) << told[0];
    for (int i = 0; i < kUnreadable; ++i) {
        CString receipt;
        receipt.Format("%s.files/Quittung %03d.pdf", m_book.GetString(), i);
        SetMode(receipt, 0644);
    }
    ExpectWrittenAtTheNextClose("many");
}

namespace {

/// The slot hook of the program that holds between finding its slot and
/// writing its record.
int g_slotReady = -1;
int g_slotHold = -1;
void HoldAtTheSlot(int)
{
    Signal(g_slotReady);
    Await(g_slotHold);
}

/// True once \p pid has ended (and is collected, its status in \p status).
bool Ended(pid_t pid, int& status)
{
    return ::waitpid(pid, &status, WNOHANG) == pid;
}

}  // namespace

// Two programs ending at once on two data files race for a slot: the one
// whose backup will be written has found its slot and not yet written its
// record while the other, whose backup fails, begins, fails and notes its
// failure. The failure is not written over: the second program waits for
// the first to note its backup (finding and writing are one step), takes
// another slot, and the failure is told at the next start.
TEST_F(AutoBackupTest, TwoProgramsTakingASlotAtOnceKeepEachOthersFailure)
{
    const TwoBooks books = OpenTwoBooks();

    int ready[2], hold[2];
    ASSERT_TRUE(::pipe(ready) == 0 && ::pipe(hold) == 0);
    std::fflush(nullptr);
    const pid_t writing = ::fork();
    if (writing == 0) {
        ForgetOpenDataFile();
        ActivateDataFile(books.succeeding);
        SetDataFileChanged(true);
        g_slotReady = ready[1];
        g_slotHold = hold[0];
        SetAutoBackupSlotHook(&HoldAtTheSlot);
        ::_exit(AutoBackupDataFile() ? 0 : 1);
    }
    ASSERT_EQ(Await(ready[0]), 'x');

    std::fflush(nullptr);
    const pid_t failing = ::fork();
    if (failing == 0) {
        FileModesHold modes;
        SetMode(m_book, 0);
        SetDataFileChanged(true);
        ::_exit(AutoBackupDataFile() ? 0 : 1);
    }
    // The failing program runs as far as it can: to its end, or until it
    // waits for data.ini.
    int failingStatus = 0;
    bool failingEnded = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!(failingEnded = Ended(failing, failingStatus)) && !WaitsForAFolderLock(failing) &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Signal(hold[1]);
    int writingStatus = 0;
    ASSERT_EQ(::waitpid(writing, &writingStatus, 0), writing);
    if (!failingEnded) {
        ASSERT_EQ(::waitpid(failing, &failingStatus, 0), failing);
    }
    SetMode(m_book, 0600);
    for (int fd : {ready[0], ready[1], hold[0], hold[1]})
        ::close(fd);
    EXPECT_TRUE(WIFEXITED(writingStatus) && WEXITSTATUS(writingStatus) == 0);
    EXPECT_TRUE(WIFEXITED(failingStatus) && WEXITSTATUS(failingStatus) == 1);

    ExpectTheFailureOfTheOtherKept(books);
}

namespace {

/// The status a process ended with, as RunInChild gives it: its exit
/// status, or 128 + the signal that killed it.
int EndedWith(int status)
{
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// Waits for \p child and ends as it ended.
[[noreturn]] void EndAs(pid_t child)
{
    int status = 0;
    ::waitpid(child, &status, 0);
    ::_exit(EndedWith(status));
}

/// A program in a process-id namespace of its own on the same folders, as
/// in a container or a sandbox: \p job runs there as its second process,
/// with a /proc of that namespace, or with the outer /proc with
/// \p outerProc (a sandbox that kept it). The process returned ends as the
/// job did; -1 when the kernel refuses the namespace.
pid_t StartInOwnPidNamespace(bool outerProc, const std::function<int()>& job)
{
    int made[2];
    if (::pipe(made) != 0)
        return -1;
    std::fflush(nullptr);
    const pid_t outer = ::fork();
    if (outer == 0) {
        ::close(made[0]);
        const auto refused = [&] {
            (void)!::write(made[1], "n", 1);
            ::_exit(1);
        };
        if (::unshare(CLONE_NEWPID | CLONE_NEWNS) != 0)
            refused();
        const pid_t init = ::fork();   // the namespace's first process
        if (init < 0)
            refused();
        if (init > 0)
            EndAs(init);
        // Its own /proc, mounted in its own mount namespace only.
        if (!outerProc && (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                           ::mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0))
            refused();
        const pid_t program = ::fork();
        if (program < 0)
            refused();
        if (program > 0)
            EndAs(program);
        (void)!::write(made[1], "y", 1);
        ::close(made[1]);
        ::_exit(job());
    }
    ::close(made[1]);
    char answer = 0;
    const bool made_ = outer > 0 && ::read(made[0], &answer, 1) == 1 && answer == 'y';
    ::close(made[0]);
    if (!made_ && outer > 0)
        ::waitpid(outer, nullptr, 0);
    return made_ ? outer : -1;
}

/// The value of \p key ("Writer", "Lock", ...) of the record of \p book in
/// data.ini; "" when there is none.
CString RecordValue(const CString& book, const char* key)
{
    CStammdaten settings;
    for (int slot = 1; slot <= 10; ++slot) {
        CString name;
        name.Format("AutoBackupFile%d", slot);
        if (ReadIniString(settings.GetLocalSection(), name, "", settings.GetIniPath()) != book)
            continue;
        name.Format("AutoBackup%s%d", key, slot);
        return ReadIniString(settings.GetLocalSection(), name, "", settings.GetIniPath());
    }
    return CString();
}

/// Changes the record of \p book in data.ini as \p change says: key (as
/// above) and value.
bool EditRecord(const CString& book, const std::vector<std::pair<const char*, CString>>& change)
{
    CStammdaten settings;
    const CString section = settings.GetLocalSection();
    return EditIniFile(settings.GetIniPath(), [&](CIniEdit& ini) {
        for (int slot = 1; slot <= 10; ++slot) {
            CString name;
            name.Format("AutoBackupFile%d", slot);
            if (ini.Read(section, name, "") != book)
                continue;
            for (const auto& [key, value] : change) {
                name.Format("AutoBackup%s%d", key, slot);
                ini.Write(section, name, value);
            }
            return true;
        }
        return false;
    });
}

/// The process-id namespace of this test ("device:inode"), and one of the
/// same device that is not this one.
CString ThisPidSpace()
{
    struct stat st {};
    if (::stat("/proc/self/ns/pid", &st) != 0)
        return CString();
    CString space;
    space.Format("%llu:%llu", (unsigned long long)st.st_dev, (unsigned long long)st.st_ino);
    return space;
}
CString AnotherPidSpace()
{
    struct stat st {};
    ::stat("/proc/self/ns/pid", &st);
    CString space;
    space.Format("%llu:%llu", (unsigned long long)st.st_dev, (unsigned long long)st.st_ino + 1);
    return space;
}

}  // namespace

// A start on the same data folder in another process-id namespace (a
// container or a sandbox), or on another computer that sees the folder
// over the network, never reads the writer's process id as one of its own:
// where the slot's lock cannot tell (the lock file another user's,
// read-only, removed), a backup being written is not told as cut off, nor
// taken as being written once it is killed; it cannot be told, and the
// next close writes it. Where the lock can tell (the lock file as it is,
// or one the start may only read), it does: a killed backup is told.
// The writer runs in a namespace of its own where the kernel allows it, and
// with a record that names another namespace or computer always.
TEST_F(AutoBackupTest, AStartThatCannotTellTheWriterByItsIdNeverTellsABackupBeingWrittenAsCutOff)
{
    const CString lockFile = BackupLockFile();
    struct Shape {
        const char* what;
        std::function<void()> before;   // before the backup begins
        std::function<void()> held;     // while its program writes it
        bool lockTells;                 // on the writer's system
    };
    const Shape kShapes[] = {
        {"the lock file as it is", [] {}, [] {}, true},
        // The writer holds its lock; the start opens the file for reading.
        {"a lock file the start may only read", [] {}, [&] { SetMode(lockFile, 0400); }, true},
        {"another user's lock file", [&] { SetMode(lockFile, 0); }, [] {}, false},
        {"a lock file both may only read", [&] { SetMode(lockFile, 0400); }, [] {}, false},
        {"a lock file removed while held", [] {}, [&] { ::unlink(ToFsPath(lockFile).c_str()); }, false},
        {"a lock file removed while held and made anew", [] {},
         [&] {
             ::unlink(ToFsPath(lockFile).c_str());
             ASSERT_TRUE(WriteFileAtomic(lockFile, ""));
         },
         false},
    };
    enum class Writer { OwnNamespace, OuterProc, NamedNamespace, NamedComputer };
    struct Place {
        const char* what;
        Writer writer;
    };
    const Place kPlaces[] = {
        {"a writer in a namespace of its own", Writer::OwnNamespace},
        {"a writer in a namespace of its own that kept the outer /proc", Writer::OuterProc},
        {"a record naming another namespace", Writer::NamedNamespace},
        {"a record naming another computer", Writer::NamedComputer},
    };
    int row = 0, refused = 0;
    for (const Place& p : kPlaces) {
        for (const Shape& s : kShapes) {
            SCOPED_TRACE(std::string(p.what) + ", " + s.what);
            CString name;
            name.Format("ort%d.tvl", row++);
            OpenBook(name.GetString(), false);
            FileModesHold modes;
            // Another computer's lock and ids tell nothing here.
            const bool lockTells = s.lockTells && p.writer != Writer::NamedComputer;
            bool notMade = false;
            for (const bool killed : {false, true}) {
                SCOPED_TRACE(killed ? "killed" : "written");
                Change();
                SetMode(lockFile, 0600);
                if (!FileExists(lockFile)) {
                    ASSERT_TRUE(WriteFileAtomic(lockFile, ""));
                }
                s.before();
                int ready[2], hold[2];
                ASSERT_EQ(::pipe(ready), 0);
                ASSERT_EQ(::pipe(hold), 0);
                const auto job = [&] {
                    FileModesHold childModes;
                    AtBackupWriteNumber(0, [&] {
                        Signal(ready[1]);
                        if (Await(hold[0]) == 'k')
                            ::kill(::getpid(), SIGKILL);
                    });
                    return AutoBackupDataFile() ? 0 : 1;
                };
                pid_t child = -1;
                if (p.writer == Writer::OwnNamespace || p.writer == Writer::OuterProc) {
                    child = StartInOwnPidNamespace(p.writer == Writer::OuterProc, job);
                    if (child < 0) {
                        ++refused;
                        for (int fd : {ready[0], ready[1], hold[0], hold[1]})
                            ::close(fd);
                        notMade = true;
                        break;
                    }
                } else {
                    std::fflush(nullptr);
                    child = ::fork();
                    if (child == 0)
                        ::_exit(job());
                }
                ASSERT_EQ(Await(ready[0]), 'x');
                if (p.writer == Writer::OwnNamespace) {
                    // Its own process id there, and its namespace.
                    const CString writer = RecordValue(m_book, "Writer");
                    EXPECT_EQ(writer.Left(2), "2:") << writer;
                    EXPECT_GT(writer.Find('@'), 0) << writer;
                    EXPECT_EQ(writer.Find(ThisPidSpace()), -1) << writer;
                } else if (p.writer == Writer::OuterProc) {
                    EXPECT_EQ(RecordValue(m_book, "Writer"), "");
                } else if (p.writer == Writer::NamedNamespace) {
                    // Process 2 there, another one or none here.
                    ASSERT_TRUE(EditRecord(m_book, {{"Writer", "2:4711@" + AnotherPidSpace()}}));
                } else {
                    // Its lock file is this one, seen through another file system.
                    const CString lock = RecordValue(m_book, "Lock");
                    ASSERT_TRUE(EditRecord(m_book, {{"System", "5f0c6a2e-1d7b-4c93-9a41-0e8f7d2b6c15"},
                                                    {"Writer", "1:4711@" + ThisPidSpace()},
                                                    {"Lock", lock.IsEmpty() ? lock : "4242" + lock.Mid(lock.Find(':'))}}));
                }
                s.held();
                SetDataFileChanged(false);   // this program is another one
                EXPECT_TRUE(Told().empty());
                EXPECT_TRUE(IsAutoBackupRunning(m_book));
                if (killed)
                    (void)!::write(hold[1], "k", 1);
                else
                    Signal(hold[1]);
                int status = 0;
                ASSERT_EQ(::waitpid(child, &status, 0), child);
                for (int fd : {ready[0], ready[1], hold[0], hold[1]})
                    ::close(fd);
                EXPECT_FALSE(IsAutoBackupRunning(m_book));
                if (!killed) {
                    EXPECT_EQ(EndedWith(status), 0);
                    EXPECT_TRUE(Told().empty());
                    EXPECT_EQ(OwedBackupKeys(), 0);
                    EXPECT_TRUE(BackedUpData() == FileContent(m_book));
                } else if (lockTells) {
                    EXPECT_EQ(EndedWith(status), 128 + SIGKILL);
                    ExpectToldOnce(LoadStringId(IDS_SICHERUNG_ABGEBROCHEN), "killed");
                } else {
                    // Cannot be told: it stays owed, untold.
                    EXPECT_EQ(EndedWith(status), 128 + SIGKILL);
                    EXPECT_TRUE(Told().empty());
                    EXPECT_GT(OwedBackupKeys(), 0);
                }
            }
            SetMode(lockFile, 0600);
            if (!FileExists(lockFile)) {
                ASSERT_TRUE(WriteFileAtomic(lockFile, ""));
            }
            if (notMade)
                SetDataFileChanged(false);   // the next row begins from a backup of its own
            else
                ExpectWrittenAtTheNextClose(s.what);
        }
    }
    if (refused > 0)
        std::printf("[ backup ] the kernel refused a process-id namespace: %d rows checked by the record alone\n",
                    refused);
}

// A writer is named by its process id and the time it started: a program
// that later has the same id is not the writer, and a backup whose writer
// was killed is told as cut off though another program runs under its id.
// The program under the killed writer's id is made with that very id where
// the kernel allows it; else the record names a running program's id with
// the killed writer's start time.
TEST_F(AutoBackupTest, AProgramGivenTheKilledWritersIdIsNotTakenForTheWriter)
{
    OpenBook("nachfolger.tvl", false);
    Change();
    int ready[2], hold[2], gone[2];
    ASSERT_TRUE(::pipe(ready) == 0 && ::pipe(hold) == 0 && ::pipe(gone) == 0);
    std::fflush(nullptr);
    const pid_t writer = ::fork();
    if (writer == 0) {
        AtBackupWriteNumber(0, [&] {
            Signal(ready[1]);
            Await(hold[0]);
            ::kill(::getpid(), SIGKILL);
        });
        ::_exit(AutoBackupDataFile() ? 0 : 1);
    }
    ASSERT_EQ(Await(ready[0]), 'x');
    // The lock cannot tell: its file was removed while held.
    ::unlink(ToFsPath(BackupLockFile()).c_str());
    const CString stamp = RecordValue(m_book, "Writer");
    ASSERT_EQ(stamp.Left(stamp.Find(':')), std::to_string(writer).c_str());
    EXPECT_TRUE(IsAutoBackupRunning(m_book));
    Signal(hold[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFSIGNALED(status));

    // Start times are counted in clock ticks: the program under the
    // writer's id starts a tick later than the writer at least, as any
    // program that gets its id does.
    const long long started = std::atoll(stamp.Mid(stamp.Find(':') + 1).GetString());
    const auto tickNow = [] {
        long long tick = -1;
        std::thread([&tick] {
            std::ifstream stat("/proc/thread-self/stat");
            std::string line((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
            std::istringstream fields(line.substr(line.rfind(')') + 1));
            std::string field;
            for (int i = 3; i <= 22 && fields >> field; ++i) {
            }
            tick = std::atoll(field.c_str());
        }).join();
        return tick;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (tickNow() <= started && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GT(tickNow(), started);

    // A program under the writer's id, waiting until told to end: made as
    // fork makes one, with the id asked for (clone3's arguments).
    struct {
        uint64_t flags, pidfd, childTid, parentTid, exitSignal, stack, stackSize, tls, setTid, setTidSize, cgroup;
    } args {};
    args.exitSignal = SIGCHLD;
    const pid_t wanted = writer;
    args.setTid = reinterpret_cast<uint64_t>(&wanted);
    args.setTidSize = 1;
    std::fflush(nullptr);
    pid_t later = pid_t(::syscall(SYS_clone3, &args, sizeof args));
    if (later == 0) {
        char byte = 0;
        (void)!::read(gone[0], &byte, 1);
        ::_exit(0);
    }
    if (later < 0) {
        std::printf("[ backup ] no process could be made with the writer's id: the record names a running one\n");
        std::fflush(nullptr);
        later = ::fork();
        if (later == 0) {
            char byte = 0;
            (void)!::read(gone[0], &byte, 1);
            ::_exit(0);
        }
        CString named;
        named.Format("%d%s", int(later), stamp.Mid(stamp.Find(':')).GetString());
        ASSERT_TRUE(EditRecord(m_book, {{"Writer", named}}));
    }
    ASSERT_GT(later, 0);
    EXPECT_FALSE(IsAutoBackupRunning(m_book));
    ExpectToldOnce(LoadStringId(IDS_SICHERUNG_ABGEBROCHEN), "killed");
    Signal(gone[1]);
    ASSERT_EQ(::waitpid(later, &status, 0), later);
    for (int fd : {ready[0], ready[1], hold[0], hold[1], gone[0], gone[1]})
        ::close(fd);
    ASSERT_TRUE(WriteFileAtomic(BackupLockFile(), ""));
    ExpectWrittenAtTheNextClose("killed");
}

namespace {

/// Kills the program at the first write of data.ini after a write of its
/// backup: its backup is in place then, its record not yet gone.
/// With g_backupFull set, the backup's writes fail as on a full disk.
bool g_killAfterBackup = false;
bool g_backupWritten = false;
bool g_backupFull = false;

int KillAfterBackup(const char* target, int64_t offset, size_t count)
{
    const bool backup = std::string(target).rfind(g_backupFolder, 0) == 0;
    if (backup)
        g_backupWritten = true;
    else if (g_killAfterBackup && g_backupWritten && std::string(target) == g_iniPath)
        ::kill(::getpid(), SIGKILL);
    const int error = AtBackupWrite(target, offset, count);
    return backup && g_backupFull ? ENOSPC : error;
}

}  // namespace

// A backup put in its place whole after its record began is never told as
// cut off, though its record could not be dropped: data.ini's disk filled
// while it was written, or the program was killed just after. The next
// start drops the record, and the close after that has nothing owed. One
// that left receipts out, or failed on the full disk, is told once, when it
// ended; the same program asked at once tells nothing more. A backup
// killed while it is written is told as cut off, whatever data.ini's disk.
TEST_F(AutoBackupTest, ABackupWrittenWholeIsNeverToldAsCutOffThoughItsRecordStays)
{
    const CString messages = m_folders.Path("messages.txt");
    enum class End { Whole, LeftOut, Failed, Killed };
    struct Case {
        const char* what;
        bool receipts;
        bool killAfter;     // killed once its backup is in place
        bool killDuring;    // killed while its backup is written
        bool receiptOut;    // a receipt cannot be read
        bool backupFull;    // the backup's disk fills too
        End end;
    };
    const Case kCases[] = {
        {"data.ini's disk fills while a package is written", true, false, false, false, false, End::Whole},
        {"data.ini's disk fills while a copy is written", false, false, false, false, false, End::Whole},
        {"killed once the package is in place", true, true, false, false, false, End::Whole},
        {"killed once the copy is in place", false, true, false, false, false, End::Whole},
        {"data.ini's disk fills while a package without a receipt is written", true, false, false, true, false,
         End::LeftOut},
        {"the disk of data.ini and the package fills while it is written", true, false, false, false, true,
         End::Failed},
        {"data.ini's disk fills and the program is killed while the package is written", true, false, true, false,
         false, End::Killed},
        {"data.ini's disk fills and the program is killed while the copy is written", false, false, true, false,
         false, End::Killed},
    };
    int row = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        CString name;
        name.Format("ganz%d.tvl", row++);
        OpenBook(name.GetString(), c.receipts);
        const std::string older = FileContent(Target());
        const CString receipt = m_book + ".files/Rechnung 2.pdf";
        Change();
        const int status = RunInChild([&] {
            FileModesHold modes;
            if (c.receiptOut)
                SetMode(receipt, 0);
            g_iniPath = ToFsPath(CStammdaten().GetIniPath()).string();
            g_killAfterBackup = c.killAfter;
            CReplacingFile::SetWriteHook(&KillAfterBackup);
            AtBackupWriteNumber(0, [&] {
                g_iniFull = !c.killAfter;
                g_backupFull = c.backupFull;
                if (c.killDuring)
                    ::kill(::getpid(), SIGKILL);
            });
            const bool written = AutoBackupDataFile();
            // The same program, asked at once, tells nothing more.
            ShowFailedAutoBackups();
            SaveMessages(m_messages, messages);
            return written;
        });
        SetMode(receipt, 0644);
        const std::vector<CString> toldAtOnce = LoadMessages(messages);
        ::unlink(ToFsPath(messages).c_str());
        EXPECT_GT(OwedBackupKeys(), 0) << "the record stays";
        if (c.end == End::Whole) {
            EXPECT_EQ(status, c.killAfter ? 128 + SIGKILL : 0);
            EXPECT_TRUE(toldAtOnce.empty());
            EXPECT_TRUE(BackedUpData() == FileContent(m_book));
            EXPECT_FALSE(IsAutoBackupRunning(m_book));
            EXPECT_TRUE(Told().empty());
            EXPECT_EQ(OwedBackupKeys(), 0);
            // Nothing owed: the next close, nothing changed, leaves the backup.
            struct stat before {}, after {};
            ::stat(ToFsPath(Target()).c_str(), &before);
            SetDataFileChanged(false);
            EXPECT_TRUE(AutoBackupDataFile());
            ::stat(ToFsPath(Target()).c_str(), &after);
            EXPECT_EQ(before.st_ino, after.st_ino);
        } else if (c.end == End::LeftOut) {
            EXPECT_EQ(status, 1);
            ASSERT_EQ(toldAtOnce.size(), 1u);
            EXPECT_EQ(toldAtOnce[0].Left(40), LoadStringId(IDS_SICHERUNG_OHNE_BELEGE).Left(40));
            EXPECT_EQ(FileContent(Target()), older);
            EXPECT_TRUE(Told().empty());
        } else if (c.end == End::Failed) {
            EXPECT_EQ(status, 1);
            ASSERT_EQ(toldAtOnce.size(), 1u);
            EXPECT_EQ(toldAtOnce[0].Left(40), LoadStringId(IDS_SICHERUNG_FEHLER).Left(40));
            EXPECT_EQ(FileContent(Target()), older);
            // What data.ini keeps cannot tell the next start how it ended.
            (void)Told();
        } else {
            EXPECT_EQ(status, 128 + SIGKILL);
            EXPECT_EQ(FileContent(Target()), older);
            ExpectToldOnce(LoadStringId(IDS_SICHERUNG_ABGEBROCHEN), "killed");
        }
        ExpectWrittenAtTheNextClose(c.what);
    }
}

// A backup owed where data.ini cannot keep it stays owed in the data file
// until it is written whole: the program killed while it writes it, the
// next program that opens the book counts it as changed, and its close
// writes the backup; so also when the backup was owed from an earlier
// close. Where data.ini keeps it, data.ini does: the mark goes.
TEST_F(AutoBackupTest, ABackupDataIniCannotKeepStaysOwedWhenTheProgramIsKilled)
{
    struct Case {
        const char* what;
        bool owedBefore;   // an earlier close's backup failed where data.ini could not keep it
        bool iniFull;
        bool markAfter;    // the data file is marked after the kill
    };
    const Case kCases[] = {
        {"owed from an earlier close, data.ini full", true, true, true},
        {"changed, data.ini full", false, true, true},
        {"owed from an earlier close, data.ini keeps it", true, false, false},
        {"changed, data.ini keeps it", false, false, false},
    };
    int row = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        CString name;
        name.Format("offen%d.tvl", row++);
        OpenBook(name.GetString(), true);
        const std::string older = FileContent(Target());
        if (c.owedBefore) {
            // A backup folder it may not write, data.ini full: told at once,
            // owed in the data file.
            Change();
            const int status = RunInChild([&] {
                FileModesHold modes;
                SetMode(m_backupFolder, 0500);
                g_iniPath = ToFsPath(CStammdaten().GetIniPath()).string();
                g_iniFull = true;
                return !AutoBackupDataFile();
            });
            SetMode(m_backupFolder, 0700);
            ASSERT_EQ(status, 0);
            ForgetOpenDataFile();
            ASSERT_EQ(ActivateDataFile(m_book), 1);
            ASSERT_TRUE(IsDataFileChanged());
        } else {
            Change();
        }
        const int status = RunInChild([&] {
            g_iniPath = ToFsPath(CStammdaten().GetIniPath()).string();
            g_iniFull = c.iniFull;
            AtBackupWriteNumber(0, [] { ::kill(::getpid(), SIGKILL); });
            AutoBackupDataFile();
            return false;
        });
        ASSERT_EQ(status, 128 + SIGKILL);
        EXPECT_EQ(FileContent(Target()), older);
        EXPECT_EQ(OwedBackupKeys() > 0, !c.iniFull);

        // The next program opens the book.
        ForgetOpenDataFile();
        ASSERT_EQ(ActivateDataFile(m_book), 1);
        EXPECT_EQ(IsDataFileChanged(), c.markAfter);
        if (!c.iniFull) {
            ExpectToldOnce(LoadStringId(IDS_SICHERUNG_ABGEBROCHEN), "killed");
        } else {
            EXPECT_TRUE(Told().empty());
        }
        EXPECT_TRUE(AutoBackupDataFile());
        EXPECT_TRUE(PackageEntry(Target(), "*.tvl") == FileContent(m_book));
        EXPECT_EQ(OwedBackupKeys(), 0);
        ForgetOpenDataFile();
        ASSERT_EQ(ActivateDataFile(m_book), 1);
        EXPECT_FALSE(IsDataFileChanged());
    }
}

namespace {

/// When this system was started, as the system tells it (btime of
/// /proc/stat, seconds since 1970); 0 when it cannot be read.
std::time_t SystemStartedAt()
{
    std::ifstream stat("/proc/stat");
    for (std::string line; std::getline(stat, line);)
        if (line.rfind("btime ", 0) == 0)
            return std::time_t(std::atoll(line.c_str() + 6));
    return 0;
}

/// The clock of a writer's program: the instant it began, as its clock
/// reads it.
std::time_t g_writerClock = 0;
std::time_t WriterClock()
{
    return g_writerClock;
}

/// A time zone whose clocks go back one hour (from UTC+1 to UTC) at
/// \p fallBack: the wall-clock hour before it repeats after it.
std::string ZoneFallingBackAt(std::time_t fallBack)
{
    // The rule names the day of the year and the summer time's wall clock.
    const std::time_t wall = fallBack + 3600;
    std::tm at {};
    gmtime_r(&wall, &at);
    char zone[64];
    std::snprintf(zone, sizeof zone, "XST0XDT-1,%d/0,%d/%02d:%02d:%02d", (at.tm_yday + 364) % 365, at.tm_yday,
                  at.tm_hour, at.tm_min, at.tm_sec);
    return zone;
}

/// \p instant as the wall clock of zone \p zone reads it ("yyyy-mm-dd hh:mm:ss").
std::string WallClock(std::time_t instant, const char* zone)
{
    ScopedTimeZone in(zone);
    std::tm at {};
    localtime_r(&instant, &at);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &at);
    return text;
}

/// A copy of the files of folder \p from in the new folder \p to: a disk
/// copied with a system image.
void CopyFolder(const std::string& from, const std::string& to)
{
    std::filesystem::remove_all(to);
    std::filesystem::create_directories(to);
    ::chmod(to.c_str(), 0700);
    std::error_code ec;
    std::filesystem::copy(from, to, std::filesystem::copy_options::recursive, ec);
}

}  // namespace

// A backup is told as cut off by a restart only where this computer noted
// it before it was started again: then whatever its clock said, in whatever
// zone or season, and never where another program may still write it. A
// copy of this computer's system image on the same data folder has the same
// machine id, but its clock may be behind or in another zone, and it may
// have begun its backup before this one was started: this start cannot tell
// whether it still runs, so it waits while the backup is written beside its
// place and tells nothing. So for a copy of this computer's disk made while
// the writer ran, and for a record of the version before, which noted
// nothing. Each writer is a program of its own with its system, clock, zone
// and notes set as that computer's would be; this system's start is the one
// the system tells.
TEST_F(AutoBackupTest, ABackupIsToldAsCutOffByARestartOfThisComputerAloneWhateverItsClockAndZone)
{
    const std::time_t started = SystemStartedAt();
    ASSERT_GT(started, 0);
    const std::string notes = std::getenv("TARVELIO_LOCAL_DIR");
    enum class Writer {
        Restart,     // this computer before it was started again
        Copy,        // a copy of its system image, started with its own disk
        Clone,       // this computer is a copy of the writer's disk made while it ran
        Older,       // this computer before the restart, a record of the version before
        Other,       // another computer
    };
    enum class End {
        CutOff,      // killed by the restart: told
        WholeKept,   // written whole, data.ini full: not told, the record goes
        Untold,      // killed, and it cannot be told
        Written,     // held while this start looks, then written whole
        Killed,      // held while this start looks, then killed
    };
    const std::string fallsBack = ZoneFallingBackAt(started - 600);
    struct Case {
        const char* what;
        Writer writer;
        long long began;     // when it began, from this system's start (seconds)
        long long ahead;     // its clock ahead of the time (seconds; behind below 0)
        const char* zone;    // its zone; null: this test's (UTC)
        bool sameZone;       // this start's zone is the writer's too
        int wall;            // its wall clock reads after this start's though it began before (1), the other way (-1)
        End end;
    };
    const Case kCases[] = {
        {"this computer started again", Writer::Restart, -600, 0, nullptr, false, 0, End::CutOff},
        {"this computer started again, the backup in place whole", Writer::Restart, -600, 0, nullptr, false, 0,
         End::WholeKept},
        {"this computer started again, its clock 30 minutes ahead", Writer::Restart, -600, 1800, nullptr, false, 1,
         End::CutOff},
        {"this computer started again in the hour that repeats when clocks go back", Writer::Restart, -1200, 0,
         fallsBack.c_str(), true, 1, End::CutOff},
        {"this computer started again, in another zone before", Writer::Restart, -600, 0, "<+05>-5", false, 1,
         End::CutOff},
        {"this computer started again, a record of the version before", Writer::Older, -600, 0, nullptr, false, 0,
         End::Untold},
        {"a copy of this image, its clock 5 minutes behind", Writer::Copy, 120, -300, nullptr, false, -1,
         End::Written},
        {"a copy of this image in another zone", Writer::Copy, 1800, 0, "EST5", false, -1, End::Killed},
        {"a copy of this image that began before this start", Writer::Copy, -60, 0, nullptr, false, 0,
         End::Killed},
        {"this computer a copy of the writer's disk made while it ran", Writer::Clone, -60, 0, nullptr, false, 0,
         End::Written},
        {"another computer", Writer::Other, -600, 0, nullptr, false, 0, End::Killed},
    };
    int row = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        CString name;
        name.Format("neustart%d.tvl", row);
        OpenBook(name.GetString(), true);
        const std::string older = FileContent(Target());
        // The writer's disk: this one's, or a copy of it made before.
        std::string writerNotes = notes;
        if (c.writer == Writer::Copy || c.writer == Writer::Clone || c.writer == Writer::Other)
            writerNotes = m_folders.Path("notizen").GetString() + std::to_string(row);
        if (c.writer == Writer::Other)
            std::filesystem::create_directories(writerNotes);
        else if (writerNotes != notes)
            CopyFolder(notes, writerNotes);
        CString boot;
        boot.Format("9c1d2e3f-4a5b-4c6d-8e7f-0a1b2c3d4e%02d", row++);
        const bool other = c.writer == Writer::Other;
        const std::time_t began = std::time_t(started + c.began);
        // The writer's program: it holds at its first write until told
        // to go on ('x') or to die ('k').
        int ready[2], hold[2];
        ASSERT_TRUE(::pipe(ready) == 0 && ::pipe(hold) == 0);
        const auto write = [&](const std::function<void()> atWrite) {
            std::fflush(nullptr);
            const pid_t child = ::fork();
            if (child != 0)
                return child;
            ::setenv("TARVELIO_LOCAL_DIR", writerNotes.c_str(), 1);
            SetAutoBackupSystem(boot.GetString(), other ? "0f9e8d7c6b5a49382716f5e4d3c2b1a0" : nullptr);
            if (c.zone) {
                ::setenv("TZ", c.zone, 1);
                ::tzset();
            }
            g_writerClock = std::time_t(began + c.ahead);
            SetClockSource(&WriterClock);
            g_iniPath = ToFsPath(CStammdaten().GetIniPath()).string();
            AtBackupWriteNumber(0, atWrite);
            ::_exit(AutoBackupDataFile() ? 0 : 1);
        };
        if (c.writer == Writer::Clone) {
            // A backup of the writer's before this computer's disk was
            // copied from its disk: its note is on this disk too.
            Change();
            const pid_t first = write(nullptr);
            int status = 0;
            ASSERT_EQ(::waitpid(first, &status, 0), first);
            ASSERT_EQ(EndedWith(status), 0);
            CopyFolder(writerNotes, m_folders.Path("geklont").GetString());
            ::setenv("TARVELIO_LOCAL_DIR", m_folders.Path("geklont").GetString(), 1);
        }
        Change();
        const bool held = c.end == End::Written || c.end == End::Killed;
        const pid_t child = write([&] {
            if (c.end == End::WholeKept) {
                g_iniFull = true;
                return;
            }
            if (held) {
                Signal(ready[1]);
                if (Await(hold[0]) != 'k')
                    return;
            }
            ::kill(::getpid(), SIGKILL);
        });
        ASSERT_GT(child, 0);
        if (held) {
            ASSERT_EQ(Await(ready[0]), 'x');
            // While it writes: this start waits and tells nothing.
            SetDataFileChanged(false);   // this program is another one
            EXPECT_TRUE(IsAutoBackupRunning(m_book));
            EXPECT_TRUE(Told().empty());
            (void)!::write(hold[1], c.end == End::Killed ? "k" : "x", 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        for (int fd : {ready[0], ready[1], hold[0], hold[1]})
            ::close(fd);
        ::setenv("TARVELIO_LOCAL_DIR", notes.c_str(), 1);
        SetDataFileChanged(false);
        if (c.writer == Writer::Older) {
            // As the version before noted it: its local time alone.
            ASSERT_TRUE(EditRecord(m_book, {{"BegunAt", ""}, {"Mark", ""}}));
        }
        // The case is what it says: the wall clocks mislead.
        const char* zone = c.sameZone ? c.zone : "UTC0";
        const std::string writerWall = WallClock(std::time_t(began + c.ahead), c.zone ? c.zone : "UTC0");
        const std::string startWall = WallClock(started, zone);
        if (c.wall > 0) {
            EXPECT_GT(writerWall, startWall) << "though it began before";
        } else if (c.wall < 0) {
            EXPECT_LT(writerWall, startWall) << "though it began after";
        }
        const ScopedTimeZone here(zone);
        EXPECT_EQ(EndedWith(status), c.end == End::WholeKept || c.end == End::Written ? 0 : 128 + SIGKILL);
        EXPECT_FALSE(IsAutoBackupRunning(m_book));
        switch (c.end) {
        case End::CutOff: {
            // When it began, as this computer's clock shows the instant.
            CDatumZeit shown;
            shown.SetFromTime(std::time_t(began + c.ahead));
            EXPECT_EQ(FileContent(Target()), older);
            ExpectToldOnce(LoadStringId(IDS_SICHERUNG_ABGEBROCHEN), "killed by the restart", shown.FormatUser());
            break;
        }
        case End::WholeKept:
            EXPECT_TRUE(Told().empty());
            EXPECT_EQ(OwedBackupKeys(), 0);
            break;
        case End::Written:
            EXPECT_TRUE(Told().empty());
            EXPECT_EQ(OwedBackupKeys(), 0);
            EXPECT_TRUE(BackedUpData() == FileContent(m_book));
            break;
        case End::Untold:
        case End::Killed:
            EXPECT_EQ(FileContent(Target()), older);
            EXPECT_TRUE(Told().empty());
            EXPECT_GT(OwedBackupKeys(), 0);
            break;
        }
        ExpectWrittenAtTheNextClose(c.what);
    }
}

// With every slot owed, a backup of another book takes the slot of the
// backup owed longest, by the instant each began, whatever the zone its
// writer's clock showed; a record of the version before, which noted no
// instant, counts as the oldest.
TEST_F(AutoBackupTest, WithEverySlotOwedTheBackupOwedLongestGivesWay)
{
    struct Owed {
        long long began;     // seconds before now
        const char* zone;    // its writer's
        bool older;          // noted by the version before
    };
    struct Case {
        const char* what;
        std::vector<Owed> owed;   // one for each slot
        size_t givesWay;
    };
    const Case kCases[] = {
        {"the oldest written in a zone whose wall clock reads later",
         {{7200, "<+05>-5", false}, {3600, nullptr, false}, {3000, nullptr, false}, {2400, nullptr, false},
          {1800, nullptr, false}, {1200, nullptr, false}, {900, nullptr, false}, {600, nullptr, false},
          {300, nullptr, false}, {60, nullptr, false}},
         0},
        {"a record of the version before among them",
         {{7200, nullptr, false}, {3600, nullptr, false}, {3000, nullptr, false}, {2400, nullptr, false},
          {1800, nullptr, false}, {1200, nullptr, false}, {900, nullptr, true}, {600, nullptr, false},
          {300, nullptr, false}, {60, nullptr, false}},
         6},
    };
    const std::time_t now = std::time(nullptr);
    int row = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        std::vector<CString> books;
        for (size_t i = 0; i < c.owed.size(); ++i) {
            CString name;
            name.Format("voll%d.tvl", row++);
            OpenBook(name.GetString(), false);
            books.push_back(m_book);
        }
        // Each book's program is killed while it writes its backup.
        ForgetOpenDataFile();
        for (size_t i = 0; i < c.owed.size(); ++i) {
            const Owed& o = c.owed[i];
            const int status = RunInChild([&] {
                if (ActivateDataFile(books[i]) != 1)
                    return false;
                SetDataFileChanged(true);
                if (o.zone) {
                    ::setenv("TZ", o.zone, 1);
                    ::tzset();
                }
                g_writerClock = std::time_t(now - o.began);
                SetClockSource(&WriterClock);
                AtBackupWriteNumber(0, [] { ::kill(::getpid(), SIGKILL); });
                return AutoBackupDataFile();
            });
            ASSERT_EQ(status, 128 + SIGKILL);
            if (o.older) {
                ASSERT_TRUE(EditRecord(books[i], {{"BegunAt", ""}, {"Mark", ""}}));
            }
        }
        for (const CString& book : books)
            ASSERT_FALSE(RecordValue(book, "File").IsEmpty());
        // Another book's backup.
        CString name;
        name.Format("voll%d.tvl", row++);
        OpenBook(name.GetString(), false);
        for (size_t i = 0; i < books.size(); ++i)
            EXPECT_EQ(RecordValue(books[i], "File").IsEmpty(), i == c.givesWay) << i;
        // The rest are told and written at their next close.
        (void)Told();
        for (size_t i = 0; i < books.size(); ++i) {
            if (i == c.givesWay)
                continue;
            ForgetOpenDataFile();
            ASSERT_EQ(ActivateDataFile(books[i]), 1);
            SetDataFileChanged(false);
            EXPECT_TRUE(AutoBackupDataFile());
        }
        EXPECT_EQ(OwedBackupKeys(), 0);
    }
}

// Whatever stands in place of this computer's notes of the backups it began
// - a FIFO, a folder, a socket, a device, a link - the start neither waits
// for it nor opens it: the notes are unreadable then, as notes in a folder
// others may write are. So a backup cut off before this computer was
// started again cannot be told from one another computer may still write:
// the start tells nothing, and the next close writes it whole. Notes that
// are a file tell it as cut off. Each start is a program of its own that
// must end in time; what stands there is left as it is.
TEST_F(AutoBackupTest, WhatStandsInPlaceOfTheNotesIsNeverWaitedFor)
{
    const CString folder = m_folders.Path("notizen");
    ASSERT_TRUE(std::filesystem::create_directories(ToFsPath(folder)));
    ::chmod(ToFsPath(folder).c_str(), 0700);
    const std::string notes = ToFsPath(folder).string() + "/AutoBackupNotes";
    const std::string before = std::getenv("TARVELIO_LOCAL_DIR");
    struct Restore {
        std::string value;
        ~Restore() { ::setenv("TARVELIO_LOCAL_DIR", value.c_str(), 1); }
    } restore{before};
    ::setenv("TARVELIO_LOCAL_DIR", ToFsPath(folder).c_str(), 1);

    enum class Kind { File, OthersMayWrite, Fifo, Folder, Socket, Device, Link };
    struct Case {
        const char* what;
        Kind kind;
        int told;   // messages of this start
    };
    const Case kCases[] = {
        {"the notes, a file", Kind::File, 1},
        {"a file in a folder others may write", Kind::OthersMayWrite, 0},
        {"a FIFO", Kind::Fifo, 0},
        {"a folder", Kind::Folder, 0},
        {"a socket", Kind::Socket, 0},
        {"a device", Kind::Device, 0},
        {"a link to a FIFO", Kind::Link, 0},
    };
    int row = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        CString name;
        name.Format("notizen%d.tvl", row);
        OpenBook(name.GetString(), false);
        // Its backup, cut off by a restart of this computer: noted in the
        // notes, then killed.
        Change();
        CString boot;
        boot.Format("3e4f5a6b-7c8d-4e9f-8a0b-1c2d3e4f5a%02d", row++);
        AtBackupWriteNumber(0, [] { ::kill(::getpid(), SIGKILL); });
        const int killed = RunInChild([&] {
            SetAutoBackupSystem(boot.GetString(), nullptr);
            AutoBackupDataFile();
            return false;
        });
        g_atWrite = nullptr;
        ASSERT_EQ(killed, 128 + SIGKILL);
        ASSERT_TRUE(std::filesystem::is_regular_file(notes));

        // What stands there now.
        ASSERT_FALSE(RecordValue(m_book, "Mark").IsEmpty());
        if (c.kind != Kind::File && c.kind != Kind::OthersMayWrite)
            std::filesystem::remove(notes);
        int made = 0;
        int socket = -1;
        switch (c.kind) {
        case Kind::File: break;
        case Kind::OthersMayWrite: made = ::chmod(ToFsPath(folder).c_str(), 0777); break;
        case Kind::Fifo: made = ::mkfifo(notes.c_str(), 0600); break;
        case Kind::Folder: made = ::mkdir(notes.c_str(), 0700); break;
        case Kind::Socket: {
            socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            ASSERT_LT(notes.size(), sizeof address.sun_path);
            std::strcpy(address.sun_path, notes.c_str());
            made = ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
            break;
        }
        case Kind::Device: made = ::mknod(notes.c_str(), S_IFCHR | 0600, makedev(1, 3)); break;   // as /dev/null
        case Kind::Link: {
            const std::string fifo = ToFsPath(m_folders.Path("fifo")).string();
            ::unlink(fifo.c_str());
            made = ::mkfifo(fifo.c_str(), 0600) | ::symlink(fifo.c_str(), notes.c_str());
            break;
        }
        }
        if (c.kind == Kind::Device && made != 0 && errno == EPERM) {
            std::printf("[ notes ] no device can be made here: row left out\n");
            SetDataFileChanged(false);
            EXPECT_TRUE(AutoBackupDataFile());
            continue;
        }
        ASSERT_EQ(made, 0) << std::strerror(errno);
        struct stat placed {};
        ASSERT_EQ(::lstat(notes.c_str(), &placed), 0);

        // The next start, and its close: told is the count of messages, then
        // whether the backup was written.
        SetDataFileChanged(false);
        std::fflush(nullptr);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const size_t told = Told().size();
            const bool written = AutoBackupDataFile();
            ::_exit(int(told) * 2 + (written ? 1 : 0));
        }
        int status = 0;
        pid_t ended = 0;
        for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
             (ended = ::waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline;)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (ended == 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
        }
        if (socket >= 0)
            ::close(socket);
        ASSERT_EQ(ended, child) << "the start waited for what stands in place of the notes";
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status) / 2, c.told);
        EXPECT_EQ(WEXITSTATUS(status) % 2, 1) << "written at the close";
        EXPECT_EQ(FileContent(Target()), FileContent(m_book));
        EXPECT_TRUE(LeftBeside().empty());
        EXPECT_EQ(OwedBackupKeys(), 0);
        // Left as it was.
        struct stat after {};
        EXPECT_EQ(::lstat(notes.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode & S_IFMT, placed.st_mode & S_IFMT);
        std::filesystem::remove_all(notes);
        ::chmod(ToFsPath(folder).c_str(), 0700);
    }
}

#include "store/Package.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <thread>
#include <zip.h>

#include "BackupFaults.h"
#include "LifecycleFixture.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Stammdaten.h"
#include "foundation/ZipArchive.h"
#include "resources/resource.h"
#include "store/AutoBackup.h"
#include "store/DataFileCreate.h"
#include "store/KontenVerzeichnis.h"

namespace {

std::string Content(const CString& path)
{
    std::string c;
    ReadWholeFile(path, c);
    return c;
}

CStringArray EntryNames(const CString& package)
{
    CStringArray names;
    CZipArchive zip;
    if (zip.Open(package))
        for (int i = 0; i < zip.GetEntryCount(); ++i)
            names.Add(zip.GetEntryName(i));
    return names;
}

/// A package written as a hostile sender could.
void WriteRawPackage(const CString& path, std::initializer_list<std::pair<const char*, const char*>> entries)
{
    int error = 0;
    zip_t* za = zip_open(ToFsPath(path).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(za, nullptr);
    for (const auto& [name, data] : entries)
        zip_file_add(za, name, zip_source_buffer(za, data, std::strlen(data), 0), ZIP_FL_ENC_RAW);
    ASSERT_EQ(zip_close(za), 0);
}

/// An entry of a package as other zip writers make them: its system and
/// external attributes (Python's zipfile, for one, writes Unix permission
/// bits without a file type), and the unpacked size its headers claim
/// (0: the real one).
struct RawEntry {
    const char* name;
    const char* data;
    zip_uint8_t system = ZIP_OPSYS_UNIX;
    zip_uint32_t attributes = 0100644u << 16;
    uint32_t claimedSize = 0;
};

void WriteEntries(const CString& path, const std::vector<RawEntry>& entries)
{
    int error = 0;
    zip_t* za = zip_open(ToFsPath(path).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(za, nullptr);
    for (const RawEntry& e : entries) {
        const zip_int64_t i =
            zip_file_add(za, e.name, zip_source_buffer(za, e.data, std::strlen(e.data), 0), ZIP_FL_ENC_RAW);
        ASSERT_GE(i, 0);
        zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(i), 0, e.system, e.attributes);
    }
    ASSERT_EQ(zip_close(za), 0);
    // A bomb states a size far above what it holds: both headers of the
    // entry say so (the local one at byte 22, the central one at byte 24).
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes));
    auto le = [&](size_t at, int n) {
        uint32_t v = 0;
        for (int k = n - 1; k >= 0; --k)
            v = v << 8 | static_cast<uint8_t>(bytes[at + k]);
        return v;
    };
    for (const RawEntry& e : entries) {
        if (e.claimedSize == 0)
            continue;
        for (size_t at = 0; at + 46 < bytes.size(); ++at) {
            const uint32_t sig = le(at, 4);
            const size_t nameAt = sig == 0x04034b50 ? at + 30 : sig == 0x02014b50 ? at + 46 : 0;
            const size_t sizeAt = sig == 0x04034b50 ? at + 22 : at + 24;
            const uint32_t nameLength = le(sig == 0x04034b50 ? at + 26 : at + 28, 2);
            if (nameAt == 0 || bytes.compare(nameAt, nameLength, e.name) != 0 || nameLength != std::strlen(e.name))
                continue;
            for (int k = 0; k < 4; ++k)
                bytes[sizeAt + k] = static_cast<char>(e.claimedSize >> (8 * k));
        }
    }
    ASSERT_TRUE(WriteFileAtomic(path, bytes));
}

}  // namespace

class Package : public LifecycleTest {
protected:
    /// A bookkeeping with two PDF documents and a text file beside them.
    CString MakeBook(const char* name)
    {
        const CString path = Book(name);
        CreateDataFile(path, KP_SKR03, 1, "", 1900);
        EXPECT_TRUE(WriteFileAtomic(path + ".files/Beleg 1.pdf", "%PDF-1"));
        EXPECT_TRUE(WriteFileAtomic(path + ".files/rechnung.PDF", "%PDF-2"));
        EXPECT_TRUE(WriteFileAtomic(path + ".files/notiz.txt", "not packed"));
        return path;
    }
};

TEST_F(Package, PacksAndUnpacksIntoANewPlace)
{
    const CString book = MakeBook("buch.tvl");
    const CString package = m_folders.Path("buch.tvlx");
    ASSERT_TRUE(PackTvlx(book, package));
    CStringArray names = EntryNames(package);
    ASSERT_EQ(names.GetSize(), 3);
    EXPECT_EQ(names[0], "buch.tvl");

    ASSERT_TRUE(CreateFolder(m_folders.Path("elsewhere")));
    const CString target = m_folders.Path("elsewhere/neu.tvl");
    m_prompts.targets = {target};
    EXPECT_EQ(UnpackTvlx(package), target);
    EXPECT_EQ(Content(target), Content(book));
    EXPECT_EQ(Content(target + ".files/Beleg 1.pdf"), "%PDF-1");
    EXPECT_EQ(Content(target + ".files/rechnung.PDF"), "%PDF-2");
    EXPECT_FALSE(FileExists(target + ".files/notiz.txt"));
    EXPECT_TRUE(m_messages.empty());

    // The unpacked file opens like any other.
    CString path = target;
    EXPECT_TRUE(OpenDataFile(path, true));
    EXPECT_EQ(GetKontenVerzeichnis().GetCount(), 33);

    // Without a documents folder the package holds the data file alone.
    CreateDataFile(Book("leer.tvl"), KP_LEER, 1, "", 1900);
    ASSERT_TRUE(PackTvlx(Book("leer.tvl"), m_folders.Path("leer.tvlx")));
    EXPECT_EQ(EntryNames(m_folders.Path("leer.tvlx")).GetSize(), 1);
}

TEST_F(Package, ProposesATargetBesideTheRecentFile)
{
    const CString book = MakeBook("buch.tvl");
    ASSERT_TRUE(PackTvlx(book, m_folders.Path("Buch.tvlx")));
    // The recent list holds books/buch.tvl: buch2.tvl there, as buch.tvl exists.
    EXPECT_EQ(ProposeUnpackTarget(m_folders.Path("Buch.tvlx")), Book("buch2.tvl"));
    GetRecentFiles().RemoveAll();
    CStammdaten().SetLastFiles(CStringArray());
    EXPECT_EQ(ProposeUnpackTarget(m_folders.Path("Buch.tvlx")), GetDataFile("buch.tvl"));
}

TEST_F(Package, DataEntryLandsAtTheTargetWhateverItsName)
{
    WriteRawPackage(m_folders.Path("p.tvlx"), {{"old.tvl", "data"}, {"a.pdf", "pdf"}});
    m_prompts.targets = {Book("new.tvl")};
    EXPECT_EQ(UnpackTvlx(m_folders.Path("p.tvlx")), Book("new.tvl"));
    EXPECT_EQ(Content(Book("new.tvl")), "data");
    EXPECT_EQ(Content(Book("new.tvl.files/a.pdf")), "pdf");
}

TEST_F(Package, RefusedAndDamagedPackages)
{
    // No data file: message 416, and nothing is unpacked, not even the
    // documents folder.
    WriteRawPackage(m_folders.Path("nodata.tvlx"), {{"a.pdf", "pdf"}});
    m_prompts.targets = {Book("x.tvl")};
    EXPECT_EQ(UnpackTvlx(m_folders.Path("nodata.tvlx")), "");
    EXPECT_TRUE(Shown(416));
    EXPECT_FALSE(FileExists(Book("x.tvl.files/a.pdf")));
    EXPECT_FALSE(FolderExists(Book("x.tvl.files")));
    // A documents folder that was there before stays, with what it held.
    ASSERT_TRUE(CreateFolder(Book("x.tvl.files")));
    ASSERT_TRUE(WriteFileAtomic(Book("x.tvl.files/mine.pdf"), "mine"));
    m_prompts.targets = {Book("x.tvl")};
    EXPECT_EQ(UnpackTvlx(m_folders.Path("nodata.tvlx")), "");
    EXPECT_EQ(Content(Book("x.tvl.files/mine.pdf")), "mine");
    EXPECT_FALSE(FileExists(Book("x.tvl.files/a.pdf")));

    // A folder that cannot be made (415) and a damaged package (414) ask again.
    ASSERT_TRUE(WriteFileAtomic(m_folders.Path("broken.tvlx"), "PK but not really"));
    m_prompts.targets = {m_folders.Path("no/such/y.tvl"), Book("y.tvl")};
    EXPECT_EQ(UnpackTvlx(m_folders.Path("broken.tvlx")), "");
    EXPECT_TRUE(Shown(415));
    EXPECT_TRUE(Shown(414));
    EXPECT_EQ(m_prompts.proposals.size(), 5u);  // asked once more after each
    EXPECT_FALSE(FolderExists(Book("y.tvl.files")));  // the refused package left no folder

    // Cancelled at once.
    m_prompts.targets.clear();
    EXPECT_EQ(UnpackTvlx(m_folders.Path("nodata.tvlx")), "");
}

TEST_F(Package, NothingIsWrittenOutsideTheTarget)
{
    ASSERT_TRUE(CreateFolder(m_folders.Path("in")));
    WriteRawPackage(m_folders.Path("evil.tvlx"), {
        {"../../escape.pdf", "x"},
        {"/tmp/tv-absolute.pdf", "x"},
        {"sub/../../up.pdf", "x"},
        {"../outside.tvl", "x"},
        {"ok.pdf", "fine"},
        {"daten.tvl", "data"},
    });
    m_prompts.targets = {m_folders.Path("in/buch.tvl")};
    EXPECT_EQ(UnpackTvlx(m_folders.Path("evil.tvlx")), m_folders.Path("in/buch.tvl"));
    EXPECT_EQ(Content(m_folders.Path("in/buch.tvl")), "data");  // the unsafe .tvl entry is skipped
    EXPECT_EQ(Content(m_folders.Path("in/buch.tvl.files/ok.pdf")), "fine");
    EXPECT_FALSE(FileExists(m_folders.Path("escape.pdf")));
    EXPECT_FALSE(FileExists(m_folders.Path("up.pdf")));
    EXPECT_FALSE(FileExists(m_folders.Path("in/outside.tvl")));
    EXPECT_FALSE(FileExists(m_folders.Path("outside.tvl")));
    EXPECT_FALSE(FileExists("/tmp/tv-absolute.pdf"));

    // A package whose only data entry is unsafe has no data.
    WriteRawPackage(m_folders.Path("evil2.tvlx"), {{"../x.tvl", "x"}});
    m_prompts.targets = {m_folders.Path("in/b.tvl")};
    EXPECT_EQ(UnpackTvlx(m_folders.Path("evil2.tvlx")), "");
    EXPECT_TRUE(Shown(416));
}

TEST_F(Package, CopiesOfADataFile)
{
    const CString book = MakeBook("buch.tvl");
    EXPECT_TRUE(SaveDataFileCopy(book, m_folders.Path("Kopie buch.TVLX")));  // a package
    EXPECT_EQ(EntryNames(m_folders.Path("Kopie buch.TVLX")).GetSize(), 3);

    const CString copy = m_folders.Path("kopie.tvl");
    EXPECT_TRUE(SaveDataFileCopy(book, copy));
    EXPECT_EQ(Content(copy), Content(book));
    EXPECT_EQ(Content(copy + ".files/Beleg 1.pdf"), "%PDF-1");
    EXPECT_FALSE(FileExists(copy + ".files/notiz.txt"));  // only PDF documents

    EXPECT_FALSE(SaveDataFileCopy(book, m_folders.Path("no/such/k.tvl")));
    // A package without its data file is no copy: refused, nothing written.
    EXPECT_FALSE(SaveDataFileCopy(Book("fehlt.tvl"), m_folders.Path("fehlt.tvlx")));
    EXPECT_FALSE(FileExists(m_folders.Path("fehlt.tvlx")));
    CreateDataFile(Book("ohne.tvl"), KP_LEER, 1, "", 1900);
    ::rmdir(ToFsPath(Book("ohne.tvl.files")).c_str());
    EXPECT_TRUE(SaveDataFileCopy(Book("ohne.tvl"), m_folders.Path("ohne-kopie.tvl")));
    EXPECT_FALSE(FileExists(m_folders.Path("ohne-kopie.tvl.files")));
}

// A document the program may not read, or that is not there where its link
// leads, is left out of a package the user makes, and named to the user
// with its folder.
TEST_F(Package, ADocumentThatCannotBeReadIsNamed)
{
    const CString book = MakeBook("buch.tvl");
    const CString unreadable = book + ".files/rechnung.PDF";
    const CString gone = book + ".files/quittung.pdf";
    ASSERT_EQ(::symlink("/nicht/verbunden/quittung.pdf", ToFsPath(gone).c_str()), 0);
    ASSERT_EQ(::chmod(ToFsPath(unreadable).c_str(), 0), 0);
    {
        FileModesHold modes;
        EXPECT_TRUE(SaveDataFileCopy(book, m_folders.Path("Kopie.tvlx")));
    }
    ASSERT_EQ(::chmod(ToFsPath(unreadable).c_str(), 0644), 0);
    const CStringArray names = EntryNames(m_folders.Path("Kopie.tvlx"));
    ASSERT_EQ(names.GetSize(), 2);
    EXPECT_EQ(names[1], "Beleg 1.pdf");
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(Shown(IDS_PAKET_BELEGE_FEHLEN));
    EXPECT_GE(m_messages[0].Find("'Kopie.tvlx'"), 0) << m_messages[0];
    for (const CString& line : {DescribeUnreadableDocument(unreadable, EACCES), DescribeUnreadableDocument(gone, ENOENT)})
        EXPECT_GE(m_messages[0].Find(line), 0) << line << "\n" << m_messages[0];
    EXPECT_GE(m_messages[0].Find("'" + book + ".files'"), 0) << m_messages[0];
}

TEST_F(Package, AutomaticBackup)
{
    const CString plain = Book("plain.tvl");
    CreateDataFile(plain, KP_LEER, 1, "", 1900);
    const CString backup = GetBackupFolder() + "plain.tvl";

    EXPECT_TRUE(AutoBackupDataFile());  // unchanged: nothing
    EXPECT_FALSE(FileExists(backup));

    CStammdaten settings;
    settings.WriteLocalInt("AutoBackup", 0);
    SetDataFileChanged(true);
    EXPECT_TRUE(AutoBackupDataFile());
    EXPECT_FALSE(FileExists(backup));
    EXPECT_TRUE(IsDataFileChanged());  // kept for a later backup
    settings.WriteLocal("AutoBackup", "");

    EXPECT_TRUE(AutoBackupDataFile());
    EXPECT_FALSE(IsDataFileChanged());
    EXPECT_EQ(Content(backup), Content(plain));

    // With documents the backup is a package; the earlier copy stays.
    const CString book = MakeBook("buch.tvl");
    CreateDataFile(plain, KP_LEER, 1, "", 1900);
    SetDataFileChanged(true);
    ActivateDataFile(book);                       // activation backs up plain.tvl
    EXPECT_FALSE(IsDataFileChanged());
    SetDataFileChanged(true);
    EXPECT_TRUE(AutoBackupDataFile());
    EXPECT_EQ(EntryNames(GetBackupFolder() + "buch.tvlx").GetSize(), 3);

    // The backup folder is the file's own and there are no documents: the
    // next start says so.
    settings.WriteLocal("backup", m_folders.Path("books"));
    ActivateDataFile(plain);
    SetDataFileChanged(true);
    EXPECT_FALSE(AutoBackupDataFile());
    m_messages.clear();
    ShowFailedAutoBackups();
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_GE(m_messages[0].Find(LoadStringId(IDS_SICHERUNG_EIGENER_ORDNER)), 0) << m_messages[0];

    // A backup folder with ".tvl" in its name keeps the package inside it.
    ASSERT_TRUE(CreateFolder(m_folders.Path("sich.tvl.d")));
    settings.WriteLocal("backup", m_folders.Path("sich.tvl.d"));
    ActivateDataFile(book);
    SetDataFileChanged(true);
    EXPECT_TRUE(AutoBackupDataFile());
    EXPECT_TRUE(FileExists(m_folders.Path("sich.tvl.d/buch.tvlx")));
}

TEST_F(Package, TheCopyWaitsForWritersOfTheOpenFile)
{
    CreateDataFile(Book("busy.tvl"), KP_LEER, 1, "", 1900);
    std::atomic<bool> inserted{false};
    std::thread writer;
    const bool ran = GetMainStore().RunLocked([&] {
        writer = std::thread([&] {
            CKonto k;
            k.m_nummer = 5555;
            GetMainStore().InsertRecord(k, true);
            inserted = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return !inserted.load();  // the writer is still waiting
    });
    writer.join();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(inserted);
    EXPECT_EQ(Konten().count(5555), 1u);
}

// The package reads its files while it is written, the data file too: the
// open file stays locked against writers until the package is closed, so
// that it holds the file as it stood. Looked at from outside for as long as
// the package is being written (its temporary file lies beside it, behind a
// large document that takes a while), the file is locked each time.
TEST_F(Package, TheOpenFileStaysLockedUntilThePackageIsWritten)
{
    const CString book = MakeBook("buch.tvl");
    std::string document(4 * 1024 * 1024, '\0');
    uint32_t x = 4711;
    for (char& c : document)
        c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);   // takes deflating
    ASSERT_TRUE(WriteFileAtomic(book + ".files/gross.pdf", document));
    ASSERT_EQ(GetMainStore().GetFileName(), book);
    const std::string folder = ToFsPath(m_folders.Path("")).string();
    const auto beingWritten = [&folder] {
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().filename().string().rfind("buch.tvlx.", 0) == 0)
                return true;
        return false;
    };
    const auto lockedAgainstWriters = [&book] {
        const int fd = ::open(ToFsPath(book).c_str(), O_RDWR | O_CLOEXEC);
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        const bool locked = fd >= 0 && ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
        ::close(fd);
        return locked;
    };
    EXPECT_FALSE(lockedAgainstWriters());
    std::atomic<bool> done{false};
    bool packed = false;
    std::thread packer([&] {
        packed = PackTvlx(book, m_folders.Path("buch.tvlx"));
        done = true;
    });
    int looks = 0, unlocked = 0;
    while (!done) {
        if (!beingWritten())
            continue;
        const bool locked = lockedAgainstWriters();
        if (beingWritten()) {   // still: the look fell inside the writing
            ++looks;
            unlocked += locked ? 0 : 1;
        }
    }
    packer.join();
    EXPECT_TRUE(packed);
    EXPECT_GT(looks, 0);
    EXPECT_EQ(unlocked, 0) << looks;
    EXPECT_FALSE(lockedAgainstWriters());
    CZipArchive zip;
    ASSERT_TRUE(zip.Open(m_folders.Path("buch.tvlx")));
    std::string data, pdf;
    ASSERT_TRUE(zip.ReadEntry(zip.FindFirstEntry("*.tvl"), data));
    ASSERT_TRUE(zip.ReadEntry(zip.FindFirstEntry("gross.pdf"), pdf));
    EXPECT_EQ(data, Content(book));
    EXPECT_TRUE(pdf == document);
}

TEST_F(Package, EntriesWithoutAFileTypeAreFiles)
{
    struct Case {
        zip_uint8_t system;
        zip_uint32_t attributes;
        bool unpacked;
    };
    const Case kCases[] = {
        {ZIP_OPSYS_UNIX, 0100644u << 16, true},   // a file
        {ZIP_OPSYS_UNIX, 0600u << 16, true},      // permission bits only, as Python's zipfile writes them
        {ZIP_OPSYS_UNIX, 0, true},                // nothing at all
        {ZIP_OPSYS_DOS, 0x20, true},              // an archive bit
        {ZIP_OPSYS_UNIX, 0120777u << 16, false},  // a link stays refused
        {ZIP_OPSYS_UNIX, 040755u << 16, false},   // and so does a folder
    };
    int row = 0;
    for (const Case& c : kCases) {
        const CString package = m_folders.Path("p.tvlx");
        WriteEntries(package, {{"daten.tvl", "data", c.system, c.attributes}, {"a.pdf", "pdf", c.system, c.attributes}});
        CString target;
        target.Format("%s%d.tvl", Book("t").GetString(), row++);
        m_prompts.targets = {target};
        m_messages.clear();
        EXPECT_EQ(UnpackTvlx(package), c.unpacked ? target : CString()) << c.attributes;
        EXPECT_EQ(Content(target), c.unpacked ? "data" : "") << c.attributes;
        EXPECT_EQ(FileExists(target + ".files/a.pdf"), c.unpacked) << c.attributes;
        EXPECT_EQ(Shown(416), !c.unpacked);
    }
}

TEST_F(Package, OversizedEntriesAndBombsAreRefusedBeforeAnythingIsWritten)
{
    constexpr uint32_t kOverOneGiB = (1u << 30) + 1, kNineTenths = 966367641u;
    struct Case {
        std::vector<RawEntry> entries;
        UINT message;
        const char* named;  // the entry the message names
    };
    const Case kCases[] = {
        {{{"daten.tvl", "data", ZIP_OPSYS_UNIX, 0100644u << 16, kOverOneGiB}}, 419, "daten.tvl"},
        {{{"a.pdf", "pdf"}, {"gross.pdf", "pdf", ZIP_OPSYS_UNIX, 0100644u << 16, kOverOneGiB}, {"daten.tvl", "data"}},
         419, "gross.pdf"},
        {{{"a.pdf", "pdf", ZIP_OPSYS_UNIX, 0100644u << 16, kNineTenths},
          {"b.pdf", "pdf", ZIP_OPSYS_UNIX, 0100644u << 16, kNineTenths},
          {"daten.tvl", "data", ZIP_OPSYS_UNIX, 0100644u << 16, kNineTenths}},
         420, ""},
    };
    ASSERT_NE(LoadStringId(419).Find("1 GB"), -1);
    ASSERT_NE(LoadStringId(420).Find("2 GB"), -1);
    for (const Case& c : kCases) {
        const CString package = m_folders.Path("bomb.tvlx");
        WriteEntries(package, c.entries);
        m_prompts.targets = {Book("ziel.tvl")};
        m_messages.clear();
        EXPECT_EQ(UnpackTvlx(package), "");
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_EQ(m_messages[0].Left(30), LoadStringId(c.message).Left(30));
        EXPECT_NE(m_messages[0].Find(c.named), -1) << m_messages[0];
        EXPECT_EQ(m_styles.back(), static_cast<UINT>(MB_ICONWARNING));
        EXPECT_FALSE(FileExists(Book("ziel.tvl")));
        EXPECT_FALSE(FolderExists(Book("ziel.tvl.files")));  // not even the documents folder stays
    }

    // A huge entry that is never unpacked (unsafe, or neither data nor PDF) does not count.
    WriteEntries(m_folders.Path("ok.tvlx"), {{"../gross.pdf", "x", ZIP_OPSYS_UNIX, 0100644u << 16, kOverOneGiB},
                                             {"notiz.txt", "x", ZIP_OPSYS_UNIX, 0100644u << 16, kOverOneGiB},
                                             {"daten.tvl", "data"}});
    m_prompts.targets = {Book("ziel.tvl")};
    EXPECT_EQ(UnpackTvlx(m_folders.Path("ok.tvlx")), Book("ziel.tvl"));
    EXPECT_EQ(Content(Book("ziel.tvl")), "data");
}

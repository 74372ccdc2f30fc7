#include "store/Package.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

#include "foundation/FilePath.h"
#include "foundation/FileSystem.h"
#include "foundation/HtmlMessage.h"
#include "foundation/Stammdaten.h"
#include "foundation/Translate.h"
#include "foundation/ZipArchive.h"
#include "resources/resource.h"
#include "store/DataFile.h"
#include "store/StoreFile.h"
#include "store/VarBase.h"

namespace {

/// Runs \p job while the main store cannot change \p path when it is the
/// open data file (another thread or process may be writing it).
bool WithDataFileSteady(const CString& path, const std::function<bool()>& job)
{
    CVarBase& store = GetMainStore();
    const CString open = store.GetFileName();
    if (!open.IsEmpty() && IsSameFile(open, path))
        return store.RunLocked(job);
    return job();
}

/// Notes in \p report why a job on \p dataFile did not run: the file could
/// not be opened, else not locked (another program kept writing it).
void NoteNotSteady(const CString& dataFile, CPackReport& report)
{
    const int fd = ::open(ToFsPath(dataFile).c_str(), O_RDWR | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        report.locked = false;
        return;
    }
    report.failedFile = dataFile;
    report.error = errno;
}

constexpr UINT kMsgEntryTooLarge = 419;  // "%s": an entry over 1 GiB
constexpr UINT kMsgPackageTooLarge = 420;  // all entries together over 2 GiB

/// Checks the stated sizes of everything the package would unpack (the
/// safe PDF entries and the data entry) before anything is written; shows
/// why when it refuses. A package can claim far more than it holds, so an
/// unknown size counts as too large.
bool UnpackSizesAccepted(const CZipArchive& zip)
{
    const int dataEntry = zip.FindFirstEntry("*.tvl");
    uint64_t total = 0;
    for (int i = 0; i < zip.GetEntryCount(); ++i) {
        const CString name = zip.GetEntryName(i);
        const bool unpacked = MatchesWildcard(name, "*.pdf") || i == dataEntry;
        if (!unpacked || !zip.IsSafeEntry(i))
            continue;
        const uint64_t size = zip.GetEntrySize(i);
        if (size > CZipArchive::kMaxEntrySize) {
            CString text;
            FormatStringId(text, kMsgEntryTooLarge, name.GetString());
            ShowHtmlMessage(text, MB_ICONWARNING);
            return false;
        }
        total += size;
    }
    if (total > CZipArchive::kMaxTotalSize) {
        ShowHtmlMessageId(kMsgPackageTooLarge, MB_ICONWARNING);
        return false;
    }
    return true;
}

}  // namespace

bool PackTvlx(const CString& dataFile, const CString& package, bool whole, CPackReport& report)
{
    report = CPackReport();
    CStringArray documents;
    FindFiles(dataFile + ".files/*.pdf", documents, &report.unusable);
    bool ran = false;
    // The files are read as the package is written: the data file stays
    // steady until it is closed. What failed is taken inside: the unlocking
    // afterwards may change errno.
    const bool written = WithDataFileSteady(dataFile, [&] {
        ran = true;
        CZipArchive zip;
        const auto failed = [&] {
            const CZipArchive::Failure& failure = zip.GetFailure();
            // A document that vanished or became unreadable meanwhile.
            if (!failure.file.IsEmpty() && failure.file != package && failure.file != dataFile)
                report.unreadable.emplace_back(GetFileNamePart(failure.file), failure.error);
            else
                report.failedFile = failure.file;
            report.error = failure.error;
            report.why = zip.GetLastError();
            return false;
        };
        if (!zip.Create(package))
            return failed();
        // Without its data file a package is no copy: nothing is written then.
        if (!zip.AddFile(dataFile, GetFileNamePart(dataFile))) {
            report.failedFile = dataFile;
            report.error = errno;
            return false;
        }
        const CString folder = AddBackslash(dataFile + ".files");
        for (const CString& name : documents)
            if (!zip.AddFile(folder + name, name))
                report.unreadable.emplace_back(name, errno);
        if (whole && !report.unreadable.empty())
            return false;
        return zip.Close() || failed();
    });
    if (!ran)
        NoteNotSteady(dataFile, report);
    return written;
}

bool PackTvlx(const CString& dataFile, const CString& package)
{
    CPackReport report;
    if (!PackTvlx(dataFile, package, false, report))
        return false;
    ShowUnusableFilesBox(report.unusable);
    if (!report.unreadable.empty()) {
        CString list;
        for (const auto& [name, error] : report.unreadable)
            list += "<br>" + DescribeUnreadableDocument(name, error);
        CString text;
        FormatStringResource(text, IDS_PAKET_BELEGE_FEHLEN, GetFileNamePart(package), list);
        ShowHtmlMessage(text, MB_ICONWARNING);
    }
    return true;
}

bool CopyDataFileAlone(const CString& dataFile, const CString& target, CPackReport& report)
{
    report = CPackReport();
    bool ran = false;
    bool readFailed = false;
    const bool copied = WithDataFileSteady(dataFile, [&] {
        ran = true;
        if (CopyFileOver(dataFile, target, &readFailed))
            return true;
        report.failedFile = readFailed ? dataFile : target;
        report.error = errno;
        return false;
    });
    if (!ran)
        NoteNotSteady(dataFile, report);
    return copied;
}

CString DescribeUnreadableDocument(const CString& name, int error)
{
    CString line;
    FormatStringResource(line, IDS_SICHERUNG_BELEG, name, GetFileErrorText(error));
    return line;
}

CString UnpackTvlx(const CString& package)
{
    CDataFilePrompts* prompts = GetDataFilePrompts();
    for (;;) {
        const CString target = prompts ? prompts->AskUnpackTarget(package, ProposeUnpackTarget(package)) : CString();
        if (target.IsEmpty())
            return CString();
        const CString documents = target + ".files";
        const bool newFolder = !FolderExists(documents);
        if (!CreateFolder(documents)) {
            ShowHtmlMessageId(415, MB_ICONWARNING);
            continue;
        }
        // A refused package leaves nothing behind: the folder made for it
        // goes again while nothing has been unpacked into it.
        auto dropFolder = [&] {
            if (newFolder)
                ::rmdir(ToFsPath(documents).c_str());
        };
        CZipArchive zip;
        if (!zip.Open(package)) {
            dropFolder();
            ShowHtmlMessageId(414, MB_ICONWARNING);
            continue;
        }
        if (!UnpackSizesAccepted(zip)) {
            dropFolder();
            return CString();
        }
        // The data file first: without it nothing else is unpacked.
        const int entry = zip.FindFirstEntry("*.tvl");
        if (entry < 0) {
            dropFolder();
            ShowHtmlMessageId(416, MB_ICONWARNING);
            return CString();
        }
        if (!zip.ExtractEntryTo(entry, target)) {
            dropFolder();
            ShowHtmlMessageId(417, MB_ICONWARNING);
            return CString();
        }
        CStringArray unusable;
        zip.ExtractMatching("*.pdf", documents, nullptr, &unusable);
        ShowUnusableFilesBox(unusable);
        return target;
    }
}

bool SaveDataFileCopy(const CString& source, const CString& target)
{
    if (GetExtension(target).CompareNoCase("tvlx") == 0)
        return PackTvlx(source, target);
    const CString sourceDocs = source + ".files";
    CStringArray unusable;
    if (FolderExists(sourceDocs)) {
        const CString targetDocs = AddBackslash(target + ".files");
        if (!CreateFolder(target + ".files"))
            return false;
        CStringArray pdfs;
        FindFiles(sourceDocs + "/*.pdf", pdfs, &unusable);
        for (const CString& name : pdfs)
            if (!CopyFileOver(AddBackslash(sourceDocs) + name, targetDocs + name))
                return false;
    }
    CPackReport report;
    if (!CopyDataFileAlone(source, target, report))
        return false;
    ShowUnusableFilesBox(unusable);
    return true;
}

CString SaveSafetyCopy(const CString& dataFile, const char* reason)
{
    const std::time_t now = std::time(nullptr);
    std::tm tm {};
    localtime_r(&now, &tm);
    CString base = GetFileNamePart(dataFile);
    if (GetExtension(base).CompareNoCase("tvl") == 0)
        base = base.Left(base.GetLength() - 4);
    CString name;
    name.Format("%s %s %04d-%02d-%02d %02d-%02d-%02d.tvl", base.GetString(), reason, tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    const CString backupFolder = CStammdaten().GetBackupFolder();
    if (!FolderExists(backupFolder))
        CreateFolder(backupFolder);
    for (const CString& folder : {backupFolder, AddBackslash(GetFolderPart(dataFile))}) {
        if (!FolderExists(folder))
            continue;
        const CString target = MakeUniquePath(AddBackslash(folder) + name);
        if (SaveDataFileCopy(dataFile, target) && CStoreFile::GetFileLength(target) == CStoreFile::GetFileLength(dataFile))
            return target;
    }
    return CString();
}

#include "store/Package.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <unistd.h>
#include <vector>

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

/// The folder of \p path as a message names it: without the separator at
/// its end.
CString FolderForMessage(const CString& path)
{
    CString folder = GetFolderPart(path);
    if (folder.GetLength() > 1 && (folder.Right(1) == "/" || folder.Right(1) == "\\"))
        folder.Truncate(folder.GetLength() - 1);
    return folder;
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

bool PackTvlx(const CString& dataFile, const CString& package, const CString& partial, CPackReport& report)
{
    report = CPackReport();
    report.documentsFolder = dataFile + ".files";
    const CString folder = AddBackslash(report.documentsFolder);
    CStringArray documents;
    report.folderError = FindFilesToRead(folder + "*.pdf", documents, &report.unusable, report.unreadable);
    std::vector<bool> leftOut(size_t(documents.GetSize()), false);
    bool ran = false;
    // The files are read as the package is written: the data file stays
    // steady until it is closed. What failed is taken inside: the unlocking
    // afterwards may change errno.
    const bool written = WithDataFileSteady(dataFile, [&] {
        ran = true;
        // A document that cannot be read, by the time the package is
        // written too, is left out, and the package is begun again without
        // it (where a package without some documents goes).
        for (;;) {
            const CString target = report.Complete() ? package : partial;
            CZipArchive zip;
            if (!zip.Create(target)) {
                report.failedFile = zip.GetFailure().file;
                report.error = zip.GetFailure().error;
                report.why = zip.GetLastError();
                return false;
            }
            // Without its data file a package is no copy: nothing is written then.
            if (!zip.AddFile(dataFile, GetFileNamePart(dataFile))) {
                report.failedFile = dataFile;
                report.error = errno;
                return false;
            }
            for (int i = 0; i < documents.GetSize(); ++i) {
                if (leftOut[size_t(i)] || zip.AddFile(folder + documents[i], documents[i]))
                    continue;
                leftOut[size_t(i)] = true;
                report.unreadable.emplace_back(folder + documents[i], errno);
            }
            if (target != (report.Complete() ? package : partial))
                continue;
            if (zip.Close()) {
                report.written = target;
                return true;
            }
            const CZipArchive::Failure& failure = zip.GetFailure();
            int gone = -1;
            for (int i = 0; i < documents.GetSize() && gone < 0; ++i)
                gone = !leftOut[size_t(i)] && failure.file == folder + documents[i] ? i : -1;
            if (gone < 0) {
                report.failedFile = failure.file;
                report.error = failure.error;
                report.why = zip.GetLastError();
                return false;
            }
            leftOut[size_t(gone)] = true;
            report.unreadable.emplace_back(failure.file, failure.error);
        }
    });
    if (!ran)
        NoteNotSteady(dataFile, report);
    return written;
}

bool PackTvlx(const CString& dataFile, const CString& package)
{
    CPackReport report;
    if (!PackTvlx(dataFile, package, package, report))
        return false;
    ShowUnusableFilesBox(report.unusable);
    const CString leftOut = DescribeLeftOut(report, false);
    if (!leftOut.IsEmpty()) {
        CString text;
        FormatStringResource(text, IDS_PAKET_BELEGE_FEHLEN, GetFileNamePart(package), "<br>" + leftOut);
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

CString DescribeUnreadableDocument(const CString& path, int error)
{
    CString line;
    FormatStringResource(line, IDS_SICHERUNG_BELEG, MarkupText(GetFileNamePart(path)),
                         MarkupText(FolderForMessage(path)), MarkupText(GetFileErrorText(error)));
    return line;
}

CString DescribeLeftOut(const CPackReport& report, bool unusableToo)
{
    CString text;
    const auto add = [&text](const CString& line) { text += (text.IsEmpty() ? "" : "<br>") + line; };
    if (report.folderError != 0) {
        CString line;
        FormatStringResource(line, IDS_SICHERUNG_BELEGORDNER, MarkupText(report.documentsFolder),
                             MarkupText(GetFileErrorText(report.folderError)));
        add(line);
    }
    // The first few by name, the rest counted: the message stays readable
    // and data.ini, which keeps it, small however many there are.
    int named = 0, more = 0;
    const auto document = [&](const CString& path, int error) {
        if (named < kNamedLeftOut) {
            add(DescribeUnreadableDocument(path, error));
            ++named;
        } else {
            ++more;
        }
    };
    for (const auto& [path, error] : report.unreadable)
        document(path, error);
    if (unusableToo)
        for (const CString& name : report.unusable)
            document(AddBackslash(report.documentsFolder) + name, EILSEQ);
    if (more > 0) {
        CString line;
        FormatStringResource(line, IDS_SICHERUNG_WEITERE_BELEGE, more);
        add(line);
    }
    return text;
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

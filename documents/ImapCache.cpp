/*
 * Keeps the attachment cache on disk, with one base folder per account and mailbox folder. A small
 * text file there holds the current validity number, and that number also names the subfolder with
 * the documents and the list of uids already looked at. The other functions find their path
 * through the noted number, so SetImapCacheValidity has to run before uids or files are stored for
 * a newly selected folder.
 */
#include "documents/ImapCache.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>

#include "foundation/FilePath.h"
#include "foundation/FileSystem.h"
#include "foundation/ProgramFolders.h"

namespace {

// Account and folder become one folder name each: readable, but safe for
// any character, and told apart by a hash of the exact (lower-case) text.
CString SafeName(const CString& text)
{
    CString lower = text;
    lower.MakeLower();
    CString safe;
    // An FNV-1a hash over the whole lower-case text, taken before characters are replaced or cut
    // off. "a/b" and "a_b" both read "a_b" but get different hash endings, while names that differ
    // only in case share one folder.
    uint32_t hash = 2166136261u;
    for (int i = 0; i < lower.GetLength(); ++i) {
        const unsigned char c = static_cast<unsigned char>(lower[i]);
        hash = (hash ^ c) * 16777619u;
        const bool plain = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '@' || c == '-';
        safe += plain ? static_cast<char>(c) : '_';
    }
    if (safe.GetLength() > 60)
        safe = safe.Left(60);
    CString name;
    name.Format("%s-%08x", safe.GetString(), hash);
    return name;
}

CString BaseFolder(const CString& konto, const CString& folder)
{
    return GetTempFile("mail") + kPathSeparator + SafeName(konto) + kPathSeparator + SafeName(folder) + kPathSeparator;
}

std::mutex& Lock()
{
    static std::mutex lock;
    return lock;
}

// A missing file and a text without a number both give 0, the value for "nothing noted".
uint32_t ReadValidity(const CString& base)
{
    std::string text;
    if (!ReadWholeFile(base + "uidvalidity", text))
        return 0;
    return static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 10));
}

}  // namespace

uint32_t GetImapCacheValidity(const CString& konto, const CString& folder)
{
    // Read from the folder each time, never remembered: another running
    // copy of the program may have renumbered it meanwhile, and a stale
    // number would name another mail's document.
    const CString base = BaseFolder(konto, folder);
    std::lock_guard<std::mutex> guard(Lock());
    return ReadValidity(base);
}

CString GetImapCacheFolder(const CString& konto, const CString& folder)
{
    CString path;
    path.Format("%s%u%c", BaseFolder(konto, folder).GetString(), GetImapCacheValidity(konto, folder), kPathSeparator);
    return path;
}

bool SetImapCacheValidity(const CString& konto, const CString& folder, uint32_t validity)
{
    // An unchanged number must return here, because the code below deletes the whole base folder,
    // including the seen list and the number file.
    const uint32_t before = GetImapCacheValidity(konto, folder);
    if (before == validity)
        return false;
    const CString base = BaseFolder(konto, folder);
    std::error_code error;
    std::filesystem::remove_all(ToFsPath(base), error);
    // The base folder has just been removed, so it is created again together with the new
    // subfolder before the number is written. If the program ends in between, the number reads as
    // 0 and the next selection starts afresh.
    std::filesystem::create_directories(ToFsPath(base + std::to_string(validity).c_str()), error);
    // Taken only now because GetImapCacheValidity above locks the same mutex, which a thread must
    // not lock twice.
    std::lock_guard<std::mutex> guard(Lock());
    WriteFileAtomic(base + "uidvalidity", std::to_string(validity));
    return true;
}

std::vector<uint32_t> LoadImapSeenUids(const CString& konto, const CString& folder)
{
    // Ranges "first:last" or single uids, one a line.
    std::vector<uint32_t> uids;
    std::string text;
    if (!ReadWholeFile(GetImapCacheFolder(konto, folder) + "seen.txt", text))
        return uids;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        char* rest = nullptr;
        const unsigned long first = std::strtoul(line.c_str(), &rest, 10);
        unsigned long last = first;
        if (rest && *rest == ':')
            last = std::strtoul(rest + 1, nullptr, 10);
        // Skips a line without a number, a reversed range and a span so large that it would fill
        // the memory; the remaining lines still count.
        if (first == 0 || last < first || last > 0xFFFFFFFFul || last - first > 10000000ul)
            continue;
        for (unsigned long uid = first; uid <= last; ++uid)
            uids.push_back(static_cast<uint32_t>(uid));
    }
    std::sort(uids.begin(), uids.end());
    uids.erase(std::unique(uids.begin(), uids.end()), uids.end());
    return uids;
}

// Joins neighbouring uids into ranges: 4, 5, 6, 9 become the lines "4:6" and "9". This needs
// ascending input; unsorted uids would still be saved, but mostly one by one. An empty list writes
// an empty file.
bool SaveImapSeenUids(const CString& konto, const CString& folder, const std::vector<uint32_t>& uids)
{
    std::string text;
    for (size_t i = 0; i < uids.size();) {
        size_t j = i;
        while (j + 1 < uids.size() && uids[j + 1] == uids[j] + 1)
            ++j;
        text += j > i ? std::to_string(uids[i]) + ":" + std::to_string(uids[j]) : std::to_string(uids[i]);
        text += '\n';
        i = j + 1;
    }
    const CString cache = GetImapCacheFolder(konto, folder);
    std::error_code error;
    std::filesystem::create_directories(ToFsPath(cache), error);
    return WriteFileAtomic(cache + "seen.txt", text);
}

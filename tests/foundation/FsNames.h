#pragma once
// What a folder holds as the file system names it (UTF-8), so a test can
// check that an operation made exactly the files it named and no others.
#include <filesystem>
#include <set>
#include <string>

#include "foundation/FileSystem.h"
#include "platform/Cp1252.h"
#include "platform/CString.h"

/// Every file and folder below \p root (a program path), relative and in
/// UTF-8; folders end with "/".
inline std::set<std::string> FsNames(const CString& root)
{
    namespace fs = std::filesystem;
    const fs::path base = ToFsPath(root);
    std::set<std::string> names;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeEc;
        const bool folder = it->is_directory(typeEc);
        names.insert(it->path().lexically_relative(base).string() + (folder ? "/" : ""));
    }
    return names;
}

/// A UTF-8 text of the test source as the program's Windows-1252 text.
inline CString Cp1252(const char* utf8) { return CString(Utf8ToCp1252(utf8)); }

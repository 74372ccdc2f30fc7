#pragma once
// What a folder holds as the file system names it (UTF-8), so a test can
// check that an operation made exactly the files it named and no others.
#include <cstdlib>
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

/// Sets an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name)) {
            m_old = old;
            m_had = true;
        }
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() { m_had ? ::setenv(m_name, m_old.c_str(), 1) : ::unsetenv(m_name); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::string m_old;
    bool m_had = false;
};

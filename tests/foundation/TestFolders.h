#pragma once
// A temporary folder for one test, with the program's folders, registry
// files and computer name pointed into it. Removed with everything in it.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/ComputerName.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Registry.h"
#include "platform/CString.h"

class TestFolders {
public:
    TestFolders()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tvtest-XXXXXX").string();
        m_root = ::mkdtemp(pattern.data()) ? pattern : std::string();
        std::filesystem::create_directories(m_root + "/install");
        SetProgramFolders((m_root + "/user").c_str(), (m_root + "/install").c_str());
        SetRegistryFiles((m_root + "/registry.ini").c_str(), (m_root + "/machine.ini").c_str());
        SetComputerNameOverride("TESTPC");
    }
    ~TestFolders()
    {
        // Back to the defaults, which the test main has put into the run's
        // throw-away folder: no later test writes into a folder that went.
        SetComputerNameOverride("");
        SetRegistryFiles(nullptr, nullptr);
        SetProgramFolders(nullptr, nullptr);
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    TestFolders(const TestFolders&) = delete;
    TestFolders& operator=(const TestFolders&) = delete;

    /// The root with a trailing "/", as a program path.
    CString Root() const { return CString(m_root + "/"); }
    CString Path(const char* name) const { return Root() + name; }

private:
    std::string m_root;
};

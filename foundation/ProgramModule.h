#pragma once
// Parts of the program that bring large libraries only some commands need
// (reading and putting together PDF files, the transfers, mails, the
// cloud's websocket) are modules, loaded when first used instead of at
// every start. A module lies beside the program; only a program of the
// build that runs from the build tree (RunsFromBuildTree) uses the build's
// copy when there is none beside it. Never a folder of the environment or
// the current one: only the program's own code is loaded.
#include <atomic>
#include <mutex>
#include <string>

/// The path of module \p name ("tarvelio-pdf.so") beside the program, or
/// \p buildPath (may be null) when there is none there and the program
/// runs from the build tree; the path beside the program when neither
/// exists.
std::string ProgramModulePath(const char* name, const char* buildPath);

/// Loads the module at the absolute \p path and answers its symbol
/// \p entry. Null with \p error set (the loader's reason, naming the path)
/// when the path is not absolute, the module cannot be loaded or lacks the
/// entry. A loaded module stays loaded to the end of the program.
void* LoadProgramModule(const std::string& path, const char* entry, std::string& error);

/// Says that a module could not be loaded (\p error): once on standard
/// error, and once to the user with the text of string \p messageId (its
/// %s is \p error) when called from the user interface's thread; only on
/// standard error for \p messageId 0 (the command goes on without the
/// module). \p told keeps what has been said (0 at first).
void ReportMissingModule(std::atomic<int>& told, unsigned messageId, const std::string& error);

/// The engine a module's \p entry gives for Engine::kInterfaceVersion (the
/// module and the program must be of one build); null with \p error set
/// when the module cannot be loaded or is of another build.
template <typename Engine>
const Engine* LoadProgramEngine(const std::string& path, const char* entry, std::string& error)
{
    using Entry = const Engine* (*)(int interfaceVersion);
    const auto function = reinterpret_cast<Entry>(LoadProgramModule(path, entry, error));
    const Engine* engine = function ? function(Engine::kInterfaceVersion) : nullptr;
    if (function && !engine)
        error = path + ": another version";
    return engine;
}

/// The engine of one module (see ProgramModulePath), loaded at the first
/// use from whichever thread; the one loader of every module's engine.
template <typename Engine>
class CProgramModule {
public:
    /// \p onLoad (may be null) runs once on each engine loaded, before it is
    /// handed out (a library's global set-up).
    CProgramModule(const char* name, const char* buildPath, const char* entry,
                   void (*onLoad)(const Engine&) = nullptr)
        : m_name(name), m_buildPath(buildPath), m_entry(entry), m_onLoad(onLoad)
    {
    }
    CProgramModule(const CProgramModule&) = delete;
    CProgramModule& operator=(const CProgramModule&) = delete;

    /// The engine; null when it cannot be loaded, which ReportMissingModule
    /// says with string \p messageId (0: on standard error only).
    const Engine* Get(unsigned messageId)
    {
        std::string error;
        const Engine* engine = Load(error);
        if (!engine)
            ReportMissingModule(m_told, messageId, error);
        return engine;
    }

    /// Why the engine cannot be loaded (the loader's reason, naming the
    /// path); "" while it is there.
    std::string Error()
    {
        std::string error;
        Load(error);
        return error;
    }

    /// For the tests of a missing or another module: the next use loads the
    /// module at the absolute \p path ("" : the program's own again), and
    /// tells a failure anew.
    void LoadFrom(const std::string& path)
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_path = path;
        m_loaded = false;
        m_engine = nullptr;
        m_told = 0;
    }

private:
    const Engine* Load(std::string& error)
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        if (!m_loaded) {
            m_loaded = true;
            m_error.clear();
            m_engine = LoadProgramEngine<Engine>(m_path.empty() ? ProgramModulePath(m_name, m_buildPath) : m_path,
                                                 m_entry, m_error);
            if (m_engine && m_onLoad)
                m_onLoad(*m_engine);
        }
        if (!m_engine)
            error = m_error;
        return m_engine;
    }

    const char* m_name;
    const char* m_buildPath;
    const char* m_entry;
    void (*m_onLoad)(const Engine&);
    std::mutex m_lock;
    std::string m_path;   ///< "" : the program's own
    bool m_loaded = false;
    const Engine* m_engine = nullptr;
    std::string m_error;
    std::atomic<int> m_told{0};
};

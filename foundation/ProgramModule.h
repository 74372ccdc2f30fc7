#pragma once
// Parts of the program that bring large libraries only some commands need
// (reading PDF files, the cloud's websocket) are modules, loaded when first
// used instead of at every start. A module lies beside the program; run from
// the build tree, the build's copy is used. Never a folder of the
// environment or the current one: only the program's own code is loaded.
#include <atomic>
#include <mutex>
#include <string>

/// The path of module \p name ("tarvelio-pdf.so") beside the program, or
/// \p buildPath (may be null) when there is none there; the path beside
/// the program when neither exists.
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

/// The engine of module \p name (see ProgramModulePath), loaded at the
/// first call; null when it cannot be, which ReportMissingModule says with
/// string \p messageId.
template <typename Engine>
const Engine* ProgramEngine(const char* name, const char* buildPath, const char* entry, unsigned messageId)
{
    static std::once_flag once;
    static const Engine* engine = nullptr;
    static std::string error;
    static std::atomic<int> told{0};
    std::call_once(once, [&] { engine = LoadProgramEngine<Engine>(ProgramModulePath(name, buildPath), entry, error); });
    if (!engine)
        ReportMissingModule(told, messageId, error);
    return engine;
}

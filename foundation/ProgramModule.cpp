/*
 * Finds a module's file, loads it with its entry symbol, and reports a failure. The path from the
 * first function goes into the second, whose error text goes into the third; the caller's counter
 * limits each way of telling to one time.
 */
#include "foundation/ProgramModule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>

#include <QCoreApplication>
#include <QThread>

#include "foundation/HtmlMessage.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Translate.h"
#include "platform/Cp1252.h"

std::string ProgramModulePath(const char* name, const char* buildPath)
{
    std::string beside;
    char self[4096];
    // readlink writes no terminator, so n marks the end; on failure beside stays empty, a path
    // LoadProgramModule refuses.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        beside.assign(self, size_t(n));
        beside = beside.substr(0, beside.rfind('/') + 1) + name;
        if (access(beside.c_str(), R_OK) == 0)
            return beside;
    }
    // The build's copy only for a program of the build: an installed one
    // that lacks a module says so, whatever the build tree holds.
    if (buildPath && RunsFromBuildTree() && access(buildPath, R_OK) == 0)
        return buildPath;
    return beside;
}

void* LoadProgramModule(const std::string& path, const char* entry, std::string& error)
{
    // A name without a slash would make dlopen search the system's library folders.
    if (path.empty() || path[0] != '/') {
        error = (path.empty() ? std::string("module") : path) + ": no whole path";
        return nullptr;
    }
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* why = dlerror();
        error = why ? why : path;
        return nullptr;
    }
    void* symbol = dlsym(module, entry);
    if (!symbol)
        error = path + ": no " + entry;
    return symbol;
}

void ReportMissingModule(std::atomic<int>& told, unsigned messageId, const std::string& error)
{
    // told: 1 written to standard error, 2 shown to the user as well.
    int expected = 0;
    if (told.compare_exchange_strong(expected, 1))
        std::fprintf(stderr, "tarvelio: %s\n", error.c_str());
    const QCoreApplication* app = QCoreApplication::instance();
    if (messageId == 0 || !app || QThread::currentThread() != app->thread())
        return;
    // A failure first met on another thread leaves told at 1, so a later call from the interface
    // thread still shows it. Moving to 2 before the message opens keeps a second call from showing
    // another.
    expected = 1;
    if (!told.compare_exchange_strong(expected, 2))
        return;
    CString text;
    FormatStringResource(text, messageId, CString(Utf8ToCp1252(error).c_str()));
    ShowHtmlMessage(text, MB_ICONWARNING);
}

/*
 * Appends time-stamped lines to the log in the user folder, opening and closing the file for each
 * entry.
 */
#include "foundation/ProgramLog.h"

#include <QDateTime>
#include <fstream>
#include <mutex>

#include "foundation/FileSystem.h"
#include "foundation/ProgramFolders.h"

namespace {
std::mutex g_logLock;
}

CString GetProgramLogFile()
{
    CString folder = GetProgramFolder();
    if (!folder.IsEmpty() && folder.Right(1) != "/")
        folder += '/';
    return folder + "tarvelio.log";
}

void AppendProgramLog(const CString& text)
{
    const std::string stamp =
        QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss").toStdString();
    // Taken before the stream opens, so the stream is flushed and closed before the next thread
    // gets in.
    std::lock_guard guard(g_logLock);
    std::ofstream log(ToFsPath(GetProgramLogFile()), std::ios::app | std::ios::binary);
    if (log)
        log << stamp << ' ' << text.GetString() << '\n';
}

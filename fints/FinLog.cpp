#include "fints/FinLog.h"

#include <cstdio>
#include <mutex>

#include "fints/FinElement.h"
#include "fints/FinStream.h"
#include "foundation/ByteArray.h"
#include "foundation/ProgramFolders.h"

namespace {

std::mutex& LogMutex()
{
    static std::mutex m;
    return m;
}

CString& LogPath()
{
    static CString path;
    return path;
}

void AppendToLog(const CString& text)
{
    std::lock_guard<std::mutex> lock(LogMutex());
    const CString path = LogPath().IsEmpty() ? GetProgramFolder() + "protokoll.txt" : LogPath();
    std::FILE* f = OpenFileAnsi(path, "a");
    if (!f)
        return;
    std::fwrite(text.GetString(), 1, static_cast<size_t>(text.GetLength()), f);
    std::fclose(f);
}

// Replaces every occurrence of \p secret by \p mask.
void Mask(std::string& text, const CString& secret, const std::string& mask)
{
    if (secret.IsEmpty())
        return;
    const std::string& s = secret.str();
    for (size_t at = text.find(s); at != std::string::npos; at = text.find(s, at + mask.size()))
        text.replace(at, s.size(), mask);
}

} // namespace

CString GetFinLogPath()
{
    std::lock_guard<std::mutex> lock(LogMutex());
    return LogPath().IsEmpty() ? GetProgramFolder() + "protokoll.txt" : LogPath();
}

void SetFinLogPath(const char* path)
{
    std::lock_guard<std::mutex> lock(LogMutex());
    LogPath() = path ? path : "";
}

void LogFinText(const char* text)
{
    AppendToLog(CString(text) + "\n");
}

CString MaskFinMessage(const std::string& bytes, const char* pin, const char* tan)
{
    std::string text = bytes;
    const CString pinText(pin), tanText(tan);
    // The escaped form first: it contains the plain one.
    const std::string pinMask(static_cast<size_t>(pinText.GetLength()), 'P');
    Mask(text, EscapeFinText(pinText), pinMask);
    Mask(text, pinText, pinMask);
    Mask(text, EscapeFinText(tanText), "TTTTTT");
    Mask(text, tanText, "TTTTTT");
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        // A run of plain characters goes in as it stands.
        const char* run = p;
        while (run < end && static_cast<unsigned char>(*run) >= 0x20 && static_cast<unsigned char>(*run) < 0x80 &&
               *run != '\'')
            ++run;
        out.append(p, size_t(run - p));
        if (run == end)
            break;
        out += *run == '\'' ? '\'' : '.';
        if (*run == '\'')
            out += '\n';
        p = run + 1;
    }
    return CString(std::move(out));
}

void LogFinMessage(FinStream& message, const char* pin, const char* tan)
{
    AppendToLog(MaskFinMessage(message.Bytes(), pin, tan));
    message.SeekToBegin();
}

#include "fints/FinLog.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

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

// The log file opened for appending; null when it cannot be. The caller
// holds LogMutex.
std::FILE* OpenLog()
{
    const CString path = LogPath().IsEmpty() ? GetProgramFolder() + "protokoll.txt" : LogPath();
    return OpenFileAnsi(path, "a");
}

void AppendToLog(const CString& text)
{
    std::lock_guard<std::mutex> lock(LogMutex());
    std::FILE* f = OpenLog();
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

// A message's readable form is written in pieces of this many bytes, so
// that a reply of many megabytes is not copied whole for the log.
constexpr size_t kLogPiece = 1 << 20;

// Masks the PIN and the TAN in \p text, each in its escaped and plain form.
void MaskSecrets(std::string& text, const CString& pinText, const CString& tanText)
{
    // The escaped form first: it contains the plain one.
    const std::string pinMask(static_cast<size_t>(pinText.GetLength()), 'P');
    Mask(text, EscapeFinText(pinText), pinMask);
    Mask(text, pinText, pinMask);
    Mask(text, EscapeFinText(tanText), "TTTTTT");
    Mask(text, tanText, "TTTTTT");
}

// Appends the readable form of \p bytes to \p out: bytes outside
// 0x20..0x7F as ".", a line break after every "'". Each byte stands for
// itself, so that a message may go through in pieces.
void AppendReadable(std::string_view bytes, std::string& out)
{
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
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
    MaskSecrets(text, CString(pin), CString(tan));
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    AppendReadable(text, out);
    return CString(std::move(out));
}

void LogFinMessage(FinStream& message, const char* pin, const char* tan)
{
    message.SeekToBegin();
    const CString pinText(pin), tanText(tan);
    // A copy only to mask: a bank's reply, which carries neither, is
    // written as it stands.
    std::string masked;
    std::string_view text = message.Bytes();
    if (!pinText.IsEmpty() || !tanText.IsEmpty()) {
        masked = message.Bytes();
        MaskSecrets(masked, pinText, tanText);
        text = masked;
    }
    std::lock_guard<std::mutex> lock(LogMutex());
    std::FILE* f = OpenLog();
    if (!f)
        return;
    std::string piece;
    for (size_t at = 0; at < text.size(); at += kLogPiece) {
        piece.clear();
        AppendReadable(text.substr(at, kLogPiece), piece);
        std::fwrite(piece.data(), 1, piece.size(), f);
    }
    std::fclose(f);
}

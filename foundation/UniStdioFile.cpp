/*
 * Reads and writes text files line by line through a binary C stream, handling line ends,
 * byte-order marks and encodings itself. Open skips a mark and records its encoding, by which
 * ReadString picks the byte or the 16-bit reader and converts the line. WriteString goes by
 * m_writeMode instead; its output ends in WriteBytes, which keeps a failure in m_error until the
 * next Open. CUniStdioFile2 stands apart: it loads the content after the mark into memory, and
 * Read hands it out in pieces.
 */
#include "foundation/UniStdioFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "foundation/FileSystem.h"

namespace {

// The fopen mode for the class library's flags; the file is always opened
// binary here, line ends are translated by the class itself.
const char* FopenMode(UINT flags, bool exists)
{
    // The w modes create or empty the file; the r+ modes keep its content, start at its first byte
    // and fail when it is missing. So modeCreate empties an existing file unless modeNoTruncate is
    // set too.
    const bool create = flags & CUniStdioFile::modeCreate;
    const bool keep = flags & CUniStdioFile::modeNoTruncate;
    if (flags & CUniStdioFile::modeReadWrite)
        return create && !(keep && exists) ? "w+b" : "r+b";
    if (flags & CUniStdioFile::modeWrite)
        return create && !(keep && exists) ? "wb" : "r+b";
    return "rb";
}

bool Exists(const char* path)
{
    std::FILE* f = std::fopen(ToFsPath(path).c_str(), "rb");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

} // namespace

CUniStdioFile::~CUniStdioFile()
{
    Close();
}

bool CUniStdioFile::Open(const char* path, UINT flags, int* error)
{
    Close();
    // Cleared after Close, which may set it for the file that was open before.
    m_error = false;
    if (!path || !*path) {
        if (error)
            *error = ENOENT;
        return false;
    }
    m_file = std::fopen(ToFsPath(path).c_str(), FopenMode(flags, Exists(path)));
    if (!m_file) {
        if (error)
            *error = errno;
        return false;
    }
    m_path = path;
    m_textMode = !(flags & typeBinary);
    m_readEncoding = encAnsi;
    if ((flags & modeWrite) && !(flags & modeReadWrite))
        return true;

    unsigned char mark[3] = {};
    const size_t n = std::fread(mark, 1, 2, m_file);
    if (n == 2 && mark[0] == 0xFF && mark[1] == 0xFE) {
        m_readEncoding = encUtf16;
        return true;
    }
    if (n == 2 && mark[0] == 0xEF && mark[1] == 0xBB && std::fread(mark + 2, 1, 1, m_file) == 1 && mark[2] == 0xBF) {
        m_readEncoding = encUtf8;
        return true;
    }
    // Gives back the bytes read in search of a mark, and clears the end-of-file state that a file
    // of fewer than two bytes has set.
    std::rewind(m_file);
    return true;
}

bool CUniStdioFile::Close()
{
    if (!m_file)
        return !m_error;
    // fclose writes out what is still buffered, so a full disk may show only here.
    if (std::fclose(m_file) != 0)
        m_error = true;
    m_file = nullptr;
    return !m_error;
}

bool CUniStdioFile::ReadLineAnsi(CString& text)
{
    std::string line;
    int c;
    bool any = false;
    while (m_file && (c = std::getc(m_file)) != EOF) {
        // Set by a bare line end too: an empty line returns true, and so does a last line without
        // a line end.
        any = true;
        if (c == '\n')
            break;
        if (m_maxLine == 0 || line.size() < m_maxLine)
            line += static_cast<char>(c);
    }
    if (!any) {
        text.Empty();
        return false;
    }
    if (m_textMode && !line.empty() && line.back() == '\r')
        line.pop_back();    // CR LF reads as "\n"
    text = CString(std::move(line));
    return true;
}

bool CUniStdioFile::ReadLineWide(WideString& text)
{
    WideString line;
    unsigned char unit[2];
    bool any = false;
    while (m_file && std::fread(unit, 1, 2, m_file) == 2) {
        any = true;
        // Low byte first whatever the machine's own order: 41 00 gives U+0041. A single byte left
        // at the end of the file is dropped.
        const char16_t u = static_cast<char16_t>(unit[0] | (unit[1] << 8));
        if (u == u'\n')
            break;
        // The limit counts bytes, two per unit: an m_maxLine of 10 keeps five units.
        if (m_maxLine == 0 || line.size() * 2 < m_maxLine)
            line += u;
    }
    if (!any)
        return false;
    // Unlike in ReadLineAnsi, the CR goes in binary mode too.
    if (!line.empty() && line.back() == u'\r')
        line.pop_back();
    text = std::move(line);
    return true;
}

bool CUniStdioFile::ReadString(CString& text)
{
    switch (m_readEncoding) {
    case encUtf16: {
        WideString line;
        if (!ReadLineWide(line))
            return false;
        // Converted whole: a NUL in a damaged file ends nothing.
        text = WideLineToAnsi(line);
        return true;
    }
    case encUtf8: {
        CString line;
        // Splitting before converting works because the byte 0A never occurs inside a longer UTF-8
        // sequence.
        if (!ReadLineAnsi(line))
            return false;
        text = Utf8LineToAnsi(line.view());
        return true;
    }
    default:
        return ReadLineAnsi(text);
    }
}

void CUniStdioFile::WriteBytes(const char* data, size_t size)
{
    if (!m_file) {
        m_error = true;
        return;
    }
    if (size && std::fwrite(data, 1, size, m_file) != size)
        m_error = true;
}

void CUniStdioFile::WriteString(const char* text)
{
    if (m_writeMode != writeAnsi && m_writeMode != writeUtf8) {
        WriteWide(AnsiToWide(text));
        return;
    }
    const CString bytes = m_writeMode == writeUtf8 ? AnsiToUtf8(text) : CString(text);
    if (!m_textMode) {
        WriteBytes(bytes.GetString(), bytes.GetLength());
        return;
    }
    std::string out;
    out.reserve(bytes.GetLength() + 16);
    for (char c : bytes.view()) {
        // Text is expected with bare line feeds; a CR LF passed in would come out as CR CR LF.
        if (c == '\n')
            out += '\r';
        out += c;
    }
    WriteBytes(out.data(), out.size());
}

void CUniStdioFile::WriteWide(const WideString& text)
{
    std::string out;
    // Open does not reset m_markWritten, so an owner that starts another UTF-16 file with the same
    // object sets it to 0 first.
    if (!m_markWritten) {
        out += "\xFF\xFE";
        m_markWritten = 1;
    }
    out.reserve(out.size() + text.size() * 2 + 16);
    for (char16_t u : text) {
        if (u == u'\0')
            break;
        // The length is given because the high byte of the 16-bit CR is a NUL, which would
        // otherwise end the literal.
        if (u == u'\n' && m_textMode)
            out.append("\r\0", 2);
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    }
    WriteBytes(out.data(), out.size());
}

bool CUniStdioFile2::Open(const char* path, UINT, int* error)
{
    std::FILE* f = path && *path ? std::fopen(ToFsPath(path).c_str(), "rb") : nullptr;
    // A failure returns before m_content is touched, so content loaded earlier stays.
    if (!f) {
        if (error)
            *error = path && *path ? errno : ENOENT;
        return false;
    }
    unsigned char mark[3] = {};
    const size_t n = std::fread(mark, 1, 2, f);
    if (n == 2 && mark[0] == 0xFF && mark[1] == 0xFE) {
        m_encoding = CUniStdioFile::encUtf16;
    } else if (n == 2 && mark[0] == 0xEF && mark[1] == 0xBB && std::fread(mark + 2, 1, 1, f) == 1 && mark[2] == 0xBF) {
        m_encoding = CUniStdioFile::encUtf8;
    } else {
        std::rewind(f);
    }
    m_content.clear();
    char block[30000];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, f)) > 0) {
        m_content.append(block, got);
        // The refused block is already in m_content and Open still returns true, so the check
        // itself must remember that it refused.
        if (m_blockCheck && !m_blockCheck(block, got))
            break;
    }
    std::fclose(f);
    m_readPos = 0;
    return true;
}

UINT CUniStdioFile2::Read(void* buffer, UINT count)
{
    // m_readPos is public: one past the end, or a negative one, which becomes a huge size_t,
    // leaves 0 bytes instead of wrapping the subtraction.
    const size_t left = m_content.size() - std::min<size_t>(m_readPos, m_content.size());
    const size_t n = std::min<size_t>(count, left);
    if (n)
        std::memcpy(buffer, m_content.data() + m_readPos, n);
    m_readPos += static_cast<int>(n);
    return static_cast<UINT>(n);
}

#pragma once
// CUniStdioFile: a text file read and written line by line. Reading
// recognises a byte-order mark (UTF-8 or UTF-16LE) and hands out every line
// as Windows-1252 whatever the file's encoding; writing uses the encoding
// the owner chooses. In text mode "\n" is written as CR LF and CR LF reads
// as "\n", on every platform, so files match those of the Windows program.
//
// CUniStdioFile2 reads a whole file into memory for a parser, without the
// byte-order mark.
#include <cstdio>
#include <functional>
#include <string>

#include "foundation/CodePage.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

class CUniStdioFile {
public:
    /// Open flags (the class library's values).
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    /// Read encodings.
    enum { encUtf16 = 0, encAnsi = 1, encUtf8 = 2 };
    /// Write modes; any other value writes UTF-16LE.
    enum { writeAnsi = 1, writeUtf8 = 2 };

    CUniStdioFile() = default;
    virtual ~CUniStdioFile();
    CUniStdioFile(const CUniStdioFile&) = delete;
    CUniStdioFile& operator=(const CUniStdioFile&) = delete;

    /// Opens \p path. Without typeBinary the file is in text mode. For
    /// reading, a byte-order mark sets the read encoding and is skipped.
    /// False when the file cannot be opened (\p error gets errno).
    virtual bool Open(const char* path, UINT flags, int* error = nullptr);
    /// Next line without its line end, as Windows-1252, its NUL bytes kept
    /// in every encoding. False at the end.
    virtual bool ReadString(CString& text);
    /// Writes \p text (Windows-1252) in the write mode's encoding. A write
    /// error is remembered (HasError), not reported here.
    virtual void WriteString(const char* text);

    /// One raw line; "" and false at the end of the file.
    bool ReadLineAnsi(CString& text);
    /// One UTF-16LE line without its line end; false at the end.
    bool ReadLineWide(WideString& text);
    /// Writes UTF-16LE, the mark FF FE before the first write.
    void WriteWide(const WideString& text);

    /// Flushes and closes; false when the data could not be written.
    bool Close();
    bool IsOpen() const { return m_file != nullptr; }
    bool HasError() const { return m_error; }
    const CString& GetFilePath() const { return m_path; }

    int m_readEncoding = encAnsi;
    /// Reading: the longest line kept, in bytes of the file (0: no limit);
    /// the rest of a longer line is read past and dropped, so that a file
    /// of one endless line cannot take the memory.
    size_t m_maxLine = 0;
    int m_markWritten = 0;
    int m_writeMode = 0;

private:
    void WriteBytes(const char* data, size_t size);

    std::FILE* m_file = nullptr;
    bool m_textMode = true;
    bool m_error = false;
    CString m_path;
};

class CUniStdioFile2 {
public:
    /// Reads the file after its byte-order mark into memory and closes it.
    /// False when it cannot be opened.
    bool Open(const char* path, UINT flags = CUniStdioFile::modeRead, int* error = nullptr);
    /// Reading: each block of the content is shown to it as it is read; when
    /// it answers false, reading stops after that block, so that a reader
    /// that meets what it refuses need not hold the rest of a large file.
    std::function<bool(const char* data, size_t size)> m_blockCheck;
    /// Nothing to do: the disk file is closed by Open.
    void Close() {}

    /// The content after the mark, and reading through it.
    const std::string& GetContent() const { return m_content; }
    int GetLength() const { return static_cast<int>(m_content.size()); }
    UINT Read(void* buffer, UINT count);
    void SeekToBegin() { m_readPos = 0; }

    int m_readPos = 0;
    int m_encoding = CUniStdioFile::encAnsi;

private:
    std::string m_content;
};

#pragma once
// ByteArray: the byte buffer for everything that is not text (binary JSON,
// cipher inputs and outputs, file contents), with base64, hex, text and
// whole-file conversions.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/Arrays.h"
#include "platform/CString.h"

/// Value of one hexadecimal digit (either case), or -1 for any other character.
int HexDigitValue(char c);

class ByteArray : public CByteArray {
public:
    void Append(const void* bytes, int count);
    using CByteArray::Append;
    /// Appends \p count zero bytes; returns the index of the last byte.
    int AppendZeros(int count);
    /// Appends the bytes last one first (little-endian integer to big-endian).
    void AppendReversed(const void* bytes, int count);

    /// Standard base64 with padding and without line breaks; "" when empty.
    CString ToBase64Text() const;
    CString ToBase64() const { return ToBase64Text(); }
    /// Decodes base64 or base64url leniently: characters outside the alphabet
    /// are skipped, missing padding is fine. False only when memory runs out.
    bool FromBase64(const char* text);
    /// Two upper-case hex digits per byte.
    CString ToHex() const;
    /// Reads pairs of hex digits; other characters count as 0, a single
    /// character left at the end is ignored.
    void FromHex(const char* text);
    void FromText(const CString& text);
    /// All bytes as a text, zeros included in its length.
    CString ToText() const;

    /// Replaces the content with the whole of \p file (read from its start).
    bool ReadFile(std::FILE* file);
    /// Creates (or empties) \p fileName and writes all bytes; false on failure.
    bool WriteFile(const char* fileName) const;
    /// Writes all bytes to \p file; false on a write error.
    bool WriteTo(std::FILE* file) const;
};

/// Base64 or base64url decoded piece by piece as it comes, leniently as
/// ByteArray::FromBase64 reads a whole text: characters outside the alphabet
/// are skipped, padding may be missing, and a zero byte ends the text
/// (nothing after it is read). A group of four characters cut between two
/// pieces is completed by the next.
class Base64Decoder {
public:
    /// The most bytes Decode writes for \p n characters.
    static constexpr size_t MaxDecoded(size_t n) { return n / 4 * 3 + 3; }

    /// Decodes the \p n characters of \p text into \p out, which has room
    /// for MaxDecoded(n) bytes; the number of bytes written.
    size_t Decode(const char* text, size_t n, BYTE* out);
    /// Writes the bytes of a last group of two or three characters (at
    /// most 2) into \p out and starts anew; the number written.
    size_t Finish(BYTE* out);
    /// Whether a zero byte ended the text.
    bool IsEnded() const { return m_ended; }

private:
    uint32_t m_group = 0;
    int m_have = 0;      // characters of m_group
    bool m_ended = false;
};

/// Opens a file whose path is a text in the program's code page (converted
/// to the file system's UTF-8); null when it cannot be opened.
std::FILE* OpenFileAnsi(const char* path, const char* mode);

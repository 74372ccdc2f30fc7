#pragma once
// ByteArray: the byte buffer for everything that is not text (binary JSON,
// cipher inputs and outputs, file contents), with base64, hex, text and
// whole-file conversions.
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

/// Opens a file whose path is a text in the program's code page (converted
/// to the file system's UTF-8); null when it cannot be opened.
std::FILE* OpenFileAnsi(const char* path, const char* mode);

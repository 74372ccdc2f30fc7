#pragma once
// FinElement: one named value of the FinTS layer. It is an element of a
// parsed segment (name empty, position set) and a variable of a job's
// variable table (name set). Numbers are kept as decimal text.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/CString.h"

class ByteArray;
class FinStream;

enum FinElementType : int32_t {
    FIN_TEXT = 0,
    FIN_BINARY = 1,
    FIN_ABSENT = 2,   ///< only the spare elements: "not found"
};

/// The value of a text's leading decimal digits after an optional sign; 0
/// when there are none. Held to the int32 range.
int32_t FinDecimal(const char* text);

class FinElement {
public:
    /// Kind Text with \p n in decimal.
    void SetInt(int32_t n);
    /// Kind Text with \p s.
    void SetString(const char* s);
    /// Kind Text with \p s, taken over, not copied.
    void SetString(CString&& s);
    /// Adds \p n to the text's number (0 without digits); the kind stays.
    void AddInt(int32_t n);

    /// The decimal value of the text (of the bytes for Binary).
    int32_t GetInt() const { return FinDecimal(GetString()); }
    /// Binary: the bytes up to the first zero byte; otherwise the text.
    CString GetString() const;
    /// The text with "?", "+", ":", "'" and "@" escaped by "?".
    CString GetEscaped() const;
    bool IsAbsent() const { return type == FIN_ABSENT; }
    bool IsBinary() const { return type == FIN_BINARY; }

    /// Kind Binary with the next \p n bytes of \p stream (fewer when the
    /// stream ends first). False only when memory runs out.
    bool ReadBinary(FinStream& stream, int n);
    /// Kind Binary with \p bytes borrowed, not copied: they lie in the
    /// bytes a message was read from, which must outlive every use of the
    /// value and stay unchanged.
    void BorrowBinary(std::string_view bytes);
    /// Kind Binary with the given bytes.
    void SetBinary(const std::string& bytes);
    /// The bytes of a Binary value, its own or borrowed; empty for the
    /// other kinds.
    std::string_view GetBinary() const;
    /// Base64 of the value: the bytes of a Binary value ("" when empty), the
    /// text and one zero byte of a Text value.
    CString ToBase64() const;
    /// Truncates \p stream, rewinds it and writes the binary bytes.
    void WriteBinaryTo(FinStream& stream) const;
    /// Writes the binary bytes at the stream's position.
    void AppendBinaryTo(FinStream& stream) const;
    /// Replaces the contents of \p out with the binary bytes.
    void CopyBinaryTo(ByteArray& out) const;
    /// Position 0, kind Text, no bytes, empty text; the name stays.
    void Clear();

    CString name;                 ///< variable name; empty in a segment
    int32_t position = 0;         ///< data element place; 0 = unused
    FinElementType type = FIN_TEXT;
    CString text;                 ///< value of a Text element
    std::string data;             ///< bytes of a Binary element (empty when borrowed)
    int32_t length = 0;           ///< number of bytes of a Binary element
    std::string_view borrowed;    ///< bytes of a borrowed Binary element, in the bytes read
};

/// "?" doubled, then "+", ":", "'" and "@" preceded by "?".
CString EscapeFinText(const char* text);

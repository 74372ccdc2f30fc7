#pragma once
// The JSON text form of XJsonValue: the reader (lenient about the case of
// literals, strict about commas and quoting; a number with a fraction is an
// amount in hundredths) and the compact writer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/CString.h"

class XJsonValue;

/// Reads JSON text in the program's code page. Each step returns false on
/// malformed text and leaves the cursor behind what it read.
class XJsonParser {
public:
    /// Nesting deeper than this fails the read instead of exhausting the stack.
    static constexpr int kMaxDepth = 200;

    explicit XJsonParser(const char* text) : m_cursor(text ? text : "") {}
    /// The read fails at the value beyond \p most (the array elements and
    /// object members it makes, at every depth): a reply of millions of tiny
    /// values would otherwise take many times its own bytes.
    void SetMaxValues(size_t most) { m_maxValues = most; }
    /// The read failed at that value.
    bool IsBeyondMaxValues() const { return m_values > m_maxValues; }

    void SkipWhite();
    bool AtEnd() const { return *m_cursor == '\0'; }
    const char* Cursor() const { return m_cursor; }

    bool ReadValue(XJsonValue& value);
    bool ReadString(CString& out);
    bool ReadNumber(XJsonValue& value);
    /// Reads decimal digits into \p out (32-bit, wrapping beyond its range).
    bool ReadDigits(uint32_t& out);
    bool ReadArray(XJsonValue& value);
    bool ReadObject(XJsonValue& value);
    /// Reads the four hex digits after "\u" and gives the code-page byte.
    bool ReadUnicodeEscape(char& out);

private:
    const char* m_cursor;
    int m_depth = 0;
    size_t m_values = 0;
    size_t m_maxValues = SIZE_MAX;
};

/// The text as a quoted JSON string: control characters escaped, umlauts and
/// ß kept as they are, other bytes above 0x7E as \uXXXX.
CString JsonQuote(const char* text);
/// An amount as JSON number text that reads back as an amount (100 gives 1.0).
CString FormatJsonBetrag(int32_t hundredths);
/// "\u" and four upper-case hex digits of the byte's UTF-16 code unit.
CString EscapeUnicodeChar(unsigned char c);

#pragma once
// The JSON text form of XJsonValue: the reader (lenient about the case of
// literals, strict about commas and quoting; a number with a fraction is an
// amount in hundredths) and the compact writer.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/CString.h"

class XJsonValue;
struct XJsonLimit;

/// What one read builds, counted in the bytes it takes in memory, against
/// the bounds of an XJsonLimit. Each step is counted before it is made, so
/// that a read stops at its bound rather than past it.
class XJsonBuilt {
public:
    XJsonBuilt();
    explicit XJsonBuilt(const XJsonLimit& limit);
    /// A new value (array element, object member, XML element): its node
    /// and its place in the list that holds it. False past the bound.
    bool TakeValue();
    /// The list of an array or object.
    bool TakeList();
    /// A text or name of \p length bytes (its heap block, if it needs one).
    bool TakeText(size_t length);
    /// A step failed for the bound.
    bool IsBeyond() const { return m_beyond; }
    size_t GetBytes() const { return m_bytes; }

private:
    bool Take(size_t bytes);
    size_t m_maxValues;
    size_t m_maxBytes;
    size_t m_values = 0;
    size_t m_bytes = 0;
    bool m_beyond = false;
};

/// Reads JSON text in the program's code page. Each step returns false on
/// malformed text and leaves the cursor behind what it read.
class XJsonParser {
public:
    /// Nesting deeper than this fails the read instead of exhausting the stack.
    static constexpr int kMaxDepth = 200;

    /// A reader within XJsonLimit's default bound.
    explicit XJsonParser(const char* text) : m_cursor(text ? text : "") {}
    /// A reader within \p limit: the read fails at the value that would go
    /// past it (a reply of millions of tiny values would otherwise take many
    /// times its own bytes).
    /// A set stop flag of \p limit ends the read soon, as a failure.
    XJsonParser(const char* text, const XJsonLimit& limit);
    /// What the read built so far.
    const XJsonBuilt& Built() const { return m_built; }

    void SkipWhite();
    bool AtEnd() const { return *m_cursor == '\0'; }
    const char* Cursor() const { return m_cursor; }
    /// Steps over \p c when the cursor stands on it.
    bool Take(char c);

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
    /// Whether the stop flag is set, looked at every so many characters
    /// and values read.
    bool Stopped();

    const char* m_cursor;
    int m_depth = 0;
    XJsonBuilt m_built;
    const std::atomic<bool>* m_stop = nullptr;
    unsigned m_bisBlick = 0;
};

/// The text as a quoted JSON string: control characters escaped, umlauts and
/// ß kept as they are, other bytes above 0x7E as \uXXXX.
CString JsonQuote(const char* text);
/// An amount as JSON number text that reads back as an amount (100 gives 1.0).
CString FormatJsonBetrag(int32_t hundredths);
/// "\u" and four upper-case hex digits of the byte's UTF-16 code unit.
CString EscapeUnicodeChar(unsigned char c);

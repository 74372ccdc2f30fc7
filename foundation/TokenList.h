#pragma once
// CTokenList: the one text splitter of the program. A caller splits a text,
// reads the count and the tokens and lets the list go; every split replaces
// the previous result. Comparisons are exact byte comparisons.
#include <string_view>

#include "platform/Arrays.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

class CTokenList {
public:
    /// An empty list; a text that is not null is split at \p separator at once.
    explicit CTokenList(const char* text = nullptr, const char* separator = nullptr);

    /// The translated string resource \p id split into its lines; an empty
    /// list (count 0) for id 0 or a missing resource.
    static CTokenList FromStringId(UINT id);

    /// Splits at every occurrence of \p separator: n separators give n + 1
    /// tokens, empty ones included. An empty or null separator gives the
    /// whole text as the only token. Returns the count.
    int Split(const char* text, const char* separator);
    /// Splits at \p separator where it stands outside double quotes, then
    /// strips all leading and trailing '"' and after that '\'' from every
    /// field. Returns the count. A CString is split whole: a NUL byte in it
    /// (a damaged file's) stays in its field and ends nothing.
    int SplitQuoted(const char* text, char separator);
    int SplitQuoted(const CString& text, char separator);
    /// SplitQuoted at the first character of \p separator, or at a tab when
    /// the separator is empty.
    int SplitCsvText(const char* text, const char* separator);
    int SplitCsvText(const CString& text, const char* separator);
    /// Splits a mark-up text into words (each keeping the blank or mark that
    /// ends it) and tags ("<b>"). An empty text gives count 0.
    int SplitWords(const char* text);

    /// Copy of token \p i; "" when \p i is out of range.
    CString GetAt(int i) const { return i >= 0 && i < m_count ? m_tokens.GetAt(i) : CString(); }
    CString GetToken(int i) const { return GetAt(i); }
    int GetCount() const { return m_count; }

    int m_count = 0;            ///< tokens of the last split; 0 before any
    CStringArray m_tokens;

private:
    void Clear() { m_count = 0; m_tokens.RemoveAll(); }
    int SplitQuotedView(std::string_view text, char separator);
};

/// Index of the next \p c at or after \p start that stands outside double
/// quotes (quote state starts outside at \p start; a start beyond the end
/// examines the last character); -1 when there is none.
int FindCharOutsideQuotes(const char* text, int start, char c);

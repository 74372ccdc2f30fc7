/*
 * Cuts texts into tokens that replace the list's previous content. Each split clears the list,
 * appends the pieces and sets m_count last, the bound GetAt checks against. The quoted and CSV
 * splits all end in SplitQuotedView, which looks for separators with FindOutsideQuotes. SplitWords
 * differs from the rest: it keeps the delimiters, so its tokens joined together give the text
 * again.
 */
#include "foundation/TokenList.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "foundation/Translate.h"

namespace {

// Removes all leading and trailing \p q from \p s.
void StripAll(CString& s, char q)
{
    const char set[2] = {q, '\0'};
    s.Trim(set);
}

} // namespace

CTokenList::CTokenList(const char* text, const char* separator)
{
    if (text)
        Split(text, separator);
}

CTokenList CTokenList::FromStringId(UINT id)
{
    CTokenList list;
    CString text;
    if (id != 0 && LoadStringTranslated(text, id))
        list.Split(text, "\n");
    return list;
}

int CTokenList::Split(const char* text, const char* separator)
{
    // The old tokens go before the text is read, so text must not point into this list.
    Clear();
    const std::string_view s = text ? text : "";
    if (!separator || !*separator) {
        m_tokens.Add(CString(s));
        m_count = 1;
        return m_count;
    }
    const std::string_view sep = separator;
    size_t pos = 0;
    while (true) {
        const size_t hit = s.find(sep, pos);
        if (hit == std::string_view::npos) {
            m_tokens.Add(CString(s.substr(pos)));
            break;
        }
        m_tokens.Add(CString(s.substr(pos, hit - pos)));
        // The search resumes behind the whole separator, so "a;;b" gives "a", "" and "b", and a
        // separator at the end adds an empty last token.
        pos = hit + sep.size();
    }
    m_count = m_tokens.GetSize();
    return m_count;
}

namespace {

int FindOutsideQuotes(std::string_view text, int start, char c)
{
    const int len = static_cast<int>(text.size());
    if (len == 0)
        return -1;
    start = std::clamp(start, 0, len - 1);
    bool inQuotes = false;
    for (int i = start; i < len; ++i) {
        // Each double quote flips the state, so a quote left open hides every later separator.
        if (text[i] == '"')
            inQuotes = !inQuotes;
        else if (text[i] == c && !inQuotes)
            return i;
    }
    return -1;
}

} // namespace

int FindCharOutsideQuotes(const char* text, int start, char c)
{
    return FindOutsideQuotes(text ? std::string_view(text) : std::string_view(), start, c);
}

int CTokenList::SplitQuoted(const char* text, char separator)
{
    return SplitQuotedView(text ? text : "", separator);
}

int CTokenList::SplitQuoted(const CString& text, char separator)
{
    return SplitQuotedView(text.view(), separator);
}

int CTokenList::SplitQuotedView(std::string_view s, char separator)
{
    Clear();
    int pos = 0;
    while (true) {
        const int hit = FindOutsideQuotes(s, pos, separator);
        // After a separator at the very end, pos equals the length and the search falls back to
        // the last character. For "a;" it finds index 1 again while pos is 2; the test for hit <
        // pos ends the loop with an empty last field.
        if (hit < 0 || hit < pos) {
            m_tokens.Add(CString(s.substr(std::min<size_t>(pos, s.size()))));
            break;
        }
        m_tokens.Add(CString(s.substr(pos, hit - pos)));
        pos = hit + 1;
    }
    m_count = m_tokens.GetSize();
    // Quotes go only after the split, since they protect separators until then. The order matters:
    // "'x'" becomes x, while '"x"' keeps its double quotes.
    for (CString& t : m_tokens) {
        StripAll(t, '"');
        StripAll(t, '\'');
    }
    return m_count;
}

int CTokenList::SplitCsvText(const char* text, const char* separator)
{
    const char sep = separator && *separator ? *separator : '\t';
    return SplitQuoted(text, sep);
}

int CTokenList::SplitCsvText(const CString& text, const char* separator)
{
    const char sep = separator && *separator ? *separator : '\t';
    return SplitQuoted(text, sep);
}

int CTokenList::SplitWords(const char* text)
{
    Clear();
    const std::string_view s = text ? text : "";
    size_t pos = 0;
    bool inTag = false;
    while (pos < s.size()) {
        const size_t stop = inTag ? s.find('>', pos) : s.find_first_of("< \t\n.,;:", pos);
        if (stop == std::string_view::npos) {
            m_tokens.Add(CString(s.substr(pos)));
            break;
        }
        if (s[stop] == '<' && !inTag) {
            if (stop > pos)
                m_tokens.Add(CString(s.substr(pos, stop - pos)));
            inTag = true;
            // The '<' is not consumed, so the tag's token begins with it. "Hi, <b>you" gives
            // "Hi,", " ", "<b>" and "you".
            pos = stop;
            continue;
        }
        m_tokens.Add(CString(s.substr(pos, stop - pos + 1)));
        inTag = false;
        pos = stop + 1;
    }
    m_count = m_tokens.GetSize();
    return m_count;
}

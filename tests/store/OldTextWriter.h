#pragma once
// Writes data files of the first program generation for the tests: lines
// "NAME=value;value;..." scrambled with the program's own symbol numbering
// and private alphabet, so the reader gets them back. The program itself
// never writes this format.
#include <initializer_list>
#include <string>

#include "foundation/FileSystem.h"
#include "platform/CString.h"
#include "store/TextTabellen.h"

class OldTextWriter
{
public:
    OldTextWriter() : m_symbols(CTextDecoder::GetSymbolNumbering()), m_alphabet(CTextDecoder::GetPrivateAlphabet()) {}

    /// The plain line scrambled, as the old program wrote it.
    CString Scramble(const CString& plain)
    {
        CString out = plain;
        for (int i = 0; i < out.GetLength(); ++i) {
            const int n = m_symbols.Find(out[i]);
            if (n < 0)
                continue;
            out.SetAt(i, m_alphabet[(n + m_counter) % 64]);
            m_counter = (m_counter + 1) % 64;
        }
        return out;
    }
    /// One scrambled line with its line break.
    void Line(const CString& plain)
    {
        m_text += Scramble(plain).str();
        m_text += "\r\n";
    }
    void EmptyLine() { m_text += "\r\n"; }
    /// A record of kind \p kind; a line break in a value is written "<br>".
    void Record(const char* kind, std::initializer_list<CString> values)
    {
        CString line = kind;
        line += "=";
        bool first = true;
        for (CString value : values) {
            value.Replace("\r\n", "<br>");
            line += first ? "" : ";";
            line += value;
            first = false;
        }
        Line(line);
    }
    bool Write(const CString& path) const { return WriteFileAtomic(path, m_text); }

    const std::string& Text() const { return m_text; }

private:
    CString m_symbols;
    CString m_alphabet;
    int m_counter = 0;
    std::string m_text;
};

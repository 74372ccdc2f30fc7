/*
 * Looks up named values in a fixed set of slots and fills templates with them. Find claims a free
 * slot for a missing name while Lookup inserts nothing; both fall back on one shared spare
 * element. SubstituteVariables has NextTemplateToken cut a template into literals and
 * placeholders, looks up each name and writes the parts to the stream in order.
 */
#include "fints/FinVariableTable.h"

#include "fints/FinStream.h"
#include "foundation/HtmlMessage.h"

FinVariableTable::FinVariableTable()
{
    Clear();
}

void FinVariableTable::Clear()
{
    // A slot that keeps its name stays taken, so Find will not give it to another name.
    for (FinElement& e : m_slots)
        e.Clear();
    Spare();
}

// Callers share this one element: the next missed lookup resets what an earlier reference still
// points to.
FinElement& FinVariableTable::Spare()
{
    // Handed out fresh every time: a value written into it (a full table)
    // must not come back as the value of some other missing name.
    m_spare.Clear();
    m_spare.name.Empty();
    m_spare.type = FIN_ABSENT;
    return m_spare;
}

FinElement& FinVariableTable::Lookup(const char* name)
{
    if (!name || !*name)
        return Spare();
    for (FinElement& e : m_slots)
        if (!e.name.IsEmpty() && e.name.CompareNoCase(name) == 0)
            return e;
    return Spare();
}

FinElement& FinVariableTable::Find(const char* name)
{
    if (!name || !*name)
        return Spare();
    // The first free slot is only remembered; the scan covers the other slots too, so that an
    // existing name wins over an insertion.
    FinElement* free = nullptr;
    for (FinElement& e : m_slots) {
        if (e.name.IsEmpty()) {
            if (!free)
                free = &e;
        } else if (e.name.CompareNoCase(name) == 0) {
            return e;
        }
    }
    if (!free)
        return Spare();
    free->Clear();
    free->name = name;
    return *free;
}

CString FinVariableTable::GetTextF(const char* format, int32_t n)
{
    CString name;
    name.FormatDynamic(format, n);
    return GetText(name);
}

int32_t FinVariableTable::GetIntF(const char* format, int32_t n)
{
    CString name;
    name.FormatDynamic(format, n);
    return GetInt(name);
}

FinElement& FindFinVariable(FinVariableTable& table, const char* name)
{
    return table.Find(name);
}

FinElement& LookupFinVariable(FinVariableTable& table, const char* name)
{
    return table.Lookup(name);
}

bool NextTemplateToken(CString& text, CString& token)
{
    token.Empty();
    if (text.IsEmpty())
        return false;
    if (text[0] == '<') {
        const int close = text.Find('>');
        if (close < 0)
            return false;
        // "<a>+b" gives the token "<a>" and leaves "+b", which the next call returns whole.
        token = text.Left(close + 1);
        text = text.Mid(close + 1);
        return true;
    }
    const int open = text.Find('<');
    if (open < 0) {
        token = text;
        text.Empty();
    } else {
        token = text.Left(open);
        text = text.Mid(open);
    }
    return true;
}

bool SubstituteVariables(const char* templ, FinVariableTable& table, FinStream& out)
{
    CString rest(templ);
    CString token;
    while (NextTemplateToken(rest, token)) {
        // Literal runs stop before a "<", so a token that begins with one is a complete
        // placeholder.
        if (token[0] != '<') {
            out.Write(token);
            continue;
        }
        const CString name = token.Mid(1, token.GetLength() - 2);
        const FinElement& v = table.Lookup(name);
        if (v.IsAbsent()) {
            CString message;
            message.Format("Variable nicht gefunden:\n%s", name.GetString());
            ShowHtmlMessage(message, MB_OK);
            return false;
        }
        if (v.IsBinary()) {
            // Binary bytes go out unescaped behind their count: three bytes are written as "@3@"
            // and the bytes. Empty data writes nothing, not even "@0@".
            if (const std::string_view bytes = v.GetBinary(); !bytes.empty()) {
                CString head;
                head.Format("@%d@", int(bytes.size()));
                out.Write(head);
                out.Write(bytes.data(), int(bytes.size()));
            }
        } else {
            out.Write(v.GetEscaped());
        }
    }
    return true;
}

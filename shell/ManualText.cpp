/*
 * Turns shipped text files into the mini-HTML of the on-screen view, and that view text into print
 * mark-up. GetManualFile picks the path, ReadTextLines delivers the lines, Parse cuts them into
 * chapters, and ToViewText renders a single chapter on request while collecting its link ids.
 * NotesToViewText works on plain lines without the chapter stage. ViewTextToPrintMarkup has to
 * know the tags both renderers emit, so a tag added there needs a decision here too.
 */
#include "shell/ManualText.h"

#include "foundation/FileSystem.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Translate.h"
#include "foundation/UniStdioFile.h"
#include "platform/Cp1252.h"

#include <algorithm>
#include <string_view>

namespace {

CString Trimmed(CString text)
{
    text.Trim();
    return text;
}

/// "[[id|text]]" links become clickable regions shown in blue.
CString ConvertLinks(const CString& line, std::vector<CString>& links)
{
    // Without a closing "]]" the rest of the line is copied literally. "[[bank|das Bankbuch]]"
    // pushes "bank" and shows "das Bankbuch"; "[[bank]]" uses "bank" for both. Each button pushes
    // exactly one id, so the n-th button of the text belongs to links[n].
    CString out;
    int pos = 0;
    while (true) {
        const int open = line.Find("[[", pos);
        const int close = open >= 0 ? line.Find("]]", open + 2) : -1;
        if (open < 0 || close < 0) {
            out += line.Mid(pos);
            return out;
        }
        out += line.Mid(pos, open - pos);
        const CString inner = line.Mid(open + 2, close - open - 2);
        const int bar = inner.Find('|');
        const CString id = Trimmed(bar >= 0 ? inner.Left(bar) : inner);
        const CString shown = Trimmed(bar >= 0 ? inner.Mid(bar + 1) : inner);
        links.push_back(id);
        out += "<blue><button>" + shown + "</button></blue>";
        pos = close + 2;
    }
}

}  // namespace

bool ReadTextLines(const char* path, CStringArray& lines)
{
    lines.RemoveAll();
    CUniStdioFile file;
    if (!path || !*path || !file.Open(path, CUniStdioFile::modeRead | CUniStdioFile::typeText))
        return false;
    CString line;
    while (file.ReadString(line)) {
        // A file saved as UTF-8 without a byte-order mark reads as single
        // bytes: its umlauts are converted here.
        const std::string_view bytes(line.GetString(), size_t(line.GetLength()));
        // The test runs line by line: pure ASCII needs no conversion, and Windows-1252 umlauts
        // that do not form valid UTF-8 stay as read.
        if (std::any_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) != 0; }) && IsValidUtf8(bytes))
            line = CString(Utf8ToCp1252(bytes).c_str());
        lines.Add(line);
    }
    return true;
}

bool CManualText::Load(const char* path)
{
    // Cleared before reading, so a failed load leaves no chapters of an earlier file behind.
    m_chapters.clear();
    CStringArray lines;
    if (!ReadTextLines(path, lines))
        return false;
    Parse(lines);
    return true;
}

void CManualText::Parse(const CStringArray& lines)
{
    m_chapters.clear();
    for (int i = 0; i < lines.GetSize(); ++i) {
        const CString& line = lines[i];
        // "#" and "##" lines are comments, but "###" must survive as a heading for ToViewText. The
        // line is not trimmed here, so an indented "#" counts as text.
        if (line.Left(1) == "#" && line.Left(3) != "###")
            continue;
        if (line.Left(2) == "==") {
            ManualChapter chapter;
            const CString head = line.Mid(2);
            // "== kasse | Das Kassenbuch" gives id "kasse" and title "Das Kassenbuch"; without a
            // bar the whole head serves as both.
            const int bar = head.Find('|');
            chapter.id = Trimmed(bar >= 0 ? head.Left(bar) : head);
            chapter.title = Trimmed(bar >= 0 ? head.Mid(bar + 1) : head);
            m_chapters.push_back(chapter);
            continue;
        }
        if (!m_chapters.empty())   // text before the first chapter is dropped
            m_chapters.back().lines.Add(line);
    }
}

const ManualChapter& CManualText::GetChapter(int index) const
{
    // Static, so the reference returned for a bad index stays valid. A reference to a real chapter
    // lasts only until the next Load or Parse.
    static const ManualChapter kNone;
    return index >= 0 && index < GetCount() ? m_chapters[size_t(index)] : kNone;
}

int CManualText::FindChapter(const char* id) const
{
    // With duplicate ids the first chapter wins; a null id is compared as an empty one.
    for (int i = 0; i < GetCount(); ++i)
        if (m_chapters[size_t(i)].id.CompareNoCase(id ? id : "") == 0)
            return i;
    return -1;
}

CString CManualText::ToViewText(int index, std::vector<CString>& links) const
{
    links.clear();
    const ManualChapter& chapter = GetChapter(index);
    if (chapter.title.IsEmpty() && chapter.lines.GetSize() == 0)
        return CString();
    CString text = "<h1>" + chapter.title + "</h1><br><newline8>";
    bool paragraph = false;   // a paragraph's text has begun
    bool inList = false;      // the last line was a list item
    for (int i = 0; i < chapter.lines.GetSize(); ++i) {
        // Trimming also removes the blank after a lone "-" or "###", so such a line fails the
        // tests below and is shown as ordinary text.
        const CString line = Trimmed(chapter.lines[i]);
        if (line.IsEmpty()) {
            if (paragraph)
                text += "<br><newline6>";
            paragraph = inList = false;
            continue;
        }
        if (line.Left(4) == "### ") {
            if (paragraph)
                text += "<br><newline6>";
            text += "<b>" + ConvertLinks(line.Mid(4), links) + "</b><br><newline2>";
            paragraph = inList = false;
            continue;
        }
        // Consecutive plain lines flow together, joined by the blank appended to each. The lines
        // "- a", "- b", "Text" get a "<br>" before "- b" because it is an item, and before "Text"
        // because inList is still set.
        const bool item = line.Left(2) == "- ";
        if (paragraph && (item || inList))
            text += "<br>";   // each item, and the text after a list, on a line of its own
        if (item)
            text += "<tab18>\x95 " + ConvertLinks(line.Mid(2), links) + " ";
        else
            text += ConvertLinks(line, links) + " ";
        paragraph = true;
        inList = item;
    }
    return text;
}

CString NotesToViewText(const CStringArray& lines)
{
    CString text;
    for (int i = 0; i < lines.GetSize(); ++i) {
        const CString line = Trimmed(lines[i]);
        if (i == 0) {
            text = "<h1>" + line + "</h1><br><newline8>";
            continue;
        }
        text += line.IsEmpty() ? CString("<newline8>") : line + "<br>";
    }
    return text;
}

CString ViewTextToPrintMarkup(const CString& viewText)
{
    static const char* const kKept[] = {"<h1>", "</h1>", "<big>", "</big>", "<b>", "</b>", "<br>", "<red>",
                                        "</red>", "<gray>", "</gray>", "<green>", "</green>", "<blue>", "</blue>"};
    CString out;
    int pos = 0;
    while (pos < viewText.GetLength()) {
        const int open = viewText.Find('<', pos);
        if (open < 0) {
            out += viewText.Mid(pos);
            break;
        }
        const int close = viewText.Find('>', open);
        if (close < 0) {
            out += viewText.Mid(pos);
            break;
        }
        out += viewText.Mid(pos, open - pos);
        // Tags are compared exactly, including case. One that matches no branch vanishes while the
        // text around it stays: "<button>" goes but its caption remains, and "<br><newline6>"
        // becomes "<br><br>".
        const CString tag = viewText.Mid(open, close - open + 1);
        if (tag == "<newline8>" || tag == "<newline6>")
            out += "<br>";   // the gap under a heading or between paragraphs: an empty line
        else if (std::any_of(std::begin(kKept), std::end(kKept), [&](const char* t) { return tag == t; }))
            out += tag;
        else if (tag.Left(4) == "<tab")
            out += " ";
        pos = close + 1;
    }
    return out;
}

CString GetManualFile(const char* kind)
{
    CString name;
    const CString code = GetLanguageCode();
    if (!code.IsEmpty() && code != "de") {
        name.Format("manual/%s_%s.txt", kind, code.GetString());
        const CString path = GetProgramFile(name);
        if (FileExists(path))
            return path;
    }
    // The German path is returned without checking that the file exists, so a missing one only
    // shows when the caller tries to read it.
    name.Format("manual/%s_de.txt", kind);
    return GetProgramFile(name);
}

#pragma once
// CManualText: the program's manual as chapters of mark-up text, read from
// the shipped file "manual/manual_<language>.txt" (UTF-8 or Windows-1252).
// The file's lines:
//
//   # a comment
//   == kasse | Das Kassenbuch          a chapter: its id, a bar, its title
//   Text of the chapter in the mini-HTML tags of the view ("<b>", "<br>" ...).
//                                       an empty line ends a paragraph
//   ### Ein Zwischentitel               a heading inside the chapter
//   - ein Punkt einer Liste
//   Siehe [[bank|das Bankbuch]].        a link to the chapter "bank"
//
// Web addresses (https://...) and mail addresses (mailto:...) in the text
// become links of the view itself, which opens nothing else.
#include <vector>

#include "platform/Arrays.h"
#include "platform/CString.h"

struct ManualChapter {
    CString id;
    CString title;
    CStringArray lines;   ///< the chapter's text lines as written
};

class CManualText
{
public:
    /// Reads \p path. False when it cannot be read; the manual is then empty.
    bool Load(const char* path);
    /// Reads the manual from text lines (the file's content).
    void Parse(const CStringArray& lines);
    int GetCount() const { return int(m_chapters.size()); }
    /// Chapter \p index; an empty one for an index out of range.
    const ManualChapter& GetChapter(int index) const;
    /// Index of the chapter with the id (ignoring case); -1 when none.
    int FindChapter(const char* id) const;
    /// The chapter as text of the view: its title as heading, paragraphs,
    /// lists, and each link to another chapter as a clickable region; the
    /// ids of those links in text order go to \p links.
    CString ToViewText(int index, std::vector<CString>& links) const;

private:
    std::vector<ManualChapter> m_chapters;
};

/// The update notes "manual/update_<language>.txt" as text of the view: the
/// first line as heading, every other line on a line of its own.
CString NotesToViewText(const CStringArray& lines);

/// A text of the view as mark-up of a printed page (AddMarkupText): the
/// view's spacing lines become line breaks, its link buttons and list
/// indents plain text; headings, bold and colours stay.
CString ViewTextToPrintMarkup(const CString& viewText);

/// Reads the lines of a shipped text file; false when it cannot be read.
bool ReadTextLines(const char* path, CStringArray& lines);

/// The shipped file "manual/<kind>_<code>.txt" of the interface language, or
/// the German one when the language has none.
CString GetManualFile(const char* kind);

// The English language file against everything the program shows: every
// string of the string table, every dialog and menu text of the resource
// scripts and every German text the code translates by hand needs an
// English text that takes the same printf arguments and keeps the German
// text's markup, command halves and list separators.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/SprachTabelle.h"
#include "foundation/TextFunctions.h"
#include "foundation/Translate.h"
#include "platform/Cp1252.h"
#include "platform/ResourceData.h"

namespace {

const std::string kResources = TV_RESOURCES_DIR;
const std::string kEnglishFile = kResources + "/lang_tarvel10_com.ini";

/// A German text the program shows, and where it comes from.
struct Source {
    std::string where;   ///< string id, "dialog 123", "menu 456" or a source file
    CString german;
};

/// One entry of the English file.
struct English {
    CString text;
    int line = 0;
};

std::string Fold(const CString& text)
{
    std::string s(text.GetString());
    for (char& c : s)
        c = char(Cp1252ToLower(static_cast<unsigned char>(c)));
    return s;
}

/// The text as it is written in a language file: UTF-8, breaks and tabs escaped.
std::string AsFileText(const CString& text)
{
    std::string s = Cp1252ToUtf8(text.GetString()), out;
    for (char c : s) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out;
}

/// The English file as the program reads it: cell 0 the German text, cell 1
/// the English one. Malformed lines and second entries for a German text
/// are reported in \p problems.
std::map<std::string, English> ReadEnglishFile(std::vector<std::string>& problems)
{
    std::map<std::string, English> entries;
    std::ifstream in(kEnglishFile, std::ios::binary);
    if (!in) {
        problems.push_back("cannot read " + kEnglishFile);
        return entries;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0)
            line.erase(0, 3);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind("item=", 0) != 0)
            continue;
        const std::string value = line.substr(5);
        const size_t tab = value.find('\t');
        if (tab == std::string::npos || value.find('\t', tab + 1) != std::string::npos ||
            !IsValidUtf8(value)) {
            problems.push_back("line " + std::to_string(number) +
                               ": not \"item=German<TAB>English\" in UTF-8: " + value);
            continue;
        }
        CString cells[2] = {CString(value.substr(0, tab).c_str()), CString(value.substr(tab + 1).c_str())};
        for (CString& cell : cells) {
            cell.Replace("\\n", "\n");
            cell.Replace("\\t", "\t");
            DecodeNumericEntities(cell);
            Utf8ToAnsiInPlace(cell);
        }
        if (cells[1].IsEmpty()) {
            problems.push_back("line " + std::to_string(number) + ": empty English text");
            continue;
        }
        const auto [it, added] = entries.try_emplace(Fold(cells[0]), English{cells[1], number});
        if (!added)
            problems.push_back("line " + std::to_string(number) + ": German text already on line " +
                               std::to_string(it->second.line) + ": " + AsFileText(cells[0]));
    }
    return entries;
}

/// Controls whose text is a picture or symbol name, not words.
bool IsSymbolCaption(const CString& text)
{
    for (const char* prefix : {"<iconbtn>", "<icon>", "<img>", "<imgbt>", "#"})
        if (text.Find(prefix) == 0)
            return true;
    return false;
}

/// Words to translate: some letter outside the markup tags.
bool HasWords(const CString& text)
{
    bool inTag = false;
    for (int i = 0; i < text.GetLength(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '<')
            inTag = true;
        else if (c == '>')
            inTag = false;
        else if (!inTag && Cp1252IsAlpha(c))
            return true;
    }
    return false;
}

/// A C string literal's text (escapes resolved) as Windows-1252.
CString FromCLiteral(const std::string& body)
{
    std::string raw = Utf8ToCp1252(body), out;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\' || i + 1 == raw.size()) {
            out += raw[i];
            continue;
        }
        const char e = raw[++i];
        if (e == 'x') {
            // The program writes one byte per "\x", as two hex digits.
            const std::string hex = raw.substr(i + 1, 2);
            char* end = nullptr;
            out += char(std::strtol(hex.c_str(), &end, 16));
            i += size_t(end - hex.c_str());
        } else {
            out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
        }
    }
    return CString(out.c_str());
}

/// The German texts that the program's code hands to TranslateText.
void AddCodeTexts(std::vector<Source>& out)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::path(kResources).parent_path();
    const std::regex call(R"re(TranslateText\(\s*((?:"(?:[^"\\]|\\.)*"\s*)+)\))re");
    const std::regex literal(R"re("((?:[^"\\]|\\.)*)")re");
    for (const char* folder : {"banking", "cashbook", "controls", "dialogs", "documents", "evaluations",
                               "fints", "foundation", "platform", "shell", "store"}) {
        std::error_code ec;
        for (fs::recursive_directory_iterator it(root / folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string ext = it->path().extension().string();
            if (ext != ".cpp" && ext != ".h")
                continue;
            std::ifstream in(it->path(), std::ios::binary);
            std::stringstream content;
            content << in.rdbuf();
            const std::string code = content.str();
            for (std::sregex_iterator m(code.begin(), code.end(), call), mEnd; m != mEnd; ++m) {
                const std::string literals = (*m)[1];
                std::string body;
                for (std::sregex_iterator l(literals.begin(), literals.end(), literal); l != mEnd; ++l)
                    body += (*l)[1];
                out.push_back({fs::relative(it->path(), root).string(), FromCLiteral(body)});
            }
        }
    }
}

/// Every German text the program shows, in the order of the string ids,
/// then dialogs, menus and the code's own texts.
std::vector<Source> CollectGermanTexts()
{
    std::vector<Source> out;
    const ResourceTable& t = g_tarvelioResources;
    for (int i = 0; i < t.stringCount; ++i)
        out.push_back({std::to_string(t.strings[i].id), CString(t.strings[i].text, t.strings[i].length)});
    for (int i = 0; i < t.dialogCount; ++i) {
        const DialogResource& d = t.dialogs[i];
        const std::string where = "dialog " + std::to_string(d.id);
        if (d.caption)
            out.push_back({where, CString(d.caption)});
        for (int j = 0; j < d.itemCount; ++j) {
            const DialogItemResource& item = d.items[j];
            const CString cls(item.className ? item.className : "");
            // Edit fields and combo boxes keep their text untranslated.
            if (!item.text || cls.CompareNoCase("Edit") == 0 || cls.CompareNoCase("ComboBox") == 0)
                continue;
            out.push_back({where + " item " + std::to_string(item.id), CString(item.text)});
        }
    }
    for (int i = 0; i < t.menuCount; ++i) {
        const MenuResource& menu = t.menus[i];
        for (int j = 0; j < menu.itemCount; ++j)
            if (menu.items[j].text)
                out.push_back({"menu " + std::to_string(menu.id), CString(menu.items[j].text)});
    }
    AddCodeTexts(out);
    std::erase_if(out, [](const Source& s) { return IsSymbolCaption(s.german) || !HasWords(s.german); });
    return out;
}

/// The printf conversions of \p text as written ("%d", "%.2f", "%%", ...).
std::vector<std::string> Conversions(const CString& text)
{
    static const std::regex conversion(R"re(%[-+ #0]*(\*|\d+)?(\.(\*|\d+))?(hh|h|ll|l|L|z|j|t|I64)?[diouxXeEfFgGaAcspn%])re");
    std::vector<std::string> out;
    const std::string s(text.GetString());
    for (std::sregex_iterator m(s.begin(), s.end(), conversion), end; m != end; ++m)
        out.push_back(m->str());
    return out;
}

/// The markup tags of \p text, sorted.
std::vector<std::string> Tags(const CString& text)
{
    static const std::regex tag(R"re(</?[a-zA-Z][a-zA-Z0-9.]*>)re");
    std::vector<std::string> out;
    const std::string s(text.GetString());
    for (std::sregex_iterator m(s.begin(), s.end(), tag), end; m != end; ++m)
        out.push_back(m->str());
    std::sort(out.begin(), out.end());
    return out;
}

std::string Joined(const std::vector<std::string>& parts)
{
    std::string out;
    for (const std::string& p : parts)
        out += (out.empty() ? "" : " ") + p;
    return out.empty() ? "(none)" : out;
}

/// Why \p english does not stand in for \p german; "" when it does.
std::string Mismatch(const CString& german, const CString& english)
{
    if (Conversions(german) != Conversions(english))
        return "conversions " + Joined(Conversions(german)) + " vs " + Joined(Conversions(english));
    if (Tags(german) != Tags(english))
        return "tags " + Joined(Tags(german)) + " vs " + Joined(Tags(english));
    // Command texts are "tip\nshort", tab and tile texts are split at '|'.
    for (const char c : {'\n', '|', '\t'}) {
        const std::string g(german.GetString()), e(english.GetString());
        if (std::count(g.begin(), g.end(), c) != std::count(e.begin(), e.end(), c))
            return std::string("different number of ") + (c == '\n' ? "\\n" : c == '|' ? "|" : "\\t");
    }
    return "";
}

}  // namespace

TEST(LanguageFile, EveryGermanTextHasAFittingEnglishText)
{
    std::vector<std::string> problems;
    const std::map<std::string, English> english = ReadEnglishFile(problems);
    std::string missing, wrong;
    std::map<std::string, bool> listed;   // each German text once
    for (const Source& s : CollectGermanTexts()) {
        const std::string key = Fold(s.german);
        if (listed.count(key))
            continue;
        listed[key] = true;
        const auto it = english.find(key);
        if (it == english.end()) {
            missing += s.where + "\t" + AsFileText(s.german) + "\n";
            continue;
        }
        if (const std::string why = Mismatch(s.german, it->second.text); !why.empty())
            wrong += s.where + "\t" + AsFileText(s.german) + "\n    line " + std::to_string(it->second.line) +
                     ": " + why + "\n";
    }
    for (const std::string& p : problems)
        ADD_FAILURE() << kEnglishFile << ": " << p;
    EXPECT_TRUE(missing.empty()) << "German texts without an English text in " << kEnglishFile
                                 << " (add \"item=German<TAB>English\"):\n" << missing;
    EXPECT_TRUE(wrong.empty()) << "English texts that do not fit their German text:\n" << wrong;
}

// The checks themselves: what counts as the same arguments and markup.
TEST(LanguageFile, MismatchFindsWhatAProgramWouldTripOver)
{
    struct Case { const char* german; const char* english; bool fits; };
    const Case kCases[] = {
        {"Seite %d von %d", "Page %d of %d", true},
        {"Seite %d von %d", "Page %d", false},                          // an argument lost
        {"%s: %.2f %%", "%s: %.2f%%", true},
        {"%s: %.2f %%", "%s: %.1f %%", false},                         // another precision
        {"%s hat %d", "%d has %s", false},                              // order swapped
        {"19 % USt", "19 % VAT", true},                                 // a plain percent sign
        {"Sprache w\xe4hlen\nSprache", "Choose language\nLanguage", true},
        {"Sprache w\xe4hlen\nSprache", "Choose language", false},       // command half lost
        {"<tab>Kasse|Bank", "<tab>Cash book|Bank", true},
        {"<tab>Kasse|Bank", "<tab>Cash book, Bank", false},             // one tab instead of two
        {"<h1>Fehler</h1><br>Text", "<h1>Error</h1>Text", false},       // markup lost
        {"&Datei\tStrg+D", "&File\tCtrl+D", true},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(Mismatch(c.german, c.english).empty(), c.fits) << c.german << " / " << c.english;
}

// The program finds the file through its German name and then speaks English;
// a language without a file of its own stays German, never empty.
TEST(LanguageFile, TheProgramLoadsItForEnglish)
{
    struct Case { int language; const char* want; };
    const Case kCases[] = {{2, "Choose language\nLanguage"},     // English
                           {3, "Sprache w\xe4hlen\nSprache"},    // French: no file yet
                           {0, "Sprache w\xe4hlen\nSprache"}};   // German
    for (const Case& c : kCases) {
        SetSprachIndex(c.language);
        GetSprachTabelle().Init();
        const bool loaded = GetSprachTabelle().Load(CString(kResources.c_str()) + "/lang_tarvel10_de.ini");
        EXPECT_EQ(loaded, c.language == 2) << c.language;
        EXPECT_EQ(LoadStringId(53252), c.want) << c.language;
        EXPECT_EQ(TranslateText("Kein Text der Datei"), "Kein Text der Datei") << c.language;
    }
    SetSprachIndex(0);
    GetSprachTabelle().Init();
}

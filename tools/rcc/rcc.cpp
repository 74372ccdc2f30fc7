// rcc: compiles the program's resource scripts (UTF-8 text in a subset of
// the Windows resource-script syntax) into C++ tables.
//
//   rcc -o out.cpp --symbol NAME [--register] [--header ids.h ...] script.rc ...
//
// Ids are numbers or names #defined in the headers (or in the scripts).
// Texts are converted to Windows-1252; a character the code page cannot hold
// is an error, so no text is changed silently.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Cp1252.h"

#include <cstdint>

namespace {

struct Token {
    enum Kind { Word, Number, String, Punct, End } kind = End;
    std::string text;   // word, punctuation, or the decoded string (UTF-8)
    long long value = 0;
    std::string file;
    int line = 0;
};

[[noreturn]] void Fail(const Token& at, const std::string& message)
{
    std::cerr << at.file << ":" << at.line << ": error: " << message << "\n";
    std::exit(1);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << path << ": error: cannot read\n";
        std::exit(1);
    }
    std::ostringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    if (text.rfind("\xEF\xBB\xBF", 0) == 0)
        text.erase(0, 3);
    return text;
}

class Lexer {
public:
    Lexer(std::string text, std::string file) : m_text(std::move(text)), m_file(std::move(file)) {}

    std::vector<Token> Run()
    {
        std::vector<Token> out;
        while (true) {
            SkipSpaceAndComments();
            Token t;
            t.file = m_file;
            t.line = m_line;
            if (m_pos >= m_text.size()) {
                out.push_back(t);
                return out;
            }
            const char c = m_text[m_pos];
            if (c == '#') {
                // Preprocessor lines: #define NAME value is kept as a token
                // sequence "#define", NAME, value...; others are skipped.
                const size_t eol = m_text.find('\n', m_pos);
                std::string lineText = m_text.substr(m_pos, eol == std::string::npos ? std::string::npos : eol - m_pos);
                m_pos = eol == std::string::npos ? m_text.size() : eol;
                if (lineText.rfind("#define", 0) == 0) {
                    t.kind = Token::Word;
                    t.text = "#define";
                    out.push_back(t);
                    Lexer sub(lineText.substr(7), m_file);
                    sub.m_line = m_line;
                    auto rest = sub.Run();
                    rest.pop_back();
                    out.insert(out.end(), rest.begin(), rest.end());
                    Token eolTok = t;
                    eolTok.kind = Token::Punct;
                    eolTok.text = "\n";
                    out.push_back(eolTok);
                }
                continue;
            }
            if (c == '"') {
                t.kind = Token::String;
                t.text = ReadString(t);
            } else if (std::isdigit(static_cast<unsigned char>(c))) {
                t.kind = Token::Number;
                size_t used = 0;
                t.value = std::stoll(m_text.substr(m_pos, 32), &used, 0);
                m_pos += used;
                while (m_pos < m_text.size() && (m_text[m_pos] == 'L' || m_text[m_pos] == 'U' || m_text[m_pos] == 'l' || m_text[m_pos] == 'u'))
                    ++m_pos;
            } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
                t.kind = Token::Word;
                while (m_pos < m_text.size() && (std::isalnum(static_cast<unsigned char>(m_text[m_pos])) || m_text[m_pos] == '_'))
                    t.text += m_text[m_pos++];
            } else {
                t.kind = Token::Punct;
                t.text = std::string(1, c);
                ++m_pos;
            }
            out.push_back(t);
        }
    }

private:
    void SkipSpaceAndComments()
    {
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos];
            if (c == '\n') {
                ++m_line;
                ++m_pos;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++m_pos;
            } else if (m_text.compare(m_pos, 2, "//") == 0) {
                while (m_pos < m_text.size() && m_text[m_pos] != '\n')
                    ++m_pos;
            } else if (m_text.compare(m_pos, 2, "/*") == 0) {
                const size_t end = m_text.find("*/", m_pos + 2);
                for (size_t i = m_pos; i < (end == std::string::npos ? m_text.size() : end); ++i)
                    m_line += m_text[i] == '\n';
                m_pos = end == std::string::npos ? m_text.size() : end + 2;
            } else {
                return;
            }
        }
    }

    // A quoted text: "" is a quote, and the C escapes \n \t \r \\ \" \xHH.
    std::string ReadString(const Token& at)
    {
        std::string out;
        ++m_pos;
        while (true) {
            if (m_pos >= m_text.size() || m_text[m_pos] == '\n')
                Fail(at, "unterminated text");
            const char c = m_text[m_pos++];
            if (c == '"') {
                if (m_pos < m_text.size() && m_text[m_pos] == '"') {
                    out += '"';
                    ++m_pos;
                    continue;
                }
                return out;
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            const char e = m_pos < m_text.size() ? m_text[m_pos++] : '\\';
            switch (e) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case '\\': out += '\\'; break;
            case '"': out += '"'; break;
            case 'x': {
                size_t used = 0;
                const int v = std::stoi(m_text.substr(m_pos, 2), &used, 16);
                m_pos += used;
                // A byte given in hex is already Windows-1252: mark it so the
                // conversion keeps it as it is.
                out += '\x01';
                out += static_cast<char>(v);
                break;
            }
            default: out += '\\'; out += e; break;
            }
        }
    }

    std::string m_text;
    std::string m_file;
    size_t m_pos = 0;
    int m_line = 1;
};

struct DialogItem {
    std::string className, text;
    long long id = 0, style = 0, exStyle = 0;
    long long x = 0, y = 0, cx = 0, cy = 0;
};

struct Dialog {
    std::string caption, face, className;
    long long style = 0, exStyle = 0, x = 0, y = 0, cx = 0, cy = 0;
    long long pointSize = 0, weight = 0, italic = 0, menu = 0;
    std::vector<DialogItem> items;
};

struct MenuItem {
    std::string text;
    long long id = 0, flags = 0;
    int depth = 0;
};

struct Accel {
    long long fVirt = 0, key = 0, cmd = 0;
};

class Compiler {
public:
    Compiler()
    {
        // Style bits, standard ids and key codes the scripts name.
#define TV_STYLE(n, v) m_defines[#n] = static_cast<long long>(static_cast<uint32_t>(v));
#define TV_ID(n, v) m_defines[#n] = (v);
#define TV_KEY(n, v) m_defines[#n] = (v);
#include "platform/WinNames.inc"
#undef TV_STYLE
#undef TV_ID
#undef TV_KEY
    }

    void SetBaseDir(const std::string& dir) { m_baseDir = dir; }

    void Add(const std::vector<Token>& tokens)
    {
        m_tokens = tokens;
        m_i = 0;
        while (Peek().kind != Token::End)
            Statement();
    }

    void Write(const std::string& outPath, const std::string& symbol, const std::string& name, bool registerTable) const
    {
        std::ostringstream o;
        o << "// Generated by tools/rcc from " << name << ". Do not edit.\n";
        o << "#include \"platform/ResourceData.h\"\n\nnamespace {\n\n";
        o << "const ResString kStrings[] = {\n";
        for (const auto& [id, text] : m_strings)
            o << "    {" << id << "u, " << CLiteral(text) << ", " << text.size() << "},\n";
        if (m_strings.empty())
            o << "    {0u, \"\", 0},\n";
        o << "};\n\n";
        WriteTables(o);
        o << "} // namespace\n\n";
        o << "extern const ResourceTable " << symbol << ";\n";
        o << "const ResourceTable " << symbol << " = {\"" << name << "\", kStrings, " << m_strings.size()
          << ", " << (m_dialogs.empty() ? "nullptr" : "kDialogs") << ", " << m_dialogs.size()
          << ", " << (m_menus.empty() ? "nullptr" : "kMenus") << ", " << m_menus.size()
          << ", " << (m_accels.empty() ? "nullptr" : "kAccels") << ", " << m_accels.size()
          << ", " << (m_bitmaps.empty() ? "nullptr" : "kBitmaps") << ", " << m_bitmaps.size() << "};\n";
        if (registerTable) {
            o << "\nnamespace {\nstruct Registrar { Registrar() { RegisterResourceTable(&" << symbol
              << "); } } g_registrar;\n} // namespace\n";
        }
        const std::string text = o.str();
        // Leave an unchanged output alone so nothing downstream rebuilds.
        std::ifstream old(outPath, std::ios::binary);
        std::ostringstream oldText;
        oldText << old.rdbuf();
        if (old && oldText.str() == text)
            return;
        std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out) {
            std::cerr << outPath << ": error: cannot write\n";
            std::exit(1);
        }
    }


    void WriteTables(std::ostringstream& o) const
    {
        auto hex = [](long long v) {
            char buf[24];
            std::snprintf(buf, sizeof buf, "0x%08llXu", static_cast<unsigned long long>(static_cast<uint32_t>(v)));
            return std::string(buf);
        };
        for (const auto& [id, d] : m_dialogs) {
            o << "const DialogItemResource kDialog" << id << "Items[] = {\n";
            for (const DialogItem& it : d.items)
                o << "    {" << CLiteral(it.className) << ", " << CLiteral(it.text) << ", " << it.id << ", "
                  << hex(it.style) << ", " << hex(it.exStyle) << ", " << it.x << ", " << it.y << ", " << it.cx
                  << ", " << it.cy << "},\n";
            if (d.items.empty())
                o << "    {\"Static\", \"\", 0, 0u, 0u, 0, 0, 0, 0},\n";
            o << "};\n";
        }
        if (!m_dialogs.empty()) {
            o << "const DialogResource kDialogs[] = {\n";
            for (const auto& [id, d] : m_dialogs)
                o << "    {" << id << "u, " << CLiteral(d.caption) << ", " << hex(d.style) << ", " << hex(d.exStyle)
                  << ", " << d.x << ", " << d.y << ", " << d.cx << ", " << d.cy << ", " << d.pointSize << ", "
                  << d.weight << ", " << d.italic << ", " << CLiteral(d.face) << ", "
                  << (d.className.empty() ? std::string("nullptr") : CLiteral(d.className)) << ", " << d.menu
                  << "u, kDialog" << id << "Items, " << d.items.size() << "},\n";
            o << "};\n\n";
        }
        for (const auto& [id, items] : m_menus) {
            o << "const MenuItemResource kMenu" << id << "Items[] = {\n";
            for (const MenuItem& m : items)
                o << "    {" << CLiteral(m.text) << ", " << m.id << "u, " << hex(m.flags) << ", " << m.depth << "},\n";
            if (items.empty())
                o << "    {\"\", 0u, 0u, 0},\n";
            o << "};\n";
        }
        if (!m_menus.empty()) {
            o << "const MenuResource kMenus[] = {\n";
            for (const auto& [id, items] : m_menus)
                o << "    {" << id << "u, kMenu" << id << "Items, " << items.size() << "},\n";
            o << "};\n\n";
        }
        for (const auto& [id, table] : m_accels) {
            o << "const ACCEL kAccel" << id << "[] = {\n";
            for (const Accel& a : table)
                o << "    {" << a.fVirt << ", " << a.key << ", " << a.cmd << "},\n";
            if (table.empty())
                o << "    {0, 0, 0},\n";
            o << "};\n";
        }
        if (!m_accels.empty()) {
            o << "const AccelTable kAccels[] = {\n";
            for (const auto& [id, table] : m_accels)
                o << "    {" << id << "u, kAccel" << id << ", " << table.size() << "},\n";
            o << "};\n\n";
        }
        for (const auto& [id, bytes] : m_bitmaps) {
            o << "const unsigned char kBitmap" << id << "[] = {";
            for (size_t i = 0; i < bytes.size(); ++i)
                o << (i % 20 == 0 ? "\n    " : "") << static_cast<int>(static_cast<unsigned char>(bytes[i])) << ",";
            o << "\n};\n";
        }
        if (!m_bitmaps.empty()) {
            o << "const BitmapResource kBitmaps[] = {\n";
            for (const auto& [id, bytes] : m_bitmaps)
                o << "    {" << id << "u, kBitmap" << id << ", " << bytes.size() << "},\n";
            o << "};\n\n";
        }
    }

private:
    const Token& Peek() const { return m_tokens[m_i]; }
    const Token& Next() { const Token& t = m_tokens[m_i]; if (t.kind != Token::End) ++m_i; return t; }
    bool IsWord(const Token& t, const char* w) const { return t.kind == Token::Word && t.text == w; }
    bool IsPunct(const Token& t, const char* p) const { return t.kind == Token::Punct && t.text == p; }

    void Statement()
    {
        const Token& t = Next();
        if (IsWord(t, "#define")) {
            Define();
        } else if (IsWord(t, "STRINGTABLE")) {
            StringTable();
        } else if (IsWord(t, "LANGUAGE")) {
            Expression();
            Expect(",");
            Expression();
        } else if (IsPunct(t, "\n")) {
            // end of a preprocessor line
        } else if ((t.kind == Token::Number || t.kind == Token::Word) && Peek().kind == Token::Word) {
            const long long id = t.kind == Token::Number ? t.value : Lookup(t);
            const Token& kind = Next();
            if (kind.text == "DIALOG" || kind.text == "DIALOGEX")
                DialogStatement(t, id, kind.text == "DIALOGEX");
            else if (kind.text == "MENU" || kind.text == "MENUEX")
                MenuStatement(t, id, kind.text == "MENUEX");
            else if (kind.text == "ACCELERATORS")
                AcceleratorStatement(t, id);
            else if (kind.text == "BITMAP")
                BitmapStatement(t, id);
            else
                Fail(kind, "unsupported resource kind '" + kind.text + "'");
        } else {
            Fail(t, "unsupported statement '" + t.text + "'");
        }
    }

    void Define()
    {
        const Token& name = Next();
        if (name.kind != Token::Word)
            Fail(name, "#define needs a name");
        if (IsPunct(Peek(), "\n")) {
            Next();
            return;  // a guard macro without a value
        }
        m_defines[name.text] = Expression();
        while (!IsPunct(Peek(), "\n") && Peek().kind != Token::End)
            Next();
    }

    void Expect(const char* p)
    {
        const Token& t = Next();
        if (!IsPunct(t, p))
            Fail(t, std::string("expected '") + p + "'");
    }

    // Numbers, defined names, parentheses, + - | and unary ~ and -.
    long long Expression()
    {
        long long v = Term();
        while (IsPunct(Peek(), "+") || IsPunct(Peek(), "-") || IsPunct(Peek(), "|")) {
            const std::string op = Next().text;
            const long long r = Term();
            v = op == "+" ? v + r : op == "-" ? v - r : (v | r);
        }
        return v;
    }

    long long Term()
    {
        const Token& t = Next();
        if (t.kind == Token::Number)
            return t.value;
        if (IsPunct(t, "(")) {
            const long long v = Expression();
            Expect(")");
            return v;
        }
        if (IsPunct(t, "-"))
            return -Term();
        if (IsPunct(t, "~"))
            return ~Term();
        if (IsWord(t, "NOT"))
            return ~Term();
        if (t.kind == Token::Word) {
            const auto it = m_defines.find(t.text);
            if (it == m_defines.end())
                Fail(t, "unknown name '" + t.text + "'");
            return it->second;
        }
        Fail(t, "expected a number or a name");
    }


    long long Lookup(const Token& t)
    {
        const auto it = m_defines.find(t.text);
        if (it == m_defines.end())
            Fail(t, "unknown name '" + t.text + "'");
        return it->second;
    }

    // Style expressions: the default bits, each term ORed in, "NOT x" removes x.
    long long Style(long long value)
    {
        while (true) {
            if (IsWord(Peek(), "NOT")) {
                Next();
                value &= ~Term();
            } else {
                value |= Term();
            }
            if (!IsPunct(Peek(), "|"))
                return value;
            Next();
        }
    }

    bool Comma()
    {
        if (!IsPunct(Peek(), ","))
            return false;
        Next();
        return true;
    }

    std::string Text()
    {
        const Token& t = Next();
        if (t.kind != Token::String)
            Fail(t, "expected a quoted text");
        return ToCp1252(t);
    }

    void SkipMemoryOptions()
    {
        static const char* kOptions[] = {"DISCARDABLE", "MOVEABLE", "PURE", "PRELOAD", "LOADONCALL", "FIXED", "IMPURE"};
        while (Peek().kind == Token::Word) {
            bool option = false;
            for (const char* o : kOptions)
                option |= Peek().text == o;
            if (!option)
                return;
            Next();
        }
    }

    void DialogStatement(const Token& at, long long id, bool extended)
    {
        SkipMemoryOptions();
        Dialog d;
        d.style = 0x80880000LL;   // WS_POPUP | WS_BORDER | WS_SYSMENU when no STYLE is given
        d.x = Expression();
        Expect(",");
        d.y = Expression();
        Expect(",");
        d.cx = Expression();
        Expect(",");
        d.cy = Expression();
        if (extended && Comma())
            Expression();   // help id
        bool styled = false;
        while (!IsWord(Peek(), "BEGIN") && !IsPunct(Peek(), "{")) {
            const Token& opt = Next();
            if (IsWord(opt, "STYLE")) {
                d.style = Style(0);
                styled = true;
            } else if (IsWord(opt, "EXSTYLE")) {
                d.exStyle = Style(0);
            } else if (IsWord(opt, "CAPTION")) {
                d.caption = Text();
                if (!styled)
                    d.style |= 0x00C00000LL;
            } else if (IsWord(opt, "FONT")) {
                d.pointSize = Expression();
                Expect(",");
                d.face = Text();
                if (Comma())
                    d.weight = Expression();
                if (Comma())
                    d.italic = Expression();
                if (Comma())
                    Expression();   // character set
            } else if (IsWord(opt, "MENU")) {
                const Token& m = Next();
                d.menu = m.kind == Token::Number ? m.value : Lookup(m);
            } else if (IsWord(opt, "CLASS")) {
                d.className = Text();
            } else if (IsWord(opt, "LANGUAGE")) {
                Expression();
                Expect(",");
                Expression();
            } else if (IsWord(opt, "CHARACTERISTICS") || IsWord(opt, "VERSION")) {
                Expression();
            } else {
                Fail(opt, "unexpected '" + opt.text + "' in a dialog");
            }
        }
        Begin();
        while (!AtEnd())
            d.items.push_back(DialogControl(extended));
        if (id < 0 || id > 0xFFFF)
            Fail(at, "dialog id out of range");
        if (!m_dialogs.emplace(id, d).second)
            Fail(at, "dialog " + std::to_string(id) + " given twice");
    }

    struct ShortForm {
        const char* keyword;
        const char* className;
        long long style;
        bool hasText;
    };

    DialogItem DialogControl(bool extended)
    {
        static const ShortForm kForms[] = {
            {"LTEXT", "Static", 0x00020000LL | 0x0, true},        // SS_LEFT | WS_GROUP
            {"RTEXT", "Static", 0x00020000LL | 0x2, true},        // SS_RIGHT | WS_GROUP
            {"CTEXT", "Static", 0x00020000LL | 0x1, true},        // SS_CENTER | WS_GROUP
            {"ICON", "Static", 0x3, true},                        // SS_ICON
            {"PUSHBUTTON", "Button", 0x00010000LL | 0x0, true},    // WS_TABSTOP
            {"DEFPUSHBUTTON", "Button", 0x00010000LL | 0x1, true},
            {"PUSHBOX", "Button", 0x00010000LL | 0xA, true},
            {"CHECKBOX", "Button", 0x00010000LL | 0x2, true},
            {"AUTOCHECKBOX", "Button", 0x00010000LL | 0x3, true},
            {"STATE3", "Button", 0x00010000LL | 0x5, true},
            {"AUTO3STATE", "Button", 0x00010000LL | 0x6, true},
            {"RADIOBUTTON", "Button", 0x4, true},
            {"AUTORADIOBUTTON", "Button", 0x9, true},
            {"GROUPBOX", "Button", 0x7, true},
            {"EDITTEXT", "Edit", 0x00010000LL | 0x00800000LL, false},   // WS_TABSTOP | WS_BORDER
            {"COMBOBOX", "ComboBox", 0x00010000LL | 0x1, false},        // WS_TABSTOP | CBS_SIMPLE
            {"LISTBOX", "ListBox", 0x00800000LL | 0x1, false},          // WS_BORDER | LBS_NOTIFY
            {"SCROLLBAR", "ScrollBar", 0x0, false},
        };
        const long long kChildVisible = 0x50000000LL;   // WS_CHILD | WS_VISIBLE
        const Token& kw = Next();
        DialogItem item;
        if (IsWord(kw, "CONTROL")) {
            item.text = ControlText();
            Expect(",");
            item.id = Expression();
            Expect(",");
            item.className = ClassName();
            Expect(",");
            item.style = Style(kChildVisible);
            Expect(",");
            Position(item);
            if (Comma())
                item.exStyle = Style(0);
            if (extended && Comma())
                Expression();   // help id
            return item;
        }
        const ShortForm* form = nullptr;
        for (const ShortForm& f : kForms)
            if (kw.kind == Token::Word && kw.text == f.keyword)
                form = &f;
        if (!form)
            Fail(kw, "unsupported control '" + kw.text + "'");
        item.className = form->className;
        if (form->hasText) {
            item.text = ControlText();
            Expect(",");
        }
        item.id = Expression();
        Expect(",");
        item.style = kChildVisible | form->style;
        Position(item);
        if (Comma()) {
            // A combo box's kind is one value of the low two bits: the
            // CBS_SIMPLE default stands only when the style names no kind.
            const bool combo = item.className == "ComboBox";
            item.style = Style(combo ? item.style & ~0x3LL : item.style);
            if (combo && (item.style & 0x3) == 0)
                item.style |= form->style & 0x3;
        }
        if (Comma())
            item.exStyle = Style(0);
        if (extended && Comma())
            Expression();
        return item;
    }

    void Position(DialogItem& item)
    {
        item.x = Expression();
        Expect(",");
        item.y = Expression();
        Expect(",");
        item.cx = Expression();
        Expect(",");
        item.cy = Expression();
    }

    // A caption, or a resource id (bitmap and icon statics), kept as "#id".
    std::string ControlText()
    {
        if (Peek().kind == Token::String)
            return Text();
        return "#" + std::to_string(Expression());
    }

    std::string ClassName()
    {
        const Token& t = Next();
        if (t.kind == Token::String)
            return ToCp1252(t);
        static const std::map<std::string, std::string> kNames = {
            {"BUTTON", "Button"}, {"STATIC", "Static"}, {"EDIT", "Edit"}, {"COMBOBOX", "ComboBox"},
            {"LISTBOX", "ListBox"}, {"SCROLLBAR", "ScrollBar"}};
        const auto it = kNames.find(t.text);
        if (it == kNames.end())
            Fail(t, "unknown window class '" + t.text + "'");
        return it->second;
    }

    void MenuStatement(const Token& at, long long id, bool extended)
    {
        SkipMemoryOptions();
        while (!IsWord(Peek(), "BEGIN") && !IsPunct(Peek(), "{"))
            Next();
        std::vector<MenuItem> items;
        MenuBody(items, 0, extended);
        if (!m_menus.emplace(id, items).second)
            Fail(at, "menu " + std::to_string(id) + " given twice");
    }

    void MenuBody(std::vector<MenuItem>& items, int depth, bool extended)
    {
        static const std::map<std::string, long long> kOptions = {
            {"GRAYED", 0x1}, {"INACTIVE", 0x2}, {"CHECKED", 0x8}, {"MENUBARBREAK", 0x20},
            {"MENUBREAK", 0x40}, {"HELP", 0x4000}};
        Begin();
        while (!AtEnd()) {
            const Token& kw = Next();
            MenuItem item;
            item.depth = depth;
            if (IsWord(kw, "MENUITEM") && IsWord(Peek(), "SEPARATOR")) {
                Next();
                item.flags = 0x800;   // MF_SEPARATOR
                items.push_back(item);
                continue;
            }
            const bool popup = IsWord(kw, "POPUP");
            if (!popup && !IsWord(kw, "MENUITEM"))
                Fail(kw, "expected MENUITEM or POPUP");
            item.text = Text();
            if (popup)
                item.flags |= 0x10;   // MF_POPUP
            if (extended) {
                // MENUEX: text [, id [, type [, state [, help id]]]]
                if (Comma() && !IsPunct(Peek(), ","))
                    item.id = Expression();
                if (Comma() && !IsPunct(Peek(), ","))
                    item.flags |= Expression();
                if (Comma() && !IsPunct(Peek(), ","))
                    item.flags |= Expression();
                if (Comma())
                    Expression();
            } else {
                if (!popup) {
                    Expect(",");
                    item.id = Expression();
                }
                while (Comma()) {
                    const Token& o = Next();
                    const auto it = kOptions.find(o.text);
                    if (it == kOptions.end())
                        Fail(o, "unknown menu option '" + o.text + "'");
                    item.flags |= it->second;
                }
            }
            items.push_back(item);
            if (popup)
                MenuBody(items, depth + 1, extended);
        }
    }

    void AcceleratorStatement(const Token& at, long long id)
    {
        SkipMemoryOptions();
        Begin();
        std::vector<Accel> table;
        while (!AtEnd()) {
            Accel a;
            const Token& key = Peek();
            bool ascii = false;
            if (key.kind == Token::String) {
                Next();
                const std::string k = ToCp1252(key);
                if (k.size() == 2 && k[0] == '^')
                    a.key = (k[1] & 0x1F);   // control character
                else if (k.size() == 1)
                    a.key = static_cast<unsigned char>(k[0]);
                else
                    Fail(key, "an accelerator key is one character");
                ascii = true;
            } else {
                a.key = Expression();
            }
            Expect(",");
            a.cmd = Expression();
            while (Comma()) {
                const Token& o = Next();
                if (o.text == "VIRTKEY") a.fVirt |= 0x1;
                else if (o.text == "NOINVERT") a.fVirt |= 0x2;
                else if (o.text == "SHIFT") a.fVirt |= 0x4;
                else if (o.text == "CONTROL") a.fVirt |= 0x8;
                else if (o.text == "ALT") a.fVirt |= 0x10;
                else if (o.text == "ASCII") {}
                else Fail(o, "unknown accelerator option '" + o.text + "'");
            }
            // A letter given as text with VIRTKEY names the key: upper case.
            if (ascii && (a.fVirt & 0x1) && a.key >= 'a' && a.key <= 'z')
                a.key -= 32;
            table.push_back(a);
        }
        if (!m_accels.emplace(id, table).second)
            Fail(at, "accelerator table " + std::to_string(id) + " given twice");
    }

    void BitmapStatement(const Token& at, long long id)
    {
        SkipMemoryOptions();
        const Token& file = Next();
        if (file.kind != Token::String)
            Fail(file, "expected the bitmap's file name");
        const std::string path = m_baseDir + file.text;
        std::ifstream in(path, std::ios::binary);
        if (!in)
            Fail(file, "cannot read " + path);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        if (!m_bitmaps.emplace(id, bytes.str()).second)
            Fail(at, "bitmap " + std::to_string(id) + " given twice");
    }

    void Begin()
    {
        const Token& t = Next();
        if (!IsWord(t, "BEGIN") && !IsPunct(t, "{"))
            Fail(t, "expected BEGIN");
    }

    bool AtEnd()
    {
        if (IsWord(Peek(), "END") || IsPunct(Peek(), "}")) {
            Next();
            return true;
        }
        if (Peek().kind == Token::End)
            Fail(Peek(), "missing END");
        return false;
    }

    void StringTable()
    {
        // Options between the keyword and BEGIN (LANGUAGE, memory flags) are ignored.
        while (!IsWord(Peek(), "BEGIN") && !IsPunct(Peek(), "{"))
            Next();
        Begin();
        while (!AtEnd()) {
            const Token& at = Peek();
            const long long id = Expression();
            if (IsPunct(Peek(), ","))
                Next();
            const Token& text = Next();
            if (text.kind != Token::String)
                Fail(text, "expected a quoted text");
            if (id < 0 || id > 0xFFFFFFFFLL)
                Fail(at, "id out of range");
            if (!m_strings.emplace(static_cast<unsigned>(id), ToCp1252(text)).second)
                Fail(at, "string id " + std::to_string(id) + " given twice");
        }
    }

    static std::string ToCp1252(const Token& t)
    {
        std::string out;
        for (size_t i = 0; i < t.text.size();) {
            if (t.text[i] == '\x01' && i + 1 < t.text.size()) {
                out += t.text[i + 1];
                i += 2;
                continue;
            }
            size_t j = i;
            while (j < t.text.size() && t.text[j] != '\x01')
                ++j;
            const std::string part = t.text.substr(i, j - i);
            if (!IsValidUtf8(part))
                Fail(t, "text is not UTF-8");
            const std::string conv = Utf8ToCp1252(part, '\x7F');
            if (conv.find('\x7F') != std::string::npos)
                Fail(t, "text holds a character outside Windows-1252");
            out += conv;
            i = j;
        }
        return out;
    }

    static std::string CLiteral(const std::string& s)
    {
        std::string out = "\"";
        bool lastHex = false;
        for (unsigned char c : s) {
            const bool printable = c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?';
            if (printable && !(lastHex && std::isxdigit(c))) {
                out += static_cast<char>(c);
                lastHex = false;
            } else {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\x%02X", c);
                out += buf;
                lastHex = true;
            }
        }
        return out + "\"";
    }

    std::vector<Token> m_tokens;
    size_t m_i = 0;
    std::map<std::string, long long> m_defines;
    std::map<unsigned, std::string> m_strings;
    std::map<long long, Dialog> m_dialogs;
    std::map<long long, std::vector<MenuItem>> m_menus;
    std::map<long long, std::vector<Accel>> m_accels;
    std::map<long long, std::string> m_bitmaps;
    std::string m_baseDir;
};

} // namespace

int main(int argc, char** argv)
{
    std::string outPath, symbol = "g_resources";
    bool registerTable = false;
    std::vector<std::string> headers, scripts;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-o" && i + 1 < argc)
            outPath = argv[++i];
        else if (a == "--symbol" && i + 1 < argc)
            symbol = argv[++i];
        else if (a == "--header" && i + 1 < argc)
            headers.push_back(argv[++i]);
        else if (a == "--register")
            registerTable = true;
        else
            scripts.push_back(a);
    }
    if (outPath.empty() || scripts.empty()) {
        std::cerr << "usage: rcc -o out.cpp --symbol NAME [--register] [--header ids.h ...] script.rc ...\n";
        return 2;
    }
    Compiler c;
    for (const auto& h : headers)
        c.Add(Lexer(ReadFile(h), h).Run());
    std::string name;
    for (const auto& s : scripts) {
        const size_t dirEnd = s.find_last_of('/');
        c.SetBaseDir(dirEnd == std::string::npos ? std::string() : s.substr(0, dirEnd + 1));
        c.Add(Lexer(ReadFile(s), s).Run());
        const size_t slash = s.find_last_of('/');
        name += (name.empty() ? "" : " ") + s.substr(slash == std::string::npos ? 0 : slash + 1);
    }
    c.Write(outPath, symbol, name, registerTable);
    return 0;
}

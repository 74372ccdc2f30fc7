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

class Compiler {
public:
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
        o << "};\n\n} // namespace\n\n";
        o << "extern const ResourceTable " << symbol << ";\n";
        o << "const ResourceTable " << symbol << " = {\"" << name << "\", kStrings, "
          << m_strings.size() << "};\n";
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
        c.Add(Lexer(ReadFile(s), s).Run());
        const size_t slash = s.find_last_of('/');
        name += (name.empty() ? "" : " ") + s.substr(slash == std::string::npos ? 0 : slash + 1);
    }
    c.Write(outPath, symbol, name, registerTable);
    return 0;
}

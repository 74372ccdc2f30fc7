#include "banking/CsvLayout.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "banking/CsvImportDef.h"
#include "foundation/CodePage.h"
#include "foundation/FileSystem.h"
#include "foundation/TokenList.h"
#include "platform/Cp1252.h"

namespace {

// Whether bytes given in pieces are UTF-8 text: every sequence well-formed
// (one cut by a piece's end is looked at with the next), some of them
// beyond ASCII.
class CUtf8Textpruefung {
public:
    void Add(const char* data, size_t size)
    {
        if (!m_valid)
            return;
        m_rest.append(data, size);
        const auto* bytes = reinterpret_cast<const unsigned char*>(m_rest.data());
        const size_t n = m_rest.size();
        size_t i = 0;
        for (;;) {
            while (i < n && bytes[i] < 0x80)
                ++i;
            if (i == n)
                break;
            char32_t cp = 0;
            const size_t length = DecodeUtf8(m_rest, i, cp);
            if (length == 0) {
                if (m_rest.size() - i < 4)
                    break;   // perhaps cut: looked at with the next piece
                m_valid = false;
                return;
            }
            m_beyondAscii = true;
            i += length;
        }
        m_rest.erase(0, i);
    }
    bool IsValid() const { return m_valid; }
    /// At the end of the bytes: a sequence still cut counts as malformed.
    bool IsUtf8() const { return m_valid && m_beyondAscii && m_rest.empty(); }

private:
    std::string m_rest;   // what is given and not looked at yet
    bool m_valid = true;
    bool m_beyondAscii = false;
};

}  // namespace

bool CTextZeilenLeser::Open(const char* path, int zeichensatz)
{
    m_zeilen = 0;
    m_bytes = 0;
    m_zeilenGesamt = -1;
    m_quotes = false;
    m_pos = m_ende = 0;
    m_zeichensatz = zeichensatz;
    m_markiert = false;
    m_mark = m_gekuerzt = 0;
    m_utf16 = m_utf8Mark = m_erkennen = m_utf8 = false;
    m_lesend = m_roh = false;
    if (!m_datei.Open(path))
        return false;
    m_puffer.resize(size_t(1) << 16);
    return true;
}

bool CTextZeilenLeser::Fill()
{
    m_pos = 0;
    m_ende = m_datei.Read(m_puffer.data(), m_puffer.size());
    return m_ende > 0;
}

void CTextZeilenLeser::TakeMark()
{
    const auto* b = reinterpret_cast<const unsigned char*>(m_puffer.data());
    if (m_ende >= 2 && b[0] == 0xFF && b[1] == 0xFE)
        m_mark = 2;
    else if (m_ende >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
        m_mark = 3;
    else
        m_mark = 0;
    m_gekuerzt = GekuerzteUtf8Marke(std::string_view(m_puffer.data(), m_ende));
    // An account that says UTF-8 reads UTF-8 after any mark: counted so too.
    const bool utf8 = m_zeichensatz == CsvImportDef::ZEICHENSATZ_UTF8;
    m_utf16 = m_mark == 2 && !utf8;
    m_utf8Mark = m_mark == 3 || utf8;
    m_erkennen = m_mark == 0 && !utf8;
    m_markiert = true;
}

int64_t CTextZeilenLeser::CountZeilen(int64_t grenze)
{
    if (m_zeilenGesamt >= 0)
        return m_zeilenGesamt;
    // Lines end where ReadLine ends them: at LF, in UTF-16 at the unit LF;
    // a last line needs no end.
    m_datei.Rewind();
    CUtf8Textpruefung pruefung;
    int64_t zeilen = 0;
    bool offen = false;   // bytes (units) after the last line end
    int halb = -1;        // UTF-16: the low byte of a unit cut by the piece's end
    uint64_t pos = 0;
    while (zeilen <= grenze && Fill()) {
        if (!m_markiert)
            TakeMark();
        const char* const chunk = m_puffer.data();
        const size_t n = m_ende;
        if (m_erkennen)
            pruefung.Add(chunk, n);
        const size_t from = pos < m_mark ? std::min<size_t>(n, m_mark - pos) : 0;
        pos += n;
        // In UTF-16 a unit of another character may hold the byte: looked
        // at as a quote too, which only costs a closer look at the records.
        if (!m_quotes)
            m_quotes = std::memchr(chunk + from, '"', n - from) != nullptr;
        if (!m_utf16) {
            const char* const end = chunk + n;
            for (const char* p = chunk + from;
                 (p = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)))) != nullptr; ++p)
                ++zeilen;
            offen = from < n ? chunk[n - 1] != '\n' : offen;
            continue;
        }
        for (size_t i = from; i < n; ++i) {
            if (halb < 0) {
                halb = static_cast<unsigned char>(chunk[i]);
                continue;
            }
            const bool ende = halb == '\n' && chunk[i] == 0;
            zeilen += ende;
            offen = !ende;
            halb = -1;
        }
    }
    m_pos = m_ende = 0;
    zeilen += offen;
    // A count stopped beyond the limit has not seen the whole file: its
    // encoding is told when the first line is read.
    if (m_erkennen && zeilen <= grenze && !m_datei.HasError()) {
        m_utf8 = pruefung.IsUtf8();
        m_erkennen = false;
    }
    return m_zeilenGesamt = zeilen;
}

void CTextZeilenLeser::BeginLines()
{
    m_lesend = true;
    m_datei.Rewind();
    Fill();
    if (!m_markiert)
        TakeMark();
    if (m_erkennen && !m_roh) {
        // Banks and spreadsheets write UTF-8 without a mark as often as the
        // code page: its letters would read as two characters each. The
        // whole file tells, before its first line is handed out.
        CUtf8Textpruefung pruefung;
        do
            pruefung.Add(m_puffer.data(), m_ende);
        while (pruefung.IsValid() && Fill());
        m_utf8 = pruefung.IsUtf8() && !m_datei.HasError();
        m_erkennen = false;
        m_datei.Rewind();
        Fill();
    }
    m_pos = std::min(m_mark, m_ende);
}

bool CTextZeilenLeser::ReadBytes(std::string& line)
{
    line.clear();
    bool any = false;
    for (;;) {
        if (m_pos == m_ende && !Fill())
            return any;
        any = true;
        const char* const begin = m_puffer.data() + m_pos;
        const char* const end = m_puffer.data() + m_ende;
        const char* const lf = static_cast<const char*>(std::memchr(begin, '\n', size_t(end - begin)));
        const char* const stop = lf ? lf : end;
        const size_t platz = kMaxCsvLineBytes - std::min(kMaxCsvLineBytes, line.size());
        line.append(begin, std::min(platz, size_t(stop - begin)));
        m_pos = size_t(stop - m_puffer.data()) + (lf ? 1 : 0);
        if (lf)
            return true;
    }
}

bool CTextZeilenLeser::ReadUnits(std::u16string& line)
{
    line.clear();
    bool any = false;
    int low = -1;   // a unit's first byte: the piece may end after it
    for (;;) {
        if (m_pos == m_ende && !Fill())
            return any;   // an odd last byte is no unit
        const unsigned char b = static_cast<unsigned char>(m_puffer[m_pos++]);
        if (low < 0) {
            low = b;
            continue;
        }
        const auto unit = static_cast<char16_t>(low | (b << 8));
        low = -1;
        any = true;
        if (unit == u'\n')
            return true;
        if (line.size() * 2 < kMaxCsvLineBytes)
            line += unit;
    }
}

void CTextZeilenLeser::Rewind()
{
    m_lesend = false;
    m_roh = false;
    m_pos = m_ende = 0;
    m_zeilen = 0;
    m_bytes = 0;
}

bool CTextZeilenLeser::ReadLine(CString& line)
{
    if (!m_lesend)
        BeginLines();
    // Whole: a NUL byte of a damaged file ends neither the line nor a field.
    if (m_utf16) {
        if (!ReadUnits(m_units))
            return false;
        line = WideLineToAnsi(m_units);
        line.Remove('\r');
    } else {
        if (!ReadBytes(m_zeile))
            return false;
        // CR LF ends nearly every line: its CR goes without a look at the
        // rest, which seldom holds another.
        if (!m_zeile.empty() && m_zeile.back() == '\r')
            m_zeile.pop_back();
        if (m_zeile.find('\r') != std::string::npos)
            std::erase(m_zeile, '\r');
        if ((m_utf8Mark || m_utf8) && !m_roh) {
            line = Utf8LineToAnsi(m_zeile);
        } else {
            line.Empty();   // its room is kept for the line
            line.Append(m_zeile.data(), int(m_zeile.size()));
        }
    }
    ++m_zeilen;
    m_bytes += uint64_t(line.GetLength());
    return true;
}

namespace {

// A cell of a record as ReadCsvZelle finds it.
struct CsvZelle {
    size_t ende = 0;            // the separator that ends it, or the record's end
    bool zitiert = false;       // quoted: its text lies from von to bis
    bool offen = false;         // quoted, and the record does not close it
    bool danach = false;        // quoted, and more than blanks after its closing quote
    size_t von = 0, bis = 0;    // its opening and closing quote (bis: the end when open)
};

// Reads the cell of \p text that begins at \p pos as a CSV file writes it
// (SplitCsvZellen); its text goes to \p out when given.
CsvZelle ReadCsvZelle(std::string_view text, size_t pos, char trenner, std::string* out)
{
    CsvZelle z;
    const size_t n = text.size();
    size_t i = pos;
    while (i < n && text[i] == ' ' && trenner != ' ')
        ++i;
    if (i == n || text[i] != '"') {
        const size_t sep = text.find(trenner, pos);
        z.ende = sep == std::string_view::npos ? n : sep;
        if (out) {
            std::string_view t = text.substr(pos, z.ende - pos);
            if (t.size() >= 2 && t.front() == '\'' && t.back() == '\'')
                t = t.substr(1, t.size() - 2);
            out->assign(t);
        }
        return z;
    }
    z.zitiert = true;
    z.von = i;
    if (out)
        out->clear();
    for (++i;;) {
        const size_t q = text.find('"', i);
        if (q == std::string_view::npos) {
            if (out)
                out->append(text.substr(i));
            z.offen = true;
            z.bis = z.ende = n;
            return z;
        }
        if (out)
            out->append(text.substr(i, q - i));
        if (q + 1 < n && text[q + 1] == '"') {
            if (out)
                *out += '"';
            i = q + 2;
            continue;
        }
        z.bis = q;
        i = q + 1;
        break;
    }
    const size_t sep = text.find(trenner, i);
    z.ende = sep == std::string_view::npos ? n : sep;
    const std::string_view rest = text.substr(i, z.ende - i);
    z.danach = rest.find_first_not_of(" \t") != std::string_view::npos;
    if (out)
        out->append(rest);
    return z;
}

}  // namespace

char CsvTrenner(const char* feldtrenner)
{
    return feldtrenner && *feldtrenner ? *feldtrenner : '\t';
}

int SplitCsvZellen(const CString& satz, char trenner, CTokenList& zellen)
{
    std::vector<CString>& tokens = zellen.m_tokens.vec();
    tokens.clear();
    const std::string_view text = satz.view();
    // Every record of a file is split: the room is kept for the next.
    static thread_local std::string zelle;
    for (size_t pos = 0;;) {
        const CsvZelle z = ReadCsvZelle(text, pos, trenner, &zelle);
        tokens.emplace_back(std::string_view(zelle));
        if (z.ende >= text.size())
            break;
        pos = z.ende + 1;
    }
    zellen.m_count = int(tokens.size());
    return zellen.m_count;
}

bool IsLeererSatz(const CTokenList& zellen)
{
    // Every record is looked at: its cells are not copied.
    for (int i = 0; i < zellen.GetCount(); ++i)
        if (zellen.m_tokens[i].view().find_first_not_of(" \t\r\n\v\f") != std::string_view::npos)
            return false;
    return true;
}

int SplitCsvZellen(const CString& satz, const char* feldtrenner, CTokenList& zellen)
{
    return SplitCsvZellen(satz, CsvTrenner(feldtrenner), zellen);
}

bool SplitCsvKopf(const CStringArray& lines, int kopfzeilen, const char* feldtrenner, CTokenList& zellen)
{
    if (kopfzeilen < 1 || kopfzeilen > lines.GetSize())
        return false;
    SplitCsvZellen(lines.GetAt(kopfzeilen - 1), feldtrenner, zellen);
    return true;
}

CsvSatzStand GetCsvSatzStand(std::string_view text, char trenner)
{
    for (size_t pos = 0;;) {
        const CsvZelle z = ReadCsvZelle(text, pos, trenner, nullptr);
        if (z.offen)
            return CsvSatzStand::Offen;
        // A cell of several lines ends at its closing quote: what follows
        // it is no cell's end, and the lines no record.
        if (z.zitiert && z.danach && text.substr(z.von, z.bis - z.von).find('\n') != std::string_view::npos)
            return CsvSatzStand::Falsch;
        if (z.ende >= text.size())
            return CsvSatzStand::Ganz;
        pos = z.ende + 1;
    }
}

bool CCsvSatzLeser::NextLine(CString& line)
{
    if (!m_nochmal.empty()) {
        line = std::move(m_nochmal.front());
        m_nochmal.pop_front();
    } else {
        if (m_liste) {
            if (m_listePos >= m_liste->GetSize())
                return false;
            line = m_liste->GetAt(m_listePos++);
        } else if (!m_datei->ReadLine(line)) {
            return false;
        }
        // Read for the first time: a line read again is kept already.
        if (m_merken)
            m_gemerkt.push_back(line);
    }
    ++m_naechste;
    return true;
}

void CCsvSatzLeser::Merken()
{
    m_merken = true;
    m_gemerktAb = m_naechste;
    m_gemerkt.clear();
    m_anfaenge.clear();
}

void CCsvSatzLeser::Zurueck(int zeile)
{
    const int ende = m_gemerktAb + int(m_gemerkt.size());   // the number of the next line not read yet
    zeile = std::clamp(zeile, m_gemerktAb, ende);
    m_saetze -= int(std::count_if(m_anfaenge.begin(), m_anfaenge.end(), [zeile](int a) { return a >= zeile; }));
    m_nochmal.clear();
    for (size_t i = size_t(zeile - m_gemerktAb); i < m_gemerkt.size(); ++i)
        m_nochmal.push_back(std::move(m_gemerkt[i]));
    m_naechste = zeile;
    m_merken = false;
    m_gemerkt = std::vector<CString>();
    m_anfaenge = std::vector<int>();
    m_teile.clear();
}

bool CCsvSatzLeser::ReadZeile(CString& line)
{
    m_teile.clear();
    m_offen = false;
    m_anzahl = 1;
    m_erste = m_naechste;
    if (!NextLine(line))
        return false;
    ++m_saetze;
    if (m_merken)
        m_anfaenge.push_back(m_erste);
    return true;
}

bool CCsvSatzLeser::ReadSatz(CString& satz)
{
    if (!ReadZeile(satz))
        return false;
    // Without a quote the line is a record of its own, as nearly every
    // line is.
    if (satz.view().find('"') == std::string_view::npos ||
        GetCsvSatzStand(satz.view(), m_trenner) != CsvSatzStand::Offen)
        return true;
    std::string ganz = satz.str();
    m_teile.push_back(satz);
    CString line;
    while (int(m_teile.size()) < kMaxSatzZeilen && NextLine(line)) {
        ganz += "\r\n";
        ganz += line.view();
        m_teile.push_back(std::move(line));
        const CsvSatzStand stand = GetCsvSatzStand(ganz, m_trenner);
        if (stand == CsvSatzStand::Offen)
            continue;
        if (stand == CsvSatzStand::Falsch)
            break;
        satz = CString(std::move(ganz));
        m_anzahl = int(m_teile.size());
        return true;
    }
    Verwerfen(satz);
    return true;
}

void CCsvSatzLeser::Verwerfen(CString& satz)
{
    m_offen = true;
    if (m_teile.empty())
        return;
    for (size_t i = m_teile.size(); i-- > 1;)
        m_nochmal.push_front(std::move(m_teile[i]));
    m_naechste -= int(m_teile.size()) - 1;
    satz = std::move(m_teile.front());
    m_teile.clear();
    m_anzahl = 1;
}

bool ReadTextLines(CStringArray& lines, const char* path, int zeichensatz, int maxZeilen, uint64_t maxBytes)
{
    lines.RemoveAll();
    CTextZeilenLeser leser;
    if (!leser.Open(path, zeichensatz))
        return false;
    CString line;
    while (leser.GetZeilen() < maxZeilen && leser.GetBytes() < maxBytes && leser.ReadLine(line))
        lines.Add(line);
    return true;
}

size_t GekuerzteUtf8Marke(std::string_view anfang)
{
    if (anfang.starts_with("\xEF\xBB\xBF"))
        return 0;
    const size_t n = anfang.starts_with("\xEF\xBB") ? 2 : anfang.starts_with("\xEF") ? 1 : 0;
    if (n == 0 || n == anfang.size())
        return n;
    const auto weiter = static_cast<unsigned char>(anfang[n]);
    return weiter >= 0x80 && weiter <= 0xBF ? 0 : n;
}

size_t ReadGekuerzteUtf8Marke(const char* path)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(ToFsPath(path).c_str(), "rb"), &std::fclose);
    if (!file)
        return 0;
    char anfang[3];
    const size_t n = std::fread(anfang, 1, sizeof anfang, file.get());
    return GekuerzteUtf8Marke(std::string_view(anfang, n));
}

bool IsUtf8TextFile(const char* path)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(ToFsPath(path).c_str(), "rb"), &std::fclose);
    if (!file)
        return false;
    CUtf8Textpruefung pruefung;
    char chunk[1 << 16];
    bool first = true;
    size_t n;
    while (pruefung.IsValid() && (n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
        if (first && n >= 3 && std::memcmp(chunk, "\xEF\xBB\xBF", 3) == 0)
            return true;
        first = false;
        pruefung.Add(chunk, n);
    }
    return pruefung.IsUtf8();
}

int CountSeparators(const char* line, const char* text)
{
    if (!line || !text || !*text)
        return 0;
    int n = 0;
    for (const char* p = std::strstr(line, text); p; p = std::strstr(p + 1, text))
        ++n;
    return n;
}

int CountCsvColumns(const CStringArray& lines, const char* separator)
{
    int most = 0;
    const char trenner = CsvTrenner(separator);
    CCsvSatzLeser saetze(lines, trenner);
    CTokenList fields;
    CString satz;
    while (saetze.ReadSatz(satz))
        most = std::max(most, SplitCsvZellen(satz, trenner, fields));
    return most;
}

bool GuessCsvLayout(const CStringArray& lines, CString& separator, int& kopfzeilen, int& spaltenzahl)
{
    separator = "\t";
    kopfzeilen = 0;
    spaltenzahl = 0;
    if (lines.GetSize() == 0)
        return false;
    CString candidate;
    separator.Empty();
    const int examined = std::min(lines.GetSize(), 15);
    int decided = -1;
    for (int k = 0; k < examined && separator.IsEmpty(); ++k) {
        const CString& line = lines.GetAt(k);
        const int s = CountSeparators(line, ";");
        const int q = CountSeparators(line, "\",\"");
        const int t = CountSeparators(line, "\t");
        if (candidate.IsEmpty()) {
            if (t > s && t > q)
                candidate = "\t";
            else if (s > t && s > q)
                candidate = ";";
            else if (q > t && q > s)
                candidate = ",";
        }
        if (t >= 3)
            separator = "\t";
        else if (s > 2)
            separator = ";";
        else if (q > 2)
            separator = ",";
        if (separator.IsEmpty())
            continue;
        // A separator stands only on a line of at least four filled fields.
        CTokenList fields;
        SplitCsvZellen(line, separator, fields);
        int filled = 0;
        for (int i = 0; i < fields.GetCount(); ++i) {
            CString f = fields.GetAt(i);
            if (!f.Trim().IsEmpty())
                ++filled;
        }
        if (filled >= 4)
            decided = k;
        else
            separator.Empty();
    }
    if (decided >= 0)
        kopfzeilen = decided + 1;
    else
        separator = candidate;
    if (!separator.IsEmpty())
        spaltenzahl = CountCsvColumns(lines, separator);
    return !separator.IsEmpty();
}

// The readings of earlier versions, read again from a statement's bytes: a
// line that begins like a field cut the details above it, a cut tag was
// text of the field above or the tag the two lines make, pages were joined
// with a line end; each gives the turnover at the place of today's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fints/Mt940Frueher.h"
#include "fints/Mt940Parser.h"

namespace {

const std::string kKopf = ":20:STARTUMSE\r\n:25:10099901/0001234567\r\n:28C:00101/001\r\n:60F:C251130EUR1500,00\r\n";
const std::string kEnde = ":62F:C251204EUR2738,63\r\n-\r\n";
const std::string kErster = ":61:2512011201CR1250,00NMSCNONREF\r\n";
const std::string kZweiter = ":61:2512041204DR11,37NMSCNONREF\r\n";

/// Each turnover of today's reading of \p bytes as \p lesart read it:
/// "name|purpose", "-" where it made none.
std::vector<std::string> Lies(const std::string& bytes, Mt940Lesart lesart, const std::vector<size_t>& seiten = {})
{
    CMt940Parser parser;
    std::vector<Mt940Satz> saetze;
    parser.Parse(bytes, saetze);
    EXPECT_EQ(parser.GetFehler(), CMt940Parser::FEHLER_KEINER) << parser.GetFehlerMeldung().str();
    std::vector<Mt940Stelle> gesucht;
    for (size_t j = 0; j < saetze.size(); ++j)
        if (saetze[j].m_kind == Mt940Satz::KIND_UMSATZ)
            gesucht.push_back({saetze[j].m_at, j + 1 < saetze.size() ? saetze[j + 1].m_at : std::string::npos});
    std::vector<std::string> out(gesucht.size(), "-");
    LiesMt940Frueher(bytes, seiten, lesart, gesucht, [&](size_t k, const Mt940Satz& s) {
        EXPECT_EQ(out[k], "-") << "read twice";
        out[k] = (s.m_payerName + "|" + s.m_purpose).str();
    });
    return out;
}

}  // namespace

TEST(Mt940Frueher, EachReadingReadsAsTheEarlierVersionsDid)
{
    // A purpose a line end wraps before a time's colon.
    const std::string zeit = kKopf + kErster + ":86:166?20SVWZ+Kunde?32Kunde Nord\r\n" + kZweiter +
                             ":86:106?20SVWZ+Kiosk 2025-12-04T16\r\n:26:37 Folgenr. 007?32Kiosk\r\n" + kEnde;
    // The second turnover's tag cut (":6" and "1:..."), and the details' (":" and "86:...").
    const std::string umsatzGeteilt = kKopf + kErster + ":86:166?20SVWZ+Kunde?32Kunde Nord\r\n:6\r\n1:2512041204DR11,37NMSCNONREF\r\n:86:106?20SVWZ+Kiosk?32Kiosk\r\n" + kEnde;
    const std::string detailsGeteilt = kKopf + kErster + ":86:166?20SVWZ+Kunde?32Kunde Nord\r\n" + kZweiter +
                                       ":\r\n86:106?20SVWZ+Kiosk?32Kiosk\r\n" + kEnde;
    const std::string ganz = kKopf + kErster + ":86:166?20SVWZ+Kunde?32Kunde Nord\r\n" + kZweiter +
                             ":86:106?20SVWZ+Kiosk 2025-12-04T16:21:00 KFN 1?32Kiosk\r\n" + kEnde;
    const std::string kunde = "Kunde Nord|SVWZ+Kunde";
    const std::string kiosk = "Kiosk|SVWZ+Kiosk";
    const std::string kioskZeit = "Kiosk|SVWZ+Kiosk 2025-12-04T16:21:00 KFN 1";
    const std::string angehaengt = "Kunde Nord:61:2512041204DR11,37NMSCNONREF|SVWZ+Kunde";
    const auto vor = [](const std::string& text, const std::string& mark) { return std::vector{text.find(mark)}; };
    struct Case {
        const char* what;
        std::string bytes;
        Mt940Lesart lesart;
        std::vector<size_t> seiten;
        std::vector<std::string> want;
    };
    const Case kCases[] = {
        {"time, lines", zeit, Mt940Lesart::Zeilen, {}, {kunde, "|SVWZ+Kiosk 2025-12-04T16"}},
        {"time, cut tags", zeit, Mt940Lesart::Schnitte, {}, {kunde, "|SVWZ+Kiosk 2025-12-04T16"}},
        {"turnover's tag cut, lines", umsatzGeteilt, Mt940Lesart::Zeilen, {}, {angehaengt, "-"}},
        {"turnover's tag cut, cut tags", umsatzGeteilt, Mt940Lesart::Schnitte, {}, {kunde, kiosk}},
        {"details' tag cut, lines", detailsGeteilt, Mt940Lesart::Zeilen, {}, {kunde, "|"}},
        {"details' tag cut, cut tags", detailsGeteilt, Mt940Lesart::Schnitte, {}, {kunde, kiosk}},
        {"whole, lines", ganz, Mt940Lesart::Zeilen, {}, {kunde, kioskZeit}},
        {"whole, run on wherever a line end cut the tag below", ganz, Mt940Lesart::Weiter, {}, {angehaengt, "-"}},
        // Pages joined with a line end: everywhere, or only before a field.
        {"page inside the details' tag, every join", ganz, Mt940Lesart::ZeilenFugen, vor(ganz, "86:106"),
         {kunde, "|"}},
        {"page inside the details' tag, joins before a field", ganz, Mt940Lesart::SchnitteFugen,
         vor(ganz, "86:106"), {kunde, kioskZeit}},
        {"page before a time's colon, every join", ganz, Mt940Lesart::ZeilenFugen, vor(ganz, ":21:00"),
         {kunde, "|SVWZ+Kiosk 2025-12-04T16"}},
        {"page before a time's colon, joins before a field", ganz, Mt940Lesart::SchnitteFugen, vor(ganz, ":21:00"),
         {kunde, "|SVWZ+Kiosk 2025-12-04T16"}},
        {"page before a time's other colon, joins before a field", ganz, Mt940Lesart::SchnitteFugen,
         vor(ganz, ":00 KFN"), {kunde, kioskZeit}},
        {"page inside a word, every join", ganz, Mt940Lesart::ZeilenFugen, vor(ganz, "osk 2025"), {kunde, kioskZeit}},
        {"pages as they came", ganz, Mt940Lesart::Zeilen, vor(ganz, ":21:00"), {kunde, kioskZeit}},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(Lies(c.bytes, c.lesart, c.seiten), c.want) << c.what;
}

// The places of today's reading are those of the bytes with their line
// ends made CR LF: a statement of LF or "@@" line ends reads as one of CR LF.
TEST(Mt940Frueher, TheTurnoversAreFoundWhateverTheLineEnds)
{
    const std::string crlf = kKopf + kErster + ":86:166?20SVWZ+Kunde?32Kunde Nord\r\n" + kZweiter +
                             ":86:106?20SVWZ+Kiosk 2025-12-04T16\r\n:26:37 Folgenr. 007?32Kiosk\r\n" + kEnde;
    std::string lf, at = "@@";
    for (size_t i = 0; i < crlf.size(); ++i) {
        if (crlf.compare(i, 2, "\r\n") == 0) {
            lf += '\n';
            at += "@@";
            ++i;
            continue;
        }
        lf += crlf[i];
        at += crlf[i];
    }
    const std::vector<std::string> want = Lies(crlf, Mt940Lesart::Zeilen);
    EXPECT_EQ(want[1], "|SVWZ+Kiosk 2025-12-04T16");
    EXPECT_EQ(Lies(lf, Mt940Lesart::Zeilen), want);
    EXPECT_EQ(Lies(at, Mt940Lesart::Zeilen), want);
    // A page join, placed in the bytes, lands where it stood.
    EXPECT_EQ(Lies(lf, Mt940Lesart::ZeilenFugen, {lf.find("osk 2025")}), Lies(crlf, Mt940Lesart::ZeilenFugen, {crlf.find("osk 2025")}));
}

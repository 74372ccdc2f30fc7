#pragma once
// Statements as banks write them, for the tests of their reading, their
// pages and their import.
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

// Two statements of ten turnovers of the account \p konto25 as a bank
// writes them, lines ended by \p eol: details over several lines, cut
// inside words and before a subfield, a line of details that begins with a
// colon, SEPA references, a reversal, a booking in the next month, a byte
// beyond ASCII.
inline std::string Mt940ZehnUmsaetze(const std::string& eol, const std::string& konto25 = "10020030/0001234567")
{
    const std::vector<std::string> zeilen = {
        ":20:STARTUMSE", ":25:" + konto25, ":28C:00017/001", ":60F:C250326EUR1500,00",
        ":61:2503270327DR48,90NDDTNONREF", ":86:105?00FOLGELASTSCHRIFT?10931?20EREF+2025032700417",
        "?21MREF+M-88213?22CRED+DE98ZZZ09999999999?23SVWZ+Strom M\xE4", "rz 2025?30BYLADEM1001?31DE0212030000000020",
        "2051?32Stadtwerke Beispiel GmbH",
        ":61:2503270327CR1250,00NMSCNONREF//TX0001", ":86:166?00GUTSCHRIFT?20SVWZ+RE 2025-114 Beratun",
        "g?21sleistung?30COBADEFFXXX?31DE89370400440532013000?32Kunde Nord OHG",
        ":61:2503280328DR11,37NMSCNONREF", ":86:106?00KARTENZAHLUNG?20SVWZ+Karte 4 Kiosk am Bahnho", "f 28.03.2025 12",
        ":08 Karten?21zahlung?32Kiosk am Bahnhof",
        ":61:2503280328DR2,50NCHGNONREF", ":86:805?00ENTGELT?20Kontof\xFChrung M\xE4rz",
        ":61:2503290329CR80,00NMSCNONREF", ":86:166?00GUTSCHRIFT?20SVWZ+Erstattung?32M\xFCller, Erika",
        ":62F:C250329EUR2767,23", "-",
        ":20:STARTUMSE", ":25:" + konto25, ":28C:00018/001", ":60F:C250329EUR2767,23",
        ":61:2503310401DR640,00NDDTNONREF", ":86:105?00FOLGELASTSCHRIFT?20EREF+MIETE-04?21SVWZ+Miete Apr",
        "il?32Hausverwaltung Beispiel", "?33stadt GmbH",
        ":61:2503310331RD48,90NRTINONREF", ":86:109?00RUECKLASTSCHRIFT?20SVWZ+Storno Strom",
        ":61:2503310331CR19,99NMSCNONREF", ":86:Gutschrift ohne Unterfelder, frei", "er Text",
        ":61:2503310331DR5,00NMSCNONREF", ":86:106?20Parkhaus",
        ":61:2503310331CR0,01NMSCNONREF", ":86:166?20Zins?32Bank",
        ":62F:C250331EUR2191,13", ":64:C250331EUR2191,13", "-",
    };
    std::string s = eol == "@@" ? "@@" : "";
    for (const std::string& z : zeilen)
        s += z + eol;
    return s;
}

// \p whole, its lines ended by \p eol, with an end mark before each
// turnover, details and closing balance of its statements, as some banks
// write it: directly before the tag ("-:61:"), or on a line of its own
// above it when \p eigeneZeile (there not below details, whose last
// character it would be).
inline std::string Mt940MitStrichen(const std::string& whole, const std::string& eol, bool eigeneZeile)
{
    std::string out;
    bool details = false;   // the line before is a line of details
    for (size_t at = 0; at < whole.size();) {
        const size_t ende = std::min(whole.find(eol, at), whole.size());
        const std::string zeile = whole.substr(at, ende - at);
        const bool feld = zeile.size() > 4 && zeile[0] == ':' && std::isdigit(static_cast<unsigned char>(zeile[1])) &&
                          std::isdigit(static_cast<unsigned char>(zeile[2])) && (zeile[3] == ':' || zeile[4] == ':');
        for (const std::string tag : {":61:", ":86:", ":62F:"})
            // A line "-" below details is their text's last character.
            if (zeile.compare(0, tag.size(), tag) == 0 && at > 0 && !(eigeneZeile && details))
                out += eigeneZeile ? "-" + eol : "-";
        details = feld ? zeile.compare(0, 4, ":86:") == 0 : details;
        out += whole.substr(at, std::min(ende + eol.size(), whole.size()) - at);
        at = ende + eol.size();
    }
    return out;
}

// Field 86 as banks wrap it, at 65 characters a line: \p teile are the
// details between the line ends the bank put, each but the last filled up
// to a whole line where it holds a '|' (with text of the purpose, so that
// the line end falls right before what follows the '|' part). One line of
// all when \p umbrochen is false. Lines end in \p eol.
inline std::string Mt940Details(const std::vector<std::string>& teile, const std::string& eol, bool umbrochen = true)
{
    static const std::string kFuell = "Kartenzahlung girocard Terminal 60310815 ";
    std::string feld = ":86:";
    size_t zeile = feld.size();   // of the line being filled
    for (size_t i = 0; i < teile.size(); ++i) {
        std::string teil = teile[i];
        const size_t bar = teil.find('|');
        if (bar != std::string::npos) {
            teil.erase(bar, 1);
            std::string fuell;
            while (i + 1 < teile.size() && zeile + teil.size() + fuell.size() < 65)
                fuell += kFuell.substr(0, 65 - zeile - teil.size() - fuell.size());
            teil.insert(bar, fuell);
        }
        feld += teil;
        zeile += teil.size();
        if (i + 1 < teile.size()) {
            zeile = 0;
            if (umbrochen)
                feld += eol;
        }
    }
    return feld + eol;
}

// Card payments as a bank writes them: the purposes hold the payments'
// times with their seconds, and the bank wraps field 86 right before a
// time's colon, so that lines begin with what looks like a field of the
// statement: ":26:37 Fo?25lgenr. 007", an interim report's ":13:13" and
// ":34:48", a head's ":20:05", ":21:30", ":25:59" and ":28:00" (three of
// them on lines one below the other), the second colon (":37 Folgenr."),
// and a time that ends the details (":13" alone in their last line, and
// ":59:13"). The statement's notes wrap the same way; a second statement
// follows. Lines end in \p eol; \p umbrochen false puts each field 86 on
// one line, as the same statement read whole.
inline std::string Mt940Kartenzahlungen(const std::string& eol, bool umbrochen = true,
                                        const std::string& konto25 = "10020030/0001234567")
{
    const std::vector<std::vector<std::string>> details = {
        {"106?00KARTENZAHLUNG?20SVWZ+| 2025-12-01T16", ":26:37 Fo?25lgenr. 007?32Kiosk am Bahnhof"},
        {"106?00KARTENZAHLUNG?20SVWZ+| 2025-12-01T09", ":13:13 KFN 1?21VJ 2712?32B\xE4" "ckerei Korn"},
        {"106?00KARTENZAHLUNG?20SVWZ+| 2025-12-02T10", ":34:48 KFN 1?32Tankstelle Nord"},
        {"106?00KARTENZAHLUNG?20SVWZ+| 2025-12-02T11", ":20:05 KFN 2?21Folgenr. 008?32Apotheke"},
        {"106?00KARTENZAHLUNG?20SVWZ+| 2025-12-03T12", ":21:30 Folgenr. 009?32Buchhandlung"},
        {"106?00KARTENZAHLUNG?20SVWZ+| Kasse 1 2025-12-03T13", ":25:59 Kasse| 2 2025-12-03T13",
         ":28:00 Kasse| 3 2025-12-03T13", ":20:48?21Folgenr. 010?32Markt am Dom"},
        {"106?00KARTENZAHLUNG?20SVWZ+| 2025-12-04T14:28", ":00 Folgenr. 011?32Kino"},
        {"106?00KARTENZAHLUNG?32Imbiss?20SVWZ+| 2025-12-04T23", ":59:13"},
        {"106?00KARTENZAHLUNG?32Parkhaus?20SVWZ+| 2025-12-05T07:45", ":13"},
    };
    const int cents[] = {1150, 345, 6020, 1299, 2490, 1875, 1800, 650, 300};
    std::string s = eol == "@@" ? "@@" : "";
    const auto zeile = [&](const std::string& z) { s += z + eol; };
    zeile(":20:STARTUMSE");
    zeile(":25:" + konto25);
    zeile(":28C:00042/001");
    zeile(":60F:C251130EUR1000,00");
    int saldo = 100000;
    char betrag[64];
    for (size_t i = 0; i < details.size(); ++i) {
        const int tag = 1 + int(i) / 2;
        std::snprintf(betrag, sizeof betrag, ":61:2512%02d12%02dD%d,%02dNMSCNONREF", tag, tag, cents[i] / 100,
                      cents[i] % 100);
        zeile(betrag);
        s += Mt940Details(details[i], eol, umbrochen);
        saldo -= cents[i];
    }
    std::snprintf(betrag, sizeof betrag, "%d,%02d", saldo / 100, saldo % 100);
    zeile(":62F:C251205EUR" + std::string(betrag));
    s += Mt940Details({"Neue Entgelte ab| 2026-01-01T00", ":20:00 siehe Preisaushang"}, eol, umbrochen);
    zeile("-");
    zeile(":20:STARTUMSE");
    zeile(":25:" + konto25);
    zeile(":28C:00043/001");
    zeile(":60F:C251205EUR" + std::string(betrag));
    zeile(":61:2512081208CR25,00NMSCNONREF");
    s += Mt940Details({"166?00GUTSCHRIFT?20SVWZ+Erstattung| 2025-12-08T08", ":21:21?32Kiosk am Bahnhof"}, eol, umbrochen);
    saldo += 2500;
    std::snprintf(betrag, sizeof betrag, "%d,%02d", saldo / 100, saldo % 100);
    zeile(":62F:C251208EUR" + std::string(betrag));
    zeile("-");
    return s;
}

// A statement of the account \p konto25 whose purposes hold what looks
// like a field inside their lines: "Rechnung :61: vom", "laut :86:" and
// "laut :62F:C250331EUR1000,00" (free text), and a last purpose that ends
// with "-" ("500,-") right before the closing balance. The first details
// run over two lines. Lines end in CR LF.
inline std::string Mt940FeldtexteImZweck(const std::string& konto25 = "10020030/0001234567")
{
    return ":20:STARTUMSE\r\n:25:" + konto25 + "\r\n:28C:00019/001\r\n:60F:C250401EUR1000,00\r\n"
           ":61:2504010401CR119,00NMSCNONREF\r\n"
           ":86:166?00GUTSCHRIFT?20SVWZ+Rechnung :61: vom 28.03.\r\n?21Kunde Nord?32Kunde Nord OHG\r\n"
           ":61:2504010401DR4,90NCHGNONREF\r\n"
           ":86:805?00ENTGELT?20Gebuehr laut :86: Ihres Vertrags?32Bank\r\n"
           ":61:2504020402DR25,00NMSCNONREF\r\n"
           ":86:Saldo vom 31.03. laut :62F:C250331EUR1000,00 bestaetigt\r\n"
           ":61:2504020402DR500,00NDDTNONREF\r\n"
           ":86:105?00FOLGELASTSCHRIFT?20SVWZ+Miete April 500,-\r\n"
           ":62F:C250402EUR589,10\r\n-\r\n";
}

#pragma once
// A statement as a bank writes it, for the tests of its reading, its
// pages and its import.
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

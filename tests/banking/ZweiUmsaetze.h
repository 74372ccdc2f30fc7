#pragma once
// Two real transactions of one day and amount whose texts differ in one
// way a bank may deliver, for the tests that each of them is stored,
// whichever comes first and however they come: as lines of a CSV file or
// a PayPal export, in an MT940 statement, as a camt.052 entry.
#include <string>
#include <vector>

struct ZweiUmsaetze {
    enum Feld { Verwendung, Name, Konto };
    const char* what;
    Feld feld;
    std::string a, b;   // that field's text of each; the others alike
};

inline const std::vector<ZweiUmsaetze>& GetZweiUmsaetze()
{
    static const std::vector<ZweiUmsaetze> paare = {
        {"a second meter", ZweiUmsaetze::Verwendung, "Abschlag Strom Zaehler 1", "Abschlag Strom Zaehler 12"},
        {"a month behind", ZweiUmsaetze::Verwendung, "Miete", "Miete Dezember"},
        {"a blank less", ZweiUmsaetze::Verwendung, "KFN 1", "KFN1"},
        {"a number more", ZweiUmsaetze::Verwendung, "KFN 1", "KFN 1 0"},
        {"a full stop", ZweiUmsaetze::Verwendung, "Kiosk", "Kiosk."},
        {"a blank inside a number", ZweiUmsaetze::Verwendung, "Rechnung 12 3", "Rechnung 123"},
        {"a fee without purpose", ZweiUmsaetze::Verwendung, "", "Kontofuehrung"},
        {"letter case", ZweiUmsaetze::Verwendung, "Brot", "brot"},
        {"a line break for a blank", ZweiUmsaetze::Verwendung, "Miete\nDezember", "Miete Dezember"},
        {"another time", ZweiUmsaetze::Verwendung, "Kiosk 2025-12-04T16:26:37", "Kiosk 2025-12-04T16:41:02"},
        {"a time cut after the hour", ZweiUmsaetze::Verwendung, "Kiosk 2025-12-04T16", "Kiosk 2025-12-04T16:26:37"},
        {"quotes in the name", ZweiUmsaetze::Name, "Kiosk \"Zur Ecke\"", "Kiosk Zur Ecke"},
        {"an apostrophe", ZweiUmsaetze::Name, "Rudi's Imbiss", "Rudis Imbiss"},
        {"no name", ZweiUmsaetze::Name, "", "Erika Muster"},
        {"an umlaut spelt out", ZweiUmsaetze::Name, "M\xFCller", "Mueller"},
        {"another account", ZweiUmsaetze::Konto, "DE02120300000000202051", "DE02120300000000202052"},
        {"no account", ZweiUmsaetze::Konto, "", "DE02120300000000202051"},
    };
    return paare;
}

/// One turnover of such a pair: its texts, the field of the pair given.
struct ZweiUmsaetzeText {
    std::string verwendung = "Einkauf", name = "Markt", konto = "DE44500105175407324931";

    ZweiUmsaetzeText(ZweiUmsaetze::Feld feld, const std::string& text)
    {
        (feld == ZweiUmsaetze::Verwendung ? verwendung : feld == ZweiUmsaetze::Name ? name : konto) = text;
    }
};

/// An amount of \p cents (at least 0) as MT940 and camt.052 write it: "77,00",
/// or with \p punkt "77.00".
inline std::string ZweiUmsaetzeBetrag(long long cents, bool punkt = false)
{
    return std::to_string(cents / 100) + (punkt ? "." : ",") + std::to_string(100 + cents % 100).substr(1);
}

/// An MT940 statement of account 10099901/0001234567 holding \p umsaetze,
/// each a debit of \p cents (77,00) on 1 December 2025, its purpose lines
/// (split at "\n") as subfields 20 on.
inline std::string ZweiUmsaetzeMt940(const std::vector<ZweiUmsaetzeText>& umsaetze, long long cents = 7700)
{
    std::string s = ":20:STARTUMSE\r\n:25:10099901/0001234567\r\n:28C:00001/001\r\n:60F:C251130EUR1000,00\r\n";
    for (const ZweiUmsaetzeText& u : umsaetze) {
        s += ":61:2512011201DR" + ZweiUmsaetzeBetrag(cents) + "NMSCNONREF\r\n:86:106?00KARTENZAHLUNG";
        int feld = 20;
        for (size_t at = 0; at < u.verwendung.size();) {
            const size_t nl = std::min(u.verwendung.find('\n', at), u.verwendung.size());
            s += "?" + std::to_string(feld++) + u.verwendung.substr(at, nl - at);
            at = nl + 1;
        }
        if (!u.konto.empty())
            s += "?31" + u.konto;
        if (!u.name.empty())
            s += "?32" + u.name;
        s += "\r\n";
    }
    const long long rest = 100000 - cents * (long long)umsaetze.size();
    return s + ":62F:" + (rest < 0 ? "D" : "C") + "251201EUR" + ZweiUmsaetzeBetrag(rest < 0 ? -rest : rest) +
           "\r\n-\r\n";
}

/// A camt.052 document of account DE02100999010001234567 holding
/// \p umsaetze as entries, each a debit of 77,00 booked on 1 December 2025
/// (the day the document was made),
/// its purpose lines (split at "\n") unstructured remittance lines (each
/// entry of \p cents, 77,00, instead where given). Texts
/// go in as UTF-8, where \p utf8 makes them so from the program's code page.
template <typename Utf8>
std::string ZweiUmsaetzeCamt(const std::vector<ZweiUmsaetzeText>& umsaetze, Utf8 utf8, long long cents = 7700)
{
    const auto xml = [&utf8](const std::string& text) {
        std::string out;
        for (const char c : text)
            out += c == '&' ? std::string("&amp;") : c == '<' ? std::string("&lt;") : std::string(1, c);
        return utf8(out);
    };
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.052.001.08\"><BkToCstmrAcctRpt>"
                    "<GrpHdr><MsgId>052-1</MsgId><CreDtTm>2025-12-01T18:00:00+01:00</CreDtTm></GrpHdr><Rpt><Id>1</Id><Acct><Id><IBAN>DE02100999010001234567</IBAN>"
                    "</Id></Acct>\n<Bal><Tp><CdOrPrtry><Cd>CLBD</Cd></CdOrPrtry></Tp><Amt Ccy=\"EUR\">1000.00</Amt>"
                    "<CdtDbtInd>CRDT</CdtDbtInd><Dt><Dt>2025-12-01</Dt></Dt></Bal>\n";
    for (const ZweiUmsaetzeText& u : umsaetze) {
        s += "<Ntry><Amt Ccy=\"EUR\">" + ZweiUmsaetzeBetrag(cents, true) +
             "</Amt><CdtDbtInd>DBIT</CdtDbtInd><BookgDt><Dt>2025-12-01</Dt></BookgDt>"
             "<AddtlNtryInf>KARTENZAHLUNG</AddtlNtryInf><NtryDtls><TxDtls><RltdPties>";
        if (!u.name.empty())
            s += "<Cdtr><Pty><Nm>" + xml(u.name) + "</Nm></Pty></Cdtr>";
        if (!u.konto.empty())
            s += "<CdtrAcct><Id><IBAN>" + u.konto + "</IBAN></Id></CdtrAcct>";
        s += "</RltdPties>";
        if (!u.verwendung.empty()) {
            s += "<RmtInf>";
            for (size_t at = 0; at < u.verwendung.size();) {
                const size_t nl = std::min(u.verwendung.find('\n', at), u.verwendung.size());
                s += "<Ustrd>" + xml(u.verwendung.substr(at, nl - at)) + "</Ustrd>";
                at = nl + 1;
            }
            s += "</RmtInf>";
        }
        s += "</TxDtls></NtryDtls></Ntry>\n";
    }
    return s + "</Rpt></BkToCstmrAcctRpt></Document>\n";
}

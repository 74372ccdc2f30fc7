#pragma once
// Eight turnovers of five days as a bank books them (card payments without
// an end-to-end id, transfers with "NOTPROVIDED", a direct debit and a
// salary with a real one, a fee without any text), and the shapes in which
// banks send the same turnovers again: MT940 with its subfields broken
// elsewhere, camt.052, either in capitals. For the tests that a turnover
// sent again is stored once.
#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct AchtUmsatz {
    const char* what;
    int tag;                          // of March 2025
    long long cents;                  // below 0 a debit
    std::string name, konto, bic;
    std::string eref, mref, cred;     // empty for none; "NOTPROVIDED" as banks send it
    std::string verwendung;
    bool ohneSchluessel;              // MT940 writes the purpose without "SVWZ+"
    int gvc;
    std::string buchungstext;
};

inline const std::vector<AchtUmsatz>& GetAchtUmsaetze()
{
    static const std::vector<AchtUmsatz> umsaetze = {
        {"a card payment without EREF", 3, -2345, "REWE Markt GmbH Musterstadt Sued", "DE12500105170648489890",
         "INGDDEFFXXX", "", "", "", "2025-03-03T12:41 Debitk.7 2027-12 girocard Kartenzahlung", true, 106,
         "KARTENZAHLUNG"},
        {"a transfer with EREF+NOTPROVIDED", 3, -85000, "Hausverwaltung Schmidt und Partner GbR",
         "DE89370400440532013000", "COBADEFFXXX", "NOTPROVIDED", "", "",
         "Miete Maerz 2025 Wohnung 3 OG links Musterstrasse 12", false, 117, "DAUERAUFTRAG"},
        {"a credit with EREF+NOTPROVIDED", 4, 12000, "Erika Mustermann", "DE02120300000000202051", "BYLADEM1001",
         "NOTPROVIDED", "", "", "Rechnung 2025-0042 vielen Dank", false, 166, "GUTSCHRIFT"},
        {"another transfer with EREF+NOTPROVIDED", 5, -1999, "Buchhandlung am Markt", "DE75512108001245126199",
         "SOGEDEFFXXX", "NOTPROVIDED", "", "", "Bestellung 4711 Fachbuch Steuern", false, 116, "UEBERWEISUNG"},
        {"a direct debit with a real EREF", 5, -8450, "Stadtwerke Musterstadt", "DE02100100100006820101",
         "PBNKDEFFXXX", "Abschlag-2025-03-4711", "M-4711-01", "DE98ZZZ09999999999",
         "Abschlag Strom Maerz Kundennummer 4711 Zaehler 123456", false, 105, "FOLGELASTSCHRIFT"},
        {"a salary with a real EREF", 6, 250000, "Muster Maschinenbau GmbH und Co. KG", "DE44500105175407324931",
         "DEUTDEFFXXX", "LOHN-2025-03-0815", "", "", "Lohn/Gehalt 03/2025 Personalnummer 0815", false, 153,
         "LOHN GEHALT"},
        {"a fee without texts", 7, -590, "", "", "", "", "", "", "", true, 805, "ENTGELTABSCHLUSS"},
        {"a card payment with a long name", 7, -6120, "Tankstelle Autohof Musterstadt Nord", "DE12500105170648489890",
         "INGDDEFFXXX", "", "", "", "2025-03-07T08:15 Debitk.7 2027-12", true, 106, "KARTENZAHLUNG"},
    };
    return umsaetze;
}

inline std::string AchtGross(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return text;
}

/// The purpose's pieces in the order MT940 writes them, each beginning with
/// its SEPA key (the text alone where the bank writes none).
inline std::vector<std::string> AchtStuecke(const AchtUmsatz& u)
{
    std::vector<std::string> stuecke;
    if (!u.eref.empty())
        stuecke.push_back("EREF+" + u.eref);
    if (!u.mref.empty())
        stuecke.push_back("MREF+" + u.mref);
    if (!u.cred.empty())
        stuecke.push_back("CRED+" + u.cred);
    if (!u.verwendung.empty())
        stuecke.push_back((u.ohneSchluessel ? "" : "SVWZ+") + u.verwendung);
    return stuecke;
}

/// Breaks a text into subfields: gives the subfields for the pieces.
using AchtZerlegung = std::function<std::vector<std::string>(const std::vector<std::string>& stuecke)>;

/// Each piece in subfields of 27 characters, as most banks break them.
inline std::vector<std::string> AchtZu27(const std::vector<std::string>& stuecke)
{
    std::vector<std::string> felder;
    for (const std::string& s : stuecke)
        for (size_t at = 0; at < s.size(); at += 27)
            felder.push_back(s.substr(at, 27));
    return felder;
}

/// Each piece broken at blanks, at most 27 characters a subfield; the
/// blank at a break is left out.
inline std::vector<std::string> AchtAnLeerzeichen(const std::vector<std::string>& stuecke)
{
    std::vector<std::string> felder;
    for (const std::string& s : stuecke) {
        std::string feld;
        size_t at = 0;
        while (at < s.size()) {
            size_t wortEnde = std::min(s.find(' ', at), s.size());
            const std::string wort = s.substr(at, wortEnde - at);
            at = wortEnde + 1;
            if (feld.empty() || feld.size() + 1 + wort.size() > 27) {
                if (!feld.empty())
                    felder.push_back(feld);
                feld = wort;
            } else {
                feld += " " + wort;
            }
            while (feld.size() > 27) {
                felder.push_back(feld.substr(0, 27));
                feld = feld.substr(27);
            }
        }
        if (!feld.empty())
            felder.push_back(feld);
    }
    return felder;
}

/// Each piece in subfields of at most 27 characters, broken \p k characters
/// into the creditor's reference that ends it (from its last word that
/// begins with "RF", printed in groups or not), or before its last
/// character where it is shorter: the bank's subfield boundary falls
/// inside the reference.
inline AchtZerlegung AchtInReferenz(size_t k)
{
    return [k](const std::vector<std::string>& stuecke) {
        std::vector<std::string> felder;
        for (const std::string& s : stuecke) {
            const size_t wort = s.rfind(" RF");
            size_t bruch = 27;
            if (wort != std::string::npos)
                bruch = wort + 1 + std::min(k, s.size() - wort - 2);
            // The boundaries 27 apart, one of them at the break.
            for (size_t von = 0, bis = bruch % 27 == 0 ? 27 : bruch % 27; von < s.size(); von = bis, bis += 27)
                felder.push_back(s.substr(von, bis - von));
        }
        return felder;
    };
}

/// An MT940 statement of account 10099901/0001234567 holding \p umsaetze,
/// the purpose pieces broken into subfields 20 on by \p purpose, the name
/// into subfields 32 and 33 by \p name (each given the name as one piece),
/// all texts in capitals where \p gross.
inline std::string AchtMt940(const std::vector<AchtUmsatz>& umsaetze, const AchtZerlegung& purpose = AchtZu27,
                             const AchtZerlegung& name = AchtZu27, bool gross = false)
{
    const auto betrag = [](long long c) {
        return std::to_string(c / 100) + "," + std::to_string(100 + c % 100).substr(1);
    };
    const auto tag = [](int t) { return std::string(t < 10 ? "0" : "") + std::to_string(t); };
    long long saldo = 1000000;
    std::string s = ":20:STARTUMSE\r\n:25:10099901/0001234567\r\n:28C:00001/001\r\n:60F:C250302EUR" +
                    betrag(saldo) + "\r\n";
    for (const AchtUmsatz& u : umsaetze) {
        saldo += u.cents;
        s += ":61:2503" + tag(u.tag) + "03" + tag(u.tag) + (u.cents < 0 ? "DR" : "CR") +
             betrag(u.cents < 0 ? -u.cents : u.cents) + "NMSCNONREF\r\n";
        std::string details = std::to_string(u.gvc) + "?00" + u.buchungstext;
        const std::vector<std::string> felder = purpose(AchtStuecke(u));
        for (size_t i = 0; i < felder.size(); ++i) {
            const int nummer = i < 10 ? 20 + int(i) : 60 + int(i) - 10;
            details += "?" + std::to_string(nummer) + felder[i];
        }
        if (!u.bic.empty())
            details += "?30" + u.bic;
        if (!u.konto.empty())
            details += "?31" + u.konto;
        if (!u.name.empty()) {
            const std::vector<std::string> teile = name({u.name});
            for (size_t i = 0; i < teile.size() && i < 2; ++i)
                details += "?3" + std::to_string(2 + i) + teile[i];
        }
        s += ":86:" + (gross ? AchtGross(details) : details) + "\r\n";
    }
    return s + ":62F:C250307EUR" + betrag(saldo) + "\r\n-\r\n";
}

/// A camt.052 document of account DE02100999010001234567 holding
/// \p umsaetze as entries, texts and references in capitals where \p gross,
/// made on 7 March as a bank makes it, after the last of them.
inline std::string AchtCamt(const std::vector<AchtUmsatz>& umsaetze, bool gross = false)
{
    const auto text = [gross](const std::string& t) {
        std::string out;
        for (const char c : gross ? AchtGross(t) : t)
            out += c == '&' ? std::string("&amp;") : c == '<' ? std::string("&lt;") : std::string(1, c);
        return out;
    };
    const auto betrag = [](long long c) {
        return std::to_string(c / 100) + "." + std::to_string(100 + c % 100).substr(1);
    };
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.052.001.08\"><BkToCstmrAcctRpt>"
                    "<GrpHdr><MsgId>052-8</MsgId><CreDtTm>2025-03-07T18:00:00+01:00</CreDtTm></GrpHdr><Rpt><Id>1</Id><Acct><Id><IBAN>DE02100999010001234567</IBAN>"
                    "</Id></Acct>\n<Bal><Tp><CdOrPrtry><Cd>CLBD</Cd></CdOrPrtry></Tp><Amt Ccy=\"EUR\">10000.00</Amt>"
                    "<CdtDbtInd>CRDT</CdtDbtInd><Dt><Dt>2025-03-02</Dt></Dt></Bal>\n";
    for (const AchtUmsatz& u : umsaetze) {
        const bool credit = u.cents > 0;
        const std::string party = credit ? "Dbtr" : "Cdtr";
        const std::string tag = std::string(u.tag < 10 ? "0" : "") + std::to_string(u.tag);
        s += "<Ntry><Amt Ccy=\"EUR\">" + betrag(credit ? u.cents : -u.cents) + "</Amt><CdtDbtInd>" +
             (credit ? "CRDT" : "DBIT") + "</CdtDbtInd><BookgDt><Dt>2025-03-" + tag +
             "</Dt></BookgDt><AddtlNtryInf>" + text(u.buchungstext) + "</AddtlNtryInf><NtryDtls><TxDtls>";
        if (!u.eref.empty() || !u.mref.empty()) {
            s += "<Refs>";
            if (!u.eref.empty())
                s += "<EndToEndId>" + text(u.eref) + "</EndToEndId>";
            if (!u.mref.empty())
                s += "<MndtId>" + text(u.mref) + "</MndtId>";
            s += "</Refs>";
        }
        s += "<RltdPties>";
        if (!u.name.empty() || !u.cred.empty()) {
            s += "<" + party + "><Pty>";
            if (!u.name.empty())
                s += "<Nm>" + text(u.name) + "</Nm>";
            if (!u.cred.empty())
                s += "<Id><PrvtId><Othr><Id>" + text(u.cred) + "</Id></Othr></PrvtId></Id>";
            s += "</Pty></" + party + ">";
        }
        if (!u.konto.empty())
            s += "<" + party + "Acct><Id><IBAN>" + u.konto + "</IBAN></Id></" + party + "Acct>";
        s += "</RltdPties>";
        if (!u.bic.empty())
            s += "<RltdAgts><" + party + "Agt><FinInstnId><BICFI>" + u.bic + "</BICFI></FinInstnId></" + party +
                 "Agt></RltdAgts>";
        if (!u.verwendung.empty())
            s += "<RmtInf><Ustrd>" + text(u.verwendung) + "</Ustrd></RmtInf>";
        s += "</TxDtls></NtryDtls></Ntry>\n";
    }
    return s + "</Rpt></BkToCstmrAcctRpt></Document>\n";
}

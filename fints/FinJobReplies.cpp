// The answers of the jobs: balance, SEPA accounts, TAN media, turnovers.
#include "fints/FinReplyParser.h"

#include <climits>
#include <memory>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fints/FinApi.h"
#include "fints/FinSegment.h"
#include "fints/FinStatementParsers.h"
#include "fints/FinStream.h"
#include "fints/FinVariableTable.h"
#include "fints/Mt940Parser.h"
#include "foundation/JsonValue.h"
#include "foundation/Translate.h"
#include "foundation/XmlReader.h"

namespace {

// Why a camt document refuses the statement: another account ("%s"), and a
// document that does not read when its reader says not why.
constexpr unsigned kMsgHicazAnderesKonto = 29380;
constexpr unsigned kMsgHicazUnlesbar = 29382;
// The camt records on one line of the statement's JSON text.
constexpr int kCamtSaetzeJeZeile = 100;
// The most bytes of camt documents a fetch keeps for the earlier readings
// of their entries: a statement's.
constexpr size_t kMaxCamtBehalten = CFinApi::kMaxBytes;

bool Refused(FinVariableTable& t)
{
    return t.GetInt("hirmg") >= 9000;
}

/// A camt document as the bank sent it, where it stands in \p element (in
/// the reply, not copied): one in UTF-16 or UTF-32 whole (the reader refuses
/// UTF-32 by its name), any other up to the first zero byte behind its
/// beginning (zero bytes it begins with are its own: the reader names them).
std::string_view CamtDokument(const FinElement& element)
{
    if (!element.IsBinary())
        return element.text.view();
    const std::string_view bytes = element.GetBinary();
    // Its beginning tells, its mark or its first character.
    const XmlReader::Encoding encoding = XmlReader::EncodingOf(bytes.substr(0, 4096));
    if (encoding == XmlReader::Encoding::Utf16Le || encoding == XmlReader::Encoding::Utf16Be ||
        encoding == XmlReader::Encoding::Utf32)
        return bytes;
    return bytes.substr(0, bytes.find('\0', bytes.find_first_not_of('\0')));
}

} // namespace

FinAuszugKonto GetAuszugKonto(FinVariableTable& t)
{
    FinAuszugKonto konto;
    konto.iban = t.GetText("iban");
    konto.kontonummer = t.GetText("kontonummer");
    return konto;
}

bool ParseSaldoBetrag(const char* mark, const char* amount, int32_t& cents)
{
    const CString m(mark);
    if (m.GetLength() != 1)
        return false;
    int64_t value = 0;
    int decimals = -1;  // -1 before the ","
    for (const char* p = amount ? amount : ""; *p; ++p) {
        if (*p == ',') {
            if (decimals < 0)
                decimals = 0;
            continue;
        }
        if (*p < '0' || *p > '9')
            continue;
        if (decimals >= 0 && ++decimals > 2)
            return false;
        value = value * 10 + (*p - '0');
        if (value > INT_MAX)
            return false;
    }
    for (int d = decimals < 0 ? 0 : decimals; d < 2; ++d)
        value *= 10;
    if (value > INT_MAX)
        return false;
    if (m == "C" || m == "c")
        cents = static_cast<int32_t>(value);
    else if (m == "D" || m == "d")
        cents = static_cast<int32_t>(-value);
    else
        return false;
    return true;
}

bool FinReplyParser::ParseSaldo(FinStream& reply, FinVariableTable& t)
{
    auto message = std::make_unique<FinMessage>();
    if (!ParseRueckmeldungen(reply, *message, t))
        return false;
    if (Refused(t))
        return true;
    const int i = message->FindSegment("HISAL", t.GetInt("hksal"));
    if (i < 0)
        return false;
    const FinSegment& s = message->GetSegment(i);
    int32_t cents = 0;
    if (!ParseSaldoBetrag(s.GetText(5, 1), s.GetText(5, 2), cents))
        return false;
    t.SetInt("saldo", cents);
    t.SetText("waehrung", s.GetText(4));
    return true;
}

bool FinReplyParser::ParseSepaKonten(FinStream& reply, FinVariableTable& t)
{
    auto message = std::make_unique<FinMessage>();
    if (!ParseRueckmeldungen(reply, *message, t))
        return false;
    if (Refused(t))
        return true;
    const int i = message->FindSegment("HISPA", t.GetInt("hkspa"));
    if (i < 0)
        return false;
    const FinSegment& s = message->GetSegment(i);
    const CString iban = t.GetText("iban");
    const CString konto = t.GetText("kontonummer");
    // The IBAN is the sure match; the account number only when none has it.
    int found = -1;
    for (int pos = 2; found < 0 && !iban.IsEmpty() && s.HasElement(pos, 1); ++pos) {
        const CString listed = s.GetText(pos, 2);
        if (!listed.IsEmpty() && listed.CompareNoCase(iban) == 0)
            found = pos;
    }
    for (int pos = 2; found < 0 && s.HasElement(pos, 1); ++pos)
        if (s.GetText(pos, 4).CompareNoCase(konto) == 0)
            found = pos;
    t.SetInt("sepa", 0);
    if (found >= 0 && s.GetText(found, 1).CompareNoCase("J") == 0) {
        t.SetInt("sepa", 1);
        if (!s.GetText(found, 2).IsEmpty())
            t.SetText("iban", s.GetText(found, 2));
        if (!s.GetText(found, 3).IsEmpty())
            t.SetText("bic", s.GetText(found, 3));
    }
    return true;
}

bool FinReplyParser::ParseTanMedien(FinStream& reply, FinVariableTable& t)
{
    auto message = std::make_unique<FinMessage>();
    if (!ParseRueckmeldungen(reply, *message, t) || Refused(t))
        return false;
    const int i = message->FindSegment("HITAB", t.GetInt("hktab"));
    if (i < 0)
        return false;
    const FinSegment& s = message->GetSegment(i);
    const int nameMember = s.version == 4 ? 13 : 15;
    CString tabs;
    for (int pos = 3; s.HasElement(pos, 1); ++pos) {
        const CString klasse = s.GetText(pos, 1);
        const CString name = s.GetText(pos, nameMember);
        if (klasse.IsEmpty() || name.IsEmpty())
            continue;
        if (!tabs.IsEmpty())
            tabs += ';';
        tabs += name + "=" + klasse;
    }
    t.SetText("tabs", tabs);
    return true;
}

bool FinReplyParser::ParseUmsaetze(FinStream& reply, FinVariableTable& t)
{
    return t.GetText("umsatzformat").CompareNoCase("camt") == 0 ? ParseHicaz(reply, t) : ParseHikaz(reply, t);
}

void FinReplyParser::ReadAufsetzpunkt(const FinMessage& message, const char* jobVariable, FinVariableTable& t)
{
    t.SetText("aufsetzpunkt", "");
    if (t.GetText("hirmg").Left(1) != "3")
        return;
    const FinSegment& s = message.Find("HIRMS", t.GetInt(jobVariable));
    for (int pos = 2; s.HasElement(pos, 1) && t.GetText("aufsetzpunkt").IsEmpty(); ++pos)
        if (s.GetInt(pos, 1) == 3040)
            t.SetText("aufsetzpunkt", s.GetText(pos, 4));
}

bool FinReplyParser::NoAnswerIsFine(const FinMessage& message, FinVariableTable& t)
{
    // Without the answer the job may still wait for its TAN.
    return message.FindSegment("HITAN") < 0 || t.GetInt("tanerforderlich") == 0;
}

bool FinReplyParser::ParseHikaz(FinStream& reply, FinVariableTable& t)
{
    auto message = std::make_unique<FinMessage>();
    if (!ParseRueckmeldungen(reply, *message, t, stop))
        return false;
    if (Refused(t))
        return true;
    ReadAufsetzpunkt(*message, "hkkaz", t);
    const int reference = t.GetInt("hkkaz");
    if (message->FindSegment("HIKAZ", reference) < 0)
        return NoAnswerIsFine(*message, t);
    // A bank may send the page's statement in several segments: they are
    // one statement, its pieces joined byte for byte as they came (into the
    // variable itself, so that a page is held no more than once beside the
    // reply).
    FinElement& umsatz = t.Find("umsatz");
    umsatz.SetBinary(std::string());
    std::string& booked = umsatz.data;
    for (int i = 0; i < message->GetCount(); ++i) {
        const FinSegment& s = message->GetSegment(i);
        if (s.name.CompareNoCase("HIKAZ") != 0 || s.reference != reference)
            continue;
        const FinElement& e = s.GetElement(2);
        booked += e.IsBinary() ? e.GetBinary() : e.text.view();
    }
    umsatz.length = static_cast<int32_t>(booked.size());
    t.SetText("umsatzformat", "940");
    return true;
}

bool FinReplyParser::ParseHicaz(FinStream& reply, FinVariableTable& t)
{
    auto message = std::make_unique<FinMessage>();
    if (!ParseRueckmeldungen(reply, *message, t, stop))
        return false;
    if (Refused(t))
        return true;
    ReadAufsetzpunkt(*message, "hkcaz", t);
    const int reference = t.GetInt("hkcaz");
    if (message->FindSegment("HICAZ", reference) < 0)
        return NoAnswerIsFine(*message, t);

    // The records of earlier pages are kept as their text stands: this
    // page's are written behind them, so that a page costs what it brings,
    // not what came before it. Each page's records stand on lines of their
    // own, at most kCamtSaetzeJeZeile to a line ("\n," between lines; the
    // JSON text holds no line break of its own), so that the fetch can read
    // them a line at a time, however many a page brings.
    FinElement& umsatz = t.Find("umsatz");
    CString& all = umsatz.text;
    const int length = all.GetLength();
    const bool fortsetzung = umsatz.type == FIN_TEXT && length >= 2 && all[0] == '[' && all[length - 1] == ']';
    int turnovers = fortsetzung ? t.GetInt("umsatzanzahl") : 0;
    int balances = fortsetzung ? t.GetInt("saldoanzahl") : 0;   // every other record is read as a balance
    t.SetText("umsatzformat", "camt");

    // The documents of every HICAZ segment of the reply, in order, each
    // whole in its own element. One that does not read, or a report of it
    // that names another account, refuses the whole statement
    // ("umsatzfehler", and which document of the page in "umsatzbericht").
    // The records are written as they are read; beyond what a statement
    // holds the page is read no further, and the fetch refuses it by its
    // counts.
    const FinAuszugKonto konto = GetAuszugKonto(t);
    std::string page = "[";
    int geschrieben = 0;
    bool zuViele = false;
    // A record whose entry an earlier version may have read otherwise
    // names its document, which is kept for it (within a statement's
    // bytes; beyond, in place of one, an empty one), where the book holds
    // a line of its day and amount that such a reading may take: one a
    // version before the reading marks stored, or, of a document of
    // ISO-8859-15, one a version that read it as the code page stored.
    bool behalten = false;
    std::string_view xml;   // the document being read
    int latin1 = -1;        // whether it is read otherwise as ISO-8859-1; -1: not looked at yet
    const auto braucht = [&](const XJsonValue& r) {
        if (!fruehereZeile)
            return true;
        const CString datum = r["datum"].ToString();
        const int32_t betrag = r["betrag"].GetInt();
        if (fruehereZeile(datum, betrag, CamtFrueher::Art::VorMarken))
            return true;
        if (latin1 < 0)
            latin1 = CamtFrueher::HasLatin1Lesart(xml) ? 1 : 0;
        return latin1 == 1 && fruehereZeile(datum, betrag, CamtFrueher::Art::Vorige);
    };
    // The JSON text of a record of many megabytes hears the stop flag too.
    bool gestoppt = false;
    const CamtRecordSink record = [&](const XJsonValue& r) {
        ++(r["type"].ToString() == "umsatz" ? turnovers : balances);
        if (page.size() > 1)
            page += ++geschrieben % kCamtSaetzeJeZeile == 0 ? "\n," : ",";
        if (!r.AppendJsonUtf8(page, stop)) {
            gestoppt = true;
            return false;
        }
        if (r.HasMember("eintrag") && braucht(r)) {
            behalten = true;
            page.insert(page.size() - 1, ",\"dokument\":" + std::to_string(camtDokumente.size()));
        }
        zuViele = turnovers > CMt940Parser::kMaxUmsaetze || balances > CMt940Parser::kMaxUmsaetze;
        return !zuViele;
    };
    int bericht = 0;
    for (int i = 0; parsers && !zuViele && i < message->GetCount(); ++i) {
        const FinSegment& s = message->GetSegment(i);
        if (s.name.CompareNoCase("HICAZ") != 0 || s.reference != reference)
            continue;
        for (int m = 1; !zuViele && s.HasElement(4, m); ++m) {
            ++bericht;
            std::vector<CString> konten;
            CString fehler;
            // The document is read where it stands in the reply, not copied.
            xml = CamtDokument(s.GetElement(4, m));
            latin1 = -1;
            // Its records take about the room of its text: room made once,
            // not by copies of a page of many megabytes as it grows.
            page.reserve(page.size() + xml.size());
            behalten = false;
            const bool gelesen = parsers->ParseCamtDocument(xml, record, konten, fehler, stop);
            // Cancelled while it was read: nothing of the page is taken.
            if (gestoppt || (stop && stop->load()))
                return false;
            if (gelesen && behalten) {
                // Kept past the reply: this page alone is copied.
                size_t bytes = xml.size();
                for (const CString& d : camtDokumente)
                    bytes += size_t(d.GetLength());
                camtDokumente.push_back(bytes <= kMaxCamtBehalten ? CString(xml) : CString());
            }
            if (zuViele)
                break;
            for (size_t k = 0; gelesen && k < konten.size() && fehler.IsEmpty(); ++k)
                if (IsAnderesKonto(konten[k], konto))
                    FormatStringId(fehler, kMsgHicazAnderesKonto, QuoteForMessage(konten[k], 60).GetString());
            if (!gelesen && fehler.IsEmpty())
                fehler = LoadStringId(kMsgHicazUnlesbar);
            if (!fehler.IsEmpty()) {
                t.SetText("umsatzfehler", fehler);
                t.SetInt("umsatzbericht", bericht);
                return true;
            }
        }
    }
    if (!zuViele) {
        page += ']';
        if (!fortsetzung) {
            // Handed on, not copied: a page holds megabytes.
            umsatz.SetString(CString(std::move(page)));
        } else if (page.size() > 2) {
            all.Truncate(length - 1);
            if (length > 2)
                all += "\n,";
            all.Append(page.data() + 1, int(page.size()) - 1);
        }
    }
    // The records of all pages so far, for the fetch's limits.
    t.SetInt("umsatzanzahl", turnovers);
    t.SetInt("saldoanzahl", balances);
    return true;
}

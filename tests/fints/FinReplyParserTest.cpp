// Reply evaluation: the envelope, return codes and TAN answer, the job
// answers and the bank and user parameter data.
#include "fints/FinApi.h"
#include "fints/FinMessageReader.h"
#include "fints/FinReplyParser.h"
#include "fints/FinStatementParsers.h"
#include "fints/FinVariableTable.h"
#include "foundation/JsonValue.h"
#include "foundation/Translate.h"
#include "tests/fints/FinTestMessages.h"
#include "tests/foundation/Utf16Bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

class FinReplies : public ::testing::Test {
protected:
    FinReplies() { parser.logReplies = false; }

    bool Eval(const std::string& inner)
    {
        FinStream reply(FinEnvelope(inner));
        FinMessage message;
        return parser.ParseRueckmeldungen(reply, message, t);
    }
    template <typename F>
    bool Job(F f, const std::string& inner)
    {
        FinStream reply(FinEnvelope(inner));
        return (parser.*f)(reply, t);
    }

    FinReplyParser parser;
    FinVariableTable t;
};

} // namespace

TEST_F(FinReplies, FrameAndDialogId)
{
    // Errors may come without the encryption frame.
    FinStream bare(std::string("HNHBK:1:3+000000000050+300+D77+1'HIRMG:2:2+9800::Dialog abgebrochen'HNHBS:3:1+1'"));
    FinStream out;
    EXPECT_TRUE(parser.ParseAntwort(bare, out, t));
    EXPECT_EQ(t.GetText("dialogid"), "D77");
    EXPECT_EQ(out.Bytes(), bare.Bytes());

    // A second segment that is not HNVSK fails, the dialog id is taken all the same.
    FinStream odd(std::string("HNHBK:1:3+000000000050+300+D78+1'HNXXX:2:1+x'HNHBS:3:1+1'"));
    EXPECT_FALSE(parser.ParseAntwort(odd, out, t));
    EXPECT_EQ(t.GetText("dialogid"), "D78");

    // No FinTS message at all: an HTML error page.
    FinStream html(std::string("<html><body>502 Bad Gateway</body></html>"));
    EXPECT_FALSE(parser.ParseAntwort(html, out, t));
    FinMessage m;
    EXPECT_FALSE(parser.ParseRueckmeldungen(html, m, t));
    // A wrapped reply without HIRMG is no verdict.
    EXPECT_FALSE(Eval("HNSHK:2:4+x'HIRMS:3:2:3+0020::ok'"));
}

TEST_F(FinReplies, GlobalResultAndMessageList)
{
    ASSERT_TRUE(Eval("HIRMG:2:2+0010::Nachricht entgegengenommen.+9050::Teilweise fehlerhaft.'"));
    EXPECT_EQ(t.GetText("hirmg"), "9050,Teilweise fehlerhaft.");
    EXPECT_EQ(t.GetInt("hirmscount"), 2);
    EXPECT_EQ(t.GetText("hirms0"), "0010,Nachricht entgegengenommen.");

    FinVariableTable fresh;
    t.Clear();
    ASSERT_TRUE(Eval("HIRMG:2:2+3060::Teilweise liegen Warnungen vor.'"));
    EXPECT_EQ(t.GetText("hirmg"), "3060,Teilweise liegen Warnungen vor.");
    EXPECT_TRUE(t.Lookup("hirms0").text.IsEmpty());

    // At most 99 messages; return values beyond position 19 are not read.
    std::string many = "HIRMG:2:2+9050::Fehler'";
    for (int s = 0; s < 7; ++s) {
        many += "HIRMS:" + std::to_string(3 + s) + ":2:3";
        for (int i = 0; i < 20; ++i)
            many += "+9" + std::to_string(100 + s * 20 + i) + "::Meldung";
        many += "'";
    }
    ASSERT_TRUE(Eval(many + "HIKOM:20:4+10099901+1+3:https?://neu.example/fints'"));
    EXPECT_EQ(t.GetInt("hirmscount"), 99);
    EXPECT_EQ(t.GetText("hirms1"), "9100,Meldung");
    EXPECT_EQ(t.GetText("hirms18"), "9117,Meldung");  // the 19th position of the first HIRMS
    EXPECT_EQ(t.GetText("hirms19"), "9120,Meldung");
    EXPECT_EQ(t.GetText("hikom"), "https://neu.example/fints");
}

TEST_F(FinReplies, TanAnswer)
{
    t.SetInt("hktan", 5);
    t.SetInt("itan", 942);
    t.SetText("challenge_uc", "previous");
    // 3920 lists the allowed procedures; 3955 asks for a decoupled approval.
    const std::string inner =
        "HIRMG:2:2+3060::Warnungen'HIRMS:3:2:2+3920::Zugelassene Verfahren:942:944:910:0:920'"
        "HIRMS:4:2:5+3955::Freigabe in der App+9941::TAN ung\xFC" "ltig'"
        "HITAN:5:7:5+4++REF-77+Bitte freigeben+" + FinBinary("12345678901234567890") + "'";
    ASSERT_TRUE(Eval(inner));
    EXPECT_EQ(t.GetText("3920"), "942,944,910");  // stops at the 0
    EXPECT_EQ(t.GetInt("newitan"), 944);
    EXPECT_EQ(t.GetInt("942"), 1);
    EXPECT_EQ(t.GetInt("tanerforderlich"), 1);
    EXPECT_EQ(t.GetInt("tandecoupled"), 1);
    EXPECT_EQ(t.GetText("tanprozess"), "4");
    EXPECT_EQ(t.GetText("referenz"), "REF-77");
    EXPECT_EQ(t.GetText("challenge"), "Bitte freigeben");
    EXPECT_EQ(t.GetText("challenge_uc"), "MTIzNDU2Nzg5MDEyMzQ1Njc4OTA=");
    // The 9941 to the HKTAN is kept only in the reply to a TAN submission.
    EXPECT_EQ(t.GetInt("tanresult"), 0);

    ASSERT_TRUE(Eval("HIRMG:2:2+9050::Fehler'HIRMS:3:2:5+9941::TAN ung\xFC" "ltig'HITAN:4:7:5+2++REF-77'"));
    EXPECT_EQ(t.GetInt("tanresult"), 9941);
    EXPECT_EQ(t.GetText("tanresultmsg"), "TAN ung\xFC" "ltig");

    // 3076 after 3955 clears the TAN need again.
    ASSERT_TRUE(Eval("HIRMG:2:2+0010::ok'HIRMS:3:2:5+3955::App+3076::Keine SCA'"));
    EXPECT_EQ(t.GetInt("tanerforderlich"), 0);
    EXPECT_EQ(t.GetInt("tandecoupled"), 1);
}

TEST_F(FinReplies, CorrectionMarkers)
{
    struct Case { const char* inner; const char* variable; };
    const Case cases[] = {
        {"HIRMS:3:2:5+9210::TAN-Medium erforderlich'", "9210_medium"},
        {"HIRMS:3:2:4+9210::Kundensystem-ID ung\xFCltig'", "9210"},
        {"HIRMS:3:2:5+9010::Verarbeitung nicht m\xF6glich'", "9180"},
        {"HIRMS:3:2:2+9200::Gew\xE4hltes Zwei-Schritt-Verfahren nicht unterst\xFCtzt.'", "9200"},
        {"HIRMS:3:2:2+9315::Client ist nicht SCA-f\xE4hig'", "9075"},
        {"HIRMS:3:2:4+3075::Starke Kundenauthentifizierung notwendig'", "9075"},
    };
    for (const Case& c : cases) {
        t.Clear();
        t.SetInt("hktan", 5);
        ASSERT_TRUE(Eval(std::string("HIRMG:2:2+9050::Fehler'") + c.inner)) << c.inner;
        EXPECT_EQ(t.GetInt(c.variable), 1) << c.inner;
    }
    // 9110 complains about the segment composition of the one-step procedure.
    t.Clear();
    t.SetInt("itan", 999);
    ASSERT_TRUE(Eval("HIRMG:2:2+9050::Fehler'HIRMS:3:2:4+9110::Falsche Segmentzusammenstellung'"));
    EXPECT_EQ(t.GetInt("psd999"), 1);
}

TEST_F(FinReplies, SaldoAmounts)
{
    struct Case { const char *mark, *amount; bool ok; int cents; };
    const Case cases[] = {{"C", "1234,5", true, 123450}, {"D", "1.234,56", true, -123456},
                          {"C", "12", true, 1200},       {"c", "0,01", true, 1},
                          {"C", "1,234", false, 0},      {"CD", "1,00", false, 0},
                          {"X", "1,00", false, 0},       {"C", "99999999,99", false, 0}};
    for (const Case& c : cases) {
        int32_t cents = 0;
        EXPECT_EQ(ParseSaldoBetrag(c.mark, c.amount, cents), c.ok) << c.amount;
        if (c.ok) {
            EXPECT_EQ(cents, c.cents) << c.amount;
        }
    }
}

TEST_F(FinReplies, JobAnswers)
{
    t.SetInt("hksal", 3);
    ASSERT_TRUE(Job(&FinReplyParser::ParseSaldo,
                    "HIRMG:2:2+0010::ok'HISAL:3:5:3+1234567::280:10099901+Giro+EUR+D:1.234,56:EUR:20250314'"));
    EXPECT_EQ(t.GetInt("saldo"), -123456);
    EXPECT_EQ(t.GetText("waehrung"), "EUR");
    // A refused balance leaves the balance alone; a malformed one fails.
    EXPECT_TRUE(Job(&FinReplyParser::ParseSaldo, "HIRMG:2:2+9010::Abgelehnt'"));
    EXPECT_EQ(t.GetInt("saldo"), -123456);
    EXPECT_FALSE(Job(&FinReplyParser::ParseSaldo, "HIRMG:2:2+0010::ok'HISAL:3:5:3+1::280:1+G+EUR+C:1,234:EUR'"));
    EXPECT_FALSE(Job(&FinReplyParser::ParseSaldo, "HIRMG:2:2+0010::ok'HISAL:3:5:4+1::280:1+G+EUR+C:1,00:EUR'"));

    // The second account has the configured IBAN.
    t.SetText("iban", "DE02100999010001234567");
    t.SetText("kontonummer", "1234567");
    t.SetInt("hkspa", 3);
    ASSERT_TRUE(Job(&FinReplyParser::ParseSepaKonten,
                    "HIRMG:2:2+0010::ok'HISPA:3:1:3+J:DE11100999010009999999:BEISDEHHXXX:9999999::280:10099901"
                    "+J:de02100999010001234567:NEUEBICXXXX:1234567::280:10099901'"));
    EXPECT_EQ(t.GetInt("sepa"), 1);
    EXPECT_EQ(t.GetText("iban"), "de02100999010001234567");
    EXPECT_EQ(t.GetText("bic"), "NEUEBICXXXX");

    t.SetInt("hktab", 3);
    std::string medium = "G";
    for (int m = 2; m <= 12; ++m)
        medium += ":";
    medium += ":Karte 1234";  // member 13 in version 4
    ASSERT_TRUE(Job(&FinReplyParser::ParseTanMedien, "HIRMG:2:2+0010::ok'HITAB:3:4:3+0+" + medium + "+A'"));
    EXPECT_EQ(t.GetText("tabs"), "Karte 1234=G");
    EXPECT_FALSE(Job(&FinReplyParser::ParseTanMedien, "HIRMG:2:2+9010::Abgelehnt'"));
}

TEST_F(FinReplies, TurnoverPagesAndTouchDown)
{
    t.SetInt("hkkaz", 3);
    t.SetText("umsatzformat", "940");
    ASSERT_TRUE(Job(&FinReplyParser::ParseUmsaetze, "HIRMG:2:2+3060::Warnungen'HIRMS:3:2:3+0020::ok+3040::Weitere:P-2'"
                                                     "HIKAZ:4:6:3+" + FinBinary(":20:STARTUMS\r\n") + "'"));
    EXPECT_EQ(t.GetText("aufsetzpunkt"), "P-2");
    EXPECT_EQ(t.Lookup("umsatz").data, ":20:STARTUMS\r\n");
    EXPECT_EQ(t.GetText("umsatzformat"), "940");

    // Without a warning the 3040 is not read.
    ASSERT_TRUE(Job(&FinReplyParser::ParseUmsaetze, "HIRMG:2:2+0010::ok'HIRMS:3:2:3+3040::Weitere:P-3'HIKAZ:4:6:3+@1@x'"));
    EXPECT_EQ(t.GetText("aufsetzpunkt"), "");

    // No HIKAZ yet: fine without a TAN question, a failure while a TAN is due.
    EXPECT_TRUE(Job(&FinReplyParser::ParseUmsaetze, "HIRMG:2:2+0010::ok'"));
    t.SetInt("hktan", 4);
    EXPECT_FALSE(Job(&FinReplyParser::ParseUmsaetze,
                     "HIRMG:2:2+0010::ok'HIRMS:3:2:4+0030::TAN erforderlich'HITAN:4:7:4+4++REF+Challenge'"));
}

// A reply may bring its page of the statement in several HIKAZ segments:
// each of the job's is read, in order, and they join byte for byte as
// pages do, a piece cut inside a line or a tag going on where the one
// before stopped, one after a "-" without its line end too; a segment of
// another job is not the statement.
TEST_F(FinReplies, SeveralTurnoverSegmentsMakeOnePage)
{
    t.SetInt("hkkaz", 3);
    const auto seg = [](int nr, int ref, const std::string& bytes) {
        return "HIKAZ:" + std::to_string(nr) + ":6:" + std::to_string(ref) + "+" + FinBinary(bytes) + "'";
    };
    const std::string eins = ":20:A\r\n:60F:C250311EUR1,00\r\n:62F:C250311EUR1,00\r\n-\r\n";
    const std::string zwei = ":20:B\r\n:60F:C250312EUR2,00\r\n:62F:C250312EUR2,00\r\n-";
    const struct {
        const char* what;
        std::string segmente;
        std::string umsatz;
    } kCases[] = {
        {"two statements", seg(4, 3, eins) + seg(5, 3, zwei), eins + zwei},
        {"a statement cut inside a tag", seg(4, 3, eins + ":2") + seg(5, 3, zwei.substr(2)), eins + zwei},
        {"cut inside a line end", seg(4, 3, eins.substr(0, eins.size() - 1)) + seg(5, 3, "\n" + zwei), eins + zwei},
        {"the line end after \"-\" left off", seg(4, 3, zwei) + seg(5, 3, eins), zwei + eins},
        {"three, one of another job between", seg(4, 3, eins) + seg(5, 4, "fremd") + seg(6, 3, zwei) + seg(7, 3, eins),
         eins + zwei + eins},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        t.SetText("umsatzformat", "940");
        ASSERT_TRUE(Job(&FinReplyParser::ParseUmsaetze, "HIRMG:2:2+0010::ok'HIRMS:3:2:3+0020::ok'" + c.segmente));
        EXPECT_TRUE(t.Lookup("umsatz").IsBinary());
        EXPECT_EQ(t.Lookup("umsatz").data, c.umsatz);
        EXPECT_EQ(t.Lookup("umsatz").length, int(c.umsatz.size()));
        EXPECT_EQ(t.GetText("umsatzformat"), "940");
    }
}

namespace {

// A camt reader for the tests: one record per <Ntry> with the amount that
// follows it.
class CountingCamt : public FinStatementParsers {
public:
    bool ParseCamtDocument(std::string_view text, const CamtRecordSink& record, std::vector<CString>&, CString&,
                           const std::atomic<bool>*) override
    {
        const CString xml(text);
        if (xml.Find("<Document") < 0)
            return false;
        for (int at = xml.Find("<Ntry>"); at >= 0; at = xml.Find("<Ntry>", at + 1)) {
            XJsonValue r;
            r.SetMemberString("type", "umsatz");
            r.SetMemberInt("betrag", FinDecimal(xml.Mid(at + 6)));
            if (!record(r))
                return false;
        }
        return true;
    }
    bool ParseMt940(FinStream&, const FinAuszugKonto&, std::vector<FinUmsatz>&, CString&, const std::atomic<bool>*) override
    {
        return false;
    }
};

} // namespace

TEST_F(FinReplies, CamtPagesCollectOneArray)
{
    CountingCamt camt;
    parser.parsers = &camt;
    t.SetInt("hkcaz", 3);
    t.SetText("umsatzformat", "camt");
    const std::string page1 = "HIRMG:2:2+3060::W'HIRMS:3:2:3+3040::Weitere:NEXT'HICAZ:4:1:3+DE02:BIC+urn+" +
                              FinBinary("<Document><Ntry>100</Ntry></Document>") + ":" +
                              FinBinary("<Document><Ntry>200</Ntry></Document>") + "'";
    ASSERT_TRUE(Job(&FinReplyParser::ParseUmsaetze, page1));
    EXPECT_EQ(t.GetText("aufsetzpunkt"), "NEXT");
    EXPECT_EQ(t.GetText("umsatzfehler"), "");
    ASSERT_TRUE(Job(&FinReplyParser::ParseUmsaetze,
                    "HIRMG:2:2+0010::ok'HICAZ:4:1:3+DE02:BIC+urn+" + FinBinary("<Document><Ntry>300</Ntry></Document>") + "'"));
    XJsonValue all;
    ASSERT_TRUE(all.Parse(t.GetText("umsatz").GetString()));
    ASSERT_EQ(all.GetCount(), 3);
    EXPECT_EQ(all.GetAt(2)["betrag"].GetInt(), 300);
    EXPECT_EQ(t.GetText("umsatzformat"), "camt");
}

// A document of a page that does not read is named, with its place on the
// page, for the fetch to refuse the statement; none of the page's records
// is kept, whatever read before it.
TEST_F(FinReplies, CamtDocumentThatDoesNotReadIsNamed)
{
    CountingCamt camt;
    parser.parsers = &camt;
    t.SetInt("hkcaz", 3);
    t.SetText("umsatzformat", "camt");
    ASSERT_TRUE(Job(&FinReplyParser::ParseUmsaetze,
                    "HIRMG:2:2+3060::W'HIRMS:3:2:3+3040::Weitere:NEXT'HICAZ:4:1:3+DE02:BIC+urn+" +
                        FinBinary("<Document><Ntry>100</Ntry></Document>") + ":" + FinBinary("<Ntry>200</Ntry>") +
                        ":" + FinBinary("<Document><Ntry>300</Ntry></Document>") + "'"));
    EXPECT_EQ(t.GetText("umsatzfehler"), LoadStringId(29382));
    EXPECT_EQ(t.GetInt("umsatzbericht"), 2);
    EXPECT_EQ(t.GetText("umsatz"), "");
    EXPECT_EQ(t.GetText("umsatzformat"), "camt");
}

namespace {

// A camt reader that keeps where each document it was handed lies.
class WhereCamt : public FinStatementParsers {
public:
    bool ParseCamtDocument(std::string_view xml, const CamtRecordSink&, std::vector<CString>&, CString&,
                           const std::atomic<bool>*) override
    {
        documents.push_back(xml);
        return true;
    }
    bool ParseMt940(FinStream&, const FinAuszugKonto&, std::vector<FinUmsatz>&, CString&, const std::atomic<bool>*) override
    {
        return false;
    }
    std::vector<std::string_view> documents;
};

/// \p part lies inside the bytes of \p reply.
bool Inside(std::string_view part, const FinStream& reply)
{
    const char* begin = reply.Bytes().data();
    return part.data() >= begin && part.data() + part.size() <= begin + reply.Bytes().size();
}

} // namespace

// A reply's binary values are read where they came, not copied: the camt
// documents reach their reader as views into the reply (one in UTF-8 up to
// its first zero byte, one in UTF-16 whole), in the frame's binary value
// and in a reply sent without the frame; so does the TAN challenge of
// HITAN. A reader bound to a stream copies them, as before.
TEST_F(FinReplies, BinaryValuesAreReadWhereTheyStandInTheReply)
{
    const std::string utf8 = "<Document><Ntry>100</Ntry></Document>";
    const std::string utf16 = Utf16Bytes("<Document><Ntry>200</Ntry></Document>", true, true);
    const std::string inner = "HIRMG:2:2+0010::ok'HITAN:3:7:4+4++REF+Challenge+" + FinBinary("UC-12345") +
                              "'HICAZ:4:1:3+DE02:BIC+urn+" + FinBinary(utf8 + std::string(3, '\0')) + ":" +
                              FinBinary(utf16) + "'";
    const std::string bare = "HNHBK:1:3+000000000000+300+D77+1'" + inner + "HNHBS:5:1+1'";
    for (const std::string& bytes : {FinEnvelope(inner), bare}) {
        SCOPED_TRACE(bytes.substr(0, 40));
        WhereCamt camt;
        parser.parsers = &camt;
        t.SetInt("hkcaz", 3);
        t.SetText("umsatzformat", "camt");
        t.SetText("umsatz", "");
        FinStream reply(bytes);
        ASSERT_TRUE(parser.ParseUmsaetze(reply, t));
        ASSERT_EQ(camt.documents.size(), 2u);
        EXPECT_EQ(camt.documents[0], utf8);
        EXPECT_EQ(camt.documents[1], utf16);
        for (const std::string_view document : camt.documents)
            EXPECT_TRUE(Inside(document, reply));

        FinMessage message;
        ASSERT_TRUE(parser.ParseRueckmeldungen(reply, message, t));
        const FinElement& challenge = message.Find("HITAN").GetElement(6);
        EXPECT_EQ(challenge.GetBinary(), "UC-12345");
        EXPECT_TRUE(Inside(challenge.GetBinary(), reply));
        EXPECT_EQ(t.GetText("challenge_uc"), "VUMtMTIzNDU=");
    }
    FinStream stream(std::string("X:1:1+@5@ab'cd'"));
    auto copied = std::make_unique<FinSegment>(), borrowed = std::make_unique<FinSegment>();
    ASSERT_TRUE(FinMessageReader(stream).ReadSegment(*copied));
    ASSERT_TRUE(FinMessageReader(std::string_view(stream.Bytes())).ReadSegment(*borrowed));
    EXPECT_EQ(copied->GetElement(2).data, "ab'cd");
    EXPECT_FALSE(Inside(copied->GetElement(2).GetBinary(), stream));
    EXPECT_EQ(borrowed->GetElement(2).GetBinary(), "ab'cd");
    EXPECT_TRUE(Inside(borrowed->GetElement(2).GetBinary(), stream));
}

// Every HICAZ segment that answers the job is read, in order, each of its
// documents in turn: their records stand in one array, and a document that
// does not read is named by its place among all of the page's documents.
// A segment that answers another job is not read.
TEST_F(FinReplies, EveryHicazSegmentOfAReplyIsRead)
{
    CountingCamt camt;
    parser.parsers = &camt;
    t.SetInt("hkcaz", 3);
    t.SetText("umsatzformat", "camt");
    const auto doc = [](const char* betrag) {
        return FinBinary(std::string("<Document><Ntry>") + betrag + "</Ntry></Document>");
    };
    const std::string zwei = "HIRMG:2:2+0010::ok'HICAZ:4:1:3+DE02:BIC+urn+" + doc("100") + ":" + doc("200") +
                             "'HICAZ:5:1:4+DE02:BIC+urn+" + doc("900") +   // the answer to another job
                             "'HICAZ:6:1:3+DE02:BIC+urn+" + doc("300") + "'";
    ASSERT_TRUE(Job(&FinReplyParser::ParseUmsaetze, zwei));
    EXPECT_EQ(t.GetText("umsatzfehler"), "");
    XJsonValue all;
    ASSERT_TRUE(all.Parse(t.GetText("umsatz").GetString()));
    ASSERT_EQ(all.GetCount(), 3);
    EXPECT_EQ(all.GetAt(1)["betrag"].GetInt(), 200);
    EXPECT_EQ(all.GetAt(2)["betrag"].GetInt(), 300);
    EXPECT_EQ(t.GetInt("umsatzanzahl"), 3);

    // However many records a page brings, they stand a hundred to a line.
    std::string viele = "<Document>";
    for (int i = 1; i <= 250; ++i)
        viele += "<Ntry>" + std::to_string(i) + "</Ntry>";
    t.SetText("umsatz", "");
    ASSERT_TRUE(Job(&FinReplyParser::ParseUmsaetze,
                    "HIRMG:2:2+0010::ok'HICAZ:4:1:3+DE02:BIC+urn+" + FinBinary(viele + "</Document>") + "'"));
    const std::string text = t.GetText("umsatz").str();
    const std::string body = text.substr(1, text.size() - 2);   // inside the brackets
    std::vector<int> zeilen;
    for (size_t from = 0; from <= body.size();) {
        const size_t end = std::min(body.find("\n,", from), body.size());
        XJsonValue line;
        ASSERT_TRUE(line.Parse("[" + body.substr(from, end - from) + "]"));
        zeilen.push_back(line.GetCount());
        from = end + 2;
    }
    EXPECT_EQ(zeilen, (std::vector<int>{100, 100, 50}));

    t.SetText("umsatz", "");
    ASSERT_TRUE(Job(&FinReplyParser::ParseUmsaetze, "HIRMG:2:2+0010::ok'HICAZ:4:1:3+DE02:BIC+urn+" + doc("100") + ":" +
                                                        doc("200") + "'HICAZ:5:1:3+DE02:BIC+urn+" +
                                                        FinBinary("<Ntry>300</Ntry>") + "'"));
    EXPECT_EQ(t.GetText("umsatzfehler"), LoadStringId(29382));
    EXPECT_EQ(t.GetInt("umsatzbericht"), 3);
    EXPECT_EQ(t.GetText("umsatz"), "");
}

// Each report of a document is checked against the account fetched: one
// that names another account refuses the statement, naming it, wherever it
// stands in the document.
TEST_F(FinReplies, EachReportOfADocumentNamesTheAccount)
{
    parser.parsers = GetDefaultFinStatementParsers();
    t.SetInt("hkcaz", 3);
    t.SetText("umsatzformat", "camt");
    t.SetText("iban", "DE02100999010001234567");
    t.SetText("kontonummer", "1234567");
    t.SetText("localblz", "10099901");
    const auto rpt = [](const char* konto, const char* betrag) {
        return std::string("<Rpt><Acct><Id>") + konto + "</Id></Acct><Ntry><Amt Ccy=\"EUR\">" + betrag +
               "</Amt><CdtDbtInd>CRDT</CdtDbtInd><BookgDt><Dt>2025-03-11</Dt></BookgDt></Ntry></Rpt>";
    };
    const auto reply = [](const std::string& reports) {
        return "HIRMG:2:2+0010::ok'HICAZ:4:1:3+DE02:BIC+urn+" +
               FinBinary("<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.052.001.08\"><BkToCstmrAcctRpt>" +
                         reports + "</BkToCstmrAcctRpt></Document>") + "'";
    };
    const std::string eigen = "<IBAN>DE02100999010001234567</IBAN>", anders = "<IBAN>DE89370400440532013000</IBAN>";
    CString fremd;
    FormatStringId(fremd, 29380, "DE89370400440532013000");
    const struct {
        const char* what;
        std::string reports;
        CString fehler;
        int umsaetze;
    } kCases[] = {
        {"both the account's", rpt(eigen.c_str(), "1.00") + rpt("<Othr><Id>0001234567</Id></Othr>", "2.00"), "", 2},
        {"the second another's", rpt(eigen.c_str(), "1.00") + rpt(anders.c_str(), "2.00"), fremd, 0},
        {"the first another's", rpt(anders.c_str(), "1.00") + rpt(eigen.c_str(), "2.00"), fremd, 0},
    };
    for (const auto& c : kCases) {
        t.SetText("umsatz", "");
        t.SetText("umsatzfehler", "");
        ASSERT_TRUE(Job(&FinReplyParser::ParseUmsaetze, reply(c.reports))) << c.what;
        EXPECT_EQ(t.GetText("umsatzfehler"), c.fehler) << c.what;
        XJsonValue all;
        all.Parse(t.GetText("umsatz").GetString());
        EXPECT_EQ(all.GetCount(), c.umsaetze) << c.what;
    }
}

namespace {

// A camt reader that hands on as many records as its document's text says,
// and counts those it was let hand on.
class ManyCamt : public FinStatementParsers {
public:
    bool ParseCamtDocument(std::string_view text, const CamtRecordSink& record, std::vector<CString>&, CString&,
                           const std::atomic<bool>*) override
    {
        const CString xml(text);
        XJsonValue r;
        r.SetMemberString("type", "umsatz");
        for (int i = std::atoi(xml.GetString()); i > 0; --i) {
            ++handed;
            if (!record(r))
                return false;
        }
        return true;
    }
    bool ParseMt940(FinStream&, const FinAuszugKonto&, std::vector<FinUmsatz>&, CString&, const std::atomic<bool>*) override
    {
        return false;
    }
    int handed = 0;
};

} // namespace

// A page of more records than a statement holds is read no further than
// one past it: the counts say so for the fetch to refuse it, and none of
// the page is kept.
TEST_F(FinReplies, APageBeyondWhatAStatementHoldsIsReadNoFurther)
{
    ManyCamt camt;
    parser.parsers = &camt;
    t.SetInt("hkcaz", 3);
    t.SetText("umsatzformat", "camt");
    const std::string limit = std::to_string(CFinApi::kMaxUmsaetze);
    ASSERT_TRUE(Job(&FinReplyParser::ParseUmsaetze,
                    "HIRMG:2:2+0010::ok'HICAZ:4:1:3+DE02:BIC+urn+" + FinBinary("1000") + ":" + FinBinary(limit) + ":" +
                        FinBinary("5") + "'"));
    EXPECT_EQ(camt.handed, CFinApi::kMaxUmsaetze + 1);
    EXPECT_EQ(t.GetInt("umsatzanzahl"), CFinApi::kMaxUmsaetze + 1);
    EXPECT_EQ(t.GetText("umsatzfehler"), "");
    EXPECT_EQ(t.GetText("umsatz"), "");
}

TEST_F(FinReplies, BankParameterData)
{
    t.SetInt("itan", 942);
    t.SetInt("hikazs", 4);
    t.SetInt("hikazs6", 4);
    t.SetInt("hicazs", 1);
    t.SetText("camt", "initial");
    t.SetText("kontonummer", "4711");
    t.SetText("kundensystemid", "0");
    // HITANS version 6: one-step flag, ..., hash procedure, then blocks of 21 members.
    auto block = [](const char* code, const char* id, const char* name) {
        std::string b = std::string(code) + ":2:" + id + ":HHD:1.4:" + name + ":6:1:TAN-Nummer:999:N:1:N:0:2:N:J:00:2:2:0";
        return b;
    };
    const std::string inner =
        "HIRMG:2:2+0020::Dialog initialisiert'"
        "HIBPA:3:3+17+280:10099901+Beispielbank+3+1+300+500'"
        "HIUPA:4:4+USER1+9+0'"
        "HIUPD:5:6+004711::280:10099901+DE02100999010000004711+USER1++EUR+Max Muster'"
        "HIKAZS:6:5:4+1+1+360:J:N'HIKAZS:7:6:4+1+1+360:J:N'HIKAZS:8:7:4+1+1+360:J:N'"
        "HICAZS:9:1:4+1+1+1+450:N:N:urn?:iso?:std?:iso?:20022?:tech?:xsd?:camt.052.001.02'"
        "HISPAS:10:1:4+1+1+1+J:N:N:sepade?:xsd?:pain.001.001.03.xsd'"
        "HITABS:11:4:4+1+1+1'"
        "HITANS:12:6:4+1+1+1+J:N:0:" + block("942", "HHD1.4", "chipTAN") + ":" + block("944", "APP-DEC", "App") + "'"
        "HIPINS:13:1:4+1+1+0+5:20:6:USERID:KUNDENID:HKSAL:J:HKKAZ:N:hkcaz:j'"
        "HISYN:14:4:5+NEWSYS42'";
    FinStream reply(FinEnvelope(inner));
    ASSERT_TRUE(parser.ParseBpdUpd(reply, t));
    EXPECT_EQ(t.GetInt("hibpa"), 17);
    EXPECT_EQ(t.GetInt("hiupa"), 9);
    EXPECT_EQ(t.GetInt("hikazs"), 6);  // 7 only with an IBAN
    EXPECT_EQ(t.GetInt("hikazs6"), 6);
    EXPECT_EQ(t.GetInt("hicazs"), 1);
    EXPECT_EQ(t.GetText("camt"), "initial");
    EXPECT_EQ(t.GetText("umsatzformat"), "940");  // HIKAZS wins over HICAZS
    EXPECT_EQ(t.GetText("sepaurn"), "sepade:xsd:pain.001.001.03.xsd");
    EXPECT_EQ(t.GetInt("hitabs"), 4);
    EXPECT_EQ(t.GetText("hipins"), "HKSAL,HKCAZ");
    EXPECT_EQ(t.GetText("weiterekonten"), "4711");
    EXPECT_EQ(t.GetText("neuekto"), "004711");
    EXPECT_EQ(t.GetText("DE02100999010000004711"), "Max Muster");
    EXPECT_EQ(t.GetText("kundensystemid"), "NEWSYS42");
    EXPECT_EQ(t.GetInt("hitans"), 6);
    EXPECT_EQ(t.GetInt("942"), 1);
    EXPECT_EQ(t.GetInt("999"), 0);
    EXPECT_EQ(t.GetText("hitans942_id"), "HHD1.4");
    EXPECT_EQ(t.GetText("hitans942_name"), "chipTAN");
    EXPECT_EQ(t.GetInt("hitans942_len"), 6);
    EXPECT_EQ(t.GetText("hitans942_backname"), "TAN-Nummer");
    EXPECT_EQ(t.GetInt("hitans944_mediumerforderlich"), 2);
    EXPECT_EQ(t.GetInt("hitans944_version"), 6);

    // With an IBAN HKKAZ 7 counts; HICAZS alone gives camt.
    FinVariableTable u;
    u.SetText("iban", "DE02");
    u.SetText("kundensystemid", "SYS");
    FinStream r2(FinEnvelope("HIRMG:2:2+0010::ok'HIKAZS:3:7:4+1'HICAZS:4:2:4+1+1+1+450:N:N:urn:camt.052.001.08'"));
    ASSERT_TRUE(parser.ParseBpdUpd(r2, u));
    EXPECT_EQ(u.GetInt("hikazs"), 7);
    FinVariableTable w;
    w.SetText("kundensystemid", "SYS");
    FinStream r3(FinEnvelope("HIRMG:2:2+0010::ok'HICAZS:4:2:4+1+1+1+450:N:N:urn?:neu'"));
    ASSERT_TRUE(parser.ParseBpdUpd(r3, w));
    EXPECT_EQ(w.GetText("umsatzformat"), "camt");
    EXPECT_EQ(w.GetText("camt"), "urn:neu");

    // A successful dialog without any customer system id fails the evaluation.
    FinVariableTable z;
    z.SetText("kundensystemid", "0");
    FinStream r4(FinEnvelope("HIRMG:2:2+0010::ok'"));
    EXPECT_FALSE(parser.ParseBpdUpd(r4, z));
}

namespace {

// One procedure block of a HITANS segment as the published layouts of
// versions 1 to 7 order its members; {c} code, {id} identification, {n}
// name, {m} whether a TAN medium must be named, {a} how many active media.
std::string HitansBlock(int version, const char* code, const char* id, const char* name, const char* medium = "2",
                        const char* medien = "3")
{
    std::string b;
    switch (version) {
    case 1: b = "{c}:1:{id}:{n}:6:1:TAN-Nummer:999:0:N:N"; break;                                      // 11
    case 2: b = "{c}:2:{id}:{n}:6:1:TAN-Nummer:999:0:N:1:N:N:N:N"; break;                              // 15
    case 3: b = "{c}:2:{id}:{n}:6:1:TAN-Nummer:999:0:N:1:N:N:N:N:00:{m}:{a}"; break;                   // 18
    case 4: b = "{c}:2:{id}:HHD:1.4:{n}:6:1:TAN-Nummer:999:0:N:1:N:N:0:N:N:N:00:{m}:{a}"; break;       // 22
    case 5: b = "{c}:2:{id}:HHD:1.4:{n}:6:1:TAN-Nummer:999:0:N:1:N:N:0:0:N:N:00:{m}:{a}"; break;       // 22
    case 6: b = "{c}:2:{id}:HHD:1.4:{n}:6:1:TAN-Nummer:999:N:1:N:0:2:N:J:00:{m}:N:{a}"; break;         // 21
    default: b = "{c}:2:{id}:HHD:1.4:{n}:6:1:TAN-Nummer:999:N:1:N:0:2:N:J:00:{m}:N:{a}:60:5:2:J:J";   // 26
    }
    auto put = [&b](const std::string& key, const std::string& value) {
        for (size_t at = b.find(key); at != std::string::npos; at = b.find(key))
            b.replace(at, key.size(), value);
    };
    put("{c}", code);
    put("{id}", id);
    put("{n}", name);
    put("{m}", medium);
    put("{a}", medien);
    return b;
}

std::string HitansSegment(int number, int version, const std::string& blocks)
{
    // Version 1 has a fourth member (the bank's signature profile) in front of the blocks.
    return "HITANS:" + std::to_string(number) + ":" + std::to_string(version) + ":4+1+1+1+N:N:0:"
           + (version == 1 ? "0:" : "") + blocks + "'";
}

} // namespace

// Every procedure of a HITANS segment is found, whatever its version.
TEST_F(FinReplies, EveryProcedureOfEachHitansVersion)
{
    for (int v = 1; v <= 7; ++v) {
        SCOPED_TRACE(v);
        FinVariableTable table;
        table.SetText("kundensystemid", "SYS");
        const std::string blocks = HitansBlock(v, "910", "HHD1.3.2", "chipTAN manuell") + ":"
                                   + HitansBlock(v, "911", "HHD1.4OPT", "chipTAN optisch") + ":"
                                   + HitansBlock(v, "912", "MS1.0.0", "smsTAN");
        FinStream reply(FinEnvelope("HIRMG:2:2+0010::ok'" + HitansSegment(3, v, blocks)));
        ASSERT_TRUE(parser.ParseBpdUpd(reply, table));
        EXPECT_EQ(table.GetInt("hitans"), v);
        const struct {
            int code;
            const char* id;
            const char* name;
        } expected[] = {{910, "HHD1.3.2", "chipTAN manuell"}, {911, "HHD1.4OPT", "chipTAN optisch"},
                        {912, "MS1.0.0", "smsTAN"}};
        for (const auto& e : expected) {
            EXPECT_EQ(table.GetTextF("hitans%d_id", e.code), e.id) << e.code;
            EXPECT_EQ(table.GetTextF("hitans%d_name", e.code), e.name) << e.code;
            EXPECT_EQ(table.GetIntF("hitans%d_len", e.code), 6) << e.code;
            EXPECT_EQ(table.GetTextF("hitans%d_backname", e.code), "TAN-Nummer") << e.code;
            EXPECT_EQ(table.GetIntF("hitans%d_version", e.code), v) << e.code;
            EXPECT_EQ(table.GetIntF("hitans%d_mediumerforderlich", e.code), v >= 3 ? 2 : 0) << e.code;
            EXPECT_EQ(table.GetIntF("hitans%d_medienanzahl", e.code), v >= 3 ? 3 : 0) << e.code;
        }
    }
}

// With one segment per version, a procedure takes the settings of the newest
// version the client speaks, in whatever order the segments come.
TEST_F(FinReplies, NewestHitansVersionWins)
{
    const struct {
        std::vector<int> order;
        int version;
    } cases[] = {
        {{7, 6}, 7},
        {{6, 7}, 7},
        {{5, 7, 6, 3}, 7},
        {{4, 6, 5}, 6},
        {{3, 1, 2}, 3},
        {{8, 6}, 6},  // a version beyond 7 is not spoken
        {{6, 8}, 6},
    };
    for (const auto& c : cases) {
        std::string inner = "HIRMG:2:2+0010::ok'";
        std::string trace;
        int n = 3;
        for (int v : c.order) {
            const std::string name = "chipTAN V" + std::to_string(v);
            inner += HitansSegment(n++, v, HitansBlock(v, "942", "HHD1.4", name.c_str()));
            trace += std::to_string(v) + " ";
        }
        SCOPED_TRACE(trace);
        FinVariableTable table;
        table.SetText("kundensystemid", "SYS");
        FinStream reply(FinEnvelope(inner));
        ASSERT_TRUE(parser.ParseBpdUpd(reply, table));
        EXPECT_EQ(table.GetInt("hitans"), c.version);
        EXPECT_EQ(table.GetInt("hitans942_version"), c.version);
        EXPECT_EQ(table.GetText("hitans942_name"), ("chipTAN V" + std::to_string(c.version)).c_str());
    }
}

// A bank lists some procedures only in older HITANS versions: every one is
// registered, each with the settings of the highest version that lists it,
// whether the segments come newest or oldest first. Version 4 alone (as
// from a bank that sends 4, 3, 2 and 1) yields all its procedures with
// their medium settings.
TEST_F(FinReplies, EveryProcedureOfEveryHitansVersionInAnyOrder)
{
    struct Verfahren {
        int code;
        int version;
        const char* name;
        int medium, medien;
    };
    const std::string v5 = HitansSegment(0, 5, HitansBlock(5, "911", "HHD1.4OPT", "chipTAN optisch V5", "2", "3") + ":"
                                                    + HitansBlock(5, "920", "MS1.0.0", "smsTAN V5", "2", "2"));
    const std::string v4 = HitansSegment(0, 4, HitansBlock(4, "900", "iTAN", "iTAN V4", "0", "0") + ":"
                                                    + HitansBlock(4, "910", "HHD1.3.2", "chipTAN manuell V4", "1", "1")
                                                    + ":"
                                                    + HitansBlock(4, "911", "HHD1.4OPT", "chipTAN optisch V4", "0", "1")
                                                    + ":" + HitansBlock(4, "920", "MS1.0.0", "smsTAN V4", "0", "1"));
    const std::string v2 = HitansSegment(0, 2, HitansBlock(2, "900", "iTAN", "iTAN V2") + ":"
                                                    + HitansBlock(2, "930", "MS1.0", "mobileTAN V2"));
    const std::vector<Verfahren> alle = {{900, 4, "iTAN V4", 0, 0},          {910, 4, "chipTAN manuell V4", 1, 1},
                                         {911, 5, "chipTAN optisch V5", 2, 3}, {920, 5, "smsTAN V5", 2, 2},
                                         {930, 2, "mobileTAN V2", 0, 0}};
    const struct {
        const char* what;
        std::string segments;
        int hitans;
        std::vector<Verfahren> expected;
    } cases[] = {
        {"version 4 alone", v4, 4,
         {{900, 4, "iTAN V4", 0, 0}, {910, 4, "chipTAN manuell V4", 1, 1}, {911, 4, "chipTAN optisch V4", 0, 1},
          {920, 4, "smsTAN V4", 0, 1}}},
        {"newest first", v5 + v4 + v2, 5, alle},
        {"oldest first", v2 + v4 + v5, 5, alle},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FinVariableTable table;
        table.SetText("kundensystemid", "SYS");
        FinStream reply(FinEnvelope("HIRMG:2:2+0010::ok'" + c.segments));
        ASSERT_TRUE(parser.ParseBpdUpd(reply, table));
        EXPECT_EQ(table.GetInt("hitans"), c.hitans);
        for (const Verfahren& e : c.expected) {
            EXPECT_EQ(table.GetTextF("hitans%d_name", e.code), e.name) << e.code;
            EXPECT_EQ(table.GetIntF("hitans%d_version", e.code), e.version) << e.code;
            EXPECT_EQ(table.GetIntF("hitans%d_mediumerforderlich", e.code), e.medium) << e.code;
            EXPECT_EQ(table.GetIntF("hitans%d_medienanzahl", e.code), e.medien) << e.code;
            EXPECT_EQ(table.GetIntF("hitans%d_len", e.code), 6) << e.code;
            EXPECT_EQ(table.GetTextF("hitans%d_backname", e.code), "TAN-Nummer") << e.code;
        }
        // The procedures the bank allows (3920) are all offered for choice.
        CString erlaubt;
        for (const Verfahren& e : c.expected)
            erlaubt.AppendFormat("%s%d", erlaubt.IsEmpty() ? "" : ",", e.code);
        table.SetText("3920", erlaubt);
        FinTanArray list;
        CFinApi().BuildTanVerfahren(list, table);
        ASSERT_EQ(list.GetSize(), int(c.expected.size()));
        for (int i = 0; i < list.GetSize(); ++i) {
            EXPECT_EQ(list[i].Nummer, c.expected[i].code);
            EXPECT_EQ(list[i].Version, c.expected[i].version);
            const int noetig = c.expected[i].medium == 2 && c.expected[i].medien > 1 ? 1 : 0;
            EXPECT_EQ(list[i].MediumNoetig, noetig) << list[i].Nummer;
        }
    }
}

TEST_F(FinReplies, OneStepProcedureAllowed)
{
    t.SetInt("itan", 999);
    t.SetText("kundensystemid", "SYS");
    std::string only999 = "999:1:PIN:HHD:1:Einschritt:6:1:TAN:999:N:1:N:0:0:N:N:00:0:0";
    FinStream reply(FinEnvelope("HIRMG:2:2+0010::ok'HITANS:3:6:4+1+1+1+J:N:0:" + only999 + "'"));
    ASSERT_TRUE(parser.ParseBpdUpd(reply, t));
    EXPECT_EQ(t.GetInt("999"), 1);
}

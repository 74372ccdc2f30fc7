/*
 * Composes outgoing FinTS messages from text templates whose placeholders are filled from the
 * job's variable table. A job operation lists its segments from number 3 on, notes their numbers
 * in the table and hands the list to SignAndWrap, which adds the signature, substitutes the
 * variables and passes the bytes to BuildEnvelope for the frame, the total size and the masked log
 * copy. The table is the shared state: message number, dialog id and last segment number must
 * stand in it before the envelope step reads them.
 */
#include "fints/FinMessageBuilder.h"

#include <algorithm>

#include "fints/FinLog.h"
#include "fints/FinStream.h"
#include "fints/FinVariableTable.h"

namespace {

bool HasValue(FinVariableTable& t, const char* name)
{
    return !t.GetText(name).IsEmpty();
}

// A stored "0" counts as no id, like an empty text; either makes BuildDialogInit add HKSYN.
bool NoSystemId(FinVariableTable& t)
{
    const CString id = t.GetText("kundensystemid");
    return id.IsEmpty() || id == "0";
}

} // namespace

int FinHktanVersion(FinVariableTable& t, bool lowerClamp)
{
    // Version 0 becomes 6 before the limits apply. A 9 gives 7, and a 3 gives 4 with the lower
    // clamp but stays 3 without it.
    int v = t.GetInt("itanversion");
    if (v == 0)
        v = 6;
    v = std::min(v, 7);
    return lowerClamp ? std::max(v, 4) : v;
}

void AddHkTan(const char* job, FinSegmentList& list, FinVariableTable& t)
{
    if (t.GetInt("hktan6") == 0)
        return;
    if (t.GetInt("psd999") == 0 && t.GetInt("itan") == 999)
        return;
    CString id(job);
    id.MakeUpper();
    // The job named by hktaninit needs no entry in hipins. An empty id passes only when hktaninit
    // is empty too, and is never looked up with Find.
    if (id != t.GetText("hktaninit") && (id.IsEmpty() || t.GetText("hipins").Find(id) < 0))
        return;
    // Numbers 1 and 2 belong to the envelope head and the signature head, so the list starts at 3.
    // The job segment must already be in the list: with one there, the HKTAN becomes 4.
    const int n = static_cast<int>(list.size()) + 3;
    list.push_back(FinMessageBuilder().BuildHktanSegment(id, n, t));
    t.SetInt("hktan", n);
}

CString FinMessageBuilder::BuildHktanSegment(const char* job, int number, FinVariableTable& t) const
{
    const int v = FinHktanVersion(t);
    std::vector<CString> elements;
    CString head;
    head.Format("HKTAN:%d:%d", number, v);
    elements.push_back(head);
    elements.push_back("4");
    if (job && *job)
        elements.push_back(job);
    // The padding counts the head as element 0. In version 6 with job HKSAL three elements exist,
    // eight empty ones follow and the medium lands at index 11; without a job one more is padded,
    // so its place stays the same.
    if (HasValue(t, "tanmedium")) {
        // The medium's place differs between the versions.
        const size_t before = v == 4 ? 10 : v == 5 ? 12 : 11;
        while (elements.size() < before)
            elements.push_back(CString());
        elements.push_back("<tanmedium>");
    }
    CString out;
    for (size_t i = 0; i < elements.size(); ++i) {
        if (i > 0)
            out += '+';
        out += elements[i];
    }
    return out + "'";
}

bool FinMessageBuilder::BuildDialogInit(FinStream& out, FinVariableTable& t) const
{
    FinSegmentList list{"HKIDN:3:2+280:<bankleitzahl>+<kundenid>+<kundensystemid>+1'"};
    if (t.GetInt("hbciversion") == 300) {
        list.push_back("HKVVB:4:3+<hibpa>+<hiupa>+0+<apifintsid>+<apiversion>'");
        AddHkTan(t.GetText("hktaninit"), list, t);
        if (NoSystemId(t)) {
            // Counted after AddHkTan has run: HKSYN is number 5 without an HKTAN and 6 with one.
            const int n = static_cast<int>(list.size()) + 3;
            CString syn;
            syn.Format("HKSYN:%d:3+0'", n);
            list.push_back(syn);
            t.SetInt("hksyn", n);
        }
    } else {
        list.push_back("HKVVB:4:2+<hibpa>+<hiupa>+0+<apifintsid>+<apiversion>'");
        if (NoSystemId(t)) {
            list.push_back("HKSYN:5:2+0'");
            t.SetInt("hksyn", 5);
        }
    }
    // A new dialog starts with message 1 and id "0". Both must be set before SignAndWrap, because
    // BuildEnvelope writes them into the message head.
    t.SetInt("nachrichtnr", 1);
    t.SetText("dialogid", "0");
    return SignAndWrap(list, out, t);
}

bool FinMessageBuilder::BuildDialogEnd(FinStream& out, FinVariableTable& t) const
{
    return SignAndWrap({"HKEND:3:1+<dialogid>'"}, out, t);
}

bool FinMessageBuilder::BuildSaldoRequest(FinStream& out, FinVariableTable& t) const
{
    FinSegmentList list;
    switch (t.GetInt("hisals")) {
    case 4: list.push_back("HKSAL:3:4+<kontonummer>:280:<localblz>+N'"); break;
    case 5: list.push_back("HKSAL:3:5+<kontonummer>::280:<localblz>+N'"); break;
    case 6: list.push_back("HKSAL:3:6+<kontonummer>::280:<localblz>+N'"); break;
    case 7: list.push_back("HKSAL:3:7+<iban>:<bic>+N'"); break;
    default: break;  // an unknown version sends no job segment
    }
    t.SetInt("hksal", 3);
    AddHkTan("HKSAL", list, t);
    return SignAndWrap(list, out, t);
}

bool FinMessageBuilder::BuildSepaKontenRequest(FinStream& out, FinVariableTable& t) const
{
    CString spa;
    spa.Format("HKSPA:3:%d'", t.GetInt("hispas"));
    FinSegmentList list{spa};
    t.SetInt("hkspa", 3);
    AddHkTan("HKSPA", list, t);
    return SignAndWrap(list, out, t);
}

bool FinMessageBuilder::BuildTanMedienRequest(FinStream& out, FinVariableTable& t) const
{
    CString klasse = t.GetText("mediumklasse");
    if (klasse.IsEmpty())
        klasse = "A";
    const int hitabs = t.GetInt("hitabs");
    CString tab;
    // Version 3 carries no medium class. Other values are held to 4 or 5: a 7 is sent as 5, a 0 as
    // 4.
    if (hitabs == 3)
        tab = "HKTAB:3:3+0'";
    else if (hitabs > 5)
        tab.Format("HKTAB:3:%d+0+%s'", 5, klasse.GetString());
    else
        tab.Format("HKTAB:3:%d+0+%s'", hitabs > 3 ? hitabs : 4, klasse.GetString());
    FinSegmentList list{tab};
    t.SetInt("hktab", 3);
    AddHkTan("HKTAB", list, t);
    return SignAndWrap(list, out, t);
}

bool FinMessageBuilder::BuildTanProcess2(FinStream& out, FinVariableTable& t) const
{
    CString tan;
    // The TAN itself is not in this segment; SignAndWrap puts it into the signature trailer under
    // hbciversion 300. The reference stands two elements behind the process number in version 4,
    // four behind it from version 5 on.
    switch (FinHktanVersion(t)) {
    case 4: tan = "HKTAN:3:4+2++<referenz>++N'"; break;
    case 5: tan = "HKTAN:3:5+2++++<referenz>++N'"; break;
    case 6: tan = "HKTAN:3:6+2++++<referenz>+N'"; break;
    default: tan = "HKTAN:3:7+2++++<referenz>+N'"; break;
    }
    t.SetInt("hktan", 3);
    return SignAndWrap({tan}, out, t);
}

bool FinMessageBuilder::createTanStatus(FinStream& out, FinVariableTable& t) const
{
    // Version 0 counts as 6 and is refused as well; the output stream then stays untouched.
    if (FinHktanVersion(t, false) < 7) {
        LogFinText("createTanStatus requires min. Version 7\n\n");
        return false;
    }
    return SignAndWrap({"HKTAN:3:7+S++++<referenz>+N'"}, out, t);
}

bool FinMessageBuilder::BuildUmsatzRequest(FinStream& out, FinVariableTable& t) const
{
    return t.GetText("umsatzformat").CompareNoCase("camt") == 0 ? BuildHkcaz(out, t) : BuildHkkaz(out, t);
}

namespace {

// Date range and touch-down point behind a turnover head, and the end.
CString UmsatzTails(FinVariableTable& t)
{
    const bool von = HasValue(t, "umsatzvon");
    const bool bis = HasValue(t, "umsatzbis");
    const bool auf = HasValue(t, "aufsetzpunkt");
    CString tails;
    // Start date, end date, an empty element and the touch-down point have fixed places, so gaps
    // are kept as bare plus signs. A touch-down point alone follows four of them; with a start
    // date but no end date, three stand between the two. An end date without a start date is
    // dropped.
    if (von) {
        tails += "+<umsatzvon>";
        if (bis)
            tails += "+<umsatzbis>";
        else if (auf)
            tails += "+";
    } else if (auf) {
        tails += "++";
    }
    if (auf)
        tails += "++<aufsetzpunkt>";
    return tails + "'";
}

} // namespace

bool FinMessageBuilder::BuildHkkaz(FinStream& out, FinVariableTable& t) const
{
    CString head;
    switch (t.GetInt("hikazs")) {
    case 5: head = "HKKAZ:3:5+<kontonummer>::280:<localblz>+N"; break;
    case 6: head = "HKKAZ:3:6+<kontonummer>::280:<localblz>+N"; break;
    case 7: head = "HKKAZ:3:7+<iban>:<bic>+N"; break;
    // Unlike the balance request, an unknown version falls back to version 4. Its head ends in an
    // empty element where the others have N, so the date keeps its place.
    default: head = "HKKAZ:3:4+<kontonummer>:280:<localblz>+"; break;
    }
    FinSegmentList list{head + UmsatzTails(t)};
    t.SetInt("hkkaz", 3);
    AddHkTan("HKKAZ", list, t);
    return SignAndWrap(list, out, t);
}

bool FinMessageBuilder::BuildHkcaz(FinStream& out, FinVariableTable& t) const
{
    const CString head = "HKCAZ:3:1+<iban>:<bic>:<kontonummer>::280:<bankleitzahl>+<camt>+N";
    FinSegmentList list{head + UmsatzTails(t)};
    t.SetInt("hkcaz", 3);
    AddHkTan("HKCAZ", list, t);
    return SignAndWrap(list, out, t);
}

bool FinMessageBuilder::SignAndWrap(const FinSegmentList& list, FinStream& out, FinVariableTable& t) const
{
    // Job segments run from 3 to k + 2, followed by the signature trailer and the envelope
    // trailer. Two job segments give these the numbers 5 and 6.
    const int k = static_cast<int>(list.size());
    CString head, trailer;
    if (t.GetInt("hbciversion") == 300) {
        head = "HNSHK:2:4+PIN:<sicherheitsverfahren>+<itan>+1+1+1+1::<kundensystemid>+<signaturid>+1:<datum>:"
               "<uhrzeit>+1:999:1+6:10:16+280:<bankleitzahl>:<benutzerkennung>:S:0:0'";
        if (HasValue(t, "tan"))
            trailer.Format("HNSHA:%d:2+1++<pin>:<tan>'", k + 3);
        else
            trailer.Format("HNSHA:%d:2+1++<pin>'", k + 3);
    } else {
        head = "HNSHK:2:3+<itan>+1+1+1+1::<kundensystemid>+<signaturid>+1:<datum>:<uhrzeit>+1:999:1+6:10:16+280:"
               "<bankleitzahl>:<benutzerkennung>:S:0:0'";
        trailer.Format("HNSHA:%d:1+1++<pin>'", k + 3);
    }
    t.SetInt("segmentnr", k + 4);
    CString text = head;
    for (const CString& s : list)
        text += s;
    text += trailer;
    FinStream inner;
    // Substitution writes to a separate stream, so a missing variable leaves the output unchanged
    // and BuildEnvelope can measure the finished bytes.
    if (!SubstituteVariables(text, t, inner))
        return false;
    return BuildEnvelope(inner, t, out);
}

bool BuildEnvelope(FinStream& inner, FinVariableTable& t, FinStream& out)
{
    CString trailer;
    trailer.Format("HNHBS:%d:1+%d'", t.GetInt("segmentnr"), t.GetInt("nachrichtnr"));
    // These values are formatted in directly, without SubstituteVariables, so reserved characters
    // have to be escaped here.
    const CString systemId = EscapeFinText(t.GetText("kundensystemid"));
    CString encHead;
    if (t.GetInt("hbciversion") == 300)
        encHead.Format("HNVSK:998:3+PIN:%d+998+1+1::%s+1:%s:%s+2:2:13:@8@", t.GetInt("sicherheitsverfahren"),
                       systemId.GetString(), t.GetText("datum").GetString(), t.GetText("uhrzeit").GetString());
    else
        encHead.Format("HNVSK:998:2+998+1+1::%s+1:%s:%s+2:2:13:@8@", systemId.GetString(),
                       t.GetText("datum").GetString(), t.GetText("uhrzeit").GetString());

    // A std::string holds the zero bytes added next; their count must match the @8@ announced in
    // the head.
    std::string body = encHead.str();
    body.append(8, '\0');  // the key of the dummy procedure
    CString keyName;
    keyName.Format(":5:1+280:%s:%s:V:0:0+0'", t.GetText("bankleitzahl").GetString(),
                   EscapeFinText(t.GetText("benutzerkennung")).GetString());
    body += keyName.str();
    CString vsd;
    vsd.Format("HNVSD:999:1+@%d@", inner.GetLength());
    body += vsd.str();
    body += inner.Bytes();
    body += '\'';

    const CString dialogId = EscapeFinText(t.GetText("dialogid"));
    auto formatHead = [&](long long size) {
        CString h;
        h.Format("HNHBK:1:3+%012lld+%d+%s+%d'", size, t.GetInt("hbciversion"), dialogId.GetString(),
                 t.GetInt("nachrichtnr"));
        return h;
    };
    // The stated size includes the head itself. It is padded to twelve digits, so a trial head
    // with size 1 is as long as the real one. With version 300, dialog id 0 and message 1 the head
    // has 31 bytes; a body of 500 and a trailer of 12 give 000000000543.
    const int headLength = formatHead(1).GetLength();
    const CString head = formatHead(static_cast<long long>(headLength) + static_cast<long long>(body.size())
                                    + trailer.GetLength());

    out.Truncate();
    out.Write(head);
    out.Write(body);
    out.Write(trailer);
    LogFinText("\n\nNACHRICHT AN BANK\n--------------------\n");
    LogFinMessage(out, t.GetText("pin"), t.GetText("tan"));
    return true;
}

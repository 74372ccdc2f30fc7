// The bank and user parameter data of a dialog initialisation reply.
#include "fints/FinReplyParser.h"

#include <map>
#include <memory>

#include "fints/FinSegment.h"
#include "fints/FinStream.h"
#include "fints/FinVariableTable.h"

namespace {

// Describes the block of members that element 5 repeats for each procedure. In version 6 the first
// block starts at member 4 with the code, its name is at 4 + 5 = 9, and the next block starts at 4
// + 21 = 25.
struct HitansLayout {
    int first, block;                                       // first member and block length
    int zka, zkaver, name, len, backname, mediumErf, medien; // offsets from the block start; 0 none
};

// A 0 marks a field the version does not have: versions 1 and 2 know neither ZKA nor media fields,
// version 3 has the media fields only.
HitansLayout LayoutOf(int v)
{
    switch (v) {
    case 1: return {5, 11, 0, 0, 3, 4, 6, 0, 0};
    case 2: return {4, 15, 0, 0, 3, 4, 6, 0, 0};
    case 3: return {4, 18, 0, 0, 3, 4, 6, 16, 17};
    case 4: return {4, 22, 3, 4, 5, 6, 8, 20, 21};
    case 5: return {4, 22, 3, 4, 5, 6, 8, 20, 21};
    case 6: return {4, 21, 3, 4, 5, 6, 8, 18, 20};
    case 7: return {4, 26, 3, 4, 5, 6, 8, 18, 20};
    default: return {4, 12, 3, 4, 5, 6, 8, 18, 20};
    }
}

// Both bounds are included, so 999 passes as well. Callers use this to skip blocks that do not
// start with a usable code.
bool IsTwoStepCode(int32_t code)
{
    return code >= 900 && code <= 999;
}

// The highest version update of HKKAZ or HKSAL: the plain variable up to 7
// (7 only with an IBAN), the "6" variable up to 6.
void UpdateJobVersion(FinVariableTable& t, int v, const char* name, const char* name6)
{
    // Segments may come in any order, as a version only replaces a lower one. Versions 5, 7 and 6
    // with an IBAN give 7 in the plain variable and 6 in the other; without an IBAN both become 6.
    // Versions below 4 are ignored.
    if (v >= 4 && v <= 7 && v > t.GetInt(name) && (v < 7 || !t.GetText("iban").IsEmpty()))
        t.SetInt(name, v);
    if (v >= 4 && v <= 6 && v > t.GetInt(name6))
        t.SetInt(name6, v);
}

void ReadHispas(const FinSegment& s, FinVariableTable& t)
{
    const int v = s.version;
    if (v < 1 || v > 3)
        return;
    if (v > t.GetInt("hispas"))
        t.SetInt("hispas", v);
    // The list of formats starts one member later with each version: at 4, 5 and 6 for versions 1,
    // 2 and 3.
    for (int m = v + 3; s.HasElement(5, m) && t.GetText("sepaurn").IsEmpty(); ++m) {
        const CString urn = s.GetText(5, m);
        // The bank's whole text is stored, not just the format name searched for, so its own
        // spelling of the URN is kept.
        if (urn.Find("pain.001.001.03") >= 0)
            t.SetText("sepaurn", urn);
        else if (urn.Find("pain.008.001.02") >= 0)
            t.SetText("sepaurnls", urn);
    }
}

// Collects the jobs that need a TAN. Members from 6 on are pairs of job and "J" or "N": HKCCS J,
// HKSAL N, HKKAZ J gives "HKCCS,HKKAZ". The result replaces the former list, even when it is
// empty.
void ReadHipins(const FinSegment& s, FinVariableTable& t)
{
    if (s.version != 1)
        return;
    CString list;
    for (int m = 6; s.HasElement(5, m); m += 2) {
        CString job = s.GetText(5, m);
        if (job.IsEmpty() || s.GetText(5, m + 1).CompareNoCase("J") != 0)
            continue;
        job.MakeUpper();
        if (!list.IsEmpty())
            list += ',';
        list += job;
    }
    t.SetText("hipins", list);
}

// The rank of a HITANS version for a procedure's settings: the versions
// this client speaks (up to 7) by their number, any later one below them.
int HitansRang(int v)
{
    return v >= 1 && v <= 7 ? v : 0;
}

// One HITANS segment; \p highest is the highest version read in this reply.
// Banks send one segment per version they offer, in any order, and may list
// a procedure in some versions only. Every procedure listed is registered,
// with the settings of the highest version this client speaks (up to 7)
// that lists it; \p stored holds that rank per procedure code. A version
// above 7 is used for a procedure only while no known version listed it.
void ReadHitans(const FinSegment& s, FinVariableTable& t, int& highest, std::map<int32_t, int>& stored)
{
    const int v = s.version;
    int32_t other = t.GetInt("newitan");
    // Versions above 7 never raise highest, so the variable set here comes from a version whose
    // layout is known.
    if (v >= highest && v <= 7) {
        highest = v;
        t.SetText("auftragshashverfahren", s.GetText(5, 3));
    }
    const HitansLayout l = LayoutOf(v);
    for (int u = l.first; s.HasElement(5, u); u += l.block) {
        const int32_t code = s.GetInt(5, u);
        if (!IsTwoStepCode(code))
            continue;
        // If version 7 lists 921 and version 6 lists 920 and 921, then 921 keeps the settings of
        // version 7 and 920 gets those of version 6, whichever segment comes first. An entry of
        // rank 0 gives way to any known version.
        const auto it = stored.find(code);
        if (it != stored.end() && it->second >= HitansRang(v))
            continue;
        StoreHitansProcedure(s, u, t);
        stored[code] = HitansRang(v);
    }
    if (other != 0)
        return;
    const int32_t itan = t.GetInt("itan");
    for (int u = l.first; s.HasElement(5, u) && other == 0; u += l.block) {
        const int32_t code = s.GetInt(5, u);
        if (!IsTwoStepCode(code))
            continue;
        // The variable is named after the code itself: with "itan" 921, the variable "921" becomes
        // 1.
        if (code == itan)
            t.SetInt(t.GetText("itan"), 1);
        else
            other = code;
    }
    // Reached with other still 0 only if the segment listed no code besides the current one.
    // ParseBpdUpd looks at "999" again once all segments are read.
    if (other == 0 && s.GetText(5, 1).CompareNoCase("J") == 0 && itan == 999)
        t.SetInt("999", 1);
}

} // namespace

// Stores one procedure under "hitans<code>_...", where BuildTanVerfahren and RunTanProzess read it
// back. u must be the member holding the code, the start of a block. Existing values are
// overwritten, so ReadHitans compares the ranks before calling.
void StoreHitansProcedure(const FinSegment& s, int u, FinVariableTable& t)
{
    const HitansLayout l = LayoutOf(s.version);
    CString p;
    p.Format("hitans%d", s.GetInt(5, u));
    // Offset 0 has to be caught here, since u + 0 would read the procedure's code as if it were
    // the field.
    auto text = [&](int offset) { return offset > 0 ? s.GetText(5, u + offset) : CString(); };
    // The default covers both a field the version does not have and one the bank left out at the
    // end.
    auto number = [&](int offset, int32_t def) {
        return offset > 0 && s.HasElement(5, u + offset) ? s.GetInt(5, u + offset) : def;
    };
    t.SetInt(p + "_process", number(1, 2));
    t.SetText(p + "_id", text(2));
    t.SetText(p + "_zka", text(l.zka));
    t.SetText(p + "_zkaver", text(l.zkaver));
    t.SetText(p + "_name", text(l.name));
    t.SetInt(p + "_len", number(l.len, 6));
    const CString back = text(l.backname);
    t.SetText(p + "_backname", l.backname > 0 && s.HasElement(5, u + l.backname) ? back : CString("TAN"));
    t.SetInt(p + "_mediumerforderlich", number(l.mediumErf, 0));
    t.SetInt(p + "_medienanzahl", number(l.medien, 0));
    t.SetInt(p + "_version", s.version);
}

void StoreUpdAccount(const FinSegment& s, FinVariableTable& t)
{
    const CString sent = s.GetText(2, 1);
    // The list gets the number without padding, "0001234 " as "1234", while sent keeps the bank's
    // spelling for the comparison below.
    CString konto = sent;
    konto.TrimLeft(" 0");
    konto.TrimRight(' ');
    CString list = t.GetText("weiterekonten");
    if (!list.IsEmpty())
        list += ',';
    t.SetText("weiterekonten", list + konto);

    // The IBAN itself serves as the variable name, which gives each account its own entry.
    const CString iban = s.GetText(3);
    if (s.HasElement(3) && s.HasElement(7) && !iban.IsEmpty())
        t.SetText(iban, s.GetText(7));

    const CString own = t.GetText("kontonummer");
    // A German IBAN ends with the ten-digit account number. With own "1234567" and sent
    // "0001234567" the IBAN's end contains own but the spellings differ, so the bank's form goes
    // into "neuekto".
    if (!iban.IsEmpty() && !sent.IsEmpty() && !own.IsEmpty() && iban.Right(10).Find(own) >= 0
        && sent.CompareNoCase(own) != 0)
        t.SetText("neuekto", sent);
}

// Reads the segments in the order sent and keeps the highest usable version of several jobs. False
// means that the messages could not be parsed, or that the login was not refused and yet no
// customer system id is known.
bool FinReplyParser::ParseBpdUpd(FinStream& reply, FinVariableTable& t)
{
    auto message = std::make_unique<FinMessage>();
    if (!ParseRueckmeldungen(reply, *message, t))
        return false;
    bool seenKaz = false, seenCaz = false, firstUpd = true;
    int highestHitans = 0;
    std::map<int32_t, int> hitansRang;
    bool seenHitans = false;
    for (int i = 0; i < message->GetCount(); ++i) {
        const FinSegment& s = message->GetSegment(i);
        CString name = s.name;
        name.MakeUpper();
        const int v = s.version;
        if (name == "HIBPA") {
            t.SetInt("hibpa", s.GetInt(2));
        } else if (name == "HIUPA") {
            t.SetInt("hiupa", s.GetInt(3));
        } else if (name == "HIKAZS") {
            seenKaz = true;
            UpdateJobVersion(t, v, "hikazs", "hikazs6");
        } else if (name == "HISALS") {
            UpdateJobVersion(t, v, "hisals", "hisals6");
        } else if (name == "HICAZS") {
            seenCaz = true;
            if (v > t.GetInt("hicazs")) {
                t.SetInt("hicazs", v);
                t.SetText("camt", s.GetText(5, 4));
            }
        } else if (name == "HISPAS") {
            ReadHispas(s, t);
        } else if (name == "HITABS") {
            if (v >= t.GetInt("hitabs") && v <= 5)
                t.SetInt("hitabs", v);
        } else if (name == "HIUPD") {
            // Only the first account segment empties the list: accounts of an earlier reply
            // disappear, those of this reply add up, and a reply without HIUPD leaves the list
            // alone.
            if (firstUpd)
                t.SetText("weiterekonten", "");
            firstUpd = false;
            StoreUpdAccount(s, t);
        } else if (name == "HITANS") {
            seenHitans = true;
            ReadHitans(s, t, highestHitans, hitansRang);
        } else if (name == "HIPINS") {
            ReadHipins(s, t);
        } else if (name == "HIDSES") {
            t.SetInt("hidses", v);
        }
    }
    // Decided after the loop because the order of segments is open. "camt" is chosen only if
    // HICAZS came without HIKAZS; with both or neither it is "940".
    t.SetText("umsatzformat", seenKaz ? "940" : seenCaz ? "camt" : "940");
    if (seenHitans)
        t.SetInt("hitans", highestHitans);

    const FinSegment& hisyn = message->Find("HISYN");
    // Find returns a reference and so cannot report a missing segment; the index tells whether
    // HISYN was there.
    const bool hasSyn = message->FindSegment("HISYN") >= 0;
    // Codes from 9000 on are errors. Below that an id is required: a new one from HISYN, or a
    // stored one other than "0", which stands for none.
    if (t.GetInt("hirmg") < 9000) {
        if (!hasSyn) {
            const CString id = t.GetText("kundensystemid");
            if (id.IsEmpty() || id == "0")
                return false;
        } else {
            t.SetText("kundensystemid", hisyn.GetText(2));
        }
        const int32_t newitan = t.GetInt("newitan");
        // A pending switch to a code from 900 to 998 takes precedence, so 999 loses its mark.
        if (t.GetInt("itan") == 999 && t.GetInt("999") == 1 && newitan >= 900 && newitan <= 998)
            t.SetInt("999", 0);
    } else if (hasSyn) {
        t.SetText("kundensystemid", hisyn.GetText(2));
    }
    return true;
}

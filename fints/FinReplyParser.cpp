/*
 * Turns a bank's reply into entries of a variable table. Unwrap checks the frame and finds the
 * inner segments, ParseRueckmeldungen parses them and walks their return values and the HITAN, and
 * ParseDialogEnd and ParseTanStatus reduce that to a yes or no. The table is input as well as
 * output: itan and hktan must be set beforehand, because they decide how some codes are read. The
 * parsed message keeps pointing into the reply's bytes, so the reply has to outlive it.
 */
#include "fints/FinReplyParser.h"

#include <memory>

#include "fints/FinLog.h"
#include "fints/FinMessageReader.h"
#include "fints/FinSegment.h"
#include "fints/FinStream.h"
#include "fints/FinVariableTable.h"

namespace {

constexpr int kFirstReturnValue = 2;
constexpr int kLastReturnValue = 19;
constexpr int kMaxListed = 99;

// Whether the stop flag \p halt (null: none) is set.
bool IsHalted(const std::atomic<bool>* halt)
{
    return halt && halt->load(std::memory_order_relaxed);
}

bool Contains(const CString& text, const char* part)
{
    return text.Find(part) >= 0;
}

CString ReturnValueText(const FinSegment& s, int pos)
{
    CString v;
    v.Format("%04d,%s", s.GetInt(pos, 1), s.GetText(pos, 3).GetString());
    return v;
}

// The allowed TAN procedures of a 3920 stand as its parameters.
void Evaluate3920(const FinSegment& s, int pos, FinVariableTable& t)
{
    const int32_t itan = t.GetInt("itan");
    t.SetText("newitan", "");
    CString list;
    // Members 4 to 13 are read up to the first gap or the first value outside 900 to 999. With
    // itan 942 and the parameters 910, 942, 920, the variable named "942" becomes 1, newitan keeps
    // 910 as the first other procedure, and 3920 becomes "910,942,920".
    for (int m = 4; m <= 13 && s.HasElement(pos, m); ++m) {
        const int32_t v = s.GetInt(pos, m);
        if (v < 900 || v > 999)
            break;
        if (v == itan) {
            t.SetInt(t.GetText("itan"), 1);
        } else {
            const int32_t other = t.GetInt("newitan");
            if (other < 900 || other > 999)
                t.SetInt("newitan", v);
        }
        if (!list.IsEmpty())
            list += ',';
        list.AppendFormat("%d", v);
    }
    t.SetText("3920", list);
}

void EvaluateReturnValue(const FinSegment& s, int pos, FinVariableTable& t)
{
    const int32_t c = s.GetInt(pos, 1);
    CString text = s.GetText(pos, 3);
    text.MakeLower();
    // A segment without a reference has 0 here, so the first test keeps it from matching an hktan
    // of 0.
    const bool tanReference = s.reference > 0 && s.reference == t.GetInt("hktan");
    if (c == 3920) {
        Evaluate3920(s, pos, t);
        return;
    }
    if (c == 9210) {
        // An upper-case umlaut can survive the lower-casing of some texts.
        if ((Contains(text, "ung\xFCltig") || Contains(text, "ung\xDCltig")) && Contains(text, "id"))
            t.SetInt("9210", 1);
        if (tanReference && Contains(text, "tan-medium") && Contains(text, "erforderlich"))
            t.SetInt("9210_medium", 1);
        return;
    }
    // These codes count whatever segment they refer to, and returning here keeps them out of
    // tanresult below.
    switch (c) {
    case 30: t.SetInt("tanerforderlich", 1); return;
    case 3955: t.SetInt("tanerforderlich", 1); t.SetInt("tandecoupled", 1); return;
    case 3956: t.SetInt("3956", 1); t.SetInt("tandecoupled", 1); return;
    case 3076: t.SetInt("tanerforderlich", 0); return;
    case 3075:
    case 9075: t.SetInt("9075", 1); return;
    default: break;
    }
    // For the segment hktan names, three codes only raise the flag 9180; another code becomes
    // tanresult, and the last one wins.
    if (tanReference) {
        if (c == 9010 || c == 9110 || c == 9180) {
            t.SetInt("9180", 1);
        } else {
            t.SetInt("tanresult", c);
            // Fetched again because text has been lower-cased for the comparisons.
            t.SetText("tanresultmsg", s.GetText(pos, 3));
        }
        return;
    }
    if (c == 9110 && t.GetInt("itan") == 999) {
        if (Contains(text, "falsche") && Contains(text, "segmentzusammenstellung"))
            t.SetInt("psd999", 1);
        return;
    }
    if (s.reference == 2) {
        if (c == 9200 && Contains(text, "zwei-schritt-verfahren nicht"))
            t.SetInt("9200", 1);
        else if (c == 9315 && Contains(text, "client ist nicht sca"))
            t.SetInt("9075", 1);
    }
}

// The text of an element, empty when it is missing or empty.
CString Base64OfElement(const FinElement& e)
{
    // A binary element is not judged by its text, so it is encoded even when that is empty.
    if (e.IsAbsent() || (!e.IsBinary() && e.text.IsEmpty()))
        return CString();
    return e.ToBase64();
}

} // namespace

bool FinReplyParser::ParseAntwort(FinStream& reply, FinStream& out, FinVariableTable& t,
                                  const std::atomic<bool>* halt)
{
    std::string_view inner;
    if (!Unwrap(reply, inner, t, halt))
        return false;
    // The copy makes out independent of the reply's bytes, which inner only points into.
    out.Assign(std::string(inner));
    return true;
}

bool FinReplyParser::Unwrap(FinStream& reply, std::string_view& inner, FinVariableTable& t,
                            const std::atomic<bool>* halt)
{
    if (logReplies) {
        LogFinText("\n\nANTWORT VON BANK\n--------------------\n");
        LogFinMessage(reply, "", "");
    }
    // The frame's binary value is a view into the reply: the inner segments
    // are read where they came, not copied.
    auto owned = std::make_unique<FinMessage>();
    // Held on the heap, since even an empty message carries an absent segment with room for 500
    // elements. It is destroyed on return, which inner survives only because the reader borrows
    // from the reply.
    FinMessage& message = *owned;
    FinMessageReader reader(std::string_view(reply.Bytes()));
    if (IsHalted(halt) || !reader.ReadMessage(message) || IsHalted(halt))
        return false;
    const FinSegment& head = message.GetSegment(0);
    if (head.name.CompareNoCase("HNHBK") != 0)
        return false;
    // Stored before the rest of the frame is checked, so the table has the dialog id even when the
    // checks below fail.
    t.SetText("dialogid", head.GetText(4, 1));
    if (message.FindSegment("HNVSK") < 0 && message.FindSegment("HIRMG") >= 0) {
        // Banks send some errors without the encryption frame.
        inner = reply.Bytes();
        return true;
    }
    // In a message of fewer than three segments these indexes can give the absent segment, whose
    // empty name fails the comparison.
    if (message.GetSegment(1).name.CompareNoCase("HNVSK") != 0
        || message.GetSegment(2).name.CompareNoCase("HNVSD") != 0)
        return false;
    inner = message.GetSegment(2).GetElement(2, 1).GetBinary();
    return true;
}

bool FinReplyParser::ParseRueckmeldungen(FinStream& reply, FinMessage& message, FinVariableTable& t,
                                         const std::atomic<bool>* halt)
{
    std::string_view inner;
    if (!Unwrap(reply, inner, t, halt))
        return false;
    // Its binary values too (a statement of many megabytes) stay in the reply.
    FinMessageReader reader(inner);
    if (!reader.ReadMessage(message) || IsHalted(halt))
        return false;
    const FinSegment& hirmg = message.Find("HIRMG");
    // An HIRMG without a return value is no verdict at all.
    if (!hirmg.HasElement(kFirstReturnValue, 1))
        return false;

    // Global result: the first error of HIRMG, or its first return value.
    auto globalText = [&](int pos) { return hirmg.GetText(pos, 1) + "," + hirmg.GetText(pos, 3); };
    t.SetText("hirmg", globalText(kFirstReturnValue));
    // With 3060 first and 9050 second, hirmg changes from the 3060 entry to the 9050 one; a first
    // code of 9000 or more stays. A missing position is skipped here and does not end the search.
    if (hirmg.GetInt(kFirstReturnValue, 1) < 9000) {
        for (int pos = kFirstReturnValue + 1; pos <= kLastReturnValue; ++pos) {
            if (hirmg.HasElement(pos, 1) && hirmg.GetInt(pos, 1) >= 9000) {
                t.SetText("hirmg", globalText(pos));
                break;
            }
        }
    }

    const CString previousChallengeUc = t.GetText("challenge_uc");
    for (const char* name : {"tanerforderlich", "tandecoupled", "tanprozess", "tanresult", "9180", "9200",
                             "9210", "9210_medium", "3956"})
        t.SetInt(name, 0);
    for (const char* name : {"referenz", "challenge", "challenge_uc"})
        t.SetText(name, "");

    for (int i = 0; i < message.GetCount(); ++i) {
        const FinSegment& s = message.GetSegment(i);
        if (s.name.CompareNoCase("HIRMS") == 0 || s.name.CompareNoCase("HIRMG") == 0) {
            for (int pos = kFirstReturnValue; pos <= kLastReturnValue && s.HasElement(pos, 1); ++pos)
                EvaluateReturnValue(s, pos, t);
        } else if (s.name.CompareNoCase("HITAN") == 0) {
            t.SetText("tanprozess", s.GetText(2));
            t.SetText("referenz", s.GetText(4));
            t.SetText("challenge", s.GetText(5));
            t.SetText("challenge_uc", Base64OfElement(s.GetElement(6)));
        }
    }

    // tanresult survives only when this reply's HITAN gave process 2; without a HITAN, tanprozess
    // is still 0 from the reset above.
    if (t.GetInt("tanprozess") == 2)
        LogFinText("\n\nChallangeUC: " + previousChallengeUc + "\n\n");
    else
        t.SetInt("tanresult", 0);

    // The counter runs on across segments: an HIRMG with two values and one HIRMS with three give
    // hirms0 to hirms4 and a hirmscount of 5. Codes below 9000 are listed too.
    if (t.GetInt("hirmg") >= 9000) {
        int n = 0;
        auto list = [&](const FinSegment& s) {
            for (int pos = kFirstReturnValue; pos <= kLastReturnValue && n < kMaxListed; ++pos) {
                if (!s.HasElement(pos, 1))
                    continue;
                CString name;
                name.Format("hirms%d", n++);
                t.SetText(name, ReturnValueText(s, pos));
            }
        };
        list(hirmg);
        for (int i = 0; i < message.GetCount(); ++i)
            if (message.GetSegment(i).name.CompareNoCase("HIRMS") == 0)
                list(message.GetSegment(i));
        t.SetInt("hirmscount", n);
        const FinSegment& hikom = message.Find("HIKOM");
        if (hikom.GetInt(4, 1) == 3)
            t.SetText("hikom", hikom.GetText(4, 2));
    }
    return true;
}

bool FinReplyParser::ParseDialogEnd(FinStream& reply, FinVariableTable& t)
{
    auto message = std::make_unique<FinMessage>();
    return ParseRueckmeldungen(reply, *message, t);
}

bool FinReplyParser::ParseTanStatus(FinStream& reply, FinVariableTable& t)
{
    auto message = std::make_unique<FinMessage>();
    // A failed evaluation ends the test first, so a hirmg left from an earlier reply is not taken
    // for this one's.
    return ParseRueckmeldungen(reply, *message, t) && t.GetInt("hirmg") < 9000;
}

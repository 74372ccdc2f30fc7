// FinTS replies: any bytes, bare or inside the bank's envelope, go through
// the reader and every reply evaluation without a crash; challenge texts
// and flicker codes from the same bytes likewise.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "fints/FinChallenge.h"
#include "fints/FinHttp.h"
#include "fints/FinLog.h"
#include "fints/FinMessageReader.h"
#include "fints/FinReplyParser.h"
#include "fints/FinStream.h"
#include "fints/FinVariableTable.h"
#include "fints/FlickerCode.h"

namespace {

std::string Envelope(const std::string& inner)
{
    return "HNHBK:1:3+000000000100+300+D1+1'HNVSK:998:3+PIN:1+998+1+2::S+1:20250101:120000+2:2:13:@8@"
           + std::string(8, '\0') + ":5:1+280:1:U:V:0:0+0'HNVSD:999:1+@" + std::to_string(inner.size()) + "@" + inner
           + "'HNHBS:5:1+1'";
}

void Evaluate(const std::string& bytes, bool camt)
{
    FinReplyParser parser;
    parser.logReplies = false;
    auto t = std::make_unique<FinVariableTable>();
    for (const char* job : {"hksal", "hkspa", "hktab", "hkkaz", "hkcaz", "hktan"})
        t->SetInt(job, 3);
    t->SetInt("itan", 942);
    t->SetText("kundensystemid", "0");
    t->SetText("umsatzformat", camt ? "camt" : "940");
    FinStream reply(bytes);
    parser.ParseBpdUpd(reply, *t);
    parser.ParseSaldo(reply, *t);
    parser.ParseSepaKonten(reply, *t);
    parser.ParseTanMedien(reply, *t);
    parser.ParseUmsaetze(reply, *t);
    parser.ParseUmsaetze(reply, *t);  // a second page on top of the first
    parser.ParseTanStatus(reply, *t);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool once = [] { SetFinLogPath("/dev/null"); return true; }();
    (void)once;
    if (size == 0)
        return 0;
    const bool wrap = data[0] & 1;
    const bool camt = data[0] & 2;
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);

    FinStream raw(input);
    auto message = std::make_unique<FinMessage>();
    FinMessageReader reader(raw);
    if (!reader.ReadMessage(*message))
        std::abort();  // only the allocation may fail, and it cannot here
    for (int i = 0; i < message->GetCount(); ++i)
        for (int pos = 0; pos < 8; ++pos)
            (void)message->GetSegment(i).GetElement(pos, pos % 3 + 1).GetEscaped();

    Evaluate(wrap ? Envelope(input) : input, camt);

    FinStream decoded;
    FinHttp::DecodeReply(raw, decoded);

    FinChallenge challenge;
    challenge.Set(input.c_str(), EncodeBase64Text(input.c_str()));
    (void)BuildFlickerCode(challenge);
    FlickerCode code;
    if (code.Parse(input.c_str(), data[0] % 3))
        (void)code.BuildFlickerString();
    return 0;
}

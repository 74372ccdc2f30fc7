// Replies of the online payment services: a Stripe reply (JSON) and a
// PayPal reply (NVP pieces) made of any bytes go through the readers and
// the conversion into bank transactions without a crash or undefined
// behaviour; every transaction made from them can be stored.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "banking/BankingItem.h"
#include "banking/PaypalApi.h"
#include "banking/StripeApi.h"
#include "foundation/JsonValue.h"
#include "platform/Cp1252.h"
#include "store/VarArchiv.h"

namespace {

// What the Stripe worker takes from a transaction, into a stored record.
void StripeTransaction(const XJsonValue& s)
{
    CString waehrung = s["currency"].GetText();
    waehrung.MakeUpper();
    CBankingItem t;
    t.Init();
    // An amount a booking cannot hold refuses the transaction.
    int64_t amount = 0, fee = 0, created = 0;
    int32_t gebuehr = 0;
    if (!StripeInt(s["amount"], amount) || !StripeAmountToHundredths(amount, waehrung, t.m_betrag) ||
        !StripeInt(s["fee"], fee) || !StripeAmountToHundredths(fee, waehrung, gebuehr))
        return;
    t.m_gebuehr = -gebuehr;
    (void)StripeInt(s["created"], created);
    t.m_waehrung = waehrung;
    t.m_name = s["name"].GetText();
    t.m_kontonummer = s["email"].GetText();
    t.m_buchungstext = s["account"].GetText();
    t.m_verwendung = s["id"].GetText();
    CVarArchiv ar(true);
    t.Serialize(ar);
}

void Stripe(const std::string& bytes)
{
    XJsonValue reply;
    const bool read = IsValidUtf8(std::string_view(bytes)) ? reply.Parse(bytes.c_str()) : reply.ParseAnsi(bytes.c_str());
    if (!read)
        return;
    for (const char* list : {"data", "pending", "available"}) {
        const XJsonValue& items = reply[list];
        for (int i = 0; i < items.GetCount(); ++i)
            StripeTransaction(items[i]);
    }
    StripeTransaction(reply);
}

void Paypal(const std::string& bytes)
{
    // The pieces as the client hands them on: split at "&", decoded.
    CStringArray pieces;
    size_t start = 0;
    while (start <= bytes.size()) {
        size_t end = bytes.find('&', start);
        if (end == std::string::npos)
            end = bytes.size();
        pieces.Add(DecodeReplyText(bytes.substr(start, end - start)));
        start = end + 1;
    }
    CPaypalApi api;
    (void)api.ParseErrors(pieces);
    PaypalUmsatzListe list;
    (void)api.ParseList(pieces, list);
    CDatum datum;
    CUhrzeit zeit;
    (void)list.GetLatest(datum, zeit);
    (void)list.GetEarliest(datum, zeit);
    for (int i = 0; i < pieces.GetSize(); ++i) {
        int32_t amount = 0;
        (void)ParsePaypalAmount(pieces[i], amount);
    }
    (void)CountPrefixedPieces(pieces, "L_AMT");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Stripe(bytes);
    Paypal(bytes);
    return 0;
}

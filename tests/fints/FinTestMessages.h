#pragma once
// Helpers of the FinTS tests: replies in the bank's envelope, binary data
// elements, and a look into the messages the client builds.
#include <memory>
#include <string>
#include <vector>

#include "fints/FinKontoDaten.h"
#include "fints/FinMessageReader.h"
#include "fints/FinSegment.h"
#include "fints/FinStream.h"
#include "platform/CString.h"

/// "@n@" and the bytes.
inline std::string FinBinary(const std::string& bytes)
{
    return "@" + std::to_string(bytes.size()) + "@" + bytes;
}

/// A complete reply: head, encryption frame around \p inner, trailer.
inline std::string FinEnvelope(const std::string& inner, const std::string& dialogId = "DLG-1", int msgNo = 1)
{
    const std::string body = "HNVSK:998:3+PIN:1+998+1+2::SYS+1:20250101:120000+2:2:13:@8@" + std::string(8, '\0')
                             + ":5:1+280:10099901:USER:V:0:0+0'HNVSD:999:1+" + FinBinary(inner) + "'";
    const std::string trailer = "HNHBS:5:1+" + std::to_string(msgNo) + "'";
    auto head = [&](size_t size) {
        std::string digits = std::to_string(size);
        digits.insert(0, 12 - digits.size(), '0');
        return "HNHBK:1:3+" + digits + "+300+" + dialogId + "+" + std::to_string(msgNo) + "+" + dialogId + ":"
               + std::to_string(msgNo) + "'";
    };
    const size_t h = head(1).size();
    return head(h + body.size() + trailer.size()) + body + trailer;
}

/// The parsed segments of a message and of its encrypted part.
struct FinParsed {
    std::unique_ptr<FinMessage> outer = std::make_unique<FinMessage>();
    std::unique_ptr<FinMessage> inner = std::make_unique<FinMessage>();
    std::string innerBytes;

    /// The names of the inner segments with their numbers ("HKIDN:3").
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < inner->GetCount(); ++i)
            names.push_back(inner->GetSegment(i).name.str() + ":" + std::to_string(inner->GetSegment(i).number));
        return names;
    }
    const FinSegment& Inner(const char* name) const { return inner->Find(name); }
};

inline FinParsed ParseFinMessage(const std::string& bytes)
{
    FinParsed p;
    FinStream outer(bytes);
    FinMessageReader(outer).ReadMessage(*p.outer);
    const FinElement& vsd = p.outer->Find("HNVSD").GetElement(2);
    p.innerBytes = vsd.data;
    FinStream inner(p.innerBytes);
    FinMessageReader(inner).ReadMessage(*p.inner);
    return p;
}

/// Settings of a valid FinTS 3.0 account at \p url.
inline FinKontoDaten TestKonto(const char* url)
{
    FinKontoDaten s;
    s.m_bankleitzahl = "10099901";
    s.m_kontonummer = "1234567";
    s.m_benutzerkennung = "USER1";
    s.m_eingabePin = "pin+9:x";
    s.m_serverUrl = url;
    s.m_kontoName = "Girokonto";
    s.m_iban = "DE02100999010001234567";
    s.m_bic = "BEISDEHHXXX";
    s.m_hbciVersion = 300;
    return s;
}

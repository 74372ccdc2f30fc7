#pragma once
// The chipTAN flicker code: the HHD UC data of a challenge parsed as an
// HHD 1.4 or 1.3 code (start code with control bytes, up to three data
// elements) and rendered anew, with its check digits, as the hex text that
// the optical display blinks to a TAN generator.
#include <cstdint>
#include <vector>

#include "platform/CString.h"

class FinChallenge;

/// One data element of a flicker code.
class FlickerData {
public:
    virtual ~FlickerData() = default;
    /// Reads the element from the front of \p text (a length field of
    /// \p digits decimal digits, then the data) and removes what it read.
    virtual bool Parse(CString& text, int digits);
    /// The element's length byte as two hex digits; "" when empty.
    virtual CString RenderLength(int version) const;
    /// The data as hex text: digits as BCD (padded with "F"), else ASCII.
    virtual CString RenderData() const;

    CString data;
    int32_t encoding = -1;  ///< -1 decide from the data, 0 BCD, other ASCII
};

/// The start code: a hex length field and up to ten control bytes.
class FlickerStartcode : public FlickerData {
public:
    bool Parse(CString& text, int digits) override;
    CString RenderLength(int version) const override;
    CString ControlText() const;

    std::vector<uint8_t> controlBytes;
};

class FlickerCode {
public:
    /// Tries HHD 1.4 with two- and three-digit length fields for version 1,
    /// HHD 1.3 for version 0, and all of them for any other version. A
    /// layout whose lengths use up the whole code is preferred to one that
    /// leaves characters over, whatever its place in that order.
    bool Parse(const CString& code, int version);
    /// One layout; with \p whole, characters left after the last element
    /// make it fail.
    bool ParseVariant(const CString& code, int version, int digits, bool whole = false);
    /// The code for the display, with its length and check digits.
    CString BuildFlickerString() const;

    int32_t version = -1;  ///< -1 nothing parsed, 1 HHD 1.4, 0 HHD 1.3
    FlickerStartcode startcode;
    FlickerData de1, de2, de3;

private:
    void Reset();
};

/// The flicker text of a challenge, built for the challenge's HhdVersion;
/// "" when its data is no flicker code.
CString BuildFlickerCode(const FinChallenge& challenge);
/// The flicker text for a procedure of a known HHD version (1 for HHD 1.4,
/// 0 for HHD 1.3); any other value tries 1.4 and then 1.3.
CString BuildFlickerCode(const FinChallenge& challenge, int hhdVersion);
/// True when the challenge's HHD UC data parses as a flicker code of the
/// challenge's HhdVersion.
bool HasFlickerCode(const FinChallenge& challenge);

CString LuhnCheckDigit(const CString& hex);
CString XorCheckDigit(const CString& hex);
/// The first one or two characters read as hex, up to the first non-hex one.
uint8_t HexByteValue(const CString& text);
CString ByteToHex(uint8_t b);
/// Every byte as two hex digits.
CString ToHexString(const CString& text);

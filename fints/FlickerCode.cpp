/*
 * Turns the data of a challenge into the hex string of a flicker code, with length bytes and check
 * digits. ParseVariant cuts the code into a start code and up to three data elements under one
 * assumed layout, each Parse taking its part off the front of the same text; FlickerCode::Parse
 * tries the layouts in order. BuildFlickerString joins what the Render methods return, so it needs
 * a successful parse first. The functions at the end decode HhdUc, choose the version and run both
 * steps.
 */
#include "fints/FlickerCode.h"

#include "fints/FinChallenge.h"
#include "foundation/ByteArray.h"
#include "foundation/FilePath.h"

#include <iterator>

namespace {

// A character that is no hex digit counts as 0, which keeps negative values out of the check
// digits.
int HexValue(char c)
{
    const int v = HexDigitValue(c);
    return v < 0 ? 0 : v;
}

// The decimal value of the leading digits of \p text.
int LeadingDecimal(const CString& text)
{
    int value = 0;
    for (int i = 0; i < text.GetLength() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

} // namespace

// Stops at the first character that is no hex digit: "1G" gives 1, "G1" gives 0.
uint8_t HexByteValue(const CString& text)
{
    int value = 0;
    for (int i = 0; i < 2 && i < text.GetLength(); ++i) {
        const int v = HexDigitValue(text[i]);
        if (v < 0)
            break;
        value = value * 16 + v;
    }
    return static_cast<uint8_t>(value);
}

CString ByteToHex(uint8_t b)
{
    CString s;
    s.Format("%02X", b);
    return s;
}

CString ToHexString(const CString& text)
{
    CString out;
    for (int i = 0; i < text.GetLength(); ++i)
        out += ByteToHex(static_cast<uint8_t>(text[i]));
    return out;
}

// Needs an even number of digits, since they are read in pairs; RenderData and ControlText deliver
// that. The second digit of each pair is doubled and its decimal digits added: "1234" sums to 1 +
// 4 + 3 + 8 = 16, so the check digit is 4.
CString LuhnCheckDigit(const CString& hex)
{
    int sum = 0;
    for (int i = 0; i < hex.GetLength(); i += 2) {
        sum += HexValue(hex[i]);
        const int doubled = 2 * HexValue(hex[i + 1]);
        sum += doubled / 10 + doubled % 10;
    }
    const int m = sum % 10;
    CString s;
    // Without the case for 0, a sum divisible by 10 would print as "A".
    s.Format("%X", m == 0 ? 0 : 10 - m);
    return s;
}

CString XorCheckDigit(const CString& hex)
{
    int x = 0;
    for (int i = 0; i < hex.GetLength(); ++i)
        x ^= HexValue(hex[i]);
    CString s;
    s.Format("%X", x);
    return s;
}

// Takes a decimal length and that many characters off the front, so the next element begins where
// this one ends: with digits = 2, "051234599" yields "12345" and leaves "99". A failure can leave
// text partly consumed, which is why ParseVariant passes a copy.
bool FlickerData::Parse(CString& text, int digits)
{
    data.Empty();
    if (text.IsEmpty())
        return true;  // the element is absent
    if (text.GetLength() < digits)
        return false;
    // The mask limits the length to 63; "70" would count as 6.
    const int n = LeadingDecimal(text.Left(digits)) & 0x3F;
    text = text.Mid(digits);
    if (text.GetLength() < n)
        return false;
    data = text.Left(n);
    text = text.Mid(n);
    return true;
}

CString FlickerData::RenderData() const
{
    if (data.IsEmpty())
        return CString();
    // Digits are packed two to a byte and an odd count is filled up with "F": "123" becomes
    // "123F". Other text turns into the hex of its characters, "A1" into "4131".
    if (encoding == 0 || (encoding == -1 && IsAllDigits(data)))
        return data.GetLength() % 2 ? data + "F" : data;
    return ToHexString(data);
}

CString FlickerData::RenderLength(int version) const
{
    if (data.IsEmpty())
        return CString();
    const bool bcd = encoding == 0 || (encoding == -1 && IsAllDigits(data));
    // Counts rendered bytes, not characters: "12345" renders as "12345F", so 3. The text "AB" has
    // 2, written "42" in version 1 and "12" in version 0.
    int n = (RenderData().GetLength() % 256) / 2;
    if (!bcd)
        n |= version == 1 ? 0x40 : version == 0 ? 0x10 : 0;
    return ByteToHex(static_cast<uint8_t>(n));
}

bool FlickerStartcode::Parse(CString& text, int digits)
{
    data.Empty();
    controlBytes.clear();
    if (text.GetLength() < digits)
        return false;
    // This length is hex, unlike the decimal ones of the data elements. "8A" announces control
    // bytes by its 0x80 bit and 10 characters of data by its low six bits.
    const uint8_t length = HexByteValue(text.Left(digits));
    text = text.Mid(digits);
    if (length & 0x80) {
        uint8_t b = 0;
        // Bit 0x80 in a control byte means another one follows, so "8101" holds two. The limit of
        // 10 refuses a run that goes on too long.
        do {
            if (text.GetLength() < 2 || controlBytes.size() >= 10)
                return false;
            b = HexByteValue(text.Left(2));
            controlBytes.push_back(b);
            text = text.Mid(2);
        } while (b & 0x80);
    }
    const int n = length & 0x3F;
    if (text.GetLength() < n)
        return false;
    data = text.Left(n);
    text = text.Mid(n);
    return true;
}

CString FlickerStartcode::RenderLength(int version) const
{
    const CString plain = FlickerData::RenderLength(version);
    if (version == 0 || controlBytes.empty())
        return plain;
    // Restores the bit that announces control bytes: "05" becomes "85". With empty data, plain is
    // empty and reads as 0, which gives "80".
    return ByteToHex(static_cast<uint8_t>(HexByteValue(plain) | 0x80));
}

CString FlickerStartcode::ControlText() const
{
    CString s;
    for (uint8_t b : controlBytes)
        s += ByteToHex(b);
    return s;
}

void FlickerCode::Reset()
{
    // A version of -1 marks a code that has not been read; an encoding of -1 lets the Render
    // methods decide by whether the data are all digits.
    version = -1;
    startcode.data.Empty();
    startcode.encoding = -1;
    startcode.controlBytes.clear();
    for (FlickerData* d : {&de1, &de2, &de3}) {
        d->data.Empty();
        d->encoding = -1;
    }
}

bool FlickerCode::ParseVariant(const CString& code, int variantVersion, int digits, bool whole)
{
    Reset();
    CString copy = code;
    // Five characters are the longer length field of 3 and the two length digits of the start
    // code.
    bool ok = copy.GetLength() >= 5;
    if (ok) {
        copy = copy.Mid(variantVersion == 1 ? 3 : 2);  // the length field is not checked
        // Control bytes belong to version 1 only, so a code that has them is refused as version 0.
        ok = startcode.Parse(copy, 2) && (startcode.controlBytes.empty() || variantVersion == 1);
    }
    for (FlickerData* d : {&de1, &de2, &de3})
        ok = ok && d->Parse(copy, digits);
    // Read with the wrong length-field width, a code often still "parses":
    // characters are left over, or a "00" in front of a length gives an empty
    // element followed by a filled one. A layout that uses the whole
    // challenge without such a gap is the one the bank meant.
    const bool gap = (de1.data.IsEmpty() && !(de2.data + de3.data).IsEmpty())
                     || (de2.data.IsEmpty() && !de3.data.IsEmpty());
    if (!ok || (whole && (!copy.IsEmpty() || gap))) {
        Reset();
        return false;
    }
    version = variantVersion;
    return true;
}

bool FlickerCode::Parse(const CString& code, int v)
{
    struct Variant {
        int version, digits;
    };
    // Each pair is a version and the width of the elements' length fields, listed in order of
    // preference.
    static const Variant hhd14[] = {{1, 2}, {1, 3}};
    static const Variant hhd13[] = {{0, 2}};
    static const Variant any[] = {{1, 2}, {1, 3}, {0, 2}};
    const Variant* first = v == 1 ? hhd14 : v == 0 ? hhd13 : any;
    const size_t count = v == 1 ? std::size(hhd14) : v == 0 ? std::size(hhd13) : std::size(any);
    // A layout whose lengths add up to the whole challenge wins; only when
    // none does, the first that reads at all (characters left over) is taken.
    for (bool whole : {true, false})
        for (size_t i = 0; i < count; ++i)
            if (ParseVariant(code, first[i].version, first[i].digits, whole))
                return true;
    Reset();
    return false;
}



CString FlickerCode::BuildFlickerString() const
{
    CString p = startcode.RenderLength(version) + startcode.ControlText() + startcode.RenderData();
    for (const FlickerData* d : {&de1, &de2, &de3})
        p += d->RenderLength(version) + d->RenderData();
    // Counts the bytes that follow it: p and one byte for the two check digits. With 10 digits in
    // p this is (10 + 2) / 2 = 6.
    const CString lc = ByteToHex(static_cast<uint8_t>((p.GetLength() + 2) / 2));
    // The Luhn digit leaves out the length bytes, whereas the XOR digit covers them and lc, but
    // not the Luhn digit.
    const CString luhnSource = startcode.ControlText() + startcode.RenderData() + de1.RenderData()
                               + de2.RenderData() + de3.RenderData();
    const CString withLength = lc + p;
    return withLength + LuhnCheckDigit(luhnSource) + XorCheckDigit(withLength);
}

namespace {

// An HHD 1.3 code often parses as 1.4 as well (and the other way round), so
// a known version of the procedure decides; unknown tries 1.4 first.
bool ParseForVersion(FlickerCode& code, const CString& bytes, int hhdVersion)
{
    if (hhdVersion == 0 || hhdVersion == 1)
        return code.Parse(bytes, hhdVersion);
    return code.Parse(bytes, 1) || code.Parse(bytes, 0);
}

} // namespace

CString BuildFlickerCode(const FinChallenge& challenge)
{
    return BuildFlickerCode(challenge, challenge.HhdVersion);
}

bool HasFlickerCode(const FinChallenge& challenge)
{
    if (challenge.HhdUc.IsEmpty())
        return false;
    FlickerCode code;
    // Parses just as the one-argument BuildFlickerCode does, so the two agree on whether a
    // challenge can be read.
    return ParseForVersion(code, DecodeBase64Url(challenge.HhdUc), challenge.HhdVersion);
}

CString BuildFlickerCode(const FinChallenge& challenge, int hhdVersion)
{
    FlickerCode code;
    if (ParseForVersion(code, DecodeBase64Url(challenge.HhdUc), hhdVersion))
        return code.BuildFlickerString();
    // Empty text means that no layout fitted; a built string has at least its length byte and
    // check digits.
    return CString();
}

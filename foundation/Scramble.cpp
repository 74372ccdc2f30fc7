/*
 * Holds two reversible substitutions. The first writes a starting offset as two decimal digits and
 * each byte plus the current offset as two hex digits, then moves every digit along kAlphabetA by
 * its position. Decoding takes the positions out again and replays the offsets: each plain byte
 * decides the next offset, so the pairs can only be decoded in order from the front. The second
 * swaps letters and digits directly for symbols of kAlphabetB, again shifted by position.
 */
#include "foundation/Scramble.h"

#include <array>
#include <chrono>
#include <mutex>
#include <random>
#include <vector>

namespace {

// Private symbol orders: part of the stored format, never change them.
constexpr char kAlphabetA[] = "c6alnigwvyxbp53u04ztsrq2oe81f9jmdk7h";
constexpr char kAlphabetB[] = "4enoltvzk5us7wgcdia6ryq1p03xmhjbf892";
// The length of both alphabets without their closing NUL, so a 0 byte has no position.
constexpr int kSymbols = 36;

int PositionIn(const char* alphabet, char c)
{
    for (int k = 0; k < kSymbols; ++k)
        if (alphabet[k] == c)
            return k;
    return -1;
}

// The offset walks up until 6, then down on the vowels A/E and up otherwise.
int StepOffset(int offset, unsigned char c)
{
    // Both directions must pass the plain byte here, or their offsets drift apart. The offset has
    // no upper bound: a long text with few of these vowels drives it far above its start.
    if (offset < 6)
        return offset + 1;
    return (c == 'A' || c == 'E' || c == 'a' || c == 'e') ? offset - 1 : offset + 1;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

// The plain byte of one scrambled pair. The input never holds a 0 byte, so
// a result of 0 can only come from the byte 255 (which scrambles to the
// offset itself); it is given back as 255 instead of ending the text.
unsigned char PlainByte(int v, int offset)
{
    // A negative difference means the sum was wrapped when scrambling. Byte 250 at offset 10 was
    // stored as 5; 5 - 10 is -5, and 254 - 4 gives 250 again.
    int e = v - offset;
    if (e < 0)
        e = 254 - ((-e - 1) % 255);
    return e == 0 ? 255 : static_cast<unsigned char>(e);
}

int RandomOffset()
{
    // One generator serves all threads, and each draw changes its state, hence the lock. The range
    // fits the two digits of the prefix and leaves out 0, which asks for a random offset.
    static std::mutex mutex;
    static std::mt19937 generator(static_cast<unsigned>(
        std::chrono::system_clock::now().time_since_epoch().count()));
    std::lock_guard<std::mutex> lock(mutex);
    return std::uniform_int_distribution<int>(1, 48)(generator);
}

// Plain text from the offset and the hexadecimal digit values that follow it.
CString DecodePairs(int offset, const std::vector<int>& values)
{
    std::string plain;
    plain.reserve(values.size() / 2);
    for (size_t i = 0; i + 1 < values.size(); i += 2) {
        const unsigned char c = PlainByte(16 * values[i] + values[i + 1], offset);
        plain += static_cast<char>(c);
        offset = StepOffset(offset, c);
    }
    return CString(std::move(plain));
}

} // namespace

CString ScrambleText(const CString& text, int offset)
{
    if (offset == 0)
        offset = RandomOffset();
    CString hex;
    hex.Format("%02d", offset);
    for (unsigned char c : text.view()) {
        int v = offset + c;
        // Keeps the value within two hex digits and skips 0: 256 becomes 1, 510 becomes 255 and
        // 511 starts again at 1.
        if (v > 255)
            v = ((v - 256) % 255) + 1;
        hex.AppendFormat("%02x", v);
        offset = StepOffset(offset, c);
    }
    std::string out(hex.GetLength(), ' ');
    // With offset 5, "A" (65) becomes 70, so the intermediate text is "0546". Adding the positions
    // 0 to 3 gives 0, 6, 6 and 9, which are the symbols "cggy".
    for (int i = 0; i < hex.GetLength(); ++i)
        out[i] = kAlphabetA[(HexValue(hex[i]) + i) % kSymbols];
    return CString(std::move(out));
}

CString UnscrambleText(const CString& scrambled)
{
    // Back to the intermediate text of decimal offset digits and hex pairs.
    std::string hex(scrambled.view());
    for (size_t i = 0; i < hex.size(); ++i) {
        const int k = PositionIn(kAlphabetA, hex[i]);
        if (k < 0)
            continue;
        // Adding kSymbols first keeps the remainder from going negative. The "g" at position 1 has
        // index 6 and gives back the digit 5.
        const int d = (k - static_cast<int>(i % kSymbols) + kSymbols) % kSymbols;
        if (d <= 9)
            hex[i] = static_cast<char>('0' + d);
        else if (d <= 15)
            hex[i] = static_cast<char>('a' + d - 10);
    }
    if (hex.size() % 2 != 0)
        hex += '0';
    if (hex.size() < 2)
        return CString();
    const int offset = HexValue(hex[0]) * 10 + HexValue(hex[1]);
    std::vector<int> values;
    values.reserve(hex.size() - 2);
    for (size_t i = 2; i < hex.size(); ++i)
        values.push_back(HexValue(hex[i]));
    return DecodePairs(offset, values);
}

void UnscrambleTextFast(const CString& scrambled, CString& out)
{
    static const std::array<signed char, 256> table = [] {
        std::array<signed char, 256> t{};
        t.fill(-1);
        for (int k = 0; k < kSymbols; ++k)
            t[static_cast<unsigned char>(kAlphabetA[k])] = static_cast<signed char>(k);
        return t;
    }();
    const std::string_view s = scrambled.view();
    // Starts as zeros and with an even length, so bytes outside the alphabet and a missing last
    // digit count as 0.
    std::vector<int> values(s.size() + s.size() % 2, 0);
    for (size_t i = 0; i < s.size(); ++i) {
        const int k = table[static_cast<unsigned char>(s[i])];
        if (k >= 0)
            values[i] = (k - static_cast<int>(i % kSymbols) + kSymbols) % kSymbols;
    }
    if (values.size() < 2) {
        out.Empty();
        return;
    }
    const int offset = 10 * values[0] + values[1];
    out = DecodePairs(offset, std::vector<int>(values.begin() + 2, values.end()));
}

CString ScrambleOptionValue(const CString& text, int direction)
{
    CString lower(text);
    lower.MakeLower();
    std::string s(lower.view());
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        // Every byte advances the position, including those left unchanged; otherwise the two
        // directions would disagree after a space or an umlaut.
        const int pos = static_cast<int>(i % kSymbols);
        if (direction != 0) {
            int value = -1;
            if (c >= 'a' && c <= 'z')
                value = c - 'a';
            else if (c >= '0' && c <= '9')
                value = 26 + (c - '0');
            // Letters count 0 to 25 and digits 26 to 35. At position 1, "a" becomes index 1 ("e"),
            // while "9" wraps from 36 to index 0 ("4").
            if (value >= 0)
                s[i] = kAlphabetB[(value + pos) % kSymbols];
        } else {
            const int k = PositionIn(kAlphabetB, c);
            if (k < 0)
                continue;
            int p = k - pos;
            while (p < 0)
                p += kSymbols;
            s[i] = p < 26 ? static_cast<char>('a' + p) : static_cast<char>('0' + p - 26);
        }
    }
    return CString(std::move(s));
}

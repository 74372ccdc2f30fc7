/*
 * Keeps one account's access data and turns it into a list of strings and back, each value at a
 * fixed position. In memory the PIN is in the clear; in the list it stands encrypted under a key
 * made from the configured secret, the user ID and the account number, so those two must be read
 * before it. Copying goes through the same list and then takes over what the list does not carry
 * unchanged. The text helpers bring the account name into a reduced upper-case character set.
 */
#include "fints/FinKontoDaten.h"

#include <openssl/rand.h>

#include "fints/FinApiConfig.h"
#include "fints/FinElement.h"
#include "foundation/ByteArray.h"
#include "foundation/CredentialCipher.h"
#include "foundation/Today.h"

namespace {

// Positions 0 to 17 must be there; those from 18 to 29 may be missing in a shorter list.
constexpr int kMinEntries = 18;
constexpr int kEntries = 30;

// True for empty text, so an empty account number passes IsValid, while the bank code is also held
// to eight characters.
bool AllDigits(const CString& text)
{
    for (int i = 0; i < text.GetLength(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

CString Number(int32_t n)
{
    CString s;
    s.Format("%d", n);
    return s;
}

} // namespace

FinKontoDaten::FinKontoDaten()
{
    GetToday(m_umsatzVon);
    m_umsatzVon.SetDay(1);
}

// Gives an unset date when the clamped start date has no day or is not set.
CDatum FinKontoDaten::GetUmsatzAb() const
{
    const CDatum von = m_umsatzVon.GetClamped();
    return von.GetDay() > 0 && von.IsSet() ? von : CDatum();
}

void FinKontoDaten::Reset()
{
    *this = FinKontoDaten();
}

// Starts from a reset object, so values missing from a shorter list keep their defaults; a list of
// fewer than 18 entries leaves the object reset.
bool FinKontoDaten::LoadFromList(const CStringArray& list)
{
    Reset();
    const int n = list.GetSize();
    if (n < kMinEntries)
        return false;
    auto text = [&](int i) { return list.GetAt(i); };
    auto number = [&](int i) { return FinDecimal(list.GetAt(i)); };
    m_bankleitzahl = text(0);
    m_kontonummer = text(1);
    m_kundenId = text(2);
    m_benutzerkennung = text(3);
    m_kundensystemId = text(4);
    m_pin = ScrambleOldPin(text(5), 0);
    m_serverUrl = text(6);
    m_kontoName = text(7);
    m_iban = text(8);
    m_bic = text(9);
    m_hbciVersion = number(10);
    m_tanVerfahren = number(11);
    m_einstellung12 = number(12);
    m_einstellung13 = number(13);
    m_bpdVersion = number(14);
    m_updVersion = number(15);
    // Removes the first of the month that Reset has put in, before the stored date is read.
    m_umsatzVon.Clear();
    m_umsatzVon.Parse(text(16));
    m_saldo = number(17);
    if (n > 18) m_waehrung = text(18);
    if (n > 19) m_ohneSaldo = number(19);
    if (n > 20) m_sepaStatus = number(20);
    if (n > 21) m_tanMedium = text(21);
    if (n > 22) m_tanVerfahrenName = text(22);
    // Replaces the PIN from position 5 whenever the list reaches this far, even if the result is
    // empty.
    if (n > 23) m_pin = EncryptPin(text(23), m_benutzerkennung, m_kontonummer, 0);
    if (n > 24) m_psd2 = number(24);
    if (n > 25) m_tanVerfahrenId = text(25);
    if (n > 26) m_tanVerfahrenVersion = number(26);
    if (n > 27) m_tanVerfahrenZka = text(27);
    if (n > 28) m_einstellung28 = number(28);
    // A list of 29 entries or fewer names no format and gets "camt"; one of 30 gives its own, even
    // an empty one.
    m_umsatzFormat = n >= kEntries ? text(29) : CString("camt");
    return true;
}

// The order of the Add calls is the format: each value must land on the index LoadFromList reads,
// for example the date on 16 and the encrypted PIN on 23.
bool FinKontoDaten::SaveToList(CStringArray& list) const
{
    list.RemoveAll();
    for (const CString& s : {m_bankleitzahl, m_kontonummer, m_kundenId, m_benutzerkennung, m_kundensystemId})
        list.Add(s);
    list.Add(CString());  // the place of the oldest PIN form stays empty
    for (const CString& s : {m_serverUrl, m_kontoName, m_iban, m_bic})
        list.Add(s);
    for (int32_t v : {m_hbciVersion, m_tanVerfahren, m_einstellung12, m_einstellung13, m_bpdVersion, m_updVersion})
        list.Add(Number(v));
    list.Add(FormatDatum(m_umsatzVon));
    list.Add(Number(m_saldo));
    list.Add(m_waehrung);
    list.Add(Number(m_ohneSaldo));
    list.Add(Number(m_sepaStatus));
    list.Add(m_tanMedium);
    list.Add(m_tanVerfahrenName);
    list.Add(EncryptPin(m_pin, m_benutzerkennung, m_kontonummer, 1));
    list.Add(Number(m_psd2));
    list.Add(m_tanVerfahrenId);
    list.Add(Number(m_tanVerfahrenVersion));
    list.Add(m_tanVerfahrenZka);
    list.Add(Number(m_einstellung28));
    list.Add(m_umsatzFormat);
    return true;
}

void FinKontoDaten::CopyFrom(const FinKontoDaten& other)
{
    // Copying onto itself would lose m_eingabePin, which is not in the list and is wiped by Reset.
    if (this == &other)
        return;
    CStringArray list;
    other.SaveToList(list);
    Reset();
    LoadFromList(list);
    m_eingabePin = other.m_eingabePin;
    m_umsatzVon = other.m_umsatzVon;
    // The PIN travels in the clear in memory only: take it without the cipher.
    m_pin = other.m_pin;
}

// Not a pure check: it may shorten m_kontoName and rewrites it in the reduced character set. One
// of the two PINs with at least five characters is enough.
bool FinKontoDaten::IsValid()
{
    if (m_bankleitzahl.GetLength() != 8 || !AllDigits(m_bankleitzahl))
        return false;
    if (m_kontonummer.GetLength() > 10 || !AllDigits(m_kontonummer))
        return false;
    if (m_kundenId.GetLength() > 32 || m_benutzerkennung.GetLength() > 32 || m_kundensystemId.GetLength() > 32)
        return false;
    if (m_pin.GetLength() < 5 && m_eingabePin.GetLength() < 5)
        return false;
    if (m_kontoName.GetLength() > 27)
        m_kontoName = m_kontoName.Left(26);
    NormalizeFinText(m_kontoName);
    return m_hbciVersion == 220 || m_hbciVersion == 300;
}

// Works on single-byte codes and changes ch only for the small umlauts, which become capitals:
// 0xE4 turns into 0xC4. False means the character has no place in the set, and NormalizeFinText
// drops it.
bool MapFinTextChar(char& ch)
{
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c <= 0x7D)
        return c != 0x60 && c != 0x7C;
    switch (c) {
    case 0xA7:
    case 0xDF: return true;
    case 0xC4:
    case 0xE4: ch = '\xC4'; return true;
    case 0xD6:
    case 0xF6: ch = '\xD6'; return true;
    case 0xDC:
    case 0xFC: ch = '\xDC'; return true;
    default: return false;
    }
}

bool NormalizeFinText(CString& text)
{
    text.MakeUpper();
    CString out;
    for (int i = 0; i < text.GetLength(); ++i) {
        char c = text[i];
        if (c == '\'' || c == '@' || c == '+' || c == '?' || c == ':')
            continue;
        if (MapFinTextChar(c))
            out += c;
    }
    // Trimmed after the filter, since a dropped character can leave a blank at the end: "Giro +"
    // becomes "GIRO " and then "GIRO".
    out.Trim(' ');
    text = out;
    return true;
}

// Mode 1 encrypts to "salt$sealed"; any other mode takes that form apart and decrypts it. An empty
// result stands for empty input, a missing secret, a failed random source or a stored text without
// "$".
CString EncryptPin(const CString& text, const CString& userId, const CString& kontonummer, int mode)
{
    const CString secret = GetFinApiConfig().pinSecret;
    if (text.IsEmpty() || secret.IsEmpty())
        return CString();
    // A fresh salt per stored form keeps two PINs of one account apart.
    CString salt;
    CString body = text;
    if (mode == 1) {
        ByteArray random;
        random.SetSize(8);
        if (RAND_bytes(random.GetData(), random.GetSize()) != 1)
            return CString();
        salt = random.ToHex();
    } else {
        // The first "$" is the border, as the salt is hex digits and cannot contain one.
        const int dollar = text.Find('$');
        if (dollar < 0)
            return CString();
        salt = text.Left(dollar);
        body = text.Mid(dollar + 1);
    }
    CCredentialCipher cipher;
    // The same user ID and account number must be given for both directions, or the keys differ.
    cipher.SetKeys("fints-pin|" + secret + "|" + userId + "|" + kontonummer,
                   "fints-iv|" + salt + "|" + userId + "|" + kontonummer);
    if (mode == 1) {
        const CString sealed = cipher.Encrypt(body);
        return sealed.IsEmpty() ? CString() : salt + "$" + sealed;
    }
    return cipher.Decrypt(body);
}

// Swaps each character for the one at the same position of the other table; mode 0 goes back to
// plain text. Characters in neither table stay as they are.
CString ScrambleOldPin(const CString& text, int mode)
{
    static const char kPlain[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    static const char kCipher[] = "eNqxtoVyIGQuKrmpDSH0nb3JFM8sCY9LRU6P54vlT12zgkaAXOfEBW7hiZdjwc";
    const char* from = mode == 0 ? kCipher : kPlain;
    const char* to = mode == 0 ? kPlain : kCipher;
    CString out = text;
    for (int i = 0; i < out.GetLength(); ++i)
        for (int k = 0; from[k]; ++k)
            if (out[i] == from[k]) {
                out.SetAt(i, to[k]);
                // Without this the character just written would be compared with the rest of the
                // table and could be swapped again.
                break;
            }
    return out;
}

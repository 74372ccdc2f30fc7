/*
 * Prepares a bank's TAN challenge for display and for the flicker code. Set stores both texts,
 * lets ExtractChlgUc cut an embedded code out of the user text, and only then evens out the
 * mark-up, so the code is searched in the text as received. The Base64 helpers accept both
 * alphabets, with or without padding.
 */
#include "fints/FinChallenge.h"

#include "fints/FinTan.h"

#include "foundation/ByteArray.h"
#include "foundation/MyArrays.h"

namespace {

bool IsBase64Char(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/'
           || c == '-' || c == '_';
}

} // namespace

bool IsBase64Text(const CString& text)
{
    int n = text.GetLength();
    int padding = 0;
    // Takes off two signs at most; a third "=" stays in the text and fails the character check.
    while (n > 0 && text[n - 1] == '=' && padding < 2) {
        --n;
        ++padding;
    }
    if (n == 0)
        return padding == 0;
    for (int i = 0; i < n; ++i)
        if (!IsBase64Char(text[i]))
            return false;
    // One leftover character carries only 6 bits, too few for a byte.
    if (n % 4 == 1)
        return false;
    // Padding may be missing, but if present it must fill the last group: "QUI=" passes, "QUI=="
    // does not.
    return padding == 0 || (n + padding) % 4 == 0;
}

CString DecodeBase64Url(const CString& text)
{
    if (text.IsEmpty() || !IsBase64Text(text))
        return CString();
    CString standard = text;
    standard.Replace('-', '+');
    standard.Replace('_', '/');
    ByteArray bytes;
    if (!bytes.FromBase64(standard))
        return CString();
    const CString all = bytes.ToText();
    return CString(all.GetString());  // ends at the first zero byte
}

CString EncodeBase64Text(const CString& text)
{
    ByteArray bytes;
    bytes.FromText(text);
    return bytes.ToBase64Text();
}

void FinChallenge::Set(const char* text, const char* hhdUc)
{
    Text = text;
    HhdUc = hhdUc;
    ExtractChlgUc();
    CStringArray pieces;
    if (SplitToArray(pieces, Text, "<br>") < 2)
        return;
    CString rebuilt;
    for (int i = 0; i < pieces.GetSize(); ++i) {
        CString piece = pieces[i];
        piece.Trim();
        piece.Replace("<i>", "<b>");
        piece.Replace("</i>", "</b>");
        piece.Replace("<u>", "<b>");
        piece.Replace("</u>", "</b>");
        if (i > 0)
            rebuilt += "<br>";
        rebuilt += piece;
    }
    Text = rebuilt;
}

void FinChallenge::ExtractChlgUc()
{
    CString copy = Text;
    for (const char* blank : {"\n", "\t", "\r", " "})
        copy.Replace(blank, "");
    copy.MakeUpper();
    const int p = copy.Find("CHLGUC");
    if (p < 0)
        return;
    const int t = copy.Find("CHLGTEXT", p + 1);
    // 10 is the length of "CHLGUC" and its four digits; an empty code is ignored.
    if (t < 0 || t <= p + 10)
        return;
    const CString code = copy.Mid(p + 10, t - (p + 10));
    if (code.GetLength() < 100)
        HhdUc = EncodeBase64Text(code);
    else if (!IsBase64Text(code))
        return;  // the text keeps its block

    // Searched again because positions in the copy, which lost its blanks, do not fit Text.
    const int start = Text.Find("CHLGUC");
    if (start < 0)
        return;
    const int d = Text.Find("CHLGTEXT", start);
    if (d <= start + 10)
        return;
    // The 12 covers "CHLGTEXT" and its four digits.
    Text.Delete(start, d - start + 12);
    if (Text[start] >= '0' && Text[start] <= '9')
        Text.Delete(start, 1);
}

int32_t FinHhdVersion(const CString& id, const CString& zkaName, const CString& zkaVersion)
{
    CString zka = zkaName;
    zka.Trim();
    zka.MakeUpper();
    CString ident = id;
    ident.MakeUpper();
    int32_t v = 0;
    int pos = 0;
    if (zka.Left(3) == "HHD" && !zkaVersion.IsEmpty()) {
        v = ParseTanVersion(zkaVersion, pos, true);
    } else if (ident.Left(3) == "HHD") {
        pos = 3;
        v = ParseTanVersion(ident, pos, true);
    }
    // 130 to 139 gives 0; anything lower, including the 0 left when neither text starts with
    // "HHD", gives -1.
    if (v >= 140)
        return 1;
    return v >= 130 ? 0 : -1;
}

/*
 * Sorts TAN procedures into kinds by their identification and maintains the request state and
 * lists of a TAN step. Classify tests the upper-cased identification against patterns in a fixed
 * order and has ParseTanVersion read the digits; GetKind and GetMediumKlasse build on its result.
 */
#include "fints/FinTan.h"

bool FinTanArray::Remove(int32_t code)
{
    const int i = FindLastIndex(code);
    if (i < 0)
        return false;
    RemoveAt(i);
    return true;
}

int32_t ParseTanVersion(const CString& text, int& pos, bool scaled)
{
    int32_t value = 0;
    for (; pos < text.GetLength(); ++pos) {
        const char c = text[pos];
        if (c == '.')
            continue;
        if (c < '0' || c > '9')
            break;
        // From 100000000 on, further digits are passed over but dropped, so the value stays at
        // most 999999999 and fits int32_t.
        if (value < 100000000)
            value = value * 10 + (c - '0');
    }
    // Brings short versions to three digits: 14 becomes 140, while "1.3.2" is already 132. A 0 is
    // left out because multiplying it would never end the loop.
    if (scaled)
        while (value >= 1 && value <= 99)
            value *= 10;
    return value;
}

bool FinTanItem::Classify(int32_t& kind, int32_t& version) const
{
    kind = KIND_NONE;
    version = 0;
    CString id = Id;
    id.MakeUpper();
    if (id.Left(3) == "HHD") {
        int pos = 3;
        kind = KIND_HHD;
        version = ParseTanVersion(id, pos, true);
        // pos stands on the character that ended the number, so "HHD1.3.2OPT" has "OPT" there.
        if (id.Mid(pos, 3) == "OPT" || id.Mid(pos, 2) == "UC")
            kind = KIND_HHD_OPT;
    } else if (id.Find("MOBILE") >= 0) {
        kind = KIND_MOBILE;
    } else if (id.Find("BESTSIGN") >= 0) {
        kind = KIND_BESTSIGN;
    } else if (id.Left(1) == "M") {
        // "MOBILE" has to be tested before this prefix, or "MOBILETAN" would land here. Digits
        // start at index 2: "MS1.0" gives 10, unscaled.
        int pos = 2;
        kind = KIND_MANUAL;
        version = ParseTanVersion(id, pos, false);
    } else if (id.Left(1) == "Q") {
        kind = KIND_Q;
        const char c = id[1];
        version = c >= '0' && c <= '9' ? c - '0' : 0;
    } else {
        CString zka = ZkaName;
        zka.MakeLower();
        if (id.Find("-DEC") >= 0 || id.Find("-CAS") >= 0 || zka.Find("decoupled") >= 0)
            kind = KIND_DECOUPLED;
    }
    return kind != KIND_NONE;
}

int32_t FinTanItem::GetKind() const
{
    int32_t kind = 0, version = 0;
    return Classify(kind, version) ? kind : KIND_NONE;
}

CString GetMediumKlasse(const FinTanItem& item)
{
    switch (item.GetKind()) {
    case FinTanItem::KIND_MOBILE: return "M";
    case FinTanItem::KIND_BESTSIGN:
    case FinTanItem::KIND_HHD:
    case FinTanItem::KIND_HHD_OPT: return "G";
    default: return "A";
    }
}

// The constructor runs this too, so a new request and a cleared one start from the same values.
void FinTanRequest::Clear()
{
    Challenge.Clear();
    TanLaenge = 0;
    Verfahren = 999;
    TanMedium.Empty();
    VerfahrenListe.RemoveAll();
    MedienListe.RemoveAll();
    Tan.Empty();
    StatusStop = 0;
    StatusLaeuft = 0;
    Status = 0;
    TanLabel.Empty();
    VerfahrenVersion = 0;
}

int AddFinTanMediumItem(FinTanMediumList& list, FinTanMediumItem* medium)
{
    return list.Add(medium);
}

bool CopyFinTanItems(FinTanArray& target, const FinTanArray& source)
{
    for (int i = 0; i < source.GetSize(); ++i)
        target.Add(source.GetAt(i));
    return true;
}

bool CopyFinTanMediumItems(FinTanMediumList& target, const FinTanMediumList& source)
{
    for (int i = 0; i < source.GetSize(); ++i)
        target.AddCopy(source.GetAt(i));
    return true;
}

void DeleteAllFinTanItems(FinTanArray& list)
{
    list.RemoveAll();
}

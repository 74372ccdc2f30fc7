#include "cashbook/KontoText.h"

#include <cstdlib>

#include "cashbook/BuchungFragen.h"
#include "foundation/HtmlMessage.h"
#include "foundation/TokenList.h"
#include "resources/resource.h"
#include "store/EuLand.h"
#include "store/KontenVerzeichnis.h"
#include "store/Konto.h"
#include "store/VarBase.h"

namespace {
CString JoinWords(const CTokenList& words, int first, int last)
{
    CString s;
    for (int i = first; i <= last; ++i) {
        if (words.GetAt(i).IsEmpty())
            continue;  // runs of blanks
        if (!s.IsEmpty())
            s += ' ';
        s += words.GetAt(i);
    }
    return s;
}
} // namespace

void SplitKontoText(const CString& text, int32_t& nummer, CString& name)
{
    name.Empty();
    const CTokenList words(text, " ");
    nummer = std::atoi(words.GetAt(0));
    const int n = words.GetCount();
    if (n <= 1) {
        if (nummer == 0)
            name = text;
        return;
    }
    if (nummer != 0) {
        name = JoinWords(words, 1, n - 1);
        return;
    }
    nummer = std::atoi(words.GetAt(n - 1));
    // "Kasse 1000": the number last; without any number all words are the name.
    name = JoinWords(words, 0, nummer != 0 ? n - 2 : n - 1);
}

CString FormatKontoText(int32_t nummer)
{
    const CKontenVerzeichnis& dir = GetKontenVerzeichnis();
    CString s;
    s.Format("%s %s", FormatKontonummer(nummer).GetString(), dir.GetAt(dir.FindIndex(nummer)).m_bezeichnung.GetString());
    return s;
}

bool ParseKontoText(CString& text, int32_t& nummer, int32_t& ustSatz, CString& standardtext, int32_t euLand)
{
    nummer = 0;
    ustSatz = 0;
    standardtext.Empty();
    CString name;
    int32_t n = 0;
    SplitKontoText(text, n, name);
    if (n <= 0)
        return false;
    nummer = n;
    const CKontenVerzeichnis& dir = GetKontenVerzeichnis();
    const int i = dir.FindIndex(n);
    if (i < 0)
        return false;
    const CKontoInfo& konto = dir.GetAt(i);
    text = FormatKontoText(n);
    standardtext = konto.m_standardtext;
    ustSatz = konto.m_ustSatz;
    if (konto.m_euUstAnderesLand) {
        EuLandArray& eu = GetEuLandArray();
        if (eu.GetSize() == 0)
            eu.Load();
        const EuItem& land = eu.FindById(euLand);
        ustSatz = land.m_index < 0 ? 0 : (konto.m_euSatzArt == 1 ? land.m_ermaessigt : land.m_standard);
    }
    return true;
}

int32_t CreateKontoAfterAsking(int32_t nummer, const CString& name, int32_t art, CBuchungFragen& fragen)
{
    if (fragen.ShowMessageId(153, MB_ICONQUESTION | MB_OKCANCEL) != IDOK)
        return -1;
    CKonto konto;
    konto.m_nummer = nummer;
    konto.m_bezeichnung = name;
    konto.m_art = art;
    if (!fragen.EditKonto(konto))
        return -1;
    // A failed insert is not reported: the directory holds the account
    // until the next reload.
    GetMainStore().InsertRecord(konto, true);
    GetKontenVerzeichnis().Add(konto);
    return konto.m_nummer;
}

bool ResolveKontoText(CString& text, int32_t& nummer, int32_t art, CBuchungFragen& fragen)
{
    nummer = 0;
    if (text.IsEmpty())
        return true;
    int32_t n = 0;
    CString name;
    SplitKontoText(text, n, name);
    if (n > 0 && GetKontenVerzeichnis().FindIndex(n) >= 0) {
        text = FormatKontoText(n);
        nummer = n;
        return true;
    }
    const int32_t created = CreateKontoAfterAsking(n, name, art, fragen);
    if (created < 0)
        return false;
    text = FormatKontoText(created);
    nummer = created;
    return true;
}

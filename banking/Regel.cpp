/*
 * Decides whether a bank transaction fits a rule, and gives the rule its defaults and its record
 * layout. Matches tests the enabled criteria one after another and stops at the first that fails;
 * simple ones search for a text, while the purpose goes through MatchPattern, which calls
 * MatchDigitWildcard for alternatives holding "#". Both sides of a text comparison are folded the
 * same way first, so whatever is compared must pass through LowerAscii. Init and Serialize share
 * ClearErweiterung, so a new rule and a record without the extension block end up with the same
 * values there.
 */
#include "banking/Regel.h"

#include <cstdlib>
#include <cstring>

#include "banking/BankingItem.h"
#include "foundation/Money.h"
#include "foundation/Today.h"
#include "store/VarArchiv.h"

namespace {

// Rules fold the letters A to Z only, whatever the code page says.
CString LowerAscii(CString text)
{
    for (int i = 0; i < text.GetLength(); ++i) {
        const char c = text[i];
        if (c >= 'A' && c <= 'Z')
            text.SetAt(i, static_cast<char>(c - 'A' + 'a'));
    }
    return text;
}

// A transaction text as the criteria see it: CR LF pairs gone, lower case.
CString Prepared(CString text)
{
    // The pair is removed, not replaced by a blank, so a word broken across two lines is whole
    // again: "Rech\r\nnung" becomes "rechnung".
    text.Replace("\r\n", "");
    return LowerAscii(text);
}

// A criterion off, its text empty.
void ClearKriterium(BOOL& aktiv, CString& text)
{
    aktiv = 0;
    text.Empty();
}

// A "contains" criterion: \p muster occurs in the prepared \p text, both folded.
bool ContainsMuster(const CString& text, const CString& muster)
{
    return Prepared(text).Find(LowerAscii(muster)) >= 0;
}

}  // namespace

CRegel::CRegel() : CVarData(VT_REGEL)
{
    CRegel::Init();
}

void CRegel::Init()
{
    ClearBase();
    m_name.Empty();
    m_kontoFilter = 0;
    m_kontoId = 0;
    ClearKriterium(m_zweckAktiv, m_zweckMuster);
    ClearKriterium(m_ausschlussAktiv, m_verwendungNicht);
    ClearKriterium(m_nameAktiv, m_nameMuster);
    m_betragAktiv = 0;
    m_betrag = 0;
    m_waehrung = GetWaehrung();
    m_richtung = RICHTUNG_ALLE;
    m_bearbeitet = 0;
    m_betragsArt = BETRAG_UMSATZ;
    m_festBetrag = 0;
    m_hauptKonto = 0;
    m_gebuehrKonto = 0;
    m_hauptTextArt = TEXT_AUFTRAGGEBER;
    m_gebuehrTextArt = TEXT_AUFTRAGGEBER;
    m_buchungsText.Empty();
    m_gebuehrText.Empty();
    m_hauptUstSatz = 0;
    m_gebuehrUstSatz = 0;
    ClearErweiterung();
    m_datum = GetToday();
}

void CRegel::ClearErweiterung()
{
    ClearKriterium(m_credIdAktiv, m_credIdText);
    ClearKriterium(m_mandatAktiv, m_mandatText);
    ClearKriterium(m_reserviertFlag, m_reserviertText);
    m_euLand = -1;
}

// The order of the exchanges is the record layout: moving or inserting one makes stored rules
// unreadable.
void CRegel::Serialize(CVarArchiv& ar)
{
    ar.ExchangeString(m_name);
    ar.ExchangeInt(m_kontoId);
    ar.ExchangeString(m_zweckMuster);
    ar.ExchangeString(m_nameMuster);
    ar.ExchangeString(m_verwendungNicht);
    ar.ExchangeInt(m_betrag);
    ar.ExchangeString(m_waehrung);
    // Both start at 1 for writing; on reading, the flags of the record replace them and decide
    // below which blocks follow.
    int erweiterung = 1, hatDatum = 1;  // always written
    ar.ExchangeFlags8(&m_kontoFilter, &m_zweckAktiv, &m_nameAktiv, &m_betragAktiv, &m_ausschlussAktiv,
                      &m_bearbeitet, &erweiterung, &hatDatum);
    ar.ExchangeInt(m_richtung);
    ar.ExchangeInt(m_betragsArt);
    ar.ExchangeInt(m_festBetrag);
    ar.ExchangeInt(m_hauptKonto);
    ar.ExchangeInt(m_gebuehrKonto);
    ar.ExchangeString(m_buchungsText);
    ar.ExchangeString(m_gebuehrText);
    ar.ExchangeInt(m_hauptUstSatz);
    ar.ExchangeInt(m_gebuehrUstSatz);
    ar.ExchangeInt(m_hauptTextArt);
    ar.ExchangeInt(m_gebuehrTextArt);
    if (erweiterung) {
        ar.ExchangeFlags8(&m_credIdAktiv, &m_mandatAktiv, &m_reserviertFlag);
        ar.ExchangeString(m_credIdText);
        ar.ExchangeString(m_mandatText);
        ar.ExchangeString(m_reserviertText);
        ar.ExchangeInt(m_euLand);
    } else {
        // An object may be read into repeatedly, as the loop in ApplyRegeln does, so the values of
        // the record before must not linger.
        ClearErweiterung();
    }
    if (hatDatum)
        ar.ExchangeDatum(m_datum);
    else
        m_datum.Clear();
}

bool CRegel::Matches(const CBankingItem& t) const
{
    if (m_kontoFilter && t.m_kontoId != m_kontoId)
        return false;
    // An amount of 0 passes both directions.
    if ((m_richtung == RICHTUNG_EINNAHMEN && t.m_betrag < 0) || (m_richtung == RICHTUNG_AUSGABEN && t.m_betrag > 0))
        return false;
    // The sign is ignored: a rule amount of 5000 also fits a debit of -5000. Direction is the
    // business of the criterion above.
    if (m_betragAktiv && (std::abs(t.m_betrag) != std::abs(m_betrag) ||
                          LowerAscii(t.m_waehrung) != LowerAscii(m_waehrung)))
        return false;
    if (m_nameAktiv && !ContainsMuster(t.m_name + t.m_kontonummer + t.m_bank, m_nameMuster))
        return false;
    if (m_zweckAktiv || m_ausschlussAktiv) {
        const CString zweck = Prepared(t.HasSepaVerwendung() ? t.m_sepaVerwendung : t.m_verwendung);
        // An enabled but empty purpose pattern rejects the transaction, whereas an empty exclusion
        // pattern below excludes nothing.
        if (m_zweckAktiv && (m_zweckMuster.IsEmpty() || !MatchPattern(zweck, m_zweckMuster)))
            return false;
        if (m_ausschlussAktiv && !m_verwendungNicht.IsEmpty() && MatchPattern(zweck, m_verwendungNicht))
            return false;
    }
    if (m_credIdAktiv && !ContainsMuster(t.m_credId, m_credIdText))
        return false;
    if (m_mandatAktiv && !ContainsMuster(t.m_kundenId, m_mandatText))
        return false;
    // Reached with no criterion enabled too, so such a rule fits every transaction.
    // m_reserviertFlag is not consulted.
    return true;
}

// "&" separates first, "|" within each part. For "miete|pacht & 20##" and the text "Pacht 2023",
// the first part matches by "pacht", the second by "20##" on "2023", so the result is true.
bool CRegel::MatchPattern(const char* text, const char* pattern)
{
    const CString lower = LowerAscii(CString(text));
    const CString muster(pattern);
    int partStart = 0;
    for (;;) {
        int partEnd = muster.Find('&', partStart);
        if (partEnd < 0)
            partEnd = muster.GetLength();
        const CString part = muster.Mid(partStart, partEnd - partStart);
        bool matched = false;
        int altStart = 0;
        while (!matched) {
            int altEnd = part.Find('|', altStart);
            const bool last = altEnd < 0;
            if (last)
                altEnd = part.GetLength();
            CString alt = part.Mid(altStart, altEnd - altStart);
            alt = LowerAscii(alt.Trim(' '));
            // An empty alternative never matches, so "miete&" fails at its empty second part. The
            // plain search comes first and lets "#" also stand for itself.
            matched = !alt.IsEmpty() &&
                      (lower.Find(alt) >= 0 || (alt.Find('#') >= 0 && MatchDigitWildcard(lower, alt)));
            if (last)
                break;
            altStart = altEnd + 1;
        }
        if (!matched)
            return false;
        if (partEnd >= muster.GetLength())
            return true;
        partStart = partEnd + 1;
    }
}

// Nothing is folded here; the caller does that. "re-##" in "re-7 re-42" fails at position 0 on the
// blank after the 7 and matches at position 5.
bool MatchDigitWildcard(const char* text, const char* pattern)
{
    const size_t n = std::strlen(text), m = std::strlen(pattern);
    for (size_t i = 0; i < n; ++i) {
        // Later positions leave even less room, so the search can end. The test also keeps text[i
        // + j] within the text.
        if (i + m > n)
            return false;
        size_t j = 0;
        while (j < m && (text[i + j] == pattern[j] || (pattern[j] == '#' && text[i + j] >= '0' && text[i + j] <= '9')))
            ++j;
        if (j == m)
            return true;
    }
    return false;
}

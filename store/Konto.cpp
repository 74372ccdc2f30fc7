/*
 * Builds, resets and stores a ledger account record. Both constructors pass through Init, so each
 * starts from the same defaults before its own values are set. Serialize is a single field list
 * for both reading and writing, so the order of its calls is the file format and must not change.
 */
#include "store/Konto.h"

#include "foundation/Today.h"
#include "foundation/Translate.h"
#include "store/VarArchiv.h"

CKonto::CKonto() : CVarData(VT_KONTO)
{
    Init();
}

CKonto::CKonto(int32_t nummer, int32_t art, int32_t ustSatz, UINT nameId, int32_t symbol, BOOL datevAutomatik,
               UINT standardTextId, int32_t /*unused*/, BOOL privat, BOOL euSteuerfrei, BOOL euUstAnderesLand)
    : CVarData(VT_KONTO)
{
    // Must come first: it resets the texts and numbers assigned below.
    Init();
    LoadStringTranslated(m_bezeichnung, nameId);
    if (standardTextId != 0)
        LoadStringTranslated(m_standardtext, standardTextId);
    m_nummer = nummer;
    m_art = art;
    m_ustSatz = ustSatz;
    m_symbol = symbol;
    m_datevAutomatik = datevAutomatik;
    m_privat = privat;
    m_euSteuerfrei = euSteuerfrei;
    m_euUstAnderesLand = euUstAnderesLand;
    m_artGesperrt = 0;
}

void CKonto::Init()
{
    ClearBase();
    m_symbol = -1;
    m_bezeichnung.Empty();
    m_nummer = 0;
    m_art = ART_FINANZ;
    m_ustSatz = 0;
    m_anfangsbestand = 0;
    m_reserviert0 = m_zusammenfassen = m_datevAutomatik = m_ersetzen = 0;
    m_artGesperrt = m_euSteuerfrei = m_privat = 0;
    m_standardtext.Empty();
    m_ersatzNummer = 0;
    m_datum = GetToday();
    m_euUstAnderesLand = m_reserviert1 = 0;
    m_euSatzArt = 0;
    m_reserviertNummer = 0;
    m_gruppe.Empty();
}

void CKonto::Serialize(CVarArchiv& ar)
{
    ar.ExchangeInt(m_symbol);
    ar.ExchangeString(m_bezeichnung);
    ar.ExchangeInt(m_nummer);
    ar.ExchangeInt(m_art);
    ar.ExchangeInt(m_ustSatz);
    ar.ExchangeInt(m_anfangsbestand);
    BOOL extension = 1;  // always written
    // On reading, the eighth flag replaces the 1 above, so a record without the extension skips
    // the version.
    ar.ExchangeFlags8(&m_reserviert0, &m_zusammenfassen, &m_datevAutomatik, &m_ersetzen, &m_artGesperrt,
                      &m_euSteuerfrei, &m_privat, &extension);
    ar.ExchangeString(m_standardtext);
    ar.ExchangeInt(m_ersatzNummer);
    ar.ExchangeDatum(m_datum);

    // Written as 6; on reading the stored number replaces it, so a record with version 5 takes the
    // fallback below.
    int32_t version = kVersion;
    if (extension)
        ar.ExchangeInt(version);
    if (extension && version > 5) {
        ar.ExchangeFlags2(&m_euUstAnderesLand, &m_reserviert1);
        ar.ExchangeInt(m_euSatzArt);
        ar.ExchangeInt(m_reserviertNummer);
        ar.ExchangeString(m_gruppe);
        return;
    }
    // Written by an older program: no group and no EU settings.
    m_euUstAnderesLand = m_reserviert1 = 0;
    // Clears what a reused object may hold from another record.
    m_euSatzArt = 0;
    m_reserviertNummer = 0;
    m_gruppe.Empty();
}

// The FinTS access settings of a bank account of the first program
// generation: the old record class lives with the old format (store/), its
// settings are FinTS settings.
#include "fints/FinKontoDaten.h"
#include "store/TextRecord.h"

bool CBankKonto1::GetFinKontoDaten(FinKontoDaten& daten) const
{
    daten.Reset();
    if (m_art != 0)
        return false;   // only online access carries FinTS settings
    daten.m_bankleitzahl = m_bankleitzahl;
    daten.m_kontonummer = m_kontonummer;
    daten.m_kundenId = m_kundenId;
    daten.m_benutzerkennung = m_benutzerkennung;
    daten.m_serverUrl = m_server;
    daten.m_kontoName = m_kontoName;
    daten.m_hbciVersion = m_hbci30 != 0 ? 300 : 220;
    daten.m_umsatzVon = m_abrufDatum.GetClamped();
    daten.m_kundensystemId = m_kundensystemId;
    daten.m_einstellung13 = m_zahl2;
    daten.m_einstellung12 = m_zahl1;
    daten.m_tanVerfahren = m_tanVerfahren;
    daten.m_updVersion = m_updVersion;
    daten.m_bpdVersion = m_bpdVersion;
    daten.m_pin = m_pin;
    return true;
}

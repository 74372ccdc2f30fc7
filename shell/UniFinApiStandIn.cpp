// Stand-in until the FinTS dialogs join: a FinTS client without TAN
// dialogs and the account's FinTS settings read straight from the record.
#include "banking/BankingKonto.h"
#include "fints/FinKontoDaten.h"
#include "shell/UniFinApi.h"

std::unique_ptr<CFinApi> CreateUniFinApi(CWnd*) { return std::make_unique<CFinApi>(); }

bool CBankingKonto::LoadFinKontoDaten(FinKontoDaten& daten)
{
    daten.Reset();
    if (m_finTsDaten.GetSize() < kFinTsMinEntries || !daten.LoadFromList(m_finTsDaten))
        return false;
    daten.m_kontoName = m_bezeichnung;
    daten.m_umsatzVon = m_abrufDatum;
    daten.m_eingabePin = m_sessionPin;
    return true;
}

bool CBankingKonto::IsSynchronised()
{
    if (m_art != ART_FINTS)
        return true;
    FinKontoDaten daten;
    return LoadFinKontoDaten(daten) && !daten.m_kundensystemId.IsEmpty() && daten.m_kundensystemId != "0";
}

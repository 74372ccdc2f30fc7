/*
 * Checks the entry dialog's values on OK by calling a table of member functions until one returns
 * false. The checks share m_e and build on each other: CheckKonto turns the account text into
 * m_gegenkonto, which CheckGleichesKonto and CheckKontoRegeln then read. Questions and messages go
 * through m_fragen; Refuse records the field and message id of a refusal, and Tell shows the
 * message first. Changes are written to m_e at once, so they remain when a later check refuses.
 */
#include "cashbook/EingabePruefung.h"

#include "cashbook/Belegnummern.h"
#include "cashbook/Buchung.h"
#include "cashbook/BuchungFragen.h"
#include "cashbook/Festschreibung.h"
#include "cashbook/KontoText.h"
#include "foundation/HtmlMessage.h"
#include "foundation/Today.h"
#include "foundation/Translate.h"
#include "resources/resource.h"
#include "store/DataFile.h"
#include "store/KontenVerzeichnis.h"
#include "store/OptionItem.h"
#include "store/OptionTable.h"

bool CEingabePruefung::Run()
{
    // The order is part of the rules: a later check is never reached while
    // an earlier one keeps the dialog open.
    static constexpr bool (CEingabePruefung::*kChecks[])() = {
        &CEingabePruefung::CheckFestschreibung, &CEingabePruefung::CheckKonto,
        &CEingabePruefung::CheckUstSatz,        &CEingabePruefung::CheckDatum,
        &CEingabePruefung::CheckKassenDatum,    &CEingabePruefung::CheckGleichesKonto,
        &CEingabePruefung::CheckBeleg,          &CEingabePruefung::CheckNullbetrag,
        &CEingabePruefung::CheckKontoRegeln,
    };
    // Cleared on each run, so that a repeated OK does not report the refusal of the run before.
    m_focus = kFeldKeines;
    m_refusal = 0;
    for (auto check : kChecks)
        if (!(this->*check)())
            return false;
    return true;
}

bool CEingabePruefung::Refuse(int focus, UINT message)
{
    m_focus = focus;
    m_refusal = message;
    return false;
}

bool CEingabePruefung::Tell(UINT id, UINT style, int focus)
{
    m_fragen.ShowMessageId(id, style);
    return Refuse(focus, id);
}

bool CEingabePruefung::CheckFestschreibung()
{
    // A missing date passes here; CheckDatum refuses it later with its own message and the focus
    // on the date.
    if (m_e.m_datum.GetStoredDay() <= 0)
        return true;
    const CDatum lock = GetFestschreibDatumFuerBuchung(m_e.m_finanzkonto, m_e.m_gegenkonto);
    if (lock.GetStoredDay() <= 0)
        return true;
    // The lock day itself is closed: with a lock at 31.03. a booking of 31.03. is refused and one
    // of 01.04. goes on.
    if (!m_e.m_datum.IsAfter(lock)) {
        CString text;
        FormatStringResource(text, 355, FormatDatum(lock));
        m_fragen.ShowMessage(355, text, MB_ICONWARNING);
        return Refuse(kFeldKeines, 355);
    }
    COptionTable& options = GetOptionTable();
    // Months are counted through, so a change of year is one step: December 2023 is 24288, January
    // 2024 is 24289 and passes without a question; February 2024 is 24290 and asks to close the
    // month before.
    const int lockMonth = lock.GetYear() * 12 + lock.GetMonth();
    const int dateMonth = m_e.m_datum.GetYear() * 12 + m_e.m_datum.GetMonth();
    if (options.GetFestschreiben() != 1 || lockMonth + 1 >= dateMonth)
        return true;
    // The month before the booking's month is not closed yet.
    const CDatum bis = GetVormonatsende(m_e.m_datum);
    if (!m_fragen.AskFestschreiben(bis))
        return Refuse(kFeldKeines);
    // The warning comes up only when the first call returns false, and its default button is
    // Cancel. The new closing date is stored only after both steps are passed.
    if (!m_fragen.HasNoOpenUmsaetzeUntil(bis) &&
        m_fragen.ShowMessageId(368, MB_ICONWARNING | MB_OKCANCEL | MB_DEFBUTTON2) != IDOK)
        return Refuse(kFeldKeines, 368);
    options.SetFestschreibDatum(bis);
    return true;
}

bool CEingabePruefung::CheckKonto()
{
    // Cleared before the text is read, so neither an empty text nor a refused account leaves the
    // previous number behind.
    m_e.m_gegenkonto = 0;
    if (m_e.m_kontoText.IsEmpty())
        return true;  // a booking without ledger account
    int32_t nummer = 0;
    CString name;
    SplitKontoText(m_e.m_kontoText, nummer, name);
    if (nummer > 0 && GetKontenVerzeichnis().FindIndex(nummer) >= 0) {
        m_e.m_kontoText = FormatKontoText(nummer);
        m_e.m_gegenkonto = nummer;
        return true;
    }
    // A new account gets the kind of the chosen side, 2 for expense and 1 for income. A negative
    // result ends the run without a message id.
    const int32_t created = CreateKontoAfterAsking(nummer, name, m_e.m_ausgabe ? 2 : 1, m_fragen);
    if (created < 0)
        return Refuse(kFeldKonto);
    m_e.m_gegenkonto = created;  // the text stays as typed
    return true;
}

bool CEingabePruefung::CheckUstSatz()
{
    // With VAT switched off the rate is forced to 0, so whatever the field held cannot fail the
    // range check below.
    if (GetOptionTable().GetInt(OPT_UMSATZSTEUER, 1) == 0)
        m_e.m_ustSatz = 0;
    if (m_e.m_ustSatz < 0 || m_e.m_ustSatz > 10000)
        return Tell(155, MB_ICONWARNING, kFeldUstSatz);
    return true;
}

bool CEingabePruefung::CheckDatum()
{
    const CDatum& d = m_e.m_datum;
    // Both limits are themselves allowed: 01.01.1990 and 31.12.2099 pass.
    if (d.GetStoredDay() <= 0 || d.IsBefore(CDatum(1, 1, 1990)) || d.IsAfter(CDatum(31, 12, 2099)))
        return Tell(156, MB_ICONINFORMATION, kFeldDatum);
    return true;
}

bool CEingabePruefung::CheckKassenDatum()
{
    const COptionTable& options = GetOptionTable();
    if (m_e.m_datum.IsAfter(GetToday()) && m_e.m_finanzkonto == options.GetKassenkonto() &&
        options.GetKasseFestschreibAb().IsSet())
        return Tell(502, MB_ICONINFORMATION, kFeldDatum);
    return true;
}

bool CEingabePruefung::CheckGleichesKonto()
{
    // The test for 0 lets a booking without ledger account pass even if the finance account is 0
    // too.
    if (m_e.m_gegenkonto > 0 && m_e.m_gegenkonto == m_e.m_finanzkonto)
        return Tell(157, MB_ICONWARNING, kFeldKonto);
    return true;
}

bool CEingabePruefung::CheckBeleg()
{
    // A stored booking that keeps its number is not asked about again; a new one (id 0) is looked
    // up even if the number equals the one the dialog opened with.
    if (m_e.m_belegnummer <= 0 || (m_e.m_id != 0 && m_e.m_belegnummer == m_e.m_belegnummerAlt))
        return true;
    if (m_e.m_splitRest != 0)
        return true;  // the parts of a split share their receipt number
    CDWordArray belege;
    CollectBelege(m_e.m_finanzkonto, m_e.m_datum, m_e.m_id, belege);
    bool used = false;
    for (int i = 0; i < belege.GetSize() && !used; ++i)
        used = static_cast<int32_t>(belege.GetAt(i)) == m_e.m_belegnummer;
    if (!used)
        return true;
    switch (m_fragen.AskBelegDoppelt(m_e.m_belegnummer)) {
    case CBuchungFragen::kNachfolgendeErhoehen:
        // Only the answer is noted here; no other booking is renumbered by this check.
        m_e.m_nachfolgendeErhoehen = 1;
        return true;
    case CBuchungFragen::kDoppeltVerwenden:
        return true;
    default:
        return Refuse(kFeldBeleg);
    }
}

bool CEingabePruefung::CheckNullbetrag()
{
    if (m_e.m_betrag == 0 && m_fragen.ShowMessageId(154, MB_ICONINFORMATION | MB_OKCANCEL) != IDOK)
        return Refuse(kFeldBetrag, 154);
    return true;
}

bool CEingabePruefung::CheckKontoRegeln()
{
    if (m_e.m_gegenkonto <= 0)
        return true;
    const CKontenVerzeichnis& dir = GetKontenVerzeichnis();
    const int i = dir.FindIndex(m_e.m_gegenkonto);
    if (i < 0)
        return true;
    const CKontoInfo& konto = dir.GetAt(i);

    const int32_t expected = m_e.m_ausgabe ? 2 : 1;
    // Kind 0 fits either side. Otherwise a mismatch can be confirmed: an income account (1) on the
    // expense side (expected 2) asks with message 295, the reverse with 294.
    if (konto.m_art != 0 && konto.m_art != expected) {
        const UINT id = m_e.m_ausgabe ? 295 : 294;
        if (m_fragen.ShowMessageId(id, MB_ICONQUESTION | MB_OKCANCEL) != IDOK)
            return Refuse(kFeldKeines, id);
    }
    if (konto.m_euSteuerfrei && GetUstIdFromText(m_e.m_text).IsEmpty()) {
        CString id;
        // Cancel refuses, but an empty id that was confirmed passes and leaves the text unchanged.
        // A given id goes on a line of its own behind existing text.
        if (!m_fragen.AskUstId(m_e.m_gegenkonto, id))
            return Refuse(kFeldKeines);
        if (!id.IsEmpty()) {
            if (!m_e.m_text.IsEmpty())
                m_e.m_text += "\r\n";
            m_e.m_text += "ID:" + id;
        }
    }
    if (konto.m_euUstAnderesLand) {
        if (m_e.m_euLand < 0)
            return Tell(453, MB_ICONINFORMATION, kFeldKeines);
    } else {
        // Drops a country picked earlier for another account, so that only accounts that require
        // one keep it.
        m_e.m_euLand = -1;
    }
    return true;
}

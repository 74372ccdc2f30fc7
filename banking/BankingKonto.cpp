/*
 * Keeps the settings of one bank account and runs its operations according to its kind, m_art.
 * Dialogs and bank traffic go through the CBankingKontoDialoge that the caller passes in; the code
 * here decides the order, checks the access data and acts on the result. Password and signature
 * live in a secret store, and the record carries only a reference to them, so LoadSecrets has to
 * run before they are used. For FinTS, the stored settings list is turned into a FinKontoDaten,
 * used, and written back after a successful setup.
 */
#include "banking/BankingKonto.h"

#include <random>

#include "banking/CsvMuster.h"
#include "fints/FinApi.h"
#include "fints/FinKontoDaten.h"
#include "foundation/FilePath.h"
#include "foundation/HtmlMessage.h"
#include "foundation/SecretStore.h"
#include "platform/WinUser.h"
#include "store/VarArchiv.h"

namespace {

// Entries of the FinTS settings list that the account's operations touch.
constexpr int kFinKontonummer = 1;
// Refresh fetches nothing for a FinTS account while this entry or the server is empty.
constexpr int kFinBenutzer = 3;
constexpr int kFinKundensystemId = 4;
constexpr int kFinServer = 6;
constexpr int kFinTanVerfahren = 11;
// Lies beyond what a shorter list holds, so Resynchronise checks the size before writing it.
constexpr int kFinTechnischerFehler = 19;

// A PIN shorter than this counts as not given in NeedsPin.
constexpr int kPinMindestens = 5;
// From this code on, SetupFinTsZugang shows the bank's messages to the user.
constexpr int kBankFehlerAb = 9000;

constexpr UINT kMsgPaypalZugang = 29134;
// The password slot of the stored form names the secrets' key after this.
constexpr const char* kSecretMarker = "#secret:";
// Reading, writing and deleting must use the same name; secrets already stored would not be found
// under another.
constexpr const char* kSecretService = "banking";
constexpr UINT kMsgStripeZugang = 29253;

}  // namespace

CBankingKonto::CBankingKonto() : CVarData(VT_BANKINGKONTO)
{
    CBankingKonto::Init();
}

// Also forgets the reference to the secrets and the PIN of the session, so a reused object carries
// nothing over from the account before. The stored secrets themselves are not deleted.
void CBankingKonto::Init()
{
    ClearBase();
    m_art = ART_FINTS;
    m_symbol = -1;
    m_bezeichnung.Empty();
    m_abrufDatum.Clear();
    m_abrufZeit.Clear();
    m_waehrungen.RemoveAll();
    m_salden.RemoveAll();
    m_buchungskonto = 0;
    m_paypalEmail.Empty();
    m_sandbox = 0;
    m_paypalDatei = 0;
    m_einrichtungOffen = 0;
    m_gebuehrenIgnorieren = 1;
    m_deaktiviert = 0;
    m_reserviertFlag = 0;
    m_finTsDaten.RemoveAll();
    m_csvImport.Reset();
    m_apiBenutzer.Empty();
    m_apiPasswort.Empty();
    m_apiSignatur.Empty();
    m_sessionPin.Empty();
    m_gespeichertMuster.Empty();
    m_secretRef.Empty();
    m_secretsGeladen = false;
    m_secretsGeschrieben = false;
}

// The order of the calls is the stored format for both directions. The password and signature
// slots at the end have two forms: a marker with the reference, or the values themselves from an
// older file.
void CBankingKonto::Serialize(CVarArchiv& ar)
{
    ar.ExchangeInt(m_art);
    ar.ExchangeInt(m_symbol);
    ar.ExchangeString(m_bezeichnung);
    ar.ExchangeDatum(m_abrufDatum);
    ar.ExchangeUhrzeit(m_abrufZeit);
    ar.ExchangeStringArray(m_waehrungen);
    ar.ExchangeStringArray(m_salden.m_names);
    ar.ExchangeDWordArray(m_salden.m_values);
    if (!ar.IsStoring()) {
        // Names and values go in step; a damaged record loses the surplus.
        while (m_salden.m_names.GetSize() > m_salden.m_values.GetSize())
            m_salden.m_names.RemoveAt(m_salden.m_names.GetSize() - 1);
        while (m_salden.m_values.GetSize() > m_salden.m_names.GetSize())
            m_salden.m_values.RemoveAt(m_salden.m_values.GetSize() - 1);
    }
    ar.ExchangeInt(m_buchungskonto);
    ar.ExchangeString(m_paypalEmail);
    ar.ExchangeFlags8(&m_sandbox, &m_paypalDatei, &m_einrichtungOffen, &m_gebuehrenIgnorieren, &m_deaktiviert,
                      &m_reserviertFlag);
    ar.ExchangeStringArray(m_finTsDaten);
    m_csvImport.Serialize(ar);
    // What has just been read is by definition the saved sample, the one MusterVerworfen goes back
    // to.
    if (!ar.IsStoring())
        m_gespeichertMuster = m_csvImport.m_musterDatei;
    ar.ExchangeString(m_apiBenutzer);
    // StoreSecrets comes first because it may only now create m_secretRef, which the slot below
    // has to name.
    if (ar.IsStoring()) {
        (void)StoreSecrets();
        CString ref = m_secretRef.IsEmpty() ? CString() : kSecretMarker + m_secretRef;
        CString none;
        ar.ExchangeScrambledString(ref);
        // The signature's slot is written empty but not left out, so that the layout stays the
        // same for both forms.
        ar.ExchangeScrambledString(none);
        return;
    }
    CString slot, signatur;
    ar.ExchangeScrambledString(slot);
    ar.ExchangeScrambledString(signatur);
    // Only the reference is taken over; the secrets are fetched when LoadSecrets is called, so
    // reading records does not touch the store.
    if (slot.Left(int(strlen(kSecretMarker))) == kSecretMarker) {
        m_secretRef = slot.Mid(int(strlen(kSecretMarker)));
        m_apiPasswort.Empty();
        m_apiSignatur.Empty();
        m_secretsGeladen = false;
        m_secretsGeschrieben = false;
    } else {
        // A file of an older version keeps them here: the next save moves them.
        m_secretRef.Empty();
        m_apiPasswort = slot;
        m_apiSignatur = signatur;
        // Marks the old values as present, so that StoreSecrets gives them a reference and writes
        // them at the next save.
        m_secretsGeladen = !slot.IsEmpty() || !signatur.IsEmpty();
        m_secretsGeschrieben = false;
    }
}

// Writes password and signature together. Whoever changes just one of them has to call LoadSecrets
// first, or the other is written as it stands in memory, which is empty.
bool CBankingKonto::StoreSecrets()
{
    if (!m_secretsGeladen && m_apiPasswort.IsEmpty() && m_apiSignatur.IsEmpty())
        return true;   // not read, not changed: the store keeps them
    // An account without secrets gets no reference, and its slot in the record stays empty.
    if (m_secretRef.IsEmpty()) {
        if (m_apiPasswort.IsEmpty() && m_apiSignatur.IsEmpty())
            return true;
        // Four numbers of eight hexadecimal digits make a name of 32 characters, so that accounts
        // do not share an entry.
        std::random_device random;
        for (int i = 0; i < 4; ++i)
            m_secretRef.AppendFormat("%08x", unsigned(random()));
    }
    m_secretsGeladen = true;
    if (m_secretsGeschrieben && m_geschriebenPasswort == m_apiPasswort && m_geschriebenSignatur == m_apiSignatur)
        return true;   // a record is serialised several times while it is fitted
    // The signature is not tried once the password has failed. The mark then stays false, and the
    // next call writes both again despite equal copies.
    const bool ok = WriteSecret(kSecretService, m_secretRef + "/passwort", m_apiPasswort) &&
                    WriteSecret(kSecretService, m_secretRef + "/signatur", m_apiSignatur);
    m_secretsGeschrieben = ok;
    m_geschriebenPasswort = m_apiPasswort;
    m_geschriebenSignatur = m_apiSignatur;
    return ok;
}

// Reads the store at most once per loaded record, so later calls do not overwrite edited values.
// The answer says whether the access data is complete: PayPal needs the signature too, the other
// kinds only the password.
bool CBankingKonto::LoadSecrets()
{
    if (!m_secretsGeladen && !m_secretRef.IsEmpty()) {
        m_apiPasswort = ReadSecret(kSecretService, m_secretRef + "/passwort");
        m_apiSignatur = ReadSecret(kSecretService, m_secretRef + "/signatur");
        m_secretsGeladen = true;
        // The values come from the store, so a save without changes has nothing to write.
        m_secretsGeschrieben = true;
        m_geschriebenPasswort = m_apiPasswort;
        m_geschriebenSignatur = m_apiSignatur;
    }
    return !m_apiPasswort.IsEmpty() && (m_art != ART_PAYPAL || !m_apiSignatur.IsEmpty());
}

// Removes the stored entries but keeps the reference and the values in memory. Clearing the mark
// makes a later StoreSecrets write them again under the same name.
void CBankingKonto::DeleteSecrets()
{
    if (m_secretRef.IsEmpty())
        return;
    DeleteSecret(kSecretService, m_secretRef + "/passwort");
    DeleteSecret(kSecretService, m_secretRef + "/signatur");
    m_secretsGeschrieben = false;
}

// Deletes the copy being replaced only if it was never saved. With A saved, choosing B and then C
// removes B; A stays, because MusterVerworfen may still return to it.
void CBankingKonto::SetMusterDatei(const CString& name)
{
    const CString vorher = m_csvImport.m_musterDatei;
    m_csvImport.m_musterDatei = name;
    if (vorher != name && vorher != m_gespeichertMuster)
        (void)RemoveMusterKopie(vorher);
}

// Belongs after the record has been saved: from then on the current copy is the one to return to.
void CBankingKonto::MusterGespeichert()
{
    // The copy stored before stays: another data file may name it.
    m_gespeichertMuster = m_csvImport.m_musterDatei;
}

// Undoes SetMusterDatei: the unsaved copy is deleted and the saved name put back. The test guards
// the saved copy from being deleted when nothing has changed.
void CBankingKonto::MusterVerworfen()
{
    if (m_csvImport.m_musterDatei == m_gespeichertMuster)
        return;
    (void)RemoveMusterKopie(m_csvImport.m_musterDatei);
    m_csvImport.m_musterDatei = m_gespeichertMuster;
}

// Currencies that differ only in case count as one, and an empty name is ignored.
void CBankingKonto::AddWaehrung(const CString& waehrung)
{
    if (!waehrung.IsEmpty() && FindStringNoCase(m_waehrungen, waehrung) < 0)
        m_waehrungen.Add(waehrung);
}

// Leaves saldo untouched when the currency has no balance, so the result must be checked.
bool CBankingKonto::GetSaldo(const char* waehrung, int32_t& saldo) const
{
    const int i = m_salden.FindName(waehrung);
    if (i < 0)
        return false;
    saldo = m_salden.GetValueAt(i);
    return true;
}

// An index outside the list gives an empty string, so callers need no size check and treat a short
// list like an empty entry.
CString CBankingKonto::GetFinTsEntry(int i) const
{
    return i >= 0 && i < m_finTsDaten.GetSize() ? m_finTsDaten.GetAt(i) : CString();
}

CString CBankingKonto::GetQuelleText() const
{
    switch (m_art) {
    case ART_FINTS: return IsFinTsEingerichtet() ? GetFinTsEntry(kFinKontonummer) : CString();
    case ART_PAYPAL: return m_paypalEmail;
    case ART_STRIPE: return "Stripe";
    // A statement file names no account: the file last imported says where
    // the transactions come from (the sample's stored copy means nothing to
    // the user).
    default: return GetFileNamePart(m_csvImport.m_importDatei);
    }
}

// --- operations by kind --------------------------------------------------------

bool CBankingKonto::EditSettings(CBankingKontoDialoge& ui)
{
    // Loaded before the dialog opens: otherwise a change to one secret would be saved along with
    // an empty other one.
    LoadSecrets();
    switch (m_art) {
    case ART_FINTS: return ui.EditFinTs(*this);
    case ART_PAYPAL: return ui.EditPaypal(*this);
    case ART_CSV: return ui.EditCsv(*this);
    case ART_MT940: return ui.EditMt940(*this);
    case ART_STRIPE: return ui.EditStripe(*this);
    default: return false;
    }
}

// A setup still pending is done first. If it is cancelled, the mark stays and the next import asks
// again.
bool CBankingKonto::ImportFile(CBankingKontoDialoge& ui)
{
    if (m_einrichtungOffen) {
        if (!EditSettings(ui))
            return false;
        m_einrichtungOffen = 0;
    }
    return ui.RunImport(*this);
}

// True also means that there was nothing to fetch. Accounts fed from files are imported; for the
// others the access data is checked before RunBanking is called.
bool CBankingKonto::Refresh(CBankingKontoDialoge& ui)
{
    if (IsDateiKonto())
        return ImportFile(ui);
    if (m_art == ART_FINTS) {
        // An account without access data has nothing to fetch.
        if (GetFinTsEntry(kFinBenutzer).IsEmpty() || GetFinTsEntry(kFinServer).IsEmpty())
            return true;
        if (!ui.AskPin(*this))
            return false;
    } else if (m_art == ART_PAYPAL || m_art == ART_STRIPE) {
        LoadSecrets();
        if (!ui.AskPin(*this))
            return false;
        // PayPal needs user, password and signature, while Stripe is checked for m_apiPasswort
        // alone.
        if (m_art == ART_PAYPAL && (m_apiBenutzer.IsEmpty() || m_apiPasswort.IsEmpty() || m_apiSignatur.IsEmpty())) {
            ShowHtmlMessageId(kMsgPaypalZugang, MB_ICONWARNING);
            return false;
        }
        if (m_art == ART_STRIPE && m_apiPasswort.IsEmpty()) {
            ShowHtmlMessageId(kMsgStripeZugang, MB_ICONWARNING);
            return false;
        }
    } else {
        return false;
    }
    // Failure comes in two forms: RunBanking returning false ends here without a message, while a
    // positive code is shown together with its text.
    int fehlerCode = 0;
    CString fehlerText;
    if (!ui.RunBanking(*this, false, fehlerCode, fehlerText))
        return false;
    if (fehlerCode > 0) {
        ui.ShowBankingError(*this, fehlerCode, fehlerText);
        return false;
    }
    m_sessionPin.Empty();
    return true;
}

// Kinds other than FinTS have nothing to synchronise and report success at once.
bool CBankingKonto::Resynchronise(CBankingKontoDialoge& ui)
{
    if (m_art != ART_FINTS)
        return true;
    if (!ui.AskPin(*this))
        return false;
    if (!IsFinTsEingerichtet())
        return false;
    // Empties the id that IsSynchronised looks for, before the run is started with true as its
    // second argument; Refresh passes false there.
    m_finTsDaten.SetAt(kFinKundensystemId, "");
    m_finTsDaten.SetAt(kFinTanVerfahren, "999");
    if (m_finTsDaten.GetSize() > kFinTechnischerFehler)
        m_finTsDaten.SetAt(kFinTechnischerFehler, "0");
    // A synchronisation the bank refused is shown as such, never reported
    // as done.
    int fehlerCode = 0;
    CString fehlerText;
    if (!ui.RunBanking(*this, true, fehlerCode, fehlerText))
        return false;
    if (fehlerCode > 0) {
        ui.ShowBankingError(*this, fehlerCode, fehlerText);
        return false;
    }
    m_sessionPin.Empty();
    return true;
}

// --- FinTS access ------------------------------------------------------------------

bool CBankingKonto::LoadFinKontoDaten(FinKontoDaten& daten) const
{
    // Starts from a reset object, and a list with too few entries is refused before LoadFromList
    // sees it.
    daten.Reset();
    if (m_finTsDaten.GetSize() < kFinTsMinEntries || !daten.LoadFromList(m_finTsDaten))
        return false;
    daten.m_kontoName = m_bezeichnung;
    if (m_abrufDatum.IsSet() && m_abrufDatum.IsValid())
        daten.m_umsatzVon = m_abrufDatum;   // a new account starts at the default
    // The PIN typed in for this session travels in a field of its own, apart from m_pin.
    daten.m_eingabePin = m_sessionPin;
    return true;
}

bool CBankingKonto::IsSynchronised() const
{
    if (m_art != ART_FINTS)
        return true;
    FinKontoDaten daten;
    if (!LoadFinKontoDaten(daten))
        return false;
    const CString& id = daten.GetKundensystemId();
    // "0" stands for no id as much as an empty string does.
    return !id.IsEmpty() && id != "0";
}

// A PIN from any of the three places will do if it has at least five characters. m_sessionPin is
// tested by itself because LoadFinKontoDaten returns before copying it when the account is not set
// up.
bool CBankingKonto::NeedsPin() const
{
    if (m_art != ART_FINTS)
        return false;
    FinKontoDaten daten;
    LoadFinKontoDaten(daten);   // an account not set up has no stored PIN
    return daten.m_pin.GetLength() < kPinMindestens && daten.m_eingabePin.GetLength() < kPinMindestens
           && m_sessionPin.GetLength() < kPinMindestens;
}

// Asks only when no usable PIN is at hand; false means that the question was not answered with
// success.
bool CBankingKonto::AskPin(CBankingKontoDialoge& ui)
{
    return !NeedsPin() || ui.AskPin(*this);
}

// Works on a copy of the settings, so a failed setup leaves m_finTsDaten as it was. The list is
// changed in memory only; saving the record is up to the caller.
bool CBankingKonto::SetupFinTsZugang(CBankingKontoDialoge& ui)
{
    if (m_art != ART_FINTS)
        return true;
    if (!AskPin(ui))
        return false;
    FinKontoDaten daten;
    if (!LoadFinKontoDaten(daten))
        return false;
    std::unique_ptr<CFinApi> api = ui.CreateFinApi();
    if (!api)
        return false;
    if (api->SetupZugang(daten)) {
        daten.m_pin.Empty();   // the PIN is never stored
        daten.SaveToList(m_finTsDaten);
        return true;
    }
    if (daten.m_meldungen.GetSize() > 0) {
        // Only the first message decides. atoi reads its leading digits and gives 0 for a text
        // without any, so such a message is not shown.
        const int code = atoi(daten.m_meldungen.GetAt(0));
        if (code >= kBankFehlerAb)
            ui.ShowBankingError(*this, code, JoinStrings(daten.m_meldungen, "<br>", true));
    }
    return false;
}

// The default offers no FinTS access, and SetupFinTsZugang then returns false; a derived class has
// to override it.
std::unique_ptr<CFinApi> CBankingKontoDialoge::CreateFinApi() { return nullptr; }

// ausserId leaves out the account being edited, which would otherwise collide with itself. Numbers
// of 0 or below mean none assigned and are never taken.
bool IsBuchungskontoVergeben(int32_t buchungskonto, DWORD ausserId, CString* bezeichnung)
{
    if (buchungskonto <= 0)
        return false;
    CBankingKonto konto;
    while (konto.ReadNext()) {
        if (konto.GetId() == ausserId || konto.m_buchungskonto != buchungskonto)
            continue;
        // The loop is left before ReadNext has run to its end, so the iteration has to be closed
        // here.
        konto.EndIteration();
        // The name is optional for the caller and is set only when a match was found.
        if (bezeichnung)
            *bezeichnung = konto.m_bezeichnung;
        return true;
    }
    return false;
}

// Collects the assigned numbers in one pass, for callers that would otherwise ask
// IsBuchungskontoVergeben for one number after another. Accounts sharing a number give one entry,
// and those without a number give none.
std::set<int32_t> GetVergebeneBuchungskonten(DWORD ausserId)
{
    std::set<int32_t> vergeben;
    CBankingKonto konto;
    while (konto.ReadNext())
        if (konto.GetId() != ausserId && konto.m_buchungskonto > 0)
            vergeben.insert(konto.m_buchungskonto);
    return vergeben;
}

#pragma once
// CBankingKonto: a stored bank account (record type 101) from which
// transactions are fetched or imported: FinTS, PayPal (online or from
// export files), CSV or MT940 statement files, or Stripe. It holds the
// ledger account that books it, the point where the next fetch starts, the
// currencies and balances seen, and the access settings of every kind side
// by side; only those of its own kind are used. Its transactions are
// CBankingItem records that name it by record id.
//
// The operations that open dialogs (settings, import, banking run) go
// through CBankingKontoDialoge, which the user interface installs.
#include <cstdint>
#include <memory>
#include <set>

#include "banking/CsvImportDef.h"
#include "foundation/Datum.h"
#include "foundation/MyArrays.h"
#include "foundation/Uhrzeit.h"
#include "platform/Arrays.h"
#include "platform/CString.h"
#include "store/VarData.h"

class CBankingKontoDialoge;
class CFinApi;
class FinKontoDaten;

class CBankingKonto : public CVarData {
public:
    /// Kinds of bank account; also the Quelle of their transactions.
    enum Art { ART_FINTS = 0, ART_PAYPAL = 1, ART_CSV = 2, ART_MT940 = 3, ART_STRIPE = 4 };
    /// FinTsDaten holds at least this many texts once the account is set up.
    static constexpr int kFinTsMinEntries = 18;

    CBankingKonto();

    /// Every member to its default; the session PIN is cleared.
    void Init() override;
    /// The members in their stored order. The session PIN is never stored;
    /// the API password and signature (the Stripe key) live in the user's
    /// secret store: the record keeps only the reference to them. Storing
    /// writes secrets held in memory to the secret store; an older record
    /// that still holds them loses them on its next save.
    void Serialize(CVarArchiv& ar) override;

    // --- secrets ----------------------------------------------------------------
    /// Reads API password and signature from the secret store unless they
    /// are in memory already. True when both are known afterwards.
    bool LoadSecrets();
    /// Removes this account's secrets from the secret store.
    void DeleteSecrets();
    /// The secret store's key of this account's secrets; "" while none.
    CString GetSecretRef() const { return m_secretRef; }

    CString GetBezeichnung() const { return m_bezeichnung; }
    void SetBezeichnung(const CString& b) { m_bezeichnung = b; }
    CString GetSessionPin() const { return m_sessionPin; }
    void SetSessionPin(const CString& pin) { m_sessionPin = pin; }
    /// The Quelle of this account's transactions (PayPal files count as PayPal).
    int GetQuelle() const { return m_art; }

    /// Appends \p waehrung unless the list holds it (ignoring case) or it
    /// is empty.
    void AddWaehrung(const CString& waehrung);
    /// Balance of \p waehrung; false when none is known.
    bool GetSaldo(const char* waehrung, int32_t& saldo) const;

    // --- operations by kind ---------------------------------------------------
    /// The settings dialog of the account's kind; true when confirmed. An
    /// unknown kind gives false without a dialog.
    bool EditSettings(CBankingKontoDialoge& ui);
    /// The statement file import; a pending set-up runs the settings first
    /// (cancelled: false, nothing imported). True when the import ended OK.
    bool ImportFile(CBankingKontoDialoge& ui);
    /// Fetches new transactions: a file import for file accounts, else the
    /// banking run. True on success and when there was nothing to do.
    bool Refresh(CBankingKontoDialoge& ui);
    /// Whether a Refresh that gives false leaves the record as it was: that
    /// of a file account without a pending set-up, whose failed or refused
    /// import changes nothing. Its caller need not store it again (which
    /// would rewrite its scrambled fields and so the data file).
    bool KeepsRecordWhenRefreshFails() const { return IsDateiKonto() && !m_einrichtungOffen; }
    /// Fed from statement files (CSV, MT940 or PayPal exports), not fetched.
    bool IsDateiKonto() const
    {
        return (m_art == ART_PAYPAL && m_paypalDatei) || m_art == ART_CSV || m_art == ART_MT940;
    }
    /// A new FinTS synchronisation (customer system id and TAN procedure
    /// cleared); a refusal of the bank is shown in the banking error dialog
    /// and gives false. Other kinds: true at once.
    bool Resynchronise(CBankingKontoDialoge& ui);
    /// Where the transactions come from, for the account lists: the account
    /// number (FinTS), the e-mail address (PayPal), "Stripe", or the name of
    /// the statement file last imported ("" before the first import).
    CString GetQuelleText() const;

    /// Entry \p i of FinTsDaten; "" when the list is shorter.
    CString GetFinTsEntry(int i) const;
    bool IsFinTsEingerichtet() const { return m_finTsDaten.GetSize() >= kFinTsMinEntries; }

    // --- FinTS access -----------------------------------------------------------
    /// The FinTS settings of the record, with the account's name, the
    /// fetch-from date and the session PIN. False (\p daten reset) when the
    /// account is not set up.
    bool LoadFinKontoDaten(FinKontoDaten& daten) const;
    /// A FinTS account whose settings load and hold a customer system id
    /// other than "" and "0"; every other kind counts as synchronised.
    bool IsSynchronised() const;
    /// True when a FinTS command would need the PIN asked: none of the
    /// stored PIN, the settings' session PIN and the session PIN has five
    /// characters. False for every other kind.
    bool NeedsPin() const;
    /// Makes sure the PIN is known for the current command (the PIN dialog
    /// when needed); false when the user cancelled.
    bool AskPin(CBankingKontoDialoge& ui);
    /// The FinTS access set-up of the set-up dialog: PIN, then the bank's TAN
    /// procedures offered anew. On success the settings are written back
    /// into FinTsDaten; a refusal of the bank (9000 and above) is shown in
    /// the banking error dialog. Other kinds: true at once.
    bool SetupFinTsZugang(CBankingKontoDialoge& ui);

    // --- the sample copy of a CSV account -----------------------------------------
    /// Takes \p name, a copy its set-up has just written, as the account's
    /// sample copy; one an earlier set-up wrote for it since it was stored,
    /// which nothing stored names, goes.
    void SetMusterDatei(const CString& name);
    /// After this record was stored: the copy it names now is its stored
    /// one. The copy it named before stays (CsvMuster.h): another data file
    /// may name it.
    void MusterGespeichert();
    /// This record is not stored after all: removes the copy its set-up
    /// wrote for it, which nothing stored names, and names the stored one
    /// again.
    void MusterVerworfen();

    // Stored fields, in the order of the stored form.
    int32_t m_art = ART_FINTS;
    int32_t m_symbol = -1;          // symbol image index; -1 none
    CString m_bezeichnung;
    CDatum m_abrufDatum;            // where the next fetch starts
    CUhrzeit m_abrufZeit;           // its time of day (PayPal, Stripe)
    CStringArray m_waehrungen;      // currencies seen in the transactions
    CNameValueList m_salden;        // last balance per currency
    int32_t m_buchungskonto = 0;    // number of the ledger account that books it; 0 none
    CString m_paypalEmail;
    BOOL m_sandbox = 0;             // flag bit 0: PayPal sandbox endpoint
    BOOL m_paypalDatei = 0;         // bit 1: PayPal fed from export files
    BOOL m_einrichtungOffen = 0;    // bit 2: settings dialog before the next import
    BOOL m_gebuehrenIgnorieren = 1; // bit 3: PayPal fees not taken over
    BOOL m_deaktiviert = 0;         // bit 4: not fetched any more
    BOOL m_reserviertFlag = 0;      // bit 5: kept as read
    CStringArray m_finTsDaten;      // the FinTS settings as texts (opaque here)
    CsvImportDef m_csvImport;
    CString m_apiBenutzer;          // PayPal API user
    CString m_apiPasswort;          // PayPal API password, or the Stripe secret key
    CString m_apiSignatur;          // PayPal API signature

private:
    /// Writes the secrets held in memory to the secret store.
    bool StoreSecrets();

    CString m_sessionPin;           // the PIN of the current command; never stored
    CString m_gespeichertMuster;    // the sample copy the stored record names
    CString m_secretRef;            // key of the secrets in the secret store
    bool m_secretsGeladen = false;  // m_apiPasswort/m_apiSignatur hold the stored secrets
    bool m_secretsGeschrieben = false;  // the store holds the two below
    CString m_geschriebenPasswort;
    CString m_geschriebenSignatur;
};

/// Every bank account needs a ledger account of its own: true when a
/// stored bank account other than the one with record id \p ausserId books
/// with \p buchungskonto; its name then goes to \p bezeichnung.
bool IsBuchungskontoVergeben(int32_t buchungskonto, DWORD ausserId, CString* bezeichnung = nullptr);
/// The ledger accounts (above 0) that the stored bank accounts other than
/// the one with record id \p ausserId book with, read in one pass.
std::set<int32_t> GetVergebeneBuchungskonten(DWORD ausserId);

/// The dialogs that a bank account's operations open, installed by the user
/// interface (tests script them).
class CBankingKontoDialoge {
public:
    virtual ~CBankingKontoDialoge() = default;
    /// The settings dialog of kind FinTS, PayPal, CSV, MT940 or Stripe;
    /// true when confirmed (the account then holds the new settings).
    virtual bool EditFinTs(CBankingKonto& konto) = 0;
    virtual bool EditPaypal(CBankingKonto& konto) = 0;
    virtual bool EditCsv(CBankingKonto& konto) = 0;
    virtual bool EditMt940(CBankingKonto& konto) = 0;
    virtual bool EditStripe(CBankingKonto& konto) = 0;
    /// The statement import dialog for \p konto; true when it ended with OK.
    virtual bool RunImport(CBankingKonto& konto) = 0;
    /// Makes sure the session PIN is known (FinTS); false when cancelled.
    virtual bool AskPin(CBankingKonto& konto) = 0;
    /// A FinTS client whose questions (TAN, procedure, medium) the user
    /// answers in dialogs on this thread; null where there is none.
    virtual std::unique_ptr<CFinApi> CreateFinApi();
    /// The banking run. False when it did not end with OK; otherwise true
    /// with its error code (0 or less: none) and text.
    virtual bool RunBanking(CBankingKonto& konto, bool nurSynchronisieren, int& fehlerCode,
                            CString& fehlerText) = 0;
    /// The banking error dialog with the account's name, code and text.
    virtual void ShowBankingError(const CBankingKonto& konto, int fehlerCode, const CString& fehlerText) = 0;
};

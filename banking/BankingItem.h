#pragma once
// CBankingItem: one stored bank transaction (record type 102), as fetched
// from a bank, PayPal or Stripe or imported from a statement file. It keeps
// the data as delivered, the state of its processing (new, booked, the rule
// that recognised it, the booking note) and, once its purpose text has been
// split at the SEPA keys, the SEPA fields.
#include <cstdint>

#include "foundation/Datum.h"
#include "foundation/Uhrzeit.h"
#include "platform/CString.h"
#include "store/VarData.h"

class CBankingItem : public CVarData {
public:
    /// Where a transaction came from: the kind of its bank account.
    enum Quelle { QUELLE_FINTS = 0, QUELLE_PAYPAL = 1, QUELLE_CSV = 2, QUELLE_MT940 = 3, QUELLE_STRIPE = 4 };
    /// Bits of the flag word that carry a meaning.
    enum Flag {
        FLAG_NEU = 0,           // delivered by the latest fetch or import of its account
        // A fetch or import writes in steps; these two say, after it was
        // killed between them, which marks the next one keeps. Both are
        // cleared when it ends (see CNeuMarken).
        FLAG_UNGEMELDET = 1,    // stored by a run that has not ended: not shown to the user yet
        FLAG_NEU_VORHER = 2,    // new from the run before: the mark goes when the running one ends
        // FinTS: dated by its value date, as the statement named no booking
        // date; the day the bank booked it is noted beside (GetBuchungstag).
        FLAG_VALUTA = 3,
        FLAG_ROHVERGLEICH = 4,  // purpose and name compared verbatim by the online duplicate check
        FLAG_GEBUCHT = 5,       // booked
        FLAG_SEPAGEPARST = 8,   // the SEPA members are valid
        FLAG_WIDERSPRUCH = 9,   // returned direct debit: objection
        FLAG_KONTOFEHLER = 10,  // returned direct debit: account closed or wrong
    };
    /// The bits of the flag word that hold the day a FinTS turnover dated by
    /// its value date was booked (SetBuchungstag), lowest first: bits no
    /// version before used, so that 0 there means "not noted".
    static constexpr int kBuchungstagBits[7] = {6, 7, 11, 12, 13, 14, 15};

    /// The reading marks (m_lesart): which readings of statements and
    /// files stored a transaction. One stored by this version's (kLesart)
    /// is compared exactly; one of an earlier mark also as the readings of
    /// its version read its line. Mark 0: a version before the marks (the
    /// field was reserved and kept as read then, as earlier versions still
    /// keep it), any of whose readings may differ. kLesartCamtLatin1: a
    /// version that read a camt report declared ISO-8859-15 as
    /// Windows-1252, which differs in that alone. kLesartZweckJson: a
    /// version that read a camt purpose line holding elements
    /// ("Miete<Br/>Januar") as the JSON text of those elements, as every
    /// version before it did, which differs in that alone.
    static constexpr int32_t kLesartCamtLatin1 = 1;
    static constexpr int32_t kLesartZweckJson = 2;
    static constexpr int32_t kLesart = 3;

    CBankingItem();

    void Init() override;
    /// The SEPA members are written and read only while SepaGeparst is set.
    void Serialize(CVarArchiv& ar) override;

    // --- flags ----------------------------------------------------------------
    bool GetFlag(int bit) const { return bit >= 0 && bit < 16 && m_flags[bit] != 0; }
    void SetFlag(int bit, bool on) { if (bit >= 0 && bit < 16) m_flags[bit] = on ? 1 : 0; }
    bool IsNeu() const { return GetFlag(FLAG_NEU); }
    void SetNeu(bool on) { SetFlag(FLAG_NEU, on); }
    bool IsGebucht() const { return GetFlag(FLAG_GEBUCHT); }
    void SetGebucht(bool on) { SetFlag(FLAG_GEBUCHT, on); }
    bool IsSepaGeparst() const { return GetFlag(FLAG_SEPAGEPARST); }
    bool IsWiderspruch() const { return GetFlag(FLAG_WIDERSPRUCH); }
    bool IsKontoFehler() const { return GetFlag(FLAG_KONTOFEHLER); }
    /// Stored by a reading of a mark below \p lesart, whose reading of its
    /// line may differ; by default by a version before the marks.
    bool IsFruehereLesart(int32_t lesart = kLesartCamtLatin1) const { return m_lesart < lesart; }

    // --- the day a turnover dated by its value date was booked ------------------
    /// What is noted of it: nothing (a transaction not dated by its value
    /// date, or stored before the day was noted), that the day is not known,
    /// or the day.
    enum class Buchungstag { Ohne, Unbekannt, Bekannt };
    /// The most days the noted day may lie after m_datum, and before it.
    static constexpr int kBuchungstagNach = 62;
    static constexpr int kBuchungstagVor = 63;
    /// FinTS, dated by its value date (FLAG_VALUTA, which this sets): notes
    /// \p tag, the day its statement says the bank booked it, as days from
    /// m_datum; an unset \p tag notes that the day is not known. A day
    /// further after m_datum than kBuchungstagNach is noted as that many,
    /// one further before than kBuchungstagVor as not known: noted so, the
    /// turnover counts as sent again by fewer fetches, never by more.
    void SetBuchungstag(const CDatum& tag);
    /// Clears FLAG_VALUTA and what SetBuchungstag noted.
    void ClearBuchungstag();
    /// What SetBuchungstag noted; \p tag gets the day where it is Bekannt.
    Buchungstag GetBuchungstag(CDatum& tag) const;

    // --- accessors --------------------------------------------------------------
    CDatum GetDatum() const { return m_datum; }
    CString GetWaehrung() const { return m_waehrung; }
    void SetWaehrung(const CString& w) { m_waehrung = w; }
    CString GetVerwendung() const { return m_verwendung; }
    void SetVerwendung(const CString& v) { m_verwendung = v; }
    CString GetName() const { return m_name; }
    void SetName(const CString& n) { m_name = n; }
    void SetBank(const CString& b) { m_bank = b; }
    CString GetBuchungstext() const { return m_buchungstext; }
    void SetBuchungstext(const CString& t) { m_buchungstext = t; }
    CString GetSepaVerwendung() const { return m_sepaVerwendung; }
    CString GetCredId() const { return m_credId; }
    CString GetKundenId() const { return m_kundenId; }
    CString GetGebuchtAuf() const { return m_gebuchtAuf; }
    void SetGebuchtAuf(const CString& g) { m_gebuchtAuf = g; }

    // --- SEPA fields ------------------------------------------------------------
    /// Splits Verwendung at its SEPA keys ("EREF+", "SVWZ+" ...) into the
    /// SEPA members, the fee split and the return flags; fills Kontonummer
    /// and Bank from "IBAN+" and "BIC+" when they are empty. Without an
    /// "SVWZ+" line only the SEPA members are cleared. Never fails.
    void ParseSepaFields();
    /// SepaGeparst is set and the SEPA purpose is not empty.
    bool HasSepaVerwendung() const;
    /// The purpose holds "SVWZ+" (or "svwz+") but has not been split yet.
    bool NeedsSepaParse() const;

    // Stored fields, in the order of the stored form.
    int32_t m_quelle = QUELLE_FINTS;
    int32_t m_kontoId = 0;          // record id of the CBankingKonto
    CDatum m_datum;                 // booking date
    CUhrzeit m_uhrzeit;             // PayPal and Stripe only
    int32_t m_betrag = 0;           // hundredths; negative for money going out
    int32_t m_gebuehr = 0;          // fee in hundredths (PayPal, Stripe)
    CString m_waehrung;
    int32_t m_buchungsschluessel = 0;
    CString m_verwendung;           // lines separated by CR LF
    CString m_name;                 // payer or payee
    CString m_kontonummer;          // IBAN, account number or PayPal address
    CString m_bank;                 // BIC or bank code
    CString m_buchungstext;
    CString m_zusatztext;           // only converted older files fill it
    int m_flags[16] = {};           // flags without meaning are kept as read
    int32_t m_regelId = 0;          // the rule that recognised it; 0 none
    int32_t m_lesart = 0;           // the reading that stored it: kLesart, 0 for an earlier version's
    CString m_gebuchtAuf;           // the booked accounts, "1200,4400"
    int32_t m_gebuchterBetrag = 0;  // booked so far by hand or collectively
    CString m_sepaVerwendung;       // the SEPA block: only while SepaGeparst
    CString m_credId;
    CString m_kundenId;
    CString m_endToEndId;
    int32_t m_oamt = 0;             // the payment without the fee
    int32_t m_coam = 0;             // the fee part of the amount

private:
    void ClearSepa();
};

/// The stored line form of a delivered purpose or name: runs of blanks
/// become one blank, CR is dropped, each line is trimmed, empty lines are
/// dropped and the lines are joined by CR LF.
CString NormalizePurposeText(const char* text);
/// The fee written after \p keyword in \p text ("Fremdentgelte 3,50 EUR"
/// gives 350); 0 when there is none.
int32_t ParseFeeFromText(const char* keyword, const char* text);
/// True when \p text contains one of the \p count keywords, ignoring case.
bool ContainsAnyNoCase(const char* text, const char* const* keywords, int count);

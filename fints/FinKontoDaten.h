#pragma once
// FinKontoDaten: the FinTS access settings of one bank account: the bank's
// server, the user's identifiers and PIN, what earlier dialogs taught the
// client (customer system id, parameter versions, SEPA data, TAN procedure
// and medium) and the results of the last fetch. The bank-account record
// keeps it as a list of 30 texts; the PIN is stored only enciphered.
#include <cstdint>

#include "foundation/Datum.h"
#include "platform/Arrays.h"
#include "platform/CString.h"

class FinKontoDaten {
public:
    /// The defaults; the fetch-from date is the first of the current month.
    FinKontoDaten();

    /// Every field to its default, both lists emptied.
    void Reset();
    /// Reset, then the list form; false (defaults kept) for fewer than 18
    /// entries. Entries the list does not have keep their defaults.
    bool LoadFromList(const CStringArray& list);
    /// The 30 entries of the list form; the PIN only enciphered. True.
    bool SaveToList(CStringArray& list) const;
    /// Copy through the list form, plus the typed-in PIN and the fetch-from
    /// date; messages, further accounts and the flags are not copied.
    void CopyFrom(const FinKontoDaten& other);
    /// The checks before every job. Shortens and cleans the account name.
    bool IsValid();

    const CString& GetKundensystemId() const { return m_kundensystemId; }
    /// The first day a statement request asks for; no date where it asks
    /// for none and the bank sends what it keeps.
    CDatum GetUmsatzAb() const;
    const CString& GetWaehrung() const { return m_waehrung; }
    /// The chosen procedure's display name; null gives an empty name.
    void SetTanVerfahrenName(const char* name) { m_tanVerfahrenName = name ? name : ""; }
    /// The PIN for a job: the stored one, else the one typed in.
    const CString& GetPin() const { return m_pin.IsEmpty() ? m_eingabePin : m_pin; }
    /// The account name, or the IBAN when the name is empty.
    CString GetAnzeigeName() const { return m_kontoName.IsEmpty() ? m_iban : m_kontoName; }

    CString m_bankleitzahl;          // 0: eight-digit bank code
    CString m_kontonummer;           // 1: up to ten digits
    CString m_kundenId;              // 2: customer id; the user id stands in when empty
    CString m_benutzerkennung;       // 3: user id
    CString m_kundensystemId;        // 4: assigned by the bank; empty or "0" while none
    CString m_pin;                   // 5 and 23: the stored PIN (in memory in the clear)
    CString m_serverUrl;             // 6: the bank's PIN/TAN server
    CString m_kontoName;             // 7: display name
    CString m_iban;                  // 8
    CString m_bic;                   // 9
    int32_t m_hbciVersion = 220;     // 10: 220 or 300
    int32_t m_tanVerfahren = 999;    // 11: security function code; 999 one-step
    int32_t m_einstellung12 = 5;     // 12: kept and stored
    int32_t m_einstellung13 = 5;     // 13: kept and stored
    int32_t m_bpdVersion = 0;        // 14
    int32_t m_updVersion = 0;        // 15
    CDatum m_umsatzVon;              // 16: first day asked for
    int32_t m_saldo = 0;             // 17: balance of the last fetch, hundredths
    CString m_waehrung;              // 18
    int32_t m_ohneSaldo = 0;         // 19: 1: no balance query, the statement's balance counts
    int32_t m_sepaStatus = 0;        // 20: 0 not fetched, 1 taken over, 2 none reported
    CString m_tanMedium;             // 21
    CString m_tanVerfahrenName;      // 22
    int32_t m_psd2 = 1;              // 24: jobs go with an HKTAN
    CString m_tanVerfahrenId;        // 25
    int32_t m_tanVerfahrenVersion = 0; // 26: HKTAN version; 0 counts as 6
    CString m_tanVerfahrenZka;       // 27
    int32_t m_einstellung28 = 1;     // 28: kept and stored
    CString m_umsatzFormat{"camt"};  // 29: "camt" or "940"

    CString m_eingabePin;            // typed in for this run; never stored
    CStringArray m_meldungen;        // "code,text" of the last reply and the client's errors
    CStringArray m_weitereKonten;    // further account numbers of the same access
    int32_t m_geaendert = 0;         // a new system id or procedure: start a fresh dialog
    int32_t m_verfahrenWaehlen = 0;  // ask for the procedure even when only one is offered
};

/// Reduces \p text to the FinTS character set (upper case, no syntax
/// characters, umlauts as Ä, Ö, Ü, trimmed). Always true.
bool NormalizeFinText(CString& text);
/// One character of NormalizeFinText, mapped in place; false when it is
/// removed.
bool MapFinTextChar(char& c);
/// The stored form of a PIN: mode 1 enciphers \p text, mode 0 deciphers a
/// stored form. The keys come from the installation's secret, the user id
/// and the account number; without a secret nothing is stored or read ("").
CString EncryptPin(const CString& text, const CString& userId, const CString& kontonummer, int mode);
/// The oldest stored PIN form, a substitution over 62 characters: mode 0
/// reads it, any other mode writes it.
CString ScrambleOldPin(const CString& text, int mode);

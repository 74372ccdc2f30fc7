#pragma once
// The record classes of the first program generation. Each walks the rows
// of its table of an old file (store/TextTabellen.h): it knows the table's
// name and the order, kind and default of its fields, and a CTextArchiv
// moves the fields between a row of texts and the object. The conversion
// steps one object of each class through its table and fills new records.
#include <cstdint>
#include <vector>

#include "foundation/Datum.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

class FinKontoDaten;

/// Moves the fields of one old record, in field order: mode 0 sets the
/// defaults, mode 1 reads them from the texts of a row, mode 2 writes them.
class CTextArchiv {
public:
    enum Mode { kDefaults = 0, kLoad = 1, kStore = 2 };

    explicit CTextArchiv(int mode) : m_mode(mode) { m_texts.reserve(128); }

    /// 32-bit number with default \p def; a text without a leading number reads 0.
    void ExchangeInt(int32_t& value, int32_t def = 0);
    /// 32-bit number with default 0, written "%ld".
    void ExchangeLong(int32_t& value);
    void ExchangeText(CString& value);
    /// A date: read dotted when the text holds ".", else in the user's
    /// format; written "dd.mm.yyyy".
    void ExchangeDate(CDatum& value, const CDatum& def);
    /// Up to six flags packed into one number, flag i as bit i.
    void ExchangeFlags(BOOL* flags, int count);

    int m_mode;
    std::vector<CString> m_texts;
    int m_cursor = 0;

private:
    /// The next text of a row; "" past its end.
    CString Next();
};

/// The base of the old record classes: id (field 0), symbol (field 1) and
/// text (field 2), then the fields of the class.
class CTextRecord {
public:
    explicit CTextRecord(const char* table) : m_table(table) {}
    virtual ~CTextRecord() = default;

    /// Id 0, symbol -1, text empty, before the first row, every field at its default.
    void Init();
    /// Adds the class's table with its field count (once per name).
    bool RegisterTable();
    /// Reads row \p row of the table; false when there is no such table.
    bool LoadRow(int32_t row);
    /// Moves to the next row whose id is above 0; false after the last row
    /// or when there is no such table.
    bool MoveNext();
    /// The stored form of field \p index; "" for an index outside the fields.
    virtual CString GetFieldText(int index);

    int GetFieldCount();
    /// Rows of the class's table, also those without a valid id; 0 without table.
    int32_t GetRowCount() const;
    const CString& GetTableName() const { return m_table; }

    int32_t m_id = 0;
    int32_t m_symbol = -1;
    CString m_text;
    int32_t m_row = -1;

protected:
    /// The class's own fields after field 2.
    virtual void Exchange(CTextArchiv& ar) { (void)ar; }

private:
    void ExchangeAll(CTextArchiv& ar);

    CString m_table;
};

/// OPTION: a setting of the old file; the text is its key.
class COptionItem1 : public CTextRecord {
public:
    COptionItem1();
    CString m_wert;

protected:
    void Exchange(CTextArchiv& ar) override;
};

/// KONTO: a ledger account; the text is its name.
class CBuchungKonto1 : public CTextRecord {
public:
    CBuchungKonto1();
    int32_t m_nummer = 0;
    int32_t m_art = 0;
    int32_t m_ustSatz = 0;
    int32_t m_anfangsbestand = 0;
    /// Bit 0 reserved, 1 merge on export, 2 DATEV automatic account, 3 export
    /// under the replacement number.
    BOOL m_flags[6] = {};
    int32_t m_ersatzNummer = 0;
    CString m_standardtext;

protected:
    void Exchange(CTextArchiv& ar) override;
};

/// BUCHUNG: a booking; the text is the booking text.
class CBuchung1 : public CTextRecord {
public:
    CBuchung1();
    CDatum m_datum;
    int32_t m_finanzkonto = 0;
    int32_t m_gegenkonto = 0;
    int32_t m_belegnummer = 0;
    int32_t m_betrag = 0;      // signed as seen from the finance account
    int32_t m_ustSatz = 0;
    int32_t m_umsatzId = 0;    // id of the old bank transaction

protected:
    void Exchange(CTextArchiv& ar) override;
};

/// BANKKONTO: a bank account (kind 0 online access, 1 PayPal, 2 CSV file).
class CBankKonto1 : public CTextRecord {
public:
    CBankKonto1();
    /// The FinTS access settings of the current row (kind 0 only; other
    /// kinds reset \p daten and give false). Defined with the FinTS code
    /// (banking/BankKonto1Fin.cpp).
    bool GetFinKontoDaten(FinKontoDaten& daten) const;

    int32_t m_art = 0;
    CString m_bankleitzahl;
    CString m_feld5;
    CString m_kontonummer;
    CString m_kontoName;
    CString m_kundenId;
    CString m_benutzerkennung;
    CString m_pin;
    CString m_server;
    CDatum m_abrufDatum;
    int32_t m_buchungskonto = 0;
    int32_t m_hbci30 = 0;
    CString m_kundensystemId;
    int32_t m_tanVerfahren = 999;
    int32_t m_zahl2 = 5;        // the second further FinTS number
    int32_t m_zahl1 = 5;        // the first further FinTS number
    int32_t m_updVersion = 0;
    int32_t m_bpdVersion = 0;

protected:
    void Exchange(CTextArchiv& ar) override;
};

/// UMSATZ: a bank transaction; the text is the bank's booking-type text.
class CUmsatz1 : public CTextRecord {
public:
    CUmsatz1();
    int32_t m_buchungsschluessel = 0;
    CDatum m_datum;
    int32_t m_betrag = 0;
    int32_t m_kontoId = 0;      // id of the old bank account
    CString m_kontonummer;
    CString m_bank;
    CString m_name;
    CString m_verwendung;
    CString m_zusatztext;
    CString m_waehrung;
    int32_t m_feld13 = 0;
    /// Bits 1 and 2 each mark the transaction as booked.
    BOOL m_flags[6] = {};
    int32_t m_gebuehr = 0;
    int32_t m_zahl16 = 0;
    CString m_notiz;

protected:
    void Exchange(CTextArchiv& ar) override;
};

/// REGEL: a recognition rule; the text is its name.
class CRegel1 : public CTextRecord {
public:
    CRegel1();
    int32_t m_kontoId = 0;      // old bank account it is limited to; 0 none
    /// Bit 0 amount, 1 amount less than, 2 amount greater than, 3 payer
    /// name, 4 purpose, 5 purpose does not contain.
    BOOL m_flags[6] = {};
    int32_t m_betrag = 0;
    int32_t m_kleinerAls = 0;
    int32_t m_groesserAls = 0;
    CString m_nameMuster;
    CString m_zweckMuster;
    CString m_zweckNicht;
    int32_t m_betragsArt = 0;
    int32_t m_festBetrag = 0;
    int32_t m_hauptKonto = 0;
    int32_t m_gebuehrKonto = 0;
    CString m_hauptText;
    CString m_gebuehrText;
    int32_t m_hauptUstSatz = 0;
    int32_t m_gebuehrUstSatz = 0;

protected:
    void Exchange(CTextArchiv& ar) override;
};

/// Registers the six tables (OPTION, KONTO, BUCHUNG, BANKKONTO, UMSATZ,
/// REGEL) with the field counts of their classes. Run once per process
/// before the first old file is read.
void RegisterTextTables();
/// True for the names of the six tables (ignoring case).
bool IsKnownTextTable(const char* name);

/// The current symbol number of old symbol \p oldNumber; -1 outside 0..84.
int32_t MapOldSymbol(int32_t oldNumber);

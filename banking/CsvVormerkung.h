#pragma once
// Lines of a bank's CSV export that are no booking of the account.
//
// A line the bank has not booked yet: a pending card payment, marked so in a
// column of the line's state ("Status" "Vorgemerkt", "Info" "Umsatz
// vorgemerkt", "State" "Pending"), or written with "offen" where its booking
// date will stand. Such a line is not stored: once booked it comes again,
// perhaps of another day or amount, and would be stored twice.
//
// A line the bank declined, reverted or failed ("State" "DECLINED",
// "REVERTED", "FAILED"): it never becomes a booking. A reversal the bank
// books ("Storno", "R\xFC" "ckbuchung", a returned debit) is a line of its own
// and stays one.
//
// A line that carries nothing but the bank's balance ("Anfangssaldo",
// "Endsaldo", "Kontostand", "Closing balance" ... beside a date, an amount,
// its currency and marker): the bank's summary, no transaction.
//
// A state column is told by its heading alone and only where the account
// reads nothing from it; a cell says pending or declined only in a word of
// those tables, and a balance line by a cell that holds the balance's word
// alone in a line without a party, an account or a purpose. So no other
// state ("Gebucht", "Umsatz gebucht", "Completed") and no word in a text
// ("Saldo GmbH", "Saldo Rechnung 17") ever holds a booked line back.
#include <vector>

#include "platform/CString.h"

class CsvFormat;
class CTokenList;

/// The columns of heading \p kopf that name a line's state ("Status",
/// "Info", "State", "Buchungsstatus" ...), of those \p format reads
/// nothing from (a reset format reads none).
std::vector<int> FindCsvStatusSpalten(const CTokenList& kopf, const CsvFormat& format);

/// Whether a state cell says that its line is pending: "Vorgemerkt",
/// "Umsatz vorgemerkt", "Pending", "Ausstehend" and the like, in any letter
/// case, blanks around it aside.
bool IsVorgemerktZelle(const CString& zelle);
/// Whether a state cell says that the bank declined, reverted or failed
/// its line: "Declined", "Reverted", "Failed", "Abgelehnt" and the like.
bool IsAbgelehntZelle(const CString& zelle);
/// Whether a date cell holds, in place of the date, the word of a line not
/// booked yet ("offen").
bool IsOffenesDatum(const CString& zelle);
/// Whether a cell names the bank's balance and nothing else: "Saldo",
/// "Anfangssaldo", "Endsaldo", "Alter Kontostand", "Closing balance" ...,
/// perhaps with a colon or the balance's day after it ("Kontostand am
/// 17.12.2026").
bool IsSaldoWort(const CString& zelle);

/// What a line of a CSV export is to the account.
enum class CsvZeilenArt {
    Buchung,      // a transaction, or a line that is to be read as one
    Vorgemerkt,   // not booked yet: waits for a later import
    Abgelehnt,    // declined, reverted or failed: never booked
    Saldo,        // the bank's balance alone
};

/// What the line \p fields is, read by \p format with the state columns
/// \p status: pending where a state cell says so or the date cell holds
/// "offen", declined where a state cell says so, a balance line where a
/// cell holds a balance's word alone (IsSaldoWort), every text the format
/// reads (purpose, name, payer and payee, account, bank, booking text) is
/// empty or that cell, and each other cell the format does not read (but
/// a state) is empty, a number, a date, a currency or the debit or credit
/// marker; else a booking.
CsvZeilenArt GetCsvZeilenArt(const CTokenList& fields, const std::vector<int>& status, const CsvFormat& format);

/// Whether the line \p fields is pending: a cell of the state columns
/// \p status says so, or the cell where \p format reads the date does.
bool IsVorgemerkt(const CTokenList& fields, const std::vector<int>& status, const CsvFormat& format);

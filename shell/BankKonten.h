#pragma once
// What the bank account lists, the home page and the CSV definition editor
// read from the stored bank accounts and transactions, without a window:
// open (unbooked) transactions per account, deleting accounts with their
// transactions, the kind labels and the automatic column detection of a
// CSV sample.
#include <cstdint>
#include <vector>

#include "platform/Arrays.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

class CBankingKonto;
class CDWordMap;
class CNameValueList;
class CsvFormat;
class CsvImportDef;

/// Unbooked transactions per bank account id, in the order the accounts are
/// first met. With \p kontoId not 0 only that account's entry is removed
/// and counted again; the others stay.
void CountOpenUmsaetze(CDWordMap& open, int32_t kontoId = 0);
/// Name and record id of every stored bank account, in storage order.
void ListBankKonten(CNameValueList& names);
/// Deletes the accounts \p ids and every transaction of them; their rules
/// stay. The copy of a CSV account's sample goes once the account is gone,
/// unless another account names it. False when a record could not be
/// deleted (the others are gone).
bool DeleteBankKonten(const std::vector<DWORD>& ids);
/// Stores \p konto, a new one (record id 0) inserted, and settles the copy
/// of its sample: the one its set-up replaced is removed once the record
/// names the new one, and a new one whose record could not be stored goes.
/// False when it could not be stored.
bool StoreBankKonto(CBankingKonto& konto);
/// The folder the file dialog of a bank's statement file opens in (a CSV
/// account's sample, a file to import): where \p importDatei, the account's
/// last statement file, came from; else where the last statement file
/// chosen on this computer came from; else the data file's folder; never
/// one of the program's own (GetStartOrdner).
CString GetAuszugOrdner(const CString& importDatei);
/// Remembers for the computer (data.ini) where the statement file \p pfad,
/// just chosen, lies.
void SetAuszugOrdner(const CString& pfad);

/// "HBCI-Konto", "Paypal", "CSV-Import", "MT940-Import" or "Stripe".
CString GetBankKontoArtText(int art);

/// Date, one of the amounts and the purpose or the name are assigned: the
/// least a CSV line needs to become a transaction.
bool HasRequiredCsvFields(const CsvFormat& format);
/// The columns of the sample \p lines, read as \p def reads them, whose
/// heading names a name that may be a line's other party (not an ultimate
/// party's, "Abweichender Empf\xE4nger") and whose records hold names: where
/// the set-up looks for the name.
std::vector<int> GetCsvNamensSpalten(const CsvImportDef& def, const CStringArray& lines);
/// The columns of a freshly reset format found in the sample \p lines:
/// the first column that reads as a date and the first holding a currency
/// code in the first data line that is booked - not marked pending by a
/// state column (CsvVormerkung.h) - and holds as many dates as any (a
/// pending line shows its value date alone, an empty or "offen" booking
/// date before it), then purpose, name, amount and a debit or
/// credit marker by the heading line's words (KopfArten; the amount a cell
/// of "Betrag" or "Bedrag" that names no other amount). Of several cells
/// for a field the one whose column holds values in the sample's records
/// is taken, then one that names that field alone, then one that is the
/// word alone ("Betrag" before "Lastschrift Ursprungsbetrag"). The name is
/// taken from the one column of names that hold values
/// (GetCsvNamensSpalten), or where there are more, from a payer's and a
/// payee's told apart (the payee's; the import reads each line's other
/// party from both, FindGegenpartei), else from none: which is the other
/// party cannot be told. A heading line that turns out to be data lowers
/// the header lines by one. True when anything was assigned or corrected.
bool AutoDetectCsvColumns(CsvImportDef& def, const CStringArray& lines);

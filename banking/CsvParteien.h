#pragma once
// The two parties of a line in a file that heads its payer and its payee in
// columns of their own (FindGegenpartei): which of them the line's name is.
// The roles the heading gives tell it for most lines; the account holder,
// told from the file's own lines, tells it where a line's roles are not the
// plain ones: a direct debit whose creditor stands under "Auftraggeber", a
// returned debit that keeps the debit's roles, two columns headed wrong.
#include <deque>
#include <vector>

#include "platform/CString.h"

class CBankingItem;
class CsvFormat;
class CTokenList;

/// The cells of a line's payer and payee, trimmed as the name is read.
struct CsvParteien {
    CString zahler;
    CString empfaenger;
};

/// The payer's and the payee's cells of \p fields where \p format reads
/// them (m_zahlerSpalte, m_empfaengerSpalte): trimmed of blanks, a NUL byte
/// read as a blank, as CsvFormat::ParseLine reads the name. Both empty when
/// the format reads no such pair.
CsvParteien LiesCsvParteien(const CsvFormat& format, const CTokenList& fields);

/// The account holder of a file's lines \p umsaetze, whose party cells
/// \p parteien stand beside them (same count): the name (as ZellenWort gives it)
/// that stands in one of the two cells of more than half of the lines, of
/// more lines than any other name and of at least two. Where one is, it is
/// the holder whatever the heading's roles say (a bank that heads its two
/// columns wrong, or a line whose roles are not the plain ones); where the
/// bank leaves the holder's cell empty, no other party is the holder for
/// standing in more lines than the others. Empty where it cannot be told:
/// no such name, two names as often, a file of one line.
CString FindCsvInhaber(const std::deque<CBankingItem>& umsaetze, const std::vector<CsvParteien>& parteien);

/// Where one of a line's two cells is the holder \p inhaber
/// (as ZellenWort gives it) and the other names someone else, the line's name
/// becomes that other one, whatever the roles said; a line whose cells are
/// both or neither the holder keeps the name its roles gave. Nothing
/// changes without a holder.
void SetzeGegenparteien(std::deque<CBankingItem>& umsaetze, const std::vector<CsvParteien>& parteien,
                        const CString& inhaber);

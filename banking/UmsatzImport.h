#pragma once
// The statement file import of a bank account that is not fetched online:
// a CSV or text file read by the account's import definition, a PayPal CSV
// export, or an MT940 file. Each path turns the file into candidate
// transactions, drops those already stored for the account, inserts the
// rest as new transactions (marked new) and updates the account's
// balances, currencies and fetch date in memory; storing the account is the
// caller's business. The user is told the outcome through messages.
//
// A CSV file's lines that the bank marks as not booked yet wait for a later
// import, and those it declined and those of its balance alone are left out
// (CsvVormerkung.h); a CSV account's stored line is known again
// however the account's reading of the file changed since it was stored
// (CImportAbgleich::AbgleichenSpalten), and where the file names payer and
// payee apart, each line stores its other party (CsvParteien.h).
//
// A CSV file's data begin after its heading, wherever the bank's preamble
// puts it and however the bank names its cells, as long as the transactions
// below it hold what the account's columns read (CCsvKopfSuche); a file
// without a heading, of another layout, or whose heading names over a
// column the account reads another column of the sample, is refused.
//
// A failed import changes nothing: neither the stored transactions nor the
// account. A file that cannot be read completely (a damaged or truncated
// MT940 statement) is refused as a whole, and so is one larger than
// kMaxAuszugBytes, of more records than kMaxAuszugZeilen or (MT940) more
// turnovers than kMaxAuszugUmsaetze (banking/CsvLayout.h): found while the
// file is counted or read, before its transactions take the memory. An
// import killed between two of its writes leaves marks by which the next
// one shows every transaction the user has not seen yet as new, none lost,
// none twice.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "banking/UmsatzAbgleich.h"
#include "platform/CString.h"

class CBankingItem;
class CBankingKonto;
class CNameValueList;

class CUmsatzImport {
public:
    /// Imports for \p konto, which must outlive the import; the path starts
    /// as the file the account imported last.
    explicit CUmsatzImport(CBankingKonto& konto);

    const CString& GetPath() const { return m_path; }
    void SetPath(const CString& path) { m_path = path; }
    /// The Quelle of the new transactions: 1 PayPal files, 3 MT940, 2 CSV.
    int GetQuelle() const;

    /// Runs the import that fits the account. True when it ran to its end
    /// (also when nothing was new); the path is then kept as the account's
    /// last import file. False after an error message, nothing changed.
    bool Import();
    bool ImportCsv();
    bool ImportPaypalCsv();
    bool ImportMt940();

    /// Transactions new to the user after the last import: those it
    /// inserted, and those an import before it stored but did not end.
    int GetNeue() const { return m_neue; }
    /// Data lines of the last import that gave no transaction, told in its
    /// message: among them those with an amount, fee or date that cannot
    /// be read as written, those a NUL byte damaged and those of too few
    /// cells. Every line after the heading that is not blank (nor bare
    /// separators) gives a transaction or is counted here, but for a PayPal
    /// memo, which the balance does not see, and a bank's closing lines
    /// after the last transaction with neither a date nor an amount where
    /// the account reads them (a closing balance, a sum).
    int GetUebersprungen() const { return int(m_uebersprungen.size()); }
    /// The lines (from 1) where those begin, ascending; the message names
    /// the first of them.
    const std::vector<int>& GetUebersprungeneZeilen() const { return m_uebersprungen; }
    /// Interim reports (MT942) of the last MT940 import, left out.
    int GetZwischenberichte() const { return m_zwischenberichte; }
    /// Lines of the last CSV import that the file marks as not booked yet
    /// (CsvVormerkung.h), left for a later import and told in its message;
    /// neither stored nor counted among those that gave no transaction.
    int GetVorgemerkt() const { return m_vorgemerkt; }
    /// Lines of the last CSV import whose state says the bank declined,
    /// reverted or failed them, and lines of the bank's balance alone
    /// (CsvVormerkung.h): no transactions, left out and told in its
    /// message.
    int GetAbgelehnt() const { return m_abgelehnt; }
    int GetSaldoZeilen() const { return m_saldoZeilen; }

private:
    /// Gives \p gelesen, for each candidate at the indices \p offen, what
    /// the earlier readings of the file made of its line (numbered from 0,
    /// those of lower numbers tried first). False, after a message, when
    /// the file is no longer the one read.
    using Gelesen = std::function<void(size_t kandidat, CBankingItem& gelesen, int lesart)>;
    using AeltereLesung = std::function<bool(const std::vector<size_t>& offen, const Gelesen& gelesen)>;

    /// The common tail: duplicate check, insertion, the account's balances
    /// (\p salden replaces them, or with \p ersetzen false is merged in),
    /// currencies and fetch date, and the result message. A candidate is
    /// stored already when a transaction of the account equals it, or, for
    /// one an earlier version of the program stored, when \p aeltere reads
    /// its line equal to it as that version did (CImportAbgleich).
    ///
    /// A CSV file's candidates are compared once more by what both readings
    /// read (CImportAbgleich::AbgleichenSpalten): its columns \p spalten and
    /// its lines' payer and payee cells \p parteien (empty, or one beside
    /// each candidate). A statement file whose reading the user cannot
    /// change (MT940, PayPal) passes none.
    bool Finish(std::deque<CBankingItem>& kandidaten, const CNameValueList& salden, bool ersetzen,
                const AeltereLesung& aeltere = {}, const CImportAbgleich::Spalten* spalten = nullptr,
                const std::vector<CsvParteien>* parteien = nullptr);
    /// The copy of a PayPal export with bytes 255 blanked, and its lines;
    /// false after a message.
    bool CopyPaypalFile(const CString& copy, bool& utf8, int64_t& zeilen);

    /// Counts line \p zeile among those that gave no transaction.
    void Uebersprungen(int zeile) { m_uebersprungen.push_back(zeile); }

    CBankingKonto& m_konto;
    CString m_path;
    int m_neue = 0;
    std::vector<int> m_uebersprungen;   // lines, in the order they were read
    int m_zwischenberichte = 0;
    int m_vorgemerkt = 0;
    int m_abgelehnt = 0;
    int m_saldoZeilen = 0;
};

/// Why a CSV file that begins with \p bytes of a UTF-8 byte-order mark cut
/// short (GekuerzteUtf8Marke, banking/CsvLayout.h) is not read: its first
/// line and the bytes left of the mark, as the MT940 reader names them.
CString FormatGekuerzteMarke(size_t bytes);

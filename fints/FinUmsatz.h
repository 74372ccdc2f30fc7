#pragma once
// FinUmsatz and FinUmsatzArray: the flat balance and turnover records of a
// statement fetch, which the bank-accounts pages turn into their own
// transactions. Amounts are signed hundredths.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Datum.h"
#include "platform/CString.h"

struct FinUmsatz {
    int32_t kind = 0;             ///< 1 balance, 2 turnover
    int32_t credit = 1;           ///< 1 for a credit (C mark), 0 for a debit
    CString date;                 ///< booking date text
    /// Dated by its value date: the statement named no booking date (an
    /// MT940 ":61:" without its entry date, a booked camt entry without
    /// BookgDt).
    bool valuta = false;
    /// Of such a turnover, the day the bank booked it as its statement
    /// tells: the day of an MT940 statement or a camt report, the first of
    /// them where it spans several (see CMt940Parser::Parse, CamtParser);
    /// unset where it tells none.
    CDatum buchungstag;
    int32_t amount = 0;
    int32_t balance = 0;          ///< the balance, or the running balance
    int32_t statementNumber = 0;  ///< MT940 statement number; 0 for camt
    int32_t bookingCode = 0;      ///< business transaction code
    CString payerAccount;         ///< account or IBAN of the other party
    CString payerBankCode;        ///< bank code or BIC of the other party
    CString currency;
    CString purpose;              ///< purpose lines joined by "\n"
    CString bookingText;
    CString payerName;
    CString endToEndId;           ///< SEPA references (camt)
    CString creditorId;
    CString mandateId;
    int32_t fees = 0;             ///< charges (camt)
    int32_t extended = 0;         ///< 1 for records made from camt entries
    /// A camt entry as the program read it before: a batch by its last
    /// transaction, an entry without the text of its structured remittance,
    /// a purpose line that holds elements as their JSON text; null for any
    /// other record. Its own member holds the reading before that, where
    /// there is one. A turnover stored so is this one.
    std::shared_ptr<const FinUmsatz> frueher;
    /// This reading is the one of every version before this one
    /// (CBankingItem::kLesart); else, with vorige, of the versions before
    /// the one that read a structured remittance and a report of
    /// ISO-8859-15 as it is (CBankingItem::kLesartZweckJson); else of the
    /// versions before the first that marked what it stored with its
    /// reading (CBankingItem::m_lesart).
    bool bisher = false;
    bool vorige = false;
    /// An MT940 turnover: where its ":61:" begins in its statement, as
    /// Mt940Satz::m_at tells.
    size_t mt940At = 0;
    /// A camt turnover whose document an earlier version may have read
    /// otherwise: the document in FinUmsatzArray::camt and its entry there,
    /// counted from 0 as CamtParser::GetEntryPlaces counts them; -1 for
    /// any other.
    int32_t camtDokument = -1;
    int32_t camtEintrag = -1;
};

class XJsonValue;
/// The turnover or balance \p u of a record of the camt parser
/// (CamtParser::ParseCamt052), its earlier readings left out.
void CamtRecordToFinUmsatz(const XJsonValue& record, FinUmsatz& u);

class FinUmsatzArray {
public:
    FinUmsatzArray() = default;
    FinUmsatzArray(const FinUmsatzArray&) = delete;
    FinUmsatzArray& operator=(const FinUmsatzArray&) = delete;

    /// Balance and count 0, no records.
    void Init();
    /// Frees the records and makes \p n empty ones; false, with count 0,
    /// when memory runs out.
    bool Resize(int n);
    void Free() { Resize(0); }
    /// The records become \p taken, which is left empty: a statement read
    /// is kept without a copy.
    void Take(std::vector<FinUmsatz>& taken);
    FinUmsatz& operator[](int i) { return records[size_t(i)]; }
    const FinUmsatz& operator[](int i) const { return records[size_t(i)]; }

    int32_t balance = 0;   ///< the balance of the balance query, 0 when none
    int32_t count = 0;
    std::vector<FinUmsatz> records;
    /// An MT940 statement's bytes as fetched and the places where its pages
    /// after the first begin: the turnovers can be read again as earlier
    /// versions read them. Empty for camt.
    std::string mt940;
    std::vector<size_t> mt940Seiten;
    /// The camt documents as fetched whose entries an earlier version may
    /// have read otherwise (CamtFrueher::LiestAnders), so that the
    /// turnovers that name them can be read again as it read them; one
    /// that was not kept is empty.
    std::vector<CString> camt;
};

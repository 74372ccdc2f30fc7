#pragma once
// CamtParser: reads a camt.052 account report document (BkToCstmrAcctRpt,
// version 02 or later) into flat JSON records, one per balance ("type"
// "saldo") and one per entry ("type" "umsatz"), which the FinTS client
// turns into turnovers. Every report (Rpt) of the document is read, in
// order, each under its own account. The document streams past: only one
// balance, entry or account element is held as a tree at a time, so that
// a page of tens of megabytes is read whole. Elements are read by their
// namespace and local name, whatever prefix they carry. Only the fields the program
// uses are read; a missing part reads as an empty text or 0. Any other
// message (camt.053 statements, camt.054 notifications, camt.052.001.01),
// an amount that cannot be held and a booked entry without a readable date
// are refused with the reason in m_fehler, never read as a report without
// records.
#include <atomic>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/JsonValue.h"
#include "platform/CString.h"

class CamtParser {
public:
    /// Takes each record as it is read; false stops the read.
    using RecordSink = std::function<bool(XJsonValue& record)>;

    CamtParser();
    ~CamtParser();
    CamtParser(const CamtParser&) = delete;
    CamtParser& operator=(const CamtParser&) = delete;

    /// Fills m_konten and m_records from the XML document \p xml (read in
    /// the encoding its declaration names, see XmlReader::EncodingOf).
    /// False, no records, when the document cannot be read whole (a
    /// truncated document is refused rather than read in part), when it is
    /// no camt.052 report this parser reads, holds an amount it cannot read
    /// or a booked entry without a readable date, or when an element goes
    /// past what the reader builds of one; m_fehler then says why, for XML
    /// that does not read with the line and the reader's words. Where an
    /// earlier version may have read an entry of the document otherwise
    /// (CamtFrueher::LiestAnders), each entry record names its entry
    /// ("eintrag", as GetEntryPlaces counts it), so that it can be read so
    /// again where a book needs it. An entry dated by its value date
    /// ("valuta") names the day the bank booked it as far as its report
    /// tells ("buchungstag"): the first day of the report's period (FrToDt),
    /// else the day the report was made (CreDtTm), else the day of the
    /// message; none where neither tells one.
    bool ParseCamt052(const char* xml);
    /// The same, each record handed to \p sink as it is read instead of kept
    /// in m_records. On false the records handed on belong to a document
    /// that was not read whole; m_fehler is empty when \p sink stopped the
    /// read, and when \p stop was set, which ends the read soon.
    bool ParseCamt052(std::string_view xml, const RecordSink& sink, const std::atomic<bool>* stop = nullptr);
    /// The message of a document in the namespace \p ns whose root element
    /// is named \p root and its first child \p message: "camt.052.001.08",
    /// or the message element's kind ("camt.053") when the document names no
    /// namespace; empty when it is no camt message at all.
    static CString GetMessageId(const CString& ns, const CString& root, const CString& message);

    /// A balance record; false for an opening balance (OPBD), which is
    /// skipped, and (m_fehler set) for an amount that cannot be read.
    bool ParseBalance(const XJsonValue& bal, XJsonValue& record);
    /// An entry record, dated by its booking date; a booked entry (BOOK,
    /// or no status) without one by its value date. False for an entry
    /// without booking date that is not booked (pending, information): it
    /// is no turnover yet and is passed over. False with m_fehler set when
    /// its amount or, for a booked entry, its date cannot be read. A batch
    /// (several transactions) is one record of the entry's amount whose
    /// name and purpose hold every transaction's, and whose counterparty's
    /// account, references and codes are those all transactions share;
    /// its member "frueher" holds the record as the program read a batch
    /// before, by its last transaction, to know a turnover stored so again.
    /// Where a structured remittance gives text to the purpose, which the
    /// versions before the one that read it left out, its member "vorige"
    /// holds the record as they read it (the batch's "frueher" in it, not
    /// beside). A purpose line that holds elements ("Miete<Br/>Januar")
    /// reads as its words (see Inhalt in the .cpp); where one does, the
    /// member "bisher" holds the record as every version before this one
    /// read it, the line as the JSON text of its elements, and its readings
    /// before that in it ("vorige", "frueher"), not beside.
    bool ParseEntry(const XJsonValue& ntry, XJsonValue& record);

    /// Where in \p xml each entry stands that ParseCamt052 reads (every
    /// Ntry of every report, in order, whether it makes a record or not):
    /// from its '<' to behind its end. One pass over the bytes, which looks
    /// at \p stop now and then. False, nothing in \p places, when the
    /// document is not in single bytes (UTF-16, UTF-32), when a namespace
    /// it declares is written with a reference or a line break (whose
    /// value the bytes alone do not tell), and when stopped. For a document
    /// that ParseCamt052 read whole.
    static bool GetEntryPlaces(std::string_view xml, std::vector<std::pair<size_t, size_t>>& places,
                               const std::atomic<bool>* stop = nullptr);

    /// The members of \p record one transaction of an entry gives (its
    /// counterparty, purpose, references and charges); false (m_fehler set)
    /// for a charge that cannot be read. The purpose is the lines of its
    /// unstructured remittance, then of each structured one its creditor's
    /// reference and its lines of text, as the bank sent them.
    bool ReadTransaction(const XJsonValue& tx, bool credit, XJsonValue& record);

    CString m_iban;           // the account of the report read last (Acct/Id/IBAN)
    std::vector<CString> m_konten;   // each report's account in order: its IBAN, else its other id (Acct/Id/Othr/Id)
    XJsonValue m_records;     // the records of the last document
    CString m_fehler;         // why the last document was refused (program text)

private:
    /// ParseCamt052 with the stop flag in m_stop.
    bool ReadDocument(std::string_view xml, const RecordSink& sink);
    /// ParseEntry without the reading of every version before this one.
    bool ReadWithVorige(const XJsonValue& ntry, XJsonValue& record);
    /// ParseEntry without the earlier reading of a structured remittance.
    bool ReadEntry(const XJsonValue& ntry, XJsonValue& record);
    /// Whether the stop flag of the read is set.
    bool Gestoppt() const { return m_stop && m_stop->load(std::memory_order_relaxed); }
    const std::atomic<bool>* m_stop = nullptr;   // of the read going on (borrowed)
    bool m_ohneStrd = false;   // read as the versions before the one that read structured remittances
    bool m_strd = false;       // the entry read last had text of a structured remittance
    bool m_alsJson = false;    // read as every version before this one: a purpose line of elements as their JSON
    bool m_kinder = false;     // the entry read last had a purpose line holding elements
};

/// The value of attribute \p name in an element's start-tag text
/// ('Amt Ccy="EUR"' gives EUR for Ccy); empty when absent.
CString GetXmlAttribute(const XJsonValue& element, const char* name);
/// The same for the start-tag text \p tag itself.
CString TagAttribute(const CString& tag, const char* name);
/// The first child whose name begins with \p prefix, ignoring case; the
/// element itself when none does.
const XJsonValue& FindChildByPrefix(const XJsonValue& element, const char* prefix);
/// Tabs and line breaks become blanks, and runs of blanks one blank.
CString CollapseWhitespace(const char* text);

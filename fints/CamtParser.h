#pragma once
// CamtParser: reads one camt.052 account report (BkToCstmrAcctRpt, version 02
// or later) into flat JSON records, one per balance ("type" "saldo") and one
// per entry ("type" "umsatz"), which the FinTS client turns into turnovers.
// Only the fields the program uses are read; a missing part reads as an
// empty text or 0. Any other message (camt.053 statements, camt.054
// notifications, camt.052.001.01) and an amount that cannot be held are
// refused with the reason in m_fehler, never read as a report without
// records.
#include "foundation/JsonValue.h"
#include "platform/CString.h"

class CamtParser {
public:
    CamtParser();
    ~CamtParser();
    CamtParser(const CamtParser&) = delete;
    CamtParser& operator=(const CamtParser&) = delete;

    /// Fills m_iban and m_records from the XML document \p xml (UTF-8 when
    /// its declaration says so, else the program's code page). False, no
    /// records, when the document cannot be read or is not complete (a
    /// truncated document is refused rather than read in part), and when it
    /// is no camt.052 report this parser reads or holds an amount it cannot
    /// read; m_fehler then says what the file is or which amount.
    bool ParseCamt052(const char* xml);
    /// The message of a document tree: "camt.052.001.08", or the message
    /// element's kind ("camt.053") when the document names no namespace;
    /// empty when it is no camt message at all.
    static CString GetMessageId(const XJsonValue& tree);

    /// The report element of a document tree (the last "Rpt" of its
    /// BkToCstmrAcctRpt); the invalid value when there is none.
    static const XJsonValue& FindReport(const XJsonValue& tree);
    /// A balance record; false for an opening balance (OPBD), which is
    /// skipped, and (m_fehler set) for an amount that cannot be read.
    bool ParseBalance(const XJsonValue& bal, XJsonValue& record);
    /// An entry record; false, m_fehler set, when its amount cannot be read.
    bool ParseEntry(const XJsonValue& ntry, XJsonValue& record);

    CString m_iban;           // the reported account
    CString m_kontoId;        // its other id (Acct/Id/Othr/Id), for an account without IBAN
    XJsonValue m_records;     // the records of the last document
    CString m_fehler;         // why the last document was refused (program text)
};

/// The value of attribute \p name in an element's start-tag text
/// ('Amt Ccy="EUR"' gives EUR for Ccy); empty when absent.
CString GetXmlAttribute(const XJsonValue& element, const char* name);
/// The first child whose name begins with \p prefix, ignoring case; the
/// element itself when none does.
const XJsonValue& FindChildByPrefix(const XJsonValue& element, const char* prefix);
/// Tabs and line breaks become blanks, and runs of blanks one blank.
CString CollapseWhitespace(const char* text);

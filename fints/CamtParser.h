#pragma once
// CamtParser: reads one camt.052 account report (BkToCstmrAcctRpt) into flat
// JSON records, one per balance ("type" "saldo") and one per entry ("type"
// "umsatz"), which the FinTS client turns into turnovers. Only the fields
// the program uses are read; a missing part reads as an empty text or 0.
#include "foundation/JsonValue.h"
#include "platform/CString.h"

class CamtParser {
public:
    CamtParser();
    ~CamtParser();
    CamtParser(const CamtParser&) = delete;
    CamtParser& operator=(const CamtParser&) = delete;

    /// Fills m_iban and m_records from the XML document \p xml (UTF-8 when
    /// its declaration says so, else the program's code page). False when
    /// the document cannot be read or is not complete (a truncated
    /// document is refused rather than read in part).
    bool ParseCamt052(const char* xml);

    /// The report element of a document tree (the last "Rpt" of its
    /// BkToCstmrAcctRpt); the invalid value when there is none.
    static const XJsonValue& FindReport(const XJsonValue& tree);
    /// A balance record; false for an opening balance (OPBD), which is skipped.
    bool ParseBalance(const XJsonValue& bal, XJsonValue& record) const;
    /// An entry record; always true.
    bool ParseEntry(const XJsonValue& ntry, XJsonValue& record) const;

    CString m_iban;           // the reported account
    XJsonValue m_records;     // the records of the last document
};

/// The value of attribute \p name in an element's start-tag text
/// ('Amt Ccy="EUR"' gives EUR for Ccy); empty when absent.
CString GetXmlAttribute(const XJsonValue& element, const char* name);
/// The first child whose name begins with \p prefix, ignoring case; the
/// element itself when none does.
const XJsonValue& FindChildByPrefix(const XJsonValue& element, const char* prefix);
/// Tabs and line breaks become blanks, and runs of blanks one blank.
CString CollapseWhitespace(const char* text);

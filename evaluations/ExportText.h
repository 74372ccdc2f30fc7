#pragma once
// The booking text as the exports for the tax adviser and the tax audit
// hand it over: one line, with the partner's VAT id taken out of it.
#include "platform/CString.h"

struct CExportText {
    CString m_text;   // the non-empty lines, trimmed, joined by one blank
    CString m_ustId;  // from the last line that starts "ID=" or "ID:"; "" none
};

/// Every CR is removed and every double quote becomes "'" (unless
/// \p quotesKept: a format that quotes its cells keeps them); the text is
/// split at LF and each line trimmed. A line that starts "ID=" or "ID:"
/// (any case) gives the VAT id: the rest without blanks, upper-cased, at
/// most 15 characters; the other non-empty lines make the text.
CExportText SplitExportText(const CString& text, bool quotesKept = false);

/// One cell of a text or CSV export line: enclosed in double quotes, a
/// quote inside doubled, when it holds \p separator, a double quote, a CR or
/// a LF; otherwise unchanged. A reader then gets back the text as it was.
CString QuoteExportCell(const CString& cell, const CString& separator);

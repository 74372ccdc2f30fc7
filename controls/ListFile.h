#pragma once
// The own lists written as text or CSV files: one line of column titles,
// then one line per row, the fields joined by the separator, written as
// Windows-1252 text with CR LF line ends. Each list says how a cell reads.
#include <functional>

#include "platform/CString.h"

/// A CSV field: in quotes when \p always is set or the text holds the
/// separator, a quote or a line break, so that a reader sees the same
/// cells; an inner quote doubled, a line break kept inside the quotes.
CString CsvListField(const CString& text, const CString& separator, bool always);

/// Writes \p columns titles (\p cell with row -1) and then \p rows rows of
/// \p cell texts, each passed through \p field, joined by \p separator. The
/// file is created or emptied. False when it cannot be created or written.
bool WriteListFile(const CString& path, const CString& separator, int columns, int rows,
                   const std::function<CString(int row, int column)>& cell,
                   const std::function<CString(const CString& text)>& field);

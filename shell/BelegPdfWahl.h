#pragma once
// The PDF file a booking's document is chosen from, as the entry dialogs
// offer it: the open dialog starts in the folder the user last took a PDF
// from on this computer (data.ini "PdfPath"), the first time in the program
// folder's "pdf", and remembers the folder of the file chosen.
#include "platform/CString.h"

/// Runs the open dialog for a PDF file. True when one was chosen (its full
/// path in \p path, its folder stored as "PdfPath"); on Cancel \p path and
/// the setting stay as they were.
bool ChooseBelegPdf(CString& path);

#pragma once
// The manual as a PDF file: every chapter of the manual text starts a page
// with its title, and the file's outline lists the chapters with the page
// each begins on. The build makes the shipped manuals this way (the tool
// tools/manualpdf); the manual page shows them.
#include "platform/CString.h"

class CManualText;

/// Writes \p manual to \p file with the program's own PDF writer. False
/// when there is no chapter or the file cannot be written.
bool WriteManualPdf(const CManualText& manual, const CString& file);

/// The manual PDF "manual/manual_<code>.pdf" of the interface language,
/// else the German one, from the program's files; in a program run from the
/// build tree, the one the build made there. "" when there is none.
CString GetManualPdfFile();
/// Where the installation keeps the manual PDF \p name ("manual_de.pdf"):
/// in its folder of shipped files, or, for a program run from the build
/// tree, where the build made it.
CString GetShippedManualPdf(const char* name);

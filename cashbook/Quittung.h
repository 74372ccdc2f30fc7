#pragma once
// The hand-over of a booking to the separate receipt-pad program: the
// exchange file "import.txt" in the data folder, the program "zettora4.exe"
// in its folder, started with "/import:" and the exchange file's path, and
// the watch that posts command 32997 to the starting window when it ends.
#include <functional>

#include "platform/CString.h"

class CWnd;
struct CProgramWatch;

/// Posted to the starting window when the receipt-pad program has ended.
inline constexpr unsigned ID_QUITTUNG_FERTIG = 32997;

/// The process-wide watch of the receipt-pad program.
CProgramWatch& GetQuittungWatch();
/// The full path of the exchange file.
CString GetQuittungImportFile();
/// The receipt-pad program's file names: the native build first, then the
/// Windows one (run through the desktop's Windows layer where one is set up).
inline constexpr const char* kQuittungProgramme[] = {"zettora4", "zettora4.exe"};
/// The receipt-pad program in \p folder, or empty when neither name is there.
CString FindQuittungProgram(const CString& folder);
/// The PDF the receipt-pad program wrote (the last "PDF=" line of the
/// exchange file, key in any case); empty when there is none or the
/// setting QuittungAutoPdf is 0.
CString ReadQuittungPdf();

/// The receipt-pad options dialog, run when the program is not found; true
/// when the user confirmed it. Installed by the dialog's owner.
using QuittungOptionenFn = std::function<bool(CWnd* parent)>;
/// Installs \p fn (empty: a missing program ends the hand-over) and returns the one before.
QuittungOptionenFn SetQuittungOptionen(QuittungOptionenFn fn);

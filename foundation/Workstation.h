#pragma once
// Small services beside the workstation settings: the save dialog of text
// and CSV exports, the receipt-pad program's folder, the copied bookings,
// text shortening, booking mark colours and the colour scheme chosen in
// settings.ini.
#include "platform/Arrays.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

/// The save dialog of text and CSV exports ("Text- und CSV-Dateien",
/// "Alle Dateien"), proposing \p proposedName in \p startFolder (the data
/// folder when empty); a typed name without extension gets ".csv". The
/// chosen path, "" when cancelled.
CString ChooseCsvSaveFile(const CString& proposedName, const CString& startFolder);
/// The field separator of text and CSV exports: ";" when "Trennzeichen" is
/// 1, else a tab.
CString GetCsvSeparator();

/// The receipt-pad program's folder with a trailing separator: the folder
/// chosen by hand ("QuittungManuell", "QuittungPath"), else the registry
/// value "path" of its own installation. Cached once found; "" when none.
const CString& GetQuittungFolder();
/// Forgets the cached folder (after its options were edited).
void ResetQuittungFolder();

/// Record ids of the bookings on the program's own clipboard.
CDWordArray& GetCopiedBuchungIds();
/// The first copied booking's id; 0 when none is copied.
DWORD GetFirstCopiedBuchungId();

/// A text of more than 20 characters as its first 23 and "...".
CString ShortenText(const CString& text);

/// Row colour of booking mark 0..4; 0 for any other index.
COLORREF GetMarkColor(int mark);

/// The colour scheme chosen in settings.ini [design] "color", worked out
/// into the colours the design table takes.
struct DesignColorChoice {
    int scheme = 5;             // 0..6
    COLORREF color = 0;         // the scheme colour (design colour 35)
    COLORREF colorText = 0;     // text on it (colour 73)
    bool light = false;         // flag 12
    bool notBlack = false;      // flag 3
    COLORREF accent = 0;        // colours 33 and 51
    COLORREF accentText = 0;    // colour 52
};

/// The choice for a stored "color" value (out of range values are held).
DesignColorChoice GetDesignColorChoice(int storedValue);
/// The choice of the user's settings.ini (default 5).
DesignColorChoice LoadDesignColorChoice();

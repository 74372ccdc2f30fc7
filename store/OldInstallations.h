#pragma once
// Older installations of the program: the first version and versions 4 to
// 9 registered their install folder in the registry ("Path" under their own
// product key) and kept their settings in ini files below it. On the first
// start after installation the start-up takes over the recent files of the
// newest of them, or converts the first version's last data file.
#include "foundation/MyArrays.h"
#include "foundation/Stammdaten.h"
#include "platform/CString.h"

/// The install folder of an older version with a trailing separator; ""
/// when that version is not installed. A found folder is kept for the
/// process; an empty result is asked again next time.
CString GetOldInstallPath1();
CString GetOldInstallPath4();
CString GetOldInstallPath5();
CString GetOldInstallPath6();
CString GetOldInstallPath7();
CString GetOldInstallPath8();
CString GetOldInstallPath9();
/// Forgets the folders found so far (tests point the registry elsewhere).
void ForgetOldInstallPaths();

/// The settings of older versions: their data.ini ("daten" below the
/// install folder), for the first version its global.ini.
class CStammdaten4 : public CUniStammdaten {
public:
    CStammdaten4();
};
class CStammdaten5 : public CUniStammdaten {
public:
    CStammdaten5();
};
class CStammdaten6 : public CUniStammdaten {
public:
    CStammdaten6();
};
class CStammdaten7 : public CUniStammdaten {
public:
    CStammdaten7();
};
class CStammdaten8 : public CStammdaten7 {
public:
    CStammdaten8();
};
class CStammdaten9 : public CStammdaten7 {
public:
    CStammdaten9();
};
class CGlobalStammdaten1 : public CUniStammdaten {
public:
    CGlobalStammdaten1();
};

/// Empties \p list, then appends "LastFile1".."LastFile5" of the store's
/// computer section, leaving out empty and repeated (ignoring case) entries.
void ReadOldRecentFiles(CUniStammdaten& store, CMyStringArray& list);

/// The takeover on the first start after installation. Runs only while the
/// shared "Uebernahme9" of \p settings is 0, and sets it to 1. Only without
/// \p openPath and with an empty \p recent it looks for an older
/// installation: versions 9 down to 4 give their recent files to
/// \p recent (and to data.ini); else the first version's last file is offered for
/// conversion (message 401), copied into the data folder and converted.
/// The converted data file to open, or "".
CString TakeOverOldInstallation(CStammdaten& settings, CMyStringArray& recent, const CString& openPath);

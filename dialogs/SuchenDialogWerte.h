#pragma once
// What the search dialog shows and gives back, and the names of the mark
// colours it offers. The booking search (cashbook/BuchungSuche.h) fills
// the values from its criteria and takes them back on OK.
#include <cstdint>

#include "foundation/Zeitraum.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

struct SuchenDialogWerte {
    CString suchtext;
    BOOL zeitraumAktiv = 0;
    CZeitraum zeitraum;
    BOOL kontoAktiv = 0;
    int32_t konto = 0;
    int32_t markierung = -1;
};

/// Name of mark \p markierung ("Rot" ...; "Keine Markierung" for 0).
CString GetMarkierungName(int32_t markierung);

/*
 * Stores an on/off switch as the global integer 1 or 0; other numbers read as off.
 */
#include "foundation/InternModus.h"

#include "foundation/Stammdaten.h"

bool IsInternModus()
{
    CStammdaten settings;
    return settings.ReadGlobalInt(kInternModusKey, 0) == 1;
}

void SetInternModus(bool on)
{
    CStammdaten settings;
    settings.WriteGlobalInt(kInternModusKey, on ? 1 : 0);
}

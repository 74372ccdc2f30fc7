#pragma once
// The mark of a booking as the entry dialogs choose and show it: a popup of
// "no mark" and the four mark colours under the mark button, and the button
// filled with the chosen colour.
#include <cstdint>

class CWnd;

/// Shows the mark popup under \p button of \p parent with \p mark ticked;
/// true when one was chosen (then in \p mark, 0 = no mark).
bool ChooseMarkierung(CWnd* parent, CWnd* button, int32_t& mark);
/// Fills \p button (a CNewButtonCtrl2; anything else is left alone) with the
/// colour of \p mark, or the dialog's plain colour without one.
void ShowMarkierung(CWnd* button, int32_t mark);

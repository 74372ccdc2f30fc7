#pragma once
// XComboBox: a drop-down list whose selection field and items all have one
// height, computed from the interface font unless given.
#include "platform/Controls.h"

class XComboBox : public CComboBox
{
public:
    ~XComboBox() override = default;

    /// Computes the item height when it is 0 (text height of the interface
    /// font at m_fontSize plus 4) and gives it to the selection field and
    /// every item.
    void SetItemHeights();

    int m_autoDelete = 0;            ///< set: the object deletes itself with its window
    int m_fontSize = 90;             ///< tenths of a point
    int m_itemHeight = 0;            ///< pixels; 0: computed

protected:
    void PostNcDestroy() override;
};

/// The row height of an owner-drawn report list for the list font size
/// \p listFontSize (tenths of a point; a negative value becomes 90 and is
/// stored back) and the extra row spacing \p rowSpacing (pixels).
int GetListRowHeight(int& listFontSize, int rowSpacing = 6);

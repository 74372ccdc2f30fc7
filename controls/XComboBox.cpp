/*
 * Computes row heights for combo boxes and report lists from the interface font's metrics.
 */
#include "controls/XComboBox.h"

#include "controls/UiFonts.h"
#include "foundation/UiUtil.h"

#include <algorithm>

void XComboBox::SetItemHeights()
{
    // The result is kept, so a later change of m_fontSize has no effect until m_itemHeight is 0
    // again.
    if (m_itemHeight == 0) {
        TEXTMETRIC tm;
        GetUiTextMetrics(&tm, m_fontSize);
        m_itemHeight = tm.tmHeight + DpiScale(4);
    }
    // Index -1 is the selection field; the loop reaches only the items present now.
    SetItemHeight(-1, UINT(m_itemHeight));
    const int count = GetCount();
    for (int i = 0; i < count; ++i)
        SetItemHeight(i, UINT(m_itemHeight));
}

void XComboBox::PostNcDestroy()
{
    CComboBox::PostNcDestroy();
    if (m_autoDelete)
        delete this;
}

int GetListRowHeight(int& listFontSize, int rowSpacing)
{
    if (listFontSize < 0)
        listFontSize = 90;
    TEXTMETRIC tm;
    GetUiTextMetrics(&tm, listFontSize);
    const int image = listFontSize <= 90 ? 16 : listFontSize <= 100 ? 20 : 24;
    const int a = rowSpacing + tm.tmHeight + tm.tmHeight / 4 + tm.tmExternalLeading;
    const int b = std::max<int>(tm.tmHeight, image) + tm.tmHeight / 4;
    // With text height 15, no leading, spacing 6 and size 90, a is 24 and b is 19, so 24 wins.
    return std::max(a, b);
}

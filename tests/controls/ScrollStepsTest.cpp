#include "controls/ScrollSteps.h"

#include <optional>

#include <gtest/gtest.h>

// Where each scroll bar message takes the content, from position 50 with
// lines of 3 and pages of 20; the codes that move nothing give none.
TEST(ScrollSteps, TargetOfEachScrollCode)
{
    struct Case {
        UINT code;
        std::optional<int> target;
    };
    const Case cases[] = {
        {SB_LINEUP, 47},     {SB_LINEDOWN, 53},       {SB_PAGEUP, 30},    {SB_PAGEDOWN, 70},
        {SB_THUMBTRACK, 12}, {SB_THUMBPOSITION, 12}, {SB_ENDSCROLL, {}}, {SB_TOP, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VScrollTarget(c.code, 12, 50, 3, 20), c.target) << c.code;
}

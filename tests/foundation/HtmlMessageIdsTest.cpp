/*
 * Swaps in a message handler that records its arguments and answers IDNO, asks one question by
 * button id and one by text and button ids, then compares the records with the looked-up strings.
 */
#include "foundation/HtmlMessage.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/Translate.h"

namespace {

struct Asked {
    CString html, buttons;
    UINT style;
    int seconds;
};

}  // namespace

// The question calls by string id hand the translated texts and labels to
// the box and give back its answer.
TEST(HtmlMessageIds, QuestionsByStringId)
{
    std::vector<Asked> asked;
    const HtmlMessageHandler old = SetHtmlMessageHandler([&](const CString& html, const CString& buttons, UINT style,
                                                             int seconds) {
        asked.push_back({html, buttons, style, seconds});
        return IDNO;
    });
    EXPECT_EQ(ShowHtmlQuestionButtonsId("<h1>Frage</h1>", 147, MB_YESNOCANCEL, 5), IDNO);
    EXPECT_EQ(ShowHtmlQuestionIds(60001, 148, MB_YESNO | MB_DEFBUTTON2), IDNO);
    // Restored before the checks, because a failing ASSERT returns from the test and would leave a
    // handler installed that refers to the destroyed local vector.
    SetHtmlMessageHandler(old);

    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].html, "<h1>Frage</h1>");
    EXPECT_EQ(asked[0].buttons, LoadStringId(147));
    EXPECT_NE(asked[0].buttons.Find('|'), -1);
    EXPECT_EQ(asked[0].style, UINT(MB_YESNOCANCEL));
    EXPECT_EQ(asked[0].seconds, 5);
    EXPECT_EQ(asked[1].html, "Datei");
    EXPECT_EQ(asked[1].buttons, LoadStringId(148));
    EXPECT_EQ(asked[1].style, UINT(MB_YESNO | MB_DEFBUTTON2));
    EXPECT_EQ(asked[1].seconds, 0);
}

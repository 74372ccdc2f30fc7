#pragma once
// Whether a message or question shows its whole text. The renderers say
// where they put every word of their last layout (the mini-HTML view its
// word rectangles and print document, the mark-up text control its runs),
// so the checks hold with any font: every word inside the control (below
// its bottom only as far as the view scrolls), and ink where a word was
// drawn in the rendered picture.
#include <gtest/gtest.h>

#include <QImage>

#include <vector>

#include "controls/DruckDokumentBasis.h"
#include "dialogs/HtmlTextCtrl.h"
#include "dialogs/NewHtmlCtrl.h"
#include "tests/dialogs/DialogChecks.h"

/// Every word of \p view's last layout lies within its client width and,
/// downwards, within the part the view shows or scrolls to.
inline ::testing::AssertionResult ViewWordsInside(CNewHtmlCtrl& view)
{
    CRect client;
    view.GetClientRect(&client);
    const int reach = client.Height() + view.m_scrollMax;
    if (view.m_wordRects.empty())
        return ::testing::AssertionFailure() << "no words laid out";
    for (size_t i = 0; i < view.m_wordRects.size(); ++i) {
        const CRect& r = view.m_wordRects[i];
        if (r.left < 0 || r.top < 0 || r.right > client.right || r.bottom > reach)
            return ::testing::AssertionFailure()
                   << "word " << i << " at " << r.left << "," << r.top << "-" << r.right << "," << r.bottom
                   << " outside " << client.right << " x " << reach;
    }
    return ::testing::AssertionSuccess();
}

/// The texts of \p view's last layout, one per word rectangle (a text without
/// right tabs puts every word into the print document as well, in order).
inline std::vector<CString> ViewWordTexts(CNewHtmlCtrl& view)
{
    std::vector<CString> texts;
    for (const auto& item : view.m_printDoc.m_items)
        if (item->kind == CDruckItem::kText)
            texts.push_back(item->text);
    return texts;
}

/// The index of the last word of \p view whose text ends with \p end; -1 when none.
inline int ViewWordEndingWith(CNewHtmlCtrl& view, const CString& end)
{
    const std::vector<CString> texts = ViewWordTexts(view);
    for (int i = int(texts.size()) - 1; i >= 0; --i)
        if (texts[size_t(i)].Right(end.GetLength()) == end)
            return i;
    return -1;
}

/// The rectangle \p r of \p control's client area in the client coordinates of \p dialog.
inline CRect InDialog(CWnd* dialog, CWnd* control, CRect r)
{
    control->ClientToScreen(&r);
    dialog->ScreenToClient(&r);
    return r;
}

/// Every word, box and icon of \p text's last layout lies inside its client area.
inline ::testing::AssertionResult RunsInside(CHtmlTextCtrl& text)
{
    CRect client;
    text.GetClientRect(&client);
    if (text.m_runs.empty())
        return ::testing::AssertionFailure() << "no runs laid out";
    for (size_t i = 0; i < text.m_runs.size(); ++i) {
        if (text.m_runs[i].kind == MarkupRun::Rule)
            continue;   // rules reach past the margins by design
        const CRect& r = text.m_runs[i].rect;
        if (r.left < client.left || r.top < client.top || r.right > client.right || r.bottom > client.bottom)
            return ::testing::AssertionFailure()
                   << "run " << i << " '" << text.m_runs[i].text.GetString() << "' at " << r.left << "," << r.top
                   << "-" << r.right << "," << r.bottom << " outside " << client.right << " x " << client.bottom;
    }
    return ::testing::AssertionSuccess();
}

/*
 * Turns cell texts into numeric or text keys and compares two rows by them, works out column
 * widths, and runs a list's context menu. CompareCellTexts picks the key function by sort kind,
 * and for amounts, dates, times and day-month cells it settles equal keys by row number, so that
 * rows with the same content keep a definite order. The width functions feed one another:
 * ColumnPercents measures actual widths against fitted ones such as FitColumnWidths returns, and
 * ScaleCountsByPercents applies the resulting percentages.
 */
#include "controls/ListSupport.h"

#include "controls/MetroMenu.h"
#include "foundation/Datum.h"
#include "foundation/LeadingInt.h"
#include "foundation/TextFunctions.h"
#include "foundation/TrailingNumber.h"
#include "foundation/Uhrzeit.h"
#include "platform/Wnd.h"

#include <algorithm>
#include <limits>

namespace {

int Sign(int64_t v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

int RowOrder(int rowA, int rowB) { return rowA < rowB ? -1 : rowB < rowA ? 1 : 0; }

int32_t DateKey(const CString& text)
{
    CDatum d;
    d.ParseUserFormat(text);
    return d.ToNumber();
}

// Minutes since midnight, so 13:45 gives 13 * 60 + 45 = 825.
int TimeKey(const CString& text)
{
    CUhrzeit t;
    t.Parse(text);
    return t.GetHour() * 60 + t.GetMinute();
}

// Month * 100 + day, so 24 December gives 1224 whatever the year; the day counts only when the
// date is set.
int DayMonthKey(const CString& text)
{
    CDatum d;
    d.Parse(text);
    return d.GetMonth() * 100 + (d.IsSet() ? d.GetDay() : 0);
}

/// Date and time of "date time"; false for a text of fewer than two words.
bool DateTimeKey(const CString& text, int64_t& key)
{
    int start = 0;
    const CString date = text.Tokenize(" ", start);
    // start turns negative once no further token is found, and then there is no second word to ask
    // for.
    const CString time = start >= 0 ? text.Tokenize(" ", start) : CString();
    if (date.IsEmpty() || time.IsEmpty())
        return false;
    CDatum d;
    d.Parse(date);
    CUhrzeit t;
    t.Parse(time);
    // Hour and minute fill the four low digits (13:45 adds 1345), so the time decides only between
    // equal dates. The product needs 64 bits.
    key = int64_t(d.ToNumber()) * 10000 + (t.GetHour() * 100 + t.GetMinute());
    return true;
}

int CompareDateTime(const CString& a, const CString& b, bool descending)
{
    if (a.IsEmpty() || b.IsEmpty()) {
        if (a.IsEmpty() && b.IsEmpty())
            return 0;
        // An empty a against a filled b gives 1 ascending and -1 descending, so empty cells end
        // the ascending order and begin the descending one.
        const int emptyLast = a.IsEmpty() ? 1 : -1;
        return descending ? -emptyLast : emptyLast;
    }
    int64_t ka = 0, kb = 0;
    if (!DateTimeKey(a, ka) || !DateTimeKey(b, kb))
        return 0;
    return descending ? Sign(kb - ka) : Sign(ka - kb);
}

}  // namespace

int32_t ReadCellAmount(const CString& text)
{
    // Without a copy for the usual cell ("-1.234,56"): the lists sum and
    // sort whole columns by it.
    char kept[32];
    size_t n = 0;
    const std::string_view view = text.view();
    // Characters are only left out, so a text of up to 31 fits into kept; longer ones take the
    // copy below.
    if (view.size() < sizeof kept) {
        for (char c : view)
            if (c != ',' && c != '.')
                kept[n++] = c;
        return ReadLeadingInt(std::string_view(kept, n));
    }
    CString digits(text);
    digits.Remove(',');
    digits.Remove('.');
    return ReadLeadingInt(digits.view());
}

int CompareCellTexts(int kind, const CString& a, const CString& b, int rowA, int rowB)
{
    switch (kind) {
    case kSortText: {
        CString ta(a), tb(b);
        // The copies are needed because the transliteration changes its argument in place.
        TransliterateUmlauts(ta);
        TransliterateUmlauts(tb);
        return Sign(ta.CompareNoCase(tb));
    }
    case kSortAmount:
    case kSortAmountDesc: {
        // Held in 64 bits so that the difference of two extreme 32-bit amounts cannot overflow.
        const int64_t ka = ReadCellAmount(a), kb = ReadCellAmount(b);
        // The descending kind swaps the rows as well: for equal amounts in rows 3 and 7 it gives
        // 1, the ascending kind -1.
        if (ka == kb)
            return kind == kSortAmount ? RowOrder(rowA, rowB) : RowOrder(rowB, rowA);
        return kind == kSortAmount ? Sign(ka - kb) : Sign(kb - ka);
    }
    case kSortDate:
    case kSortDateDesc: {
        const int64_t ka = DateKey(a), kb = DateKey(b);
        if (ka == kb)
            return kind == kSortDate ? RowOrder(rowA, rowB) : RowOrder(rowB, rowA);
        return kind == kSortDate ? Sign(ka - kb) : Sign(kb - ka);
    }
    case kSortTime:
    case kSortTimeDesc: {
        const int ka = TimeKey(a), kb = TimeKey(b);
        if (ka == kb)
            return kind == kSortTime ? RowOrder(rowA, rowB) : RowOrder(rowB, rowA);
        return kind == kSortTime ? Sign(ka - kb) : Sign(kb - ka);
    }
    case kSortDayMonth: {
        const int ka = DayMonthKey(a), kb = DayMonthKey(b);
        return ka == kb ? RowOrder(rowA, rowB) : Sign(ka - kb);
    }
    case kSortTrailing:
    case kSortTrailingDesc: {
        const int64_t ka = GetTrailingNumber(a.GetString()), kb = GetTrailingNumber(b.GetString());
        // Equal numbers are ordered by the whole text, ascending and with case, in both
        // directions.
        if (ka == kb)
            return Sign(a.Compare(b));
        return kind == kSortTrailing ? Sign(ka - kb) : Sign(kb - ka);
    }
    case kSortDateTime: return CompareDateTime(a, b, false);
    case kSortDateTimeDesc: return CompareDateTime(a, b, true);
    default: return 0;
    }
}

std::vector<int> FitColumnWidths(const std::vector<int>& preferred, int stretch, int available)
{
    int64_t total = 0;
    for (int w : preferred)
        total += w;
    if (total <= 0)
        return {};
    std::vector<int> widths(preferred);
    if (total >= available)
        return widths;
    if (stretch < 0 || stretch >= int(preferred.size())) {
        // The factor is above 1 here, and each width is cut to whole pixels: 100 and 200 fitted to
        // 500 become 166 and 333.
        const double factor = double(available) / double(total);
        for (int& w : widths)
            w = int(w * factor);
        return widths;
    }
    // Widths 100, 200, 150 with column 1 stretching to 600 give it 200 + 600 - 450 - 2 = 348, 598
    // in all.
    widths[size_t(stretch)] = std::max(0, int(preferred[size_t(stretch)] + available - total - 2));
    return widths;
}

bool ColumnPercents(const std::vector<int>& actual, const std::vector<int>& fitted, std::vector<int>& percents)
{
    bool changed = false;
    percents.assign(actual.size(), 100);
    for (size_t c = 0; c < actual.size() && c < fitted.size(); ++c) {
        if (fitted[c] <= 0)
            continue;
        // 100 actual against 80 fitted gives 125. Small deviations count as unchanged, so rounding
        // does not pass for a resize.
        const int p = int(int64_t(actual[c]) * 100 / fitted[c]);
        if (p >= 96 && p <= 104)
            continue;
        percents[c] = p;
        changed = true;
    }
    return changed;
}

void ScaleCountsByPercents(std::vector<unsigned>& counts, const std::vector<int>& percents)
{
    for (size_t c = 0; c < counts.size() && c < percents.size(); ++c) {
        if (percents[c] == 100)
            continue;
        const int64_t scaled = int64_t(counts[c]) * percents[c] / 100;
        // 20 at 150 percent gives 30; 3 at 50 percent gives 1 and is raised to 5.
        counts[c] = unsigned(std::clamp<int64_t>(scaled, 5, 100));
    }
}

bool TrackListContextMenu(UINT menuId, CWnd* target, bool throughFrame, CPoint screen)
{
    CMetroMenu menu;
    if (!menu.LoadMenu(menuId))
        return false;
    menu.MakeOwnerDraw(&menu, 1);
    menu.SetFontSize(90);   // 16-pixel symbols; the image lists are made again
    menu.m_imageWidth = 16;
    menu.m_imageHeight = 16;
    // The current menu points to a local object, so the earlier one has to be put back before this
    // method returns.
    CMetroMenu* before = CMetroMenu::SetCurrent(&menu);
    if (!throughFrame && target)
        menu.UpdateCommandUI(target);
    if (CMenu* sub = menu.GetSubMenu(0))
        sub->TrackPopupMenu(TPM_LEFTALIGN | TPM_TOPALIGN, screen.x, screen.y, target);
    CMetroMenu::SetCurrent(before);
    menu.DestroyMenu();
    return true;
}

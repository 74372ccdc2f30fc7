/*
 * Keeps a span of days, names it, moves it back and forth and offers ready-made spans in a menu.
 * GetKind sorts the current dates into a kind each time it is asked, and both GetCaption and Step
 * branch on that, so no kind is stored that could go stale. Menu ids made by BuildZeitraumMenu are
 * turned back into dates by ApplyMenuChoice, so the two must change together. Dialog and menu run
 * through the functions last given to SetZeitraumUi.
 */
#include "foundation/Zeitraum.h"

#include "foundation/Today.h"
#include "foundation/TokenList.h"
#include "foundation/Translate.h"

namespace {

constexpr UINT kAllesAbId = 29067;     // "Alles ab %s"
constexpr UINT kQuartalId = 29221;     // "%d. Quartal %04d"
constexpr UINT kAllesId = 29239;       // "Alles"
constexpr UINT kChooseId = 53306;      // "Zeitraum wählen\nZeitraum"
constexpr int kChooseImage = 7;

CString QuarterText(int quarter, int year)
{
    CString text;
    FormatStringResource(text, kQuartalId, quarter, year);
    return text;
}

CString MonthYearText(int month, int year)
{
    CString text;
    // Months count from 1 here, the name table from 0.
    text.Format("%s %04d", GetMonthNameByIndex(month - 1).GetString(), year);
    return text;
}

// Day 1 of the month \p months after (or before) the given month.
CDatum FirstOfMonth(int month, int year, int months)
{
    // Months are counted through from year 0, so a shift carries over the year by itself: January
    // 2024 with -1 gives 24288 - 1 = 24287, year 2023, remainder 11, month 12.
    const int index = year * 12 + (month - 1) + months;
    // Integer division rounds towards zero; the - 11 makes it round down for a negative index, so
    // the month stays within 1 to 12.
    const int y = index >= 0 ? index / 12 : (index - 11) / 12;
    return CDatum(1, index - y * 12 + 1, y);
}

CDatum LastOfMonth(const CDatum& first)
{
    CDatum last = first;
    // Day 31 is asked for whatever the month; SetDate is relied on to bring it back to the month's
    // last day, as InitCurrentMonth, Step and ApplyMenuChoice do too.
    last.SetDate(31, first.GetMonth(), first.GetYear());
    return last;
}

bool IsLastOfMonth(const CDatum& d)
{
    return d.GetDay() == d.DaysInMonth();
}

} // namespace

void CZeitraum::InitLast30Days()
{
    m_to = GetToday();
    m_from = m_to;
    // Both ends count in Contains, so the span covers 31 days: with today 31 March it starts on 1
    // March.
    m_from.SubDays(30);
    m_openEnd = 0;
    m_followToday = 0;
}

void CZeitraum::InitCurrentMonth()
{
    const CDatum today = GetToday();
    m_from = CDatum(1, today.GetMonth(), today.GetYear());
    m_to.Clear();
    m_to.SetDate(31, today.GetMonth(), today.GetYear());
    m_openEnd = 0;
    m_followToday = 0;
}

void CZeitraum::InitDMY(int fromDay, int fromMonth, int fromYear, int toDay, int toMonth, int toYear)
{
    m_from = CDatum(fromDay, fromMonth, fromYear);
    m_to = CDatum(toDay, toMonth, toYear);
    m_openEnd = 0;
    m_followToday = 0;
}

void CZeitraum::InitFromNumbers(int32_t from, int32_t to)
{
    // The digits are split from the right: 20240315 gives day 15, month 3, year 2024.
    m_from = CDatum(from % 100, from / 100 % 100, from / 10000);
    m_to = CDatum(to % 100, to / 100 % 100, to / 10000);
    m_openEnd = 0;
}

void CZeitraum::ToNumbers(int32_t& from, int32_t& to) const
{
    from = m_from.ToNumber();
    to = m_to.ToNumber();
}

void CZeitraum::ApplyFollowToday()
{
    // Without follow today the open end stays as it was set; with it, the open end is derived from
    // the end date alone, replacing an earlier SetOpenEnd.
    if (m_followToday)
        m_openEnd = m_to.IsEqual(GetToday()) ? 1 : 0;
}

void CZeitraum::SetTo(const CDatum& to)
{
    m_to = to;
    ApplyFollowToday();
}

bool CZeitraum::Contains(const CDatum& date) const
{
    if (!date.IsSet())
        return false;
    if (m_from.IsSet() && date.IsBefore(m_from))
        return false;
    return m_openEnd || !date.IsAfter(m_to);
}

CZeitraum::Kind CZeitraum::GetKind() const
{
    // Tested first, because an open end makes the stored end date meaningless for the kind. An
    // open end without a start falls through to the tests on both dates.
    if (m_from.IsSet() && m_openEnd)
        return kFromStart;
    if (m_from.GetYear() != m_to.GetYear())
        return kAcrossYears;
    // Both dates lie in the same year from here on. The single day must be tested before the whole
    // month and the part of a month, since it would pass as a part too.
    if (m_from.GetMonth() == m_to.GetMonth()) {
        if (m_from.IsEqual(m_to))
            return kDay;
        if (m_from.GetDay() == 1 && IsLastOfMonth(m_to))
            return kMonth;
        return kPartOfMonth;
    }
    if (m_from.GetDay() == 1 && m_from.GetMonth() == 1 && m_to.GetDay() == 31 && m_to.GetMonth() == 12)
        return kYear;
    if (m_from.GetDay() != 1)
        return kOther;
    const int m = m_from.GetMonth();
    // Only calendar quarters count: 1 April to 30 June is one, 1 February to 30 April is kOther.
    if (IsLastOfMonth(m_to) && m_to.GetMonth() == m + 2 && (m == 1 || m == 4 || m == 7 || m == 10))
        return kQuarter;
    return kOther;
}

CString CZeitraum::GetCaption() const
{
    CString text;
    switch (GetKind()) {
    case kFromStart:
        FormatStringResource(text, kAllesAbId, FormatDatum(m_from));
        break;
    case kDay:
        text = m_from.FormatLong();
        break;
    case kMonth:
        text = MonthYearText(m_from.GetMonth(), m_from.GetYear());
        break;
    case kPartOfMonth:
        // The translated pattern is used only if FormatSafe accepts it for these arguments;
        // otherwise the built-in pattern gives the caption.
        if (!FormatSafe(text, TranslateText("%d. - %d. %s %04d").GetString(), m_from.GetDay(), m_to.GetDay(),
                        m_from.GetMonthName(), m_from.GetYear()))
            text.Format("%d. - %d. %s %04d", m_from.GetDay(), m_to.GetDay(), m_from.GetMonthName().GetString(),
                        m_from.GetYear());
        break;
    case kQuarter:
        // The first month gives the number: April is (4 - 1) / 3 + 1 = 2.
        text = QuarterText((m_from.GetMonth() - 1) / 3 + 1, m_from.GetYear());
        break;
    case kYear:
        text.Format("%04d", m_from.GetYear());
        break;
    case kOther:
        // The start is written without its year, as both dates share the one shown with the end.
        text.Format("%s - %s", m_from.FormatDayMonth().GetString(), FormatDatum(m_to).GetString());
        break;
    case kAcrossYears:
        text.Format("%s - %s", FormatDatum(m_from).GetString(), FormatDatum(m_to).GetString());
        break;
    }
    return text;
}

bool CZeitraum::Step(bool forward)
{
    // The step is worked out on copies, so that a refused one leaves the members untouched.
    CDatum from = m_from.GetClamped();
    CDatum to = m_to.GetClamped();
    switch (GetKind()) {
    case kDay:
        if (forward)
            from.AddDays(1);
        else
            from.SubDays(1);
        to = from;
        break;
    case kQuarter:
        if (from.IsSet())
            from = FirstOfMonth(from.GetMonth(), from.GetYear(), forward ? 3 : -3);
        // The end is derived from the new start, not moved itself, as the quarters' last months
        // differ in length: back from 1 April to 30 June gives 1 January to 31 March.
        to = LastOfMonth(FirstOfMonth(from.GetMonth(), from.GetYear(), 2));
        break;
    case kYear: {
        const int year = from.GetYear() + (forward ? 1 : -1);
        // A step forward from 2100 keeps both dates, and Step still returns true.
        if (year <= 2100) {
            from = CDatum(1, 1, year);
            to = CDatum(31, 12, year);
        }
        break;
    }
    default:
        // Every other span steps as a whole month; an open end stays open.
        if (from.IsSet())
            from = FirstOfMonth(from.GetMonth(), from.GetYear(), forward ? 1 : -1);
        // A part of a month thus widens to a whole one: 5 to 20 March 2024 steps forward to 1 to
        // 30 April 2024.
        to.SetDate(31, from.GetMonth(), from.GetYear());
        break;
    }
    // Only steps back are bounded; a span that already starts earlier can still step forward.
    if (!forward && from.IsBefore(CDatum(1, 1, 1990)))
        return false;
    m_from = from;
    m_to = to;
    ApplyFollowToday();
    return true;
}

bool CZeitraum::ApplyMenuChoice(int id)
{
    if (id == kMenuAll) {
        // Start and end dates stay as they are. ApplyFollowToday is passed by, since it could
        // close the end again at once.
        m_openEnd = 1;
        return true;
    }
    CDatum from;
    CDatum to;
    // The size of the id tells its sort, so the largest range is tested first: 202404 is the
    // quarter from April 2024, 2024 the year, 1 to 12 a month.
    if (id > 99999) {
        const int month = id % 100;
        const int year = id / 100;
        from.SetDate(1, month, year);
        to.SetDate(31, month + 2, year);
    } else if (id >= 2000) {
        from.SetDate(1, 1, id);
        to.SetDate(31, 12, id);
    } else if (id >= 1 && id <= 12) {
        const CDatum today = GetToday();
        // Id 12 is the current month and id 1 the one eleven months before, counted from today's
        // date at the time of the choice.
        from = FirstOfMonth(today.GetMonth(), today.GetYear(), id - 12);
        to = LastOfMonth(from);
    } else {
        return false; // the dialog entry or no entry of the menu
    }
    m_from = from;
    m_to = to;
    ApplyFollowToday();
    return true;
}

std::vector<ZeitraumMenuEntry> BuildZeitraumMenu(int flags)
{
    std::vector<ZeitraumMenuEntry> menu;
    const auto separator = [&menu] { menu.push_back({CString(), 0, 0, true}); };
    const CDatum today = GetToday();

    if (flags & kZeitraumMenuAll) {
        menu.push_back({LoadStringId(kAllesId), CZeitraum::kMenuAll, 0, false});
        separator();
    }
    for (int i = 0; i < 12; ++i) {
        const CDatum month = FirstOfMonth(today.GetMonth(), today.GetYear(), i - 11);
        // A line sets off each new year, except before the first month, where nothing of an older
        // year stands above it.
        if (i > 0 && month.GetMonth() == 1)
            separator();
        menu.push_back({MonthYearText(month.GetMonth(), month.GetYear()), i + 1, 0, false});
    }
    if (flags & kZeitraumMenuQuarters) {
        // Quarters and years run up to the one that holds next month.
        const CDatum next = FirstOfMonth(today.GetMonth(), today.GetYear(), 1);
        // Rounds down to the quarter's first month. In December 2024 next month is January 2025,
        // so the quarters offered are 202407, 202410 and 202501, and the years 2023 to 2025.
        const CDatum lastQuarter = CDatum(1, (next.GetMonth() - 1) / 3 * 3 + 1, next.GetYear());
        separator();
        for (int i = -2; i <= 0; ++i) {
            const CDatum q = FirstOfMonth(lastQuarter.GetMonth(), lastQuarter.GetYear(), 3 * i);
            menu.push_back({QuarterText((q.GetMonth() - 1) / 3 + 1, q.GetYear()),
                            q.GetYear() * 100 + q.GetMonth(), 0, false});
        }
        separator();
        for (int year = next.GetYear() - 2; year <= next.GetYear(); ++year) {
            CString text;
            text.Format("%04d", year);
            menu.push_back({text, year, 0, false});
        }
    }
    if (flags & kZeitraumMenuDialog) {
        separator();
        const CTokenList lines = CTokenList::FromStringId(kChooseId); // "menu text\ntooltip"
        menu.push_back({lines.GetAt(0), CZeitraum::kMenuChooseDialog, kChooseImage, false});
    }
    return menu;
}

namespace {

ZeitraumUi& InstalledUi()
{
    // Made on first use, so it is ready whenever SetZeitraumUi is first called.
    static ZeitraumUi ui;
    return ui;
}

} // namespace

ZeitraumUi SetZeitraumUi(ZeitraumUi ui)
{
    // The former functions are handed back so that a caller can install them again later.
    ZeitraumUi before = std::move(InstalledUi());
    InstalledUi() = std::move(ui);
    return before;
}

bool CZeitraum::EditDialog(CWnd* parent)
{
    const auto& run = InstalledUi().editDialog;
    // Filled by position: follow today lands in offerAllUntilToday. The dialog works on this copy,
    // so Cancel changes nothing.
    ZeitraumDialogValues values{m_from, m_to, m_openEnd, m_followToday};
    if (!run || !run(parent, values))
        return false;
    if (values.from.IsSet())
        m_from = values.from.GetClamped();
    m_to = values.to.IsSet() ? values.to.GetClamped() : CDatum();
    // The box decides directly; ApplyFollowToday is not called, as it would overrule the user's
    // choice.
    m_openEnd = values.allUntilToday ? 1 : 0;
    return true;
}

bool CZeitraum::ShowMenu(CWnd* parent, int flags, int x, int y)
{
    const auto& choose = InstalledUi().chooseMenuEntry;
    int id = 0;
    if (!choose || !choose(parent, BuildZeitraumMenu(flags), x, y, id))
        return false;
    // This entry stands for no period, and ApplyMenuChoice would refuse its id.
    if (id == kMenuChooseDialog)
        return EditDialog(parent);
    return ApplyMenuChoice(id);
}

CZeitraum& GetReportZeitraum()
{
    // Callers share this one object by reference, so a change made through one is seen by the
    // others.
    static CZeitraum period; // the last 30 days until start-up sets the month
    return period;
}

#pragma once
// CZeitraum: a span of days from a start to an end date, as every page
// that lists or evaluates data by date shows one. The main pages share one,
// GetReportZeitraum, so switching pages keeps the chosen period.
#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/Datum.h"
#include "platform/CString.h"

class CWnd;

class CZeitraum {
public:
    /// Period kinds (GetKind), which decide caption and stepping.
    enum Kind {
        kAcrossYears = 0,
        kFromStart = 1,  ///< a start and open end: everything from the start
        kDay = 2,
        kMonth = 3,
        kPartOfMonth = 4,
        kQuarter = 5,
        kYear = 6,
        kOther = 7,
    };
    /// Menu ids that are not months, quarters or years.
    static constexpr int kMenuChooseDialog = 14;
    static constexpr int kMenuAll = 15;

    /// The last 30 days up to today.
    CZeitraum() { InitLast30Days(); }

    /// Start today − 30 days, end today; both flags cleared.
    void InitLast30Days();
    /// Start day 1 and end the last day of the current month; flags cleared.
    void InitCurrentMonth();
    /// Start and end stored unchecked; both flags cleared.
    void InitDMY(int fromDay, int fromMonth, int fromYear, int toDay, int toMonth, int toYear);
    /// Start and end from yyyymmdd without check; open end cleared, follow
    /// today unchanged.
    void InitFromNumbers(int32_t from, int32_t to);
    /// Start and end as yyyymmdd, 0 for an unset date.
    void ToNumbers(int32_t& from, int32_t& to) const;
    void CopyFrom(const CZeitraum& other) { *this = other; }

    CDatum GetFrom() const { return m_from; }
    CDatum GetTo() const { return m_to; }
    /// Sets the start (no date: no lower bound).
    void SetFrom(const CDatum& from) { m_from = from; }
    /// Sets the end; with follow today, open end becomes (end is today).
    void SetTo(const CDatum& to);
    bool IsOpenEnd() const { return m_openEnd != 0; }
    void SetOpenEnd(bool open) { m_openEnd = open ? 1 : 0; }
    bool IsFollowToday() const { return m_followToday != 0; }
    void SetFollowToday(bool follow) { m_followToday = follow ? 1 : 0; }

    /// A date is inside when it is set, not before a set start and, unless
    /// the end is open, not after the end.
    bool Contains(const CDatum& date) const;
    Kind GetKind() const;
    /// "März 2024", "2. Quartal 2024", "5. - 20. März 2024", ... (translated).
    CString GetCaption() const;
    /// One step forward or back: a day, a quarter, a year, or else a whole
    /// month. False, nothing changed, when the new start would lie before
    /// 1 January 1990.
    bool Step(bool forward);

    /// Applies a chosen entry of the period menu (BuildZeitraumMenu, the same
    /// day): a month, quarter or year, or kMenuAll. False for the dialog
    /// entry, which the caller handles, and for unknown ids.
    bool ApplyMenuChoice(int id);

    /// Free choice in the period dialog (see SetZeitraumUi). On OK a set
    /// start replaces the start, the end becomes the dialog's end (no date
    /// when that is empty) and open end the state of "Alles bis heute
    /// anzeigen", which is offered while follow today is set. False, nothing
    /// changed, on Cancel or without a dialog.
    bool EditDialog(CWnd* parent);
    /// The period popup menu (BuildZeitraumMenu with \p flags) at the screen
    /// point (x, y); applies the chosen entry. False when nothing was chosen.
    bool ShowMenu(CWnd* parent, int flags, int x, int y);

    friend bool operator==(const CZeitraum&, const CZeitraum&) = default;

private:
    void ApplyFollowToday();

    CDatum m_from;
    CDatum m_to;
    int32_t m_openEnd = 0;
    int32_t m_followToday = 0;
};

/// One entry of the period popup menu.
struct ZeitraumMenuEntry {
    CString text;
    int id = 0;
    int image = 0;
    bool separator = false;  ///< a separator line; text and id unused
};

/// Flags of BuildZeitraumMenu.
enum ZeitraumMenuFlags {
    kZeitraumMenuQuarters = 1,  ///< three quarters and three years
    kZeitraumMenuDialog = 2,    ///< "Zeitraum wählen" for the period dialog
    kZeitraumMenuAll = 4,       ///< "Alles" first
};

/// The entries of the period popup menu for today: the last 12 months
/// (ids 1..12, oldest first) and, by \p flags, quarters (id year × 100 +
/// first month), years (id = year), "Alles" and the dialog entry.
std::vector<ZeitraumMenuEntry> BuildZeitraumMenu(int flags);

/// What the period dialog shows and gives back.
struct ZeitraumDialogValues {
    CDatum from;
    CDatum to;
    int32_t allUntilToday = 0;       ///< the box "Alles bis heute anzeigen"
    int32_t offerAllUntilToday = 0;  ///< whether the box is shown
};

/// The dialog and the menu of the period belong to the user interface, which
/// installs them at start-up (InstallZeitraumUi of dialogs/); tests may
/// install their own. Without them EditDialog and ShowMenu choose nothing.
struct ZeitraumUi {
    /// Runs the period dialog on \p values; true on OK with the values read back.
    std::function<bool(CWnd* parent, ZeitraumDialogValues& values)> editDialog;
    /// Shows the entries at the screen point; true with the chosen entry's id.
    std::function<bool(CWnd* parent, const std::vector<ZeitraumMenuEntry>& entries, int x, int y, int& id)>
        chooseMenuEntry;
};

/// Installs \p ui (empty members: nothing chosen) and returns the one before.
ZeitraumUi SetZeitraumUi(ZeitraumUi ui);

/// The period shared by the main pages.
CZeitraum& GetReportZeitraum();

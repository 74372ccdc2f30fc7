#pragma once
// CFittedListCtrl: the columns the own report lists share. Each column has
// a title, a sort kind and a preferred width; one column may stretch. The
// list fits the preferred widths to its width whenever it is sized, until
// the user drags a divider, and then tells by how much the user resized
// each column. The totals bar under the list (m_pColumnWnd) follows the
// widths and the horizontal scroll. It also walks the selection, posts key
// commands and marks the row under a right click for the lists.
#include <vector>

#include "controls/ListMessages.h"
#include "controls/ListSupport.h"
#include "platform/Arrays.h"
#include "platform/ListView.h"

class CColumnWnd;
class CDC;

/// What the user made of a list's rows: the order of a header click and the
/// rows marked. A page that goes away for a while (for the print preview)
/// keeps it, and the list its return fills anew takes it back.
struct ListAnsicht {
    /// A row: its item data (the record id), and where it stood for a row
    /// without one (the books' opening row).
    struct Zeile {
        DWORD_PTR data = 0;
        int row = -1;
    };
    int sortColumn = -1;        ///< the header click's column; -1: the order the rows were filled in
    bool descending = false;
    std::vector<Zeile> selected;
    Zeile focused;
    Zeile top;                  ///< the first row in view
};

class CFittedListCtrl : public CListCtrl
{
public:
    ~CFittedListCtrl() override;

    CColumnWnd* m_pColumnWnd = nullptr;    ///< totals bar under the list
    BOOL m_liveScrollRepaint = FALSE;      ///< repaint while the thumb is dragged

    int GetColumnCount() const { return m_columnCount; }
    /// Title of a column, at most 80 characters.
    CString GetColumnTitle(int column) const;
    int GetSortKind(int column) const;
    int GetPreferredWidth(int column) const;

    /// Fits the preferred widths to \p width (negative: the client width);
    /// nothing once the user resized a column.
    void FitColumns(int width, int height);
    /// The widths FitColumns gives the columns in \p available pixels: the
    /// preferred widths (FitColumnWidths), none below its least width (its
    /// title measured in the header's font, the totals bar text under it,
    /// LeastColumnWidth). What that takes beyond the room comes out of the
    /// stretch column, down to its own least width (m_stretchGivesWay);
    /// when they need more than there is, the list scrolls.
    std::vector<int> FittedWidths(int available);
    /// The user's resize percentage of each column into \p out (column
    /// count entries); false when nothing was resized by the user.
    BOOL GetColumnPercents(int* out);
    /// Scales stored character counts by the user's resize percentages
    /// (5..100); false (counts unchanged) when the user resized nothing.
    BOOL GetColumnWidths(CUIntArray& counts);
    BOOL IsUserResized() const { return m_userResized; }

    /// The header sort, the selected and focused rows and the first row in view.
    ListAnsicht GetAnsicht() const;
    /// Sorts the rows as \p ansicht was sorted by a header click, then marks
    /// and focuses its rows that are still there (by item data) and shows
    /// them where they stood. Rows it does not name lose their marks.
    void SetAnsicht(const ListAnsicht& ansicht);

    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    /// Where the room for a vertical scroll bar comes off the width.
    enum class ScrollBarRoom {
        WhenWider,   ///< only from a list wider than the bar; a list of width 0 is not fitted
        Always,      ///< always; a list too narrow gets its preferred widths
    };
    explicit CFittedListCtrl(ScrollBarRoom room);

    /// The pixels the columns are fitted into in a client area \p clientWidth wide.
    int FitWidth(int clientWidth) const;
    /// Sets the preferred widths (one per column, missing ones 0) and the
    /// stretch column, then fits them.
    virtual void ApplyPreferredWidths(std::vector<int> widths, int stretchColumn);
    /// Preferred widths of \p unit pixels per character of \p counts (one
    /// per column) and a margin (30 for column 0, 14 for the others).
    void ApplyCharCounts(int stretchColumn, const int* counts, int unit);
    /// \p counts with a 0 for every column beyond them.
    std::vector<int> CountsForColumns(const CUIntArray& counts) const;
    /// Title and format of a column; the bar takes the alignment.
    BOOL SetColumnFormat(int column, LPCTSTR title, int format);
    /// The item data of display row \p row; 0 outside the rows.
    virtual DWORD_PTR GetRowKey(int row) const = 0;
    /// The first display row with item data \p key; -1 when none.
    virtual int FindRowKey(DWORD_PTR key) const = 0;
    /// The column and direction of the last header click that still orders
    /// the rows; false when the rows stand in the order they were filled in.
    virtual bool GetHeaderSort(int& column, bool& descending) const = 0;
    /// Sorts the rows as a header click on \p column (\p descending: the
    /// second click) does.
    virtual void SetHeaderSort(int column, bool descending) = 0;
    /// The narrowest \p column may become beyond what its title (\p title
    /// pixels with the header's padding, 0 without a title) and its totals
    /// text need; the base asks for nothing more.
    virtual int LeastColumnWidth(int column, int title) const;

    /// Next selected row after *position (from the top when null) of
    /// \p rowCount rows; the result is also written to *position.
    int NextSelectedRow(int* position, int rowCount) const;
    /// Posts \p command to the parent for the key of \p pMsg; without a
    /// command the list handles the key.
    BOOL PostKeyCommand(MSG* pMsg, UINT command);
    /// Marks the row under the right click \p pNMHDR; where it happened on the screen.
    CPoint MarkClickedRow(NMHDR* pNMHDR);
    /// Fills the client area below a shown header with \p color; TRUE (erased).
    BOOL EraseBelowHeader(CDC* pDC, COLORREF color);

    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    void OnSize(UINT nType, int cx, int cy);
    LRESULT OnFitColumns(WPARAM wParam, LPARAM lParam);

    int m_columnCount = 0;
    std::vector<int> m_sortKinds;          ///< one kind per column once the columns are set
    std::vector<int> m_preferredWidths;    ///< pixels per column
    int m_stretchColumn = -1;
    /// Where the columns need more than there is, the stretch column gives
    /// way down to its least width; else only by what the titles took and
    /// the list scrolls.
    bool m_stretchGivesWay = false;
    BOOL m_userResized = FALSE;
    CRect m_lastWindowRect;

private:
    ScrollBarRoom m_scrollBarRoom;

    DECLARE_MESSAGE_MAP()
};

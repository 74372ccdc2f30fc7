#pragma once
// CMainChildDlg: the base of every page of the main window. A page is a
// modeless child dialog that the frame creates from its template inside its
// single child frame (see dialogs/PageSite.h) and destroys when the next
// page replaces it. The base adds to CNewDialog:
//   - proportional layout: OnInitDialog records every control's rectangle
//     and the client size; each resize moves and stretches the controls by
//     the ratio of the new client size to the recorded one (combo boxes
//     keep their height, picture statics their size);
//   - two command tables the command bar reads when the page is shown: the
//     bar list (one entry per button: command, flags, text-off mark) and the
//     drop-down table (command -> menu resource, or kPageDropDownMenu when
//     the page builds the drop-down in ShowDropDownMenu);
//   - what the frame and the bar call on the shown page: IdleUpdate,
//     OnLeave, DrawBarButtonImage, ShowDropDownMenu;
//   - the year menu of the statistics page.
// Enter and Escape never close a page.
#include "controls/CommandBarPage.h"
#include "controls/FittedListCtrl.h"
#include "dialogs/NewDialog.h"
#include "foundation/MyArrays.h"

#include <initializer_list>
#include <utility>
#include <vector>

class CHtmlTextCtrl;
class CMyTabCtrl;
struct MetroBarButton;

/// What the user made of a page's lists, by the list's control id.
using PageAnsicht = std::vector<std::pair<UINT, ListAnsicht>>;

class CMainChildDlg : public CNewDialog, public CCommandBarPage
{
public:
    static constexpr int kMaxLayoutEntries = 200;

    /// One recorded control; entry 0 holds the client rectangle at capture time.
    struct LayoutEntry {
        UINT id = 0;
        RECT rect;
        BYTE keepHeight = 0;   ///< combo boxes
        BYTE keepSize = 0;     ///< picture statics
    };

    /// \p parent is ignored: the frame gives the page its parent at Create.
    explicit CMainChildDlg(UINT templateId, CWnd* parent = nullptr);

    /// Records the layout table from the controls as they stand; returns TRUE.
    virtual BOOL CaptureLayout();
    /// Idle time: the page's buttons follow its command-update handlers
    /// (controls without a handler keep their state).
    virtual void IdleUpdate();
    /// Moves and sizes the recorded controls for the current client size.
    virtual void ApplyLayout();
    /// For a page that lays out its own controls: the client area inside
    /// the page margins. False before the layout was captured or while the
    /// page has no size.
    bool GetPageArea(CRect& area) const;
    /// Moves child \p id to (left, top)-(right, bottom); a negative extent
    /// becomes 0. A missing child is skipped.
    void PlaceItem(UINT id, int left, int top, int right, int bottom);
    /// The head of an evaluation page within \p area: the title with the
    /// account link at its right, below them the tab row (\p tabsWidth
    /// wide) with the net/gross switch at its right. Returns the bottom of
    /// the tab row.
    int PlaceHeadAndTabs(const CRect& area, UINT title, UINT link, UINT tabs, int tabsWidth, UINT toggle);
    /// The page's markup text control \p id; null before the page exists
    /// or for another kind of control.
    CHtmlTextCtrl* GetMarkupCtrl(UINT id) const;
    /// The page's tab control \p id; null likewise.
    CMyTabCtrl* GetTabs(UINT id) const;
    /// Gives that head its look: the title with arrows, the account link
    /// with its side symbol, flat tabs filled with \p colors, and the
    /// net/gross switch showing \p netto.
    void StyleHeadAndTabs(UINT title, UINT link, UINT tabs, std::initializer_list<COLORREF> colors, UINT toggle,
                          bool netto);
    /// Called just before another page replaces this one.
    virtual void OnLeave();
    /// The sort and the marked rows of every list of the page, kept by the
    /// frame while another page is shown in its place (the print preview).
    virtual PageAnsicht GetAnsicht() const;
    /// Gives each list of the page filled anew what \p ansicht kept of it.
    virtual void SetAnsicht(const PageAnsicht& ansicht);
    /// The command bar paints a button whose image the page may draw (flag
    /// 0x200); true when the page drew it. The base draws nothing.
    bool DrawBarButtonImage(CDC* dc, const RECT& imageRect, COLORREF background, const MetroBarButton& button) override;
    /// The user opened a bar button whose drop-down the page builds; (x, y)
    /// is the screen point under the button. The base does nothing.
    void ShowDropDownMenu(int x, int y, CWnd* owner, const MetroBarButton& button) override;

    /// A menu of ten years ending with \p baseYear (negative: next year),
    /// preselecting StatistikJahr. True when another year was chosen; it is
    /// then in StatistikJahr.
    bool ShowYearMenu(int baseYear, int x, int y);

    /// Appends a button to the command bar list (command 0: a separator).
    void AddBarCommand(UINT command, UINT flags = 0, UINT textOff = 0);

    UINT m_templateId;
    CMyUIntArray m_dropDownCommands;   ///< drop-down table: commands ...
    CUIntArray m_dropDownMenus;        ///< ... and their menus
    CUIntArray m_barCommands;          ///< command bar list: command (0 separator)
    CUIntArray m_barFlags;             ///< button flags (see controls/MetroBarCtrl.h)
    CUIntArray m_barTextOff;           ///< 1: image only
    LayoutEntry m_layout[kMaxLayoutEntries];
    int m_layoutCount = 0;             ///< used entries with entry 0; 0 before capture

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void DrawBackground(CDC* dc, const RECT& clip) override;
    /// Fills the page in its area colour around \p child (a list that
    /// paints itself), within \p clip.
    void FillAroundChild(CDC* dc, const RECT& clip, CWnd* child);
    void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()
};

/// True when \p wnd or one of its ancestors is the active window.
bool IsInActiveWindow(CWnd* wnd);

#pragma once
// CNewDialog: the base of every dialog and page. It gives a plain template
// the program's look:
//   - translates the caption and the control texts into the interface language;
//   - measures the font and the screen (m_avgCharWidth, m_lineHeight, m_dpi);
//   - reads the template's placeholders: control 20480 the content area,
//     49321 the help panel, 49238 the start of the bottom bar, white-frame
//     statics with id -1 the area boxes (all hidden, the panel excepted);
//   - widens buttons and statics whose text does not fit;
//   - hands the controls to the control factory (ConvertDialogControls),
//     which replaces them by the own controls;
//   - paints the background: the area colour, or the surround colour with
//     rounded area boxes; statics with the mark-up static painter;
//   - colours the focused field (design colour 63) and the faulty one
//     (m_errorCtrlId of CErrorFieldHost, 0xD6D6FF while it has the focus);
//   - shows the help text of the focused field (string resource 1000..1999
//     of its id) in the help panel and collapses or expands the panel;
//   - dims its owner while it is open when m_dimOwner is set (design flag 7).
//
// A dialog derived from it is written like any CDialog (see platform/README.md):
//
//   class CKontoDlg : public CNewDialog {
//   public:
//       explicit CKontoDlg(CWnd* parent) : CNewDialog(IDD_KONTO, parent) {}
//   protected:
//       BOOL OnInitDialog() override
//       {
//           m_replacePushButtons = FALSE;    // switches go before the base
//           CNewDialog::OnInitDialog();       // translate, measure, convert
//           ...                               // own set-up
//           return TRUE;
//       }
//       void OnOK() override
//       {
//           if (!UpdateData(TRUE)) return;
//           if (m_nummer.IsEmpty()) { m_errorCtrlId = IDC_NUMMER; GotoDlgCtrl(GetDlgItem(IDC_NUMMER)); return; }
//           CNewDialog::OnOK();
//       }
//   };
#include <climits>

#include "controls/ErrorFieldHost.h"
#include "dialogs/NewHelpCtrl.h"
#include "foundation/MyArrays.h"
#include "platform/Dialog.h"

class XJsonValue;

/// Placeholder ids of the templates.
inline constexpr int IDC_CONTENT_AREA = 20480;
inline constexpr int IDC_BOTTOM_BAR = 49238;

class CNewDialog : public CDialog, public CErrorFieldHost
{
public:
    /// For pages, which set their template later: no parent, no dimming.
    CNewDialog();
    CNewDialog(UINT nIDTemplate, CWnd* pParent);
    ~CNewDialog() override;

    /// Paints the background; an empty \p clip means the whole client area.
    virtual void DrawBackground(CDC* dc, const RECT& clip);
    /// Lets a dialog change the help text of a control before it is shown.
    virtual void GetHelpText(UINT nID, CString* text);
    /// Offers an application message to the visible dialogs this dialog owns;
    /// TRUE when one took it.
    virtual BOOL ForwardToOwnedDialogs(UINT nID, XJsonValue* data);

    /// Sizes the help panel and the dialog for the show-help setting.
    void LayoutHelpPanel();
    /// Makes the mark-up text control or the text view \p id as tall as its
    /// text needs: what lies below it (controls, bottom bar) moves down and
    /// the dialog grows, by at most \p limit pixels and never past the
    /// screen's free area (a text view scrolls what is left). The pixels it
    /// grew by, 0 when the text fits or \p id is neither.
    int FitTextHeight(UINT id, int limit = INT_MAX);
    /// Widens the text view \p id so that its widest word (a long path) need
    /// not be broken, by at most \p limit pixels and never past the screen's
    /// free area: the dialog widens with it, what stands right of the
    /// view's middle moves right and what spans the view's width widens too.
    /// The pixels it widened by, 0 when the words fit or \p id is no text view.
    int FitTextWidth(UINT id, int limit);
    /// Makes the text view \p id show its whole text as the message box does:
    /// wider for its widest word, then taller for its lines, each by at most
    /// 250 pixels (scaled for the screen) and within the screen's free area;
    /// a text larger still is broken and scrolls. What it grew by.
    CSize FitTextView(UINT id);

    /// The kill-focus check of a field that can refuse its text: field
    /// \p nIDC alone is read (UpdateField) and, when taken, shown again in
    /// its form. FALSE when it was refused: its message was shown and the
    /// focus is back in it with its text selected, before another field
    /// takes a key. The other fields are neither read nor shown again.
    BOOL TakeLeftField(int nIDC);

    /// Leaving a field for "Abbrechen" (a mouse press on the Cancel button,
    /// or Cancel, Escape or the close box end the dialog) reads nothing: the
    /// fields' kill-focus notifications reach the control, not the dialog,
    /// so that Cancel closes without a check or a message and changes nothing.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;

    // Colours (design colours at construction).
    COLORREF m_surroundColor;
    COLORREF m_outsideTextColor;
    COLORREF m_areaColor;
    COLORREF m_frameColor;
    COLORREF m_insideTextColor;
    COLORREF m_accentBack;
    COLORREF m_accentText;
    CFont m_ownFont;                 ///< made only when the template font is replaced
    CRect m_contentArea;             ///< empty without placeholder 20480
    CRect m_bottomBar;               ///< empty without placeholder 49238
    BOOL m_replacePushButtons = TRUE;
    BOOL m_replaceLists = TRUE;
    BOOL m_replaceCombos = TRUE;
    BOOL m_singleLineEdits = FALSE;  ///< subclass single-line edits with SingleLineEdit
    int m_convertedListId = 0;
    BOOL m_embedded = FALSE;         ///< a page inside a frame: no widening, no dimming
    BOOL m_initialised = FALSE;
    CNewHelpCtrl m_helpCtrl;
    int m_helpPanelWidth = 0;
    int m_dialogWidth = 0;
    int m_avgCharWidth = 0;
    int m_lineHeight = 0;
    int m_dpi = 96;
    BOOL m_gradientSurround;
    BOOL m_hasHelpPanel = FALSE;
    BOOL m_helpTextFixed = FALSE;
    BOOL m_dimOwner;
    CRectList<CRect> m_areaRects;    ///< area boxes, client coordinates

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnEraseBkgnd(CDC* pDC);
    LRESULT OnPaintBackground(WPARAM wParam, LPARAM lParam);
    void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    void OnDestroy();
    void OnToggleHelp();
    DECLARE_MESSAGE_MAP()

private:
    void ReadChildren(CDC& dc, const TEXTMETRIC& tm, bool translate, bool ownFont);
    void DrawStatic(LPDRAWITEMSTRUCT dis);
    bool m_pushedDimming = false;
    bool m_cancelling = false;   ///< Cancel runs, or ended the dialog
    CBrush m_focusBrush;
    CBrush m_errorBrush;
    CBrush m_flatBrush;
    LOGFONT m_logFont;
};

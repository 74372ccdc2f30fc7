/*
 * Typed wrappers turn ordinary method calls into Win32 control messages and cast the results back.
 * The inline methods keep nothing on the C++ side: text, selection, range and colours live in the
 * window, so each getter asks the control again and needs an existing window. None of the classes
 * declares a per-object data member, which is what lets a plain CWnd pointer be treated as one of
 * them, so adding a field would break that use. Owner drawing runs the other way, from the parent
 * through OnChildNotify to the virtual DrawItem and MeasureItem.
 */
#pragma once
// The standard controls of dialog templates. Each class only wraps messages
// of its window class, so any CWnd* of such a window may be used through it.
//
// Notifications reach the parent as WM_COMMAND (BN_CLICKED, EN_CHANGE,
// CBN_SELCHANGE, ...) with the control's id and handle. Owner-drawn buttons,
// statics, combo boxes and list boxes are painted by the parent's
// WM_DRAWITEM (by default handed to the control's DrawItem), and the parent
// colours text controls through WM_CTLCOLOR (ON_WM_CTLCOLOR).
#include "platform/Wnd.h"

class CButton : public CWnd
{
public:
    BOOL Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int GetCheck() const { return int(SendMessage(BM_GETCHECK)); }
    void SetCheck(int nCheck) { SendMessage(BM_SETCHECK, WPARAM(nCheck)); }
    // Returns combined bits, not a single value: the low two bits are the check state, BST_PUSHED
    // is 4 and BST_FOCUS is 8. A checked button that has the focus yields 1 + 8 = 9.
    UINT GetState() const { return UINT(SendMessage(BM_GETSTATE)); }
    void SetState(BOOL bHighlight) { SendMessage(BM_SETSTATE, WPARAM(bHighlight)); }
    // The low word of the window style holds the BS_ bits and the high word the WS_ bits. WS_CHILD
    // | WS_VISIBLE | BS_AUTOCHECKBOX is 0x50000003, which the mask reduces to 3.
    UINT GetButtonStyle() const { return GetStyle() & 0xFFFF; }
    void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE) { SendMessage(BM_SETSTYLE, nStyle, bRedraw); }
    // Returns the previously set bitmap, or null if there was none. The button does not delete
    // either handle, so the caller must keep the new one alive while it is shown.
    HBITMAP SetBitmap(HBITMAP hBitmap)
    { return reinterpret_cast<HBITMAP>(SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(hBitmap))); }
    HBITMAP GetBitmap() const { return reinterpret_cast<HBITMAP>(SendMessage(BM_GETIMAGE, IMAGE_BITMAP)); }
    /// Paints an owner-drawn button (BS_OWNERDRAW) when the parent leaves it to the button.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CStatic : public CWnd
{
public:
    // The default nID suits labels that are never looked up by id; pass a distinct one if the
    // parent has to find the control.
    BOOL Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID = 0xFFFF);
    HBITMAP SetBitmap(HBITMAP hBitmap)
    { return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(hBitmap))); }
    HBITMAP GetBitmap() const { return reinterpret_cast<HBITMAP>(SendMessage(STM_GETIMAGE, IMAGE_BITMAP)); }
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CEdit : public CWnd
{
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE);
    void GetSel(int& nStartChar, int& nEndChar) const;
    void ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo = FALSE)
    { SendMessage(EM_REPLACESEL, bCanUndo, reinterpret_cast<LPARAM>(lpszNewText)); }
    void SetLimitText(UINT nMax) { SendMessage(EM_LIMITTEXT, nMax); }
    // Zero does not forbid typing: the edit control takes it as its largest possible limit. A
    // limit restrains user input only and neither shortens existing text nor affects text set by
    // the program.
    void LimitText(int nChars = 0) { SendMessage(EM_LIMITTEXT, WPARAM(nChars)); }
    // A read-only edit asks its parent for colours with WM_CTLCOLORSTATIC instead of
    // WM_CTLCOLOREDIT, so the parent's colour handler sees a different control type after this
    // call.
    BOOL SetReadOnly(BOOL bReadOnly = TRUE) { return BOOL(SendMessage(EM_SETREADONLY, bReadOnly)); }
    int GetLineCount() const { return int(SendMessage(EM_GETLINECOUNT)); }
    BOOL GetModify() const { return BOOL(SendMessage(EM_GETMODIFY)); }
    // The control raises this flag itself when the user edits and clears it when its text is set
    // as a whole, so set it after filling the edit, not before.
    void SetModify(BOOL bModified = TRUE) { SendMessage(EM_SETMODIFY, bModified); }
    void GetRect(LPRECT lpRect) const { SendMessage(EM_GETRECT, 0, reinterpret_cast<LPARAM>(lpRect)); }
    // Affects multiline edits only; a null rectangle restores the default formatting area.
    void SetRect(LPCRECT lpRect) { SendMessage(EM_SETRECT, 0, reinterpret_cast<LPARAM>(lpRect)); }
    /// Grey hint text shown while the edit is empty.
    BOOL SetCueBanner(LPCTSTR lpszText) { return BOOL(SendMessage(EM_SETCUEBANNER, 0, reinterpret_cast<LPARAM>(lpszText))); }
    void Cut() { SendMessage(WM_CUT); }
    void Copy() { SendMessage(WM_COPY); }
    void Paste() { SendMessage(WM_PASTE); }
    // Deletes just the selected text, without using the clipboard.
    void Clear() { SendMessage(WM_CLEAR); }
    BOOL Undo() { return BOOL(SendMessage(WM_UNDO)); }
    static constexpr UINT EM_SETCUEBANNER = 0x1501;
};

class CComboBox : public CWnd
{
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // Returns the new item's index, which with CBS_SORT need not be the last one, so use this
    // result for SetItemData. Failures are negative: CB_ERR (-1) or CB_ERRSPACE (-2).
    int AddString(LPCTSTR lpszString) { return int(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lpszString))); }
    // Ignores CBS_SORT and places the item exactly at nIndex; -1 appends it.
    int InsertString(int nIndex, LPCTSTR lpszString)
    { return int(SendMessage(CB_INSERTSTRING, WPARAM(nIndex), reinterpret_cast<LPARAM>(lpszString))); }
    // Returns the number of items left. Later items move down by one index, so delete from the end
    // when removing several.
    int DeleteString(UINT nIndex) { return int(SendMessage(CB_DELETESTRING, nIndex)); }
    void ResetContent() { SendMessage(CB_RESETCONTENT); }
    int GetCount() const { return int(SendMessage(CB_GETCOUNT)); }
    int GetCurSel() const { return int(SendMessage(CB_GETCURSEL)); }
    // Does not send CBN_SELCHANGE, so the caller must run any dependent update itself. Passing -1
    // clears the selection and returns CB_ERR although nothing failed.
    int SetCurSel(int nSelect) { return int(SendMessage(CB_SETCURSEL, WPARAM(nSelect))); }
    void GetLBText(int nIndex, CString& rString) const;
    CString GetLBText(int nIndex) const { CString s; GetLBText(nIndex, s); return s; }
    int GetLBTextLen(int nIndex) const { return int(SendMessage(CB_GETLBTEXTLEN, WPARAM(nIndex))); }
    // Matches prefixes without regard to case, starting after nStartAfter and wrapping round to
    // the top; -1 searches from the first item. With "Redder" before "Red", looking for "Red"
    // finds "Redder", while FindStringExact finds "Red".
    int FindString(int nStartAfter, LPCTSTR lpszString) const
    { return int(SendMessage(CB_FINDSTRING, WPARAM(nStartAfter), reinterpret_cast<LPARAM>(lpszString))); }
    int FindStringExact(int nIndexStart, LPCTSTR lpszFind) const
    { return int(SendMessage(CB_FINDSTRINGEXACT, WPARAM(nIndexStart), reinterpret_cast<LPARAM>(lpszFind))); }
    int SelectString(int nStartAfter, LPCTSTR lpszString)
    { return int(SendMessage(CB_SELECTSTRING, WPARAM(nStartAfter), reinterpret_cast<LPARAM>(lpszString))); }
    DWORD_PTR GetItemData(int nIndex) const { return DWORD_PTR(SendMessage(CB_GETITEMDATA, WPARAM(nIndex))); }
    int SetItemData(int nIndex, DWORD_PTR dwItemData)
    { return int(SendMessage(CB_SETITEMDATA, WPARAM(nIndex), LPARAM(dwItemData))); }
    // An invalid index gives CB_ERR cast to a pointer, which is not null, so a null test does not
    // detect it.
    void* GetItemDataPtr(int nIndex) const { return reinterpret_cast<void*>(GetItemData(nIndex)); }
    int SetItemDataPtr(int nIndex, void* p) { return SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(p)); }
    /// \p nIndex -1 sets the height of the selection field.
    int SetItemHeight(int nIndex, UINT cyItemHeight)
    { return int(SendMessage(CB_SETITEMHEIGHT, WPARAM(nIndex), LPARAM(cyItemHeight))); }
    int GetItemHeight(int nIndex) const { return int(SendMessage(CB_GETITEMHEIGHT, WPARAM(nIndex))); }
    void ShowDropDown(BOOL bShowIt = TRUE) { SendMessage(CB_SHOWDROPDOWN, bShowIt); }
    BOOL GetDroppedState() const { return BOOL(SendMessage(CB_GETDROPPEDSTATE)); }
    BOOL LimitText(int nMaxChars) { return BOOL(SendMessage(CB_LIMITTEXT, WPARAM(nMaxChars))); }
    // Both positions are packed into 16-bit halves, start in the low word. (0, -1) becomes
    // 0xFFFF0000 and selects all the text; a start of -1 removes the selection.
    BOOL SetEditSel(int nStartChar, int nEndChar) { return BOOL(SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(nStartChar, nEndChar))); }
    int SetDroppedWidth(UINT nWidth) { return int(SendMessage(CB_SETDROPPEDWIDTH, nWidth)); }
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CListBox : public CWnd
{
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int AddString(LPCTSTR lpszItem) { return int(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lpszItem))); }
    int InsertString(int nIndex, LPCTSTR lpszItem)
    { return int(SendMessage(LB_INSERTSTRING, WPARAM(nIndex), reinterpret_cast<LPARAM>(lpszItem))); }
    int DeleteString(UINT nIndex) { return int(SendMessage(LB_DELETESTRING, nIndex)); }
    void ResetContent() { SendMessage(LB_RESETCONTENT); }
    int GetCount() const { return int(SendMessage(LB_GETCOUNT)); }
    // Meant for single-selection lists, where -1 means nothing is selected; with multiple
    // selection use GetSel for each item.
    int GetCurSel() const { return int(SendMessage(LB_GETCURSEL)); }
    int SetCurSel(int nSelect) { return int(SendMessage(LB_SETCURSEL, WPARAM(nSelect))); }
    void GetText(int nIndex, CString& rString) const;
    int GetTextLen(int nIndex) const { return int(SendMessage(LB_GETTEXTLEN, WPARAM(nIndex))); }
    int FindString(int nStartAfter, LPCTSTR lpszItem) const
    { return int(SendMessage(LB_FINDSTRING, WPARAM(nStartAfter), reinterpret_cast<LPARAM>(lpszItem))); }
    int FindStringExact(int nIndexStart, LPCTSTR lpszFind) const
    { return int(SendMessage(LB_FINDSTRINGEXACT, WPARAM(nIndexStart), reinterpret_cast<LPARAM>(lpszFind))); }
    int SelectString(int nStartAfter, LPCTSTR lpszItem)
    { return int(SendMessage(LB_SELECTSTRING, WPARAM(nStartAfter), reinterpret_cast<LPARAM>(lpszItem))); }
    DWORD_PTR GetItemData(int nIndex) const { return DWORD_PTR(SendMessage(LB_GETITEMDATA, WPARAM(nIndex))); }
    int SetItemData(int nIndex, DWORD_PTR dwItemData)
    { return int(SendMessage(LB_SETITEMDATA, WPARAM(nIndex), LPARAM(dwItemData))); }
    int SetItemHeight(int nIndex, UINT cyItemHeight)
    { return int(SendMessage(LB_SETITEMHEIGHT, WPARAM(nIndex), LPARAM(cyItemHeight))); }
    int GetItemHeight(int nIndex) const { return int(SendMessage(LB_GETITEMHEIGHT, WPARAM(nIndex))); }
    int GetSel(int nIndex) const { return int(SendMessage(LB_GETSEL, WPARAM(nIndex))); }
    // For multiple-selection lists only. Unlike the other index messages, LB_SETSEL takes the flag
    // in wParam and the index in lParam; index -1 applies the flag to every item.
    int SetSel(int nIndex, BOOL bSelect = TRUE) { return int(SendMessage(LB_SETSEL, bSelect, LPARAM(nIndex))); }
    int GetSelCount() const { return int(SendMessage(LB_GETSELCOUNT)); }
    int GetTopIndex() const { return int(SendMessage(LB_GETTOPINDEX)); }
    int SetTopIndex(int nIndex) { return int(SendMessage(LB_SETTOPINDEX, WPARAM(nIndex))); }
    int GetItemRect(int nIndex, LPRECT lpRect) const
    { return int(SendMessage(LB_GETITEMRECT, WPARAM(nIndex), reinterpret_cast<LPARAM>(lpRect))); }
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CProgressCtrl : public CWnd
{
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // Packs both limits into one 16-bit pair, so (0, 100) is sent as 0x00640000. Larger limits
    // need SetRange32.
    void SetRange(short nLower, short nUpper) { SendMessage(PBM_SETRANGE, 0, MAKELPARAM(nLower, nUpper)); }
    void SetRange32(int nLower, int nUpper) { SendMessage(PBM_SETRANGE32, WPARAM(nLower), LPARAM(nUpper)); }
    // Returns the previous position, not the new one; values outside the range are moved to the
    // nearest limit.
    int SetPos(int nPos) { return int(SendMessage(PBM_SETPOS, WPARAM(nPos))); }
    int GetPos() const { return int(SendMessage(PBM_GETPOS)); }
    int OffsetPos(int nPos) { return int(SendMessage(PBM_DELTAPOS, WPARAM(nPos))); }
    int SetStep(int nStep) { return int(SendMessage(PBM_SETSTEP, WPARAM(nStep))); }
    // Advances by the SetStep amount, 10 unless changed, and starts over from the minimum once the
    // maximum is passed.
    int StepIt() { return int(SendMessage(PBM_STEPIT)); }
    COLORREF SetBarColor(COLORREF clr) { return COLORREF(SendMessage(PBM_SETBARCOLOR, 0, LPARAM(clr))); }
    COLORREF SetBkColor(COLORREF clr) { return COLORREF(SendMessage(PBM_SETBKCOLOR, 0, LPARAM(clr))); }
    // Takes effect only on a bar with the PBS_MARQUEE style; nInterval is the time between
    // animation updates in milliseconds.
    BOOL SetMarquee(BOOL fMarqueeMode, int nInterval) { return BOOL(SendMessage(PBM_SETMARQUEE, fMarqueeMode, nInterval)); }
};

/// Refreshes a text control's colours from its parent's WM_CTLCOLOR answer.
void RefreshControlColors(HWND hWnd);

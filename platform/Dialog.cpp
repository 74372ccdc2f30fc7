/*
 * Builds dialog windows from template resources and runs them modally or modelessly. Both ways go
 * through CreateFromTemplate, which makes a hidden window with its controls; WM_INITDIALOG
 * follows, and the window is shown only after that. EndDialog leaves the result and an end flag in
 * the window's WndState, where DoModal picks them up before it destroys the window. Handlers may
 * end or destroy the dialog at several points, so DoModal keeps the HWND and looks the state up
 * again with StateOf instead of trusting an older pointer.
 */
#include "platform/Dialog.h"

#include "platform/App.h"
#include "platform/Controls.h"
#include "platform/QtBridge.h"
#include "platform/ResourceData.h"
#include "platform/Resources.h"
#include "platform/TestDriver.h"
#include "platform/WndPrivate.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QFontMetrics>
#include <QPointer>
#include <QWidget>

#include <cstring>

namespace {

/// The control a dialog's keys start on: its first tab stop that is a field,
/// a list or a standard button, passing over links and the program's own
/// drawn controls (Enter on a link would open it instead of confirming the
/// dialog); the first tab stop when there is no such control.
CWnd* FirstFocusStop(CWnd* dlg)
{
    CWnd* first = dlg->GetNextDlgTabItem(nullptr);
    for (CWnd* w = first; w;) {
        WndState* s = StateOf(w->m_hWnd);
        if (s && !(s->kind == WndKind::Button && (s->style & BS_TYPEMASK) == BS_OWNERDRAW))
            return w;
        w = dlg->GetNextDlgTabItem(w);
        // The tab order wraps around, so meeting the first stop again means that no candidate was
        // suitable; without this test the loop would not end.
        if (w == first)
            break;
    }
    return first;
}

}  // namespace

CSize DialogBaseUnits(const LOGFONT& lf)
{
    const QFontMetrics fm(ResolveFont(lf));
    // Averages over 52 letters with rounding: a total of 390 pixels gives 390 / 26 = 15, then (15
    // + 1) / 2 = 8 for a true mean of 7.5.
    const int letters = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return CSize((letters / 26 + 1) / 2, fm.height());
}

CDialog::CDialog() = default;

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_MESSAGE(WM_INITDIALOG, &CDialog::HandleInitDialog)
    ON_COMMAND(IDOK, &CDialog::OnOK)
    ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

bool CDialog::CreateFromTemplate(const DialogResource* t, CWnd* pParent)
{
    // An object holds one window at a time, so a second creation is refused while the first
    // exists.
    if (!t || m_hWnd)
        return false;
    LOGFONT lf;
    // A negative height asks for the character height rather than the cell height; 8 points at 96
    // dpi give -11.
    lf.lfHeight = -MulDiv(t->pointSize > 0 ? t->pointSize : 8, GetScreenDpi(), 72);
    lf.lfWeight = t->weight > 0 ? t->weight : FW_NORMAL;
    lf.lfItalic = t->italic ? 1 : 0;
    std::strncpy(lf.lfFaceName, t->faceName && *t->faceName ? t->faceName : "MS Shell Dlg", LF_FACESIZE - 1);
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&lf);
    const CSize base = DialogBaseUnits(lf);
    // Horizontal units are quarters of the base width, vertical ones eighths of the base height.
    // With a base of 7 x 13, a 50 x 14 button becomes 88 x 23 pixels.
    auto px = [&](short x, short y) { return CPoint(MulDiv(x, base.cx, 4), MulDiv(y, base.cy, 8)); };

    const bool child = t->style & WS_CHILD;
    CREATESTRUCT cs;
    cs.hwndParent = pParent ? pParent->m_hWnd : nullptr;
    const CPoint pos = px(t->x, t->y);
    const CPoint size = px(t->cx, t->cy);
    cs.x = pos.x;
    cs.y = pos.y;
    cs.cx = size.x;
    cs.cy = size.y;
    // The window stays hidden even if the template says WS_VISIBLE, so that WM_INITDIALOG can fill
    // the controls first; the callers show it.
    cs.style = LONG(t->style & ~WS_VISIBLE);
    cs.dwExStyle = t->exStyle;
    cs.lpszName = t->caption ? t->caption : "";
    cs.lpszClass = "#32770";
    if (child && !cs.hwndParent)
        return false;
    const HWND h = CreateWindowState(this, cs, 0);
    if (!h)
        return false;
    WndState* s = StateOf(h);
    s->baseUnits = base;
    ClassDefault(s, WM_SETFONT, reinterpret_cast<WPARAM>(m_font.GetSafeHandle()), FALSE);

    for (int i = 0; i < t->itemCount; ++i) {
        const DialogItemResource& it = t->items[i];
        CREATESTRUCT ic;
        ic.hwndParent = h;
        const CPoint ipos = px(it.x, it.y);
        const CPoint isize = px(it.cx, it.cy);
        ic.x = ipos.x;
        ic.y = ipos.y;
        ic.cx = isize.x;
        ic.cy = isize.y;
        ic.style = LONG(it.style | WS_CHILD);
        ic.dwExStyle = it.exStyle;
        ic.lpszName = it.text ? it.text : "";
        ic.lpszClass = it.className;
        const WndKind kind = KindOfClass(it.className);
        if (kind == WndKind::ComboBox) {
            // The template's height includes the drop-down list.
            const QFontMetrics fm(m_font.GetSafeHandle()->font);
            // The closed field takes one text line plus 8 pixels, 21 for a line of 13, whatever
            // height the template gives.
            ic.cy = fm.height() + 2 + 6;
        }
        const HWND ch = CreateWindowState(nullptr, ic, UINT(it.id));
        // A control that cannot be made is left out and the dialog still opens, so looking up its
        // id later can find nothing.
        if (!ch)
            continue;
        WndState* cs2 = StateOf(ch);
        ClassDefault(cs2, WM_SETFONT, reinterpret_cast<WPARAM>(m_font.GetSafeHandle()), FALSE);
        // If several items carry this style, the last one becomes the default.
        if (kind == WndKind::Button && (it.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            s->defId = UINT(it.id);
        MeasureOwnerDrawItems(cs2);
    }
    return true;
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM)
{
    return OnInitDialog();
}

BOOL CDialog::OnInitDialog()
{
    // Copies the members into the controls, so an override must set its members before it calls
    // this base version.
    UpdateData(FALSE);
    return TRUE;
}

BOOL CDialog::CreateIndirect(const DialogResource* tmpl, CWnd* pParentWnd)
{
    m_pParentWnd = pParentWnd;
    m_bModal = FALSE;
    if (!CreateFromTemplate(tmpl, pParentWnd))
        return FALSE;
    const HWND h = m_hWnd;
    // The handle, not the object: the dialog's set-up may subclass the control.
    CWnd* firstWnd = FirstFocusStop(this);
    const HWND first = firstWnd ? firstWnd->m_hWnd : nullptr;
    const LRESULT focus = SendMessage(WM_INITDIALOG, reinterpret_cast<WPARAM>(first), 0);
    // The WM_INITDIALOG handler may have destroyed the window.
    if (!IsWindow(h))
        return FALSE;
    if (tmpl->style & WS_VISIBLE)
        ShowWindow(SW_SHOW);
    // A zero result from OnInitDialog means that the set-up placed the focus itself, so it is left
    // alone.
    if (focus && first && IsWindow(first) && (tmpl->style & WS_VISIBLE))
        FocusDialogControl(first);
    return TRUE;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    m_nIDTemplate = nIDTemplate;
    return CreateIndirect(FindDialogResource(nIDTemplate), pParentWnd);
}

INT_PTR CDialog::DoModal()
{
    const DialogResource* t = FindDialogResource(m_nIDTemplate);
    if (!t || m_hWnd)
        return -1;
    // A parent that is a child window, such as a page, is replaced by its top-level window.
    CWnd* owner = m_pParentWnd ? m_pParentWnd->GetTopLevelParent() : AfxGetMainWnd();
    if (owner && !IsWindow(owner->m_hWnd))
        owner = nullptr;
    m_bModal = TRUE;
    // The keys go back where they were when the dialog ends, as with the
    // system's dialogs. A dialog opened right after another finds the keys
    // still with the one just closed: they then go back to the owner's own
    // focus child.
    QPointer<QWidget> focusBefore = QApplication::focusWidget();
    if ((!focusBefore || !focusBefore->isVisible()) && owner && owner->GetWidget())
        focusBefore = owner->GetWidget()->window()->focusWidget();
    if (!CreateFromTemplate(t, owner)) {
        m_bModal = FALSE;
        return -1;
    }
    const HWND h = m_hWnd;
    WndState* s = StateOf(h);
    s->widget->setWindowModality(Qt::ApplicationModal);
    // The handle, not the object: the dialog's set-up may subclass the control.
    CWnd* firstWnd = FirstFocusStop(this);
    const HWND first = firstWnd ? firstWnd->m_hWnd : nullptr;
    const LRESULT focus = SendMessage(WM_INITDIALOG, reinterpret_cast<WPARAM>(first), 0);
    s = StateOf(h);
    // If OnInitDialog already called EndDialog, the dialog is never shown and the stored result is
    // returned directly.
    if (s && !s->endDialog) {
        CancelMouseCapture();
        CenterWindow();
        ShowWindow(SW_SHOW);
        if (focus && first && IsWindow(first))
            FocusDialogControl(first);
        ModalStack().push_back(h);
        TestDriver::OnDialogLoopStarted(*this);
        QEventLoop loop;
        // The dialog may have ended since the last check. EndDialog had no loop to quit then, so
        // starting exec() now would wait for a quit that has already passed.
        if ((s = StateOf(h)) != nullptr && !s->endDialog) {
            s->modalLoop = &loop;
            loop.exec();
            // The loop is a local object, so a surviving state must not keep pointing to it.
            if ((s = StateOf(h)) != nullptr)
                s->modalLoop = nullptr;
        }
        auto& stack = ModalStack();
        stack.erase(std::remove(stack.begin(), stack.end(), h), stack.end());
    }
    s = StateOf(h);
    // Read before DestroyWindow; a window that is already gone counts as cancelled.
    const INT_PTR result = s ? s->modalResult : IDCANCEL;
    if (s)
        ::DestroyWindow(h);
    ReactivateRunningDialog();
    m_bModal = FALSE;
    if (focusBefore && focusBefore->isVisible()) {
        focusBefore->window()->activateWindow();
        focusBefore->setFocus(Qt::OtherFocusReason);
    }
    NoteActivity();
    return result;
}

void CDialog::EndDialog(int nResult)
{
    WndState* s = StateOf(m_hWnd);
    if (!s)
        return;
    s->modalResult = nResult;
    s->endDialog = true;
    // A modal window is only hidden here; DoModal destroys it once the loop returns, so a handler
    // can still reach the controls after this call.
    if (m_bModal) {
        if (s->widget)
            s->widget->hide();
        if (s->modalLoop)
            s->modalLoop->quit();
    } else {
        ShowWindow(SW_HIDE);
    }
}

void CDialog::OnOK()
{
    // A failed exchange or validation keeps the dialog open.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::NextDlgCtrl() const { ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
void CDialog::PrevDlgCtrl() const { ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 1, 0); }

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl)
{
    if (pWndCtrl)
        FocusDialogControl(pWndCtrl->m_hWnd);
}

void CDialog::SetDefID(UINT nID)
{
    WndState* s = StateOf(m_hWnd);
    if (!s)
        return;
    auto restyle = [this](UINT id, DWORD kind) {
        WndState* b = StateOf(::GetDlgItem(m_hWnd, int(id)));
        if (!b || b->kind != WndKind::Button)
            return;
        const DWORD k = b->style & BS_TYPEMASK;
        // Only the two push button types are switched, so check boxes and owner-drawn buttons keep
        // theirs. The mask clears the type in the low four bits: 0x2001 becomes 0x2000 before the
        // new kind is put in.
        if (k == BS_PUSHBUTTON || k == BS_DEFPUSHBUTTON)
            ::SendMessage(b->hwnd, BM_SETSTYLE, (b->style & 0xFFF0) | kind, TRUE);
    };
    // The old default is reset before the new one is set, so passing the current id again still
    // leaves that button as the default.
    restyle(s->defId, BS_PUSHBUTTON);
    s->defId = nID;
    restyle(nID, BS_DEFPUSHBUTTON);
}

DWORD CDialog::GetDefID() const
{
    WndState* s = StateOf(m_hWnd);
    // The id is only the low word, so callers must apply LOWORD; 0 means there is no window.
    return s ? MAKELONG(WORD(s->defId), 0x534B) : 0;
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message != WM_KEYDOWN)
        return FALSE;
    if (pMsg->wParam == VK_RETURN) {
        WndState* fs = StateOf(::GetFocus());
        // This edit needs Enter for its own line break, so the key goes on to it.
        if (fs && fs->kind == WndKind::Edit && (fs->style & ES_MULTILINE) && (fs->style & ES_WANTRETURN))
            return FALSE;
        // A focused push button of this dialog takes Enter ahead of the default button; check
        // boxes and radio buttons do not.
        if (fs && fs->kind == WndKind::Button && ::GetParent(fs->hwnd) == m_hWnd) {
            const DWORD k = fs->style & BS_TYPEMASK;
            if (k == BS_PUSHBUTTON || k == BS_DEFPUSHBUTTON || k == BS_OWNERDRAW) {
                SendMessage(WM_COMMAND, MAKEWPARAM(fs->id, BN_CLICKED), reinterpret_cast<LPARAM>(fs->hwnd));
                return TRUE;
            }
        }
        const UINT def = LOWORD(GetDefID());
        const HWND button = ::GetDlgItem(m_hWnd, int(def));
        // A disabled default button swallows the key, so Enter cannot bypass it.
        if (button && !::IsWindowEnabled(button))
            return TRUE;
        // The command is sent even when no control has this id, so a dialog without an OK button
        // can still be confirmed.
        SendMessage(WM_COMMAND, MAKEWPARAM(def, BN_CLICKED), reinterpret_cast<LPARAM>(button));
        return TRUE;
    }
    if (pMsg->wParam == VK_ESCAPE) {
        const HWND cancel = ::GetDlgItem(m_hWnd, IDCANCEL);
        if (cancel && !::IsWindowEnabled(cancel))
            return TRUE;
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        return TRUE;
    }
    return FALSE;
}

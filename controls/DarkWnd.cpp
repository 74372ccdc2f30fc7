/*
 * Dims the main window behind open dialogs with layered popup windows, held in one static stack
 * that owns them. Push creates and shows a new layer before it hides the one below; Pop destroys
 * the top one, shows the next and raises the window that owned the removed layer. Each successful
 * Push therefore needs its own Pop, or one RemoveAll for the lot.
 */
#include "controls/DarkWnd.h"

#include "platform/App.h"
#include "platform/Dc.h"

#include <memory>
#include <vector>

namespace {

std::vector<std::unique_ptr<CDarkWnd>>& Stack()
{
    static std::vector<std::unique_ptr<CDarkWnd>> stack;
    return stack;
}

LPCTSTR ClassName()
{
    static const CString name = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
    return name.GetString();
}

}  // namespace

BEGIN_MESSAGE_MAP(CDarkWnd, CWnd)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BOOL CDarkWnd::Create(CWnd* owner)
{
    if (GetSafeHwnd())
        return TRUE;
    CWnd* main = AfxGetMainWnd();
    if (!owner)
        owner = main;
    // The main window's rectangle wins over the owner's, so the layer of a nested dialog covers
    // the main window too.
    CRect cover;
    if (main && main->GetSafeHwnd())
        main->GetWindowRect(&cover);
    else if (owner && owner->GetSafeHwnd())
        owner->GetWindowRect(&cover);
    if (!CreateEx(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT, ClassName(), "", WS_POPUP, cover, owner, 0))
        return FALSE;
    ModifyStyle(WS_BORDER, 0);
    // Alpha 160 of 255 makes the layer about 63 % opaque.
    SetLayeredWindowAttributes(RGB(0, 0, 0), 160, LWA_COLORKEY | LWA_ALPHA);
    BringWindowToTop();
    ShowWindow(SW_SHOWNA);
    return TRUE;
}

BOOL CDarkWnd::OnEraseBkgnd(CDC* pDC)
{
    CRect r;
    GetClientRect(&r);
    // Not black: black is the colour key, and the whole layer is to show.
    pDC->FillSolidRect(&r, RGB(2, 2, 2));
    return TRUE;
}

BOOL CDarkWnd::Push(CWnd* owner)
{
    auto layer = std::make_unique<CDarkWnd>();
    // A failed Create returns before the stack is touched, so the old top layer stays visible.
    if (!layer->Create(owner))
        return FALSE;
    auto& stack = Stack();
    if (!stack.empty() && stack.back()->GetSafeHwnd())
        stack.back()->ShowWindow(SW_HIDE);
    stack.push_back(std::move(layer));
    return TRUE;
}

BOOL CDarkWnd::Pop()
{
    auto& stack = Stack();
    if (stack.empty())
        return FALSE;
    std::unique_ptr<CDarkWnd> top = std::move(stack.back());
    stack.pop_back();
    // The owner has to be read while the layer's window still exists; it cannot be asked for after
    // DestroyWindow.
    const HWND owner = top->GetSafeHwnd() ? ::GetWindow(top->GetSafeHwnd(), GW_OWNER) : nullptr;
    if (top->GetSafeHwnd())
        top->DestroyWindow();
    top.reset();
    if (!stack.empty() && stack.back()->GetSafeHwnd())
        stack.back()->ShowWindow(SW_SHOWNA);
    if (CWnd* o = CWnd::FromHandle(owner))
        o->BringWindowToTop();
    return TRUE;
}

void CDarkWnd::RemoveAll()
{
    auto& stack = Stack();
    for (auto& layer : stack)
        if (layer->GetSafeHwnd())
            layer->DestroyWindow();
    stack.clear();
}

int CDarkWnd::GetCount() { return int(Stack().size()); }

CDarkWnd* CDarkWnd::GetAt(int i)
{
    auto& stack = Stack();
    return i >= 0 && i < int(stack.size()) ? stack[size_t(i)].get() : nullptr;
}

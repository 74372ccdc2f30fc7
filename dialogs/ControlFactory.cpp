#include "dialogs/ControlFactory.h"

#include "controls/ColumnWnd.h"
#include "controls/ListFactory.h"
#include "controls/NewTextCtrl.h"
#include "dialogs/DesignTable.h"
#include "dialogs/HtmlTextCtrl.h"
#include "dialogs/NewHtmlCtrl.h"
#include "dialogs/UiFonts.h"
#include "foundation/UiUtil.h"
#include "platform/Controls.h"
#include "platform/Dc.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>

namespace {

/// List views and column bars pair in template order: whichever comes
/// first waits for the next of the other kind.
struct ListBarPairing {
    HWND waitingList = nullptr;
    CColumnWnd* waitingBar = nullptr;
    bool noPlacing = false;   ///< set by the first "<colwnd2>" bar
};

/// What the walk knows while it converts one child.
struct Child {
    CWnd* parent;
    CWnd* wnd;
    int id;
    CString caption;
    COLORREF back;
    COLORREF text;
    bool outside;
    const CControlFactoryParams* params;
    LOGFONT font;
    ListBarPairing* pairing;
};

bool HasPrefix(const CString& caption, const char* prefix)
{
    return strncasecmp(caption.GetString(), prefix, std::strlen(prefix)) == 0;
}

CString AfterPrefix(const CString& caption, int length)
{
    return caption.GetLength() > length ? caption.Mid(length) : CString();
}

void AddOwnerDraw(CWnd* w)
{
    w->SendMessage(BM_SETSTYLE, (w->GetStyle() & 0xFFFF) | BS_OWNERDRAW, TRUE);
}

// ---- button rules -------------------------------------------------------------------

using Converter = bool (*)(Child& c, int prefixLength);

bool ConvertText(Child& c, int prefixLength)
{
    auto* ctrl = new CNewTextCtrl;
    ctrl->m_font = c.font;
    ctrl->m_autoDelete = TRUE;
    ctrl->m_background = c.outside ? kTransparentBack : c.back;
    ctrl->m_textColor = c.text;
    AddOwnerDraw(c.wnd);
    if (!ctrl->SubclassDlgItem(UINT(c.id), c.parent)) {
        delete ctrl;
        return true;
    }
    ctrl->SetWindowText(AfterPrefix(c.caption, prefixLength));
    return true;
}

bool ConvertHead(Child& c, int prefixLength)
{
    auto* ctrl = new CNewTextCtrl;
    ctrl->m_font = c.font;
    ctrl->m_autoDelete = TRUE;
    ctrl->m_background = c.params->accentBack;
    ctrl->m_textColor = c.params->accentText;
    ctrl->m_leftMargin = 10;
    AddOwnerDraw(c.wnd);
    if (!ctrl->SubclassDlgItem(UINT(c.id), c.parent)) {
        delete ctrl;
        return true;
    }
    CString text = AfterPrefix(c.caption, prefixLength);
    if (text.Find('<') < 0)
        text = "<big>" + text;
    ctrl->SetWindowText(text);
    return true;
}

bool ConvertHtmlView(Child& c, int prefixLength)
{
    auto* view = new CNewHtmlCtrl;
    view->m_font = c.font;
    view->m_autoDelete = TRUE;
    AddOwnerDraw(c.wnd);
    if (!view->Attach(UINT(c.id), c.parent)) {
        delete view;
        return true;
    }
    view->m_background = c.back;
    view->m_textColor = c.text;
    view->SetWindowText(AfterPrefix(c.caption, prefixLength));
    return true;
}

/// "<htext>" and its variants: the mark-up text control. A text beginning
/// with "sym:" and digits names the side symbol.
bool ConvertMarkupText(Child& c, int prefixLength)
{
    auto* ctrl = new CHtmlTextCtrl;
    ctrl->m_baseFont = c.font;
    ctrl->m_autoDelete = TRUE;
    const char variant = char(std::tolower(static_cast<unsigned char>(c.caption[1])));
    switch (variant) {
    case 'b': ctrl->m_alignBottom = TRUE; break;
    case 'c': ctrl->m_centerVertically = TRUE; break;
    case 'i': ctrl->m_sideStrip = UINT(GetDesignId(8)); ctrl->m_centerVertically = TRUE; break;
    case 's':
        ctrl->m_sideStrip = UINT(GetDesignId(3));
        ctrl->m_sideSymbolSize = 16;
        ctrl->m_centerVertically = TRUE;
        break;
    case 'x':
        ctrl->m_sideStrip = UINT(GetDesignId(6));
        ctrl->m_sideSymbolSize = 16;
        ctrl->m_centerVertically = TRUE;
        break;
    case 'p':
        ctrl->m_sideStrip = UINT(GetDesignId(15));
        ctrl->m_sideSymbolSize = 24;
        ctrl->m_centerVertically = TRUE;
        break;
    default: break;   // "<htext>"
    }
    AddOwnerDraw(c.wnd);
    if (!ctrl->Attach(UINT(c.id), c.parent)) {
        delete ctrl;
        return true;
    }
    ctrl->m_background = c.outside ? kTransparentBack : c.back;
    ctrl->m_textColor = c.text;
    ctrl->m_frameColor = c.params->frameColor;
    CString text = AfterPrefix(c.caption, prefixLength);
    if (HasPrefix(text, "sym:")) {
        int digits = 0;
        while (4 + digits < text.GetLength() && std::isdigit(static_cast<unsigned char>(text[4 + digits])))
            ++digits;
        if (digits > 0)
            ctrl->m_sideSymbol = std::atoi(text.Mid(4, digits).GetString());
        text = text.Mid(4 + digits);
    }
    ctrl->SetWindowText(text);
    return true;
}

/// The list gets its bar; a "<colwnd>" bar moves under the list.
void PairListAndBar(ListBarPairing& p, HWND list, CColumnWnd* bar)
{
    p.waitingList = nullptr;
    p.waitingBar = nullptr;
    CWnd* listWnd = CWnd::FromHandle(list);
    if (!listWnd || !bar->GetSafeHwnd())
        return;
    LinkColumnBar(list, bar);
    if (!p.noPlacing)
        bar->PlaceUnder(listWnd);
}

bool ConvertColumnBar(Child& c, int prefixLength)
{
    auto* bar = new CColumnWnd;
    bar->m_autoDelete = TRUE;
    AddOwnerDraw(c.wnd);
    if (!bar->SubclassDlgItem(UINT(c.id), c.parent)) {
        delete bar;
        return true;
    }
    bar->SetWindowText("");
    if (prefixLength == 9)   // "<colwnd2>": stays where the template put it
        c.pairing->noPlacing = true;
    if (c.pairing->waitingList)
        PairListAndBar(*c.pairing, c.pairing->waitingList, bar);
    else
        c.pairing->waitingBar = bar;
    return true;
}

void PairList(Child& c)
{
    if (c.pairing->waitingBar)
        PairListAndBar(*c.pairing, c.wnd->GetSafeHwnd(), c.pairing->waitingBar);
    else
        c.pairing->waitingList = c.wnd->GetSafeHwnd();
}

struct PrefixRule {
    const char* prefix;
    Converter convert;   ///< null: the control of this rule is left as it is for now
};

// Caption prefixes in the order they are tested (compared without case).
// Rules whose control class is not there yet leave their controls unchanged.
const PrefixRule kPrefixRules[] = {
    {"<group>", nullptr},     {"<optionctrl>", nullptr}, {"<html>", ConvertHtmlView}, {"<text>", ConvertText},
    {"<colored>", nullptr},   {"<xtoggle>", nullptr},    {"<htext>", ConvertMarkupText}, {"<btext>", ConvertMarkupText},
    {"<ctext>", ConvertMarkupText}, {"<itext>", ConvertMarkupText}, {"<stext>", ConvertMarkupText}, {"<xtext>", ConvertMarkupText},
    {"<ptext>", ConvertMarkupText}, {"<colwnd2>", ConvertColumnBar}, {"<colwnd>", ConvertColumnBar}, {"<head>", ConvertHead},
    {"<tab>", nullptr},       {"<textwnd>", nullptr},    {"<bluewnd>", nullptr},  {"<headwnd>", nullptr},
    {"<buttonbar>", nullptr}, {"<line>", nullptr},       {"<grayline>", nullptr}, {"<img>", nullptr},
    {"<imgbt>", nullptr},     {"<spin>", nullptr},       {"<dropdown>", nullptr}, {"<icon>", nullptr},
    {"<iconbtn>", nullptr},
};

bool ConvertButton(Child& c)
{
    const DWORD kind = c.wnd->GetStyle() & BS_TYPEMASK;
    if (kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE || kind == BS_AUTO3STATE)
        return true;   // own check boxes come with the button family
    for (const PrefixRule& rule : kPrefixRules)
        if (HasPrefix(c.caption, rule.prefix))
            return rule.convert ? rule.convert(c, int(std::strlen(rule.prefix))) : true;
    // Group boxes and plain push buttons come with the button family.
    return true;
}

// ---- other classes ----------------------------------------------------------------------

void ConvertEdit(CWnd* w, int editHeight)
{
    if (GetWindowsVersion() < 6)
        StripControlBorder(w, WS_BORDER);
    if (w->GetStyle() & ES_MULTILINE)
        return;
    if (GetDesignFlag(14))
        return;   // the design edit control comes with the edit family
    CRect r;
    w->GetWindowRect(&r);
    if (r.Height() != editHeight) {
        w->GetParent()->ScreenToClient(&r);
        w->SetWindowPos(nullptr, r.left, r.top, r.Width(), editHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    CRect fmt;
    w->SendMessage(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&fmt));
    fmt.DeflateRect(GetSystemMetrics(SM_CXEDGE), GetSystemMetrics(SM_CYEDGE));
    w->SendMessage(EM_SETRECT, 0, reinterpret_cast<LPARAM>(&fmt));
}

void ConvertStatic(CWnd* w)
{
    const DWORD style = w->GetStyle();
    const DWORD kind = style & SS_TYPEMASK;
    if (kind == 0 || kind == 1 || kind == 2 || kind == 11 || kind == 12)
        w->ModifyStyle(SS_TYPEMASK, (kind & ~DWORD(2)) | SS_OWNERDRAW);
}

}  // namespace

void CControlFactoryParams::Reset() { *this = CControlFactoryParams(); }

void StripControlBorder(CWnd* control, DWORD extraStyle)
{
    if (!control)
        return;
    control->ModifyStyle(WS_BORDER, extraStyle);
    control->ModifyStyleEx(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE, 0);
    control->SetWindowPos(nullptr, 0, 0, 0, 0,
                          SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL ConvertDialogControls(CWnd* parent, CControlFactoryParams* params)
{
    if (!parent || !params)
        return FALSE;
    const int editHeight = params->lineHeight > 0 ? MulDiv(14, params->lineHeight, 8) : 14;
    LOGFONT font;
    if (params->font)
        font = *params->font;
    else
        GetUiLogFont(&font, 90);
    CFont realised;
    CreateUiFontIndirect(realised, font);
    CDC screen;
    screen.CreateCompatibleDC(nullptr);
    screen.SelectObject(&realised);
    TEXTMETRIC tm;
    screen.GetTextMetrics(&tm);

    ListBarPairing pairing;
    const HWND parentHwnd = parent->GetSafeHwnd();
    HWND next = ::GetWindow(parentHwnd, GW_CHILD);
    while (next) {
        const HWND h = next;
        next = ::GetWindow(h, GW_HWNDNEXT);
        char cls[64] = {};
        if (::GetClassName(h, cls, sizeof cls) <= 0)
            continue;
        CWnd* w = CWnd::FromHandle(h);
        Child c{parent, w, ::GetDlgCtrlID(h), CString(), params->insideBack, params->insideText, false, params, font, &pairing};
        if (!params->areas.IsEmpty()) {
            CRect r;
            w->GetWindowRect(&r);
            parent->ScreenToClient(&r);
            if (HitTestRects(params->areas, r.left, r.top) < 0) {
                c.back = params->outsideBack;
                c.text = params->outsideText;
                c.outside = true;
            }
        }
        try {
            if (strcasecmp(cls, "Button") == 0) {
                if (c.id == IDC_STATIC || c.id == 0xFFFF)
                    continue;
                c.caption = w->GetWindowTextString();
                ConvertButton(c);
            } else if (strcasecmp(cls, "Edit") == 0) {
                ConvertEdit(w, editHeight);
            } else if (strcasecmp(cls, "ListBox") == 0) {
                StripControlBorder(w, WS_BORDER);
            } else if (strcasecmp(cls, "ComboBox") == 0) {
                w->SendMessage(CB_SETITEMHEIGHT, WPARAM(-1), tm.tmHeight + DpiScale(4));
            } else if (strcasecmp(cls, "Static") == 0) {
                ConvertStatic(w);
            } else if (strcasecmp(cls, "SysListView32") == 0) {
                StripControlBorder(w, WS_BORDER);
                if (params->replaceLists) {
                    ConvertListView(parent, h, params->embedded);
                    c.wnd = CWnd::FromHandle(h);
                    PairList(c);
                    if (params->convertedListId)
                        *params->convertedListId = c.id;
                }
            }
        } catch (const std::bad_alloc&) {
            if (strcasecmp(cls, "Button") == 0)
                return FALSE;
        }
    }
    return TRUE;
}

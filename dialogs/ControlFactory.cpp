/*
 * Walks the children of a dialog once and puts the program's own controls on them by window class.
 * ConvertDialogControls gathers what one child needs in a Child record; buttons go on to
 * ConvertButton, which looks at the button type and then at the caption prefix table. A button
 * converter typically creates its control, attaches it by dialog id and hands it colours and text.
 * List views and column bars meet through one ListBarPairing that lives as long as the walk.
 * Running out of memory on a button ends the walk; with another class the walk goes on.
 */
#include "dialogs/ControlFactory.h"

#include "controls/BitmapCombo.h"
#include "controls/BitmapList.h"
#include "controls/ButtonBar.h"
#include "controls/ColoredButton.h"
#include "controls/ColumnWnd.h"
#include "controls/DesignButton.h"
#include "controls/DesignTable.h"
#include "controls/DropDownCtrl.h"
#include "controls/EditCtrl.h"
#include "controls/GroupButtonCtrl.h"
#include "controls/IconBtn.h"
#include "controls/ImagelistButton.h"
#include "controls/LineCtrl.h"
#include "controls/ListFactory.h"
#include "controls/MyTabCtrl.h"
#include "controls/NewButtonCtrl2.h"
#include "controls/NewCheckBox.h"
#include "controls/NewGroupList.h"
#include "controls/NewSpinCtrl.h"
#include "controls/NewTextCtrl.h"
#include "controls/OptionCtrl.h"
#include "controls/TextWnd.h"
#include "controls/ToggleCtrl.h"
#include "controls/UiFonts.h"
#include "controls/XComboBox.h"
#include "dialogs/HtmlTextCtrl.h"
#include "dialogs/NewHtmlCtrl.h"
#include "dialogs/UniSelectDlg.h"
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
    // At most one of the two waiting members is set, as the arrival of the other kind pairs and
    // clears both. A second list in a row replaces the waiting one, which then stays without a
    // bar.
    HWND waitingList = nullptr;
    CColumnWnd* waitingBar = nullptr;
    // Stays set for the rest of the walk, so it also holds for later "<colwnd>" bars.
    bool noPlacing = false;   ///< set by the first "<colwnd2>" bar
};

/// What the walk knows while it converts one child.
struct Child {
    CWnd* parent;
    CWnd* wnd;
    int id;
    // Filled for buttons only, and still with its prefix; the converters cut that off.
    CString caption;
    COLORREF back;
    COLORREF text;
    // True when the top left corner lies in none of the content areas.
    bool outside;
    const CControlFactoryParams* params;
    LOGFONT font;
    ListBarPairing* pairing;
};

// Compares without case. A caption shorter than the prefix cannot match, since the comparison
// meets its end first.
bool HasPrefix(const CString& caption, const char* prefix)
{
    return strncasecmp(caption.GetString(), prefix, std::strlen(prefix)) == 0;
}

// With "<line>3" and length 6 this gives "3"; a caption that is just the prefix gives an empty
// text.
CString AfterPrefix(const CString& caption, int length)
{
    return caption.GetLength() > length ? caption.Mid(length) : CString();
}

void AddOwnerDraw(CWnd* w)
{
    // BM_SETSTYLE takes the button styles in the low word, so the window styles above it are
    // masked off. Push button types 0 and 1 both become BS_OWNERDRAW (0xB) by the OR.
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
    // The control is found again by its id, so the id has to be unique in the dialog. On failure
    // no window belongs to the object and it is deleted here.
    if (!ctrl->SubclassDlgItem(UINT(c.id), c.parent)) {
        delete ctrl;
        return true;
    }
    ctrl->SetWindowText(AfterPrefix(c.caption, prefixLength));
    return true;
}

// A heading takes the accent colours of the dialog, whether it lies inside or outside the content
// areas.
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
    // Text without mark-up is enlarged: "<head>Customers" becomes "<big>Customers", while
    // "<head><b>Customers" keeps its own tag and stays "<b>Customers".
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
    // The letter after "<" tells the variants apart. It exists because the prefix has matched, and
    // it is lowered because that match ignores case.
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
    // For "sym:12Total" the loop counts two digits, the symbol becomes 12 and "Total" is shown.
    // Without digits the symbol is left alone, but "sym:" is still cut off.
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
    // Cleared before the checks, so that even a pair that cannot be linked leaves the next list or
    // bar free to start a new one.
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
    // The caption was only an instruction to the factory, so nothing of it is kept.
    bar->SetWindowText("");
    // The length tells the two prefixes apart: "<colwnd2>" has nine characters, "<colwnd>" eight.
    // The flag must be set before the pairing below, which already reads it for this bar.
    if (prefixLength == 9)   // "<colwnd2>": stays where the template put it
        c.pairing->noPlacing = true;
    if (c.pairing->waitingList)
        PairListAndBar(*c.pairing, c.pairing->waitingList, bar);
    else
        c.pairing->waitingBar = bar;
    return true;
}

// The counterpart of the end of ConvertColumnBar, for the case that the list view is the one being
// converted.
void PairList(Child& c)
{
    if (c.pairing->waitingBar)
        PairListAndBar(*c.pairing, c.wnd->GetSafeHwnd(), c.pairing->waitingBar);
    else
        c.pairing->waitingList = c.wnd->GetSafeHwnd();
}

// ---- the button family ----------------------------------------------------------------

/// Subclasses the template control with \p ctrl; the object goes when that fails.
template <class T>
bool Subclass(T* ctrl, Child& c)
{
    // After a false result the pointer is dead, so callers that go on to use the control must
    // return at once.
    if (ctrl->SubclassDlgItem(UINT(c.id), c.parent))
        return true;
    delete ctrl;
    return false;
}

bool ConvertGroupList(Child& c, int)
{
    AddOwnerDraw(c.wnd);
    auto* ctrl = new CNewGroupList;
    ctrl->m_autoDelete = TRUE;
    // Nothing is set on the control afterwards, so the result needs no check.
    Subclass(ctrl, c);
    return true;
}

bool ConvertOptionCtrl(Child& c, int)
{
    AddOwnerDraw(c.wnd);
    auto* ctrl = new COptionCtrl;
    ctrl->m_autoDelete = TRUE;
    if (!Subclass(ctrl, c))
        return true;
    ctrl->ModifyStyle(0, WS_VSCROLL);
    ctrl->m_imageBitmap = UINT(GetDesignId(13));
    return true;
}

bool ConvertColored(Child& c, int prefixLength)
{
    AddOwnerDraw(c.wnd);
    auto* ctrl = new CColoredButton;
    ctrl->m_autoDelete = TRUE;
    if (!Subclass(ctrl, c))
        return true;
    // The text has to be in the window before the colour words are looked for, as they are read
    // from there. "<colored><red>Delete" first becomes "<red>Delete", then "Delete" with the red
    // fill.
    ctrl->SetWindowText(AfterPrefix(c.caption, prefixLength));
    ApplyCaptionColorTag(ctrl);
    return true;
}

bool ConvertToggle(Child& c, int prefixLength)
{
    AddOwnerDraw(c.wnd);
    // Cut off before attaching, so the control already finds the plain text in the window when it
    // takes over.
    c.wnd->SetWindowText(AfterPrefix(c.caption, prefixLength));
    auto* ctrl = new XToggleCtrl;
    if (!ctrl->Attach(UINT(c.id), c.parent)) {
        delete ctrl;
        return true;
    }
    ctrl->m_background = c.back;
    ctrl->m_textColor = c.text;
    return true;
}

bool ConvertTab(Child& c, int prefixLength)
{
    AddOwnerDraw(c.wnd);
    auto* ctrl = new CMyTabCtrl;
    ctrl->m_autoDelete = TRUE;
    if (!ctrl->Attach(UINT(c.id), c.parent)) {
        delete ctrl;
        return true;
    }
    ctrl->m_background = c.back;
    ctrl->m_selectedText = c.text;
    // A caption that is just the prefix leaves the window text as it is instead of emptying it.
    if (c.caption.GetLength() > prefixLength)
        ctrl->SetWindowText(c.caption.Mid(prefixLength));
    return true;
}

bool ConvertTextWnd(Child& c, int prefixLength)
{
    AddOwnerDraw(c.wnd);
    auto* ctrl = new CTextWnd;
    ctrl->m_autoDelete = TRUE;
    if (!Subclass(ctrl, c))
        return true;
    ctrl->SetImagesFromBitmap(UINT(GetDesignId(3)));
    // "<textwnd>" also comes here and keeps the colours the control starts with; only the blue
    // variant gets fixed ones.
    if (HasPrefix(c.caption, "<bluewnd>")) {
        ctrl->m_background = RGB(192, 220, 255);
        ctrl->m_textColor = RGB(0, 0, 0);
    }
    ctrl->SetWindowText(AfterPrefix(c.caption, prefixLength));
    // Trades the 3D edges for a thin border; the heading window below ends up with none.
    StripControlBorder(ctrl, WS_BORDER);
    return true;
}

bool ConvertHeadWnd(Child& c, int prefixLength)
{
    AddOwnerDraw(c.wnd);
    auto* ctrl = new CTextWnd;
    ctrl->m_autoDelete = TRUE;
    if (!Subclass(ctrl, c))
        return true;
    ctrl->m_background = GetDesignColor(50);
    ctrl->m_textColor = GetDesignColor(59);
    ctrl->SetImagesFromBitmap(UINT(GetDesignId(3)));
    CString text = AfterPrefix(c.caption, prefixLength);
    // A "<b>" directly after the prefix is a switch, not text: "<headwnd><b>Total" shows "Total"
    // with the bold flag set.
    if (HasPrefix(text, "<b>")) {
        text = text.Mid(3);
        ctrl->m_bold = 1;
    }
    ctrl->SetWindowText(text);
    StripControlBorder(ctrl, 0);
    return true;
}

bool ConvertButtonBar(Child& c, int prefixLength)
{
    AddOwnerDraw(c.wnd);
    auto* ctrl = new CButtonBar;
    ctrl->m_autoDelete = TRUE;
    if (!ctrl->Attach(UINT(c.id), c.parent)) {
        delete ctrl;
        return true;
    }
    ctrl->m_toFrame = c.params->embedded ? 1 : 0;
    ctrl->SetWindowText(AfterPrefix(c.caption, prefixLength));
    // Comes last, once the text without its prefix and the frame flag are in place.
    ctrl->ParseCaption();
    return true;
}

bool ConvertLine(Child& c, int prefixLength)
{
    AddOwnerDraw(c.wnd);
    auto* ctrl = new CLineCtrl;
    ctrl->m_autoDelete = TRUE;
    if (!Subclass(ctrl, c))
        return true;
    ctrl->m_background = c.back;
    // The grey line presets a width of 1, which a number in the caption still overrides:
    // "<grayline>" gives 1, "<grayline>2" gives 2.
    if (HasPrefix(c.caption, "<grayline>")) {
        ctrl->m_lineColor = RGB(220, 220, 220);
        ctrl->m_lineWidth = 1;
    }
    const CString width = AfterPrefix(c.caption, prefixLength);
    // Without a number the width set so far stays.
    if (!width.IsEmpty())
        ctrl->m_lineWidth = std::atoi(width.GetString());
    ctrl->SetWindowText("");
    return true;
}

bool ConvertImage(Child& c, int prefixLength)
{
    AddOwnerDraw(c.wnd);
    auto* ctrl = new CImagelistButton;
    ctrl->m_autoDelete = TRUE;
    // "<img>" and "<imgbt>" share this converter. The command variant needs its bitmap before
    // subclassing, and its image index afterwards.
    const bool commandImage = HasPrefix(c.caption, "<imgbt>");
    if (commandImage) {
        ctrl->m_bitmapId = GetDesignFlag(6) == 2 ? 0xFFF0 : UINT(GetDesignId(7));
        ctrl->m_handCursor = TRUE;
    }
    if (!Subclass(ctrl, c))
        return true;
    ctrl->m_background = c.back;
    ctrl->SetWindowText(AfterPrefix(c.caption, prefixLength));
    if (commandImage) {
        // The picture follows from the control id, so changing the id of an "<imgbt>" button can
        // change what it shows.
        ctrl->SetImageIndex(GetCommandImage(UINT(c.id)));
        ctrl->SetImageSize(DpiScale(24));
        ctrl->m_align = 4;
    } else {
        ctrl->SetImageSize(DpiScale(32));
    }
    return true;
}

bool ConvertSpin(Child& c, int prefixLength)
{
    AddOwnerDraw(c.wnd);
    auto* ctrl = new CNewSpinCtrl;
    ctrl->m_autoDelete = TRUE;
    if (!Subclass(ctrl, c))
        return true;
    ctrl->SetWindowText(AfterPrefix(c.caption, prefixLength));
    // Outside embedded dialogs the template size gives way to 64 by 32 pixels; the position stays.
    if (!c.params->embedded)
        ctrl->SetWindowPos(nullptr, 0, 0, 64, 32, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

bool ConvertDropDown(Child& c, int prefixLength)
{
    AddOwnerDraw(c.wnd);
    // As with the toggle, the prefix goes before the control attaches.
    c.wnd->SetWindowText(AfterPrefix(c.caption, prefixLength));
    auto* ctrl = new XDropDownCtrl;
    // Over more items than a popup holds it opens the list selection dialog.
    ctrl->m_selectDialog = RunUniSelectDialog;
    if (!ctrl->Attach(UINT(c.id), c.parent))
        delete ctrl;
    return true;
}

bool ConvertIcon(Child& c, int prefixLength)
{
    AddOwnerDraw(c.wnd);
    auto* ctrl = new XIconBtn;
    ctrl->m_autoDelete = 1;
    if (!ctrl->Attach(UINT(c.id), c.parent)) {
        delete ctrl;
        return true;
    }
    ctrl->m_background = c.back;
    // "<iconbtn>" gives a raised button, "<icon>" a flat one.
    ctrl->m_flat = HasPrefix(c.caption, "<iconbtn>") ? 0 : 1;
    const CString name = AfterPrefix(c.caption, prefixLength);
    // The rest of the caption names the icon and is then emptied so that it does not show as text.
    // Without a name, icon and caption are left alone.
    if (!name.IsEmpty()) {
        ctrl->SetIcon(name);
        ctrl->SetWindowText("");
    }
    return true;
}

bool ConvertCheckBox(Child& c, DWORD kind)
{
    // The four type bits are cleared first: BS_3STATE (5) combined with BS_OWNERDRAW (0xB) would
    // give 0xF, which is another type.
    c.wnd->SendMessage(BM_SETSTYLE, (c.wnd->GetStyle() & 0xFFF0) | BS_OWNERDRAW, TRUE);
    auto* ctrl = new CNewCheckBox;
    ctrl->m_autoDelete = TRUE;
    // Taken from the type read before the change above, since the window style no longer tells a
    // three-state box from a plain one.
    ctrl->m_threeState = kind == BS_3STATE || kind == BS_AUTO3STATE;
    if (!Subclass(ctrl, c))
        return true;
    ctrl->m_textColor = c.text;
    ctrl->m_background = c.back;
    return true;
}

// Here the control is subclassed first and made owner drawn last, so a failed attach leaves the
// standard group box untouched.
bool ConvertGroupBox(Child& c)
{
    auto* ctrl = new CGroupButtonCtrl;
    if (!Subclass(ctrl, c))
        return true;
    ctrl->m_autoDelete = TRUE;
    ctrl->m_fillColor = GetDesignColor(69);
    ctrl->m_font = c.font;
    // Type bits are cleared as for check boxes, because a group box (7) would otherwise become
    // 0xF.
    ctrl->SendMessage(BM_SETSTYLE, (ctrl->GetStyle() & 0xFFF0) | BS_OWNERDRAW, FALSE);
    return true;
}

bool ConvertPushButton(Child& c)
{
    AddOwnerDraw(c.wnd);
    // Either design flag is enough to choose the design button; with neither set the plain
    // replacement is used.
    if (!GetDesignFlag(14) && !GetDesignFlag(15)) {
        auto* ctrl = new CNewButtonCtrl2;
        ctrl->m_autoDelete = TRUE;
        Subclass(ctrl, c);
        return true;
    }
    auto* ctrl = new XDesignButton;
    if (!ctrl->Attach(UINT(c.id), c.parent))
        delete ctrl;
    return true;
}

// The converter also receives the length of the matched prefix, so one function can serve several
// prefixes and still cut the caption correctly.
struct PrefixRule {
    const char* prefix;
    Converter convert;
};

// Caption prefixes in the order they are tested (compared without case).
const PrefixRule kPrefixRules[] = {
    {"<group>", ConvertGroupList}, {"<optionctrl>", ConvertOptionCtrl}, {"<html>", ConvertHtmlView}, {"<text>", ConvertText},
    {"<colored>", ConvertColored}, {"<xtoggle>", ConvertToggle}, {"<htext>", ConvertMarkupText}, {"<btext>", ConvertMarkupText},
    {"<ctext>", ConvertMarkupText}, {"<itext>", ConvertMarkupText}, {"<stext>", ConvertMarkupText}, {"<xtext>", ConvertMarkupText},
    {"<ptext>", ConvertMarkupText}, {"<colwnd2>", ConvertColumnBar}, {"<colwnd>", ConvertColumnBar}, {"<head>", ConvertHead},
    {"<tab>", ConvertTab},    {"<textwnd>", ConvertTextWnd}, {"<bluewnd>", ConvertTextWnd}, {"<headwnd>", ConvertHeadWnd},
    {"<buttonbar>", ConvertButtonBar}, {"<line>", ConvertLine}, {"<grayline>", ConvertLine}, {"<img>", ConvertImage},
    {"<imgbt>", ConvertImage}, {"<spin>", ConvertSpin},  {"<dropdown>", ConvertDropDown}, {"<icon>", ConvertIcon},
    {"<iconbtn>", ConvertIcon},
};

bool ConvertButton(Child& c)
{
    const DWORD kind = c.wnd->GetStyle() & BS_TYPEMASK;
    // Check boxes are settled before the prefixes, so a prefix in their caption has no effect
    // here.
    if (kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE || kind == BS_AUTO3STATE)
        return ConvertCheckBox(c, kind);
    // Tested before group boxes and radio buttons, so a prefix overrides those types. As each
    // prefix ends with ">", none is the beginning of another: "<img>" does not catch "<imgbt>".
    for (const PrefixRule& rule : kPrefixRules)
        if (HasPrefix(c.caption, rule.prefix))
            return rule.convert(c, int(std::strlen(rule.prefix)));
    if (kind == BS_GROUPBOX)
        return ConvertGroupBox(c);
    // Radio buttons keep their standard look: as push buttons they would lose their check.
    if (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON)
        return true;
    // Types with the bits of 0xB set, such as BS_OWNERDRAW, are left out because they are drawn
    // elsewhere already. Buttons without a caption also stay as they are.
    if (c.params->replacePushButtons && !c.caption.IsEmpty() && (kind & 0xB) != 0xB)
        return ConvertPushButton(c);
    return true;
}

// ---- other classes ----------------------------------------------------------------------

void ConvertEdit(CWnd* w, int editHeight)
{
    if (GetWindowsVersion() < 6)
        StripControlBorder(w, WS_BORDER);
    // Multi-line edits keep the height and text area the template gave them.
    if (w->GetStyle() & ES_MULTILINE)
        return;
    // With this design flag the edit gets its own control class and the height adjustment below is
    // skipped.
    if (GetDesignFlag(14)) {
        auto* edit = new XEditCtrl;
        if (edit->SubclassDlgItem(UINT(::GetDlgCtrlID(w->GetSafeHwnd())), w->GetParent()))
            edit->Attach();
        else
            delete edit;
        return;
    }
    CRect r;
    w->GetWindowRect(&r);
    if (r.Height() != editHeight) {
        // GetWindowRect gives screen coordinates, but a child is placed in the client coordinates
        // of its parent; without this the edit would jump.
        w->GetParent()->ScreenToClient(&r);
        w->SetWindowPos(nullptr, r.left, r.top, r.Width(), editHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    CRect fmt;
    w->SendMessage(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&fmt));
    fmt.DeflateRect(GetSystemMetrics(SM_CXEDGE), GetSystemMetrics(SM_CYEDGE));
    w->SendMessage(EM_SETRECT, 0, reinterpret_cast<LPARAM>(&fmt));
}

void ConvertBitmapList(Child& c)
{
    auto* list = new CBitmapList;
    list->m_autoDelete = TRUE;
    if (!Subclass(list, c))
        return;
    list->SetImages(UINT(GetDesignId(3)));
}

void ConvertComboBox(Child& c, int itemHeight)
{
    auto* combo = new XComboBox;
    combo->m_autoDelete = TRUE;
    // Stored before subclassing and applied by SetItemHeights once the control has its window.
    combo->m_itemHeight = itemHeight;
    if (!Subclass(combo, c))
        return;
    combo->SetItemHeights();
}

void ConvertBitmapCombo(Child& c, int itemHeight)
{
    // An index of -1 means the selection field, not the list items. This replaces the height the
    // walk has just set from the font.
    c.wnd->SendMessage(CB_SETITEMHEIGHT, WPARAM(-1), itemHeight);
    auto* combo = new CBitmapCombo;
    combo->m_autoDelete = TRUE;
    if (!Subclass(combo, c))
        return;
    combo->SetImages(UINT(GetDesignId(3)));
}

void ConvertStatic(CWnd* w)
{
    const DWORD style = w->GetStyle();
    const DWORD kind = style & SS_TYPEMASK;
    // Plain text statics become owner drawn. Bit 2 is removed first: kind 2 would otherwise give 2
    // | 13 = 15, another static type, while (2 & ~2) | 13 gives 13, SS_OWNERDRAW. Kind 11 gives 9
    // | 13 = 13 as well. Icons, frames and other kinds are left alone.
    if (kind == 0 || kind == 1 || kind == 2 || kind == 11 || kind == 12)
        w->ModifyStyle(SS_TYPEMASK, (kind & ~DWORD(2)) | SS_OWNERDRAW);
}

}  // namespace

// Assigning a fresh object keeps the defaults in one place, the declaration, and also clears the
// font and list id pointers.
void CControlFactoryParams::Reset() { *this = CControlFactoryParams(); }

void StripControlBorder(CWnd* control, DWORD extraStyle)
{
    if (!control)
        return;
    // The style is removed before the extra one is added, so passing WS_BORDER leaves the border
    // on.
    control->ModifyStyle(WS_BORDER, extraStyle);
    control->ModifyStyleEx(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE, 0);
    // Windows keeps the old frame until SWP_FRAMECHANGED makes it calculate the frame again;
    // position, size and order stay.
    control->SetWindowPos(nullptr, 0, 0, 0, 0,
                          SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL ConvertDialogControls(CWnd* parent, CControlFactoryParams* params)
{
    if (!parent || !params)
        return FALSE;
    // Heights scale with the line height: 16 gives 14 * 16 / 8 = 28 for edits and 12 * 16 / 8 = 24
    // less the edge for combo items.
    const int editHeight = params->lineHeight > 0 ? MulDiv(14, params->lineHeight, 8) : 14;
    const int comboItemHeight =
        (params->lineHeight > 0 ? MulDiv(12, params->lineHeight, 8) : 12) - GetSystemMetrics(SM_CYEDGE);
    LOGFONT font;
    if (params->font)
        font = *params->font;
    else
        GetUiLogFont(&font, 90);
    // Needed only to measure the text height for combo boxes. It is declared before the device
    // context it is selected into, so it outlives it.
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
        // Fetched before the child is converted, so the walk does not depend on what the
        // conversion does to this window.
        next = ::GetWindow(h, GW_HWNDNEXT);
        char cls[64] = {};
        if (::GetClassName(h, cls, sizeof cls) <= 0)
            continue;
        CWnd* w = CWnd::FromHandle(h);
        Child c{parent, w, ::GetDlgCtrlID(h), CString(), params->insideBack, params->insideText, false, params, font, &pairing};
        // Without areas each child counts as inside and keeps the inside colours.
        if (!params->areas.IsEmpty()) {
            CRect r;
            w->GetWindowRect(&r);
            parent->ScreenToClient(&r);
            // Only the top left corner is tested, in client coordinates like the areas. A control
            // that starts inside and reaches out still counts as inside.
            if (HitTestRects(params->areas, r.left, r.top) < 0) {
                c.back = params->outsideBack;
                c.text = params->outsideText;
                c.outside = true;
            }
        }
        try {
            if (strcasecmp(cls, "Button") == 0) {
                // The converters look a button up by its id, and these shared ids do not identify
                // one, so such buttons stay standard.
                if (c.id == IDC_STATIC || c.id == 0xFFFF)
                    continue;
                c.caption = w->GetWindowTextString();
                ConvertButton(c);
            } else if (strcasecmp(cls, "Edit") == 0) {
                ConvertEdit(w, editHeight);
            } else if (strcasecmp(cls, "ListBox") == 0) {
                StripControlBorder(w, WS_BORDER);
                if (params->replaceLists && (w->GetStyle() & LBS_OWNERDRAWFIXED))
                    ConvertBitmapList(c);
            } else if (strcasecmp(cls, "ComboBox") == 0) {
                // Sets the selection field to the text height plus a scaled margin, also for combo
                // boxes that are not replaced.
                w->SendMessage(CB_SETITEMHEIGHT, WPARAM(-1), tm.tmHeight + DpiScale(4));
                if (params->replaceCombos && (w->GetStyle() & CBS_OWNERDRAWFIXED))
                    ConvertBitmapCombo(c, comboItemHeight);
                else if (params->replaceCombos && !(w->GetStyle() & CBS_OWNERDRAWFIXED) &&
                    (w->GetStyle() & 3) == CBS_DROPDOWNLIST && GetDesignFlag(13) > 1)
                    ConvertComboBox(c, comboItemHeight);
            } else if (strcasecmp(cls, "Static") == 0) {
                ConvertStatic(w);
            } else if (strcasecmp(cls, "SysListView32") == 0) {
                StripControlBorder(w, WS_BORDER);
                if (params->replaceLists) {
                    ConvertListView(parent, h, params->embedded);
                    // Fetched again, as the conversion may have put another object on this window.
                    c.wnd = CWnd::FromHandle(h);
                    PairList(c);
                    // With several list views the id of the last one remains.
                    if (params->convertedListId)
                        *params->convertedListId = c.id;
                }
            }
        } catch (const std::bad_alloc&) {
            // Only a button ends the walk, and children converted before it stay converted. Other
            // classes are skipped and the next child follows.
            if (strcasecmp(cls, "Button") == 0)
                return FALSE;
        }
    }
    return TRUE;
}

void ApplyCaptionColorTag(CColoredButton* control)
{
    if (!control)
        return;
    struct Tag {
        const char* tag;
        int palette;
    };
    // When several words occur, the order of this table decides, not that of the caption:
    // "<red>Stop<blue>" takes blue first and then red, so red stays.
    static const Tag kTags[] = {{"<blue>", 1}, {"<green>", 2}, {"<red>", 4}, {"<yellow>", 3}, {"<orange>", 7}};
    CString text = control->GetWindowTextString();
    bool found = false;
    for (const Tag& t : kTags) {
        // Unlike the prefixes, these words must be in lower case, but they may stand anywhere in
        // the text.
        if (text.Find(t.tag) < 0)
            continue;
        control->m_fillColor = GetRowColor(t.palette);
        control->m_hoverFill = GetHighlightColor(t.palette);
        control->m_hoverText = RGB(20, 20, 20);
        text.Replace(t.tag, "");
        found = true;
    }
    if (found)
        control->SetWindowText(text);
}

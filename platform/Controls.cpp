// The standard control classes: their widgets, painting, notifications and
// the control messages (BM_, EM_, CB_, LB_, PBM_, STM_).
#include "platform/Controls.h"

#include "platform/DcPrivate.h"
#include "platform/ListView.h"
#include "platform/QtBridge.h"
#include "platform/WndPrivate.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QRegularExpressionValidator>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <QTextBlock>

#include <cstring>

namespace {

// Runs Windows-style controls on Qt widgets. MakeWidget builds the widget for a window's kind and
// ties it to the window's WndState, which the painting code, the message handlers and the signal
// handlers share. ApplyControlStyle then carries the style bits over to the widget; it does
// nothing while there is no widget, so it has to come second. Control messages enter through
// ControlDefault, which passes them to the handler for the kind. User actions travel the other
// way: Qt events and signals become WM_COMMAND through NotifyParent, and owner drawing becomes
// WM_DRAWITEM and WM_MEASUREITEM to the parent. The control classes at the end wrap window
// creation and these messages.
WndState* StateOfThis(QWidget* w)
{
    auto* host = dynamic_cast<HostBase*>(w);
    return host ? host->state : nullptr;
}

// The low style bits hold one type value, not independent flags, so the result is compared with
// ==. Flags such as BS_NOTIFY or BS_PUSHLIKE lie outside the mask and are tested on the style
// itself.
DWORD Kind(const WndState* s) { return s->style & BS_TYPEMASK; }

// A null pointer counts as empty text, so message handlers can pass their LPARAM on unchecked.
CString CopyText(LPARAM l) { return l ? CString(reinterpret_cast<LPCTSTR>(l)) : CString(); }

// Copies as much text as fits and always leaves room for the closing zero; the result is the
// number of characters copied without that zero. With a buffer of 4 and the text "Hello", n is 3,
// the buffer holds "Hel" and a zero, and 3 is returned. A zero size or null buffer writes nothing
// and returns 0.
LRESULT ReturnText(const CString& text, WPARAM w, LPARAM l)
{
    if (w == 0 || !l)
        return 0;
    // w is the caller's buffer size; a size beyond int range still holds the text.
    const int n = static_cast<int>(std::min<WPARAM>(w - 1, WPARAM(text.GetLength())));
    std::memcpy(reinterpret_cast<char*>(l), text.GetString(), size_t(n));
    reinterpret_cast<char*>(l)[n] = 0;
    return n;
}

/// Sends WM_DRAWITEM for an owner-drawn control or item to the parent.
void SendDrawItem(WndState* s, QPainter* painter, QSize device, UINT type, UINT item, UINT action, UINT state,
                  const QRect& rect, ULONG_PTR data)
{
    // The DC lives on this stack frame and the structure carries its address. That works because
    // SendMessage returns only after the parent has handled the message; a handler must not keep
    // the pointer for later.
    CDC dc;
    BindDcToPainter(dc, painter, device, s->font, {});
    DRAWITEMSTRUCT dis;
    dis.CtlType = type;
    dis.CtlID = UINT(s->id);
    dis.itemID = item;
    dis.itemAction = action;
    dis.itemState = state;
    dis.hwndItem = s->hwnd;
    dis.hDC = &dc;
    dis.rcItem = FromQRect(rect);
    dis.itemData = data;
    // The parent draws with the caller's own painter, so its pen, brush, clip and transform are
    // put back afterwards. Without this, a handler's settings would leak into the next list row
    // painted with the same painter.
    painter->save();
    SendMessage(::GetParent(s->hwnd), WM_DRAWITEM, WPARAM(s->id), reinterpret_cast<LPARAM>(&dis));
    painter->restore();
}

// Asks the parent for an item's height. The fallback is written into the structure before sending,
// so a parent that ignores WM_MEASUREITEM leaves it as the answer. An item of -1 arrives as
// UINT(-1) and stands for the field of a combo box.
UINT MeasureItemHeight(WndState* s, UINT type, int item, ULONG_PTR data, UINT fallback)
{
    MEASUREITEMSTRUCT mis;
    mis.CtlType = type;
    mis.CtlID = UINT(s->id);
    mis.itemID = UINT(item);
    mis.itemHeight = fallback;
    mis.itemData = data;
    SendMessage(::GetParent(s->hwnd), WM_MEASUREITEM, WPARAM(s->id), reinterpret_cast<LPARAM>(&mis));
    return mis.itemHeight;
}

// Falls back to the application font when the window has none set, so the callers get a usable
// height in either case.
int FontHeight(const WndState* s)
{
    return QFontMetrics(s->font ? s->font->font : QApplication::font()).height();
}

// ---- buttons ---------------------------------------------------------------------

class ButtonWidget : public QAbstractButton
{
public:
    explicit ButtonWidget(QWidget* parent) : QAbstractButton(parent)
    {
        // Mouse clicks, the keyboard and BM_CLICK all end in Qt's clicked signal, so the check
        // state and BN_CLICKED are handled in one place, OnClicked.
        connect(this, &QAbstractButton::clicked, this, [this]() { OnClicked(); });
    }

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        if (WndState* s = StateOfThis(this)) {
            const DWORD k = Kind(s);
            if (k == BS_OWNERDRAW || k == BS_RADIOBUTTON || k == BS_AUTORADIOBUTTON || (s->style & BS_NOTIFY))
                NotifyParent(s, BN_DOUBLECLICKED);
        }
        // Qt's default double-click handling treats the event as another press, so the button
        // still goes down and the release produces a second click after BN_DOUBLECLICKED.
        QAbstractButton::mouseDoubleClickEvent(e);
    }
    bool hitButton(const QPoint& p) const override { return rect().contains(p); }
    // Reports the present size as the wanted one, so Qt's size hints do not pull the button away
    // from the rectangle its window was given.
    QSize sizeHint() const override { return size(); }

private:
    void OnClicked();
};

// Clears the other automatic radio buttons of the group that s belongs to; s itself is left alone,
// so the caller sets its check. Siblings are walked in window order. With A(WS_GROUP) B C
// D(WS_GROUP) and a click on C, the search goes back to A, then forward over B and C and stops at
// D.
void UncheckRadioGroup(WndState* s)
{
    // The group runs from the WS_GROUP button before this one to the next WS_GROUP.
    HWND parent = ::GetParent(s->hwnd);
    // The siblings are collected first because the search has to go backwards from this button as
    // well as forwards.
    std::vector<HWND> all;
    for (HWND h = ::GetWindow(parent, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
        all.push_back(h);
    auto me = std::find(all.begin(), all.end(), s->hwnd);
    if (me == all.end())
        return;
    auto first = me;
    while (first != all.begin() && !(StateOf(*first)->style & WS_GROUP))
        --first;
    for (auto it = first; it != all.end(); ++it) {
        WndState* o = StateOf(*it);
        // The first window of the range may carry WS_GROUP itself, since that is what started the
        // group; only a later one ends it.
        if (it != first && (o->style & WS_GROUP))
            break;
        // Other kinds of window inside the group are passed over without ending it. Plain
        // BS_RADIOBUTTON buttons are skipped too, as their program manages the check.
        if (o != s && o->kind == WndKind::Button && Kind(o) == BS_AUTORADIOBUTTON && o->check) {
            o->check = 0;
            if (o->widget)
                o->widget->update();
        }
    }
}

// Updates the check state according to the button type and then tells the parent. Plain check
// boxes and radio buttons fall to the default case: they only notify, and their program sets the
// check with BM_SETCHECK.
void ButtonWidget::OnClicked()
{
    WndState* s = StateOfThis(this);
    if (!s)
        return;
    switch (Kind(s)) {
    case BS_AUTOCHECKBOX: s->check = s->check ? 0 : 1; break;
    // Cycles unchecked, checked, indeterminate: 0 becomes 1, 1 becomes 2, and (2 + 1) % 3 returns
    // to 0.
    case BS_AUTO3STATE: s->check = (s->check + 1) % 3; break;
    case BS_AUTORADIOBUTTON:
        s->check = 1;
        UncheckRadioGroup(s);
        break;
    default: break;
    }
    update();
    // Sent last, so that a handler asking for BM_GETCHECK already sees the new state. The state s
    // is not used after this call, since the handler may close the window.
    NotifyParent(s, BN_CLICKED);
}

void DrawCheckMark(QPainter& p, QWidget* w, WndState* s, const QRect& box, bool radio)
{
    QStyleOptionButton opt;
    opt.initFrom(w);
    opt.rect = box;
    // The style must not draw a focus frame round the small box; paintEvent draws one round the
    // text instead.
    opt.state &= ~QStyle::State_HasFocus;
    opt.state |= s->check == 1 ? QStyle::State_On : s->check == 2 ? QStyle::State_NoChange : QStyle::State_Off;
    if (static_cast<QAbstractButton*>(w)->isDown())
        opt.state |= QStyle::State_Sunken;
    w->style()->drawPrimitive(radio ? QStyle::PE_IndicatorRadioButton : QStyle::PE_IndicatorCheckBox, &opt, &p, w);
}

// Paints in four ways by type: owner-drawn buttons go to the parent, push buttons to the Qt style,
// group boxes get a frame and caption, and the rest a check mark with text. Each of the first
// three returns early, so the code at the end deals with check boxes and radio buttons alone.
void ButtonWidget::paintEvent(QPaintEvent*)
{
    WndState* s = StateOfThis(this);
    if (!s)
        return;
    QPainter p(this);
    const DWORD k = Kind(s);
    const QRect r = rect();
    if (k == BS_OWNERDRAW) {
        UINT state = 0;
        if (isDown())
            state |= ODS_SELECTED;
        if (hasFocus())
            state |= ODS_FOCUS;
        if (!isEnabled())
            state |= ODS_DISABLED;
        SendDrawItem(s, &p, size(), ODT_BUTTON, 0, ODA_DRAWENTIRE, state, r, 0);
        return;
    }
    if (k == BS_PUSHBUTTON || k == BS_DEFPUSHBUTTON || k == BS_USERBUTTON || k == BS_PUSHBOX ||
        (s->style & BS_PUSHLIKE)) {
        QStyleOptionButton opt;
        opt.initFrom(this);
        // A push-like check box or radio button stays sunken while its check is set, as its only
        // sign of being checked. For ordinary push buttons just the pressed state counts.
        opt.state |= isDown() || (s->check && (s->style & BS_PUSHLIKE)) ? QStyle::State_Sunken : QStyle::State_Raised;
        if (k == BS_DEFPUSHBUTTON)
            opt.features |= QStyleOptionButton::DefaultButton;
        if (s->image && (s->style & BS_BITMAP)) {
            // Only the bevel is drawn here, without a label, so the caption does not appear
            // together with the picture. The picture is centred at its own size and is not scaled.
            style()->drawControl(QStyle::CE_PushButtonBevel, &opt, &p, this);
            const QImage& img = s->image->image;
            p.drawImage(QPoint((width() - img.width()) / 2, (height() - img.height()) / 2), img);
            return;
        }
        opt.text = ToQt(s->text);
        style()->drawControl(QStyle::CE_PushButton, &opt, &p, this);
        return;
    }
    // Check boxes, radio buttons and group boxes draw on their parent's colours.
    CDC dc;
    BindDcToPainter(dc, &p, size(), s->font, {});
    // The parent may change the DC's text colour while answering, so the grey for a disabled
    // button is set after this query; the other way round the parent's colour could win.
    HBRUSH brush = QueryCtlColor(s, WM_CTLCOLORSTATIC, dc);
    if (!isEnabled())
        dc.SetTextColor(GetSysColor(COLOR_GRAYTEXT));
    dc.SetBkMode(TRANSPARENT);
    const int textHeight = FontHeight(s);
    if (k == BS_GROUPBOX) {
        // The top line of the frame runs through the middle of the caption. drawRect covers one
        // pixel more than the given width and height, hence the reductions: with a text height of
        // 16 and a box 100 high, y is 8 and the height 91, so the bottom line falls on row 99, the
        // last one.
        const int y = textHeight / 2;
        p.setPen(QColor(0xDC, 0xDC, 0xDC));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(0, y, width() - 1, height() - y - 1));
        if (!s->text.IsEmpty()) {
            CRect tr(8, 0, width() - 8, textHeight);
            // This first call only measures: it shrinks tr to the caption, so that the fill below
            // covers the frame line just behind the text and 2 pixels to each side. The second
            // call draws the text over it.
            DrawTextQt(*dc.State(), ToQt(s->text), &tr, DT_SINGLELINE | DT_CALCRECT);
            CRect fill(tr.left - 2, 0, tr.right + 2, textHeight);
            if (brush)
                dc.FillRect(&fill, CBrush::FromHandle(brush));
            DrawTextQt(*dc.State(), ToQt(s->text), &tr, DT_SINGLELINE);
        }
        return;
    }
    if (brush) {
        const CRect all(0, 0, width(), height());
        dc.FillRect(&all, CBrush::FromHandle(brush));
    }
    const bool radio = k == BS_RADIOBUTTON || k == BS_AUTORADIOBUTTON;
    const int box = 13;
    const bool leftText = s->style & BS_LEFTTEXT;
    // The 13-pixel box sits at the right edge with BS_LEFTTEXT, else at the left, centred
    // vertically. The text keeps 4 pixels away from it, so normally it starts at x = 17.
    const QRect boxRect(leftText ? width() - box : 0, (height() - box) / 2, box, box);
    DrawCheckMark(p, this, s, boxRect, radio);
    CRect tr = leftText ? CRect(0, 0, width() - box - 4, height()) : CRect(box + 4, 0, width(), height());
    UINT fmt = (s->style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER;
    // BS_CENTER consists of the left and right bits together, so it must be compared as a whole
    // and before BS_RIGHT; a plain bit test would take right-aligned text for centred.
    if ((s->style & BS_CENTER) == BS_CENTER)
        fmt |= DT_CENTER;
    else if (s->style & BS_RIGHT)
        fmt |= DT_RIGHT;
    if (s->style & BS_MULTILINE) {
        CRect calc = tr;
        DrawTextQt(*dc.State(), ToQt(s->text), &calc, fmt | DT_CALCRECT);
        // DT_VCENTER works on single lines, so wrapped text is measured and moved down by hand. In
        // a button 40 high with text 26 high, the top moves by 7. Text taller than the button
        // starts at the top, as the shift never goes below 0.
        tr.top += std::max<LONG>(0, (tr.Height() - calc.Height()) / 2);
    }
    DrawTextQt(*dc.State(), ToQt(s->text), &tr, fmt);
    if (hasFocus() && !s->text.IsEmpty()) {
        CRect fr = tr;
        DrawTextQt(*dc.State(), ToQt(s->text), &fr, fmt | DT_CALCRECT);
        // The measured rectangle starts at the top of tr, while the text was drawn vertically
        // centred, so the focus frame is moved by half the spare height. Wrapped text needs no
        // such step, because tr.top was already moved.
        if (fmt & DT_VCENTER)
            fr.OffsetRect(0, (tr.Height() - fr.Height()) / 2);
        fr.InflateRect(1, 0);
        dc.DrawFocusRect(&fr);
    }
}

// Answers the button messages from WndState and repaints where needed. Any message not listed
// clears handled, which ControlDefault hands back to its caller. The widget may be null, so each
// use of b is guarded, while the state is kept up to date regardless.
LRESULT ButtonMessage(WndState* s, UINT msg, WPARAM w, LPARAM l, bool* handled)
{
    *handled = true;
    auto* b = static_cast<QAbstractButton*>(s->widget.data());
    switch (msg) {
    case BM_GETCHECK: return s->check;
    case BM_SETCHECK:
        // Any nonzero value other than BST_INDETERMINATE counts as checked. Setting the check this
        // way neither notifies the parent nor clears the rest of a radio group; both belong to
        // OnClicked.
        s->check = int(w) == BST_INDETERMINATE ? 2 : (w ? 1 : 0);
        if (b)
            b->update();
        return 0;
    case BM_GETSTATE: return s->check | (b && b->isDown() ? UINT(BST_PUSHED) : 0u) | (b && b->hasFocus() ? UINT(BST_FOCUS) : 0u);
    case BM_SETSTATE:
        if (b)
            b->setDown(w != 0);
        return 0;
    case BM_SETSTYLE:
        // Only the low word, with the button's own styles, is replaced. The high word holds the
        // general window styles such as WS_CHILD and WS_GROUP, which the notifications and the
        // radio groups depend on.
        s->style = (s->style & 0xFFFF0000u) | DWORD(w & 0xFFFF);
        ApplyControlStyle(s);
        if (l && b)
            b->update();
        return 0;
    case BM_CLICK:
        // Runs through Qt's click and so through OnClicked: the check changes and BN_CLICKED is
        // sent as for a real click. Qt ignores the call on a disabled button.
        if (b)
            b->click();
        return 0;
    case BM_SETIMAGE: {
        HBITMAP old = s->image.get();
        s->image = SharedGdi(reinterpret_cast<HBITMAP>(l));
        if (b)
            b->update();
        return reinterpret_cast<LRESULT>(old);
    }
    case BM_GETIMAGE: return reinterpret_cast<LRESULT>(s->image.get());
    case WM_SETTEXT:
        s->text = CopyText(l);
        if (b) {
            // Painting uses the text in the state. The widget gets it as well because Qt takes the
            // keyboard shortcut from an ampersand in a button's text.
            b->setText(ToQt(s->text));
            b->update();
        }
        return TRUE;
    case WM_GETDLGCODE: {
        const DWORD k = Kind(s);
        if (k == BS_DEFPUSHBUTTON)
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (k == BS_PUSHBUTTON)
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        if (k == BS_RADIOBUTTON || k == BS_AUTORADIOBUTTON)
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        return DLGC_BUTTON;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        if (s->style & BS_NOTIFY)
            NotifyParent(s, msg == WM_SETFOCUS ? BN_SETFOCUS : BN_KILLFOCUS);
        return 0;
    default: *handled = false; return 0;
    }
}

// ---- statics -----------------------------------------------------------------------

class StaticWidget : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // The press may have begun inside and the mouse moved off since, so a release outside the
        // control does not count as a click.
        if (WndState* s = StateOfThis(this); s && (s->style & SS_NOTIFY) && rect().contains(e->position().toPoint()))
            NotifyParent(s, STN_CLICKED);
        QWidget::mouseReleaseEvent(e);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        if (WndState* s = StateOfThis(this); s && (s->style & SS_NOTIFY))
            NotifyParent(s, STN_DBLCLK);
        QWidget::mouseDoubleClickEvent(e);
    }
};

// Paints by the type part of the style. Owner-drawn statics, rectangles, frames and etched lines
// are finished within the first switch; bitmaps and text go on below it and first get the
// background brush that the parent supplies.
void StaticWidget::paintEvent(QPaintEvent*)
{
    WndState* s = StateOfThis(this);
    if (!s)
        return;
    QPainter p(this);
    const DWORD kind = s->style & SS_TYPEMASK;
    const QRect r = rect();
    auto frame = [&](COLORREF c, bool fill) {
        if (fill)
            p.fillRect(r, ToQColor(c));
        else {
            p.setPen(ToQColor(c));
            p.setBrush(Qt::NoBrush);
            // With a one-pixel pen, drawRect reaches one pixel beyond the rectangle's width and
            // height, so the right and bottom sides are taken in by one to stay visible.
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
    };
    switch (kind) {
    case SS_OWNERDRAW:
        SendDrawItem(s, &p, size(), ODT_STATIC, 0, ODA_DRAWENTIRE, isEnabled() ? 0u : UINT(ODS_DISABLED), r, 0);
        return;
    case SS_BLACKRECT: frame(GetSysColor(COLOR_3DDKSHADOW), true); return;
    case SS_GRAYRECT: frame(GetSysColor(COLOR_3DSHADOW), true); return;
    case SS_WHITERECT: frame(GetSysColor(COLOR_3DHIGHLIGHT), true); return;
    case SS_BLACKFRAME: frame(GetSysColor(COLOR_3DDKSHADOW), false); return;
    case SS_GRAYFRAME: frame(GetSysColor(COLOR_3DSHADOW), false); return;
    case SS_WHITEFRAME: frame(GetSysColor(COLOR_3DHIGHLIGHT), false); return;
    case SS_ETCHEDHORZ:
        p.fillRect(QRect(0, 0, width(), 1), ToQColor(GetSysColor(COLOR_3DSHADOW)));
        p.fillRect(QRect(0, 1, width(), 1), ToQColor(GetSysColor(COLOR_3DHIGHLIGHT)));
        return;
    case SS_ETCHEDVERT:
        p.fillRect(QRect(0, 0, 1, height()), ToQColor(GetSysColor(COLOR_3DSHADOW)));
        p.fillRect(QRect(1, 0, 1, height()), ToQColor(GetSysColor(COLOR_3DHIGHLIGHT)));
        return;
    case SS_ETCHEDFRAME:
        frame(GetSysColor(COLOR_3DSHADOW), false);
        p.setPen(ToQColor(GetSysColor(COLOR_3DHIGHLIGHT)));
        // The light frame lies one pixel in from the top left but reaches the same right and
        // bottom edge as the dark one. In a 10-pixel-wide control the dark frame spans columns 0
        // to 9 and the light one 1 to 9, so the light colour covers the dark right and bottom
        // sides and gives the engraved look.
        p.drawRect(r.adjusted(1, 1, -1, -1));
        return;
    default: break;
    }
    CDC dc;
    BindDcToPainter(dc, &p, size(), s->font, {});
    HBRUSH brush = QueryCtlColor(s, WM_CTLCOLORSTATIC, dc);
    if (brush) {
        const CRect all(0, 0, width(), height());
        dc.FillRect(&all, CBrush::FromHandle(brush));
    }
    if (kind == SS_BITMAP) {
        if (s->image) {
            const QImage& img = s->image->image;
            QPoint at(0, 0);
            if (s->style & SS_CENTERIMAGE)
                at = QPoint((width() - img.width()) / 2, (height() - img.height()) / 2);
            // SS_REALSIZECONTROL stretches the picture to the control and takes precedence over
            // centring. Otherwise the picture keeps its own size, at the top left or centred.
            if (s->style & SS_REALSIZECONTROL)
                p.drawImage(r, img);
            else
                p.drawImage(at, img);
        }
        return;
    }
    if (kind == SS_ICON || kind == SS_ENHMETAFILE || kind == SS_USERITEM)
        return;
    if (!isEnabled())
        dc.SetTextColor(GetSysColor(COLOR_GRAYTEXT));
    UINT fmt = 0;
    switch (kind) {
    case SS_CENTER: fmt = DT_CENTER | DT_WORDBREAK; break;
    case SS_RIGHT: fmt = DT_RIGHT | DT_WORDBREAK; break;
    case SS_SIMPLE:
    case SS_LEFTNOWORDWRAP: fmt = DT_LEFT | DT_SINGLELINE; break;
    default: fmt = DT_LEFT | DT_WORDBREAK; break;
    }
    if (s->style & SS_NOPREFIX)
        fmt |= DT_NOPREFIX;
    // For text, SS_CENTERIMAGE means vertical centring, which works on a single line, so word
    // wrapping has to be taken out of the format at the same time.
    if (s->style & SS_CENTERIMAGE)
        fmt = (fmt & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
    // The three ellipsis styles share two bits, and SS_WORDELLIPSIS has both of them set, so it
    // serves as the mask as well as one of the values.
    switch (s->style & SS_WORDELLIPSIS) {
    case SS_ENDELLIPSIS: fmt |= DT_END_ELLIPSIS; break;
    case SS_PATHELLIPSIS: fmt |= DT_PATH_ELLIPSIS; break;
    case SS_WORDELLIPSIS: fmt |= DT_WORD_ELLIPSIS; break;
    default: break;
    }
    CRect tr(0, 0, width(), height());
    DrawTextQt(*dc.State(), ToQt(s->text), &tr, fmt);
}

LRESULT StaticMessage(WndState* s, UINT msg, WPARAM, LPARAM l, bool* handled)
{
    *handled = true;
    switch (msg) {
    case STM_SETIMAGE: {
        HBITMAP old = s->image.get();
        s->image = SharedGdi(reinterpret_cast<HBITMAP>(l));
        // A bitmap static takes on the size of its picture, unless its style says that the picture
        // is centred in the control or stretched to it. Clearing the image with a null handle
        // leaves the size as it is.
        if (s->image && s->widget && (s->style & SS_TYPEMASK) == SS_BITMAP &&
            !(s->style & (SS_CENTERIMAGE | SS_REALSIZECONTROL)))
            s->widget->resize(s->image->image.size());
        if (s->widget)
            s->widget->update();
        return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETIMAGE: return reinterpret_cast<LRESULT>(s->image.get());
    case WM_GETDLGCODE: return DLGC_STATIC;
    default: *handled = false; return 0;
    }
}

// ---- edits ---------------------------------------------------------------------------

QString ToEditText(const WndState* s, const CString& text)
{
    QString q = ToQt(text);
    if (s->style & ES_MULTILINE)
        q.remove(QLatin1Char('\r'));
    return q;
}

CString FromEditText(const WndState* s, const QString& text)
{
    CString c = FromQt(text);
    if (s->style & ES_MULTILINE)
        c.Replace("\n", "\r\n");
    return c;
}

// Gives the text in the widget's own form, with plain "\n" breaks, or an empty string when the
// widget is neither kind of edit.
QString EditWidgetText(WndState* s)
{
    if (auto* le = qobject_cast<QLineEdit*>(s->widget))
        return le->text();
    if (auto* pe = qobject_cast<QPlainTextEdit*>(s->widget))
        return pe->toPlainText();
    return QString();
}

// Serves both edit forms: at most one of le and pe is set, depending on whether the window was
// made with ES_MULTILINE. No signals are blocked here, so a WM_SETTEXT that changes the text sends
// EN_UPDATE and EN_CHANGE once the window is ready.
LRESULT EditMessage(WndState* s, UINT msg, WPARAM w, LPARAM l, bool* handled)
{
    *handled = true;
    auto* le = qobject_cast<QLineEdit*>(s->widget);
    auto* pe = qobject_cast<QPlainTextEdit*>(s->widget);
    switch (msg) {
    case WM_SETTEXT: {
        const QString q = ToEditText(s, CopyText(l));
        if (le) {
            // A field waiting for input with its text selected stays so when the
            // program refreshes its text: typing still replaces the whole value.
            const bool waiting = le->hasFocus() && !le->text().isEmpty() && le->selectedText() == le->text();
            le->setText(q);
            le->setModified(false);
            if (waiting)
                le->selectAll();
        } else if (pe) {
            pe->setPlainText(q);
        }
        return TRUE;
    }
    case WM_GETTEXTLENGTH: return FromEditText(s, EditWidgetText(s)).GetLength();
    case WM_GETTEXT: return ReturnText(FromEditText(s, EditWidgetText(s)), w, l);
    // Selects from a to b; a negative end means the end of the text, so (0, -1) selects
    // everything. With 5 characters and (2, -1), b becomes 5 and the line edit selects 3
    // characters from position 2. A negative start removes a line edit's selection. Both ends are
    // held within the text, because Qt rejects positions beyond it.
    case EM_SETSEL: {
        const int len = int(EditWidgetText(s).size());
        int a = int(w), b = int(l);
        if (a < 0) {
            if (le)
                le->deselect();
            return 0;
        }
        if (b < 0 || b > len)
            b = len;
        a = std::min(a, len);
        if (le) {
            le->setSelection(a, b - a);
        } else if (pe) {
            QTextCursor c = pe->textCursor();
            c.setPosition(a);
            // The anchor stays at a and the caret goes to b, so the caret ends up at the
            // selection's end, as it does in a line edit.
            c.setPosition(b, QTextCursor::KeepAnchor);
            pe->setTextCursor(c);
        }
        return 0;
    }
    case EM_GETSEL: {
        int a = 0, b = 0;
        if (le) {
            // Qt reports a start of -1 when nothing is selected. The caret position is used for
            // both ends then, so an empty selection still tells where the caret is.
            a = le->hasSelectedText() ? le->selectionStart() : le->cursorPosition();
            b = le->hasSelectedText() ? le->selectionEnd() : a;
        } else if (pe) {
            a = pe->textCursor().selectionStart();
            b = pe->textCursor().selectionEnd();
        }
        if (w)
            *reinterpret_cast<DWORD*>(w) = DWORD(a);
        if (l)
            *reinterpret_cast<DWORD*>(l) = DWORD(b);
        // The packed result has only 16 bits for each position; the two pointers receive the full
        // values.
        return MAKELONG(WORD(a), WORD(b));
    }
    case EM_REPLACESEL:
        if (le)
            le->insert(ToEditText(s, CopyText(l)));
        else if (pe)
            pe->insertPlainText(ToEditText(s, CopyText(l)));
        return 0;
    case EM_LIMITTEXT:
        // A limit of 0 asks for the largest one, here 32767. The limit applies to single-line
        // edits; a multi-line edit is left without one.
        if (le)
            le->setMaxLength(w ? int(w) : 32767);
        return 0;
    case EM_SETREADONLY:
        if (w)
            s->style |= ES_READONLY;
        else
            s->style &= ~ES_READONLY;
        ApplyControlStyle(s);
        return TRUE;
    case EM_GETMODIFY: return le ? le->isModified() : (pe ? pe->document()->isModified() : 0);
    case EM_SETMODIFY:
        if (le)
            le->setModified(w != 0);
        else if (pe)
            pe->document()->setModified(w != 0);
        return 0;
    case EM_GETLINECOUNT: return pe ? pe->document()->blockCount() : 1;
    case EM_SCROLLCARET:
        if (pe)
            pe->ensureCursorVisible();
        return TRUE;
    case EM_GETRECT: {
        if (!l || !s->widget)
            return 0;
        // Works in coordinates inside the non-client inset. A line edit also keeps 2 pixels at the
        // sides and 1 above and below its text, on top of its text margins, so these are taken off
        // too.
        CRect r(0, 0, s->widget->width() - s->ncInset.left() - s->ncInset.right(),
                s->widget->height() - s->ncInset.top() - s->ncInset.bottom());
        if (le) {
            const QMargins m = s->rectMargins;
            r.DeflateRect(m.left() + 2, m.top() + 1, m.right() + 2, m.bottom() + 1);
        }
        *reinterpret_cast<RECT*>(l) = r;
        return 0;
    }
    case EM_SETRECT:
        if (le && l && s->widget) {
            const CRect r(reinterpret_cast<const RECT*>(l));
            const int cw = s->widget->width() - s->ncInset.left() - s->ncInset.right();
            const int ch = s->widget->height() - s->ncInset.top() - s->ncInset.bottom();
            // The reverse of EM_GETRECT: QLineEdit adds its own 2 and 1 pixels, so they are
            // subtracted here. In a client area 100 wide, a rectangle from 10 to 80 gives margins
            // of 8 and 18, which EM_GETRECT turns back into 10 and 80. Margins are held at 0 or
            // above.
            s->rectMargins = QMargins(std::max<int>(0, r.left - 2), std::max<int>(0, r.top - 1),
                                      std::max<int>(0, cw - r.right - 2), std::max<int>(0, ch - r.bottom - 1));
            // The text margins also have to contain the non-client inset; rectMargins keeps only
            // the part set by the program, so that EM_GETRECT can tell the two apart.
            le->setTextMargins(s->ncInset + s->rectMargins);
        }
        return 0;
    case CEdit::EM_SETCUEBANNER:
        if (le)
            le->setPlaceholderText(ToQt(CopyText(l)));
        else if (pe)
            pe->setPlaceholderText(ToQt(CopyText(l)));
        return TRUE;
    case WM_CUT:
        if (le)
            le->cut();
        else if (pe)
            pe->cut();
        return 0;
    case WM_COPY:
        if (le)
            le->copy();
        else if (pe)
            pe->copy();
        return 0;
    case WM_PASTE:
        if (le)
            le->paste();
        else if (pe)
            pe->paste();
        return 0;
    case WM_CLEAR:
        if (le)
            le->del();
        else if (pe)
            pe->textCursor().removeSelectedText();
        return 0;
    case WM_UNDO:
        if (le)
            le->undo();
        else if (pe)
            pe->undo();
        return TRUE;
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // The parent is asked for its colours again before it hears of the focus change, so a
        // parent that colours the focused field differently gets its chance both on entering and
        // on leaving.
        RefreshControlColors(s->hwnd);
        NotifyParent(s, msg == WM_SETFOCUS ? EN_SETFOCUS : EN_KILLFOCUS);
        return 0;
    default: *handled = false; return 0;
    }
}

// ---- combo boxes and list boxes ---------------------------------------------------------

const int kDataRole = Qt::UserRole + 1;

/// Paints items of owner-drawn lists through WM_DRAWITEM and gives rows their height.
class ItemDelegate : public QStyledItemDelegate
{
public:
    // Keeps the window handle instead of the state, so that each use looks the state up anew and
    // finds null once the window is gone.
    ItemDelegate(HWND h, UINT type, QObject* parent) : QStyledItemDelegate(parent), m_hwnd(h), m_type(type) {}

    // Rows without an owner-draw style are left to Qt. The style is tested on each call, as one
    // delegate class serves both combo and list boxes and is installed whatever the style.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        WndState* s = StateOf(m_hwnd);
        const bool ownerDraw = s && (s->style & (m_type == ODT_COMBOBOX ? (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)
                                                                         : (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)));
        if (!ownerDraw) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        UINT state = 0;
        if (option.state & QStyle::State_Selected)
            state |= ODS_SELECTED;
        if (option.state & QStyle::State_HasFocus)
            state |= ODS_FOCUS;
        if (!(option.state & QStyle::State_Enabled))
            state |= ODS_DISABLED;
        const QPaintDevice* dev = painter->device();
        SendDrawItem(s, painter, QSize(dev->width(), dev->height()), m_type, UINT(index.row()), ODA_DRAWENTIRE, state,
                     option.rect, ULONG_PTR(index.data(kDataRole).toULongLong()));
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize sz = QStyledItemDelegate::sizeHint(option, index);
        // A height of 0 means that none was set, and Qt's own hint stands. Otherwise the height
        // from LB_SETITEMHEIGHT, CB_SETITEMHEIGHT or the parent's measuring holds for each row.
        if (WndState* s = StateOf(m_hwnd); s && s->itemHeight > 0)
            sz.setHeight(s->itemHeight);
        return sz;
    }

private:
    HWND m_hwnd;
    UINT m_type;
};

class ComboWidget : public QComboBox
{
public:
    using QComboBox::QComboBox;
    void showPopup() override
    {
        // Sent before the list opens, so that the parent can still fill or change it and the popup
        // is sized to the new contents.
        if (WndState* s = StateOfThis(this))
            NotifyParent(s, CBN_DROPDOWN);
        QComboBox::showPopup();
        view()->removeEventFilter(this);
        // Qt calls the filter installed last first, so installing it again at each opening puts it
        // ahead of filters set on the view before.
        view()->installEventFilter(this);
    }
    void hidePopup() override
    {
        QComboBox::hidePopup();
        if (WndState* s = StateOfThis(this))
            NotifyParent(s, CBN_CLOSEUP);
    }

protected:
    // As in a Windows combo box, Tab in the dropped list closes it and moves
    // on to the next control; the list would otherwise keep the keyboard.
    // With an edit field the keyboard stays the field's while the list is
    // open: what is typed goes into the field (whose owner may narrow the
    // list), only the keys that move through the list stay with the list.
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == view() && (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease)) {
            auto* k = static_cast<QKeyEvent*>(e);
            const int key = k->key();
            if (e->type() == QEvent::KeyPress && (key == Qt::Key_Tab || key == Qt::Key_Backtab)) {
                hidePopup();
                QKeyEvent again(QEvent::KeyPress, key, k->modifiers());
                // Closing the list gives the keyboard back to the control, so a fresh Tab press
                // sent to the focus widget moves on as if the list had not been open. The
                // modifiers go along so that Shift still moves backwards.
                QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : this, &again);
                return true;
            }
            if (isEditable() && lineEdit() && e->type() == QEvent::KeyPress && IsReturnKey(key) &&
                !view()->currentIndex().isValid()) {
                hidePopup();   // nothing picked in the list: the typed text stays
                return true;
            }
            if (isEditable() && lineEdit() && IsFieldKey(*k)) {
                // The key can make the field send CBN_EDITCHANGE, and the parent may destroy the
                // combo box while handling it. The guarded pointer shows whether this object is
                // still there before the list is touched.
                QPointer<QComboBox> self(this);
                // A copy is sent because the original event belongs to the list and is reported as
                // consumed. Releases are passed on as well as presses, so the field sees complete
                // keystrokes.
                QKeyEvent copy(e->type(), key, k->modifiers(), k->text(), k->isAutoRepeat(), ushort(k->count()));
                QApplication::sendEvent(lineEdit(), &copy);
                if (self && e->type() == QEvent::KeyPress)
                    FitOpenList();
                return true;
            }
        }
        return QComboBox::eventFilter(watched, e);
    }

private:
    static bool IsReturnKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }
    /// Keys that edit the field: text, deleting, moving the caret in it.
    static bool IsFieldKey(const QKeyEvent& k)
    {
        switch (k.key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_F4:
            return false;
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
            return true;
        default:
            break;
        }
        if (k.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        const QString text = k.text();
        return !text.isEmpty() && text.at(0).isPrint();
    }
    /// The list follows what the field's owner left in it: closed when
    /// empty, else sized to its entries again.
    void FitOpenList()
    {
        if (!view()->isVisible())
            return;
        if (count() == 0) {
            hidePopup();
            return;
        }
        // Sizing the list anew must leave the field as its owner left it:
        // the completed rest stays selected, so that typing on replaces it.
        QLineEdit* edit = lineEdit();
        const QString text = edit->text();
        const int start = edit->selectionStart();
        const int length = int(edit->selectedText().size());
        const int cursor = edit->cursorPosition();
        // Calls the base version on purpose: the list is already open, so the parent must not get
        // another CBN_DROPDOWN.
        QComboBox::showPopup();
        if (edit->text() != text)
            edit->setText(text);
        // Qt gives a start of -1 when nothing was selected, and then only the caret needs
        // restoring. This comes after setText, which clears the selection and moves the caret.
        // None of these calls emits textEdited, so the parent gets no false CBN_EDITCHANGE.
        if (start >= 0)
            edit->setSelection(start, length);
        else
            edit->setCursorPosition(cursor);
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        WndState* s = StateOfThis(this);
        // The parent draws only the closed field of a box without an edit field; with one, the
        // line edit covers that area and Qt paints the rest.
        if (!s || !(s->style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) || isEditable()) {
            QComboBox::paintEvent(e);
            return;
        }
        QStylePainter p(this);
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        // The style draws just the frame and the arrow. Left in place, the current text and icon
        // would show beneath whatever the parent draws.
        opt.currentText.clear();
        opt.currentIcon = QIcon();
        p.drawComplexControl(QStyle::CC_ComboBox, opt);
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
        UINT state = ODS_COMBOBOXEDIT;
        if (hasFocus())
            state |= ODS_SELECTED | ODS_FOCUS;
        if (!isEnabled())
            state |= ODS_DISABLED;
        const int cur = currentIndex();
        // Without a selection the item number goes out as UINT(-1) with item data 0, so a handler
        // has to check for it before using the number as an index.
        SendDrawItem(s, &p, size(), ODT_COMBOBOX, UINT(cur), ODA_DRAWENTIRE, state, field,
                     cur >= 0 ? ULONG_PTR(itemData(cur, kDataRole).toULongLong()) : 0);
    }
};

// Finds where to insert so that a sorted list stays sorted, ignoring case. It stops at the first
// greater item, so equal texts go behind those already there: "BETA" into "Alpha", "beta" gives 2.
// If no item is greater, the result is the end. The list must already be sorted.
int SortedPosition(const QStringList& items, const QString& text)
{
    const CString key = FromQt(text);
    int i = 0;
    for (; i < items.size(); ++i)
        if (FromQt(items[i]).CompareNoCase(key) > 0)
            break;
    return i;
}

// Searches all items once, starting after startAfter and wrapping round, so the starting item
// itself comes last. With 4 items and startAfter 2 the order is 3, 0, 1, 2. A start of -1 or out
// of range begins at item 0. Case is ignored; without exact, the text need only match the item's
// beginning. Returns -1 if nothing matches.
int FindItem(const QStringList& items, int startAfter, const CString& text, bool exact)
{
    const int n = int(items.size());
    if (n == 0)
        return -1;
    const int first = (startAfter < 0 || startAfter >= n) ? 0 : startAfter + 1;
    for (int k = 0; k < n; ++k) {
        const int i = (first + k) % n;
        const CString item = FromQt(items[i]);
        if (exact ? item.CompareNoCase(text) == 0
                  : item.GetLength() >= text.GetLength() && item.Left(text.GetLength()).CompareNoCase(text) == 0)
            return i;
    }
    return -1;
}

QStringList ComboItems(QComboBox* c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

QStringList ListItems(QListWidget* l)
{
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}

/// Adds an item as the system does: a combo box without a selection keeps
/// none (Qt would select the first item), and the edit keeps its text.
void InsertComboItem(QComboBox* c, int at, const QString& text)
{
    const bool none = c->currentIndex() < 0;
    const QString edit = c->isEditable() ? c->currentText() : QString();
    c->insertItem(at, text);
    if (none && c->currentIndex() >= 0) {
        // Setting the index to -1 also empties the edit field, which is why its text was saved
        // above and is put back below.
        c->setCurrentIndex(-1);
        if (c->isEditable())
            c->setEditText(edit);
    }
}

// Answers the combo box messages from the Qt widget, which holds the items and the selection
// itself. Indexes arrive as WPARAM and are cast to int, so -1 from a caller is seen as negative
// and is refused, appended or treated as none, depending on the message.
LRESULT ComboMessage(WndState* s, UINT msg, WPARAM w, LPARAM l, bool* handled)
{
    *handled = true;
    auto* c = qobject_cast<QComboBox*>(s->widget);
    if (!c) {
        *handled = false;
        return 0;
    }
    const QSignalBlocker quiet(c);   // programmatic changes send no notifications
    switch (msg) {
    case CB_ADDSTRING: {
        const QString t = ToQt(CopyText(l));
        const int at = (s->style & CBS_SORT) ? SortedPosition(ComboItems(c), t) : c->count();
        // The position is returned because with CBS_SORT it depends on the text, and the caller
        // needs it to attach item data to the right entry.
        InsertComboItem(c, at, t);
        return at;
    }
    case CB_INSERTSTRING: {
        const int at = int(w) < 0 || int(w) > c->count() ? c->count() : int(w);
        InsertComboItem(c, at, ToQt(CopyText(l)));
        return at;
    }
    case CB_DELETESTRING:
        if (int(w) < 0 || int(w) >= c->count())
            return CB_ERR;
        c->removeItem(int(w));
        return c->count();
    case CB_RESETCONTENT:
        c->clear();
        if (c->isEditable())
            c->setEditText(QString());
        return 0;
    case CB_GETCOUNT: return c->count();
    case CB_GETCURSEL: return c->currentIndex();
    case CB_SETCURSEL:
        if (int(w) < 0 || int(w) >= c->count()) {
            c->setCurrentIndex(-1);
            return CB_ERR;
        }
        c->setCurrentIndex(int(w));
        return int(w);
    case CB_GETLBTEXT:
        if (int(w) < 0 || int(w) >= c->count() || !l)
            return CB_ERR;
        // The message carries no buffer size, so a huge one is passed and the whole text is
        // copied. The caller must provide the length from CB_GETLBTEXTLEN plus one for the closing
        // zero.
        return ReturnText(FromQt(c->itemText(int(w))), size_t(-1) >> 1, l);
    case CB_GETLBTEXTLEN:
        if (int(w) < 0 || int(w) >= c->count())
            return CB_ERR;
        return FromQt(c->itemText(int(w))).GetLength();
    case CB_FINDSTRING: return FindItem(ComboItems(c), int(w), CopyText(l), false);
    case CB_FINDSTRINGEXACT: return FindItem(ComboItems(c), int(w), CopyText(l), true);
    case CB_SELECTSTRING: {
        const int i = FindItem(ComboItems(c), int(w), CopyText(l), false);
        if (i >= 0)
            c->setCurrentIndex(i);
        return i;
    }
    case CB_GETITEMDATA:
        if (int(w) < 0 || int(w) >= c->count())
            return CB_ERR;
        return LRESULT(c->itemData(int(w), kDataRole).toULongLong());
    case CB_SETITEMDATA:
        if (int(w) < 0 || int(w) >= c->count())
            return CB_ERR;
        c->setItemData(int(w), QVariant::fromValue<qulonglong>(qulonglong(l)), kDataRole);
        return 0;
    case CB_SETITEMHEIGHT:
        // Index -1 means the closed field, whose height also sets that of the whole control, with
        // 6 pixels added: a field height of 18 makes it 24 high. Other indexes set one common
        // height for the rows of the list, which are then laid out again.
        if (int(w) == -1) {
            s->fieldHeight = int(l);
            if (s->widget)
                s->widget->resize(s->widget->width(), s->fieldHeight + 6);
        } else {
            s->itemHeight = int(l);
            c->view()->doItemsLayout();
        }
        return 0;
    case CB_GETITEMHEIGHT:
        return int(w) == -1 ? (s->fieldHeight > 0 ? s->fieldHeight : FontHeight(s) + 2)
                            : (s->itemHeight > 0 ? s->itemHeight : FontHeight(s) + 2);
    case CB_SHOWDROPDOWN:
        if (w)
            c->showPopup();
        else
            c->hidePopup();
        return TRUE;
    case CB_GETDROPPEDSTATE: return c->view() && c->view()->isVisible();
    case CB_LIMITTEXT:
        if (QLineEdit* e = c->lineEdit()) {
            // As the system's: the limit leaves the text's selection alone
            // (Qt sets the text anew, which would drop a completion's).
            const int start = e->selectionStart();
            const int length = int(e->selectedText().size());
            const int cursor = e->cursorPosition();
            e->setMaxLength(w ? int(w) : 32767);
            if (start >= 0)
                e->setSelection(start, length);
            else
                e->setCursorPosition(cursor);
        }
        return TRUE;
    case CB_SETEDITSEL:
        if (c->lineEdit()) {
            // Start and end are packed into the two halves of l, and Qt wants a start and a
            // length: 2 and 5 select 3 characters. For a negative end the whole text length is
            // passed, and Qt stops at the end of the text.
            const int a = GET_X_LPARAM(l), b = GET_Y_LPARAM(l);
            c->lineEdit()->setSelection(a < 0 ? 0 : a, b < 0 ? int(c->lineEdit()->text().size()) : b - a);
        }
        return TRUE;
    case CB_SETDROPPEDWIDTH:
        c->view()->setMinimumWidth(int(w));
        return int(w);
    case WM_SETTEXT:
        if (c->isEditable()) {
            c->setEditText(ToQt(CopyText(l)));
            return TRUE;
        } else {
            // Without an edit field the text can only be chosen, not set. An exact match is
            // selected; if there is none, the selection is cleared and the result is FALSE.
            const int i = FindItem(ComboItems(c), -1, CopyText(l), true);
            c->setCurrentIndex(i);
            return i >= 0;
        }
    case WM_GETTEXTLENGTH: return FromQt(c->currentText()).GetLength();
    case WM_GETTEXT: return ReturnText(FromQt(c->currentText()), w, l);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        NotifyParent(s, msg == WM_SETFOCUS ? CBN_SETFOCUS : CBN_KILLFOCUS);
        return 0;
    default: *handled = false; return 0;
    }
}

// Answers the list box messages from the Qt widget. Signals are blocked meanwhile, so selection
// changes made by the program send no LBN_SELCHANGE; the focus notifications go through
// NotifyParent directly and are unaffected.
LRESULT ListMessage(WndState* s, UINT msg, WPARAM w, LPARAM l, bool* handled)
{
    *handled = true;
    auto* v = qobject_cast<QListWidget*>(s->widget);
    if (!v) {
        *handled = false;
        return 0;
    }
    const QSignalBlocker quiet(v);
    // Taken before the message is carried out, so it is the old count; LB_DELETESTRING therefore
    // asks the widget again for its result.
    const int n = v->count();
    auto valid = [n](WPARAM i) { return int(i) >= 0 && int(i) < n; };
    switch (msg) {
    case LB_ADDSTRING: {
        const QString t = ToQt(CopyText(l));
        const int at = (s->style & LBS_SORT) ? SortedPosition(ListItems(v), t) : n;
        v->insertItem(at, t);
        return at;
    }
    case LB_INSERTSTRING: {
        const int at = int(w) < 0 || int(w) > n ? n : int(w);
        v->insertItem(at, ToQt(CopyText(l)));
        return at;
    }
    case LB_DELETESTRING:
        if (!valid(w))
            return LB_ERR;
        // takeItem hands the item over to the caller, so it has to be deleted here.
        delete v->takeItem(int(w));
        return v->count();
    case LB_RESETCONTENT: v->clear(); return 0;
    case LB_GETCOUNT: return n;
    // In Qt the current item need not be selected, for instance after the selection was cleared,
    // so both are required before a row is reported.
    case LB_GETCURSEL: return v->currentItem() && v->currentItem()->isSelected() ? v->currentRow() : LB_ERR;
    case LB_SETCURSEL:
        if (!valid(w)) {
            v->clearSelection();
            v->setCurrentRow(-1);
            // An index of -1 is the regular way to remove the selection and succeeds. Any other
            // invalid index removes it too but reports an error.
            return int(w) == -1 ? 0 : LB_ERR;
        }
        v->setCurrentRow(int(w));
        v->scrollToItem(v->item(int(w)));
        return int(w);
    case LB_GETTEXT:
        if (!valid(w) || !l)
            return LB_ERR;
        return ReturnText(FromQt(v->item(int(w))->text()), size_t(-1) >> 1, l);
    case LB_GETTEXTLEN: return valid(w) ? FromQt(v->item(int(w))->text()).GetLength() : LB_ERR;
    case LB_FINDSTRING: return FindItem(ListItems(v), int(w), CopyText(l), false);
    case LB_FINDSTRINGEXACT: return FindItem(ListItems(v), int(w), CopyText(l), true);
    case LB_SELECTSTRING: {
        const int i = FindItem(ListItems(v), int(w), CopyText(l), false);
        if (i >= 0)
            v->setCurrentRow(i);
        return i;
    }
    case LB_GETITEMDATA: return valid(w) ? LRESULT(v->item(int(w))->data(kDataRole).toULongLong()) : LB_ERR;
    case LB_SETITEMDATA:
        if (!valid(w))
            return LB_ERR;
        v->item(int(w))->setData(kDataRole, QVariant::fromValue<qulonglong>(qulonglong(l)));
        return 0;
    case LB_SETITEMHEIGHT:
        s->itemHeight = int(l);
        v->doItemsLayout();
        return 0;
    case LB_GETITEMHEIGHT: return s->itemHeight > 0 ? s->itemHeight : FontHeight(s) + 2;
    case LB_GETSEL: return valid(w) ? (v->item(int(w))->isSelected() ? 1 : 0) : LB_ERR;
    case LB_SETSEL:
        // Here the index is in l and the new state in w, the reverse of most list messages. An
        // index of -1 applies the state to all items.
        if (int(l) == -1) {
            for (int i = 0; i < n; ++i)
                v->item(i)->setSelected(w != 0);
            return 0;
        }
        if (!valid(WPARAM(l)))
            return LB_ERR;
        v->item(int(l))->setSelected(w != 0);
        return 0;
    case LB_GETSELCOUNT: return int(v->selectedItems().size());
    case LB_GETTOPINDEX: {
        // The item under a point just inside the top left corner is the first visible one. An
        // empty list has none there and gives 0.
        const QModelIndex top = v->indexAt(QPoint(1, 1));
        return top.isValid() ? top.row() : 0;
    }
    case LB_SETTOPINDEX:
        if (!valid(w))
            return LB_ERR;
        v->scrollToItem(v->item(int(w)), QAbstractItemView::PositionAtTop);
        return 0;
    case LB_GETITEMRECT:
        if (!valid(w) || !l)
            return LB_ERR;
        *reinterpret_cast<RECT*>(l) = FromQRect(v->visualItemRect(v->item(int(w))));
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        RefreshControlColors(s->hwnd);
        if (s->style & LBS_NOTIFY)
            NotifyParent(s, msg == WM_SETFOCUS ? LBN_SETFOCUS : LBN_KILLFOCUS);
        return 0;
    default: *handled = false; return 0;
    }
}

LRESULT ProgressMessage(WndState* s, UINT msg, WPARAM w, LPARAM l, bool* handled)
{
    *handled = true;
    auto* p = qobject_cast<QProgressBar*>(s->widget);
    if (!p) {
        *handled = false;
        return 0;
    }
    switch (msg) {
    case PBM_SETRANGE: {
        // The old limits are packed into one value, the minimum in the low and the maximum in the
        // high word, each cut to 16 bits. They must be read before setRange replaces them.
        const LRESULT old = MAKELONG(WORD(p->minimum()), WORD(p->maximum()));
        p->setRange(GET_X_LPARAM(l), GET_Y_LPARAM(l));
        return old;
    }
    case PBM_SETRANGE32: {
        const LRESULT old = MAKELONG(WORD(p->minimum()), WORD(p->maximum()));
        p->setRange(int(w), int(l));
        return old;
    }
    case PBM_SETPOS: {
        const int old = p->value();
        // QProgressBar ignores a value outside its range, so it is limited first; otherwise a
        // position past the end would leave the bar where it was.
        p->setValue(std::clamp(int(w), p->minimum(), p->maximum()));
        return old;
    }
    case PBM_GETPOS: return p->value();
    case PBM_DELTAPOS: {
        const int old = p->value();
        p->setValue(std::clamp(old + int(w), p->minimum(), p->maximum()));
        return old;
    }
    case PBM_SETSTEP: return std::exchange(s->progressStep, int(w));
    case PBM_STEPIT: {
        const int old = p->value();
        int next = old + s->progressStep;
        // A step past the maximum starts again from the minimum with the excess. With a range of 0
        // to 100, position 95 and step 10, next is 105 and becomes 5.
        if (next > p->maximum())
            next = p->minimum() + (next - p->maximum());
        p->setValue(next);
        return old;
    }
    case PBM_SETBARCOLOR:
    case PBM_SETBKCOLOR: {
        QPalette pal = p->palette();
        pal.setColor(msg == PBM_SETBARCOLOR ? QPalette::Highlight : QPalette::Base, ToQColor(COLORREF(l)));
        p->setPalette(pal);
        return 0;
    }
    case PBM_SETMARQUEE:
        // Qt shows a running busy display when minimum and maximum are both 0.
        if (w)
            p->setRange(0, 0);
        else
            p->setRange(0, 100);
        return TRUE;
    default: *handled = false; return 0;
    }
}

class GenericWidget : public QWidget
{
public:
    using QWidget::QWidget;
};

}  // namespace

// ---- shared entries ------------------------------------------------------------------

QWidget* MakeWidget(WndState* s, QWidget* parent)
{
    QWidget* w = nullptr;
    HostBase* host = nullptr;
    // Takes the widget with its concrete type, so that one object can be stored both as a QWidget
    // and as a HostBase.
    auto make = [&](auto* widget) {
        w = widget;
        host = widget;
    };
    // The signal handlers below capture the handle and not s: looked up again when a signal
    // arrives, a window that is gone gives null instead of a stale pointer.
    const HWND h = s->hwnd;
    switch (s->kind) {
    case WndKind::Button: {
        auto* b = new HostWidget<ButtonWidget>(parent);
        make(b);
        break;
    }
    case WndKind::Static: make(new HostWidget<StaticWidget>(parent)); break;
    case WndKind::Edit:
        if (s->style & ES_MULTILINE) {
            auto* e = new HostWidget<QPlainTextEdit>(parent);
            e->setTabChangesFocus(true);
            QObject::connect(e, &QPlainTextEdit::textChanged, e, [h]() {
                // Text set while the window is still being created must not reach the parent, so
                // changes are reported only once the window is ready.
                if (WndState* st = StateOf(h); st && st->ready) {
                    NotifyParent(st, EN_UPDATE);
                    NotifyParent(st, EN_CHANGE);
                }
            });
            make(e);
        } else {
            auto* e = new HostWidget<QLineEdit>(parent);
            e->setMaxLength(30000);
            QObject::connect(e, &QLineEdit::textChanged, e, [h]() {
                if (WndState* st = StateOf(h); st && st->ready) {
                    NotifyParent(st, EN_UPDATE);
                    NotifyParent(st, EN_CHANGE);
                }
            });
            // Turns typed text to upper or lower case. The textEdited signal comes from user input
            // only, so the setText below does not call this handler again. The caret is saved and
            // restored because setText moves it to the end.
            QObject::connect(e, &QLineEdit::textEdited, e, [h, e](const QString& t) {
                WndState* st = StateOf(h);
                if (!st || !(st->style & (ES_UPPERCASE | ES_LOWERCASE)))
                    return;
                const QString want = (st->style & ES_UPPERCASE) ? t.toUpper() : t.toLower();
                if (want != t) {
                    const int pos = e->cursorPosition();
                    e->setText(want);
                    e->setCursorPosition(pos);
                }
            });
            make(e);
        }
        break;
    case WndKind::ComboBox: {
        auto* c = new HostWidget<ComboWidget>(parent);
        c->setItemDelegate(new ItemDelegate(h, ODT_COMBOBOX, c));
        // Qt would otherwise add the typed text to the list when Return is pressed in the edit
        // field.
        c->setInsertPolicy(QComboBox::NoInsert);
        QObject::connect(c, &QComboBox::activated, c, [h](int) {
            if (WndState* st = StateOf(h)) {
                NotifyParent(st, CBN_SELCHANGE);
                // The parent may destroy the window while handling the first notification, so the
                // state is looked up again before the second is sent.
                if (StateOf(h))
                    NotifyParent(st, CBN_SELENDOK);
            }
        });
        make(c);
        break;
    }
    case WndKind::ListBox: {
        auto* v = new HostWidget<QListWidget>(parent);
        v->setItemDelegate(new ItemDelegate(h, ODT_LISTBOX, v));
        // Qt may then take one row's size for all, which fits the single itemHeight kept per
        // window and saves measuring long lists.
        v->setUniformItemSizes(true);
        QObject::connect(v, &QListWidget::itemSelectionChanged, v, [h]() {
            if (WndState* st = StateOf(h); st && (st->style & LBS_NOTIFY))
                NotifyParent(st, LBN_SELCHANGE);
        });
        QObject::connect(v, &QListWidget::itemDoubleClicked, v, [h]() {
            if (WndState* st = StateOf(h); st && (st->style & LBS_NOTIFY))
                NotifyParent(st, LBN_DBLCLK);
        });
        make(v);
        break;
    }
    case WndKind::Progress: {
        auto* p = new HostWidget<QProgressBar>(parent);
        p->setRange(0, 100);
        // A new QProgressBar has no valid value yet; this makes PBM_GETPOS and the first step
        // start from 0.
        p->setValue(0);
        p->setTextVisible(false);
        make(p);
        break;
    }
    case WndKind::ListView:
    // This function supplies the host pointer itself, so the make helper is not used here.
    case WndKind::Header: w = MakeListViewWidget(s, parent, &host); break;
    default: make(new HostWidget<GenericWidget>(parent)); break;
    }
    host->state = s;
    s->host = host;
    s->widget = w;
    // Every window hears the mouse move over it, buttons pressed or not.
    w->setMouseTracking(true);
    return w;
}

// Brings the widget into line with the present style bits. It runs again whenever a message such
// as BM_SETSTYLE or EM_SETREADONLY changes them, so each step must stand repetition.
void ApplyControlStyle(WndState* s)
{
    QWidget* w = s->widget;
    if (!w)
        return;
    switch (s->kind) {
    case WndKind::ListView: ApplyListViewStyle(s); break;
    case WndKind::Button: {
        const DWORD k = Kind(s);
        const bool group = k == BS_GROUPBOX;
        // A group box encloses other controls but is their sibling, so it has to let the mouse
        // through to them; it takes no focus either.
        w->setAttribute(Qt::WA_TransparentForMouseEvents, group || (s->exStyle & WS_EX_TRANSPARENT));
        w->setFocusPolicy(group ? Qt::NoFocus : FocusPolicyOf(s));
        break;
    }
    case WndKind::Static: {
        const bool notify = s->style & SS_NOTIFY;
        // A static without SS_NOTIFY has nothing to report, so mouse events pass through it to
        // what lies behind.
        w->setAttribute(Qt::WA_TransparentForMouseEvents, !notify);
        w->setFocusPolicy(Qt::NoFocus);
        // A bitmap static may name its picture by a number in its caption: "#120" loads bitmap
        // resource 120. An image already present is kept, so applying the style again does not
        // load it a second time or replace one set with STM_SETIMAGE.
        if ((s->style & SS_TYPEMASK) == SS_BITMAP && !s->image && s->text.GetLength() > 1 && s->text[0] == '#') {
            CBitmap bmp;
            if (bmp.LoadBitmap(UINT(std::atoi(s->text.GetString() + 1))))
                s->image = bmp.Data();
        }
        break;
    }
    case WndKind::Edit: {
        const bool border = (s->style & WS_BORDER) || (s->exStyle & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE));
        if (auto* le = qobject_cast<QLineEdit*>(w)) {
            le->setFrame(border);
            le->setReadOnly(s->style & ES_READONLY);
            le->setEchoMode((s->style & ES_PASSWORD) ? QLineEdit::Password : QLineEdit::Normal);
            // Both alignment bits are compared together; left is the case where neither is set.
            const DWORD align = s->style & (ES_CENTER | ES_RIGHT);
            le->setAlignment((align == ES_CENTER ? Qt::AlignHCenter : align == ES_RIGHT ? Qt::AlignRight : Qt::AlignLeft) |
                             Qt::AlignVCenter);
            // A validator is added only if there is none, so repeated calls do not pile up new
            // ones. The pattern also accepts an empty field, so the number can be deleted
            // completely.
            if ((s->style & ES_NUMBER) && !le->validator())
                le->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), le));
            else if (!(s->style & ES_NUMBER) && le->validator())
                le->setValidator(nullptr);
        } else if (auto* pe = qobject_cast<QPlainTextEdit*>(w)) {
            pe->setFrameShape(border ? QFrame::StyledPanel : QFrame::NoFrame);
            pe->setReadOnly(s->style & ES_READONLY);
            pe->setVerticalScrollBarPolicy((s->style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
            pe->setHorizontalScrollBarPolicy((s->style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
            // Lines wrap at the widget's edge unless the style allows sideways scrolling, with or
            // without a visible scroll bar.
            pe->setLineWrapMode((s->style & (WS_HSCROLL | ES_AUTOHSCROLL)) ? QPlainTextEdit::NoWrap
                                                                          : QPlainTextEdit::WidgetWidth);
        }
        w->setFocusPolicy(FocusPolicyOf(s));
        break;
    }
    case WndKind::ComboBox: {
        auto* c = static_cast<QComboBox*>(w);
        // The lowest two bits hold the combo box type as one value, so it is compared and not
        // tested bit by bit.
        const DWORD kind = s->style & 0x3;
        const bool editable = kind == CBS_DROPDOWN || kind == CBS_SIMPLE;
        // Switching to editable creates a new line edit, so both the switch and the connection
        // below happen only on a real change. Doing them each time would lose the typed text or
        // send notifications twice.
        if (c->isEditable() != editable) {
            c->setEditable(editable);
            if (editable)
                c->setCompleter(nullptr);   // the system's combo boxes complete nothing themselves
            if (editable && c->lineEdit()) {
                const HWND h = s->hwnd;
                // The signal comes from typing only, so text set by the program sends no
                // CBN_EDITCHANGE. The state is looked up again between the two notifications, in
                // case the first one ended the window.
                QObject::connect(c->lineEdit(), &QLineEdit::textEdited, c, [h]() {
                    if (WndState* st = StateOf(h)) {
                        NotifyParent(st, CBN_EDITUPDATE);
                        if (StateOf(h))
                            NotifyParent(st, CBN_EDITCHANGE);
                    }
                });
            }
        }
        w->setFocusPolicy(FocusPolicyOf(s));
        break;
    }
    case WndKind::ListBox: {
        auto* v = static_cast<QListWidget*>(w);
        // The order decides when several bits are set: LBS_NOSEL wins over LBS_EXTENDEDSEL, and
        // that over LBS_MULTIPLESEL.
        if (s->style & LBS_NOSEL)
            v->setSelectionMode(QAbstractItemView::NoSelection);
        else if (s->style & LBS_EXTENDEDSEL)
            v->setSelectionMode(QAbstractItemView::ExtendedSelection);
        else if (s->style & LBS_MULTIPLESEL)
            v->setSelectionMode(QAbstractItemView::MultiSelection);
        else
            v->setSelectionMode(QAbstractItemView::SingleSelection);
        const bool border = (s->style & WS_BORDER) || (s->exStyle & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE));
        v->setFrameShape(border ? QFrame::StyledPanel : QFrame::NoFrame);
        w->setFocusPolicy(FocusPolicyOf(s));
        break;
    }
    case WndKind::Progress:
        static_cast<QProgressBar*>(w)->setOrientation((s->style & PBS_VERTICAL) ? Qt::Vertical : Qt::Horizontal);
        w->setFocusPolicy(Qt::NoFocus);
        break;
    default: break;
    }
}

// Passes a message to the handler for the window's kind and returns whether it was dealt with. For
// kinds without a handler of their own, result is not written, so the caller may use it only when
// the return value is true.
bool ControlDefault(WndState* s, UINT msg, WPARAM w, LPARAM l, LRESULT* result)
{
    bool handled = false;
    switch (s->kind) {
    case WndKind::Button: *result = ButtonMessage(s, msg, w, l, &handled); break;
    case WndKind::Static: *result = StaticMessage(s, msg, w, l, &handled); break;
    case WndKind::Edit: *result = EditMessage(s, msg, w, l, &handled); break;
    case WndKind::ComboBox: *result = ComboMessage(s, msg, w, l, &handled); break;
    case WndKind::ListBox: *result = ListMessage(s, msg, w, l, &handled); break;
    case WndKind::Progress: *result = ProgressMessage(s, msg, w, l, &handled); break;
    case WndKind::ListView:
    case WndKind::Header: *result = ListViewMessage(s, msg, w, l, &handled); break;
    default: break;
    }
    return handled;
}

// Sends WM_COMMAND with the control's id in the low word and the code in the high word: id 7 and
// EN_CHANGE (0x0300) give 0x03000007. Nothing is sent for windows that are not children or not yet
// ready, which keeps set-up from reaching the parent. The parent's handler has run by the time
// this returns.
void NotifyParent(WndState* s, UINT code)
{
    if (!s || !s->ready || !(s->style & WS_CHILD))
        return;
    SendMessage(::GetParent(s->hwnd), WM_COMMAND, MAKEWPARAM(s->id, code), reinterpret_cast<LPARAM>(s->hwnd));
}

// Makes the wrapper object that fits a window kind, with plain CWnd for the rest. The object is
// allocated with new and passes to the caller.
CWnd* MakeDefaultObject(WndKind kind)
{
    switch (kind) {
    case WndKind::Button: return new CButton;
    case WndKind::Static: return new CStatic;
    case WndKind::Edit: return new CEdit;
    case WndKind::ComboBox: return new CComboBox;
    case WndKind::ListBox: return new CListBox;
    case WndKind::Progress: return new CProgressCtrl;
    case WndKind::ListView: return new CListCtrl;
    case WndKind::Header: return new CHeaderCtrl;
    default: return new CWnd;
    }
}

// Asks the parent for its colours as a Windows control would before painting, and stores the
// answer in the Qt palette, since Qt paints these widgets itself. Edits, list boxes and combo
// boxes with an edit field take part; the others return early.
void PrepareControlColors(WndState* s)
{
    if (!s || !s->widget || !(s->style & WS_CHILD))
        return;
    UINT msg = 0;
    switch (s->kind) {
    case WndKind::Edit:
        // A read-only or disabled edit asks with the message for statics, so the parent can give
        // it the look of a label and not of an input field.
        msg = (s->style & ES_READONLY) || (s->style & WS_DISABLED) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
        break;
    case WndKind::ListBox: msg = WM_CTLCOLORLISTBOX; break;
    case WndKind::ComboBox:
        if (!static_cast<QComboBox*>(s->widget.data())->isEditable())
            return;
        msg = WM_CTLCOLOREDIT;
        break;
    default: return;
    }
    CDC dc;
    // No painter is attached, because nothing is drawn: the DC only collects the text colour that
    // the parent sets on it.
    BindDcToPainter(dc, nullptr, s->widget->size(), s->font, {});
    HBRUSH brush = QueryCtlColor(s, msg, dc);
    QWidget* target = s->widget;
    // In a combo box the colours belong to the edit field, so the line edit's palette is changed
    // and not that of the whole box.
    if (auto* c = qobject_cast<QComboBox*>(target); c && c->lineEdit())
        target = c->lineEdit();
    QPalette pal = target->palette();
    QPalette want = pal;
    want.setColor(QPalette::Text, ToQColor(dc.GetTextColor()));
    // A palette entry made from a brush colour fits solid brushes only. With no brush or another
    // kind, the background stays as it was.
    if (brush && brush->brushStyle == BS_SOLID)
        want.setColor(QPalette::Base, ToQColor(brush->color));
    if (want != pal)
        target->setPalette(want);
}

void RefreshControlColors(HWND hWnd) { PrepareControlColors(StateOf(hWnd)); }

// ---- control classes -------------------------------------------------------------------

namespace {
// Common part of the Create functions. WS_CHILD is added whatever style the caller gives, and the
// result is null if the window could not be created.
HWND CreateControl(CWnd* self, const char* cls, LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return self->CreateEx(0, cls, text, style | WS_CHILD, rect, parent, id) ? self->m_hWnd : nullptr;
}

/// Reads item \p index of a combo or list box with \p getText; \p length is
/// what the box reported for it (negative: no such item, the text is empty).
CString ItemText(const CWnd& box, UINT getText, int index, int length)
{
    if (length < 0)
        return CString();
    // One byte more than the reported length, for the closing zero that ReturnText writes. The
    // get-text messages carry no buffer size, so this length must come from the same box and item
    // just before the call.
    std::string buf(size_t(length) + 1, '\0');
    box.SendMessage(getText, WPARAM(index), reinterpret_cast<LPARAM>(buf.data()));
    return CString(buf.c_str());
}

/// Hands WM_DRAWITEM to an owner-drawn button's or static's own DrawItem,
/// answering TRUE. Returns false for any other message.
template <class Ctrl>
bool ReflectDrawItem(Ctrl& ctrl, UINT message, LPARAM lParam, LRESULT* pResult)
{
    if (message != WM_DRAWITEM)
        return false;
    ctrl.DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (pResult)
        *pResult = TRUE;
    return true;
}

/// Hands WM_DRAWITEM and WM_MEASUREITEM to an owner-drawn box's own
/// handlers. Returns false for any other message.
template <class Box>
bool ReflectOwnerDraw(Box& box, UINT message, LPARAM lParam)
{
    if (message == WM_DRAWITEM) {
        box.DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        return true;
    }
    if (message == WM_MEASUREITEM) {
        box.MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        return true;
    }
    // DrawItem and MeasureItem change the structures in place, so there is no result value to set,
    // and any other message falls through to CWnd.
    return false;
}
}  // namespace

BOOL CButton::Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(this, "Button", lpszCaption, dwStyle, rect, pParentWnd, nID) != nullptr;
}

void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (ReflectDrawItem(*this, message, lParam, pResult))
        return TRUE;
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CStatic::Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(this, "Static", lpszText, dwStyle, rect, pParentWnd, nID) != nullptr;
}

void CStatic::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CStatic::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (ReflectDrawItem(*this, message, lParam, pResult))
        return TRUE;
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(this, "Edit", "", dwStyle, rect, pParentWnd, nID) != nullptr;
}

// The third parameter is unused: EM_SETSEL has no scrolling option here. Negative positions keep
// their sign through the casts, so SetSel(0, -1) selects the whole text.
void CEdit::SetSel(int nStartChar, int nEndChar, BOOL) { SendMessage(EM_SETSEL, WPARAM(nStartChar), nEndChar); }

void CEdit::GetSel(int& nStartChar, int& nEndChar) const
{
    DWORD a = 0, b = 0;
    // Reads the positions through the pointers, as the packed return value would cut each one to
    // 16 bits.
    SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    nStartChar = int(a);
    nEndChar = int(b);
}

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(this, "ComboBox", "", dwStyle, rect, pParentWnd, nID) != nullptr;
}

void CComboBox::GetLBText(int nIndex, CString& rString) const
{
    rString = ItemText(*this, CB_GETLBTEXT, nIndex, GetLBTextLen(nIndex));
}

void CComboBox::DrawItem(LPDRAWITEMSTRUCT) {}
// Leaves the structure as it came, so the height preset by MeasureItemHeight stays in force.
void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}

BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (ReflectOwnerDraw(*this, message, lParam))
        return TRUE;
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(this, "ListBox", "", dwStyle, rect, pParentWnd, nID) != nullptr;
}

void CListBox::GetText(int nIndex, CString& rString) const
{
    rString = ItemText(*this, LB_GETTEXT, nIndex, GetTextLen(nIndex));
}

void CListBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CListBox::MeasureItem(LPMEASUREITEMSTRUCT) {}

BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (ReflectOwnerDraw(*this, message, lParam))
        return TRUE;
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(this, "msctls_progress32", "", dwStyle, rect, pParentWnd, nID) != nullptr;
}

/// Measures the items of owner-drawn combo and list boxes once they exist.
void MeasureOwnerDrawItems(WndState* s)
{
    if (s->kind == WndKind::ComboBox && (s->style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE))) {
        s->fieldHeight = int(MeasureItemHeight(s, ODT_COMBOBOX, -1, 0, UINT(FontHeight(s) + 2)));
        s->itemHeight = int(MeasureItemHeight(s, ODT_COMBOBOX, 0, 0, UINT(FontHeight(s) + 2)));
    } else if (s->kind == WndKind::ListBox && (s->style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE))) {
        s->itemHeight = int(MeasureItemHeight(s, ODT_LISTBOX, 0, 0, UINT(FontHeight(s) + 2)));
    }
}

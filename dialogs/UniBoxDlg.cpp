/*
 * Builds a message box out of a style word and a mark-up text, then waits for a button or for the
 * countdown. OnInitDialog depends on its order: SetUpButtons fills m_results, which ArrangeButtons
 * and DefaultButtonId read to see which buttons exist, and the countdown line is placed before
 * SizeToText fits the box to its text. The three buttons, their results and their captions share
 * one index. The box ends with the result of the button pressed; a countdown that runs out posts
 * the command of the default button, so both ways meet in the same handlers.
 */
#include "dialogs/UniBoxDlg.h"

#include <algorithm>

#include "controls/DesignTable.h"
#include "dialogs/HtmlTextCtrl.h"
#include "dialogs/NewHtmlCtrl.h"
#include "foundation/HtmlMessage.h"
#include "foundation/Translate.h"
#include "foundation/UiUtil.h"
#include "platform/Dc.h"
#include "platform/TestDriver.h"
#include "resources/resource.h"

namespace {

constexpr UINT_PTR kCountdownTimer = 1;
constexpr int kIconIndent = 45;      ///< pixels from the text's left edge to the lines beside the icon
constexpr int kButtonGap = 10;
constexpr UINT kAppTitle = 57344;     ///< "Tarvelio"

const UINT kButtonIds[3] = {IDC_UNIBOX_BUTTON1, IDC_UNIBOX_BUTTON2, IDC_UNIBOX_BUTTON3};

// The child's rectangle in the parent's client coordinates, which is what SetWindowPos expects for
// a child window.
CRect ChildRect(CWnd* parent, CWnd* child)
{
    CRect r;
    child->GetWindowRect(&r);
    parent->ScreenToClient(&r);
    return r;
}

}  // namespace

BEGIN_MESSAGE_MAP(CUniBoxDlg, CNewDialog)
    ON_COMMAND(IDC_UNIBOX_BUTTON1, &CUniBoxDlg::OnButton1)
    ON_COMMAND(IDC_UNIBOX_BUTTON2, &CUniBoxDlg::OnButton2)
    ON_COMMAND(IDC_UNIBOX_BUTTON3, &CUniBoxDlg::OnButton3)
    ON_COMMAND(IDC_UNIBOX_COUNTDOWN, &CUniBoxDlg::OnCountdownClicked)
    ON_WM_TIMER()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CUniBoxDlg::CUniBoxDlg() : CNewDialog(IDD_UNIBOX, nullptr) {}

void CUniBoxDlg::DrawBackground(CDC* dc, const RECT& clip)
{
    // The base paints first, or it would cover the frame.
    CNewDialog::DrawBackground(dc, clip);
    if (!dc)
        return;
    CRect client;
    GetClientRect(&client);
    dc->Draw3dRect(&client, m_frameColor, m_frameColor);
}

int CUniBoxDlg::IconImage(UINT style)
{
    // MB_YESNO | MB_ICONQUESTION is 0x24; the mask leaves 0x20, which gives image 28.
    switch (style & 0xF0) {
    case MB_ICONERROR: return 29;
    case MB_ICONQUESTION: return 28;
    case MB_ICONINFORMATION: return 2;
    case 0x80: return 27;
    default: return 30;   // the warning sign, also for no icon bits
    }
}

CString CUniBoxDlg::CountdownText(int seconds)
{
    CString count;
    if (seconds == 1)
        LoadStringTranslated(count, 29241);
    else
        FormatStringId(count, 29242, seconds);
    CString text;
    LoadStringTranslated(text, 29240);
    // The placeholder stands for number and unit together, so the singular can be worded
    // differently from the plural.
    TranslateReplace(text, "[SEKUNDEN]", count);
    return FormatLink(text);
}

BOOL CUniBoxDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    // The template has no caption; where the desktop draws a title bar it
    // names the program, not the file the program was started from.
    SetWindowText(LoadStringId(kAppTitle));
    SetUpButtons();
    ArrangeButtons();

    CString shown;
    // The message goes in as an argument, not as part of the format, so a percent sign in it does
    // no harm.
    shown.Format("<img%d><tab%d>%s", IconImage(m_style), kIconIndent, m_text.GetString());
    CString indentedBreak;
    indentedBreak.Format("<br><tab%d>", kIconIndent);
    // Later lines get the same indent as the first, or they would start under the icon. The
    // closing break is added afterwards and so stays without an indent.
    shown.Replace("<br>", indentedBreak);
    shown += "<br>";

    if (auto* view = dynamic_cast<CNewHtmlCtrl*>(GetDlgItem(IDC_UNIBOX_TEXT))) {
        const int look = GetDesignFlag(6);
        // A design with a look above 0 and a colour 4 other than white gets the symbol strip, any
        // other the image strip. Look 2 may bring its own strip; when its id is 0, the built-in
        // one is used.
        if (look > 0 && GetDesignColor(4) != RGB(255, 255, 255)) {
            const UINT strip = look == 2 ? UINT(GetDesignId(19)) : 0;
            view->SetSymbolBitmap(strip ? strip : IDB_MESSAGE_SYMBOLS);
        } else {
            const UINT strip = look == 2 ? UINT(GetDesignId(17)) : 0;
            view->SetImageBitmap(strip ? strip : IDB_MESSAGE_IMAGES);
        }
        view->SetWindowText(shown);
    }
    // Has to run before SizeToText: it puts the line below the buttons where they stand now, and
    // the fitting then moves both.
    if (m_autoClose > 0)
        StartCountdown();
    SizeToText();

    const UINT def = DefaultButtonId();
    SetDefID(def);
    GotoDlgCtrl(GetDlgItem(int(def)));
    // Finds the index that belongs to the default id, as the results are stored by index.
    for (int i = 0; i < 3; ++i)
        if (kButtonIds[i] == def)
            TestDriver::DeclareMessageBoxDialog(*this, m_text, m_style, m_results[i]);
    return FALSE;   // the focus is on the default button
}

void CUniBoxDlg::SetUpButtons()
{
    CString yes, no;
    // Button sets without a case of their own, such as MB_RETRYCANCEL, end up with the single OK.
    // That case writes just the first result; the other two keep what they held, 0 unless the
    // caller set them.
    switch (m_style & 0xF) {
    case MB_OKCANCEL:
        m_results[0] = IDOK;
        m_results[1] = IDCANCEL;
        break;
    case MB_YESNOCANCEL:
    case MB_YESNO:
        m_results[0] = IDYES;
        m_results[1] = IDNO;
        m_results[2] = (m_style & 0xF) == MB_YESNOCANCEL ? IDCANCEL : 0;
        LoadStringTranslated(yes, 29027);
        LoadStringTranslated(no, 29028);
        SetDlgItemText(IDC_UNIBOX_BUTTON1, yes);
        SetDlgItemText(IDC_UNIBOX_BUTTON2, no);
        break;
    default:
        m_results[0] = IDOK;
        break;
    }

    CClientDC dc(this);
    // The text must be measured in the dialog's font, since a new device context starts with the
    // system font.
    if (CFont* font = GetFont())
        dc.SelectObject(font);
    // Room around the caption, 12 horizontal dialog units of a quarter character each: an average
    // width of 7 pixels gives 21. Without a known width it is 12 pixels.
    const int extra = m_avgCharWidth > 0 ? MulDiv(12, m_avgCharWidth, 4) : 12;
    for (int i = 0; i < 3; ++i) {
        CWnd* button = GetDlgItem(int(kButtonIds[i]));
        if (!button)
            continue;
        if (!m_captions[i].IsEmpty()) {
            button->SetWindowText(m_captions[i]);
            const int width = dc.GetTextExtent(m_captions[i]).cx;
            const CRect r = ChildRect(this, button);
            // Buttons are widened but not narrowed, so short captions keep the template's size.
            if (r.Width() < width + extra)
                button->SetWindowPos(nullptr, 0, 0, width + extra, r.Height(),
                                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        // The first button is left out of this, so the box has a button to close it with even when
        // its result is 0.
        if (i > 0)
            button->ShowWindow(m_results[i] != 0 ? SW_SHOW : SW_HIDE);
    }
}

void CUniBoxDlg::ArrangeButtons()
{
    CRect client;
    GetClientRect(&client);
    CWnd* shown[3] = {};
    CRect rects[3];
    int count = 0, widths = 0;
    for (int i = 0; i < 3; ++i) {
        CWnd* button = GetDlgItem(int(kButtonIds[i]));
        if (!button || (i > 0 && m_results[i] == 0))
            continue;
        // Packs the visible buttons to the front of the arrays, so the row has no hole where a
        // hidden one would stand.
        shown[count] = button;
        rects[count] = ChildRect(this, button);
        widths += rects[count].Width();
        ++count;
    }
    if (count == 0)
        return;
    // Captions so long that the row would run past the right edge widen
    // the box (and its text) instead of cutting the last button off.
    const int overflow = widths + kButtonGap * (count + 1) - client.Width();
    // Three buttons of 100 pixels need 300 + 4 * 10 = 340; a client area of 320 makes the box 20
    // wider. The client rectangle is read again afterwards, as the positions below are reckoned
    // from it.
    if (overflow > 0) {
        CRect window;
        GetWindowRect(&window);
        SetWindowPos(nullptr, 0, 0, window.Width() + overflow, window.Height(),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (CWnd* view = GetDlgItem(IDC_UNIBOX_TEXT)) {
            const CRect r = ChildRect(this, view);
            view->SetWindowPos(nullptr, 0, 0, r.Width() + overflow, r.Height(),
                               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        GetClientRect(&client);
    }
    // The row ends one gap before the right edge. With 400 pixels and two buttons of 100 it starts
    // at 400 - 200 - 20 = 180, the second stands at 290 and ends at 390.
    int x = count == 1 ? client.right - widths - kButtonGap
                       : client.left + std::max(0, client.Width() - widths - kButtonGap * count);
    for (int i = 0; i < count; ++i) {
        shown[i]->SetWindowPos(nullptr, x, rects[i].top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        x += rects[i].Width() + kButtonGap;
    }
}

void CUniBoxDlg::SizeToText()
{
    // A long word widens the box, more lines make it taller (the countdown
    // line, already below the buttons, moves down with them).
    if (FitTextView(IDC_UNIBOX_TEXT).cx > 0)
        ArrangeButtons();
}

void CUniBoxDlg::StartCountdown()
{
    CWnd* line = GetDlgItem(IDC_UNIBOX_COUNTDOWN);
    CWnd* first = GetDlgItem(IDC_UNIBOX_BUTTON1);
    // Without both controls no timer starts and the box stays until it is answered.
    if (!line || !first)
        return;
    const CRect r = ChildRect(this, line);
    const CRect button = ChildRect(this, first);
    CRect window;
    GetWindowRect(&window);
    // The box grows by the height of the line first, to make room for it under the buttons.
    SetWindowPos(nullptr, 0, 0, window.Width(), window.Height() + r.Height(),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The left edge moves in by the icon indent and the width shrinks by as much, so the right
    // edge stays.
    line->SetWindowPos(nullptr, r.left + kIconIndent, button.bottom + 1, r.Width() - kIconIndent, r.Height(),
                       SWP_NOZORDER | SWP_NOACTIVATE);
    line->SetWindowText(CountdownText(m_autoClose));
    line->ShowWindow(SW_SHOW);
    m_timerId = SetTimer(kCountdownTimer, 1000);
}

// Valid once SetUpButtons has filled m_results. MB_YESNO with the third button as default finds
// m_results[2] at 0 and falls back to the first.
UINT CUniBoxDlg::DefaultButtonId() const
{
    int index = 0;
    if ((m_style & 0xF00) == 0x100)
        index = 1;
    else if ((m_style & 0xF00) == 0x200)
        index = 2;
    // A default bit naming a hidden button would make Enter end the box
    // with no answer: the first button stays the default then.
    return m_results[index] != 0 ? kButtonIds[index] : kButtonIds[0];
}

void CUniBoxDlg::OnCountdownClicked()
{
    // After the first click m_timerId is 0, and further clicks do nothing.
    if (!m_timerId)
        return;
    KillTimer(m_timerId);
    m_timerId = 0;
    if (CWnd* line = GetDlgItem(IDC_UNIBOX_COUNTDOWN))
        line->ShowWindow(SW_HIDE);
}

void CUniBoxDlg::OnTimer(UINT_PTR nIDEvent)
{
    // KillTimer does not take back a timer message already in the queue; one that arrives after
    // the stop must not count down any more.
    if (m_timerId) {
        --m_autoClose;
        // With 3 seconds the ticks show 2, then 1, and the third one closes the box.
        if (m_autoClose > 0) {
            SetDlgItemText(IDC_UNIBOX_COUNTDOWN, CountdownText(m_autoClose));
            if (CWnd* line = GetDlgItem(IDC_UNIBOX_COUNTDOWN))
                line->Invalidate();
        } else {
            // Stopped before the command is posted, so that no further tick can press the button a
            // second time.
            KillTimer(m_timerId);
            m_timerId = 0;
            PostMessage(WM_COMMAND, LOWORD(GetDefID()), 0);   // the default button is pressed
        }
    }
    CNewDialog::OnTimer(nIDEvent);
}

void CUniBoxDlg::OnDestroy()
{
    // Reached with the timer still running when a button was pressed before the countdown ended.
    if (m_timerId) {
        KillTimer(m_timerId);
        m_timerId = 0;
    }
    CNewDialog::OnDestroy();
}

/*
 * Handles WM_NCCALCSIZE by giving the height that one text line doesn't need to the non-client
 * border, which centres the line.
 */
#include "controls/SingleLineEdit.h"

#include "platform/Dc.h"

BEGIN_MESSAGE_MAP(SingleLineEdit, CEdit)
    ON_MESSAGE(WM_NCCALCSIZE, &SingleLineEdit::OnNcCalcSize)
END_MESSAGE_MAP()

LRESULT SingleLineEdit::OnNcCalcSize(WPARAM, LPARAM lParam)
{
    CRect client, window;
    GetClientRect(&client);
    auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam);
    if (client.Height() == 0 || !params)
        return Default();   // not sized yet
    GetWindowRect(&window);
    CClientDC dc(this);
    CFont* old = dc.SelectObject(GetFont());
    CRect text(0, 0, 1000, 0);
    // DT_CALCRECT draws nothing; it only sets the rectangle to the line's size in the edit's font.
    dc.DrawText(CString("Ky"), &text, DT_CALCRECT);
    if (old)
        dc.SelectObject(old);
    const int h = window.Width() - client.Width();
    const int t = client.Height() - text.Height();
    RECT& r = params->rgrc[0];
    // With a client height of 30 and a text height of 16, t is 14, so top and bottom each move in
    // by 7.
    r.left += h / 2;
    r.top += t / 2;
    r.right -= h / 2;
    r.bottom -= t / 2;
    return 0;
}

void SingleLineEdit::PostNcDestroy()
{
    CEdit::PostNcDestroy();
    if (m_autoDelete)
        delete this;
}

#pragma once
// CUniBoxDlg: the program's message box. A mark-up text with an icon in a
// text view, one to three buttons chosen by the style word of the Windows
// message box (buttons in bits 0-3, icon in bits 4-7, default button in
// bits 8-11), grown to fit the text (wider for a long word such as a path,
// taller for more lines, each by a limited amount and within the screen's
// free area; a text taller still scrolls), optionally closing itself after
// some seconds by pressing its default button. A click on the countdown
// line stops the countdown.
//
// User-interface thread only; everyone else goes through ShowHtmlMessage
// (foundation/HtmlMessage.h), which the program routes here.
//
//   CUniBoxDlg box;
//   box.m_text = "<h1>Datei speichern?</h1><br>Die Datei wurde geändert.";
//   box.m_style = MB_YESNO | MB_ICONQUESTION;
//   if (box.DoModal() == IDYES) ...
#include "dialogs/NewDialog.h"

class CUniBoxDlg : public CNewDialog
{
public:
    CUniBoxDlg();

    /// The dialog base's background with a thin frame: the box has no
    /// caption, so the frame is its edge against what lies behind it.
    void DrawBackground(CDC* dc, const RECT& clip) override;

    /// The image of the icon bits of \p style in the view's symbol strip.
    static int IconImage(UINT style);
    /// The countdown line for \p seconds: "Automatisch in 3 Sekunden" as a link.
    static CString CountdownText(int seconds);

    CString m_text;                 ///< the message in mark-up
    UINT m_style = 0;
    int m_results[3] = {0, 0, 0};   ///< what each button ends the box with; 0 hides it
    CString m_captions[3];          ///< captions that replace the template's
    int m_autoClose = 0;            ///< seconds left; 0 = the box stays
    UINT_PTR m_timerId = 0;         ///< the countdown timer, 0 when none runs

protected:
    BOOL OnInitDialog() override;
    void OnButton1() { EndDialog(m_results[0]); }
    void OnButton2() { EndDialog(m_results[1]); }
    void OnButton3() { EndDialog(m_results[2]); }
    void OnCountdownClicked();
    void OnTimer(UINT_PTR nIDEvent);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void SetUpButtons();
    void ArrangeButtons();
    void SizeToText();
    void StartCountdown();
    /// The id of the default button by the style's default bits.
    UINT DefaultButtonId() const;
};

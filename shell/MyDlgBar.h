#pragma once
// CMyDlgBar: the main window's left bar. At the top it shows which
// bookkeeping is open: its file name as a link that opens another file, or
// the bookkeeping's logo instead of the heading; below that the navigation
// groups of the navigation menu. Commands of the groups reach the frame
// like menu commands.
#include "controls/ImageControl.h"
#include "dialogs/NewDialogBar.h"

class CMyDlgBar : public CNewDialogBar
{
public:
    /// Longest file name shown whole; longer ones are cut to 16 characters and "...".
    static constexpr int kMaxNameLength = 18;

    CMyDlgBar();

    /// Groups of the navigation menu again (a page may have shown its own),
    /// heading in the current language, then the open file.
    void Refresh();
    /// The open data file's name as the link; then the logo.
    void ShowCurrentFile();
    /// The logo of the open file (option 49) in place of the heading, or
    /// the heading when the file has none.
    void ShowLogo();
    /// The language changed: the same as Refresh.
    void Reinitialize() override;

    /// \p fileName shortened as the link shows it.
    static CString ShortenFileName(const CString& fileName);

    CImageControl m_logoCtrl;

protected:
    BOOL OnInitDialog() override;
    void OnFileLink();
    DECLARE_MESSAGE_MAP()
};

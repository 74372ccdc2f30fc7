/*
 * Shows a page's name and a note built around it, the name being taken from the text of the page's
 * navigation command.
 */
#include "shell/PlaceholderPage.h"

#include "foundation/Translate.h"
#include "resources/resource.h"
#include "shell/PageRegistry.h"

CPlaceholderPage::CPlaceholderPage(UINT page) : CBasicDlg(IDD_PLACEHOLDER_PAGE), m_page(page) {}

CString CPlaceholderPage::PageName(UINT page)
{
    const CString text = LoadStringId(GetPageCommand(page));
    // The short text follows the line feed; a text without one is used whole.
    const int newline = text.Find('\n');
    return newline < 0 ? text : text.Mid(newline + 1);
}

BOOL CPlaceholderPage::OnInitDialog()
{
    CBasicDlg::OnInitDialog();
    const CString name = PageName(m_page);
    SetDlgItemText(IDC_PLACEHOLDER_HEAD, "<big>" + name);
    CString text;
    FormatStringResource(text, 30403, name);
    SetDlgItemText(IDC_PLACEHOLDER_TEXT, text);
    return TRUE;
}

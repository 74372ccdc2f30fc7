#pragma once
// Dialogs made from the templates of the resource script.
//
//   class CMyDlg : public CDialog {
//   public:
//       explicit CMyDlg(CWnd* pParent) : CDialog(IDD_MY, pParent) {}
//       CString m_name;
//   protected:
//       BOOL OnInitDialog() override;            // controls exist here
//       void DoDataExchange(CDataExchange* pDX) override
//       { CDialog::DoDataExchange(pDX); DDX_Text(pDX, IDC_NAME, m_name); }
//       void OnOK() override;                    // validate, then CDialog::OnOK()
//       void OnNaechste();
//       DECLARE_MESSAGE_MAP()
//   };
//
// DoModal creates the window from the template (controls with their class,
// style, id and rectangle in dialog units of the template's font), sends
// WM_INITDIALOG (OnInitDialog: data exchange into the controls), shows the
// dialog and runs a nested event loop until EndDialog. IDOK runs OnOK (data
// exchange back, then EndDialog(IDOK)), IDCANCEL, Escape and closing the
// window run OnCancel. Enter presses the default button (the template's
// DEFPUSHBUTTON, else IDOK) unless a push button or a multi-line edit with
// ES_WANTRETURN has the focus. Tab moves through the WS_TABSTOP controls in
// template order. Create() makes a modeless dialog (WS_CHILD templates become
// child dialogs, e.g. pages), which the owner ends with DestroyWindow.
#include "platform/DataExchange.h"
#include "platform/Wnd.h"

struct DialogResource;

class CDialog : public CWnd
{
public:
    CDialog();
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);

    /// Modeless dialog (or child dialog for a WS_CHILD template). False when
    /// the template is missing or the window cannot be made.
    BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    BOOL CreateIndirect(const DialogResource* tmpl, CWnd* pParentWnd = nullptr);
    /// Runs the dialog; the result of EndDialog, or -1 when it could not be made.
    virtual INT_PTR DoModal();
    /// Ends a modal dialog's loop with \p nResult (hides a modeless dialog).
    void EndDialog(int nResult);
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void GotoDlgCtrl(CWnd* pWndCtrl);
    void SetDefID(UINT nID);
    DWORD GetDefID() const;
    BOOL IsModal() const { return m_bModal; }
    BOOL PreTranslateMessage(MSG* pMsg) override;

    UINT m_nIDTemplate = 0;
    UINT m_nIDHelp = 0;
    CWnd* m_pParentWnd = nullptr;

protected:
    LRESULT HandleInitDialog(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    bool CreateFromTemplate(const DialogResource* t, CWnd* pParent);
    CFont m_font;
    BOOL m_bModal = FALSE;
};

/// Pixels of \p dlu dialog units for a font (the base units of a dialog).
CSize DialogBaseUnits(const LOGFONT& lf);

#pragma once
// Dialog data exchange: DoDataExchange lists the DDX_ calls, UpdateData(FALSE)
// writes the members into the controls, UpdateData(TRUE) reads them back.
// A field that cannot be read shows a message, gets the focus and stops the
// exchange: UpdateData then returns FALSE and the later fields are left alone.
// UpdateField runs the same list for one control: the DDX_ calls of the
// others pass over them, so a field's handler reads and shows its own field.
#include "platform/CString.h"
#include "platform/Wnd.h"

class CDataExchange
{
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate, int nIDOnly = 0)
        : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd), m_nIDOnly(nIDOnly)
    {
    }

    BOOL m_bSaveAndValidate;   ///< TRUE: controls -> members
    CWnd* m_pDlgWnd;
    int m_nIDOnly = 0;         ///< 0: every control; else this control alone
    BOOL m_bFailed = FALSE;
    int m_idLastControl = 0;   ///< 0 while a control is passed over
    BOOL m_bEditLastControl = FALSE;

    /// The control \p nIDC of the dialog (remembered for Fail); null when
    /// missing, once a field failed, and for every control but m_nIDOnly.
    HWND PrepareCtrl(int nIDC);
    HWND PrepareEditCtrl(int nIDC);
    /// Marks the exchange failed and puts the focus on the last control.
    void Fail();
};

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);   // also DWORD
void DDX_Text(CDataExchange* pDX, int nIDC, long& value);
void DDX_Text(CDataExchange* pDX, int nIDC, double& value);
/// 0 unchecked, 1 checked, 2 indeterminate.
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
/// \p nIDC is the first radio button of a group (up to the next WS_GROUP);
/// \p value the index of the checked one, -1 for none.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& index);
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value);
void DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value);
void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index);
void DDX_LBString(CDataExchange* pDX, int nIDC, CString& value);
/// Attaches \p rControl to the control \p nIDC once.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars);
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);

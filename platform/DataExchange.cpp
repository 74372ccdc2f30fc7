/*
 * Moves values between dialog controls and variables, in the direction that m_bSaveAndValidate
 * sets. Each DDX_ function first asks the CDataExchange object for its control and does nothing
 * when it gets null, which is how a failure or a single-field exchange skips the rest. The object
 * remembers the last control, and the DDV_ checks and Fail() work on that one, so a check belongs
 * directly after the DDX_ call of its field. Unreadable numbers and failed checks show a message
 * and then call Fail().
 */
#include "platform/DataExchange.h"

#include "platform/App.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

HWND CDataExchange::PrepareCtrl(int nIDC)
{
    // Returning before any change keeps m_idLastControl on the field that failed.
    if (m_bFailed)
        return nullptr;   // the failed field keeps the focus
    m_bEditLastControl = FALSE;
    if (m_nIDOnly != 0 && nIDC != m_nIDOnly) {
        m_idLastControl = 0;   // a DDV_ after it checks nothing
        return nullptr;
    }
    // Remembered even if the dialog has no such control, so a following check still runs on the
    // value.
    m_idLastControl = nIDC;
    return m_pDlgWnd ? ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC) : nullptr;
}

// The edit flag is set after PrepareCtrl because that call clears it.
HWND CDataExchange::PrepareEditCtrl(int nIDC)
{
    HWND h = PrepareCtrl(nIDC);
    m_bEditLastControl = h != nullptr;
    return h;
}

// The failure is recorded in either direction, but the focus moves only while reading the
// controls. In an edit field the whole text is selected, so typing replaces it.
void CDataExchange::Fail()
{
    m_bFailed = TRUE;
    if (!m_bSaveAndValidate || !m_pDlgWnd)
        return;
    HWND h = ::GetDlgItem(m_pDlgWnd->m_hWnd, m_idLastControl);
    if (!h)
        return;
    ::SetFocus(h);
    if (m_bEditLastControl)
        ::SendMessage(h, EM_SETSEL, 0, -1);
}

namespace {

CString TextOf(HWND h)
{
    CWnd* w = CWnd::FromHandle(h);
    return w ? w->GetWindowTextString() : CString();
}

/// The control \p nIDC to exchange with, remembered for Fail(); null once
/// an earlier exchange failed, where the dialog has no such control and
/// while the exchange is of another control alone.
HWND ControlToExchange(CDataExchange* pDX, int nIDC, bool edit = false)
{
    return edit ? pDX->PrepareEditCtrl(nIDC) : pDX->PrepareCtrl(nIDC);
}

/// Exchanges the selected index of a combo or list box.
void ExchangeCurSel(CDataExchange* pDX, int nIDC, int& index, UINT getCurSel, UINT setCurSel)
{
    // Combo and list boxes both report "no selection" as -1, so index becomes -1 then, and loading
    // -1 clears the selection.
    HWND h = ControlToExchange(pDX, nIDC);
    if (!h)
        return;
    if (pDX->m_bSaveAndValidate)
        index = int(::SendMessage(h, getCurSel, 0, 0));
    else
        ::SendMessage(h, setCurSel, WPARAM(index), 0);
}

/// Exchanges a combo box's text: loading selects the first item that starts
/// with \p value (\p exact: that equals it) or, with none, puts \p value in
/// the edit field.
void ExchangeComboText(CDataExchange* pDX, int nIDC, CString& value, bool exact)
{
    HWND h = ControlToExchange(pDX, nIDC);
    if (!h)
        return;
    if (pDX->m_bSaveAndValidate) {
        value = TextOf(h);
        return;
    }
    // CB_SELECTSTRING finds and selects in one message, while CB_FINDSTRINGEXACT only finds, hence
    // the separate CB_SETCURSEL below. Starting at -1 searches from the first item.
    const LRESULT i = ::SendMessage(h, exact ? CB_FINDSTRINGEXACT : CB_SELECTSTRING, WPARAM(-1),
                                    reinterpret_cast<LPARAM>(value.GetString()));
    if (i == CB_ERR)
        ::SetWindowText(h, value);
    else if (exact)
        ::SendMessage(h, CB_SETCURSEL, WPARAM(i), 0);
}

// Accepts a whole decimal number with blanks around it: " 42 " gives 42, "12a" fails because
// parsing stops at the a.
bool ParseLong(CString text, long long& out, bool allowSign)
{
    text.Trim();
    const char* p = text.GetString();
    // Without this test an empty field would pass as 0, since strtoll stops at once on the
    // terminating zero.
    if (!*p)
        return false;
    if (!allowSign && *p == '-')
        return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it, so an old value would look like a
    // failure.
    errno = 0;
    out = std::strtoll(p, &end, 10);
    return errno == 0 && end && *end == 0;
}

template <class T>
void ExchangeInteger(CDataExchange* pDX, int nIDC, T& value, const char* fmt, bool allowSign, long long lo,
                     long long hi)
{
    HWND h = ControlToExchange(pDX, nIDC, true);
    if (!h)
        return;
    if (!pDX->m_bSaveAndValidate) {
        CString s;
        s.Format(fmt, value);
        ::SetWindowText(h, s);
        return;
    }
    long long v = 0;
    // The range is checked in long long, before the cast can cut anything off: 3000000000 passes
    // for UINT and fails for int. value keeps its old content on failure.
    if (!ParseLong(TextOf(h), v, allowSign) || v < lo || v > hi) {
        AfxMessageBox("Geben Sie eine ganze Zahl ein.", MB_ICONEXCLAMATION);
        pDX->Fail();
        return;
    }
    value = T(v);
}

// Collects the radio buttons in window order. Other controls between them are skipped and take no
// index.
int RadioGroup(HWND first, std::vector<HWND>& group)
{
    for (HWND h = first; h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        const DWORD style = DWORD(::GetWindowLong(h, GWL_STYLE));
        // The first button may carry WS_GROUP itself, so only a later one ends the group.
        if (h != first && (style & WS_GROUP))
            break;
        char cls[16] = {};
        ::GetClassName(h, cls, sizeof cls);
        const DWORD kind = style & BS_TYPEMASK;
        // The low style bits mean a button kind only for the Button class, so the class name is
        // checked as well.
        if (CString(cls).CompareNoCase("Button") == 0 && (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON))
            group.push_back(h);
    }
    return int(group.size());
}

}  // namespace

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND h = ControlToExchange(pDX, nIDC, true);
    if (!h)
        return;
    if (pDX->m_bSaveAndValidate)
        value = TextOf(h);
    else
        ::SetWindowText(h, value);
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value)
{
    ExchangeInteger(pDX, nIDC, value, "%d", true, INT32_MIN, INT32_MAX);
}

void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value)
{
    ExchangeInteger(pDX, nIDC, value, "%u", false, 0, UINT32_MAX);
}

void DDX_Text(CDataExchange* pDX, int nIDC, long& value)
{
    // The limits are those of 32 bits, also where long is wider.
    ExchangeInteger(pDX, nIDC, value, "%ld", true, INT32_MIN, INT32_MAX);
}

void DDX_Text(CDataExchange* pDX, int nIDC, double& value)
{
    HWND h = ControlToExchange(pDX, nIDC, true);
    if (!h)
        return;
    if (!pDX->m_bSaveAndValidate) {
        CString s;
        s.Format("%.15g", value);
        ::SetWindowText(h, s);
        return;
    }
    CString text = TextOf(h);
    text.Trim();
    // A comma counts as the decimal sign: "3,5" reads as 3.5. With thousands separators, "1.000,5"
    // turns into "1.000.5" and is refused.
    text.Replace(",", ".");
    char* end = nullptr;
    const double v = std::strtod(text.GetString(), &end);
    if (text.IsEmpty() || !end || *end) {
        AfxMessageBox("Geben Sie eine Zahl ein.", MB_ICONEXCLAMATION);
        pDX->Fail();
        return;
    }
    value = v;
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
    HWND h = ControlToExchange(pDX, nIDC);
    if (!h)
        return;
    if (pDX->m_bSaveAndValidate)
        value = int(::SendMessage(h, BM_GETCHECK, 0, 0));
    else
        ::SendMessage(h, BM_SETCHECK, WPARAM(value < 0 || value > 2 ? 0 : value), 0);
}

void DDX_Radio(CDataExchange* pDX, int nIDC, int& index)
{
    HWND first = ControlToExchange(pDX, nIDC);
    if (!first)
        return;
    std::vector<HWND> group;
    RadioGroup(first, group);
    if (pDX->m_bSaveAndValidate) {
        // Stays -1 when no button is checked; if several are, the last one counts.
        index = -1;
        for (size_t i = 0; i < group.size(); ++i)
            if (::SendMessage(group[i], BM_GETCHECK, 0, 0) == BST_CHECKED)
                index = int(i);
        return;
    }
    // Every button is set explicitly, so an index of -1 or beyond the group leaves all unchecked.
    for (size_t i = 0; i < group.size(); ++i)
        ::SendMessage(group[i], BM_SETCHECK, int(i) == index ? BST_CHECKED : BST_UNCHECKED, 0);
}

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    ExchangeCurSel(pDX, nIDC, index, CB_GETCURSEL, CB_SETCURSEL);
}

void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value)
{
    ExchangeComboText(pDX, nIDC, value, false);
}

void DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value)
{
    ExchangeComboText(pDX, nIDC, value, true);
}

void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    ExchangeCurSel(pDX, nIDC, index, LB_GETCURSEL, LB_SETCURSEL);
}

void DDX_LBString(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND h = ControlToExchange(pDX, nIDC);
    if (!h)
        return;
    if (pDX->m_bSaveAndValidate) {
        const LRESULT i = ::SendMessage(h, LB_GETCURSEL, 0, 0);
        // Without a selection the value ends up empty rather than keeping its old text.
        value.Empty();
        if (i != LB_ERR) {
            const LRESULT n = ::SendMessage(h, LB_GETTEXTLEN, WPARAM(i), 0);
            // LB_GETTEXTLEN does not count the terminating zero that LB_GETTEXT writes, hence one
            // more.
            std::string buf(size_t(n) + 1, '\0');
            ::SendMessage(h, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(buf.data()));
            value = CString(buf.c_str());
        }
        return;
    }
    ::SendMessage(h, LB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(value.GetString()));
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    // An attached control returns before PrepareCtrl, so the remembered control stays the one
    // before it. The direction of the exchange plays no part.
    if (rControl.m_hWnd)
        return;
    HWND h = pDX->PrepareCtrl(nIDC);
    if (h)
        rControl.SubclassWindow(h);
}

// While loading, it limits what can be typed into the last control; while reading, it checks the
// length. A value of exactly nChars passes.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars)
{
    if (pDX->m_bFailed || pDX->m_idLastControl == 0)
        return;
    if (!pDX->m_bSaveAndValidate) {
        if (HWND h = ::GetDlgItem(pDX->m_pDlgWnd->m_hWnd, pDX->m_idLastControl))
            ::SendMessage(h, EM_LIMITTEXT, WPARAM(nChars), 0);
        return;
    }
    if (value.GetLength() > nChars) {
        CString msg;
        msg.Format("Geben Sie nicht mehr als %d Zeichen ein.", nChars);
        AfxMessageBox(msg, MB_ICONEXCLAMATION);
        pDX->Fail();
    }
}

// Checks only while reading, and both bounds are allowed values. The DDX_ call has already stored
// the value, so a refused number remains in the variable.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal)
{
    if (pDX->m_bFailed || pDX->m_idLastControl == 0 || !pDX->m_bSaveAndValidate)
        return;
    if (value < minVal || value > maxVal) {
        CString msg;
        msg.Format("Geben Sie eine ganze Zahl zwischen %d und %d ein.", minVal, maxVal);
        AfxMessageBox(msg, MB_ICONEXCLAMATION);
        pDX->Fail();
    }
}

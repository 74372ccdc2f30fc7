/*
 * Asks for a PIN and reports banking errors. The PIN dialog closes with OK only when the PIN is
 * long enough. The error dialog shows a heading text followed by the messages as
 * PrepareBankingFehlerText rewrites them, and its buttons open the banking log or start a mail
 * with it.
 */
#include "shell/UniPinDlg.h"

#include "fints/FinLog.h"
#include "foundation/FileSystem.h"
#include "foundation/HtmlMessage.h"
#include "foundation/MailKonto.h"
#include "foundation/MyArrays.h"
#include "foundation/Translate.h"
#include "platform/Shell.h"
#include "resources/resource.h"

namespace {

constexpr UINT kFehlerKopf = 29085;
constexpr UINT kMailBetreff = 29096;
constexpr UINT kMailText = 29097;
constexpr UINT kPinFehlt = 29100;
constexpr int kPinMindestens = 5;

/// "9800,text" -> 9800 and "text"; false for another form.
bool SplitMeldung(const CString& piece, CString& code, CString& text)
{
    // A missing comma gives -1 and a leading one 0; both mean there is no code. Only the first
    // comma splits, so "3060,Bitte, warten" keeps the text "Bitte, warten".
    const int comma = piece.Find(',');
    if (comma <= 0)
        return false;
    code = piece.Left(comma);
    for (int i = 0; i < code.GetLength(); ++i)
        if (code[i] < '0' || code[i] > '9')
            return false;
    // "0000" passes the digit test but is not accepted as a code.
    if (atoi(code) <= 0)
        return false;
    text = piece.Mid(comma + 1);
    return true;
}

}  // namespace

CString PrepareBankingFehlerText(const CString& text)
{
    CStringArray pieces;
    SplitToArray(pieces, text, "<br>");
    // A single piece is returned untouched, even when it has the form "code,text".
    if (pieces.GetSize() < 2)
        return text;
    for (int i = 0; i < pieces.GetSize(); ++i) {
        CString code, meldung;
        if (SplitMeldung(pieces.GetAt(i), code, meldung))
            pieces.SetAt(i, meldung + " (" + code + ")");
    }
    // Compared after the rewriting, so text and code must both match. The pieces "9800,Abbruch",
    // "9800,Abbruch", "" and "9010,Fehler" end as "Abbruch (9800)" and "Fehler (9010)".
    if (pieces.GetAt(0) == pieces.GetAt(1))
        pieces.RemoveAt(0);
    CString out;
    for (int i = 0; i < pieces.GetSize(); ++i) {
        if (pieces.GetAt(i).IsEmpty())
            continue;
        if (!out.IsEmpty())
            out += "<br>";
        out += pieces.GetAt(i);
    }
    return out;
}

// ---- CUniPinDlg -----------------------------------------------------------------------------

CUniPinDlg::CUniPinDlg(CWnd* parent) : CNewDialog(IDD_UNI_PIN, parent) {}

BOOL CUniPinDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    CString head;
    head.Format("<h1><blue><b>%s", KontoName.GetString());
    SetDlgItemText(IDC_FIN_HEAD, head);
    GotoDlgCtrl(GetDlgItem(IDC_PIN_EDIT));
    // FALSE tells the framework that the focus was set here; TRUE would let it choose the first
    // control.
    return FALSE;
}

void CUniPinDlg::DoDataExchange(CDataExchange* pDX)
{
    CNewDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_PIN_EDIT, Pin);
}

void CUniPinDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // The PIN is taken as typed, without trimming: "1234" is refused, "12345" passes.
    if (Pin.GetLength() < kPinMindestens) {
        ShowHtmlMessageId(kPinFehlt, MB_ICONINFORMATION);
        GotoDlgCtrl(GetDlgItem(IDC_PIN_EDIT));
        return;
    }
    CNewDialog::OnOK();
}

// ---- CUniBankingErrorDlg --------------------------------------------------------------------

const char* const CUniBankingErrorDlg::kSupportAdresse = "support@pelmarot.de";

BEGIN_MESSAGE_MAP(CUniBankingErrorDlg, CNewDialog)
    ON_BN_CLICKED(IDC_BANKERR_LOG, &CUniBankingErrorDlg::OnShowLog)
    ON_BN_CLICKED(IDC_BANKERR_MAIL, &CUniBankingErrorDlg::OnMailLog)
END_MESSAGE_MAP()

CUniBankingErrorDlg::CUniBankingErrorDlg(CWnd* parent) : CNewDialog(IDD_UNI_BANKINGERROR, parent) {}

BOOL CUniBankingErrorDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    CString text;
    FormatStringId(text, kFehlerKopf, (const char*)KontoName, long(FehlerCode));
    SetDlgItemText(IDC_BANKERR_TEXT, text + PrepareBankingFehlerText(FehlerText));
    // Return closes the box: the keys start on OK, not on the log button
    // before it.
    GotoDlgCtrl(GetDlgItem(IDOK));
    return FALSE;
}

void CUniBankingErrorDlg::OnShowLog()
{
    // Without a log file the button does nothing.
    const CString path = GetFinLogPath();
    if (FileExists(path))
        OpenLocalFileOnDesktop(path);
}

void CUniBankingErrorDlg::OnMailLog()
{
    SendMail(kSupportAdresse, LoadStringId(kMailBetreff), LoadStringId(kMailText), GetFinLogPath(), "", this);
}

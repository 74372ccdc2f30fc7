#include "shell/UniBankingRunDlg.h"

#include <chrono>

#include "banking/BankingKonto.h"
#include "dialogs/HtmlTextCtrl.h"
#include "foundation/HtmlMessage.h"
#include "resources/resource.h"
#include "shell/UniFinApi.h"

namespace {

/// Posted by the worker: lParam is a new CString with the step's heading.
constexpr UINT kMsgHeading = WM_USER + 121;
constexpr int kWaitMs = 5000;
constexpr int kPollMs = 300;

}  // namespace

BEGIN_MESSAGE_MAP(CUniBankingRunDlg, CNewDialog)
    ON_WM_DESTROY()
    ON_MESSAGE(kMsgHeading, &CUniBankingRunDlg::OnHeading)
    ON_MESSAGE(WM_FIN_GETTAN, &CUniBankingRunDlg::OnGetTan)
    ON_MESSAGE(WM_FIN_SELECTITAN, &CUniBankingRunDlg::OnSelectiTan)
    ON_MESSAGE(WM_FIN_SELECTMEDIUM, &CUniBankingRunDlg::OnSelectiMedium)
END_MESSAGE_MAP()

CUniBankingRunDlg::CUniBankingRunDlg(CBankingKonto& konto, CWnd* parent) : CNewDialog(IDD_UNIBANKINGRUN, parent)
{
    Konto = &konto;
}

CUniBankingRunDlg::~CUniBankingRunDlg()
{
    // The worker changes the account and this object: it never outlives them.
    Abbruch = true;
    if (m_worker.joinable())
        m_worker.join();
}

BOOL CUniBankingRunDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    if (CWnd* name = GetDlgItem(IDC_RUN_NAME))
        name->SetWindowText(Konto->m_bezeichnung);
    if (auto* hint = dynamic_cast<CHtmlTextCtrl*>(GetDlgItem(IDC_RUN_ABBRUCH)))
        hint->m_background = RGB(240, 240, 240);   // a light grey band under the animation
    if (CWnd* place = GetDlgItem(IDC_RUN_ANIMATION)) {
        CRect rect;
        place->GetWindowRect(&rect);
        ScreenToClient(&rect);
        place->ShowWindow(SW_HIDE);
        Animation.m_background = m_areaRects.IsEmpty() ? m_areaColor : m_surroundColor;
        if (Animation.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, rect, this, IDC_RUN_ANIMATION + 1000)) {
            Animation.LoadFrames();
            Animation.Stop();
            if (!Animation.IsRunning())
                Animation.Start();
        }
    }
    const int art = Konto->m_art;
    if (art != CBankingKonto::ART_FINTS && art != CBankingKonto::ART_PAYPAL && art != CBankingKonto::ART_STRIPE) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    SetHeading = [window = GetSafeHwnd()](const CString& heading) {
        auto* text = new CString(heading);
        if (!::PostMessage(window, kMsgHeading, 0, LPARAM(text)))
            delete text;
    };
    Laeuft = true;
    try {
        m_worker = std::thread(&CUniBankingRunDlg::RunWorker, this, GetSafeHwnd());
    } catch (const std::exception&) {
        Laeuft = false;
        EndDialog(IDCANCEL);
    }
    return TRUE;
}

void CUniBankingRunDlg::RunWorker(HWND window)
{
    switch (Konto->m_art) {
    case CBankingKonto::ART_PAYPAL: PaypalWorker(*this); break;
    case CBankingKonto::ART_STRIPE: StripeWorker(*this); break;
    default: {
        std::unique_ptr<CFinApi> api = CreateUniFinApi(this);
        FinTsWorker(*this, *api);
        break;
    }
    }
    Laeuft = false;
    ::PostMessage(window, WM_COMMAND, IDOK, 0);
}

LRESULT CUniBankingRunDlg::OnHeading(WPARAM, LPARAM lParam)
{
    std::unique_ptr<CString> text(reinterpret_cast<CString*>(lParam));
    if (text)
        if (CWnd* head = GetDlgItem(IDC_OB_HEAD)) {
            head->SetWindowText(*text);
            head->Invalidate();
        }
    return 0;
}

void CUniBankingRunDlg::OnOK()
{
    if (Laeuft)
        return;   // Enter does not end a running fetch
    WaitForWorker();
    EndDialog(Abbruch ? IDCANCEL : IDOK);
}

void CUniBankingRunDlg::OnCancel()
{
    Abbruch = true;
    if (CWnd* button = GetDlgItem(IDCANCEL))
        button->EnableWindow(FALSE);
    if (CWnd* hint = GetDlgItem(IDC_RUN_ABBRUCH)) {
        hint->ShowWindow(SW_SHOW);
        hint->Invalidate();
    }
}

void CUniBankingRunDlg::WaitForWorker()
{
    if (!Laeuft && m_worker.joinable())
        m_worker.join();
}

void CUniBankingRunDlg::OnDestroy()
{
    if (Laeuft) {
        Abbruch = true;
        const auto start = std::chrono::steady_clock::now();
        while (Laeuft && std::chrono::steady_clock::now() - start < std::chrono::milliseconds(kWaitMs))
            std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
    Animation.Stop();
    CNewDialog::OnDestroy();
}

// The TAN questions of the FinTS worker are answered by its client's
// dialogs on this thread. A question the user declines (the TAN dialog
// cancelled without switching the procedure or medium, no procedure or
// medium chosen) cancels the run: the engine gives up the job, and the run
// ends as cancelled instead of reporting a failure of the bank.
LRESULT CUniBankingRunDlg::OnGetTan(WPARAM, LPARAM lParam)
{
    auto* api = reinterpret_cast<UniFinApi*>(lParam);
    if (!api)
        return FinAnswer(false);
    const int verfahren = api->TanRequest.Verfahren;
    const CString medium = api->TanRequest.TanMedium;
    const bool shown = api->ShowTanDialog();
    if (!shown && api->TanRequest.Verfahren == verfahren && api->TanRequest.TanMedium == medium)
        OnCancel();
    return FinAnswer(shown);
}

LRESULT CUniBankingRunDlg::OnSelectiTan(WPARAM, LPARAM lParam)
{
    auto* api = reinterpret_cast<UniFinApi*>(lParam);
    const bool shown = api && api->ShowTanVerfahrenDialog();
    if (!shown)
        OnCancel();
    return FinAnswer(shown);
}

LRESULT CUniBankingRunDlg::OnSelectiMedium(WPARAM, LPARAM lParam)
{
    auto* api = reinterpret_cast<UniFinApi*>(lParam);
    const bool shown = api && api->ShowTanMediumDialog();
    if (!shown)
        OnCancel();
    return FinAnswer(shown);
}

bool RunBankingDialog(CBankingKonto& konto, bool nurSynchronisieren, CWnd* parent, int& fehlerCode,
                      CString& fehlerText)
{
    CUniBankingRunDlg dlg(konto, parent);
    dlg.NurSynchronisieren = nurSynchronisieren;
    const INT_PTR result = dlg.DoModal();
    fehlerCode = dlg.FehlerCode;
    fehlerText = dlg.FehlerText;
    // What the run refused is said also after a cancel: it was not stored.
    if (!dlg.Hinweis.IsEmpty())
        ShowHtmlMessage(dlg.Hinweis, MB_ICONWARNING);
    return result == IDOK;
}

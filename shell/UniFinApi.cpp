/*
 * Carries the questions of the FinTS engine to the thread that owns the windows and brings the
 * answers back in TanRequest. GetTan, SelectiTan and SelectiMedium go through Ask, which calls the
 * matching Show method directly or sends a message to the owner window and blocks until that is
 * handled. The Show methods copy the request into a modal dialog and copy the result back. The
 * SetFinTs functions keep process-wide values that the constructor reads, so they have to be
 * called before a client is created.
 */
#include "shell/UniFinApi.h"

#include <QCoreApplication>
#include <QThread>

#include "foundation/AppInfo.h"
#include "foundation/Translate.h"
#include "platform/Wnd.h"
#include "shell/UniTanDlg.h"

namespace {

constexpr UINT kProduktName = 57344;

CString& CaFile()
{
    static CString path;
    return path;
}

int& PollInterval()
{
    static int ms = 0;
    return ms;
}

// Without a QCoreApplication the answer is false, so CreateUniFinApi then makes a client that
// sends its questions.
bool OnUserInterfaceThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

struct Timeouts {
    long connectMs = 0;
    long totalMs = 0;
};

Timeouts& FinTimeouts()
{
    static Timeouts t;
    return t;
}

}  // namespace

int UniFinApi::s_LastZoom = 100;
bool UniFinApi::s_LastQr = false;

void SetFinTsCaFile(const CString& path) { CaFile() = path; }
CString GetFinTsCaFile() { return CaFile(); }
void SetFinTsPollInterval(int ms) { PollInterval() = ms; }
void SetFinTsTimeouts(long connectMs, long totalMs) { FinTimeouts() = {connectMs, totalMs}; }

UniFinApi::UniFinApi(CWnd* besitzer, bool imThread) : Besitzer(besitzer), ImThread(imThread)
{
    ProduktText = LoadStringId(kProduktName) + " " + GetVersionText();
    SetCaFile(CaFile());
    if (PollInterval() > 0)
        SetStatusPollInterval(PollInterval());
    // Both times must be above 0: with 5000 and 0 neither is passed on.
    if (FinTimeouts().connectMs > 0 && FinTimeouts().totalMs > 0)
        SetTimeouts(FinTimeouts().connectMs, FinTimeouts().totalMs);
}

std::unique_ptr<CFinApi> CreateUniFinApi(CWnd* owner)
{
    return std::make_unique<UniFinApi>(owner, !OnUserInterfaceThread());
}

// True means the dialog was confirmed. A missing or closed owner window gives false, just like a
// cancelled dialog, so the caller needs no case of its own for it.
bool UniFinApi::Ask(UINT message, bool (UniFinApi::*show)())
{
    const HWND hwnd = Besitzer ? Besitzer->GetSafeHwnd() : nullptr;
    if (!hwnd || !::IsWindow(hwnd))
        return false;
    if (!ImThread && OnUserInterfaceThread())
        return (this->*show)();
    // From the worker: the owner's handler shows the dialog on the
    // user-interface thread; a window that closed meanwhile answers 0 too,
    // which must not count as an answer.
    const LRESULT answer = ::SendMessage(hwnd, message, 0, reinterpret_cast<LPARAM>(this));
    return answer == 0 && ::IsWindow(hwnd);
}

bool UniFinApi::GetTan() { return Ask(WM_FIN_GETTAN, &UniFinApi::ShowTanDialog); }
bool UniFinApi::SelectiTan() { return Ask(WM_FIN_SELECTITAN, &UniFinApi::ShowTanVerfahrenDialog); }
bool UniFinApi::SelectiMedium() { return Ask(WM_FIN_SELECTMEDIUM, &UniFinApi::ShowTanMediumDialog); }

bool UniFinApi::ShowTanDialog()
{
    FinTanRequest& r = TanRequest;
    UniTanDlg dlg(Besitzer);
    dlg.KontoName = KontoName;
    dlg.Verfahren = r.Verfahren;
    DeleteAllFinTanItems(dlg.VerfahrenListe);
    CopyFinTanItems(dlg.VerfahrenListe, r.VerfahrenListe);
    // A login's TAN step may come before the bank named its procedures.
    FinTanItem& current = dlg.VerfahrenListe.Find(r.Verfahren);
    // A name is filled in only for an entry that has the requested number and no name yet: the
    // last chosen one if its number matches, else the one of the account settings.
    if (current.Nummer == r.Verfahren && current.Name.IsEmpty())
        current.Name = m_gewaehlt.Nummer == r.Verfahren ? m_gewaehlt.Name : KontoDaten.m_tanVerfahrenName;
    dlg.TanMedium = r.TanMedium;
    dlg.Challenge.Copy(r.Challenge);
    dlg.TanLaenge = r.TanLaenge;
    dlg.Zoom = s_LastZoom;
    dlg.QrModus = s_LastQr;
    // The dialog gets pointers into TanRequest, not copies, so both sides see the status change
    // while DoModal runs.
    dlg.StatusStop = &r.StatusStop;
    dlg.StatusLaeuft = &r.StatusLaeuft;
    dlg.Status = &r.Status;
    if (dlg.DoModal() == IDOK) {
        r.Tan = dlg.Tan;
        s_LastZoom = dlg.Zoom;
        s_LastQr = dlg.QrModus;
        return true;
    }
    // A cancelled dialog can still hand back another procedure or medium; the caller sees the
    // switch by comparing TanRequest after the false.
    if (dlg.Verfahren != r.Verfahren)
        r.Verfahren = dlg.Verfahren;
    if (dlg.TanMedium != r.TanMedium)
        r.TanMedium = dlg.TanMedium;
    return false;
}

bool UniFinApi::ShowTanVerfahrenDialog()
{
    UniSelectiTanDlg dlg(Besitzer);
    dlg.KontoName = KontoName;
    dlg.Verfahren = TanRequest.Verfahren;
    DeleteAllFinTanItems(dlg.VerfahrenListe);
    CopyFinTanItems(dlg.VerfahrenListe, TanRequest.VerfahrenListe);
    if (dlg.DoModal() != IDOK)
        return false;
    TanRequest.Verfahren = dlg.Verfahren;
    // Number and name are kept together because the other two dialogs use the name only after
    // checking the number.
    m_gewaehlt.Nummer = dlg.Verfahren;
    m_gewaehlt.Name = dlg.VerfahrenListe.Find(dlg.Verfahren).Name;
    return true;
}

bool UniFinApi::ShowTanMediumDialog()
{
    UniSelectMediumDlg dlg(Besitzer);
    dlg.KontoName = KontoName;
    // First of three sources for the name; the next ones are tried only while it is empty.
    dlg.VerfahrenName = TanRequest.VerfahrenListe.Find(TanRequest.Verfahren).Name;
    // The medium is asked outside a TAN step: the name of the procedure
    // chosen before, or that of the settings.
    if (dlg.VerfahrenName.IsEmpty())
        dlg.VerfahrenName = m_gewaehlt.Nummer == TanRequest.Verfahren || TanRequest.Verfahren == 999
                                ? m_gewaehlt.Name
                                : CString();
    if (dlg.VerfahrenName.IsEmpty())
        dlg.VerfahrenName = KontoDaten.m_tanVerfahrenName;
    dlg.TanMedium = TanRequest.TanMedium;
    CopyFinTanMediumItems(dlg.MedienListe, TanRequest.MedienListe);
    if (dlg.DoModal() != IDOK)
        return false;
    TanRequest.TanMedium = dlg.TanMedium;
    return true;
}

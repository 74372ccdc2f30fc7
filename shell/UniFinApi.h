#pragma once
// UniFinApi: the FinTS client as the program runs it. The engine's three
// questions (a TAN, the TAN procedure, the TAN medium) open the TAN dialogs.
// On the user-interface thread they open directly; on a worker thread (the
// banking run) they are sent to the owner window as WM_FIN_GETTAN,
// WM_FIN_SELECTITAN and WM_FIN_SELECTMEDIUM with lParam = the UniFinApi, and
// the worker waits until the owner's handler has shown the dialog on the
// user-interface thread. The worker never touches a window itself.
#include <memory>

#include "fints/FinApi.h"
#include "platform/WinUser.h"

class CWnd;

inline constexpr UINT WM_FIN_GETTAN = WM_USER + 108;
inline constexpr UINT WM_FIN_SELECTITAN = WM_USER + 109;
inline constexpr UINT WM_FIN_SELECTMEDIUM = WM_USER + 110;

class UniFinApi : public CFinApi
{
public:
    /// \p imThread: the engine runs on a worker thread and must send its
    /// questions to \p besitzer. Either way a question asked on a thread
    /// other than the user-interface thread is always sent.
    UniFinApi(CWnd* besitzer, bool imThread);

    bool GetTan() override;
    bool SelectiTan() override;
    bool SelectiMedium() override;

    /// The TAN dialog for TanRequest, on the user-interface thread. True:
    /// the dialog was confirmed (the TAN is in TanRequest.Tan). A procedure
    /// switch asked in the dialog is left in TanRequest.
    bool ShowTanDialog();
    /// The choice of the TAN procedure; true: TanRequest.Verfahren chosen.
    bool ShowTanVerfahrenDialog();
    /// The choice of the TAN medium; true: TanRequest.TanMedium chosen.
    bool ShowTanMediumDialog();

    CWnd* Besitzer;   ///< not owned
    bool ImThread;

    /// The zoom factor and display mode the last confirmed TAN dialog used.
    static int s_LastZoom;
    static bool s_LastQr;

private:
    bool Ask(UINT message, bool (UniFinApi::*show)());

    FinTanItem m_gewaehlt;   ///< the procedure the user chose last
};

/// A FinTS client whose questions are shown by \p owner's thread: directly
/// when asked on that thread, else sent to \p owner. It trusts the
/// certificate authorities set by SetFinTsCaFile.
std::unique_ptr<CFinApi> CreateUniFinApi(CWnd* owner);

/// Certificate authorities the FinTS clients trust instead of the system's
/// (a test's bank); empty for the system's.
void SetFinTsCaFile(const CString& path);
CString GetFinTsCaFile();
/// Milliseconds between two status requests of a decoupled TAN; 0 for the
/// engine's own interval.
void SetFinTsPollInterval(int ms);
/// Milliseconds the FinTS clients wait for the connection and for a whole
/// exchange; 0 for the engine's own time-outs.
void SetFinTsTimeouts(long connectMs, long totalMs);

/// The answer of an owner's handler of the three messages: 0 when \p shown.
inline LRESULT FinAnswer(bool shown) { return shown ? 0 : 1; }

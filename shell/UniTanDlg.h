#pragma once
// The TAN dialogs through which the user answers the FinTS engine:
// UniTanDlg shows the bank's challenge (its text and a chipTAN flicker code,
// the code as QR, or a picture to scan) and takes the TAN, or waits for the
// approval of a decoupled procedure; UniSelectiTanDlg chooses the TAN
// procedure, UniSelectMediumDlg the TAN medium. UniFinApi fills and runs
// them.
#include <atomic>
#include <cstdint>
#include <vector>

#include "controls/ImageControl.h"
#include "controls/MetroBarCtrl.h"
#include "dialogs/NewDialog.h"
#include "fints/FinChallenge.h"
#include "fints/FinTan.h"
#include "shell/FlickerCtrl.h"

class UniTanDlg : public CNewDialog
{
public:
    explicit UniTanDlg(CWnd* parent);

    /// The kinds of code display.
    enum { ANZEIGE_KEINE = 0, ANZEIGE_FLICKER = 1, ANZEIGE_BILD = 2 };

    FlickerCtrl Flicker;
    CImageControl Bild;
    CMetroBarCtrl Leiste;
    FinTanArray VerfahrenListe;
    int32_t Verfahren = 999;
    CString TanMedium;
    CString Tan;
    FinChallenge Challenge;
    int32_t TanLaenge = 6;
    CString KontoName;
    int Zoom = 100;
    int MaxZoom = 150;
    bool QrModus = false;
    std::atomic<uint8_t>* StatusStop = nullptr;
    std::atomic<uint8_t>* StatusLaeuft = nullptr;
    std::atomic<int32_t>* Status = nullptr;
    int Anzeige = ANZEIGE_KEINE;

    /// The code control's size at the current zoom.
    CSize GetCodeSize();
    /// The process-wide table of the template's control rectangles.
    static std::vector<std::pair<int, CRect>>& ControlTable();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void UpdateVerfahrenText();
    void SetupAnzeige();
    void ApplyCodeSize();
    void Layout();
    void UpdateBar();
    void OnRun();
    void OnVerfahren();
    void OnZoomIn();
    void OnZoomOut();
    void OnZoomMenu();
    void OnFlicker();
    void OnQr();
    void OnTimer(UINT_PTR id);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    int DluX(int x);
    int DluY(int y);

    CRect m_baseRect;
    CRect m_codeArea;
    UINT_PTR m_timer = 0;
    bool m_barReady = false;
};

class UniSelectiTanDlg : public CNewDialog
{
public:
    explicit UniSelectiTanDlg(CWnd* parent);

    CString KontoName;
    int32_t Verfahren = 0;
    FinTanArray VerfahrenListe;

protected:
    BOOL OnInitDialog() override;
    void OnLink();
    void UpdateLink();
    DECLARE_MESSAGE_MAP()
};

class UniSelectMediumDlg : public CNewDialog
{
public:
    explicit UniSelectMediumDlg(CWnd* parent);

    CString KontoName;
    CString VerfahrenName;
    CString TanMedium;
    FinTanMediumList MedienListe;

protected:
    BOOL OnInitDialog() override;
    void OnLink();
    void UpdateLink();
    DECLARE_MESSAGE_MAP()
};

#pragma once
// The online update: asks the maker's update service for the latest version,
// downloads the new installer with a progress dialog, checks its signature
// and hands it to the desktop. The program never runs what it downloaded.
//
// The service is reached over https only ("UpdateServer" in data.ini
// GLOBAL, the application description's update address by default). Beside
// each download "download/<name>" lies its signature "download/<name>.sig"
// (Ed25519 over the whole file, 64 bytes); a file whose signature does not
// verify against the program's key is deleted and reported.
#include <atomic>

#include "dialogs/NewDialog.h"
#include "foundation/WorkerThread.h"

/// The product number that names the program to the update service.
inline constexpr int kUpdateProductNumber = 10;

/// The answer of the version file query.
struct UpdateVersionInfo {
    int m_flag = 0;
    CString m_text1;
    CString m_text2;
    int m_version = 0;
    CString m_file;
    int m_size = 0;
};

/// The program's version number (1011 is version 10.11).
int GetProgramVersionNumber();
/// The update server's address (always https).
CString GetUpdateServer();
/// Where a downloaded update is kept: "update/" in the user folder + name.
CString GetUpdateDownloadFile(const CString& name);

/// Reads a strict update answer ("version=1012\nsize=2048", optionally in an
/// HTML body): every non-empty line is name=value with a known name and a
/// value of digits only. False for anything else; \p latest is -1 then.
bool ParseUpdateAnswer(const CString& answer, int& latest, int& size);
/// Asks the update service; true when it gave an update answer
/// (ParseUpdateAnswer). Without one, or with one that is missing or
/// malformed, false and \p latest is -1. A set \p stop ends the question
/// early (false). An answer too large to be one fails, with the message for
/// the user in \p tooLarge when given.
bool QueryUpdateInfo(int& latest, int& size, const std::atomic<int>* stop = nullptr, CString* tooLarge = nullptr);
/// The second query form ("getversion.php?pid=<product id>").
bool QueryVersionFile(const CString& productId, UpdateVersionInfo& info, const std::atomic<int>* stop = nullptr,
                      CString* tooLarge = nullptr);
bool GetLatestVersion(int& version, int& size, const std::atomic<int>* stop = nullptr, CString* tooLarge = nullptr);

/// Downloads \p installer and its signature with the download dialog; true
/// when both arrived and the dialog ended with OK. A download past its
/// limit fails, with the message for the user in \p tooLarge when given.
bool DownloadUpdate(const CString& installer, int expectedSize, CWnd* parent, CString* tooLarge = nullptr);
/// The manual check with its messages; true when a verified update was
/// handed to the desktop.
bool CheckForUpdateNow(const CString& installer, CWnd* parent);
/// The update settings dialog (options tile "Internetupdate"); the check's
/// result when "Jetzt prüfen..." ended it, else 0.
int EditUpdateSettings(CWnd* parent);
/// The start-up check when "AutoUpdateService" is on: once \p frame has
/// painted its first frame (at once without one), asks the service on a
/// worker thread and offers the update only when a newer version of the
/// same major version exists; silent otherwise.
void StartUpdateCheckAtStartup(CWnd* frame);
/// Ends the start-up check with the program: a question still under way is
/// cancelled and its thread joined (within about a second).
void StopUpdateCheckAtStartup();

class CUniUpdateDlg : public CNewDialog
{
public:
    explicit CUniUpdateDlg(CWnd* parent);
    int m_autoUpdate = 1;
    int m_checkNow = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnCheckNow();
    DECLARE_MESSAGE_MAP()
};

class CUniDownloadDlg : public CNewDialog
{
public:
    explicit CUniDownloadDlg(CWnd* parent);
    ~CUniDownloadDlg() override;

    CString m_server;
    CString m_path;
    CString m_target;
    std::atomic<int> m_running{0};
    std::atomic<int> m_stop{0};
    int m_expectedKb = 0;
    CString m_message;
    /// After the dialog: the message when the server sent more than an
    /// installer can be ("" otherwise).
    CString m_tooLarge;
    /// The highest bar position shown (kilobytes), for the caller's record.
    int m_shownKb = 0;

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnStart();
    LRESULT OnProgress(WPARAM wParam, LPARAM lParam);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    std::atomic<HWND> m_target_wnd{nullptr};
    CWorkerThread m_worker;   ///< last: joined before the rest goes
};

/// The bar position the last download dialog showed at its end (kilobytes).
int GetLastDownloadShownKb();

#pragma once
// The dialogs of the documents inbox: the inbox account (MailKontoExDlg),
// one blocked sender (ImapFilterDlg), the list of blocked senders
// (ImapFilterListDlg) and the preview of one mail document
// (DocumentShowDlg). RegisterDocumentsDialogs hands the first two to the
// records that open them.
#include <memory>

#include "dialogs/NewDialog.h"
#include "foundation/JsonValue.h"
#include "foundation/MyArrays.h"

class CPdfViewCtrl;
class CNewListCtrl6;

/// The IMAP mailbox of the documents inbox.
class MailKontoExDlg : public CNewDialog
{
public:
    explicit MailKontoExDlg(CWnd* parent);

    CStringArray m_folders;       ///< fetched once per opening
    XJsonValue m_providers;       ///< the provider list, downloaded once per opening
    bool m_providersLoaded = false;  ///< m_providers came from the download
    CString m_address;
    CString m_host;
    int32_t m_port = 0;
    int m_ssl = 0;
    int m_tls = 0;
    CString m_folder = "inbox";
    CString m_user;
    CString m_password;

    /// Fills host, port and the switches from preset \p index of m_providers.
    void ApplyProvider(int index);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void UpdateFolderLink();
    void OnFolderLink();
    void OnProviders();
    DECLARE_MESSAGE_MAP()
};

/// The common providers' inbox settings, in the form of the provider list:
/// [{"name", "url", "port", "ssl", "imap": {"tls"}}]. Every one encrypts.
/// The dialog offers them when the maker's list cannot be downloaded.
const char* GetImapProviderPresets();

/// Address of the maker's provider list: computer setting "ProviderUrl",
/// default the maker's web service page "provider.php".
CString GetImapProviderUrl();

/// Downloads the provider list from \p url (https only) into \p list. False,
/// with \p list left alone, when the address is not https, the request fails
/// or the reply is not an array of named providers.
bool DownloadImapProviders(const CString& url, XJsonValue& list);

class ImapFilterDlg : public CNewDialog
{
public:
    explicit ImapFilterDlg(CWnd* parent);
    CString m_address;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
};

class ImapFilterListDlg : public CNewDialog
{
public:
    explicit ImapFilterListDlg(CWnd* parent);
    ~ImapFilterListDlg() override;
    BYTE m_changed = 0;   ///< addresses were added or edited

    CNewListCtrl6* GetList();

protected:
    BOOL OnInitDialog() override;
    void Fill();
    void OnAdd();
    void OnEdit();
    void OnRemove();
    void OnDblClk(NMHDR* pNMHDR, LRESULT* pResult);
    LRESULT OnSelectionChanged(WPARAM wParam, LPARAM lParam);
    void UpdateButtons();
    DECLARE_MESSAGE_MAP()
};

class DocumentShowDlg : public CNewDialog
{
public:
    explicit DocumentShowDlg(CWnd* parent);
    ~DocumentShowDlg() override;

    CString m_file;
    int m_page = 0;
    int32_t m_finanzKonto = 0;
    BYTE m_removed = 0;
    BYTE m_mailMode = 1;

    static int s_zoom;
    static CSize s_lastSize;

protected:
    BOOL OnInitDialog() override;
    void Layout();
    void UpdateHeading();
    void OnHeading();
    void OnZoom();
    void OnChoose();
    void OnNewBooking();
    void OnRemove();
    void OnRestore();
    void OnOutput();
    void OnPrint();
    void OnSave();
    void OnSend();
    void OnSize(UINT type, int cx, int cy);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    std::unique_ptr<CPdfViewCtrl> m_view;
};

/// Gives ImapFilter::Edit and CImapKonto::Edit their dialogs.
void RegisterDocumentsDialogs();

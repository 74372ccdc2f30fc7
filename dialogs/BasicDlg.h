#pragma once
// CBasicDlg: the base of the ordinary pages (cash book, bank book, reports,
// accounts, options ...). It starts the command bar list with the standard
// buttons (Back, Home, View, the page menu "Buchhaltung", each followed by a
// separator), gives View its page menu and the page menu the file drop-down
// (new, open, save as, copy, send, the recent files, exit), sends the
// bookkeeping by mail, and with m_paging on turns PageUp/Left and
// PageDown/Right into a period step: the step direction is set and command
// 33093 is posted to the page, whose handler reads m_stepDirection.
//
//   class CKasseDlg : public CBasicDlg {
//   public:
//       CKasseDlg() : CBasicDlg(IDD_KASSE)
//       {
//           m_paging = 1;
//           AddBarCommand(0);                        // separator
//           AddBarCommand(ID_NEUE_BUCHUNG, 0, 0);    // image and text
//           AddBarCommand(ID_ZEITRAUM, 0x400, 0);    // with a drop-down arrow
//       }
//   protected:
//       BOOL OnInitDialog() override
//       {
//           CBasicDlg::OnInitDialog();
//           SetCommandMenu(ID_ZEITRAUM, kPageDropDownMenu);
//           return TRUE;
//       }
//       void ShowDropDownMenu(int x, int y, CWnd* owner, const MetroBarButton& b) override;
//       void OnSpin();                                // m_stepDirection: 0 back, 1 forward
//       void OnNeueBuchung();
//       void OnUpdateNeueBuchung(CCmdUI* pCmdUI);
//       DECLARE_MESSAGE_MAP()
//   };
#include "dialogs/MainChildDlg.h"
#include "resources/resource.h"   // IDR_PAGE_VIEW_MENU, IDR_PAGE_SCREEN_MENU

/// Commands of the standard buttons and of the page bases.
inline constexpr UINT ID_PAGE_BACK = 53262;
inline constexpr UINT ID_PAGE_HOME = 33020;
inline constexpr UINT ID_PAGE_VIEW = 33010;
inline constexpr UINT ID_PAGE_FILEMENU = 32953;
inline constexpr UINT ID_PAGE_SCREEN = 33016;
inline constexpr UINT ID_PAGE_STEP = 33093;
inline constexpr UINT ID_PAGE_SEND = 32908;
inline constexpr UINT ID_PAGE_SEND_FRAME = 33086;
inline constexpr UINT ID_PAGE_PRINT_OUTPUT = 32853;
/// The heading line under a page's title.
inline constexpr int IDC_PAGE_HEADLINE = 1340;

class CBasicDlg : public CMainChildDlg
{
public:
    explicit CBasicDlg(UINT templateId, CWnd* parent = nullptr);

    /// Appends Back, Home, View and the page menu, each with a separator.
    void AddStandardCommands();
    /// Gives \p command the drop-down \p menuId: replaces its entry in the
    /// drop-down table; else, when the page has an icon button with that id,
    /// the button gets the menu; else the pair is appended.
    void SetCommandMenu(UINT command, UINT menuId);
    /// The file drop-down of the page menu button (command 32953 only); the
    /// chosen command goes to the main window.
    void ShowFileMenu(int x, int y, CWnd* owner, const MetroBarButton& button);
    void ShowDropDownMenu(int x, int y, CWnd* owner, const MetroBarButton& button) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    int m_paging = 0;          ///< PageUp/PageDown (and Left/Right) step the period
    int m_stepDirection = -1;  ///< -1 none, 0 back, 1 forward

protected:
    BOOL OnInitDialog() override;
    void OnSend();
    void OnUpdatePrintOutput(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()
};

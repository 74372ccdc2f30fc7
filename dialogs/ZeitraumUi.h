#pragma once
// The period's dialog and popup menu (CZeitraum::EditDialog, ::ShowMenu):
// the period value lives in the foundation library, which cannot show
// windows; the application installs these at start-up.
//
//   InstallZeitraumUi();                       // once, before the first page
//   if (GetReportZeitraum().ShowMenu(this, kZeitraumMenuQuarters | kZeitraumMenuDialog, x, y)) ...

/// Installs the period dialog (CUniZeitraumDlg) and the popup menu.
void InstallZeitraumUi();

class CHtmlTextCtrl;
class CWnd;
class CZeitraum;

/// A click on a page's caption that shows \p zeitraum with arrows beside
/// its link: an arrow steps the period, the link chooses it from the
/// period menu (quarters and the dialog) under the link. True when the
/// period changed.
bool StepOrChooseZeitraum(CWnd* page, CHtmlTextCtrl& caption, CZeitraum& zeitraum);

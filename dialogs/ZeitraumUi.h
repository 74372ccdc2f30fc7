#pragma once
// The period's dialog and popup menu (CZeitraum::EditDialog, ::ShowMenu):
// the period value lives in the foundation library, which cannot show
// windows; the application installs these at start-up.
//
//   InstallZeitraumUi();                       // once, before the first page
//   if (GetReportZeitraum().ShowMenu(this, kZeitraumMenuQuarters | kZeitraumMenuDialog, x, y)) ...

/// Installs the period dialog (CUniZeitraumDlg) and the popup menu.
void InstallZeitraumUi();

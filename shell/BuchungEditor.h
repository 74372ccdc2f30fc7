#pragma once
// The entry dialog behind CBuchung::EditDialog: the booking operations of
// the cash book run it through the editor the shell installs here.

/// Installs the entry dialog (CBuchenEditDlg with the program's answers to
/// the entry checks' questions) as the booking operations' editor.
void InstallBuchungEditor();

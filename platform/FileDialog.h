#pragma once
// File dialogs: the user picks a file to open or names one to save. The
// filter is given in the program's usual form, pairs of a description and
// patterns separated by '|' and ended by "||":
//   "Buchhaltungsdateien (*.tvl)|*.tvl|Alle Dateien (*.*)|*.*||"
// Headless runs (tests) never show a dialog: the test driver answers
// (TestDriver::PushFileDialogAnswer); without an answer the dialog counts as
// cancelled.
#include "platform/CString.h"

class CWnd;

enum class FileDialogMode {
    Open,        ///< an existing file
    OpenOrNew,   ///< an existing file or the name of a new one
    Save,        ///< a file to write; asks before replacing an existing one
};

struct FileDialogRequest {
    FileDialogMode mode = FileDialogMode::Open;
    CString title;          ///< window title; empty: the toolkit's default
    CString filter;         ///< see above; empty: all files
    CString folder;         ///< starting folder; empty: the current directory
    CString proposedName;   ///< file name proposed in the name field
    CString defaultExt;     ///< appended (with '.') to a typed name without extension
    bool confirmOverwrite = true;  ///< Save: the dialog asks before an existing file is chosen
};

/// Runs the dialog over \p owner (null: the main window). The chosen path
/// (Windows-1252), or "" when cancelled.
CString RunFileDialog(CWnd* owner, const FileDialogRequest& request);

/// The Qt name filters of a filter in the program's form ("Text (*.txt)" ...).
/// Exposed for tests.
CString ConvertFileFilter(const CString& filter);

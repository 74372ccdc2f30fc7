#pragma once
// File dialogs: the user picks a file to open or names one to save. The
// filter is given in the program's usual form, pairs of a description and
// patterns separated by '|' and ended by "||":
//   "Buchhaltungsdateien (*.tvl)|*.tvl|Alle Dateien (*.*)|*.*||"
// The dialog is the toolkit's own (not the desktop's): it speaks the
// program's language (SetToolkitLanguage, platform/App.h) and opens large
// enough that names, sizes and dates are read whole; Esc and Enter in it act
// on it alone. Headless runs (tests) never show one: the test driver answers
// (TestDriver::PushFileDialogAnswer); without an answer the dialog counts as
// cancelled. Only TestDriver::PushFileDialogShown has it really shown.
#include <functional>
#include <string>

#include "platform/CString.h"

class CWnd;

enum class FileDialogMode {
    Open,        ///< an existing file
    OpenOrNew,   ///< an existing file or the name of a new one
    Save,        ///< a file to write; asks before replacing an existing one
    Folder,      ///< an existing folder (the filter and names are not used)
};

struct FileDialogRequest {
    FileDialogMode mode = FileDialogMode::Open;
    CString title;          ///< window title; empty: the toolkit's default
    CString filter;         ///< see above; empty: all files
    CString folder;         ///< starting folder; empty: the current directory
    CString proposedName;   ///< file name proposed in the name field; a
                            ///< wildcard ("*.pdf") only narrows the list
    CString defaultExt;     ///< appended (with '.') to a typed name without extension
    bool confirmOverwrite = true;  ///< Save: the dialog asks before an existing file is chosen
};

/// Runs the dialog over \p owner (null: the main window). The chosen path
/// (Windows-1252), or "" when cancelled. A path whose characters
/// Windows-1252 cannot hold is never handed on: the refusal handler names
/// it to the user and the dialog opens again.
CString RunFileDialog(CWnd* owner, const FileDialogRequest& request);

/// Installs what tells the user that a chosen path (UTF-8, as chosen) cannot
/// be used; the layer that owns the program's messages installs it. Without
/// one the path is refused silently.
void SetUnusablePathHandler(std::function<void(const std::string& utf8Path)> handler);

/// The Qt name filters of a filter in the program's form ("Text (*.txt)" ...).
/// Exposed for tests.
CString ConvertFileFilter(const CString& filter);

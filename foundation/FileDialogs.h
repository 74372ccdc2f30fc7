#pragma once
// The file dialogs the program's pages call: open, save, folder choice and
// the ready-made ones for PDF files, pictures, a list of extensions and a
// file's own type, and handing a document or address to the desktop.
//
// Filters are in the program's form, pairs of a label and patterns separated
// by '|' and ended by "||": "CSV-Dateien (*.csv)|*.csv|Alle Dateien (*.*)|*.*||".
// Paths are Windows-1252; a name Windows-1252 cannot hold is never handed
// back (the dialog names it and asks again, platform/FileDialog.h). The
// process's current directory is never changed by a dialog. All of them run
// on the user-interface thread, over the main window.
#include <initializer_list>

#include "platform/CString.h"

/// The folder a file dialog of the user's own files opens in: the first of
/// \p ordner (in the caller's order of preference; empty ones passed over)
/// that exists and lies outside the program's own folders (its user folder,
/// which holds the data folder, and its install folder: no place for the
/// user's files); else the user's documents folder the desktop names. With
/// a trailing separator; "" when there is none of them.
CString GetStartOrdner(std::initializer_list<CString> ordner);

/// Open dialog for an existing file, starting in \p startFolder (empty: where
/// the dialog likes), proposing \p name. True when a file was chosen: \p name
/// is then its name without folder and \p path its full path; on Cancel both
/// stay as they were.
bool ChooseOpenFile(const char* filter, const char* startFolder, CString& name, CString& path);

/// Save dialog as ChooseOpenFile. \p defaultExt (dots are dropped: ".csv" is
/// "csv") is appended to a typed name without extension. When the chosen
/// file exists, the program asks whether to replace it (message 29256); No
/// opens the dialog again with that name.
bool ChooseSaveFile(const char* filter, const char* startFolder, const char* defaultExt, CString& name,
                    CString& path);

/// Save dialog proposing the file of \p path (its name, in its folder), with
/// its extension as default extension and a filter for all files. It does not
/// ask before an existing file is chosen: the caller means to replace it.
/// The chosen path; "" when cancelled.
CString ChooseSaveFileLike(const CString& path);

/// ChooseOpenFile for PDF files ("Pdf-Dateien (*.pdf)", then all files).
bool ChoosePdfFile(const char* startFolder, CString& name, CString& path);
/// ChoosePdfFile for a booking's document, as the entry dialogs offer it:
/// starts in the folder the user last took a PDF from on this computer
/// (data.ini "PdfPath"), the first time in the program folder's "pdf". True
/// when one was chosen (its full path in \p path, its folder stored as
/// "PdfPath"); on Cancel \p path and the setting stay as they were.
bool ChooseBelegPdf(CString& path);
/// ChooseOpenFile for pictures ("Grafikdateien (*.jpg;*.gif)", then all
/// files), without a start folder.
bool ChooseImageFile(CString& name, CString& path);

/// Open dialog for the extensions of \p extensions ("pdf,csv"; a leading "*"
/// and "." are dropped): one filter per extension ("pdf-Dateien (*.pdf)"),
/// then all files; proposes "*." + the first extension. The chosen path; ""
/// when cancelled.
CString ChooseOpenFileForExtensions(const char* extensions);

/// Save dialog for a file like \p name: a filter for its type when it is a
/// known one (csv, txt), then all files; its extension as default extension.
/// The chosen path; "" when cancelled.
CString ChooseSaveFileForType(const char* name);

/// Folder choice titled "Wählen Sie den Ordner..." (string 29255), nothing
/// preselected. The chosen folder's path; "" when cancelled.
CString ChooseFolder();

/// Opens a document (its program for the type), a folder (the file manager)
/// or a web or mail address ("http:", "https:", "mailto:", or "www." taken as
/// "https://www.") on the desktop. Never starts a program by its own name.
/// False when there is no such file or folder, the address is not one of
/// those, or the desktop refuses it. A headless run only records it
/// (TestDriver::OpenedUrls).
bool OpenWithShell(const CString& fileOrAddress);

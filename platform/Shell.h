#pragma once
// Handing web and mail addresses to the desktop: the user's browser or mail
// program opens them. Only "http:", "https:" and "mailto:" addresses are
// handed on, so a text can never make the program start a file or another
// program. A headless run (tests) starts nothing and records the address
// instead (TestDriver::OpenedUrls).
#include <string>

#include "platform/CString.h"

/// True when \p url is an http or https address with a host, or a mailto
/// address with a recipient, without blanks or control characters.
bool IsOpenableUrl(const CString& url);
/// Opens \p url (Windows-1252) in the browser or mail program. False when
/// the address is not openable or the desktop refuses it.
bool OpenUrlOnDesktop(const CString& url);

/// Opens the existing local file \p path (a page of the manual) with the
/// desktop's program for it. False when the file does not exist or the
/// desktop refuses it. A headless run records "file://" + path instead.
bool OpenLocalFileOnDesktop(const CString& path);
/// Opens the existing local folder \p path in the desktop's file manager.
/// False when there is no such folder or the desktop refuses it. A headless
/// run records "file://" + path instead.
bool OpenLocalFolderOnDesktop(const CString& path);
/// The user's documents folder as the desktop names it (XDG_DOCUMENTS_DIR,
/// else ~/Documents), UTF-8 with a trailing "/"; the home folder when that
/// folder does not exist; "" without either.
std::string GetUserDocumentsFolder();
/// Starts the program \p path detached, without arguments, in \p folder
/// (the program's own executable, for a restart). A headless run starts
/// nothing and records the path (TestDriver::StartedPrograms).
bool StartProgramDetached(const CString& path, const CString& folder);

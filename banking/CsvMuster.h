#pragma once
// The copy of the sample a CSV account was set up with, kept in the data
// folder: the import finds the bank's heading by it. Each account has a copy
// of its own under a name stored in the account ("<base>.<8 hex digits>.def",
// the base being the sample file's name before its first "."), so that two
// accounts set up from exports of the same name never share one, nor do the
// accounts of two data files. Accounts set up before named their copy
// "<base>.def"; the next save of their set-up gives them one of their own.
// A copy an account stored stays when the account takes another or goes:
// another data file may name it too (one copied at year end names the same
// copies, and an older copy may be shared by the accounts of several data
// files). Only a copy a set-up made and no account stored goes again.
#include "platform/CString.h"

/// A new name for the copy of the sample \p datei (a file name or path): its
/// base, a "." and eight hex digits, ".def"; no file of the data folder has
/// it. A base without a character is "Muster".
CString MakeMusterName(const CString& datei);
/// The name the user reads for a copy: "<base>.def" ("umsaetze.def" for
/// "umsaetze.1f2e3d4c.def"); an older copy's name as it is.
CString GetMusterAnzeige(const CString& name);
/// Whether \p name is a copy's name as accounts set up before had them,
/// "<base>.def", which other accounts may share.
bool IsGeteilterMusterName(const CString& name);
/// Removes the copy \p name that a set-up made for an account and the
/// account did not store (the set-up was cancelled, or another sample was
/// chosen), unless a stored bank account of the open file names it. Only a
/// plain file name ending in ".<8 hex digits>.def" is removed, never a copy
/// named after its sample alone, whatever a damaged data file names. True
/// when it is gone or was never there; false when it stays.
bool RemoveMusterKopie(const CString& name);

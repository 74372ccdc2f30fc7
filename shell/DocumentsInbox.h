#pragma once
// What the documents page does with the mail documents of the open file,
// apart from any window: finding the one booking a document belongs to,
// attaching documents to bookings, blocking senders, and the download and
// analysis job of a refresh.
#include <atomic>
#include <cstdint>
#include <vector>

#include "foundation/Datum.h"
#include "platform/WinTypes.h"

class CImapKonto;
class ProgressDlg;

/// \p datum one month on, the day kept (compared clamped to the month).
CDatum OneMonthLater(const CDatum& datum);

/// Computes the candidate of every new document with an amount: the one
/// booking without document of that absolute amount dated from the mail's
/// date to one month later. Changed documents are saved.
void MatchDocuments();
/// Attaches every new document with a candidate to it; the number attached.
/// A candidate that got a document meanwhile or is gone is cleared.
int AutoAssignDocuments();
/// Marks every new document whose sender is blocked as removed; their ids.
std::vector<DWORD> ApplyBlockedSenders();
/// Blocks the senders of the documents \p ids (each address once).
void BlockSendersOf(std::vector<DWORD> ids);
/// The uids of the stored documents of \p konto's account and folder.
std::vector<uint32_t> KnownUids(const CImapKonto& konto);
/// Deletes every document of the account's folder: the server numbered the
/// folder anew, so their uids name other mails now (the bookings keep
/// their documents). The mails come again with the next refresh.
void DropRenumberedDocuments(const CImapKonto& konto);
/// Deletes the removed (and booked) documents of the account's folder whose
/// uid is no longer on the server. Only call with a complete uid list.
void DeleteVanishedDocuments(const CImapKonto& konto);

/// The job of a refresh (the progress dialog's worker): downloads the
/// missing files of the new documents, then analyses them. \p userData is
/// the page's CImapKonto. 0 when the mailbox cannot be reached.
int LoadAndAssignDocuments(void* userData, const std::atomic<bool>* stop, ProgressDlg* dlg);
int AnalyseMailDocuments(CImapKonto& konto, const std::atomic<bool>* stop, ProgressDlg* dlg);

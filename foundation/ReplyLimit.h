#pragma once
// How much one reply of a server may hold. The transfers keep a reply in
// memory (the update's installer goes to disk), so a server that sends
// without end, or announces a size past all sense, would take the program's
// memory and the user's unsaved input with it. Each service has a ceiling
// that every real answer of it fits with room to spare; past it the transfer
// ends at once, the part received is dropped, and the user is told that the
// server's answer is too large (ReplyTooLargeMessage, NetworkError.h).
// The transfers on libcurl enforce them through a ReplyBudget
// (ReplyBudget.h).
#include <cstdint>

namespace ReplyLimit {

inline constexpr int64_t kKiB = 1024;
inline constexpr int64_t kMiB = 1024 * kKiB;

/// The time service: one line "yyyy-mm-dd hh:mm:ss", at most in a small page.
inline constexpr int64_t kTimeService = 4 * kKiB;
/// The update service's answers (update.php, getversion.php): a few
/// name=value lines in a small HTML page.
inline constexpr int64_t kUpdateInfo = 64 * kKiB;
/// The signature beside an update: 64 bytes.
inline constexpr int64_t kUpdateSignature = 4 * kKiB;
/// The update's installer, written to disk block by block: every release so
/// far is well under a tenth of this.
inline constexpr int64_t kUpdateInstaller = 512 * kMiB;
/// The mail-provider list: a JSON array of some dozen providers of a few
/// hundred bytes each.
inline constexpr int64_t kProviderList = 1 * kMiB;
/// An OAuth token reply: a JSON object with access, refresh and id tokens
/// of a few KiB.
inline constexpr int64_t kOAuthToken = 256 * kKiB;
/// PayPal (NVP) and Stripe (JSON): a PayPal search answers at most 100
/// transactions (some 50 KiB), a Stripe list page at most 100 objects of a
/// few KiB; the balance and error documents are smaller still.
inline constexpr int64_t kPaymentService = 16 * kMiB;
/// The maker's web interface: JSON lists of one period's bookings or VAT
/// figures, some MiB for the largest books.
inline constexpr int64_t kWebInterface = 32 * kMiB;
/// A FinTS message, Base64 on the wire. Banks hand statements out in pages
/// of a few hundred to a few thousand entries; even a whole year of a busy
/// account in one message (10 000 MT940 or camt entries of under 1 KiB,
/// a third more as Base64) stays far below this.
inline constexpr int64_t kFinTs = 64 * kMiB;
/// The cloud drive (REST, JSON) and the older cloud text protocol: a file
/// of the documents folder comes whole as Base64 (four thirds of its size),
/// so PDF receipts and scans of up to 90 MB fit; a page of 1000 table items
/// is a few MiB.
inline constexpr int64_t kCloud = 128 * kMiB;
/// One query of the cloud drive's table items, all its pages together, in
/// the bytes the items take in memory as the JSON reader counts them (nodes,
/// lists, texts): as much as one answer may build (XJsonLimit's default),
/// since a table asked for without pages comes in one answer, and paging
/// should not let a query hold more. With the page on its way beside it
/// (at most its reply, the reply converted and what it builds) the query
/// stays under 1 GB.
inline constexpr int64_t kCloudQueryBytes = 256 * kMiB;
/// The most items one such query holds, repeated ones counted too: a table
/// of the drive holds the records of one kind of one bookkeeping, and ten
/// years of a busy business (100 000 bookings a year) fit. A query asks for
/// at most as many pages as these items need at full pages, and one more,
/// and a drive that announces more ("found") is not asked further.
inline constexpr int64_t kCloudQueryItems = 1000000;
/// One live-sync message: the changed items of one write of another
/// computer, a page of table items at most.
inline constexpr int64_t kLiveSyncMessage = 16 * kMiB;
/// The mail an IMAP request fetches: a whole mail or one attachment. The
/// large providers take mails of 50 MB at most, Base64 attachments included.
inline constexpr int64_t kImap = 100 * kMiB;
/// The answer lines of one mail transfer (an IMAP command's answer, an SMTP
/// server's replies to one mail). libcurl itself ends a transfer past 300 KB
/// of them; this limit comes first, so that the user is told why.
inline constexpr int64_t kMailAnswerLines = 256 * kKiB;
/// Any other HTTP transfer (MyHttp's default).
inline constexpr int64_t kDefault = 16 * kMiB;

}  // namespace ReplyLimit

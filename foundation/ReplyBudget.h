#pragma once
// The one mechanism that holds every transfer on libcurl to the limit of its
// service (ReplyLimit.h): a ReplyBudget counts what a transfer keeps; the
// write and header functions return a short count past it (libcurl then ends
// with CURLE_WRITE_ERROR), and a size the server announces beforehand
// (Content-Length, an IMAP literal) is refused before its bytes come.
#include <curl/curl.h>

#include <cstddef>
#include <cstdint>
#include <string>

class CurlOptions;

/// The bytes one transfer may keep: counted over everything it keeps (body
/// and answer lines), refused once past the limit or when the server
/// announces more. Once refused it stays refused.
class ReplyBudget {
public:
    explicit ReplyBudget(int64_t limit) : m_limit(limit) {}

    /// Counts \p n more bytes. False, and refused from now on, when they go
    /// past the limit.
    bool Take(size_t n);
    /// A size the server announced for what follows (0 or less: unknown).
    /// False, and refused from now on, when it is past the limit.
    bool Announce(int64_t total);
    /// Whether the transfer that ended with \p rc was ended for the size of
    /// its reply: by this budget, or by libcurl refusing the Content-Length.
    bool EndedTransfer(CURLcode rc) const { return m_refused || rc == CURLE_FILESIZE_EXCEEDED; }
    bool IsRefused() const { return m_refused; }
    int64_t GetLimit() const { return m_limit; }
    /// The bytes counted so far.
    int64_t GetTaken() const { return m_taken; }

private:
    int64_t m_limit;
    int64_t m_taken = 0;
    bool m_refused = false;
};

/// A text that a transfer fills within a budget (CURLOPT_WRITEDATA or
/// CURLOPT_HEADERDATA of WriteBudgetedText).
struct BudgetedText {
    std::string* text = nullptr;   ///< null: the bytes are only counted
    ReplyBudget* budget = nullptr;
    bool outOfMemory = false;
};

/// CURLOPT_WRITEFUNCTION or CURLOPT_HEADERFUNCTION for a BudgetedText: the
/// bytes are appended as they are (NUL bytes included); a short count ends
/// the transfer past the budget or without memory.
size_t WriteBudgetedText(char* data, size_t size, size_t count, void* user);
/// CURLOPT_XFERINFOFUNCTION for a ReplyBudget: ends the transfer once the
/// size the server announced (libcurl's download total) is past it.
int CheckAnnouncedReplySize(void* budget, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal,
                            curl_off_t ulnow);
/// Lets the transfer of \p set refuse what \p budget cannot take before it
/// comes: libcurl's own refusal of a longer Content-Length, and
/// CheckAnnouncedReplySize as the progress function. The budget must live
/// until the transfer ended.
void RefuseAnnouncedPastBudget(CurlOptions& set, ReplyBudget& budget);

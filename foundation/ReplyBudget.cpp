/*
 * Counts received bytes against one limit and turns a refusal into what libcurl reads as an abort:
 * a short count from the write callback, non-zero from the progress callback. Both end up at the
 * same ReplyBudget, so a refusal by either stands.
 */
#include "foundation/ReplyBudget.h"

#include <new>

#include "foundation/CurlEngine.h"

bool ReplyBudget::Take(size_t n)
{
    if (m_refused)
        return false;
    // Comparing with the room left instead of adding first cannot overflow. With 10 of 16 taken, 6
    // more fit; 7 are refused and stay uncounted.
    if (static_cast<uint64_t>(n) > static_cast<uint64_t>(m_limit - m_taken)) {
        m_refused = true;
        return false;
    }
    m_taken += static_cast<int64_t>(n);
    return true;
}

bool ReplyBudget::Announce(int64_t total)
{
    if (total > m_limit)
        m_refused = true;
    return !m_refused;
}

size_t WriteBudgetedText(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<BudgetedText*>(user);
    const size_t n = size * count;
    if (!sink->budget->Take(n))
        return 0;
    if (!sink->text)
        return n;
    try {
        sink->text->append(data, n);
    } catch (const std::bad_alloc&) {
        sink->outOfMemory = true;
        return 0;
    }
    return n;
}

int CheckAnnouncedReplySize(void* budget, curl_off_t dltotal, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<ReplyBudget*>(budget)->Announce(dltotal) ? 0 : 1;
}

void RefuseAnnouncedPastBudget(CurlOptions& set, ReplyBudget& budget)
{
    set(CURLOPT_MAXFILESIZE_LARGE, budget.GetLimit());
    set(CURLOPT_NOPROGRESS, 0L);
    set(CURLOPT_XFERINFOFUNCTION, &CheckAnnouncedReplySize);
    set(CURLOPT_XFERINFODATA, &budget);
}

/*
 * Looks up members in parsed segments and segments in parsed messages, answering a miss with the
 * spare element or the absent segment. The element lookups share FindIndex, which relies on the
 * members of a group lying side by side in elements. A message has no segments until Alloc makes
 * them, and a further Alloc drops them.
 */
#include "fints/FinSegment.h"

#include <new>

int FinSegment::FindIndex(int position, int member) const
{
    if (member < 1 || position <= 0)
        return -1;
    for (int i = 0; i < used; ++i) {
        if (elements[i].position != position)
            continue;
        // Every member from the first to the asked one must share the position.
        const int want = i + member - 1;
        // With stored positions 2, 2, 3, member 2 of position 2 is index 1; member 3 would be
        // index 2, which belongs to position 3, so the result is -1.
        if (want >= used)
            return -1;
        for (int k = i + 1; k <= want; ++k)
            if (elements[k].position != position)
                return -1;
        return want;
    }
    return -1;
}

const FinElement& FinSegment::GetElement(int position, int member) const
{
    const int i = FindIndex(position, member);
    return i >= 0 ? elements[i] : spare;
}

FinElement& FinSegment::GetElementForWrite(int position, int member)
{
    const int i = FindIndex(position, member);
    // A write to a missing member lands in the spare, which later misses then read until Clear.
    return i >= 0 ? elements[i] : spare;
}

bool FinSegment::HasElement(int position, int member) const
{
    return FindIndex(position, member) >= 0;
}

void FinSegment::Clear()
{
    name.Empty();
    version = number = reference = 0;
    for (int i = 0; i < used; ++i)
        elements[i].Clear();
    used = 0;
    spare.Clear();
    spare.type = FIN_ABSENT;
}

FinMessage::FinMessage()
{
    absent.Clear();
}

FinMessage::~FinMessage() = default;

bool FinMessage::Alloc(int n)
{
    // The old segments go first, so both sets are never held at once, and count stays 0 until the
    // new ones are ready.
    segments.reset();
    count = 0;
    if (n <= 0)
        return true;
    try {
        segments = std::make_unique<FinSegment[]>(static_cast<size_t>(n));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int i = 0; i < n; ++i)
        segments[i].Clear();
    count = n;
    return true;
}

const FinSegment& FinMessage::GetSegment(int i) const
{
    return segments && i >= 0 && i < count ? segments[i] : absent;
}

FinSegment& FinMessage::GetSegmentForWrite(int i)
{
    return segments && i >= 0 && i < count ? segments[i] : absent;
}

int FinMessage::FindSegment(const char* name, int reference) const
{
    for (int i = 0; i < count; ++i) {
        const FinSegment& s = segments[i];
        if (s.name.CompareNoCase(name) == 0 && (reference < 0 || s.reference == reference))
            return i;
    }
    return -1;
}

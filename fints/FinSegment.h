#pragma once
// FinSegment and FinMessage: a parsed FinTS segment (header and up to 500
// data element members) and a parsed message (its segments). Lookups never
// fail: what is missing reads as the spare element or the absent segment,
// of kind Absent with an empty text and the decimal value 0.
#include <array>
#include <cstdint>
#include <memory>

#include "fints/FinElement.h"

class FinSegment {
public:
    static constexpr int kMaxElements = 500;

    /// Member \p member (from 1) of the data element at \p position; the
    /// spare when the group has no such member.
    const FinElement& GetElement(int position, int member = 1) const;
    /// GetElement to change; the spare when the group has no such member.
    FinElement& GetElementForWrite(int position, int member = 1);
    bool HasElement(int position, int member = 1) const;
    /// Shorthands for the text and the decimal value of a member.
    CString GetText(int position, int member = 1) const { return GetElement(position, member).GetString(); }
    int32_t GetInt(int position, int member = 1) const { return GetElement(position, member).GetInt(); }
    /// Name empty, numbers 0, every element cleared, the spare Absent.
    void Clear();
    /// Number of members stored by the reader.
    int GetUsed() const { return used; }

    CString name;             ///< segment id, e.g. "HIRMG"
    int32_t version = 0;
    int32_t number = 0;
    int32_t reference = 0;    ///< 0 when the header has none
    std::array<FinElement, kMaxElements> elements;
    FinElement spare;
    int used = 0;             ///< elements[0..used) are filled

private:
    int FindIndex(int position, int member) const;
};

class FinMessage {
public:
    FinMessage();
    ~FinMessage();
    FinMessage(const FinMessage&) = delete;
    FinMessage& operator=(const FinMessage&) = delete;

    /// Drops the segments and, for \p n > 0, makes \p n cleared ones. False
    /// when memory runs out; the message then has none.
    bool Alloc(int n);
    /// Segment \p i; the absent segment out of range.
    const FinSegment& GetSegment(int i) const;
    FinSegment& GetSegmentForWrite(int i);
    int GetCount() const { return count; }
    /// Index of the first segment named \p name (ignoring case) and, when
    /// \p reference >= 0, with that reference number; -1 when none.
    int FindSegment(const char* name, int reference = -1) const;
    /// FindSegment's segment, or the absent one.
    const FinSegment& Find(const char* name, int reference = -1) const { return GetSegment(FindSegment(name, reference)); }

    std::unique_ptr<FinSegment[]> segments;
    int count = 0;
    FinSegment absent;
};

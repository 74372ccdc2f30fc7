#pragma once
// FinMessageReader: turns the bytes of a FinTS message into segments. It is
// bound to one stream, or to the bytes of one, and owns nothing. Bound to
// bytes, it lends its segments' binary values those bytes instead of
// copying them: a statement of many megabytes is held once, in the reply.
//
// A segment is a header (id, number, version and an optional reference,
// separated by ":") followed by data elements separated by "+"; members of
// a group are separated by ":"; "'" ends a segment; "?" makes the next byte
// literal; "@n@" announces n bytes of binary data.
#include <cstddef>
#include <string>
#include <string_view>

#include "fints/FinSegment.h"

class FinStream;

class FinMessageReader {
public:
    /// Binds the reader to \p stream and rewinds it. Binary values are
    /// copied into their elements.
    explicit FinMessageReader(FinStream& stream);
    /// A reader of \p bytes whose binary values are borrowed from them
    /// (FinElement::BorrowBinary): they must outlive every use of the
    /// segments read and stay unchanged.
    explicit FinMessageReader(std::string_view bytes);

    /// Parses the next segment into \p segment. False at the end of the
    /// message and for a malformed segment.
    bool ReadSegment(FinSegment& segment);
    /// The most segments a message may hold. A bank's largest, its
    /// parameter data, has a few hundred; each segment takes the room of
    /// FinSegment::kMaxElements members (some 56 KB), so that a reply of
    /// tens of thousands of tiny segments would take gigabytes.
    static constexpr int kMaxSegmente = 2000;

    /// The number of segments that parse from the start, counted up to
    /// kMaxSegmente + 1; the stream is rewound before and after.
    int CountSegments();
    /// Counts, allocates and parses the segments into \p message, stopping
    /// at the first that fails. False when the message holds more than
    /// kMaxSegmente segments or the allocation fails.
    bool ReadMessage(FinMessage& message);

private:
    /// ReadSegment from m_pos on.
    bool ReadNext(FinSegment& segment);
    /// The next byte (0..255), or -1 at the end.
    int ReadByte() { return m_pos < m_bytes.size() ? static_cast<unsigned char>(m_bytes[m_pos++]) : -1; }
    /// Reads up to one of the bytes in \p stops into \p out; the stop byte
    /// (consumed) or -1 at the end.
    int ReadUntil(const char* stops, std::string& out);

    FinStream* m_stream = nullptr;   // null: the binary values are borrowed
    std::string_view m_bytes;        // what is read (the stream's bytes)
    size_t m_pos = 0;                // where (the stream's position while a segment is read)
    bool m_counting = false;   // CountSegments: binary data is passed over
};

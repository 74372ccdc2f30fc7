#pragma once
// FinMessageReader: turns the bytes of a FinTS message into segments. It is
// bound to one stream and owns nothing.
//
// A segment is a header (id, number, version and an optional reference,
// separated by ":") followed by data elements separated by "+"; members of
// a group are separated by ":"; "'" ends a segment; "?" makes the next byte
// literal; "@n@" announces n bytes of binary data.
#include "fints/FinSegment.h"

class FinStream;

class FinMessageReader {
public:
    /// Binds the reader to \p stream and rewinds it.
    explicit FinMessageReader(FinStream& stream);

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
    FinStream& m_stream;
    bool m_counting = false;   // CountSegments: binary data is passed over
};

/*
 * Splits a FinTS message into segments and their data elements, unescaping text and taking out
 * binary data. ReadNext parses on a byte view and a position; ReadSegment wraps it and, for a
 * reader bound to a stream, fetches the position from the stream and puts it back afterwards.
 * ReadMessage goes through the bytes twice: CountSegments finds how many segments to allocate,
 * then a second pass fills them.
 */
#include "fints/FinMessageReader.h"

#include <climits>
#include <memory>

#include "fints/FinStream.h"

namespace {

// The value of the leading decimal digits; 0 when there are none.
int32_t LeadingDigits(const std::string& text)
{
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
        // Checked after every digit, so the 64-bit value cannot overflow. Larger numbers end at
        // INT_MAX, and "12a3" gives 12.
        if (value > INT_MAX)
            return INT_MAX;
    }
    return static_cast<int32_t>(value);
}

} // namespace

FinMessageReader::FinMessageReader(FinStream& stream) : m_stream(&stream), m_bytes(stream.Bytes())
{
    m_stream->SeekToBegin();
}

// Without a stream, binary elements borrow from these bytes, which must therefore outlive the
// segments read.
FinMessageReader::FinMessageReader(std::string_view bytes) : m_bytes(bytes) {}

// Returns the stop character, which is consumed but not stored, or -1 at the end of the bytes,
// with the rest left in the output text.
int FinMessageReader::ReadUntil(const char* stops, std::string& out)
{
    out.clear();
    for (int c = ReadByte(); c >= 0; c = ReadByte()) {
        for (const char* s = stops; *s; ++s)
            if (c == static_cast<unsigned char>(*s))
                return c;
        out += static_cast<char>(c);
    }
    return -1;
}

bool FinMessageReader::ReadSegment(FinSegment& segment)
{
    if (!m_stream)
        return ReadNext(segment);
    // Bound to a stream: from where it stands, leaving it behind the segment.
    m_bytes = m_stream->Bytes();
    m_pos = size_t(m_stream->GetPosition());
    const bool read = ReadNext(segment);
    // Also done after a failed read, so the stream then stands where parsing stopped.
    m_stream->Seek(int(m_pos));
    return read;
}

bool FinMessageReader::ReadNext(FinSegment& segment)
{
    segment.Clear();
    std::string part;
    // Header: id, number, version and an optional reference.
    if (ReadUntil(":", part) < 0)
        return false;
    segment.name = CString(part);
    if (ReadUntil(":", part) < 0 || part.empty())
        return false;
    segment.number = LeadingDigits(part);
    // A segment without data elements ends right after its header.
    const int versionEnd = ReadUntil("+:'", part);
    if (part.empty())
        return false;
    segment.version = LeadingDigits(part);
    if (versionEnd == '\'')
        return true;
    if (versionEnd == ':') {
        const int referenceEnd = ReadUntil("+'", part);
        if (referenceEnd < 0)
            return false;
        segment.reference = LeadingDigits(part);
        if (referenceEnd == '\'')
            return true;
    }

    // Data elements.
    int position = 2;
    // Positions count the elements between plus signs, with the header as 1, while i counts stored
    // members: +a:b+c' gives a and b position 2 and c position 3, in slots 0 to 2.
    int i = 0;
    std::string pending;
    auto store = [&](int pos) {
        FinElement& e = segment.elements[i];
        e.type = FIN_TEXT;
        e.text = CString(pending);
        e.position = pos;
        segment.used = ++i;
        pending.clear();
    };
    for (;;) {
        const int c = ReadByte();
        if (c < 0)
            return true;  // an unfinished element is dropped
        if (i >= FinSegment::kMaxElements) {
            // Members beyond the last slot are skipped up to the segment end.
            for (int s = c; s >= 0; s = ReadByte())
                if (s == '\'')
                    return true;
            return false;
        }
        switch (c) {
        case '?': {
            // The byte after ? is taken literally, so ?+ yields a plus sign instead of ending the
            // element.
            const int next = ReadByte();
            if (next < 0)
                return false;
            pending += static_cast<char>(next);
            break;
        }
        case '+':
            store(position++);
            break;
        case ':':
            store(position);
            break;
        case '\'':
            store(position);
            return true;
        case '@': {
            std::string lengthText;
            if (ReadUntil("@", lengthText) < 0)
                return false;
            const int32_t n = LeadingDigits(lengthText);
            // A length beyond the bytes left is a damaged message, not data.
            if (n <= 0 || size_t(n) > m_bytes.size() - m_pos)
                return false;
            FinElement& e = segment.elements[i];
            if (m_counting) {
                // Only counted: the bytes are passed over, not copied.
                e.type = FIN_BINARY;
            } else if (!m_stream) {
                e.BorrowBinary(m_bytes.substr(m_pos, size_t(n)));
            } else {
                // Parsing moves m_pos alone, so the stream has to be brought up to it before the
                // data is read from there.
                m_stream->Seek(int(m_pos));
                if (!e.ReadBinary(*m_stream, n))
                    return false;
            }
            m_pos += size_t(n);
            e.position = position;
            segment.used = ++i;
            pending.clear();
            // The separator behind the data is consumed here, since the outer loop would store an
            // empty text element for it.
            for (int s = ReadByte();; s = ReadByte()) {
                if (s < 0 || s == ':')
                    break;
                if (s == '+') {
                    ++position;
                    break;
                }
                if (s == '\'')
                    return true;
            }
            break;
        }
        default:
            pending += static_cast<char>(c);
            break;
        }
    }
}

int FinMessageReader::CountSegments()
{
    m_pos = 0;
    if (m_stream)
        m_stream->SeekToBegin();
    auto scratch = std::make_unique<FinSegment>();
    int n = 0;
    m_counting = true;
    // The count can pass the limit by one: kMaxSegmente + 1 tells ReadMessage that there are too
    // many segments.
    while (n <= kMaxSegmente && ReadSegment(*scratch))
        ++n;
    m_counting = false;
    m_pos = 0;
    if (m_stream)
        m_stream->SeekToBegin();
    return n;
}

bool FinMessageReader::ReadMessage(FinMessage& message)
{
    const int n = CountSegments();
    if (n > kMaxSegmente || !message.Alloc(n))
        return false;
    for (int i = 0; i < n; ++i)
        if (!ReadSegment(message.GetSegmentForWrite(i)))
            break;
    return true;
}

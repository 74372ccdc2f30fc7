#pragma once
// CByteBuffer: a plain owned block of bytes with a length and a capacity.
#include <cstdint>
#include <vector>

class CByteBuffer {
public:
    const uint8_t* GetData() const { return m_bytes.data(); }
    uint8_t* GetData() { return m_bytes.data(); }
    int32_t GetLength() const { return m_length; }
    int32_t GetCapacity() const { return int32_t(m_bytes.size()); }

    /// Decodes standard base64 (line breaks and blanks between groups are
    /// allowed). An empty text zeroes the bytes and gives length 0. False
    /// when the text is not base64 or memory runs out; the length is then 0.
    bool DecodeBase64(const char* text);

private:
    std::vector<uint8_t> m_bytes;
    int32_t m_length = 0;
};

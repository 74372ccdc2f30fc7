/*
 * Decodes base64 strictly into a block that grows when needed and is not shrunk here, so the
 * length is kept apart from the capacity.
 */
#include "foundation/ByteBuffer.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <new>

bool CByteBuffer::DecodeBase64(const char* text)
{
    m_length = 0;
    std::fill(m_bytes.begin(), m_bytes.end(), uint8_t(0));
    if (!text || !*text)
        return true;
    try {
        QByteArray input;
        for (const char* p = text; *p; ++p)
            if (*p != '\r' && *p != '\n' && *p != ' ' && *p != '\t')
                input.append(*p);
        const auto result = QByteArray::fromBase64Encoding(input, QByteArray::AbortOnBase64DecodingErrors);
        if (!result)
            return false;
        // Decoded bytes are fewer than the characters of the text, so they fit with at least one
        // zero after them: "TWFu" asks for 5 and fills 3.
        const size_t need = std::strlen(text) + 1;
        if (m_bytes.size() < need)
            m_bytes.resize(need);
        std::fill(m_bytes.begin(), m_bytes.end(), uint8_t(0));
        std::memcpy(m_bytes.data(), result.decoded.constData(), size_t(result.decoded.size()));
        m_length = int32_t(result.decoded.size());
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

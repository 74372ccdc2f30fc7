#pragma once
// FinStream: the in-memory byte stream of the FinTS layer. Messages are
// written into one, replies are read from one; the bytes are taken as they
// are (zero bytes included) and no character set is converted.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/CString.h"

class FinStream {
public:
    FinStream() = default;
    explicit FinStream(std::string bytes) : m_bytes(std::move(bytes)) {}

    int GetLength() const { return static_cast<int>(m_bytes.size()); }
    int GetPosition() const { return m_pos; }
    /// Bytes from the position to the end.
    int GetRemaining() const { return GetLength() - m_pos; }
    void SeekToBegin() { m_pos = 0; }
    void SeekToEnd() { m_pos = GetLength(); }
    /// Moves to \p pos, held to 0..length.
    void Seek(int pos);

    /// The next byte (0..255), or -1 at the end.
    int ReadByte()
    {
        return m_pos < GetLength() ? static_cast<unsigned char>(m_bytes[m_pos++]) : -1;
    }
    /// Up to \p count bytes into \p out; the number read.
    int Read(void* out, int count);
    /// Up to \p count bytes appended to \p out; the number read.
    int ReadAppend(std::string& out, int count);

    /// Writes at the position, overwriting and growing as needed.
    void Write(const void* bytes, int count);
    void Write(const CString& text) { Write(text.GetString(), text.GetLength()); }
    void Write(const std::string& bytes) { Write(bytes.data(), static_cast<int>(bytes.size())); }
    /// Length 0 and position 0; the room stays for the next content.
    void Truncate() { m_bytes.clear(); m_pos = 0; }
    /// Room for \p bytes in all (just that much when there is less), so
    /// that writing up to them does not move the content. Throws
    /// std::bad_alloc when memory runs out.
    void Reserve(size_t bytes);
    /// Length 0 and position 0, and the room given back.
    void Free();
    /// Replaces the whole content; the position goes to the start.
    void Assign(std::string bytes) { m_bytes = std::move(bytes); m_pos = 0; }

    const std::string& Bytes() const { return m_bytes; }
    /// The bytes, taken out: the stream is left empty.
    std::string Take()
    {
        m_pos = 0;
        return std::move(m_bytes);
    }
    /// All bytes as a text, zero bytes included.
    CString ToText() const { return CString(m_bytes); }

private:
    std::string m_bytes;
    int m_pos = 0;
};

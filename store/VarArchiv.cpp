/*
 * Moves the fields of a record between memory and a byte buffer, with one cursor, m_count, serving
 * both directions. Storing starts with BeginStore, runs the exchange calls and ends in PackBlocks;
 * reading starts with UnpackBlocks or SetReadBytes and repeats the same calls in the same order.
 * Items are tested against the capacity before the cursor moves, and reads beyond m_valid deliver
 * zeros. Numbers are laid out byte by byte, low byte first, so the format does not depend on the
 * machine.
 */
#include "store/VarArchiv.h"

#include <algorithm>

#include "foundation/Datum.h"
#include "foundation/DatumZeit.h"
#include "foundation/Scramble.h"
#include "foundation/Uhrzeit.h"

void CVarArchiv::BeginStore(uint32_t textLimit, bool cutFields)
{
    m_storing = true;
    m_count = 0;
    m_valid = 0;
    // UnpackBlocks may have left this pointing into the caller's block.
    m_src = m_buf;
    m_overflowed = false;
    m_damaged = false;
    m_cutTexts = 0;
    m_textLimit = textLimit;
    m_cutFields = cutFields;
}

void CVarArchiv::ReadRaw(void* out, uint32_t size)
{
    auto* dst = static_cast<uint8_t*>(out);
    // The cursor may already be past m_valid, where the unsigned subtraction would wrap. With 10
    // valid bytes and the cursor at 8, reading 4 copies 2, zeroes 2 and moves to 12.
    const uint32_t avail = m_count < m_valid ? std::min(size, m_valid - m_count) : 0;
    if (avail > 0)
        std::memcpy(dst, m_src + m_count, avail);
    if (avail < size)
        std::memset(dst + avail, 0, size - avail);
    m_count += size;
}

void CVarArchiv::ExchangeBytes(void* bytes, uint32_t count)
{
    if (!Room(count))
        return;
    if (m_storing) {
        std::memcpy(m_buf + m_count, bytes, count);
        m_count += count;
    } else {
        ReadRaw(bytes, count);
    }
}

void CVarArchiv::ExchangeIntSlow(uint32_t& v)
{
    if (!Room(4))
        return;
    uint8_t b[4];
    if (m_storing) {
        b[0] = static_cast<uint8_t>(v);
        b[1] = static_cast<uint8_t>(v >> 8);
        b[2] = static_cast<uint8_t>(v >> 16);
        b[3] = static_cast<uint8_t>(v >> 24);
        std::memcpy(m_buf + m_count, b, 4);
        m_count += 4;
        return;
    }
    ReadRaw(b, 4);
    v = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
        static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
}

void CVarArchiv::ExchangeFlags8(int* f0, int* f1, int* f2, int* f3, int* f4, int* f5, int* f6, int* f7)
{
    int* flags[8] = {f0, f1, f2, f3, f4, f5, f6, f7};
    if (!Room(1))
        return;
    uint8_t b = 0;
    if (m_storing) {
        // Any nonzero value sets its bit, so a stored 5 reads back as 1. With only f0 and f2 set
        // the byte is 1 + 4 = 5.
        for (int i = 0; i < 8; ++i)
            if (flags[i] && *flags[i] != 0)
                b |= static_cast<uint8_t>(1u << i);
        m_buf[m_count++] = b;
        return;
    }
    if (m_count < m_valid)
        b = m_src[m_count++];
    else
        ReadRaw(&b, 1);
    for (int i = 0; i < 8; ++i)
        if (flags[i])
            *flags[i] = (b >> i) & 1;
}

void CVarArchiv::ExchangeFlags2(int* f0, int* f1)
{
    ExchangeFlags8(f0, f1);
}

void CVarArchiv::ExchangeFlags16(int* flags)
{
    if (!Room(2))
        return;
    uint8_t b[2] = {0, 0};
    if (m_storing) {
        // Flag 9 lands in byte 1, bit 1.
        for (int i = 0; i < 16; ++i)
            if (flags[i] != 0)
                b[i / 8] |= static_cast<uint8_t>(1u << (i % 8));
        std::memcpy(m_buf + m_count, b, 2);
        m_count += 2;
        return;
    }
    ReadRaw(b, 2);
    for (int i = 0; i < 16; ++i)
        flags[i] = (b[i / 8] >> (i % 8)) & 1;
}

void CVarArchiv::ExchangeStringSlow(CString& s)
{
    if (m_storing) {
        // Measured up to the first zero byte, because a zero ends the text in the format.
        uint32_t len = static_cast<uint32_t>(std::strlen(s.GetString()));
        if (len > m_textLimit) {
            len = m_textLimit;
            ++m_cutTexts;
            if (m_cutFields)
                s.Truncate(static_cast<int>(len));
        }
        if (!Room(len + 1))
            return;
        std::memcpy(m_buf + m_count, s.GetString(), len);
        m_buf[m_count + len] = 0;
        m_count += len + 1;
        return;
    }
    if (AtEnd())
        return;
    // Bytes past the valid part are zeros, so the text ends there at the latest.
    const uint32_t end = std::max(m_count, m_valid);
    // Reached in read mode when no terminator lies in the valid bytes. The text then takes all
    // that is left, or is empty if the cursor is past them.
    const uint8_t* start = m_src + m_count;
    const void* nul = m_count < end ? std::memchr(start, 0, end - m_count) : nullptr;
    const uint32_t len = nul ? static_cast<uint32_t>(static_cast<const uint8_t*>(nul) - start)
                             : (m_count < m_valid ? m_valid - m_count : 0);
    // Copied into the field's own buffer, which a reused record keeps.
    std::memcpy(s.GetBufferSetLength(static_cast<int>(len)), start, len);
    // The terminator is counted even when it was missing; the clamp keeps the cursor from passing
    // the capacity.
    m_count = std::min(m_count + len + 1, kCapacity);
}

void CVarArchiv::ExchangeOptionText(CString& s)
{
    if (m_storing) {
        CString scrambled = ScrambleOptionValue(s, 1);
        ExchangeString(scrambled);
        return;
    }
    CString stored;
    // Even an empty text moves the cursor by one byte, so an unchanged cursor means the read was
    // skipped and the field must keep its value.
    const uint32_t before = m_count;
    ExchangeString(stored);
    if (m_count != before)
        s = ScrambleOptionValue(stored, 0);
}

void CVarArchiv::ExchangeScrambledString(CString& s)
{
    if (m_storing) {
        CString scrambled = ScrambleText(s, 0);
        ExchangeString(scrambled);
        return;
    }
    CString stored;
    const uint32_t before = m_count;
    ExchangeString(stored);
    if (m_count != before)
        UnscrambleTextFast(stored, s);
}

void CVarArchiv::ExchangeStringVector(std::vector<CString>& v)
{
    // Starting from 0 when reading means that a skipped count gives an empty vector.
    int32_t count = m_storing ? static_cast<int32_t>(v.size()) : 0;
    ExchangeInt(count);
    if (m_storing) {
        for (CString& s : v)
            ExchangeString(s);
        return;
    }
    v.clear();
    // Every text takes at least one byte.
    if (!TakeCount(count, 1))
        return;
    v.reserve(static_cast<uint32_t>(count));
    // TakeCount has bounded the count by the bytes left, which also limits the reserve. If longer
    // texts use those bytes up early, the remaining elements read as empty.
    for (int32_t i = 0; i < count && !AtEnd(); ++i) {
        CString s;
        ExchangeString(s);
        v.push_back(std::move(s));
    }
}

void CVarArchiv::ExchangeUhrzeit(CUhrzeit& t)
{
    if (!Room(2))
        return;
    uint8_t b[2];
    if (m_storing) {
        // 0xFF marks no time, and the int8_t cast below turns it into -1 on reading. Missing bytes
        // arrive as 0, not as this mark.
        b[0] = t.IsSet() ? static_cast<uint8_t>(t.GetHour()) : 0xFF;
        b[1] = t.IsSet() ? static_cast<uint8_t>(t.GetMinute()) : 0;
        std::memcpy(m_buf + m_count, b, 2);
        m_count += 2;
        return;
    }
    ReadRaw(b, 2);
    t.Set(static_cast<int8_t>(b[0]), b[1]);  // refused values leave the field alone
}

void CVarArchiv::ExchangeDatumZeit(CDatumZeit& dt)
{
    uint32_t date = 0, time = 0;
    if (m_storing && !dt.IsEmpty()) {
        date = dt.ToPackedDate();
        time = dt.ToPackedTime();
    }
    // An empty value is stored as the two zeros set above, which keeps the item at eight bytes.
    ExchangeInt(date);
    ExchangeInt(time);
    dt.FromPacked(date, time);
}

int CVarArchiv::PackBlocks(uint8_t* out) const
{
    const int n = GetPackedBlockCount();
    // The caller provides n * 256 bytes. Clearing them leaves zeros behind the last payload: 500
    // bytes make 3 blocks holding 248, 248 and 4.
    std::memset(out, 0, static_cast<size_t>(n) * kBlockSize);
    for (int i = 0; i < n; ++i) {
        uint8_t* block = out + static_cast<size_t>(i) * kBlockSize;
        block[1] = static_cast<uint8_t>(i);
        block[2] = static_cast<uint8_t>(n);
        const uint32_t from = static_cast<uint32_t>(i) * kPayload;
        std::memcpy(block + kBlockHeader, m_buf + from, std::min<uint32_t>(kPayload, m_count - from));
    }
    return n;
}

void CVarArchiv::UnpackBlocks(const uint8_t* blocks, int n)
{
    m_storing = false;
    m_damaged = false;
    m_count = 0;
    m_valid = 0;
    m_src = m_buf;
    if (n == 1) {
        m_src = blocks + kBlockHeader;
        // The blocks carry no byte length, so the whole payload counts as valid, including the
        // zero padding.
        m_valid = kPayload;
        return;
    }
    // Payloads are joined in the order they lie; the index in byte 1 is not consulted. For 242
    // blocks the last one gives only 60000 - 241 * 248 = 232 bytes.
    for (int i = 0; i < n && m_valid < kCapacity; ++i) {
        const uint32_t take = std::min<uint32_t>(kPayload, kCapacity - m_valid);
        std::memcpy(m_buf + m_valid, blocks + static_cast<size_t>(i) * kBlockSize + kBlockHeader, take);
        m_valid += take;
    }
}

void CVarArchiv::SetReadBytes(const uint8_t* bytes, uint32_t count)
{
    m_storing = false;
    m_damaged = false;
    m_src = m_buf;
    m_count = 0;
    // Bytes beyond the capacity are ignored. The rest is copied, so the caller's buffer need not
    // outlive the call.
    m_valid = std::min(count, kCapacity);
    if (m_valid > 0)
        std::memcpy(m_buf, bytes, m_valid);
}

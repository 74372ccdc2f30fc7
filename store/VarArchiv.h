#pragma once
// The serialisation buffer of one record. A record's Serialize calls the
// exchange operations for its fields in a fixed order; in store mode they
// write the fields, in read mode the same calls read them back. Nothing in
// the bytes names a field: the order is the format.
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/Datum.h"
#include "platform/CString.h"

class CUhrzeit;
class CDatumZeit;

class CVarArchiv {
public:
    static constexpr uint32_t kCapacity = 60000;    // largest serialised record
    static constexpr int kBlockSize = 256;
    static constexpr int kBlockHeader = 8;
    static constexpr int kPayload = kBlockSize - kBlockHeader;  // 248
    static constexpr int kMaxBlocks = (kCapacity + kPayload - 1) / kPayload;  // 242

    /// An empty archive in store mode (\p storing) or read mode. A read-mode
    /// archive without bytes reads zeros.
    explicit CVarArchiv(bool storing) : m_storing(storing) {}
    CVarArchiv(const CVarArchiv&) = delete;
    CVarArchiv& operator=(const CVarArchiv&) = delete;

    bool IsStoring() const { return m_storing; }

    /// Empties the archive and puts it in store mode. Texts longer than
    /// \p textLimit bytes are then stored cut to it; with \p cutFields the
    /// field itself is cut too, so that it holds what was stored.
    void BeginStore(uint32_t textLimit = kCapacity, bool cutFields = false);
    /// Store mode: whether an item was skipped because it would have passed
    /// the capacity (the bytes then lack it and every later field shifts).
    bool HasOverflowed() const { return m_overflowed; }
    /// Read mode: whether an element count could not lie in the bytes left
    /// (the record is damaged; reading stopped there).
    bool IsDamaged() const { return m_damaged; }
    /// Store mode: texts cut to the text limit so far.
    int GetCutTexts() const { return m_cutTexts; }
    uint32_t GetTextLimit() const { return m_textLimit; }
    /// Store mode: bytes written so far; read mode: bytes consumed so far.
    uint32_t GetByteCount() const { return m_count; }
    /// The bytes: written ones in store mode, the ones being read in read mode.
    const uint8_t* GetData() const { return m_storing ? m_buf : m_src; }

    // --- exchange operations -------------------------------------------
    // Each one is skipped in both modes when the item would pass the
    // capacity: nothing written, the field keeps its value.
    void ExchangeInt(int32_t& v)
    {
        uint32_t u = static_cast<uint32_t>(v);
        ExchangeInt(u);
        v = static_cast<int32_t>(u);
    }
    void ExchangeInt(uint32_t& v)
    {
        // Inline for the usual case: a read whose bytes are all there.
        if (!m_storing && m_count + 4 <= m_valid) {
            const uint8_t* p = m_src + m_count;
            v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
            m_count += 4;
            return;
        }
        ExchangeIntSlow(v);
    }
    /// Up to eight truth values into one byte, value i in bit i; a null
    /// pointer leaves its bit 0 when storing and its value alone when reading.
    void ExchangeFlags8(int* f0, int* f1 = nullptr, int* f2 = nullptr, int* f3 = nullptr,
                        int* f4 = nullptr, int* f5 = nullptr, int* f6 = nullptr, int* f7 = nullptr);
    void ExchangeFlags2(int* f0, int* f1 = nullptr);
    /// Sixteen truth values \p flags[0..15] as a little-endian 16-bit number.
    void ExchangeFlags16(int* flags);
    /// The text's bytes and one zero byte.
    void ExchangeString(CString& s)
    {
        // Inline for the usual read: the zero byte lies in the data.
        if (!m_storing && m_count < m_valid) {
            const uint8_t* start = m_src + m_count;
            const void* nul = std::memchr(start, 0, m_valid - m_count);
            if (nul) {
                const uint32_t len = static_cast<uint32_t>(static_cast<const uint8_t*>(nul) - start);
                std::memcpy(s.GetBufferSetLength(static_cast<int>(len)), start, len);
                m_count += len + 1;
                return;
            }
        }
        ExchangeStringSlow(s);
    }
    /// A text stored through the option-value scrambler (the field itself is
    /// unchanged when storing; it reads back in lower case).
    void ExchangeOptionText(CString& s);
    /// A text stored through the text scrambler with a random offset.
    void ExchangeScrambledString(CString& s);
    void ExchangeStringVector(std::vector<CString>& v);

    /// Count, then each element as a text. Works with any array that has
    /// GetSize, GetAt, Add and RemoveAll.
    template <typename Array>
    void ExchangeStringArray(Array& a)
    {
        int32_t count = m_storing ? static_cast<int32_t>(a.GetSize()) : 0;
        ExchangeInt(count);
        if (m_storing) {
            for (int i = 0; i < count; ++i) {
                CString s(a.GetAt(i));
                ExchangeString(s);
            }
            return;
        }
        a.RemoveAll();
        if (!TakeCount(count, 1))
            return;
        for (int32_t i = 0; i < count && !AtEnd(); ++i) {
            CString s;
            ExchangeString(s);
            a.Add(s);
        }
    }

    /// Count, then each element as a 32-bit number.
    template <typename Array>
    void ExchangeDWordArray(Array& a)
    {
        int32_t count = m_storing ? static_cast<int32_t>(a.GetSize()) : 0;
        ExchangeInt(count);
        if (m_storing) {
            for (int i = 0; i < count; ++i) {
                uint32_t v = static_cast<uint32_t>(a.GetAt(i));
                ExchangeInt(v);
            }
            return;
        }
        a.RemoveAll();
        if (!TakeCount(count, 4))
            return;
        for (int32_t i = 0; i < count && !AtEnd(); ++i) {
            uint32_t v = 0;
            ExchangeInt(v);
            a.Add(v);
        }
    }

    /// day + month × 256 + year × 65536, 0 for no date. Reading accepts day
    /// 1..32, month 1..12 and year 1..2999 and gives no date otherwise.
    void ExchangeDatum(CDatum& d)
    {
        uint32_t v = m_storing ? d.ToPacked() : 0;
        const uint32_t before = m_count;
        ExchangeInt(v);
        if (m_storing || m_count == before)
            return;
        const int day = static_cast<int>(v & 0xFF), month = static_cast<int>((v >> 8) & 0xFF);
        const int year = static_cast<int>(v >> 16);
        // A plausibility test only: day 32 passes.
        if (day >= 1 && day <= 32 && month >= 1 && month <= 12 && year >= 1 && year <= 2999)
            d = CDatum(day, month, year);
        else
            d.Clear();
    }
    /// Two bytes: the hour (255 for no time) and the minute. Reading keeps
    /// the field's value when the bytes are no valid time.
    void ExchangeUhrzeit(CUhrzeit& t);
    /// The packed date and the packed time of day as two numbers, both 0
    /// for an empty date. In both modes the value is set from them again.
    void ExchangeDatumZeit(CDatumZeit& dt);

    /// Raw bytes (no length prefix, no terminator).
    void ExchangeBytes(void* bytes, uint32_t count);

    // --- blocks -----------------------------------------------------------
    /// Blocks needed for the bytes written: ceil(bytes / 248); 0 when empty.
    int GetPackedBlockCount() const { return static_cast<int>((m_count + kPayload - 1) / kPayload); }
    /// Cuts the bytes into GetPackedBlockCount() blocks of 256 bytes at
    /// \p out (zeroed first). Block i gets its index at byte 1 and the run
    /// length at byte 2; status, type code and id are left to the caller.
    /// Returns the block count.
    int PackBlocks(uint8_t* out) const;
    /// Empties the archive and joins the payloads of \p n blocks into it (at
    /// most the capacity); the archive is then in read mode at its start.
    /// The payload of a single block is read where it lies, so \p blocks
    /// must outlive the reading.
    void UnpackBlocks(const uint8_t* blocks, int n);
    /// Puts \p count raw serialised bytes into the archive for reading.
    void SetReadBytes(const uint8_t* bytes, uint32_t count);

private:
    bool Fits(uint32_t size) const { return m_count + size <= kCapacity; }
    // Fits, noting an item that does not in store mode.
    bool Room(uint32_t size)
    {
        if (Fits(size))
            return true;
        m_overflowed = m_overflowed || m_storing;
        return false;
    }
    bool AtEnd() const { return m_count >= kCapacity; }
    // Read mode: whether \p count elements of at least \p minSize bytes each
    // can lie in the bytes left. A count that cannot is damage: the archive
    // is marked damaged and ends, so that no later item is read.
    bool TakeCount(int32_t count, uint32_t minSize)
    {
        const uint32_t left = m_valid > m_count ? m_valid - m_count : 0;
        if (count >= 0 && static_cast<uint32_t>(count) <= left / minSize)
            return true;
        m_damaged = true;
        m_count = kCapacity;
        return false;
    }
    // Read-mode copy of bytes from the cursor; bytes beyond the valid part
    // read as zeros, as if the whole buffer had been cleared.
    void ReadRaw(void* out, uint32_t size);
    void ExchangeIntSlow(uint32_t& v);
    void ExchangeStringSlow(CString& s);

    bool m_storing;
    bool m_overflowed = false;
    bool m_damaged = false;
    bool m_cutFields = false;
    int m_cutTexts = 0;
    uint32_t m_textLimit = kCapacity;
    uint32_t m_count = 0;
    uint32_t m_valid = 0;  // read mode: bytes at m_src that hold data
    const uint8_t* m_src = m_buf;  // read mode: the bytes being read
    uint8_t m_buf[kCapacity];  // only [0, m_count) or [0, m_valid) is ever read
};

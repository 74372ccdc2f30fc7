/*
 * Checks the byte format of the archive and how it behaves at its limits. A write-mode archive
 * appends each exchanged field to a buffer of kCapacity bytes, and a read-mode archive filled from
 * given bytes or from blocks runs the same exchange calls in the same order to get the fields
 * back. Both move one cursor, which GetByteCount reports, so most checks compare either the bytes
 * or that position. A field that does not fit, a damaged count and an implausible date or time
 * each have their own outcome.
 */
#include "store/VarArchiv.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Arrays.h"

namespace {

std::vector<uint8_t> Bytes(const CVarArchiv& ar)
{
    // The count is the cursor position, so this gives the whole content for an archive that was
    // written to. On a reader it would give only the part consumed so far.
    return std::vector<uint8_t>(ar.GetData(), ar.GetData() + ar.GetByteCount());
}

// Reads \p bytes back through a read-mode archive.
std::unique_ptr<CVarArchiv> Reader(const std::vector<uint8_t>& bytes)
{
    auto ar = std::make_unique<CVarArchiv>(false);
    ar->SetReadBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return ar;
}

} // namespace

TEST(VarArchiv, FieldBytesAreLittleEndianAndRoundTrip)
{
    int32_t neg = -2;
    uint32_t big = 0x01020304;
    CString empty;
    // A flag is stored as set or not set, so the 7 in f2 comes back as 1. Bits 0, 2 and 7 make 1 +
    // 4 + 128 = 0x85; the null pointers in between still keep their bit positions.
    int f0 = 1, f1 = 0, f2 = 7, f7 = 1;
    int flags16[16] = {};
    flags16[0] = 1;
    // Flag 9 is bit 1 of the second byte, which gives the 0x02 at the end of the expected bytes.
    flags16[9] = 1;
    const std::vector<uint8_t> want = {0xFE, 0xFF, 0xFF, 0xFF, 0x04, 0x03, 0x02, 0x01,
                                       'M', 'i', 'e', 't', 'e', ' ', 'M', 0xE4, 'r', 'z', 0,
                                       0,            // the empty text is one zero byte
                                       0x85,         // bits 0, 2 and 7
                                       0x01, 0x02};  // values 0 and 9
    // Giving the character by its number puts the single byte 0xE4 in the text whatever the
    // encoding of the source file.
    const CString latin1 = CString("Miete M") + static_cast<char>(0xE4) + "rz";
    CString text = latin1;
    auto ar = std::make_unique<CVarArchiv>(true);
    ar->ExchangeInt(neg);
    ar->ExchangeInt(big);
    ar->ExchangeString(text);
    ar->ExchangeString(empty);
    ar->ExchangeFlags8(&f0, &f1, &f2, nullptr, nullptr, nullptr, nullptr, &f7);
    ar->ExchangeFlags16(flags16);
    EXPECT_EQ(Bytes(*ar), want);

    auto in = Reader(want);
    int32_t n1 = 0;
    uint32_t n2 = 0;
    CString t1("old"), t2("old");
    // The fives differ from both flag results, so a write to an omitted position would show.
    int g[8] = {5, 5, 5, 5, 5, 5, 5, 5};
    int h[16] = {};
    in->ExchangeInt(n1);
    in->ExchangeInt(n2);
    in->ExchangeString(t1);
    in->ExchangeString(t2);
    in->ExchangeFlags8(&g[0], &g[1], &g[2], nullptr, nullptr, nullptr, nullptr, &g[7]);
    in->ExchangeFlags16(h);
    EXPECT_EQ(n1, -2);
    EXPECT_EQ(n2, 0x01020304u);
    EXPECT_EQ(t1, latin1);
    EXPECT_EQ(t2, "");
    EXPECT_EQ((std::vector<int>(g, g + 8)), (std::vector<int>{1, 0, 1, 5, 5, 5, 5, 1}));  // omitted ones untouched
    EXPECT_EQ(h[0], 1);
    EXPECT_EQ(h[9], 1);
    EXPECT_EQ(in->GetByteCount(), want.size());
}

TEST(VarArchiv, ArraysRoundTripAndDamagedCountsStopAtTheEnd)
{
    auto ar = std::make_unique<CVarArchiv>(true);
    CStringArray names;
    names.Add("a");
    names.Add("");
    names.Add("Konto");
    CDWordArray nums;
    nums.Add(7);
    nums.Add(0xFFFFFFFF);
    std::vector<CString> vec = {CString("x"), CString("yz")};
    ar->ExchangeStringArray(names);
    ar->ExchangeDWordArray(nums);
    ar->ExchangeStringVector(vec);
    const std::vector<uint8_t> bytes = Bytes(*ar);

    auto in = Reader(bytes);
    CStringArray names2;
    // The stale entries must be gone afterwards: reading replaces the content of an array and does
    // not append to it.
    names2.Add("stale");
    CDWordArray nums2;
    std::vector<CString> vec2 = {CString("stale")};
    in->ExchangeStringArray(names2);
    in->ExchangeDWordArray(nums2);
    in->ExchangeStringVector(vec2);
    EXPECT_EQ(names2, names);
    EXPECT_EQ(nums2, nums);
    EXPECT_EQ(vec2, vec);

    // A count of two billion in a damaged record: nothing is read, the
    // archive is damaged and at its end.
    std::vector<uint8_t> damaged = {0xFF, 0xFF, 0xFF, 0x7F};
    auto bad = Reader(damaged);
    std::vector<CString> many;
    bad->ExchangeStringVector(many);
    EXPECT_TRUE(many.empty());
    EXPECT_TRUE(bad->IsDamaged());
    // The cursor jumps to the capacity instead of staying behind the 4 count bytes, so later
    // fields find no room and are skipped.
    EXPECT_EQ(bad->GetByteCount(), CVarArchiv::kCapacity);
}

TEST(VarArchiv, ACountLargerThanTheBytesLeftIsDamage)
{
    // count, then what follows it in the record
    struct Case {
        const char* what;
        int32_t count;
        uint32_t bytesAfter;
        bool numbers;  // a number array, else a string array
        bool damaged;
    };
    // A number takes 4 bytes, so 12 bytes hold three and a count of 4 would need 16. A text takes
    // at least its zero byte, so 5 zero bytes are five empty texts and a sixth is too many. The
    // count 0x40000000 times 4 is 2 to the power of 32, which is 0 in 32 bits, so a limit check
    // that multiplies in 32 bits would let it pass.
    const Case kCases[] = {
        {"numbers that fit", 3, 12, true, false},
        {"one number too many", 4, 12, true, true},
        {"numbers, 3 bytes short of the capacity", 0x40000000, CVarArchiv::kCapacity - 4 - 3, true, true},
        {"negative count", -1, 100, true, true},
        {"texts that fit", 5, 5, false, false},
        {"one text too many", 6, 5, false, true},
        {"texts, two billion", 0x7FFFFFFF, CVarArchiv::kCapacity - 4, false, true},
    };
    for (const Case& c : kCases) {
        std::vector<uint8_t> bytes(4 + c.bytesAfter, 0);
        // The count goes in with its lowest byte first, as ExchangeInt stores it: 3 becomes 3, 0,
        // 0, 0.
        for (int i = 0; i < 4; ++i)
            bytes[i] = static_cast<uint8_t>(static_cast<uint32_t>(c.count) >> (8 * i));
        auto in = Reader(bytes);
        CDWordArray nums;
        CStringArray texts;
        if (c.numbers)
            in->ExchangeDWordArray(nums);
        else
            in->ExchangeStringArray(texts);
        EXPECT_EQ(in->IsDamaged(), c.damaged) << c.what;
        const int got = c.numbers ? static_cast<int>(nums.GetSize()) : static_cast<int>(texts.GetSize());
        EXPECT_EQ(got, c.damaged ? 0 : c.count) << c.what;
        // Every read moves the cursor or ends the record.
        int32_t after = 0;
        const uint32_t before = in->GetByteCount();
        // After three numbers the cursor stands at 4 + 12 = 16 and this read takes it to 20. After
        // damage it is already at the capacity and stays there.
        in->ExchangeInt(after);
        EXPECT_TRUE(in->GetByteCount() > before || in->GetByteCount() == CVarArchiv::kCapacity) << c.what;
    }
}

TEST(VarArchiv, ItemsThatPassTheCapacityAreSkipped)
{
    auto ar = std::make_unique<CVarArchiv>(true);
    CString big(std::string(CVarArchiv::kCapacity - 3, 'x'));
    ar->ExchangeString(big);  // 59998 bytes with its zero
    int32_t v = 42;
    ar->ExchangeInt(v);  // 4 more would pass 60000: skipped
    EXPECT_EQ(ar->GetByteCount(), CVarArchiv::kCapacity - 2);
    CString two("a");
    ar->ExchangeString(two);  // exactly fits
    EXPECT_EQ(ar->GetByteCount(), CVarArchiv::kCapacity);

    auto in = Reader(Bytes(*ar));
    CString back;
    int32_t keep = 7;
    in->ExchangeString(back);
    EXPECT_EQ(back.GetLength(), big.GetLength());
    CString a;
    in->ExchangeString(a);
    // The two texts used 59998 + 2 = 60000 bytes, so the cursor is at the capacity before this
    // call.
    in->ExchangeInt(keep);
    EXPECT_EQ(a, "a");
    EXPECT_EQ(keep, 7);  // nothing left: the field keeps its value
}

TEST(VarArchiv, ReadingPastTheBytesGivesZerosAndTextsEndAtTheBufferEnd)
{
    const std::vector<uint8_t> bytes = {'a', 'b'};  // a text without its zero
    auto in = Reader(bytes);
    CString s;
    int32_t v = 9;
    in->ExchangeString(s);
    // The limit for a read is the capacity, not the number of bytes supplied. These four bytes lie
    // inside the buffer, so the field is overwritten with 0, whereas a field that would pass the
    // capacity keeps its value.
    in->ExchangeInt(v);
    EXPECT_EQ(s, "ab");
    EXPECT_EQ(v, 0);  // beyond the data the buffer reads as zeros

    std::vector<uint8_t> full(CVarArchiv::kCapacity, 'q');
    auto whole = Reader(full);
    // No zero byte exists anywhere in the buffer, so only the capacity can end this text.
    whole->ExchangeString(s);
    EXPECT_EQ(s.GetLength(), static_cast<int>(CVarArchiv::kCapacity));
}

TEST(VarArchiv, PackAndUnpackBlocks)
{
    // A block is 256 bytes, 8 of header and 248 of payload, so the block count is the size divided
    // by 248, rounded up. For 30000 bytes, 120 full blocks carry 29760 and the last one carries
    // 240.
    struct Case { uint32_t bytes; int blocks; int lastPayload; };
    const Case cases[] = {
        {1, 1, 1},
        {248, 1, 248},      // exactly one block
        {249, 2, 1},        // the second block carries one byte
        {30000, 121, 240},  // read-mode count must start at 0 after unpacking
        {60000, 242, 232},  // the largest record
    };
    for (const Case& c : cases) {
        auto ar = std::make_unique<CVarArchiv>(true);
        for (uint32_t i = 0; i < c.bytes; ++i) {
            // The pattern moves on by 8 from one block to the next at the same payload offset (248
            // * 31 modulo 256), so neighbouring blocks that were swapped or repeated would show.
            uint8_t b = static_cast<uint8_t>(i * 31 + 1);
            ar->ExchangeBytes(&b, 1);
        }
        ASSERT_EQ(ar->GetPackedBlockCount(), c.blocks) << c.bytes;
        // The 0xAA filling proves that the zeros checked below, in the header and behind the last
        // payload, are written by PackBlocks and were not there before.
        std::vector<uint8_t> blocks(static_cast<size_t>(c.blocks) * 256, 0xAA);
        EXPECT_EQ(ar->PackBlocks(blocks.data()), c.blocks);
        for (int i = 0; i < c.blocks; ++i) {
            const uint8_t* blk = blocks.data() + i * 256;
            EXPECT_EQ(blk[0], 0);
            // Index and total each have one header byte, which suffices because the largest record
            // needs 242 blocks. Bytes 4 to 7, where a stored block has the record id, are left
            // zero by packing.
            EXPECT_EQ(blk[1], i);
            EXPECT_EQ(blk[2], c.blocks);
            EXPECT_EQ(blk[3] | blk[4] | blk[5] | blk[6] | blk[7], 0);
        }
        const uint8_t* last = blocks.data() + (c.blocks - 1) * 256 + 8;
        for (int i = c.lastPayload; i < 248; ++i)
            ASSERT_EQ(last[i], 0) << c.bytes;  // the rest of the last piece is zero

        auto in = std::make_unique<CVarArchiv>(false);
        in->UnpackBlocks(blocks.data(), c.blocks);
        EXPECT_EQ(in->GetByteCount(), 0u);
        for (uint32_t i = 0; i < c.bytes; ++i) {
            uint8_t b = 0;
            in->ExchangeBytes(&b, 1);
            ASSERT_EQ(b, static_cast<uint8_t>(i * 31 + 1)) << c.bytes << " at " << i;
        }
    }
}

#include "foundation/Datum.h"
#include "foundation/DatumZeit.h"
#include "foundation/Uhrzeit.h"

TEST(VarArchiv, DatesAndTimes)
{
    struct DateCase { std::vector<uint8_t> bytes; CDatum want; };
    // A date is day, month and then the year in two bytes, low byte first: 233 + 7 * 256 = 2025.
    const DateCase dates[] = {
        {{31, 12, 233, 7}, CDatum(31, 12, 2025)},
        {{31, 13, 233, 7}, CDatum()},  // month 13: no date
        {{32, 2, 233, 7}, CDatum(32, 2, 2025)},  // day 32 passes the plausibility test
        {{0, 0, 0, 0}, CDatum()},
    };
    for (const DateCase& c : dates) {
        auto in = std::make_unique<CVarArchiv>(false);
        in->SetReadBytes(c.bytes.data(), 4);
        // The valid starting date shows that a rejected date empties the field. A rejected time,
        // further down, leaves its field as it was.
        CDatum d(1, 1, 2000);
        in->ExchangeDatum(d);
        EXPECT_EQ(d.GetStoredDay(), c.want.GetStoredDay());
        EXPECT_EQ(d.GetMonth(), c.want.GetMonth());
        EXPECT_EQ(d.GetYear(), c.want.GetYear());
    }
    auto out = std::make_unique<CVarArchiv>(true);
    // A date with day 0 counts as empty and is stored as four zero bytes; its month and year are
    // lost.
    CDatum d(31, 12, 2025), none(0, 5, 2025);
    CUhrzeit t, notime;
    t.Set(23, 59);
    // A date with time takes 8 bytes: the four of the date, then hour, minute, second and a zero
    // byte. A time alone is hour and minute, and an unset one is stored as 0xFF, 0x00.
    CDatumZeit dt(14, 3, 2025, 9, 30, 15), nodate(0, 0, 0, 9, 30, 15);
    out->ExchangeDatum(d);
    out->ExchangeDatum(none);
    out->ExchangeUhrzeit(t);
    out->ExchangeUhrzeit(notime);
    out->ExchangeDatumZeit(dt);
    out->ExchangeDatumZeit(nodate);
    const std::vector<uint8_t> want = {31, 12, 233, 7, 0, 0, 0, 0, 0x17, 0x3B, 0xFF, 0x00,
                                       14, 3, 233, 7, 9, 30, 15, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Bytes(*out), want);
    EXPECT_EQ(nodate.GetHour(), 0);  // storing an empty date clears its time too

    const std::vector<uint8_t> times = {0x18, 0x00, 0xFF, 0x00, 0x05, 0x3C};
    auto in = Reader(times);
    CUhrzeit a, b, c;
    // All three start at 7:05, so a kept value can be told from one that was read. A rejected time
    // still uses up its two bytes, otherwise the next field would start at the wrong pair.
    a.Set(7, 5);
    b.Set(7, 5);
    c.Set(7, 5);
    in->ExchangeUhrzeit(a);  // hour 24: unchanged
    in->ExchangeUhrzeit(b);  // no time
    in->ExchangeUhrzeit(c);  // minute 60: unchanged
    EXPECT_EQ(a.GetHour(), 7);
    EXPECT_FALSE(b.IsSet());
    EXPECT_EQ(c.GetMinute(), 5);
}

// The FinTS data syntax: reading segments, escapes, binary data, group
// members, the limits of a segment and damaged input.
#include "fints/FinElement.h"
#include "fints/FinMessageReader.h"
#include "fints/FinSegment.h"
#include "fints/FinStream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

std::unique_ptr<FinMessage> Read(const std::string& bytes)
{
    FinStream stream(bytes);
    auto message = std::make_unique<FinMessage>();
    FinMessageReader reader(stream);
    EXPECT_TRUE(reader.ReadMessage(*message));
    return message;
}

} // namespace

TEST(FinSyntax, HeaderAndElements)
{
    auto m = Read("HNHBK:1:3+000000000123+300+0+1'");
    ASSERT_EQ(m->GetCount(), 1);
    const FinSegment& s = m->GetSegment(0);
    EXPECT_EQ(s.name, "HNHBK");
    EXPECT_EQ(s.number, 1);
    EXPECT_EQ(s.version, 3);
    EXPECT_EQ(s.reference, 0);
    const char* want[] = {"000000000123", "300", "0", "1"};
    for (int pos = 2; pos <= 5; ++pos) {
        EXPECT_EQ(s.GetElement(pos).type, FIN_TEXT);
        EXPECT_EQ(s.GetText(pos), want[pos - 2]) << pos;
    }
    EXPECT_TRUE(s.GetElement(6).IsAbsent());
}

TEST(FinSyntax, ReferenceAndGroupMembers)
{
    auto m = Read("HIRMS:4:2:3+0020::Auftrag ausgef\xFChrt.'");
    const FinSegment& s = m->GetSegment(0);
    EXPECT_EQ(s.reference, 3);
    EXPECT_EQ(s.GetText(2, 1), "0020");
    EXPECT_EQ(s.GetText(2, 2), "");
    EXPECT_TRUE(s.HasElement(2, 2));
    EXPECT_EQ(s.GetText(2, 3), "Auftrag ausgef\xFChrt.");
    // Member 4 of a group of three is the spare.
    EXPECT_FALSE(s.HasElement(2, 4));
    EXPECT_TRUE(s.GetElement(2, 4).IsAbsent());
}

TEST(FinSyntax, BinaryDataHoldsSeparators)
{
    auto m = Read(std::string("HNVSD:999:1+@5@ab'cd'HNHBS:5:1+2'"));
    ASSERT_EQ(m->GetCount(), 2);
    const FinElement& e = m->GetSegment(0).GetElement(2);
    EXPECT_EQ(e.type, FIN_BINARY);
    EXPECT_EQ(e.length, 5);
    EXPECT_EQ(e.data, "ab'cd");
    EXPECT_EQ(m->GetSegment(1).name, "HNHBS");
}

TEST(FinSyntax, BinaryWithZeroBytesAndBase64)
{
    auto m = Read(std::string("X:1:1+@3@a\0b'", 13));
    const FinElement& e = m->GetSegment(0).GetElement(2);
    EXPECT_EQ(e.length, 3);
    EXPECT_EQ(e.GetString(), "a");  // up to the zero byte
    EXPECT_EQ(e.ToBase64(), "YQBi");
    FinElement empty;
    EXPECT_EQ(empty.ToBase64(), "AA==");  // a Text value carries its zero byte
    empty.SetBinary("");
    EXPECT_EQ(empty.ToBase64(), "");
}

TEST(FinSyntax, Escapes)
{
    auto m = Read("X:1:1+a?+b?:c??d?'e?@f'");
    const FinElement& e = m->GetSegment(0).GetElement(2);
    EXPECT_EQ(e.text, "a+b:c?d'e@f");
    EXPECT_EQ(e.GetEscaped(), "a?+b?:c??d?'e?@f");
}

struct DamagedCase {
    const char* what;
    std::string bytes;
    int segments;  // how many parse before the damage
};

TEST(FinSyntax, DamagedInputEndsTheMessage)
{
    const DamagedCase cases[] = {
        {"binary length 0", "A:1:1+x'B:2:1+@0@'C:3:1'", 1},
        {"binary length without digits", "A:1:1+x'B:2:1+@x@abc'", 1},
        {"binary longer than the rest", "A:1:1+x'B:2:1+@50@abc'", 1},
        {"binary length unterminated", "A:1:1+x'B:2:1+@12", 1},
        {"escape at the end", "A:1:1+x'B:2:1+abc?", 1},
        {"empty segment number", "A:1:1+x'B::1+y'", 1},
        {"segment number runs to the end", "A:1:1+x'B:2", 1},
        {"empty version", "A:1:1+x'B:2:+y'", 1},
        {"reference runs to the end", "A:1:1+x'B:2:1:3", 1},
        {"version runs to the end", "A:1:1+x'B:2:1", 2},
        {"no header at all", "garbage without colon", 0},
        {"empty input", "", 0},
    };
    for (const DamagedCase& c : cases) {
        auto m = Read(c.bytes);
        EXPECT_EQ(m->GetCount(), c.segments) << c.what;
        if (c.segments > 0) {
            EXPECT_EQ(m->GetSegment(0).name, "A") << c.what;
        }
        EXPECT_TRUE(m->GetSegment(c.segments).name.IsEmpty()) << c.what;  // the absent one
    }
}

TEST(FinSyntax, OddButReadable)
{
    // No final apostrophe: the segment stands, the unfinished element is dropped.
    auto m = Read("A:1:1+x+unfinished");
    ASSERT_EQ(m->GetCount(), 1);
    EXPECT_EQ(m->GetSegment(0).GetText(2), "x");
    EXPECT_FALSE(m->GetSegment(0).HasElement(3));

    // A segment without data elements ends at the apostrophe after its header.
    m = Read("HKSPA:3:1'HIRMS:4:2:3'HNHBS:5:1+2'");
    ASSERT_EQ(m->GetCount(), 3);
    EXPECT_EQ(m->GetSegment(0).version, 1);
    EXPECT_EQ(m->GetSegment(0).GetUsed(), 0);
    EXPECT_EQ(m->GetSegment(1).reference, 3);
    EXPECT_EQ(m->GetSegment(2).name, "HNHBS");
}

TEST(FinSyntax, FiveHundredMembersAtMost)
{
    std::string group = "A:1:1+";
    for (int i = 0; i < 600; ++i)
        group += (i ? ":" : "") + std::to_string(i);
    auto m = Read(group + "'B:2:1+y'");
    ASSERT_EQ(m->GetCount(), 2);
    const FinSegment& a = m->GetSegment(0);
    EXPECT_EQ(a.GetUsed(), FinSegment::kMaxElements);
    EXPECT_EQ(a.GetText(2, 500), "499");
    EXPECT_FALSE(a.HasElement(2, 501));
    EXPECT_EQ(m->GetSegment(1).GetText(2), "y");

    // Without an apostrophe after the overflow the segment fails.
    m = Read(group);
    EXPECT_EQ(m->GetCount(), 0);
}

TEST(FinSyntax, Lookups)
{
    auto m = Read("HIRMG:2:2+0010::ok'HIRMS:3:2:5+0020::a'HIRMS:4:2:4+3040::b:P'X:5:1+1:2+3'");
    EXPECT_EQ(m->FindSegment("hirmg"), 0);
    EXPECT_EQ(m->FindSegment("HIRMS", 4), 2);
    EXPECT_EQ(m->FindSegment("HIRMS"), 1);
    EXPECT_EQ(m->FindSegment("HIRMS", 9), -1);
    EXPECT_TRUE(m->GetSegment(99).GetElement(2).IsAbsent());
    EXPECT_EQ(m->GetSegment(-1).GetInt(2), 0);
    // Member 3 of the two-member group at position 2 is not member 1 of position 3.
    const FinSegment& x = m->GetSegment(3);
    EXPECT_EQ(x.GetText(2, 2), "2");
    EXPECT_TRUE(x.GetElement(2, 3).IsAbsent());
    EXPECT_EQ(x.GetText(3, 1), "3");
}

TEST(FinSyntax, ElementValues)
{
    FinElement e;
    e.SetInt(-42);
    EXPECT_EQ(e.text, "-42");
    e.SetString("7abc");
    e.AddInt(3);
    EXPECT_EQ(e.text, "10");
    e.SetString("");
    e.AddInt(1);
    EXPECT_EQ(e.text, "1");
    e.SetBinary(std::string("\x01\x02", 2));
    e.name = "kept";
    e.Clear();
    EXPECT_EQ(e.type, FIN_TEXT);
    EXPECT_EQ(e.length, 0);
    EXPECT_EQ(e.name, "kept");
    EXPECT_EQ(FinDecimal("99999999999"), 2147483647);
    EXPECT_EQ(FinDecimal("-12x"), -12);
    EXPECT_EQ(FinDecimal("x12"), 0);
}

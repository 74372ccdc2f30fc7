#include "foundation/SafeFormat.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(SafeFormat, FormatsLikePrintf)
{
    CString out;
    struct Case { bool ok; const char* got; const char* want; };
    CString a, b, c, d, e, f, g, h, i;
    const Case cases[] = {
        {FormatSafe(a, "%d/%05d/%-3d|", 7, 42, 1), a, "7/00042/1  |"},
        {FormatSafe(b, "%ld %lu", int32_t{-5}, uint32_t{7}), b, "-5 7"},   // "%ld" takes int32
        {FormatSafe(c, "%x %X %o", -1, 255u, 8), c, "ffffffff FF 10"},      // a 32-bit value stays 32-bit
        {FormatSafe(d, "%lld", int64_t{-3000000000}), d, "-3000000000"},
        {FormatSafe(e, "%.2f|%8.3s|%c", 2.5, "abcdef", 'z'), e, "2.50|     abc|z"},
        {FormatSafe(f, "%*d|%.*s", 4, 9, 2, "xyz"), f, "   9|xy"},
        {FormatSafe(g, "100%%"), g, "100%"},
        {FormatSafe(h, "%s", CString("Kasse")), h, "Kasse"},
        {FormatSafe(i, "%s|%hd", static_cast<const char*>(nullptr), 70000), i, "|4464"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.ok) << c.want;
        EXPECT_STREQ(c.got, c.want);
    }
}

TEST(SafeFormat, RefusesWhatDoesNotFit)
{
    struct Case { const char* fmt; };
    const Case refused[] = {
        {"%s%s%n"},         // writes through an argument
        {"%n"},
        {"%1$s"},           // positional arguments
        {"%ls"},            // wide text
        {"%Lf"},
        {"%q"},             // unknown conversion
        {"abc %"},          // cut off
        {"%s %d"},          // more conversions than arguments
    };
    for (const Case& c : refused) {
        CString out("bleibt");
        EXPECT_FALSE(FormatSafe(out, c.fmt, "x")) << c.fmt;
        EXPECT_EQ(out, "bleibt") << c.fmt;
    }
    CString out;
    EXPECT_FALSE(FormatSafe(out, "%s", 5));        // text expected, number given
    EXPECT_FALSE(FormatSafe(out, "%d", "x"));
    EXPECT_FALSE(FormatSafe(out, "%f", 5));
    EXPECT_TRUE(FormatSafe(out, "%p", "x"));       // any pointer for %p
    EXPECT_TRUE(FormatSafe(out, "nur Text", 1, 2)); // spare arguments do no harm
}

TEST(SafeFormat, SameConversions)
{
    struct Case { const char* a; const char* b; bool same; };
    const Case cases[] = {
        {"Datei %s fehlt", "File %s missing", true},
        {"%d von %d", "%2d of %-5d", true},
        {"%ld", "%d", true},                  // the same kind: an integer
        {"%d %s", "%s %d", false},            // order matters
        {"%s", "%s%s%n", false},
        {"%d", "", false},
        {"100 %%", "100%%", true},
        {"%*d", "%d", false},                 // the '*' takes an argument too
    };
    for (const Case& c : cases)
        EXPECT_EQ(SameConversions(c.a, c.b), c.same) << c.a << " / " << c.b;
}

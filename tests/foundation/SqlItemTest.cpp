/*
 * Exercises a row of named text fields and an array of such rows. A row is filled from name:=value
 * pairs or from a tab-separated line with a separate name list, and numbers and dates are read
 * from the texts through a cache. Serializing exchanges only the values, so the name list fixes
 * their order and must be the same for writing and reading. An indexed array keeps one row per id,
 * while a plain one appends each row.
 */
#include "foundation/SqlItem.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
/// An archive of texts in order, like the record archive's string exchange.
struct TextArchive {
    bool storing = true;
    std::vector<CString> texts;
    size_t next = 0;
    bool IsStoring() const { return storing; }
    void ExchangeString(CString& s)
    {
        // Loading past the last text yields an empty string instead of reading out of range.
        if (storing)
            texts.push_back(s);
        else
            s = next < texts.size() ? texts[next++] : CString();
    }
};

CStringArray Names(std::initializer_list<const char*> list)
{
    CStringArray a;
    for (const char* s : list)
        a.Add(s);
    return a;
}
} // namespace

TEST(SqlItem, PairsAndRows)
{
    CSqlItem row;
    // Tabs separate the pairs and ":=" splits name from value. A second ":=" ends the value, so
    // "cut" keeps only x; a literal equals sign comes in as &#61;.
    ASSERT_TRUE(row.ParsePairs("id:=7\ttext:=a&#61;b\tleer\t:=skipped\tcut:=x:=y\tid:=8"));
    EXPECT_EQ(row.GetId(), 8);                // a later pair overwrites
    EXPECT_EQ(row.GetText("text"), "a=b");
    EXPECT_TRUE(row.HasField("leer"));        // without ":=" an empty value
    EXPECT_EQ(row.GetText("leer"), "");
    EXPECT_FALSE(row.HasField(""));           // an empty name is skipped
    EXPECT_EQ(row.GetText("cut"), "x");
    EXPECT_EQ(row.GetText("missing"), "");
    EXPECT_FALSE(row.ParsePairs(""));

    // The text holds a backslash and a t, not a real tab, so it is not split into two pairs.
    ASSERT_TRUE(row.ParsePairs("t:=zwei\\tTeile"));
    EXPECT_EQ(row.GetText("t"), "zwei\tTeile");  // values are C-escaped

    ASSERT_TRUE(row.ParseRow(Names({"a", "b", "c"}), "1\t2"));
    EXPECT_EQ(row.GetText("b"), "2");
    EXPECT_FALSE(row.HasField("c"));  // fewer values than names
    ASSERT_TRUE(row.ParseRow(Names({"a"}), "1\t2\t3"));
    // A count of 1 also shows that the fields of the row parsed before are gone.
    EXPECT_EQ(row.GetFieldCount(), 1);  // surplus values are ignored
}

TEST(SqlItem, CachedNumbersAndDates)
{
    CSqlItem row;
    row.SetInt("n", 42);
    EXPECT_EQ(row.GetLong("n"), 42);
    row.SetText("n", "43");
    EXPECT_EQ(row.GetLong("n"), 43);  // a new text resets the cache
    EXPECT_EQ(row.GetLong("none"), 0);
    row.SetDatum("d", CDatum());
    EXPECT_EQ(row.GetText("d"), "0000-00-00");
    EXPECT_FALSE(row.GetDatum("d").IsSet());
    row.SetDatum("d", CDatum{14, 3, 2025});
    EXPECT_EQ(row.GetText("d"), "2025-03-14");
    EXPECT_EQ(row.GetDatum("d"), (CDatum{14, 3, 2025}));
    struct Case { const char* text; CDatum want; };
    for (const Case& c : {Case{"20240229", {29, 2, 2024}}, Case{"2024-02-29 10:00:00", {29, 2, 2024}},
                          Case{"kein", {}}}) {
        // The same field is reused, so each new text must also discard the date cached for the one
        // before.
        row.SetText("d", c.text);
        EXPECT_EQ(row.GetDatum("d"), c.want) << c.text;
        EXPECT_EQ(row.GetDatum("d"), c.want) << c.text;  // from the cache
    }
    CStringArray names;
    row.SetText("Zeta", "");
    row.SetText("alpha", "");
    row.GetNames(names);
    // Asking for "none" and getting 0 has not created a field of that name.
    EXPECT_EQ(names.vec(), (std::vector<CString>{"Zeta", "alpha", "d", "n"}));  // byte order
}

TEST(SqlItem, SerializedValuesFollowTheNameList)
{
    CSqlItem row;
    row.ParsePairs("a:=1\tb:=2\tc:=3");
    // A name list in another order than the row's own, with as many names
    // as fields: each value must still land in its own field.
    const CStringArray names = Names({"c", "a", "b"});
    TextArchive ar;
    row.SerializeValues(names, ar);
    EXPECT_EQ(ar.texts, (std::vector<CString>{"3", "1", "2"}));
    // The same archive now plays its texts back from the start.
    ar.storing = false;
    CSqlItem back;
    back.SerializeValues(names, ar);
    EXPECT_EQ(back.GetText("a"), "1");
    EXPECT_EQ(back.GetText("b"), "2");
    EXPECT_EQ(back.GetText("c"), "3");

    TextArchive missing;
    row.SerializeValues(Names({"a", "x"}), missing);
    // A missing field still writes an empty text; without it the values behind it would land in
    // the wrong fields on reading.
    EXPECT_EQ(missing.texts, (std::vector<CString>{"1", ""}));
}

TEST(SqlItemArray, IndexedRowsReplaceByIdAndCopiesAreKept)
{
    CSqlItemArray indexed(true), plain;
    for (CSqlItemArray* a : {&indexed, &plain}) {
        EXPECT_EQ(a->AddPairs("id:=5\tv:=first"), 0);
        EXPECT_EQ(a->AddPairs("id:=6\tv:=other"), 1);
        // Id 5 is there already: the indexed array replaces the row at index 0, and the plain one
        // grows to three.
        a->AddPairs("id:=5\tv:=second");
    }
    ASSERT_EQ(indexed.GetSize(), 2);
    EXPECT_EQ(indexed.GetAt(0)->GetText("v"), "second");
    EXPECT_EQ(plain.GetSize(), 3);

    CSqlItem row;
    row.ParsePairs("id:=9\tv:=x");
    EXPECT_EQ(indexed.AddCopy(row), 2);
    EXPECT_EQ(indexed.FindId(9), 2);
    // Returns the index of the row it replaced, not a new one.
    EXPECT_EQ(indexed.AddRow(Names({"id", "v"}), "6\tnew"), 1);
    EXPECT_EQ(indexed.GetAt(1)->GetText("v"), "new");
    EXPECT_EQ(indexed.Put(nullptr), -1);
}

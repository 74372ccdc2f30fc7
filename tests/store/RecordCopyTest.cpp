/*
 * Serialises records into an array of copies and reads them back by id or by position. The add
 * call returns the new copy's index, and loading overwrites the target's fields and id but leaves
 * its type code alone.
 */
#include "store/VarData.h"

#include <gtest/gtest.h>

#include "StoreTestUtil.h"

TEST(RecordCopy, CopiesKeepBytesAndIdsAndIgnoreTheType)
{
    CRecordCopyArray copies;
    CTestRecord big(10);
    big.SetId(5);
    big.m_value = 3;
    big.SetSize(60000);
    EXPECT_EQ(AddRecordCopy(copies, big), 0);
    // The copy takes 12 bytes more than the 60000 serialised ones.
    EXPECT_EQ(copies.GetAt(0)->GetSize(), 60012u);

    CTestRecord a(10), b(10);
    a.SetId(7);
    a.m_value = 1;
    b.SetId(7);
    b.m_value = 2;
    EXPECT_EQ(AddRecordCopy(copies, a), 1);
    EXPECT_EQ(AddRecordCopy(copies, b), 2);

    CTestRecord out(11);  // another class reads the same bytes its own way
    ASSERT_TRUE(GetRecordCopyById(copies, 7, out));
    EXPECT_EQ(out.m_value, 1);  // the first copy with the id
    EXPECT_EQ(out.GetId(), 7u);
    EXPECT_EQ(out.GetTypeCode(), 11);
    ASSERT_TRUE(GetRecordCopyAt(copies, 0, out));
    EXPECT_EQ(out.m_pad, big.m_pad);
    // Init does not reset m_padOk, so this covers both loads made into out so far.
    EXPECT_TRUE(out.m_padOk);
    EXPECT_FALSE(GetRecordCopyAt(copies, 3, out));
    EXPECT_FALSE(GetRecordCopyById(copies, 8, out));
    copies.RemoveAll();
    EXPECT_FALSE(GetRecordCopyById(copies, 7, out));
    EXPECT_EQ(AddRecordCopy(copies, b), 0);
    ASSERT_TRUE(GetRecordCopyById(copies, 7, out));
    EXPECT_EQ(out.m_value, 2);
    EXPECT_STREQ(GetRecordTypeName(102), "CBankingItem");
    EXPECT_STREQ(GetRecordTypeName(99), "");
}

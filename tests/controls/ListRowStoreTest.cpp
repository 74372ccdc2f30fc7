#include "controls/ListRowStore.h"
#include "controls/ListSupport.h"
#include "foundation/SortKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <optional>
#include <random>
#include <span>
#include <vector>

namespace {

/// Column 0 of every display row, top to bottom.
std::vector<std::string> Shown(const CListRowStore& store, int column = 0)
{
    std::vector<std::string> out;
    for (int r = 0; r < store.GetRowCount(); ++r)
        out.push_back(store.GetText(r, column).str());
    return out;
}

/// A store of one column holding \p texts, item data 1, 2, 3 ... in order.
void Fill(CListRowStore& store, const std::vector<const char*>& texts)
{
    store.RemoveAll();
    store.AddColumn();
    DWORD data = 1;
    for (const char* t : texts)
        store.AddRow(t, -1, data++, -1);
}

}  // namespace

TEST(ListRowStore, AddKeepsStorageAndOrdersByPosition)
{
    CListRowStore store;
    EXPECT_EQ(store.AddRow("no column", -1, 1, -1), -1);  // a row needs a column
    ASSERT_EQ(store.AddColumn(), 0);
    ASSERT_EQ(store.AddColumn(), 1);
    for (const char* t : {"a", "b", "c"})
        EXPECT_EQ(store.AddRow(t, -1, 0, 0), 0);
    EXPECT_EQ(Shown(store), (std::vector<std::string>{"c", "b", "a"}));
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(store.GetStorageIndex(r), 2 - r);  // storage stays in adding order
    EXPECT_EQ(store.AddRow("d", 4, 0xFFFFFFFF, 99), 3);   // beyond the end: appended
    EXPECT_EQ(store.GetRowImage(3), 5u);                   // image + 1
    EXPECT_EQ(store.GetItemData(3), 0xFFFFFFFFull);        // high part 0
    EXPECT_EQ(store.GetRowImage(0), 0u);                   // -1: no image
    EXPECT_EQ(store.GetText(3, 1), "");                    // other columns empty

    // A column added later has an empty text for every row.
    ASSERT_EQ(store.AddColumn(), 2);
    store.SetText(1, 2, "mitte");
    EXPECT_EQ(store.GetText(1, 2), "mitte");
    EXPECT_EQ(store.GetColumnTexts(2).GetSize(), 4);

    // Out of range: read empty or 0, written nowhere.
    store.SetText(9, 0, "x");
    store.SetText(0, 7, "x");
    store.SetRowColor(-1, 5);
    EXPECT_EQ(store.GetText(-1, 0), "");
    EXPECT_EQ(store.GetText(0, 9), "");
    EXPECT_EQ(store.GetRowColor(4), 0u);
    EXPECT_EQ(store.GetItemData(4), 0u);

    store.ClearRows();
    EXPECT_EQ(store.GetRowCount(), 0);
    EXPECT_EQ(store.GetColumnCount(), 3);
    store.RemoveAll();
    EXPECT_EQ(store.GetColumnCount(), 0);
}

TEST(ListRowStore, PerRowValuesFollowTheRowWhenSorted)
{
    CListRowStore store;
    Fill(store, {"b", "a"});
    store.SetRowColor(0, RGB(1, 2, 3));
    store.SetColorIndex(0, 9);
    store.SetSecondImage(0, 4);
    store.SetItemData2(0, 77);
    store.SetRowFlags(1, 0x3);
    store.SetColorIndex(1, 2);
    EXPECT_EQ(store.GetRowFlags(1), 0x3u | (2u << 2));   // other flag bits stay
    store.Sort(0, 0, false);
    EXPECT_EQ(Shown(store), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(store.GetRowColor(1), RGB(1, 2, 3));
    EXPECT_EQ(store.GetColorIndex(1), 9);
    EXPECT_EQ(store.GetSecondImage(1), 4u);
    EXPECT_EQ(store.GetItemData2(1), 77u);
    EXPECT_EQ(store.GetColorIndex(0), 2);
}

TEST(ListRowStore, DeleteRenumbersTheOrder)
{
    CListRowStore store;
    Fill(store, {"r0", "r1", "r2", "r3"});
    store.Sort(0, 8, false);   // trailing number descending: r3 r2 r1 r0
    ASSERT_EQ(Shown(store), (std::vector<std::string>{"r3", "r2", "r1", "r0"}));
    store.DeleteRow(2);        // storage index 1
    EXPECT_EQ(Shown(store), (std::vector<std::string>{"r3", "r2", "r0"}));
    const int wantStorage[] = {2, 1, 0};
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(store.GetStorageIndex(r), wantStorage[r]);
    EXPECT_EQ(store.GetItemData(0), 4u);   // per-row values moved with the texts
    EXPECT_EQ(store.GetItemData(2), 1u);
    store.DeleteRow(3);        // outside: nothing
    store.DeleteRow(-1);
    EXPECT_EQ(store.GetRowCount(), 3);
}

TEST(ListRowStore, SortByKind)
{
    struct Case {
        int kind;
        bool stable;
        std::vector<const char*> texts;
        std::vector<std::string> want;
        const char* what;
    };
    const Case cases[] = {
        {0, false, {"Zahl", "\xC4rger", "apfel", "Aber"}, {"Aber", "\xC4rger", "apfel", "Zahl"}, "text, umlaut as ae"},
        {1, false, {"10,00", "-2,50", "3,00"}, {"-2,50", "3,00", "10,00"}, "amount ascending"},
        {5, false, {"10,00", "-2,50", "3,00"}, {"-2,50", "3,00", "10,00"}, "kind 5 without keys: ascending"},
        {5, true, {"10,00", "-2,50", "3,00"}, {"10,00", "3,00", "-2,50"}, "kind 5 with keys: descending"},
        {1, true, {"1.234,00", "99,00"}, {"99,00", "1.234,00"}, "grouped amounts"},
        {2, false, {"03.01.2024", "01.02.2023", "02.01.2024"}, {"01.02.2023", "02.01.2024", "03.01.2024"}, "date"},
        {6, true, {"03.01.2024", "01.02.2023", "02.01.2024"}, {"03.01.2024", "02.01.2024", "01.02.2023"}, "date desc"},
        {3, false, {"10:00", "9:30", "23:59"}, {"9:30", "10:00", "23:59"}, "time"},
        {11, true, {"10:00", "9:30", "23:59"}, {"23:59", "10:00", "9:30"}, "time desc"},
        {4, false, {"05.03.2020", "01.12.2024", "04.03.2030"}, {"04.03.2030", "05.03.2020", "01.12.2024"}, "day+month"},
        {7, false, {"Beleg 10", "Beleg 9", "Beleg 100"}, {"Beleg 9", "Beleg 10", "Beleg 100"}, "trailing asc"},
        {8, true, {"Beleg 10", "Beleg 9", "Beleg 100"}, {"Beleg 100", "Beleg 10", "Beleg 9"}, "trailing desc"},
        {10, true, {"02.01.2024 10:00", "01.02.2024 9:30"}, {"01.02.2024 9:30", "02.01.2024 10:00"}, "kind 10 as text"},
        {9, false, {"b", "a"}, {"a", "b"}, "kind 9 as text"},
        {42, false, {"b", "a"}, {"a", "b"}, "unknown kind as text"},
    };
    for (const Case& c : cases) {
        CListRowStore store;
        Fill(store, c.texts);
        store.Sort(0, c.kind, c.stable);
        EXPECT_EQ(Shown(store), c.want) << c.what;
    }
}

TEST(ListRowStore, StableSortBreaksTiesByItemData)
{
    CListRowStore store;
    store.AddColumn();
    store.AddRow("5,00", -1, 30, -1);
    store.AddRow("5,00", -1, 10, -1);
    store.AddRow("5,00", -1, 20, -1);
    store.Sort(0, 1, true);
    EXPECT_EQ(store.GetItemData(0), 10u);
    EXPECT_EQ(store.GetItemData(2), 30u);
    store.Sort(0, 5, true);   // descending reads the whole ascending order backwards
    EXPECT_EQ(store.GetItemData(0), 30u);
    EXPECT_EQ(store.GetItemData(2), 10u);
    store.Sort(7, 0, true);   // column outside: the order stays
    EXPECT_EQ(store.GetItemData(0), 30u);
}

TEST(ListRowStore, Find)
{
    CListRowStore store;
    Fill(store, {"Miete", "Porto", "miete Mai", "Bank"});
    store.SetItemData(2, 2);             // rows 1 and 2 carry 2
    store.SetItemData(3, 0x100000002ull); // a high part never matches
    store.Sort(0, 0, false);             // Bank, Miete, miete Mai, Porto
    EXPECT_EQ(store.FindItemData(2), 3); // Porto is stored first
    EXPECT_EQ(store.FindItemData(99), -1);

    struct Case { const char* text; int column, start, want; };
    const Case cases[] = {
        {"MIE", 0, 0, 1},   // case ignored
        {"mie", 0, 2, 2},   // from the start row on
        {"bank", 0, 1, -1}, // no wrap-around
        {"", 0, 2, 2},      // empty text matches the start row
        {"x", 1, 0, -1},    // column outside
        {"M", 0, 4, -1},    // start outside
        {"Miete Mai!", 0, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(store.FindPrefix(c.text, c.column, c.start), c.want) << c.text << " " << c.start;
}

TEST(ListRowStore, SortByDataUsesTheOrderKeys)
{
    CListRowStore store;
    store.AddColumn();
    struct Row { DWORD id; uint64_t key; };
    // key: date in the low 31 bits, receipt number in the high part.
    const Row rows[] = {
        {5, 20240102ull},
        {4, 20240101ull | (7ull << 32)},
        {3, 20240101ull | (2ull << 32)},
        {2, 20240101ull | 0x80000000ull},   // the expense bit takes no part; no number
        {1, 20240101ull | (2ull << 32)},    // same number as id 3: by id
    };
    for (const Row& r : rows) {
        const int at = store.AddRow("", -1, r.id, -1);
        store.SetItemData2(at, r.key);
    }
    store.SortByData();
    std::vector<uint64_t> ids;
    for (int r = 0; r < store.GetRowCount(); ++r)
        ids.push_back(store.GetItemData(r));
    EXPECT_EQ(ids, (std::vector<uint64_t>{2, 1, 3, 4, 5}));   // a day's booking without number first

    // The page may give its own order.
    store.SortByData([](const CListRowStore& s, int a, int b) { return s.ItemDataAt(a) > s.ItemDataAt(b); });
    EXPECT_EQ(store.GetItemData(0), 5u);
}

/// The item data of \p rows (storage indexes) in their order.
std::vector<uint64_t> IdsOf(const CListRowStore& store, const std::vector<int>& rows)
{
    std::vector<uint64_t> ids;
    for (int s : rows)
        ids.push_back(store.ItemDataAt(s));
    return ids;
}

/// The item data of the display rows, top to bottom.
std::vector<uint64_t> ShownIds(const CListRowStore& store)
{
    std::vector<uint64_t> ids;
    for (int r = 0; r < store.GetRowCount(); ++r)
        ids.push_back(store.GetItemData(r));
    return ids;
}

/// The storage rows of the display, top to bottom.
std::vector<int> ShownRows(const CListRowStore& store)
{
    std::vector<int> rows;
    for (int r = 0; r < store.GetRowCount(); ++r)
        rows.push_back(store.GetStorageIndex(r));
    return rows;
}

// On a day that mixes bookings with and without a receipt number the
// order is one, whatever order the rows came in: none first (by entry),
// then by number, equal numbers by entry. Before, 5 < none < 3 < 5 gave
// whatever order the rows were added in.
TEST(ListRowStore, TheBookingsOrderIsOneWhateverOrderTheRowsCameIn)
{
    struct Row { DWORD id; uint32_t beleg; };
    std::vector<Row> rows = {{1, 5}, {2, 0}, {3, 3}, {4, 0}, {6, 5}};
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.id < b.id; });
    int runs = 0;
    do {
        CListRowStore store;
        store.AddColumn();
        CListRowStore::RowValues next;   // the next day, before and after the others
        next.itemData = 9;
        next.itemData2 = 20260422u;
        store.AddRow(next);
        for (const Row& r : rows) {
            CListRowStore::RowValues v;
            v.itemData = r.id;
            v.itemData2 = 20260421u | (uint64_t(r.beleg) << 32) | (r.id % 2 ? 0x80000000ull : 0);   // expense bit: no part
            store.AddRow(v);
        }
        store.SortByData();
        ASSERT_EQ(ShownIds(store), (std::vector<uint64_t>{2, 4, 3, 1, 6, 9})) << "run " << runs;
        EXPECT_EQ(IdsOf(store, store.GetDataOrder()), ShownIds(store));
        ++runs;
    } while (std::next_permutation(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.id < b.id; }));
    EXPECT_EQ(runs, 120);
}

// The data order is kept through adds, deletes and changed keys without a
// sort; the display follows it on KeepOrder while it is not sorted by a column.
TEST(ListRowStore, TheDataOrderFollowsAddsDeletesAndChangedKeys)
{
    CListRowStore store;
    store.AddColumn();
    const auto add = [&store](DWORD id, uint32_t datum, uint32_t beleg) {
        CListRowStore::RowValues v;
        v.itemData = id;
        v.itemData2 = datum | (uint64_t(beleg) << 32);
        return store.AddRow(v);
    };
    add(0, 0, 0);   // the opening row
    add(10, 20260403, 2);
    add(11, 20260401, 0);
    add(12, 20260403, 0);
    add(13, 20260405, 1);
    EXPECT_TRUE(store.GetDataOrder().empty());   // none before the data sort
    store.SortByData();
    EXPECT_EQ(IdsOf(store, store.GetDataOrder()), (std::vector<uint64_t>{0, 11, 12, 10, 13}));

    // Added at the end of the display, in its place in the data order.
    add(14, 20260403, 1);   // between the unnumbered and number 2
    add(15, 20260402, 0);
    add(16, 20260409, 0);   // last
    EXPECT_EQ(IdsOf(store, store.GetDataOrder()), (std::vector<uint64_t>{0, 11, 15, 12, 14, 10, 13, 16}));
    EXPECT_EQ(ShownIds(store), (std::vector<uint64_t>{0, 11, 12, 10, 13, 14, 15, 16}));
    EXPECT_TRUE(store.KeepOrder());
    EXPECT_EQ(ShownIds(store), (std::vector<uint64_t>{0, 11, 15, 12, 14, 10, 13, 16}));
    EXPECT_FALSE(store.KeepOrder());

    // Deleted: the storage rows after it move up, in both orders.
    store.DeleteRow(4);   // id 14
    EXPECT_EQ(IdsOf(store, store.GetDataOrder()), (std::vector<uint64_t>{0, 11, 15, 12, 10, 13, 16}));
    EXPECT_EQ(ShownIds(store), IdsOf(store, store.GetDataOrder()));

    // A changed receipt number or date moves the row; the same key does not.
    store.SetItemData2(store.FindItemData(12), 20260403u | (3ull << 32));
    store.SetItemData2(store.FindItemData(11), 20260408u);
    store.SetItemData2(store.FindItemData(13), 20260405u | (1ull << 32));
    EXPECT_EQ(IdsOf(store, store.GetDataOrder()), (std::vector<uint64_t>{0, 15, 10, 12, 13, 11, 16}));
    store.KeepOrder();
    EXPECT_EQ(ShownIds(store), (std::vector<uint64_t>{0, 15, 10, 12, 13, 11, 16}));

    // A column sort leaves the data order as it is.
    store.Sort(0, kSortText, true);
    EXPECT_EQ(IdsOf(store, store.GetDataOrder()), (std::vector<uint64_t>{0, 15, 10, 12, 13, 11, 16}));

    // Cleared, nothing is kept until the next data sort.
    store.ClearRows();
    add(1, 20260402, 0);
    add(2, 20260401, 0);
    EXPECT_TRUE(store.GetDataOrder().empty());
    EXPECT_FALSE(store.KeepOrder());
    EXPECT_EQ(ShownIds(store), (std::vector<uint64_t>{1, 2}));
}

// Sorted by the column the data order sorts by first (the booking pages'
// date), the display is the data order, or its exact reverse for a
// descending kind, not the column's own sort with entry as tie-break; and
// it stays so through adds, deletes and changed keys. Other columns, and the
// same column once the rows are cleared, sort by their texts.
TEST(ListRowStore, TheDataOrdersColumnShowsTheDataOrderOrItsReverse)
{
    struct Case {
        int kind;
        bool stable;
        bool reversed;
    };
    const Case cases[] = {{kSortDate, true, false},      {kSortDateDesc, true, true}, {kSortDate, false, false},
                          {kSortDateDesc, false, true},  {kSortAmountDesc, true, true},
                          {kSortAmountDesc, false, false}, {kSortText, true, false}};
    for (const Case& c : cases) {
        CListRowStore store;
        store.AddColumn();
        store.AddColumn();   // the date again, a column of its own
        const auto add = [&store](DWORD id, uint32_t datum, uint32_t beleg) {
            CListRowStore::RowValues v;
            v.itemData = id;
            v.itemData2 = datum | (uint64_t(beleg) << 32);
            const int row = store.AddRow(v);
            CString text;
            if (datum != 0)
                text.Format("%02u.%02u.%04u", datum % 100, datum / 100 % 100, datum / 10000);
            store.SetText(row, 0, text);
            store.SetText(row, 1, text);
            return row;
        };
        add(0, 0, 0);   // the opening row
        add(1, 20261201, 0);
        add(2, 20261210, 15);   // a day whose receipts came out of number order, some without
        add(3, 20261210, 0);
        add(4, 20261210, 12);
        add(5, 20261210, 13);
        add(6, 20261210, 0);
        add(7, 20261211, 16);
        store.SortByData(nullptr, 0);
        const auto expected = [&store, &c] {
            std::vector<uint64_t> ids = IdsOf(store, store.GetDataOrder());
            if (c.reversed)
                std::reverse(ids.begin(), ids.end());
            return ids;
        };
        const std::string name = "kind " + std::to_string(c.kind) + (c.stable ? " stable" : "");
        store.Sort(0, c.kind, c.stable);
        EXPECT_EQ(ShownIds(store), expected()) << name;
        EXPECT_EQ(IdsOf(store, store.GetDataOrder()), (std::vector<uint64_t>{0, 1, 3, 6, 4, 5, 2, 7})) << name;
        EXPECT_FALSE(store.KeepOrder()) << name;

        // Changed as the pages change it: each time the same order again.
        add(8, 20261210, 14);
        EXPECT_TRUE(store.KeepOrder()) << name;
        EXPECT_EQ(ShownIds(store), expected()) << name;
        store.SetItemData2(store.FindItemData(3), 20261210u | (11ull << 32));   // a receipt number given
        store.SetItemData2(store.FindItemData(2), 20261210u);                  // and one taken away
        store.KeepOrder();
        EXPECT_EQ(ShownIds(store), expected()) << name;
        store.DeleteRow(store.FindItemData(4));
        store.KeepOrder();
        EXPECT_EQ(ShownIds(store), expected()) << name;
        EXPECT_EQ(IdsOf(store, store.GetDataOrder()), (std::vector<uint64_t>{0, 1, 2, 6, 3, 5, 8, 7})) << name;

        // The other column of dates sorts by its texts, equal ones by entry.
        if (c.kind == kSortDate && c.stable) {
            store.Sort(1, kSortDate, true);
            EXPECT_EQ(ShownIds(store), (std::vector<uint64_t>{0, 1, 2, 3, 5, 6, 8, 7}));
        }
        // Cleared and filled anew without the data order, the column is
        // sorted by its texts too.
        store.ClearRows();
        add(2, 20261210, 15);
        add(3, 20261210, 0);
        store.Sort(0, kSortDate, true);
        EXPECT_EQ(ShownIds(store), (std::vector<uint64_t>{2, 3})) << name;
    }
}

// Shown in the data order or its reverse, the display follows it through
// any run of adds (at the end and in between), deletes and changed keys:
// after each KeepOrder it is the data order of all rows as a fresh sort
// gives it, and KeepOrder tells whether it moved a row.
TEST(ListRowStore, TheDataOrderIsShownAfterAnyRunOfChanges)
{
    for (const int kind : {kSortDate, kSortDateDesc}) {
        std::mt19937 zufall(20261210u + unsigned(kind));
        CListRowStore store;
        store.AddColumn();
        const auto key = [&zufall] {
            return uint64_t(20261201u + zufall() % 4) | (uint64_t(zufall() % 3 == 0 ? 0 : zufall() % 5) << 32);
        };
        const auto add = [&](int position) {
            CListRowStore::RowValues v;
            v.itemData = zufall() % 50;   // ties of key and item data too
            v.itemData2 = key();
            store.AddRow(v, position);
        };
        for (int i = 0; i < 30; ++i)
            add(-1);
        store.SortByData(nullptr, 0);
        store.Sort(0, kind, true);
        for (int schritt = 0; schritt < 400; ++schritt) {
            const int rows = store.GetRowCount();
            switch (zufall() % 6) {
            case 0: add(-1); break;
            case 1: add(int(zufall() % unsigned(rows + 1))); break;
            case 2:
                if (rows > 1)
                    store.DeleteRow(int(zufall() % unsigned(rows)));
                break;
            case 3: store.SetItemData2(int(zufall() % unsigned(rows)), key()); break;
            case 4: store.SetItemData(int(zufall() % unsigned(rows)), zufall() % 50); break;
            default:
                if (schritt % 50 == 5) {   // now and then another sort and back
                    store.Sort(0, kSortText, false);
                    store.Sort(0, kind, true);
                }
                break;
            }
            if (zufall() % 3 != 0)
                continue;   // several changes before the order is kept
            const std::vector<int> vorher = ShownRows(store);
            const bool moved = store.KeepOrder();
            std::vector<int> soll(size_t(store.GetRowCount()));
            std::iota(soll.begin(), soll.end(), 0);
            std::stable_sort(soll.begin(), soll.end(),
                             [&store](int a, int b) { return CompareRowsByOrderKey(store, a, b); });
            ASSERT_EQ(store.GetDataOrder(), soll) << "step " << schritt;
            if (kind == kSortDateDesc)
                std::reverse(soll.begin(), soll.end());
            ASSERT_EQ(ShownRows(store), soll) << "kind " << kind << " step " << schritt;
            EXPECT_EQ(moved, vorher != soll) << "step " << schritt;
        }
    }
}

namespace {

/// A cell text of sort kind \p kind from the number \p n; few values, so
/// that rows of equal keys meet.
CString CellOfKind(int kind, unsigned n)
{
    static const char* const kWords[] = {"\xC4pfel", "Aal", "afrika", "Zins", "miete", "M\xFCller", "", "aal"};
    CString t;
    switch (kind) {
    case kSortAmount:
    case kSortAmountDesc: t.Format("%s%u,%02u", n % 5 == 0 ? "-" : "", n % 13 * 100, n % 3 * 25); break;
    case kSortDate:
    case kSortDateDesc: t.Format("%02u.%02u.2026", 1 + n % 9, 1 + n % 4); break;
    case kSortTime:
    case kSortTimeDesc:
        if (n % 7 != 0)   // else no time
            t.Format("%02u:%02u", n % 5, n % 3 * 15);
        break;
    case kSortDayMonth: t.Format("%02u.%02u.%u", 1 + n % 5, 1 + n % 3, 2020 + n % 4); break;
    case kSortTrailing:
    case kSortTrailingDesc: t.Format("Re %u", n % 11); break;
    default: t = kWords[n % 8]; break;
    }
    return t;
}

}  // namespace

// A list sorted by a column, then rows added, rewritten and deleted: the
// written rows go where the column sort puts them, in its direction and
// with its tie keys, and the list stands as a full sort would leave it.
TEST(ListRowStore, KeepOrderPlacesWrittenRowsWhereTheColumnSortPutsThem)
{
    const int kinds[] = {kSortText, kSortAmount, kSortAmountDesc, kSortDate, kSortDateDesc, kSortTime,
                         kSortTimeDesc, kSortDayMonth, kSortTrailing, kSortTrailingDesc, kSortDateTime};
    for (int kind : kinds) {
        for (bool byKey : {false, true}) {
            // byKey: the column sorts by the page's own values, not its cells.
            CListRowStore store;
            store.AddColumn();
            std::vector<unsigned> werte;   // by storage index
            const auto add = [&](unsigned n, DWORD id) {
                werte.push_back(n);
                return store.AddRow(byKey ? nullptr : CellOfKind(kind, n).GetString(), -1, id, -1);
            };
            if (byKey) {
                store.SetCellSource([&](int s, int) { return CellOfKind(kind, werte[size_t(s)]); });
                store.SetNumberKey(0, [&](int s) { return int64_t(werte[size_t(s)] % 13) - 4; });
                store.SetTextKey(0, [&](int s) { return CellOfKind(kind, werte[size_t(s)]); });
            }
            for (unsigned i = 0; i < 60; ++i)
                add(i * 7 + 3, DWORD(i % 9));   // tie keys repeat too
            store.Sort(0, kind, true);

            const auto rewrite = [&](int row, unsigned n) {
                const int s = store.GetStorageIndex(row);
                werte[size_t(s)] = n;
                if (byKey)
                    store.ForgetRow(row);
                else
                    store.SetText(row, 0, CellOfKind(kind, n));
            };
            add(1000, 3);
            add(5, 0);
            rewrite(10, 77);
            rewrite(0, 4);
            werte.erase(werte.begin() + store.GetStorageIndex(30));
            store.DeleteRow(30);
            rewrite(store.GetRowCount() - 1, 12);
            store.SetItemData(20, 2);   // a new tie key
            store.KeepOrder();
            std::vector<int> kept = ShownRows(store);
            store.Sort(0, kind, true);
            EXPECT_EQ(kept, ShownRows(store)) << "kind " << kind << (byKey ? " by key" : " by cells");

            // One row written: to the top, to the end, to where it stood.
            for (const auto& [row, n] : {std::pair{40, 0u}, {3, 1000u}, {store.GetRowCount() - 1, 999u}, {25, 0u}}) {
                rewrite(row, n == 0 ? werte[size_t(store.GetStorageIndex(row))] + 4 : n);
                store.KeepOrder();
                kept = ShownRows(store);
                store.Sort(0, kind, true);
                EXPECT_EQ(kept, ShownRows(store)) << "kind " << kind << " row " << row;
            }
            rewrite(7, werte[size_t(store.GetStorageIndex(7))]);   // unchanged: stays
            EXPECT_FALSE(store.KeepOrder());
        }
    }
}

// Sorted by running balances, a change moves every balance after it by its
// amount: the rows before and after stay in order among themselves and are
// merged into the order a full sort gives; values changed beyond any runs
// are sorted whole.
TEST(ListRowStore, KeepOrderMergesShiftedBalances)
{
    enum Neu { Verschoben, Gemischt, Umgekehrt };
    struct Case {
        int kind;
        int from;       // storage rows from here on move by
        int32_t shift;
        int added;      // rows added after the change
        Neu neu;
    };
    const Case cases[] = {
        {kSortAmount, 40, 5000, 1, Verschoben},       // a new income
        {kSortAmountDesc, 40, -5000, 1, Verschoben},  // a new expense, sorted descending
        {kSortAmountDesc, 10, 123, 0, Verschoben},    // a changed amount
        {kSortAmount, 0, -99999, 0, Verschoben},      // the opening balance lowered: all move
        {kSortAmountDesc, 70, 0, 0, Verschoben},      // a mark: nothing moves
        {kSortAmount, 0, 0, 3, Gemischt},             // every value anew
        {kSortAmountDesc, 0, 0, 0, Umgekehrt},        // as many runs as rows
    };
    for (const Case& c : cases) {
        CListRowStore store;
        store.AddColumn();
        std::vector<int64_t> saldo;
        int64_t s = 0;
        for (int i = 0; i < 80; ++i) {
            s += (i % 3 == 0 ? 1 : -1) * (i * 37 % 101) * 100;
            saldo.push_back(s);
            store.AddRow(nullptr, -1, DWORD(i), -1);
        }
        store.SetNumberKey(0, [&saldo](int r) { return saldo[size_t(r)]; });
        store.Sort(0, c.kind, true);
        for (int i = 0; i < c.added; ++i) {
            saldo.push_back(saldo[size_t(c.from)] - 1 + i);
            store.AddRow(nullptr, -1, DWORD(100 + i), -1);
        }
        for (size_t r = 0; r < saldo.size(); ++r) {
            if (c.neu == Gemischt)
                saldo[r] = int64_t(r * 7919 % 83);
            else if (c.neu == Umgekehrt)
                saldo[r] = -saldo[r];
            else if (int(r) >= c.from && r < 80)
                saldo[r] += c.shift;
        }
        const std::vector<int> before = ShownRows(store);
        const bool changed = store.KeepOrder(0);
        const std::vector<int> kept = ShownRows(store);
        EXPECT_EQ(changed, kept != before) << c.from;
        store.Sort(0, c.kind, true);
        EXPECT_EQ(kept, ShownRows(store)) << c.from << " " << c.shift;
    }
}

// A page may leave its cells to a cell source: each cell is asked once, on
// its first read, and kept; written cells are never asked; a forgotten row
// or column is asked again; sort and the column texts make every cell.
TEST(ListRowStore, CellSourceMakesACellOnItsFirstRead)
{
    CListRowStore store;
    store.AddColumn();
    store.AddColumn();
    std::vector<std::pair<int, int>> asked;
    int version = 1;
    store.SetCellSource([&](int s, int c) {
        asked.emplace_back(s, c);
        CString text;
        text.Format("%d", (3 - s) * 10 + c + version * 100);   // storage 0 holds the largest numbers
        return text;
    });
    store.AddRow(nullptr, -1, 1, -1);
    store.AddRow("fest", -1, 2, -1);   // column 0 written: never asked
    store.AddRow(nullptr, -1, 3, -1);
    store.SetRowTag(2, 42);
    EXPECT_TRUE(asked.empty());        // adding asks nothing

    EXPECT_EQ(store.GetText(2, 1), "111");
    EXPECT_EQ(store.TextRef(2, 1), "111");
    EXPECT_EQ(asked.size(), 1u);       // kept after the first read
    EXPECT_EQ(store.GetText(1, 0), "fest");
    EXPECT_EQ(store.GetText(5, 0), "");   // outside the rows: nothing asked
    EXPECT_EQ(asked.size(), 1u);

    store.SetText(0, 1, "gesetzt");
    EXPECT_EQ(store.GetText(0, 1), "gesetzt");
    version = 2;
    store.ForgetRow(2);
    EXPECT_EQ(store.GetText(2, 1), "211");
    store.ForgetColumn(1);
    EXPECT_EQ(store.GetText(0, 1), "231");   // the written text is forgotten too

    // Sorting column 0 by amount makes its missing cells: 230, fest (0), 210.
    asked.clear();
    store.Sort(0, kSortAmount, true);
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{0, 0}, {2, 0}}));
    EXPECT_EQ(Shown(store), (std::vector<std::string>{"fest", "210", "230"}));
    EXPECT_EQ(store.GetRowTag(1), 42u);      // the tag follows its row
    EXPECT_EQ(store.GetColumnTexts(1).GetSize(), 3);

    // A deleted row takes its texts and tag along; the rest keep theirs.
    store.DeleteRow(0);
    EXPECT_EQ(Shown(store), (std::vector<std::string>{"210", "230"}));
    EXPECT_EQ(store.GetRowTag(0), 42u);
    EXPECT_EQ(store.RowTagAt(1), 42u);       // storage 2 became 1

    // Without a source the cells nobody wrote read "".
    store.SetCellSource(nullptr);
    store.AddRow(nullptr, -1, 4, -1);
    EXPECT_EQ(store.GetText(2, 0), "");
    EXPECT_EQ(store.GetText(2, 1), "");
}

// A page's own sort keys give the order the cell texts give, ties included,
// and the sort makes no cell.
TEST(ListRowStore, SortKeysGiveTheOrderOfTheTextsWithoutMakingCells)
{
    struct Case {
        int kind;
        std::vector<const char*> texts;
    };
    const Case cases[] = {
        {kSortText, {"Zahl", "\xC4rger", "apfel", "Aber", "aber"}},
        {kSortAmount, {"10,00", "-2,50", "3,00", "-2,50", "1.234,00", ""}},
        {kSortAmountDesc, {"10,00", "-2,50", "3,00", "-2,50", "10,00"}},
        {kSortDate, {"03.01.2024", "01.02.2023", "03.01.2024", "", "02.01.2024"}},
        {kSortDateDesc, {"03.01.2024", "01.02.2023", "03.01.2024", "02.01.2024"}},
        {kSortTime, {"10:00", "9:30", "10:00", "23:59"}},
        {kSortTimeDesc, {"10:00", "9:30", "10:00", "23:59"}},
        {kSortDayMonth, {"05.03.2020", "01.12.2024", "04.03.2030", "05.03.2020"}},
    };
    for (const Case& c : cases) {
        for (const bool stable : {false, true}) {
            CListRowStore byText;
            Fill(byText, c.texts);
            byText.Sort(0, c.kind, stable);

            CListRowStore byKey;
            byKey.AddColumn();
            int made = 0;
            byKey.SetCellSource([&](int s, int) {
                ++made;
                return CString(c.texts[size_t(s)]);
            });
            DWORD data = 1;
            for (size_t i = 0; i < c.texts.size(); ++i)
                byKey.AddRow(nullptr, -1, data++, -1);
            const auto text = [&c](int s) { return c.texts[size_t(s)]; };
            byKey.SetTextKey(0, [text](int s) { return CString(text(s)); });
            byKey.SetNumberKey(0, [&c, text](int s) -> int64_t {
                switch (c.kind) {
                case kSortAmount:
                case kSortAmountDesc: return SortKeyNumber(text(s));
                case kSortDate:
                case kSortDateDesc: return SortKeyDate(text(s), false);
                case kSortTime:
                case kSortTimeDesc: return SortKeyTime(text(s), true);
                default: return SortKeyDayOfYear(text(s));
                }
            });
            byKey.Sort(0, c.kind, stable);
            EXPECT_EQ(made, 0) << "kind " << c.kind;
            for (int r = 0; r < byText.GetRowCount(); ++r)
                EXPECT_EQ(byKey.GetItemData(r), byText.GetItemData(r)) << "kind " << c.kind << " stable " << stable
                                                                      << " row " << r;
        }
    }

    // Without a key for the kind the column sorts by its texts again.
    CListRowStore store;
    Fill(store, {"b", "a"});
    store.SetNumberKey(0, [](int s) { return int64_t(-s); });
    store.Sort(0, kSortText, false);
    EXPECT_EQ(Shown(store), (std::vector<std::string>{"a", "b"}));
    store.SetTextKey(0, [](int s) { return CString(s == 0 ? "a" : "b"); });
    store.Sort(0, kSortText, false);
    EXPECT_EQ(Shown(store), (std::vector<std::string>{"b", "a"}));
    store.SetTextKey(0, nullptr);
    store.Sort(0, kSortText, false);
    EXPECT_EQ(Shown(store), (std::vector<std::string>{"a", "b"}));
}

// The texts of a long list live in blocks: what was read or written keeps
// its text through a delete that moves it across a block's edge, and the
// rows never read are asked of the source when they are.
TEST(ListRowStore, DeleteMovesMadeTextsAcrossBlocks)
{
    CListRowStore store;
    store.AddColumn();
    int asked = 0;
    store.SetCellSource([&asked](int s, int) {
        ++asked;
        CString text;
        text.Format("s%d", s);
        return text;
    });
    for (DWORD i = 0; i < 600; ++i)
        store.AddRow(nullptr, -1, i, -1);
    for (int row : {255, 256, 599})
        store.GetText(row, 0);
    store.SetText(300, 0, "fest");
    EXPECT_EQ(asked, 3);

    store.DeleteRow(10);
    EXPECT_EQ(store.GetText(254, 0), "s255");
    EXPECT_EQ(store.GetText(255, 0), "s256");
    EXPECT_EQ(store.GetText(299, 0), "fest");
    EXPECT_EQ(store.GetText(598, 0), "s599");
    EXPECT_EQ(asked, 3);                       // moved, not asked again
    EXPECT_EQ(store.GetText(256, 0), "s256");  // never read: asked with its new place
    EXPECT_EQ(store.GetText(599, 0), "");      // beyond the rows
    EXPECT_EQ(asked, 4);
    EXPECT_EQ(store.GetColumnTexts(0).GetSize(), 599);
}

// A row added in one step holds all its values. Values only a few rows of
// a long list have (mark colour, document symbol, order key, flags) read 0
// on every other row, also past the last row that has one, and follow their
// rows through deletes and sorts, as the values every row has do.
TEST(ListRowStore, ValuesOfFewRowsStayWithTheirRows)
{
    struct Row { UINT image, second; COLORREF color; uint64_t data, data2; DWORD flags, tag; };
    CListRowStore store;
    store.AddColumn();
    store.Reserve(1000);
    std::vector<Row> rows;   // what the display rows should hold, top to bottom
    for (int i = 0; i < 1000; ++i) {
        CListRowStore::RowValues v;
        v.image = i % 3 - 1;
        v.secondImage = i == 500 ? 22 : 0;
        v.color = i % 100 == 5 ? RGB(i % 256, 1, 2) : 0;
        v.itemData = uint64_t(5000 - i);
        v.tag = DWORD(i + 1);
        ASSERT_EQ(store.AddRow(v), i);
        rows.push_back(Row{UINT(v.image + 1), v.secondImage, v.color, v.itemData, 0, 0, v.tag});
    }
    store.SetItemData2(700, 77);
    rows[700].data2 = 77;
    store.SetRowFlags(300, 0x3C);
    rows[300].flags = 0x3C;
    store.SetRowFlags(900, 0);     // 0 past the last row with flags
    store.SetSecondImage(950, 0);  // and past the last with a second image
    store.SetRowColor(999, RGB(9, 9, 9));
    rows[999].color = RGB(9, 9, 9);
    for (int r : {999, 505, 300, 0}) {   // the last row, rows with colour or flags, the first
        store.DeleteRow(r);
        rows.erase(rows.begin() + r);
    }
    store.SortByData([](const CListRowStore& s, int a, int b) { return s.ItemDataAt(a) < s.ItemDataAt(b); });
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.data < b.data; });
    ASSERT_EQ(store.GetRowCount(), int(rows.size()));
    for (int r = 0; r < store.GetRowCount(); ++r) {
        const Row& want = rows[size_t(r)];
        EXPECT_EQ(store.GetRowImage(r), want.image) << r;
        EXPECT_EQ(store.GetSecondImage(r), want.second) << r;
        EXPECT_EQ(store.GetRowColor(r), want.color) << r;
        EXPECT_EQ(store.GetItemData(r), want.data) << r;
        EXPECT_EQ(store.GetItemData2(r), want.data2) << r;
        EXPECT_EQ(store.GetRowFlags(r), want.flags) << r;
        EXPECT_EQ(store.GetRowTag(r), want.tag) << r;
    }
}

// Cell keys tell the print which cells read alike: asked of the page for
// all rows at once, by storage index, also after a sort and a delete; a
// written cell has none, as has a column without keys. A peek makes a
// missing cell without keeping it, and reads a kept or written one as it is.
TEST(ListRowStore, CellKeysAndPeekedCells)
{
    CListRowStore store;
    store.AddColumn();
    store.AddColumn();
    int asked = 0;
    store.SetCellSource([&asked](int s, int c) {
        ++asked;
        CString text;
        text.Format("%d/%d", s % 3, c);
        return text;
    });
    std::vector<std::pair<int, size_t>> keyed;   // the first storage row and the count of each question
    store.SetCellKeys(0, [&keyed](int first, std::span<std::optional<uint64_t>> keys) {
        keyed.emplace_back(first, keys.size());
        for (size_t i = 0; i < keys.size(); ++i) {
            const int s = first + int(i);
            keys[i] = s == 4 ? std::nullopt : std::optional<uint64_t>(s % 3);
        }
    });
    for (DWORD i = 0; i < 6; ++i)
        store.AddRow(nullptr, -1, 6 - i, -1);   // item data 6 .. 1
    store.SortByData();                         // by item data: the rows in reverse
    store.SetText(1, 0, "fest");                // storage row 4, written
    store.SetText(2, 1, "auch fest");           // storage row 3, in the column without keys

    std::vector<std::optional<uint64_t>> keys;
    store.GetCellKeys(0, keys);
    const std::vector<std::optional<uint64_t>> want = {0, 1, 2, 0, std::nullopt, 2};
    EXPECT_EQ(keys, want);
    EXPECT_EQ(keyed, (std::vector<std::pair<int, size_t>>{{0, 6}}));   // once for all rows
    store.SetText(0, 0, "auch fest");                                    // display row 0: storage row 5
    store.GetCellKeys(0, keys);
    EXPECT_EQ(keys, (std::vector<std::optional<uint64_t>>{0, 1, 2, 0, std::nullopt, std::nullopt}));   // written
    store.GetCellKeys(1, keys);
    EXPECT_TRUE(keys.empty());                                           // a column without keys
    store.DeleteRow(0);                                                  // storage row 5 goes
    store.GetCellKeys(0, keys);
    EXPECT_EQ(keys, (std::vector<std::optional<uint64_t>>{0, 1, 2, 0, std::nullopt}));

    // Peeking asks the source each time and keeps nothing; a kept cell is read.
    asked = 0;
    CString made;
    EXPECT_EQ(store.PeekText(0, 1, made), "1/1");                        // storage row 4
    EXPECT_EQ(&store.PeekText(0, 1, made), &made);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(store.GetText(0, 1), "1/1");                               // now kept
    EXPECT_NE(&store.PeekText(0, 1, made), &made);
    EXPECT_EQ(store.PeekText(1, 1, made), "auch fest");
    EXPECT_EQ(store.PeekText(0, 0, made), "fest");
    EXPECT_EQ(store.PeekText(7, 0, made), "");
    EXPECT_EQ(asked, 3);
}

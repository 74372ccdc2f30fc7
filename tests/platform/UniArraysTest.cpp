/*
 * Pins down how the container templates behave at their edges: a read outside the range or for an
 * absent key gives an empty value instead of failing, while GetPtr gives null. The element types
 * below carry the member that the lookups go by, and one of them counts its live objects, so
 * ownership is checked by that count returning to zero. The locked array is filled from several
 * threads at once, and its final size shows that no entry got lost.
 */
#include "platform/UniArrays.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/ClassVector.h"
#include "platform/MutexArray.h"

namespace {

struct Item {
    int32_t m_id = 0;
    CString name;
};

struct Keyed {
    CString m_key;
    int value = 0;
};

// Constructors add one to alive, the destructor takes one off, and assignment leaves it alone
// because no object begins or ends there.
struct Counted {
    static inline int alive = 0;
    int id = 0;
    Counted() { ++alive; }
    Counted(const Counted& o) : id(o.id) { ++alive; }
    Counted& operator=(const Counted&) = default;
    ~Counted() { --alive; }
};

} // namespace

TEST(UniArrays, ArrayTReadsZeroOutOfRange)
{
    Uni::ArrayT<int> a;
    EXPECT_EQ(a.Add(5), 0);
    EXPECT_EQ(a.Add(7), 1);
    struct Case { int index; int want; };
    const Case cases[] = {{0, 5}, {1, 7}, {2, 0}, {-1, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(a.GetAt(c.index), c.want) << c.index;
        EXPECT_EQ(static_cast<const Uni::ArrayT<int>&>(a)[c.index], c.want) << c.index;
    }
    a.ElementAt(9) = 3;                 // writes nowhere
    EXPECT_EQ(a.GetSize(), 2);
    // Index 3 lies one past the next free place, so index 2 is filled with 0 on the way.
    a.SetAtGrow(3, 9);
    EXPECT_EQ(a.vec(), (std::vector<int>{5, 7, 0, 9}));
    EXPECT_EQ(a.Find(9), 3);
    // Ten are asked for but only three are there from index 1 on; the count is cut to those.
    a.RemoveAt(1, 10);
    EXPECT_EQ(a.vec(), (std::vector<int>{5}));

    Uni::StringArray s{"b", "A", "a"};
    s.Sort();                           // case-sensitive bytes
    EXPECT_EQ(s.GetAt(0), "A");
    EXPECT_EQ(s.FindNoCase("B"), 2);
    EXPECT_EQ(s.GetAt(5), "");
}

TEST(UniArrays, MapT)
{
    Uni::MapT<CString, int> m;
    m.SetAt("Kasse", 1000);
    m["Bank"] = 1200;
    int v = -1;
    EXPECT_TRUE(m.Lookup("Bank", v));
    EXPECT_EQ(v, 1200);
    EXPECT_FALSE(m.Lookup("Post", v));
    EXPECT_EQ(v, 1200);                 // unchanged on a miss
    EXPECT_EQ(m.Get("Post"), 0);
    EXPECT_TRUE(m.RemoveKey("Kasse"));
    EXPECT_FALSE(m.RemoveKey("Kasse"));
    // Only "Bank" is left: neither Lookup nor Get for "Post" created an entry.
    EXPECT_EQ(m.GetCount(), 1);
}

TEST(UniArrays, OwningArraysAndFallback)
{
    {
        Uni::ClassArrayIdT<Counted> a;
        a.AddNew().id = 4;
        // Add takes over the pointer, so the test must not delete it.
        Counted* c = new Counted;
        c->id = 9;
        EXPECT_EQ(a.Add(c), 1);
        EXPECT_EQ(a.Add(static_cast<Counted*>(nullptr)), -1);
        EXPECT_EQ(a.FindIndexById(9), 1);
        EXPECT_EQ(&a.FindById(9), c);
        a.GetAt(7).id = 55;             // the fallback may be scribbled on...
        EXPECT_EQ(a.FindById(55).id, 0);   // ...but is handed out reset
        a.RemoveAt(0);                  // deletes
        EXPECT_EQ(a.GetSize(), 1);
        // Detach hands the object over undeleted; the copy added next is a separate one.
        std::unique_ptr<Counted> kept = a.Detach(0);
        EXPECT_EQ(kept->id, 9);
        EXPECT_EQ(a.GetSize(), 0);
        a.AddCopy(*kept);
        int sum = 0;
        for (Counted& x : a)
            sum += x.id;
        EXPECT_EQ(sum, 9);
    }
    EXPECT_EQ(Counted::alive, 0);       // everything owned was deleted

    ClassVector<Item> v;
    v.AddCopy(Item{3, "drei"});
    v.AddCopy(Item{1, "eins"});
    EXPECT_EQ(v.FindById(1).name, "eins");
    EXPECT_EQ(v.FindById(2).name, "");
    EXPECT_EQ(v.GetAt(-1).m_id, 0);
    v.Sort([](const Item& a, const Item& b) { return a.m_id < b.m_id; });
    EXPECT_EQ(v.GetAt(0).name, "eins");
    EXPECT_EQ(v.GetPtr(2), nullptr);

    KeyVector<CString, Keyed> k;
    k.AddCopy(Keyed{"a", 1});
    k.AddCopy(Keyed{"b", 2});
    k.AddCopy(Keyed{"a", 3});
    EXPECT_EQ(k.Find("a").value, 1);
    EXPECT_EQ(k.FindLast("a").value, 3);
    EXPECT_EQ(k.Find("z").value, 0);
    EXPECT_FALSE(k.Contains("z"));

    ValueVector<CString> vv{"x"};
    EXPECT_EQ(vv.GetAt(0), "x");
    EXPECT_EQ(vv.GetAt(1), "");
}

TEST(UniArrays, MutexArray)
{
    MutexArrayT<CString> queue;
    queue.Add("eins");
    queue.Add("zwei");
    CString first;
    EXPECT_TRUE(queue.PopFront(first));
    EXPECT_EQ(first, "eins");
    EXPECT_EQ(queue.GetAt(3), "");
    {
        MutexArrayT<CString>::Guard guard(queue, 100);
        ASSERT_TRUE(guard.IsLocked());
        EXPECT_EQ(queue.GetSize(), 1);          // recursive: the owner may go on
        std::atomic<bool> other{true};
        // The flag starts true, so only a refused lock turns it false; the thread unlocks only
        // what it got.
        std::thread t([&] { other = queue.Lock(20); if (other) queue.Unlock(); });
        t.join();
        EXPECT_FALSE(other);                    // another thread times out
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] { for (int i = 0; i < 500; ++i) queue.Add("x"); });
    for (std::thread& t : threads)
        t.join();
    // One entry was left after the pop and four threads add 500 each: 1 + 4 * 500 = 2001.
    EXPECT_EQ(queue.GetSize(), 2001);
}

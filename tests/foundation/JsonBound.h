#pragma once
// Lowers the bound that every read of JSON or XML text takes by default, for
// as long as the object lives: a test then meets it with a reply of some
// kilobytes instead of hundreds of megabytes. The default itself is tested
// in the foundation's tests.
#include <cstddef>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "foundation/JsonValue.h"

class LowerJsonBound {
public:
    explicit LowerJsonBound(size_t bytes) : m_old(XJsonLimit::s_defaultBytes.exchange(bytes)) {}
    ~LowerJsonBound() { XJsonLimit::s_defaultBytes = m_old; }
    LowerJsonBound(const LowerJsonBound&) = delete;
    LowerJsonBound& operator=(const LowerJsonBound&) = delete;

private:
    size_t m_old;
};

/// \p read (one text read within the limit it is given) without bound, then
/// at the bytes that built and one byte below: it reads at them and fails
/// below, noting it; each of its \p values counts at least its node.
inline void ExpectReadStopsAtItsBytes(const std::function<bool(XJsonLimit&)>& read, size_t values, const std::string& what)
{
    XJsonLimit free{SIZE_MAX, SIZE_MAX};
    ASSERT_TRUE(read(free)) << what;
    EXPECT_FALSE(free.reached) << what;
    EXPECT_GE(free.built, values * sizeof(XJsonValue)) << what;
    XJsonLimit at{SIZE_MAX, free.built};
    EXPECT_TRUE(read(at)) << what;
    EXPECT_FALSE(at.reached) << what;
    EXPECT_EQ(at.built, free.built) << what;
    XJsonLimit below{SIZE_MAX, free.built - 1};
    EXPECT_FALSE(read(below)) << what;
    EXPECT_TRUE(below.reached) << what;
}

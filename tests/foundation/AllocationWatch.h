#pragma once
// The watch of what a thread allocates (AllocationWatchClass.h), with the
// replacement of the program's operator new and delete that counts for it:
// include it in one file of a test program only.
#include <cstddef>
#include <cstdlib>
#include <new>

#include "tests/foundation/AllocationWatchClass.h"

namespace allocation_watch {
inline void* Allocate(size_t bytes)
{
    AllocationWatch::Take(bytes);
    return std::malloc(bytes ? bytes : 1);
}
}  // namespace allocation_watch

void* operator new(size_t bytes)
{
    if (void* p = allocation_watch::Allocate(bytes))
        return p;
    throw std::bad_alloc();
}
void* operator new[](size_t bytes)
{
    return operator new(bytes);
}
void* operator new(size_t bytes, const std::nothrow_t&) noexcept
{
    return allocation_watch::Allocate(bytes);
}
void* operator new[](size_t bytes, const std::nothrow_t&) noexcept
{
    return allocation_watch::Allocate(bytes);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

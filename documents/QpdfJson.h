#pragma once
// qpdf's JSON.hh, readable by clang before 15 in C++20 as well. Include it
// before any other qpdf header.
//
// JSON.hh keeps a std::vector<JSON> in a class nested in JSON, whose
// destructor is defined there, before JSON is complete. C++20 made the
// vector's destructor constexpr, and clang 14 instantiates it at that point
// and stops. The two destructors are therefore declared here as explicit
// specialisations and defined once JSON is complete, doing what the library's
// own do (destroy the elements, give back the storage).
#ifndef POINTERHOLDER_TRANSITION
#define POINTERHOLDER_TRANSITION 4  // qpdf's std::shared_ptr interface only
#endif

#include <vector>  // defines __GLIBCXX__ for the test below

#if defined(__clang__) && __clang_major__ < 15 && __cplusplus >= 202002L && defined(__GLIBCXX__)
class JSON;
template <>
constexpr std::_Vector_base<JSON, std::allocator<JSON>>::~_Vector_base() noexcept;
template <>
constexpr std::vector<JSON, std::allocator<JSON>>::~vector() noexcept;

#include <qpdf/JSON.hh>

template <>
constexpr std::_Vector_base<JSON, std::allocator<JSON>>::~_Vector_base() noexcept
{
    _M_deallocate(_M_impl._M_start, static_cast<size_t>(_M_impl._M_end_of_storage - _M_impl._M_start));
}
template <>
constexpr std::vector<JSON, std::allocator<JSON>>::~vector() noexcept
{
    std::_Destroy(this->_M_impl._M_start, this->_M_impl._M_finish, this->_M_get_Tp_allocator());
}
#else
#include <qpdf/JSON.hh>
#endif

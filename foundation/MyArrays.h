#pragma once
// The program's own arrays over the class library's value arrays.
#include "platform/Arrays.h"

class CMyStringArray : public CStringArray {
public:
    CMyStringArray() = default;
    virtual ~CMyStringArray() = default;
    CMyStringArray(const CMyStringArray&) = default;
    CMyStringArray& operator=(const CMyStringArray&) = default;
};

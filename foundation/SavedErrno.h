#pragma once
// Keeps errno of a failed call across the clean-up calls after it (a close,
// an unlink), which may change it, so that the caller still reads why the
// call failed.
#include <cerrno>

class SavedErrno {
public:
    SavedErrno() : m_errno(errno) {}
    ~SavedErrno() { errno = m_errno; }
    SavedErrno(const SavedErrno&) = delete;
    SavedErrno& operator=(const SavedErrno&) = delete;

private:
    int m_errno;
};

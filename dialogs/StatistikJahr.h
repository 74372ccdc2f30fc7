#pragma once
// The year the statistics page shows, shared with the year menu of the
// page base. 0 until the statistics page sets it.
#include <cstdint>

extern int32_t StatistikJahr;

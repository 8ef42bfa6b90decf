#pragma once

#include <windows.h>

// Milliseconds since 1970 on the wall clock, which Wine shares with the shell,
// so that delays can be measured across Windows programs and scripts.
inline unsigned long long unixMilliseconds()
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const unsigned long long ticks =
        (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    constexpr unsigned long long kTicksFrom1601To1970 = 116444736000000000ULL;
    return (ticks - kTicksFrom1601To1970) / 10000;
}

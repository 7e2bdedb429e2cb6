// BenchScale.h
//
// The size a benchmark works at. Run by hand it works at its full size; the
// test suite runs every benchmark once with INVORA_BENCH_SMOKE set, at a tiny
// size, only to see that it still runs to its end (its figures mean nothing).
#pragma once

#include <cstdlib>

inline bool IsBenchSmokeRun()
{
    const char* value = std::getenv("INVORA_BENCH_SMOKE");
    return value && *value && *value != '0';
}

// full, or smoke in a smoke run.
inline int BenchCount(int full, int smoke)
{
    return IsBenchSmokeRun() ? smoke : full;
}

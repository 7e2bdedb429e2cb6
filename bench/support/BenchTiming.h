// BenchTiming.h
//
// The wall-clock timing every benchmark uses to time its work and the same
// work done the bare way.
#pragma once

#include <chrono>

// Seconds taken by one call of work.
template <typename Work>
double Seconds(Work&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

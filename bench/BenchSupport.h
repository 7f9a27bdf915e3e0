#pragma once
// What the benchmarks share: wall-clock seconds and the process's resident memory.
#include <chrono>
#include <fstream>
#include <unistd.h>

namespace WendlorinBench {

inline double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double residentMB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1e6;
}

} // namespace WendlorinBench

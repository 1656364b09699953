#pragma once
// Clocks the benchmarks share: wall time of a QElapsedTimer and the process's CPU time, both in
// milliseconds. On a machine shared with other jobs CPU time varies far less than wall time.

#include <QElapsedTimer>

#include <ctime>

inline double ms(const QElapsedTimer& t) {
    return t.nsecsElapsed() / 1e6;
}

inline double cpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

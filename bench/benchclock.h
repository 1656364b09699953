#pragma once
// Clocks the benchmarks share: wall time of a QElapsedTimer and the process's CPU time, both in
// milliseconds (on a machine shared with other jobs CPU time varies far less than wall time);
// and the process's memory, resident now and at its peak, in MB.

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QList>

#include <ctime>
#include <sys/resource.h>

inline double ms(const QElapsedTimer& t) {
    return t.nsecsElapsed() / 1e6;
}

inline double cpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

inline long currentRssMb() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLong() * 4096 / 1048576 : 0;
}

inline long peakRssMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

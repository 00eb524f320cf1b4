#pragma once
// The benches' one clock: how long a piece of work takes, in seconds.
#include <QElapsedTimer>

#include <functional>

inline double seconds(const std::function<void()>& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e9;
}

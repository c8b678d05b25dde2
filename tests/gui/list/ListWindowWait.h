#pragma once
// Waiting for a list window's reading, as the list window tests do.
#include "gui/list/frm_List.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <functional>

// Lets the window's events run until `done` holds (or a generous limit has
// passed, so a fault fails the test instead of hanging it).
inline bool WaitUntil(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 120'000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return done();
}

inline void WaitForEnd(frm_List& window) {
    EXPECT_TRUE(WaitUntil([&] { return !window.Running(); })) << "the reading did not end";
    QCoreApplication::processEvents();
}

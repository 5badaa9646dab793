#pragma once

// Waiting in a GoogleTest test for something the event loop brings about
// (a window shown, a thread's result delivered). Qt's QTRY_ macros report
// a timeout to QTest's own log, which a GoogleTest run never reads: the
// test would go on as passed. These fail the test, and stop it, instead.

#include <QTest>
#include <gtest/gtest.h>

// Events processed until condition holds, at most delaiMs.
#define ATTEND_QUE(condition, delaiMs)                                                                                 \
    ASSERT_TRUE(QTest::qWaitFor([&]() -> bool { return bool(condition); }, delaiMs))                                   \
        << "still false after " << (delaiMs) << " ms: " #condition

// Events processed until actuel == attendu, at most delaiMs; on a timeout
// both values are shown.
#define ATTEND_EGAL(actuel, attendu, delaiMs)                                                                          \
    do {                                                                                                               \
        if (!QTest::qWaitFor([&]() -> bool { return (actuel) == (attendu); }, delaiMs)) {                              \
            ASSERT_EQ(actuel, attendu) << "after " << (delaiMs) << " ms";                                              \
        }                                                                                                              \
    } while (0)

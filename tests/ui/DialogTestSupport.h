// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers of the dialog tests: acting inside a modal dialog once it is open, and finding its
// controls by the names they have in the designs.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace nimbora::test {

// Runs `act` once with the modal dialog that opens next (from inside its event loop). Call it
// right before the code that opens the dialog; `act` should close it. The answer is the watch,
// to be stopped when no dialog came.
inline QPointer<QTimer> WhenModal(std::function<void(QDialog&)> act)
{
    // The dialog shows before its event loop runs; a timer of that loop finds it.
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act = std::move(act)] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        // As the user's click would: keys then reach the focused control, not the window alone.
        QApplication::setActiveWindow(dialog);
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        act(*dialog);
    });
    timer->start();
    return timer;
}

// The text of the message box that `trigger` shows (which is closed with OK), or
// "<keine Meldung>". Only a message box counts: the dialog that shows it is modal itself and may
// turn its own event loop while it waits (a server test), before any box is there.
inline QString MessageOf(const std::function<void()>& trigger)
{
    QString text = QStringLiteral("<keine Meldung>");
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible())
            return;
        watch.stop();
        text = box->text();
        box->accept();
    });
    watch.start();
    trigger();
    return text;
}

// The control named `name` (the design's name) inside `window`; fails the test when missing.
template <class T>
T* Control(const QWidget& window, const char* name)
{
    T* control = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
}

// Watches a dialog's step that waits on a silent server: a 10-ms timer counts how often the
// dialog's thread turns meanwhile, and after `delayMs` `stop` runs and a clock starts, to measure
// how soon the step ends.
class TWaitProbe {
public:
    TWaitProbe(int delayMs, std::function<void()> stop)
    {
        QObject::connect(&FTick, &QTimer::timeout, [this] { ++FiTicks; });
        FTick.start(10);
        // The tick timer is the context: a probe that is gone never stops anything.
        QTimer::singleShot(delayMs, &FTick, [this, stop = std::move(stop)] {
            FClock.start();
            stop();
        });
    }
    int Ticks() const { return FiTicks; }
    // Milliseconds since the stop; -1 when it never came.
    qint64 SinceStop() const { return FClock.isValid() ? FClock.elapsed() : -1; }

private:
    QTimer FTick;
    QElapsedTimer FClock;
    int FiTicks = 0;
};

} // namespace nimbora::test

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs a piece of work on the thread of a Qt object (the GUI thread for a window) and waits for
// it: directly when the caller is on that thread already, else through the object's event queue.
// What the work answers or raises (also what is not a std::exception) comes back to the caller.
// The object's thread must keep its event loop turning meanwhile; a GUI thread that waits for the
// caller would wait forever.
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace nimbora {

template <class Work>
auto RunOnThreadOf(QObject* context, Work&& work) -> std::invoke_result_t<Work&>
{
    using TResult = std::invoke_result_t<Work&>;
    if (QThread::currentThread() == context->thread())
        return work();
    std::exception_ptr error;
    if constexpr (std::is_void_v<TResult>) {
        QMetaObject::invokeMethod(
            context,
            [&] {
                try {
                    work();
                } catch (...) {
                    error = std::current_exception();
                }
            },
            Qt::BlockingQueuedConnection);
        if (error)
            std::rethrow_exception(error);
    } else {
        std::optional<TResult> result;
        QMetaObject::invokeMethod(
            context,
            [&] {
                try {
                    result.emplace(work());
                } catch (...) {
                    error = std::current_exception();
                }
            },
            Qt::BlockingQueuedConnection);
        if (error)
            std::rethrow_exception(error);
        return std::move(*result);
    }
}

} // namespace nimbora

#pragma once
// The one place where a user action runs. Every handler that Qt's event loop calls (clicks,
// menu items, key handlers of the library's windows) goes through runUserAction: a silent
// abort ends the action without a message, any other exception shows an error box with its
// message, and no exception ever reaches the event loop.

#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <utility>

class QWidget;

namespace ui {

// Runs the action; true when it ended normally, false when it was aborted or failed.
bool runUserAction(QWidget* parent, const std::function<void()>& action) noexcept;

// The text an error box shows for an exception (UTF-8 of what(); a fixed text for others).
QString exceptionMessage(const std::exception_ptr& error);

// Shows the error box for an exception as the runner does (nothing for a silent abort).
void showException(QWidget* parent, const std::exception_ptr& error) noexcept;

// Connects a signal to a user action: the slot runs through runUserAction with the context's
// window as the parent of any error box.
template <typename Sender, typename Signal, typename Slot>
QMetaObject::Connection connectAction(Sender* sender, Signal signal, QWidget* context, Slot slot)
{
    return QObject::connect(sender, signal, context, [context, slot = std::move(slot)](auto&&... args) {
        runUserAction(context, [&] { slot(std::forward<decltype(args)>(args)...); });
    });
}

} // namespace ui

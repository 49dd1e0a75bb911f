// KeyPreview: an application-wide event filter that hands a window's key presses to the
// window's handler before the focused control sees them.
#include "key_preview.h"

#include "user_action.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace ui {

KeyPreview::KeyPreview(QWidget* window, Handler handler)
    : QObject(window), m_window(window), m_handler(std::move(handler))
{
    QCoreApplication::instance()->installEventFilter(this);
}

bool KeyPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto* target = static_cast<QWidget*>(watched);
    if (target->window() != m_window)
        return false;
    // A key press that the control ignores travels on to its parents; only its first stop, the
    // focused control, is the window's to look at.
    QWidget* focused = m_window->focusWidget();
    if (target != (focused ? focused : m_window))
        return false;
    bool consumed = true; // a failing handler keeps the key from the control
    runUserAction(m_window, [&] { consumed = m_handler(target, static_cast<QKeyEvent*>(event)); });
    return consumed;
}

} // namespace ui

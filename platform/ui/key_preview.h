#pragma once
// Key preview: a window sees every key press meant for one of its controls before the control
// does, and may keep it from the control. Qt delivers a key press to the focused control
// first; an application-wide filter looks at it on the way in.

#include <QObject>

#include <functional>

class QKeyEvent;
class QWidget;

namespace ui {

class KeyPreview : public QObject {
public:
    // Returns true when the key press is consumed (the control never receives it). The target
    // is the window's focused control, or the window itself when no control has the focus.
    using Handler = std::function<bool(QWidget* target, QKeyEvent* event)>;

    // Lives as a child of the window; watches only that window's key presses.
    KeyPreview(QWidget* window, Handler handler);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    Handler m_handler;
};

} // namespace ui

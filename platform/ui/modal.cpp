// The modal service: Qt's modal loop by default (ended when the window hides), an answerer for
// tests.
#include "modal.h"

#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>

namespace ui {

namespace {

// Ends a local loop when the watched window is hidden.
class HideWatcher : public QObject {
public:
    explicit HideWatcher(QEventLoop& loop) : m_loop(loop) { }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Quitting only ends the loop once this event is handled; returning the base result lets
        // the Hide event still reach the window.
        if (event->type() == QEvent::Hide)
            m_loop.quit();
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop& m_loop;
};

QtModalService g_qtService;
ModalService* g_service = nullptr;

} // namespace

int QtModalService::exec(QWidget& window)
{
    // Dialogs run their own loop and return their own result; every other window returns 0.
    if (auto* dialog = qobject_cast<QDialog*>(&window))
        return dialog->exec();

    QPointer<QWidget> guard(&window);
    const Qt::WindowModality previousModality = window.windowModality();
    const bool wasHidden = window.isHidden();
    // Only a window that was hidden gets application modality, set before show so it applies; an
    // already visible window keeps its modality.
    if (wasHidden)
        window.setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    HideWatcher watcher(loop);
    window.installEventFilter(&watcher);
    // Destroying the window also ends the loop, covering a window that goes without a Hide event
    // reaching the watcher.
    QObject::connect(&window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window.show();
    // If show left the window invisible, no Hide would ever end the loop, so it is not entered.
    if (window.isVisible())
        loop.exec(QEventLoop::DialogExec);
    // The guard is null when the window was destroyed inside the loop, leaving nothing to restore.
    if (guard) {
        guard->removeEventFilter(&watcher);
        if (wasHidden)
            guard->setWindowModality(previousModality);
    }
    return 0;
}

ModalService& modalService() { return g_service ? *g_service : g_qtService; }

ModalService* setModalService(ModalService* service)
{
    ModalService* previous = g_service;
    g_service = service;
    return previous;
}

int execModal(QWidget& window) { return modalService().exec(window); }

ModalAnswerer::ModalAnswerer(Answer answer) : m_answer(std::move(answer)), m_previous(setModalService(this)) { }

ModalAnswerer::~ModalAnswerer()
{
    if (&modalService() == this)
        setModalService(m_previous);
}

int ModalAnswerer::exec(QWidget& window)
{
    m_windows.push_back(window.windowTitle().isEmpty() ? window.objectName() : window.windowTitle());
    // Without an answer function every window gets 0.
    return m_answer ? m_answer(window) : 0;
}

} // namespace ui

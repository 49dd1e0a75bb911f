#pragma once
// Modal windows: every window the library shows modally goes through execModal, so tests can
// answer a window (look at it, set its controls, pick a result) without a person.

#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace ui {

class ModalService {
public:
    virtual ~ModalService() = default;
    // Shows the window modally and returns its result when it closes.
    virtual int exec(QWidget& window) = 0;
};

// Runs the window's own modal loop: QDialog::exec for dialogs; other windows are shown
// application-modal and a local event loop runs until they are hidden or destroyed.
class QtModalService : public ModalService {
public:
    int exec(QWidget& window) override;
};

ModalService& modalService();
// Installs a service (null restores QtModalService); returns the previous one.
ModalService* setModalService(ModalService* service);

// Shows a window modally through the installed service.
int execModal(QWidget& window);

// Answers every modal window with a function, for as long as it lives, and keeps the titles
// (or object names, for windows without a title) of the windows it answered.
class ModalAnswerer : public ModalService {
public:
    using Answer = std::function<int(QWidget& window)>;

    explicit ModalAnswerer(Answer answer);
    ~ModalAnswerer() override;
    ModalAnswerer(const ModalAnswerer&) = delete;
    ModalAnswerer& operator=(const ModalAnswerer&) = delete;

    int exec(QWidget& window) override;

    const std::vector<QString>& windows() const { return m_windows; }

private:
    Answer m_answer;
    std::vector<QString> m_windows;
    ModalService* m_previous;
};

} // namespace ui

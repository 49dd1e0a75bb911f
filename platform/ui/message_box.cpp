// The message service: Qt's message boxes by default, a recorder for tests.
#include "message_box.h"

#include "application.h"
#include "modal.h"

#include <QMessageBox>

namespace ui {

namespace {

class QtMessageService : public MessageService {
public:
    void show(QWidget* parent, MessageKind kind, const QString& title, const QString& text) override
    {
        // Any kind other than Warning or Error keeps the information icon.
        QMessageBox::Icon icon = QMessageBox::Information;
        if (kind == MessageKind::Warning)
            icon = QMessageBox::Warning;
        else if (kind == MessageKind::Error)
            icon = QMessageBox::Critical;
        QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
        // Plain text, so a message containing "<" or tag-like text is shown as written and never
        // read as rich text.
        box.setTextFormat(Qt::PlainText);
        execModal(box);
    }
};

QtMessageService g_qtService;
MessageService* g_service = nullptr;

} // namespace

// When nothing is installed (g_service is null), the built-in Qt service answers, which is why
// installing null restores it.
MessageService& messageService() { return g_service ? *g_service : g_qtService; }

MessageService* setMessageService(MessageService* service)
{
    MessageService* previous = g_service;
    g_service = service;
    return previous;
}

void showMessage(MessageKind kind, const QString& text, QWidget* parent)
{
    const Application* app = Application::current();
    // Without an application object the title falls back to "R10", the same as Application's
    // default title.
    messageService().show(parent, kind, app ? app->title() : QStringLiteral("R10"), text);
}

MessageRecorder::MessageRecorder() : m_previous(setMessageService(this)) { }

MessageRecorder::~MessageRecorder()
{
    // Only restores the previous service while this recorder is still the installed one; a service
    // installed after it stays in place.
    if (&messageService() == this)
        setMessageService(m_previous);
}

void MessageRecorder::show(QWidget*, MessageKind kind, const QString& title, const QString& text)
{
    m_messages.push_back({kind, title, text});
}

} // namespace ui

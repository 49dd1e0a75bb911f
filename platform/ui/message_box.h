#pragma once
// Message boxes: an icon (information, warning or error), a Portuguese text and one OK button.
// Every box of the library goes through the installed service, so tests replace the service
// with a recorder and no box ever waits for a person.

#include <QString>

#include <vector>

class QWidget;

namespace ui {

enum class MessageKind { Information, Warning, Error };

class MessageService {
public:
    virtual ~MessageService() = default;
    // Shows one box and returns when the user has closed it.
    virtual void show(QWidget* parent, MessageKind kind, const QString& title, const QString& text) = 0;
};

// The service in use: the installed one, else the Qt message box.
MessageService& messageService();
// Installs a service (null restores the Qt message box); returns the previous one.
MessageService* setMessageService(MessageService* service);

// The title of every box is the application object's title.
void showMessage(MessageKind kind, const QString& text, QWidget* parent = nullptr);
inline void information(const QString& text, QWidget* parent = nullptr)
{
    showMessage(MessageKind::Information, text, parent);
}
inline void warning(const QString& text, QWidget* parent = nullptr) { showMessage(MessageKind::Warning, text, parent); }
inline void error(const QString& text, QWidget* parent = nullptr) { showMessage(MessageKind::Error, text, parent); }

// Records the boxes instead of showing them, for as long as it lives.
class MessageRecorder : public MessageService {
public:
    struct Message {
        MessageKind kind;
        QString title;
        QString text;
    };

    MessageRecorder();
    ~MessageRecorder() override;
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    void show(QWidget* parent, MessageKind kind, const QString& title, const QString& text) override;

    const std::vector<Message>& messages() const { return m_messages; }
    void clear() { m_messages.clear(); }

private:
    std::vector<Message> m_messages;
    MessageService* m_previous;
};

} // namespace ui

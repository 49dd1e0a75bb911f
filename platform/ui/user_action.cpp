// runUserAction: every event handler of the library runs through it; exceptions become an
// error box with their message (or nothing, for a silent abort) and never reach Qt.
#include "user_action.h"

#include "message_box.h"
#include "silent_abort.h"

#include <QWidget>

namespace ui {

QString exceptionMessage(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Erro desconhecido.");
    }
}

void showException(QWidget* parent, const std::exception_ptr& error) noexcept
{
    try {
        try {
            std::rethrow_exception(error);
        } catch (const SilentAbort&) {
            return;
        } catch (...) {
        }
        ui::error(exceptionMessage(error), parent ? parent->window() : nullptr);
    } catch (...) {
        // The box itself failed (out of memory, a failing service): nothing more can be shown.
    }
}

bool runUserAction(QWidget* parent, const std::function<void()>& action) noexcept
{
    try {
        action();
        return true;
    } catch (const SilentAbort&) {
        return false;
    } catch (...) {
        showException(parent, std::current_exception());
        return false;
    }
}

} // namespace ui

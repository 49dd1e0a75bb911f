// The library's application object: the windows it owns and destroys newest first, and the
// look it gives the library's windows while it lives.
#include "application.h"

#include <QCoreApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <algorithm>

namespace ui {

namespace {
Application* g_current = nullptr;
}

Application::Application(const QString& title) : m_title(title), m_previous(g_current)
{
    g_current = this;
    QFont::insertSubstitution(platformFontFamily(), windowFontFamily());
    if (QCoreApplication::instance()) {
        auto translator = std::make_unique<QTranslator>();
        // Debian's qt6-translations-l10n; without it Qt's texts stay English.
        if (translator->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"),
                             QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
            QCoreApplication::installTranslator(translator.get()))
            m_translator = std::move(translator);
    }
}

Application::~Application()
{
    destroyWindows();
    finalize();
    if (g_current == this)
        g_current = m_previous;
}

void Application::finalize()
{
    if (m_finalized)
        return;
    m_finalized = true;
    if (m_translator && QCoreApplication::instance())
        QCoreApplication::removeTranslator(m_translator.get());
    m_translator.reset();
    if (!m_previous) // an enclosing application object still wants the substitution
        QFont::removeSubstitutions(platformFontFamily());
}

Application* Application::current() { return g_current; }

void Application::adopt(QWidget* window)
{
    if (!window || owns(window))
        return;
    prune();
    m_windows.emplace_back(window);
}

bool Application::owns(const QWidget* window) const
{
    return std::any_of(m_windows.begin(), m_windows.end(),
                       [window](const QPointer<QWidget>& w) { return w && w.data() == window; });
}

void Application::destroyWindows()
{
    // Each reference is taken out of the list before its window is destroyed, so a window that
    // looks at the list while it goes never sees itself.
    while (!m_windows.empty()) {
        QPointer<QWidget> w = m_windows.back();
        m_windows.pop_back();
        delete w.data();
    }
}

std::vector<QWidget*> Application::windows() const
{
    std::vector<QWidget*> result;
    for (const auto& w : m_windows)
        if (w)
            result.push_back(w.data());
    return result;
}

void Application::prune()
{
    m_windows.erase(
        std::remove_if(m_windows.begin(), m_windows.end(), [](const QPointer<QWidget>& w) { return w.isNull(); }),
        m_windows.end());
}

void adoptWindow(QWidget* window)
{
    if (Application* app = Application::current())
        app->adopt(window);
}

void releaseWindow(QWidget* window)
{
    if (!window)
        return;
    window->hide();
    // A released window stays in its owner's list until it is gone, so an owner that goes first
    // still destroys it.
    if (Application* app = Application::current(); app && !window->parentWidget())
        app->adopt(window);
    window->deleteLater();
}

void processMessages() { QCoreApplication::processEvents(); }

} // namespace ui

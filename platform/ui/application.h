#pragma once
// The library's application object: it owns the library's top-level windows (destroying the
// ones still alive when it goes, newest first) and gives the title of the library's message
// boxes. One exists while the library is loaded; windows created while none exists have no
// owner and must be released by their creator.
//
// While it lives (until finalize), the windows look as a person here expects: their font "MS
// Sans Serif", which this system does not have, is drawn with the metric-compatible Liberation
// Sans instead of the wider font fontconfig would pick, and Qt's own texts (context menus,
// standard buttons) are Brazilian Portuguese.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QTranslator;

namespace ui {

class Application {
public:
    explicit Application(const QString& title = QStringLiteral("R10"));
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The application object of the library; null when none exists.
    static Application* current();

    const QString& title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }

    // Takes ownership of a top-level window.
    void adopt(QWidget* window);
    bool owns(const QWidget* window) const;
    // Destroys every window it owns, newest first.
    void destroyWindows();
    // Windows owned and still alive, oldest first.
    std::vector<QWidget*> windows() const;

    // Takes back the font substitution and the translations; the windows stay. Also done when
    // the object goes.
    void finalize();
    // Whether Qt's Portuguese translations were found and installed.
    bool translated() const { return m_translator != nullptr; }

    // The family the windows' font is drawn with, and the one it stands for.
    static QString windowFontFamily() { return QStringLiteral("Liberation Sans"); }
    static QString platformFontFamily() { return QStringLiteral("MS Sans Serif"); }

private:
    void prune();

    QString m_title;
    std::unique_ptr<QTranslator> m_translator;
    bool m_finalized = false;
    std::vector<QPointer<QWidget>> m_windows;
    Application* m_previous;
};

// Hands a new top-level window to the application object (when there is one).
void adoptWindow(QWidget* window);

// Releases a window: it is destroyed once the events already queued for it are handled. A window
// released while the application object goes is destroyed with it.
void releaseWindow(QWidget* window);

// Lets the event loop handle the events waiting in the queue.
void processMessages();

} // namespace ui

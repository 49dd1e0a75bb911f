#pragma once
// A flat tool-bar button that never takes the focus (clicking it leaves the focus where it
// was), with a replaceable click handler that runs as a user action and receives the button as
// its sender.

#include <QToolButton>

#include <functional>

namespace ui {

class SpeedButton : public QToolButton {
    Q_OBJECT
public:
    using ClickHandler = std::function<void(QObject* sender)>;

    explicit SpeedButton(QWidget* parent = nullptr);

    const ClickHandler& onClick() const { return m_onClick; }

    // The caption's colour while the button is enabled; a disabled button keeps the style's
    // greyed caption, so it reads as disabled.
    void setCaptionColor(const QColor& color);
    void setOnClick(ClickHandler handler) { m_onClick = std::move(handler); }

private:
    void runOnClick();

    ClickHandler m_onClick;
};

} // namespace ui

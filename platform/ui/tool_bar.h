#pragma once
// A tool bar laid out to the pixel: items from the left edge in the order added, each at its
// own width, centred vertically, with no spacing between them.

#include <QFrame>
#include <QWidget>

class QHBoxLayout;
class QPainter;

namespace ui {

class ToolBar : public QWidget {
public:
    explicit ToolBar(QWidget* parent = nullptr);

    // Adds a control at the given size.
    void addItem(QWidget* item, int width, int height);
    // Adds blank space (a separator) or, with divider, space with a vertical line in the middle.
    QWidget* addSeparator(int width, bool divider = false);

private:
    QHBoxLayout* m_layout;
};

// A white panel without a frame: the ground of a window's tool strip.
QFrame* whitePanel(QWidget* parent, const char* name);

// A lowered line along the bottom edge: the foot of a tool strip.
class BevelLine : public QFrame {
public:
    explicit BevelLine(QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;
};

// A lowered line from `from` to `to`, horizontal or vertical: a dark line, and a light one
// beside it (below, or to the right).
void drawLoweredLine(QPainter& p, const QPalette& palette, QPoint from, QPoint to);

} // namespace ui

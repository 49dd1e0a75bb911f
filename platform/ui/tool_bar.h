#pragma once
// A tool bar laid out to the pixel: items from the left edge in the order added, each at its
// own width, centred vertically, with no spacing between them.

#include <QWidget>

class QHBoxLayout;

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

} // namespace ui

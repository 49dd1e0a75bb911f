// The pixel-exact tool bar, and the pieces the library's windows share around it: the white
// panel, the bevel line and the lowered line they draw.
#include "tool_bar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>

namespace ui {

namespace {

class Divider : public QWidget {
public:
    // With line false the divider is fixed-width blank space that paints nothing.
    Divider(int width, bool line, QWidget* parent) : QWidget(parent), m_line(line) { setFixedWidth(width); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_line)
            return;
        QPainter p(this);
        // The dark line sits just left of centre and the light one right after it; with width 8, x
        // is 3, so the lines fall on columns 3 and 4.
        const int x = width() / 2 - 1;
        drawLoweredLine(p, palette(), QPoint(x, 0), QPoint(x, height() - 1));
    }

private:
    bool m_line;
};

} // namespace

ToolBar::ToolBar(QWidget* parent) : QWidget(parent), m_layout(new QHBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // The stretch stays last and takes the leftover width, so every item packs against the left
    // edge.
    m_layout->addStretch(1);
}

void ToolBar::addItem(QWidget* item, int width, int height)
{
    item->setFixedSize(width, height);
    // Inserting at count() - 1 places each item just before the stretch, which keeps the order
    // they were added in.
    m_layout->insertWidget(m_layout->count() - 1, item, 0, Qt::AlignVCenter);
}

QWidget* ToolBar::addSeparator(int width, bool divider)
{
    auto* sep = new Divider(width, divider, this);
    // Added without an alignment, so the divider fills the bar's height and its line runs top to
    // bottom.
    m_layout->insertWidget(m_layout->count() - 1, sep);
    return sep;
}

QFrame* whitePanel(QWidget* parent, const char* name)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setFrameShape(QFrame::NoFrame);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, Qt::white);
    panel->setPalette(pal);
    // Without auto fill the white Window colour would never be painted behind the panel.
    panel->setAutoFillBackground(true);
    return panel;
}

BevelLine::BevelLine(QWidget* parent) : QFrame(parent) { setFrameShape(QFrame::NoFrame); }

void BevelLine::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // height - 2 leaves the bottom row, height - 1, for the light line drawn below.
    const int y = height() - 2;
    drawLoweredLine(p, palette(), QPoint(0, y), QPoint(width() - 1, y));
}

void drawLoweredLine(QPainter& p, const QPalette& palette, QPoint from, QPoint to)
{
    // Equal y values mean horizontal, so the light line goes one row down; otherwise one column to
    // the right.
    const QPoint beside = from.y() == to.y() ? QPoint(0, 1) : QPoint(1, 0);
    p.setPen(palette.color(QPalette::Dark));
    p.drawLine(from, to);
    p.setPen(palette.color(QPalette::Light));
    p.drawLine(from + beside, to + beside);
}

} // namespace ui

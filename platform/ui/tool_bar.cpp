#include "tool_bar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>

namespace ui {

namespace {

class Divider : public QWidget {
public:
    Divider(int width, bool line, QWidget* parent) : QWidget(parent), m_line(line) { setFixedWidth(width); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_line)
            return;
        QPainter p(this);
        const int x = width() / 2 - 1;
        p.setPen(palette().color(QPalette::Dark));
        p.drawLine(x, 0, x, height() - 1);
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(x + 1, 0, x + 1, height() - 1);
    }

private:
    bool m_line;
};

} // namespace

ToolBar::ToolBar(QWidget* parent) : QWidget(parent), m_layout(new QHBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addStretch(1);
}

void ToolBar::addItem(QWidget* item, int width, int height)
{
    item->setFixedSize(width, height);
    m_layout->insertWidget(m_layout->count() - 1, item, 0, Qt::AlignVCenter);
}

QWidget* ToolBar::addSeparator(int width, bool divider)
{
    auto* sep = new Divider(width, divider, this);
    m_layout->insertWidget(m_layout->count() - 1, sep);
    return sep;
}

} // namespace ui

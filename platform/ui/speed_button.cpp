// SpeedButton: a flat button that takes no focus, with its caption colour and its click handler
// run as a user action.
#include "speed_button.h"

#include "user_action.h"

namespace ui {

SpeedButton::SpeedButton(QWidget* parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    connect(this, &QToolButton::clicked, this, &SpeedButton::runOnClick);
}

void SpeedButton::setCaptionColor(const QColor& color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Active, QPalette::ButtonText, color);
    pal.setColor(QPalette::Inactive, QPalette::ButtonText, color);
    setPalette(pal);
}

void SpeedButton::runOnClick()
{
    // A copy: the handler may bind another one while it runs.
    const ClickHandler handler = m_onClick;
    if (handler)
        runUserAction(this, [&] { handler(this); });
}

} // namespace ui

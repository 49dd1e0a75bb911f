// The dialog under the library's windows: Enter (passed on by a grid) presses no default button
// and Escape closes nothing; every other key goes to QDialog.
#include "Dialogo7.h"

#include <QKeyEvent>

void TDialogo7::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

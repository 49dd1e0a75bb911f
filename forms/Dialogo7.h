#pragma once
// TDialogo7: the dialog under the library's windows (the base form and the search dialogs).
// Enter and Escape are each window's own commands, taken from its key preview: they never press
// QDialog's default button nor reject the window.

#include <QDialog>

class QKeyEvent;

class TDialogo7 : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

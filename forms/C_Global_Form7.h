#pragma once
// TCF_Global_Form7: the base window of the library's report windows. A fixed-size window,
// centred on the screen, with a white tool strip across its top, on which derived windows put
// their command buttons. With key preview on, the window sees every key before its controls:
// Enter moves the focus to the next tab stop exactly as Tab does (the control never receives
// it), and in a data grid moves the selected column one to the right and reaches the grid too.
// It also sets the write-back flags of a data set's fields.

#include "Dialogo7.h"

#include <QStringList>

#include <memory>
#include <utility>

class QFrame;
class QKeyEvent;
namespace db {
class DataSet;
}
namespace ui {
class ToolBar;
}

class TCF_Global_Form7 : public TDialogo7 {
    Q_OBJECT
public:
    explicit TCF_Global_Form7(QWidget* Owner = nullptr);
    ~TCF_Global_Form7() override;

    // The creation step: runs FormCreate once, after the whole window (derived parts included)
    // has been built. CreateForm calls it; a window shown without it runs it before showing.
    void Create();
    bool Created() const { return FCreated; }

    QFrame* Panel_ToolBar;
    QFrame* Panel_TopToolBar;
    ui::ToolBar* ToolBar1;
    QFrame* Bevel_Panel;
    QFrame* Panel_Separator_1;
    QWidget* Template_Separator1;

    // Key preview: Key is the typed character; setting it to none keeps it from the control.
    virtual void FormKeyPress(QObject* Sender, QChar& Key);

    // Sets the provider flags of the named fields (and their required mark, which the
    // data-access layer does not keep). A name no field bears raises the field-not-found error;
    // the fields before it keep their new flags.
    void SetFlagField(db::DataSet& DataSet, const QStringList& Field, unsigned Flags);
    // Marks the fields named in Keys (exact names) as the row's key (in-update, in-where,
    // in-key) and takes in-where away from every other field. An empty list changes nothing.
    void SetFlagKey(db::DataSet& DataSet, const QStringList& Keys);

protected:
    // The window's creation handler; empty here.
    virtual void FormCreate(QObject* Sender);

    // Fixes the size of the client area.
    void SetClientSize(int Width, int Height);

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool PreviewKey(QKeyEvent* event);
    void LayOutToolStrip();

    bool FCreated = false;
    bool FCentred = false;
};

// Creates a window and runs its creation step, as the original runtime does when a window is created.
// A window with an owner is also destroyed with its owner.
template <class Form, class... Args> std::unique_ptr<Form> CreateForm(Args&&... args)
{
    auto form = std::make_unique<Form>(std::forward<Args>(args)...);
    form->Create();
    return form;
}

#pragma once
// The preview window as the report windows use it: created per preview, Execute binds the
// report and shows the window modally, returning when the user closes it; the caller then
// releases the window, also when Execute failed. The factory makes TCF_Preview7 unless another
// one is installed (tests install their own).

#include <QWidget>

#include <functional>

namespace report {
class Report;
}

class TPreviewWindow {
public:
    virtual ~TPreviewWindow() = default;
    virtual QWidget* Window() = 0;
    virtual void Execute(report::Report* Report) = 0;
};

// Makes a preview window with the given owner (null: owned by the library's application
// object).
using TPreviewFactory = std::function<TPreviewWindow*(QWidget* Owner)>;

// Installs the factory (empty restores TCF_Preview7); returns the previous one.
TPreviewFactory SetPreviewFactory(TPreviewFactory Factory);

// Creates a preview window through the installed factory and hands it to its owner.
TPreviewWindow* CreatePreviewWindow(QWidget* Owner);

// The library-wide reference to the preview window open from a report filter window; null
// when none is open.
extern TPreviewWindow* CF_Preview7;

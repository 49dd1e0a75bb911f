#include "PreviewWindow.h"

#include "platform/ui/application.h"
#include "platform/ui/modal.h"

#include <QDialog>

TPreviewWindow* CF_Preview7 = nullptr;

namespace {

// Stands in for the preview window until it is registered: a modal window of the same title.
class TStandInPreview : public QDialog, public TPreviewWindow {
public:
    explicit TStandInPreview(QWidget* Owner) : QDialog(Owner)
    {
        setObjectName(QStringLiteral("CF_Preview7"));
        setWindowTitle(QStringLiteral("Visualização"));
    }
    QWidget* Window() override { return this; }
    void Execute(report::Report*) override { ui::execModal(*this); }
};

TPreviewFactory& Factory()
{
    static TPreviewFactory factory;
    return factory;
}

} // namespace

TPreviewFactory SetPreviewFactory(TPreviewFactory NewFactory)
{
    TPreviewFactory previous = std::move(Factory());
    Factory() = std::move(NewFactory);
    return previous;
}

TPreviewWindow* CreatePreviewWindow(QWidget* Owner)
{
    TPreviewWindow* window = Factory() ? Factory()(Owner) : new TStandInPreview(Owner);
    if (!Owner)
        ui::adoptWindow(window->Window());
    return window;
}

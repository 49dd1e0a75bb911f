// The factory of the preview window: TCF_Preview7 by default, replaceable by tests.
#include "PreviewWindow.h"

#include "U_Preview7.h"

#include "platform/ui/application.h"

TPreviewWindow* CF_Preview7 = nullptr;

namespace {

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
    TPreviewWindow* window = Factory() ? Factory()(Owner) : new TCF_Preview7(Owner);
    if (!Owner)
        ui::adoptWindow(window->Window());
    return window;
}

// Stillframe: a window with a preview control until the main window lands.
#include <QApplication>

#include "platform/gst/GstBackend.h"
#include "platform/qt/QtToolkit.h"
#include "preview/DSPreview.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    application.setApplicationName("Stillframe");
    toolkit::InstallToolkit(std::make_shared<qtplatform::QtToolkit>());
    gstplatform::InstallGstBackend();
    DSPreview preview;
    preview.resize(320, 240);
    preview.show();
    return application.exec();
}

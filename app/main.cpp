// Stillframe: one camera's live picture, snapshots, and snapshots saved as JPEG files.
#include <QApplication>
#include <memory>
#include <string>

#include "app/Form1.h"
#include "app/Messages.h"
#include "app/Translations.h"
#include "platform/gst/GstBackend.h"
#include "platform/qt/PropertyPageDialogs.h"
#include "platform/qt/QtProfileStore.h"
#include "platform/qt/QtRendererWindow.h"
#include "platform/qt/QtSaveFileDialog.h"
#include "platform/qt/QtToolkit.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    application.setApplicationName(toolkit::kApplicationTitle);
    // No display name: X11 window managers would add it to every dialog's title. Each window
    // has its own title instead; the desktop entry tells a Wayland shell which icon and group
    // the windows belong to.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(toolkit::kDesktopFileName));
    app::LoadQtTranslations(application);
    application.setWindowIcon(QIcon(QStringLiteral(":/app/stillframe.png")));
    toolkit::InstallToolkit(std::make_shared<qtplatform::QtToolkit>());
    qtplatform::InstallQtSaveFileDialog();
    gstplatform::InstallGstBackend(
        {.profiles = qtplatform::QtProfileStore::OfUser(),
         .pageDialogs = std::make_shared<qtplatform::QtPropertyPageDialogs>(),
         .rendererWindows = qtplatform::MakeRendererWindow});

    // A missing GStreamer plugin is named with its package; the program goes on, since a camera
    // that needs no missing part may still work.
    const std::vector<std::string> missing = gstplatform::MissingElements();
    if (!missing.empty()) {
        std::string list;
        for (const auto& element : missing) list += (list.empty() ? "" : "\r\n") + element;
        toolkit::CurrentToolkit().MessageBox(app::messages::MissingElements(list),
                                             toolkit::MessageIcon::None);
    }

    Form1 form;
    form.Load();
    form.show();
    return application.exec();
}

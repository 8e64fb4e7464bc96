// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/Form1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "app/CloseKey.h"
#include "app/Form2.h"
#include "app/Messages.h"
#include "app/SnapshotPane.h"
#include "app/Twips.h"
#include "app/WindowFont.h"
#include "app/WindowState.h"
#include "platform/toolkit/EventGuard.h"
#include "platform/toolkit/Logging.h"
#include "platform/toolkit/PropertyBag.h"
#include "platform/toolkit/Toolkit.h"
#include "preview/DSPreview.h"
#include "serve/SharedSession.h"

namespace {

// Client area below the menu bar, in twips.
constexpr float kClientWidth = 9990, kClientHeight = 5340;

// The client area below the menu bar, in the window's font, as its central widget.
QWidget* NewClientArea(QMainWindow* window) {
    auto* client = new QWidget(window);
    client->setFont(app::WindowFont());
    client->setFixedSize(toolkit::TwipsToPixelsX(kClientWidth),
                         toolkit::TwipsToPixelsY(kClientHeight));
    window->setCentralWidget(client);
    return client;
}

QLabel* NewCentredLabel(const QString& caption, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return label;
}

// The line over the empty preview pane that tells a newcomer what to do; it lets clicks through.
QLabel* NewPreviewNote(QWidget* parent, const QRect& pane) {
    // Shown as two lines, one sentence each, so the menu path is never broken; read out as the
    // one line it is.
    const QString state = Form1::tr("No camera is running.");
    const QString todo = Form1::tr("Choose Cameras → Add new camera...");
    auto* note = new QLabel(state + QLatin1Char('\n') + todo, parent);
    note->setAccessibleName(state + QLatin1Char(' ') + todo);
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    note->setAttribute(Qt::WA_TransparentForMouseEvents);
    constexpr int kMargin = 8;
    const int height = 3 * note->fontMetrics().height();
    note->setGeometry(pane.left() + kMargin, pane.center().y() - height / 2,
                      pane.width() - 2 * kMargin, height);
    return note;
}

}  // namespace

// The resource initialiser is declared at global scope by the macro.
static void InitResources() {
    Q_INIT_RESOURCE(app);
}

Form1::Form1(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint),
      menu_(std::make_unique<app::QtCameraMenu>(menuBar())),
      client_(NewClientArea(this)),
      Label1(NewCentredLabel(tr("Preview"), client_)),
      dspPreview(new DSPreview(client_)),
      Label2(NewCentredLabel(tr("Snapshot"), client_)),
      picSnapshot(new SnapshotPane(client_)),
      cmdSnap(new QPushButton(tr("Snap"), client_)),
      cmdSnapSave(new QPushButton(tr("Snap+Save"), client_)),
      cameras_(*menu_, *this, *this) {
    InitResources();
    // The title bar's text on every platform: a Wayland title is the window's own title only.
    setWindowTitle(QString::fromLatin1(toolkit::kApplicationTitle));
    setWindowIcon(QIcon(QStringLiteral(":/app/stillframe.png")));
    app::AddCloseKey(this);

    Label1->setGeometry(app::PixelRect(90, 60, 4830, 255));
    dspPreview->move(toolkit::TwipsToPixelsX(90), toolkit::TwipsToPixelsY(360));
    dspPreview->SetSizeTwips(4830, 3960);
    // The form keeps no property of the control that differs from its defaults.
    dspPreview->ReadProperties(toolkit::PropertyBag());
    Label2->setGeometry(app::PixelRect(5070, 60, 4830, 255));
    picSnapshot->SetTwipsGeometry(5070, 360, 4830, 3960);
    cmdSnap->setGeometry(app::PixelRect(3698, 4740, 1215, 495));
    cmdSnap->setEnabled(false);
    cmdSnapSave->setGeometry(app::PixelRect(5070, 4740, 1215, 495));
    cmdSnapSave->setEnabled(false);
    previewNote_ = NewPreviewNote(client_, dspPreview->geometry());
    DescribeControls();

    // The border is fixed: the window takes the size of its client area and menu bar.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    menu_->SetClickHandlers(
        [this](app::MenuItem item) { toolkit::GuardHandler([&] { OnMenuItem(item); }); },
        [this](std::int16_t index) {
            toolkit::GuardHandler([&] { mnuCamerasStartChoice_Click(index); });
        });
    connect(cmdSnap, &QPushButton::clicked, this,
            [this] { toolkit::GuardHandler([this] { cmdSnap_Click(); }); });
    connect(cmdSnapSave, &QPushButton::clicked, this,
            [this] { toolkit::GuardHandler([this] { cmdSnapSave_Click(); }); });
    connect(dspPreview, &DSPreview::AspectChanged, this, [this](double ratio) {
        toolkit::GuardHandler([&] { dspPreview_AspectChanged(ratio); });
    });
    connect(dspPreview, &DSPreview::ShowPinProps, this,
            [this](std::shared_ptr<QuartzTypeLib::IPinInfo> pin) {
                toolkit::GuardHandler([&] { dspPreview_ShowPinProps(pin); });
            });
    ConnectSnapshotTransfer();
    connect(dspPreview, &DSPreview::GraphError, this, [this](int code, const QString& reason) {
        toolkit::GuardHandler([&] { dspPreview_GraphError(code, reason); });
    });
}

Form1::~Form1() = default;

void Form1::Load() {
    toolkit::GuardHandler([this] { Form_Load(); });
}

void Form1::Form_Load() {
    // Where the desktop keeps the user's pictures: a folder the user can write, which the
    // program's own folder (/usr/bin, or a build folder) is not.
    saveFolder_ = toolkit::CurrentToolkit().PicturesFolder();
    saveFileTitle_ = "capture";
    replugRetry_ = new QTimer(this);
    replugRetry_->setSingleShot(true);
    replugRetry_->setInterval(200);
    connect(replugRetry_, &QTimer::timeout, this,
            [this] { toolkit::GuardHandler([this] { cameras_.DevicesChanged(); }); });
    cameras_.Load();
}

void Form1::BringToFront() {
    if (isMinimized()) {
        showNormal();
    } else {
        show();
    }
    raise();
    activateWindow();
}

void Form1::closeEvent(QCloseEvent* event) {
    toolkit::GuardHandler([this] { Form_Unload(); });
    event->accept();
}

void Form1::Form_Unload() {
    // The clients go before the camera they watch.
    sharing_.reset();
    dspPreview->StopCamera();
    delete form2_;
    form2_ = nullptr;
}

void Form1::ShowMessage(const std::string& text, bool information) {
    toolkit::CurrentToolkit().MessageBox(
        text, information ? toolkit::MessageIcon::Information : toolkit::MessageIcon::None);
}

void Form1::ShowState() {
    const bool snapUsable = app::ShowWindowState(*menu_, cameras_.State());
    cmdSnap->setEnabled(snapUsable);
    cmdSnapSave->setEnabled(snapUsable);
    previewNote_->setVisible(!dspPreview->HasGraph());
}

void Form1::ClearSnapshot() {
    picSnapshot->Clear();
}

void Form1::ShowWindow() {
    show();
}

bool Form1::DialogOpen() {
    return QApplication::activeModalWidget() != nullptr;
}

void Form1::LookAgainLater() {
    if (replugRetry_) replugRetry_->start();
}

bool Form1::StartCamera(const std::string& name) {
    return dspPreview->StartCamera(name);
}

void Form1::StopCamera() {
    dspPreview->StopCamera();
}

bool Form1::HasGraph() {
    return dspPreview->HasGraph();
}

bool Form1::Runs() {
    return dspPreview->State() == QuartzTypeLib::State_Running;
}

std::int16_t Form1::Error() {
    return dspPreview->Error;
}

const QuartzTypeLib::GraphFailure& Form1::Failure() {
    return dspPreview->Failure();
}

void Form1::DescribeControls() {
    // What a screen reader says for each control beyond its caption; the panes have none.
    dspPreview->setAccessibleName(tr("Preview"));
    dspPreview->setAccessibleDescription(tr("The live picture of the running camera."));
    cmdSnap->setAccessibleDescription(tr("Takes a snapshot into the Snapshot pane."));
    cmdSnapSave->setAccessibleDescription(
        tr("Takes a snapshot into the Snapshot pane and saves it as a JPEG file."));
    // Tab goes from the buttons to the snapshot pane, whose context menu the menu key opens.
    setTabOrder(cmdSnap, cmdSnapSave);
    setTabOrder(cmdSnapSave, picSnapshot);
}

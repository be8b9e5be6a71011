/*
 * Builds the interim main window: a base window backed by the value store, with a note naming the
 * data folder and pointing to nimbora-cli, a close button and a status bar. It also sets up a Qt
 * user interface that reports through that status bar. The constructor opens the store first and
 * the scoped interface last. The destructor undoes them in the reverse order.
 */
#include "PlaceholderMainWindow.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "frame/ValueStore.h"
#include "ui/CrashNotice.h"
#include "ui/DpiScaling.h"
#include "ui/ProgramIcon.h"
#include "ui/QtUserInterface.h"
#include "ui/StatusBarProgress.h"
#include "ui/WindowState.h"

namespace nimbora {

TNimboraPlaceholder::TNimboraPlaceholder(std::string dataDir)
    : TVemo_Allgemein(nullptr, TWindowRole::Main)
    , FsDataDir(std::move(dataDir))
{
    // The store first: the base window reads colours and geometry from it when it is shown.
    InitSelfReg("Nimbora", "");
    setObjectName(QStringLiteral("Nimbora"));
    setWindowTitle(QStringLiteral("Nimbora"));
    setWindowIcon(ProgramIcon());
    // The minimum size is scaled to the screen's DPI from 450 by 200.
    setMinimumSize(ScaleDpi(450, this), ScaleDpi(200, this));

    auto* layout = new QVBoxLayout(Panel());
    auto* note = new QLabel(
        tr("Das Hauptfenster mit Ortsliste, Export und Aktualisierung ist noch nicht Teil dieses Programms.\n\n"
           "Bis dahin arbeitet das Kommandozeilenprogramm nimbora-cli mit demselben Datenordner:\n%1")
            .arg(QString::fromStdString(FsDataDir)),
        Panel());
    note->setObjectName(QStringLiteral("lblNote"));
    note->setWordWrap(true);
    note->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(note, 1);
    auto* close = new QPushButton(tr("&Schließen"), Panel());
    close->setObjectName(QStringLiteral("btnClose"));
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    layout->addWidget(close, 0, Qt::AlignRight);

    // The status bar exists before the user interface is handed it.
    FStatusBar = new TVemoStatusBar(this);
    FStatusBar->setObjectName(QStringLiteral("sbUpdate"));
    WindowLayout()->addWidget(FStatusBar);

    FUserInterface = std::make_unique<TQtUserInterface>(this);
    FUserInterface->SetStatusBar(FStatusBar);
    // The scope refers to the interface created just above, so it is made after it and dropped
    // before it.
    FUserInterfaceScope = std::make_unique<TScopedUserInterface>(*FUserInterface);

    // Once the window is on the screen: a crash of the last run is announced.
    QTimer::singleShot(0, this, [this] { ShowCrashReportNotice(this, FsDataDir); });
}

TNimboraPlaceholder::~TNimboraPlaceholder()
{
    // The scope ends here, before FormDestroy and DoneSelfReg, not during member destruction
    // afterwards.
    FUserInterfaceScope.reset();
    FormDestroy();
    // The store is closed last, mirroring InitSelfReg as the constructor's first step.
    DoneSelfReg();
}

} // namespace nimbora

// SPDX-License-Identifier: GPL-3.0-or-later
#include "GuiTestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QScreen>
#include <QTest>

#include "frame/ValueStore.h"

namespace nimbora::test {

// FDir is declared before FsFileName, so the temporary directory exists by the time the file name
// inside it is built.
TStoreScope::TStoreScope()
    : FsFileName(FDir.File("nimbora.reg"))
{
    SetValueStoreFileName(FsFileName);
    InitSelfReg("Nimbora", "");
}

// Undoes the constructor in reverse: the store is closed, then unnamed with an empty file name,
// and only then does FDir remove the directory.
TStoreScope::~TStoreScope()
{
    DoneSelfReg();
    SetValueStoreFileName("");
}

bool TCaughtModal::IsCentred(int tolerance) const
{
    // Compares the centre of the frame with the centre of the work area; with the default
    // tolerance 2, an offset of (2, -1) passes and (3, 0) fails.
    const QPoint d = frame.center() - screenArea.center();
    return std::abs(d.x()) <= tolerance && std::abs(d.y()) <= tolerance;
}

TModalCatcher::TModalCatcher(std::function<void(QDialog&)> onModal)
    : FOnModal(std::move(onModal))
    , FTimer(std::make_unique<QTimer>())
{
    FTimer->setInterval(10);
    // Polls every 10 ms. FTimer is owned by the catcher, so destroying the catcher deletes the
    // timer and stops it; the captured this never outlives the catcher.
    QObject::connect(FTimer.get(), &QTimer::timeout, [this] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible())
            return;
        TCaughtModal m;
        m.className = QString::fromLatin1(dialog->metaObject()->className());
        m.title = dialog->windowTitle();
        if (auto* box = qobject_cast<QMessageBox*>(dialog))
            m.text = box->text();
        m.frame = dialog->frameGeometry();
        m.screenArea = dialog->screen()->availableGeometry();
        caught.push_back(m);
        // Without a handler the dialog is rejected, so the next tick does not record it again; a
        // handler that leaves the dialog open gets it again 10 ms later, and it is recorded a
        // second time.
        if (FOnModal)
            FOnModal(*dialog);
        else
            dialog->reject();
    });
    FTimer->start();
}

TModalCatcher::~TModalCatcher() = default;

void PressKey(QWidget* window, int key, Qt::KeyboardModifiers modifiers)
{
    // When nothing has the focus, the key goes to the given window.
    QWidget* target = QApplication::focusWidget();
    if (target == nullptr)
        target = window;
    QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
}

} // namespace nimbora::test

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers of the GUI tests: a value store of the test's own, and a catcher for the modal boxes
// and dialogs a window opens, which records them and closes them.
#include <QPoint>
#include <QRect>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"

class QDialog;
class QWidget;

namespace nimbora::test {

// The process-wide value store in a temporary file while it lives (InitSelfReg "Nimbora").
class TStoreScope {
public:
    TStoreScope();
    ~TStoreScope();
    TStoreScope(const TStoreScope&) = delete;
    TStoreScope& operator=(const TStoreScope&) = delete;
    const std::string& FileName() const { return FsFileName; }

private:
    TTempDir FDir;
    std::string FsFileName;
};

// What a modal box looked like when it was caught.
struct TCaughtModal {
    QString className;
    QString title;
    QString text;     // a message box's text
    QRect frame;      // its frame on the screen
    QRect screenArea; // the work area of its screen
    bool IsCentred(int tolerance = 2) const;
};

// Watches for modal windows while it lives; each one found is recorded, handed to `onModal`
// when given (to type into it or press its buttons) and else rejected.
class TModalCatcher {
public:
    explicit TModalCatcher(std::function<void(QDialog&)> onModal = {});
    ~TModalCatcher();
    std::vector<TCaughtModal> caught;

private:
    std::function<void(QDialog&)> FOnModal;
    std::unique_ptr<QTimer> FTimer;
};

// Delivers a key press and release to the focused widget of the active window, as the keyboard
// would (through the application, so that every window's key preview sees it).
void PressKey(QWidget* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

} // namespace nimbora::test

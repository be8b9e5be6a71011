// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The user-interface seam of the workflow layer (workflow/UserInterface.h) on Qt: message boxes
// centred on the screen, the save dialog and files shown in the desktop's default application.
// Install it with TScopedUserInterface.
#include <QPointer>
#include <QString>

#include "workflow/UserInterface.h"

class QWidget;

namespace nimbora {

// The save dialog's filter "PDF-Datei|*.pdf|Alle Dateien|*.*" in Qt's form
// "PDF-Datei (*.pdf);;Alle Dateien (*.*)".
QString ToQtFileFilter(const std::string& filter);

class TQtUserInterface final : public IUserInterface {
public:
    // Boxes and dialogs belong to `owner` (may be null).
    explicit TQtUserInterface(QWidget* owner = nullptr);

    // Information without icon, warnings with the warning icon, errors through the error
    // display (error-text ring, no icon).
    void Message(const std::string& text, TMessageKind kind) override;
    // A question box with Yes and No; Esc and closing answer No.
    bool Question(const std::string& text) override;
    // Qt's own save dialog (the same on every desktop) on the proposed file; it does not ask
    // about overwriting, the caller does.
    std::optional<std::string> SaveFileName(const std::string& filter, const std::string& sProposed) override;
    // A message when the file cannot be shown.
    void OpenFile(const std::string& path) override;

private:
    QPointer<QWidget> FOwner;
};

} // namespace nimbora

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pictures of the dialogs' actions, drawn here so that they need no image files, and the
// binding of a push button to an action (caption with access key, picture, hint and enabled
// state follow the action; a click triggers it).
#include <QIcon>

class QAbstractButton;
class QAction;
class QPushButton;
class QWidget;

namespace nimbora {

enum class TActionPicture {
    Search,  // a magnifying glass
    Place,   // a map pin
    Ok,      // a green tick
    Cancel,  // a red cross
    Add,     // a green plus
    Delete,  // a waste bin
    Edit,    // a pencil
    Abort,   // an arrow turning back
    Save,    // a floppy disk
    Close,   // a door
    TestUrl, // a globe
};

QIcon ActionPicture(TActionPicture picture);

// The button shows the action's text (with its access key), icon and hint, is enabled with it
// and triggers it when clicked.
void BindButton(QAbstractButton* button, QAction* action);
// A push button named `name` bound to `action`.
QPushButton* ActionButton(QAction* action, QWidget* parent, const char* name);

} // namespace nimbora

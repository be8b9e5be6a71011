// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The keyboard conventions of the windows, as functions on widgets:
// - an input control is a line edit, spin box or multi-line edit that is not read-only, a
//   check box or a combo box, enabled and visible;
// - Enter in an input control (not a multi-line one) moves to the next input control of the
//   same parent in tab order, wrapping around;
// - Esc undoes the pending change of an edit (a line edit, also a combo box's, or a multi-line
//   edit), else brings back what the focused spin box or combo box held when it took the focus
//   (its text, or a combo box's selection), or else closes the window.
#include <QPointer>
#include <QString>

class QWidget;

namespace nimbora {

// The control the user sees for a focused widget: the combo box or spin box whose inner line
// edit has the focus, else the widget itself.
QWidget* VisibleControl(QWidget* focused);
bool IsInputControl(const QWidget* w);
// Multi-line edits, where Enter starts a new line.
bool IsMemo(const QWidget* w);

// The input control Enter moves to from `focused`: searching forward in tab order over the
// whole window, wrapping around, the first input control with the same parent. Null when the
// search comes back to `focused`, reaches its parent, finds nothing, or the parent has no
// object name.
QWidget* NextInputOfSameParent(QWidget* focused);

// What a spin box or combo box (the visible control, VisibleControl) held when it took the focus.
struct TFocusValue {
    QPointer<QWidget> control;
    QString text;   // spin boxes, editable combo boxes
    int index = -1; // other combo boxes
};
// The value `control` holds now; no control for any other kind.
TFocusValue FocusValueOf(QWidget* control);
// Gives the control back the value; false when it holds it (or is gone, or read-only).
bool RestoreFocusValue(const TFocusValue& value);

// Undoes the pending change of the edit `focused` and clears its undo history; false when it is
// no edit or has nothing to undo.
bool UndoPendingEdit(QWidget* focused);

} // namespace nimbora

// SPDX-License-Identifier: GPL-3.0-or-later
#include "KeyboardRules.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace nimbora {

QWidget* VisibleControl(QWidget* focused)
{
    if (focused == nullptr)
        return nullptr;
    QWidget* parent = focused->parentWidget();
    // Only a line edit directly inside a combo box or spin box maps to its parent; any other
    // widget is its own control.
    if (qobject_cast<QLineEdit*>(focused) != nullptr && parent != nullptr &&
        (qobject_cast<QComboBox*>(parent) != nullptr || qobject_cast<QAbstractSpinBox*>(parent) != nullptr))
        return parent;
    return focused;
}

bool IsMemo(const QWidget* w)
{
    return qobject_cast<const QPlainTextEdit*>(w) != nullptr || qobject_cast<const QTextEdit*>(w) != nullptr;
}

bool IsInputControl(const QWidget* w)
{
    if (w == nullptr || !w->isEnabled() || !w->isVisible())
        return false;
    // Read-only edits and spin boxes are skipped. Check boxes and combo boxes count whenever they
    // are enabled and visible.
    if (const auto* e = qobject_cast<const QLineEdit*>(w))
        return !e->isReadOnly();
    if (const auto* s = qobject_cast<const QAbstractSpinBox*>(w))
        return !s->isReadOnly();
    if (const auto* p = qobject_cast<const QPlainTextEdit*>(w))
        return !p->isReadOnly();
    if (const auto* t = qobject_cast<const QTextEdit*>(w))
        return !t->isReadOnly();
    return qobject_cast<const QCheckBox*>(w) != nullptr || qobject_cast<const QComboBox*>(w) != nullptr;
}

QWidget* NextInputOfSameParent(QWidget* focused)
{
    QWidget* control = VisibleControl(focused);
    if (control == nullptr)
        return nullptr;
    QWidget* parent = control->parentWidget();
    // Controls without a named parent get no Enter navigation.
    if (parent == nullptr || parent->objectName().isEmpty())
        return nullptr;
    QWidget* window = control->window();
    // Qt's focus chain holds every widget; only those the Tab key visits count, as containers
    // such as group boxes and panels never take the focus.
    for (QWidget* w = focused->nextInFocusChain(); w != nullptr && w != focused; w = w->nextInFocusChain()) {
        // Qt's focus chain is circular, so the walk wraps around the window and stops when it
        // comes back to `focused`.
        if (w->window() != window || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        if (w == parent)
            return nullptr;
        QWidget* candidate = VisibleControl(w);
        // A combo box and its inner line edit both map to the same control, so meeting either of
        // them again is skipped.
        if (candidate == control)
            continue;
        if (candidate->parentWidget() == parent && IsInputControl(candidate))
            return candidate;
    }
    return nullptr;
}

TFocusValue FocusValueOf(QWidget* control)
{
    TFocusValue value;
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        value.control = combo;
        // Editable combo boxes are remembered by text, since their text need not be an item; the
        // others by index.
        if (combo->isEditable())
            value.text = combo->currentText();
        else
            value.index = combo->currentIndex();
    } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(control)) {
        value.control = spin;
        value.text = spin->text();
    }
    return value;
}

bool RestoreFocusValue(const TFocusValue& value)
{
    QWidget* control = value.control;
    // The QPointer is null once the control was destroyed, and a disabled, hidden or read-only one
    // is left alone.
    if (control == nullptr || !IsInputControl(control))
        return false;
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        // Answering false when nothing differs lets Esc go on to close the window.
        if (combo->isEditable() ? combo->currentText() == value.text : combo->currentIndex() == value.index)
            return false;
        if (combo->isEditable())
            combo->setEditText(value.text);
        else
            combo->setCurrentIndex(value.index);
        return true;
    }
    auto* spin = qobject_cast<QAbstractSpinBox*>(control);
    auto* edit = spin != nullptr ? spin->findChild<QLineEdit*>() : nullptr;
    if (edit == nullptr || spin->text() == value.text)
        return false;
    // The text goes through the spin box's inner line edit, and interpretText makes the spin box's
    // value follow it.
    edit->setText(value.text);
    spin->interpretText();
    return true;
}

bool UndoPendingEdit(QWidget* focused)
{
    if (auto* e = qobject_cast<QLineEdit*>(focused)) {
        if (e->isReadOnly() || !e->isUndoAvailable())
            return false;
        e->undo();
        // Setting the text clears the undo history, so the next Esc closes the window.
        const QString text = e->text();
        e->setText(text);
        return true;
    }
    // Multi-line edits of either kind keep their history in their document.
    const auto undoDocument = [](auto* edit) {
        if (edit->isReadOnly() || !edit->document()->isUndoAvailable())
            return false;
        edit->undo();
        edit->document()->clearUndoRedoStacks();
        return true;
    };
    if (auto* p = qobject_cast<QPlainTextEdit*>(focused))
        return undoDocument(p);
    if (auto* t = qobject_cast<QTextEdit*>(focused))
        return undoDocument(t);
    return false;
}

} // namespace nimbora

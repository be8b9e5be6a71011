// SPDX-License-Identifier: GPL-3.0-or-later
#include "BaseWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QMessageBox>
#include <QToolTip>
#include <QVBoxLayout>

#include "DialogColors.h"
#include "ErrorDisplay.h"
#include "KeyboardRules.h"
#include "WindowState.h"

namespace nimbora {

// Gives every window the keys before its focused control gets them (Qt delivers keys to the
// focused control first). Installed once on the application.
class TKeyPreview final : public QObject {
public:
    // The QPointer is cleared when the filter is destroyed together with the application, so a
    // later application gets a new filter; before a QApplication exists nothing is installed, and
    // the next window's constructor tries again.
    static void Install()
    {
        static QPointer<TKeyPreview> preview;
        if (preview == nullptr && qApp != nullptr) {
            preview = new TKeyPreview(qApp);
            qApp->installEventFilter(preview);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only key presses, key releases, shortcut overrides and focus changes concern the
        // windows; every other event passes through untouched.
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride &&
            type != QEvent::FocusIn)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr)
            return false;
        // Only windows derived from TVemo_Allgemein get the keys first; controls in any other
        // window are left alone.
        auto* window = qobject_cast<TVemo_Allgemein*>(widget->window());
        if (window == nullptr)
            return false;
        // A focus change is only recorded and never consumed, so the control still receives its
        // focus.
        if (type == QEvent::FocusIn) {
            window->NoteFocus(VisibleControl(widget));
            return false;
        }
        // A key that the focused control passes on to its parents comes by again; only its
        // first delivery counts.
        QWidget* focus = QApplication::focusWidget();
        // With a focused control, only the delivery to that control counts; with none, only the
        // delivery to the window itself.
        if (focus != nullptr ? widget != focus : widget != window)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        bool used = false;
        GuardedCall("TVemo_Allgemein.FormKeyDown", [&] {
            if (type == QEvent::KeyPress)
                used = window->FormKeyDown(key);
            else if (type == QEvent::ShortcutOverride)
                used = window->FormShortCut(key);
        });
        // Key releases go through their own guarded call, under their own name for error reports.
        GuardedCall("TVemo_Allgemein.FormKeyUp", [&] {
            if (type == QEvent::KeyRelease)
                used = window->FormKeyUp(key);
        });
        // True stops the event here, so the focused control never sees a key the window has used.
        return used;
    }

private:
    using QObject::QObject;
};

namespace {

bool IsEnter(const QKeyEvent* e)
{
    // Both the main Return key and the keypad's Enter count.
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

} // namespace

QFont DesignFont()
{
    QFont font;
    // A list of families, so that a system lacking the first one falls back to the next sans-serif
    // font.
    font.setFamilies(
        {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    return font;
}

QString HintToToolTip(const std::string& hint)
{
    QString text = QString::fromStdString(hint);
    // Removes carriage returns, so a hint with "\r\n" line ends breaks its lines as "\n" alone.
    text.remove(QLatin1Char('\r'));
    return text;
}

TVemo_Allgemein::TVemo_Allgemein(QWidget* mainForm, TWindowRole role)
    : QDialog(mainForm)
    , FMainForm(mainForm)
    , FLayout(new QVBoxLayout(this))
    , FPanel(new QFrame(this))
{
    // A main window gets normal top-level window buttons including minimise and maximise; other
    // roles keep the dialog's own flags.
    if (role == TWindowRole::Main)
        setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                       Qt::WindowCloseButtonHint);
    setFont(DesignFont());
    FLayout->setContentsMargins(0, 0, 0, 0);
    FLayout->setSpacing(0);
    FPanel->setObjectName(QStringLiteral("Panel"));
    FPanel->setFrameShape(QFrame::NoFrame);
    SetPanelAlign(FPanel, alClient);
    FLayout->addWidget(FPanel, 1);
    // Each constructor calls this, but Install creates and installs the filter only once.
    TKeyPreview::Install();
}

TVemo_Allgemein::~TVemo_Allgemein()
{
    // FormDestroy guards itself with FbDestroyed, so a window's state is saved once even when it
    // is also called elsewhere.
    FormDestroy();
}

std::string TVemo_Allgemein::FormKey() const
{
    // Before FormCreate the key is derived from the window each time; afterwards the stored key is
    // used.
    return FsFormKey.empty() ? FormKeyName(this) : FsFormKey;
}

void TVemo_Allgemein::FormCreate()
{
    FbCreated = true;
    // The key is taken now, while the window still knows its class; the destructor saves into it.
    FsFormKey = FormKeyName(this);
    FIsClosing = false;
    // The scale state stays ssScaling while the stored window state is restored and becomes
    // ssScaled afterwards.
    FScaleState = ssScaling;
    GuardedCall("TVemo_Allgemein.FormCreate", [&] {
        // Hints are plain tool tips in the colours of the painted hints: black on the info colour.
        QPalette tips = QToolTip::palette();
        tips.setColor(QPalette::ToolTipText, Qt::black);
        QToolTip::setPalette(tips);

        // Each step runs in its own GuardedCall, under its own name for error reports.
        bool synced = false;
        GuardedCall("TVemo_Allgemein.SyncDialogColors", [&] { synced = SyncDialogColors(SelfReg()); });
        // The theme setup runs only when the dialog colours were synced.
        if (synced)
            GuardedCall("SetControlForXPtheme", [&] { SetControlForXPtheme(this, true); });
        RestoreFormState(this, nullptr, FsFormKey);
    });
    FScaleState = ssScaled;
}

void TVemo_Allgemein::FormDestroy()
{
    if (FbDestroyed)
        return;
    FbDestroyed = true;
    // A window that was never shown has nothing of its own to keep.
    if (FbCreated)
        SaveFormState(this, nullptr, FsFormKey);
}

void TVemo_Allgemein::showEvent(QShowEvent* event)
{
    // Creation happens on the first program-caused show, so the stored state is restored before
    // the window is first seen.
    if (!FbCreated && !event->spontaneous())
        FormCreate();
    FVisibleState = true;
    QDialog::showEvent(event);
}

void TVemo_Allgemein::hideEvent(QHideEvent* event)
{
    FVisibleState = false;
    QDialog::hideEvent(event);
}

void TVemo_Allgemein::closeEvent(QCloseEvent* event)
{
    FIsClosing = true;
    QDialog::closeEvent(event);
}

void TVemo_Allgemein::keyPressEvent(QKeyEvent* event)
{
    // Enter from an input control does not press the default button; the key-up moves on.
    if (IsEnter(event) && IsInputControl(VisibleControl(QApplication::focusWidget())) &&
        !IsMemo(VisibleControl(QApplication::focusWidget()))) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TVemo_Allgemein::FormKeyDown(QKeyEvent* event)
{
    // Records where Enter went down and returns false, so that FormKeyUp can tell that press and
    // release happened in the same control.
    if (IsEnter(event) && !event->isAutoRepeat()) {
        FEnterDownAt = QApplication::focusWidget();
        return false;
    }
    if (event->key() != Qt::Key_Escape)
        return false;
    // Escape tries, in this order: a user-break handler, undoing a pending edit or restoring the
    // value that the control had when it got the focus, and only then leaving the window.
    if (FOnESCusrBreak) {
        FOnESCusrBreak();
        return true;
    }
    if (UndoPendingEdit(QApplication::focusWidget()) || RestoreFocusValue(FFocusValue))
        return true;
    // A modal window is rejected, so that exec returns; any other window is closed.
    if (isModal() || QApplication::activeModalWidget() == this)
        reject();
    else
        close();
    return true;
}

void TVemo_Allgemein::NoteFocus(QWidget* control)
{
    // Coming back to the window gives the control the focus anew: its value stays the one it had
    // when the user went to it.
    if (FFocusValue.control != control)
        FFocusValue = FocusValueOf(control);
}

bool TVemo_Allgemein::FormKeyUp(QKeyEvent* event)
{
    if (!IsEnter(event) || event->isAutoRepeat())
        return false;
    QWidget* focus = QApplication::focusWidget();
    const bool pressedHere = FEnterDownAt != nullptr && FEnterDownAt == focus;
    FEnterDownAt = nullptr;
    QWidget* control = VisibleControl(focus);
    // Moves on only when Enter went down and came up in the same input control, and never in a
    // memo, where Enter starts a new line.
    if (!pressedHere || !IsInputControl(control) || IsMemo(control))
        return false;
    // No further input control with the same parent leaves the key unused, and the focus stays
    // where it is.
    QWidget* next = NextInputOfSameParent(focus);
    if (next == nullptr)
        return false;
    next->setFocus(Qt::TabFocusReason);
    return true;
}

bool TVemo_Allgemein::FormShortCut(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Insert && event->key() != Qt::Key_Delete)
        return false;
    // Only plain Insert and Delete; with Shift, Ctrl, Alt or Meta held, the window's shortcuts
    // keep the key.
    if ((event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0)
        return false;
    if (!IsInputControl(VisibleControl(QApplication::focusWidget())))
        return false;
    // Accepting the override lets the focused input control get Insert or Delete as an ordinary
    // key instead of a window shortcut.
    event->accept();
    return true;
}

void TVemo_Allgemein::IncludeDataState(int state)
{
    // States 0 to 7 map to bits: state 3 sets the value 8; any other number is ignored.
    if (state >= 0 && state <= 7)
        FDataState |= 1 << state;
}

void TVemo_Allgemein::ExcludeDataState(int state)
{
    if (state >= 0 && state <= 7)
        FDataState &= ~(1 << state);
}

bool TVemo_Allgemein::IsInDataState(int state) const
{
    return state >= 0 && state <= 7 && (FDataState & (1 << state)) != 0;
}

bool TVemo_Allgemein::HasModal() const
{
    if (isModal() && isVisible())
        return true;
    // Not shown modally itself: the answer comes from the owner's window, up the chain of
    // TVemo_Allgemein owners.
    QWidget* owner = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    if (const auto* base = qobject_cast<const TVemo_Allgemein*>(owner))
        return base->HasModal();
    return false;
}

void TVemo_Allgemein::showmessage(const std::string& sMessage, const std::string&)
{
    // The previous mark is restored afterwards, so a nested message does not clear a mark that an
    // outer caller set.
    const bool wasOutside = IsInDataState(dsOutside);
    IncludeDataState(dsOutside);
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), QString::fromStdString(sMessage),
                    QMessageBox::Ok, this);
    ExecCentred(box, this);
    if (!wasOutside)
        ExcludeDataState(dsOutside);
}

template <class Result, class Body>
Result TVemo_Allgemein::InKey(bool bIsFormKey, Result def, Body&& body) const
{
    // Without a registry every call returns the default.
    TSelfReg* reg = SelfReg();
    if (reg == nullptr)
        return def;
    // Switches to the form's or the application's key for the body, then returns to the key that
    // was current before, also after an exception; an exception or a key that cannot be opened
    // gives `def`.
    const std::string previous = reg->Get_Current();
    Result result = def;
    try {
        const std::string key = bIsFormKey ? FormKeyPath(*reg, FormKey()) : reg->Get_AppPath();
        if (reg->SetCurrent(key, true))
            result = body(*reg);
    } catch (const std::exception&) {
        result = def;
    }
    reg->SetCurrent(previous, true);
    return result;
}

std::string TVemo_Allgemein::GetRegKey(const std::string& name, const std::string& def, bool bIsFormKey) const
{
    return InKey<std::string>(bIsFormKey, def, [&](TSelfReg& r) { return r.GetKey(name, def); });
}

std::string TVemo_Allgemein::GetRegKey(const std::string& name, const char* def, bool bIsFormKey) const
{
    // A null default is read as empty text.
    return GetRegKey(name, std::string(def != nullptr ? def : ""), bIsFormKey);
}

std::int32_t TVemo_Allgemein::GetRegKey(const std::string& name, std::int32_t def, bool bIsFormKey) const
{
    return InKey<std::int32_t>(bIsFormKey, def, [&](TSelfReg& r) { return r.GetKey(name, def); });
}

bool TVemo_Allgemein::GetRegKey(const std::string& name, bool def, bool bIsFormKey) const
{
    return InKey<bool>(bIsFormKey, def, [&](TSelfReg& r) { return r.GetKey(name, def); });
}

double TVemo_Allgemein::GetRegKey(const std::string& name, double def, bool bIsFormKey) const
{
    return InKey<double>(bIsFormKey, def, [&](TSelfReg& r) { return r.GetKey(name, def); });
}

bool TVemo_Allgemein::SetRegKey(const std::string& name, const std::string& value, bool bIsFormKey)
{
    return InKey<bool>(bIsFormKey, false, [&](TSelfReg& r) { return r.SetKey(name, value); });
}

bool TVemo_Allgemein::SetRegKey(const std::string& name, const char* value, bool bIsFormKey)
{
    // A null value is written as empty text.
    return SetRegKey(name, std::string(value != nullptr ? value : ""), bIsFormKey);
}

bool TVemo_Allgemein::SetRegKey(const std::string& name, std::int32_t value, bool bIsFormKey)
{
    return InKey<bool>(bIsFormKey, false, [&](TSelfReg& r) { return r.SetKey(name, value); });
}

bool TVemo_Allgemein::SetRegKey(const std::string& name, bool value, bool bIsFormKey)
{
    return InKey<bool>(bIsFormKey, false, [&](TSelfReg& r) { return r.SetKey(name, value); });
}

bool TVemo_Allgemein::SetRegKey(const std::string& name, double value, bool bIsFormKey)
{
    return InKey<bool>(bIsFormKey, false, [&](TSelfReg& r) { return r.SetKey(name, value); });
}

TRegDataType TVemo_Allgemein::GetRegKeyTyp(const std::string& name, bool bIsFormKey) const
{
    return InKey<TRegDataType>(bIsFormKey, rdUnknown, [&](TSelfReg& r) { return r.GetKeyTyp(name); });
}

bool TVemo_Allgemein::RegValueExists(const std::string& name, bool bIsFormKey) const
{
    return InKey<bool>(bIsFormKey, false, [&](TSelfReg& r) { return r.ValExist(name); });
}

} // namespace nimbora

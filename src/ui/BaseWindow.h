// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TVemo_Allgemein, the base of every window of the program (the main window and the dialogs).
//
// Deriving a window:
//   class TKOSTRAOSM : public TVemo_Allgemein {
//       Q_OBJECT                       // required: the class name names the window's store key
//   public:
//       explicit TKOSTRAOSM(QWidget* mainForm) : TVemo_Allgemein(mainForm) {
//           setObjectName("KOSTRAOSM");
//           auto* layout = new QVBoxLayout(Panel());  // controls go onto Panel()
//           ...
//       }
//   };
// The main window passes TWindowRole::Main (a top-level window with minimise and maximise
// buttons) and may put a menu bar (WindowLayout()->setMenuBar) and a status bar
// (WindowLayout()->addWidget) around Panel(). During a run it disables Panel() and the menu
// bar, not the window, so that the status bar's Cancel and Esc (SetESCusrBreak) stay usable.
//
// What the base does:
// - design font and the interface colours of the value store (DialogColors.h);
// - at the first show: restores position and size from the window's key (WindowState.h) and
//   writes "FrmInit"; at destruction: saves them (only when the window had been shown and is
//   neither maximised nor minimised). The store must exist by then (InitSelfReg); a window that
//   ends the store in its own destructor calls FormDestroy() before DoneSelfReg();
// - keys, seen before the focused control sees them: Esc calls the handler set with
//   SetESCusrBreak, else undoes the pending change of the focused edit, else closes the window
//   (a modal one with the cancel result); Enter in an input control moves to the next input
//   control of the same parent instead of pressing the default button; Insert and Delete
//   without modifiers go to the focused input control even when an action has them as
//   shortcut. Enter moves only among inputs whose parent has an object name, as every
//   container of the designs has one;
// - value access in the application key or the window's key (GetRegKey, SetRegKey);
// - showmessage and the error display (ErrorDisplay.h: GuardedCall, ShowHandlerError).
#include <QDialog>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>

#include "frame/ValueStore.h"
#include "ui/KeyboardRules.h"

class QFrame;
class QKeyEvent;
class QVBoxLayout;

namespace nimbora {

enum TDataStates : int { dsReading = 0, dsSaving = 1, dsOutside = 2 };
enum TScaleState : int { ssUnScaled, ssScaling, ssScaled };
// The Esc handler of a window; set while a run can be stopped.
using TOnESCusrBreak = std::function<void()>;

enum class TWindowRole { Dialog, Main };

// The design font: a plain sans serif at 8 points.
QFont DesignFont();
// A hint text ("line\r\nline") as a tool tip.
QString HintToToolTip(const std::string& hint);

class TVemo_Allgemein : public QDialog {
    Q_OBJECT

public:
    // `mainForm` owns the window (null for a top-level window); it is not owned.
    explicit TVemo_Allgemein(QWidget* mainForm = nullptr, TWindowRole role = TWindowRole::Dialog);
    ~TVemo_Allgemein() override;

    // The panel filling the client area; a window puts its controls on it.
    QFrame* Panel() const { return FPanel; }
    // The window's own layout (no margins) that holds Panel().
    QVBoxLayout* WindowLayout() const { return FLayout; }
    QWidget* MainForm() const { return FMainForm; }
    TScaleState ScaleState() const { return FScaleState; }

    // Saves the window state into the store, once; the destructor calls it otherwise.
    void FormDestroy();

    bool VisibleState() const { return FVisibleState; }
    bool IsClosing() const { return FIsClosing; }
    bool IsAutoMode() const { return FbAutoMode; }
    void SetAutoMode(bool bAuto) { FbAutoMode = bAuto; }
    void SetESCusrBreak(TOnESCusrBreak onEsc) { FOnESCusrBreak = std::move(onEsc); }

    void IncludeDataState(int state);
    void ExcludeDataState(int state);
    bool IsInDataState(int state) const;
    // Shown modally, or owned by a window that is.
    bool HasModal() const;

    // `sMessage` in a plain message box centred on the screen; `sCaption` is not used (the
    // caption is the program's name). The window is in dsOutside meanwhile.
    void showmessage(const std::string& sMessage, const std::string& sCaption = {});

    // Values in the application key (bIsFormKey false) or the window's key (true). A read
    // answers the default without a store, for a missing value or one of another type; a write
    // answers false without a store. Errors are swallowed.
    std::string GetRegKey(const std::string& name, const std::string& def, bool bIsFormKey) const;
    std::string GetRegKey(const std::string& name, const char* def, bool bIsFormKey) const;
    std::int32_t GetRegKey(const std::string& name, std::int32_t def, bool bIsFormKey) const;
    bool GetRegKey(const std::string& name, bool def, bool bIsFormKey) const;
    double GetRegKey(const std::string& name, double def, bool bIsFormKey) const;
    bool SetRegKey(const std::string& name, const std::string& value, bool bIsFormKey);
    bool SetRegKey(const std::string& name, const char* value, bool bIsFormKey);
    bool SetRegKey(const std::string& name, std::int32_t value, bool bIsFormKey);
    bool SetRegKey(const std::string& name, bool value, bool bIsFormKey);
    bool SetRegKey(const std::string& name, double value, bool bIsFormKey);
    TRegDataType GetRegKeyTyp(const std::string& name, bool bIsFormKey) const;
    bool RegValueExists(const std::string& name, bool bIsFormKey) const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class TKeyPreview;

    void FormCreate();
    // Esc on key-down; true when the key was used.
    bool FormKeyDown(QKeyEvent* event);
    // Remembers what the input control that takes the focus holds, for Esc.
    void NoteFocus(QWidget* control);
    // Enter on key-up; true when the focus moved.
    bool FormKeyUp(QKeyEvent* event);
    // Insert and Delete: true when the focused input control should have the key.
    bool FormShortCut(QKeyEvent* event);

    template <class Result, class Body>
    Result InKey(bool bIsFormKey, Result def, Body&& body) const;
    // The window's key name, fixed at the first show (FormKeyName).
    std::string FormKey() const;

    QWidget* FMainForm;
    QVBoxLayout* FLayout;
    QFrame* FPanel;
    TScaleState FScaleState = ssUnScaled;
    int FDataState = 0;
    bool FVisibleState = false;
    bool FIsClosing = false;
    bool FbAutoMode = false;
    bool FbCreated = false;
    TFocusValue FFocusValue;
    bool FbDestroyed = false;
    std::string FsFormKey;
    TOnESCusrBreak FOnESCusrBreak;
    // The control that had the focus when Enter went down; key-up moves on only from there.
    QPointer<QWidget> FEnterDownAt;
};

} // namespace nimbora

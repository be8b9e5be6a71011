// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Window geometry and panel layout kept in the value store, per window. Each window has a key
// below the application key named by FormKeyName: its class name without the leading "T"
// ("TNimbora" -> "Nimbora"), with a further sub-key for the screen scale when it is not 100 %
// ("Nimbora\125"). Values: "Top", "Left", "Height", "Width" (pixels; position of the window
// frame, size of the client area, as Qt sets them), "FrmInit" and "FrmChange" (date-time
// texts), and "<panel name>Align" for each panel.
#include <string>

class QWidget;

namespace nimbora {

class TSelfReg;

// How a panel sits in its parent; the number is what the store keeps.
enum TAlign : int { alNone = 0, alTop, alBottom, alLeft, alRight, alClient, alCustom };

// Records a panel's alignment (a plain QWidget or QFrame with an object name is a panel).
void SetPanelAlign(QWidget* panel, TAlign align);
TAlign PanelAlign(const QWidget* panel);
// A plain QWidget or QFrame with an object name that is not one of Qt's own ("qt_..."), or any
// widget given an alignment.
bool IsPanel(const QWidget* widget);

// The window's key name; the class name is the most derived one with Q_OBJECT, without its
// namespace.
std::string FormKeyName(const QWidget* window);
// The same from a class name and a scale in per cent.
std::string FormKeyName(const std::string& className, int scalePercent);

// A window the user can resize: its minimum and maximum sizes differ.
bool IsSizeable(const QWidget* window);

// With the current key on the window's key: sets position and size from the store (size only
// for a sizeable window), keeps the size within the minimum size and the screen's work area
// (a size that fills the work area becomes the work area less 25 design pixels) and moves the
// window fully onto a screen; without a stored position Qt's placement stays. "Exp_Modus"
// gives a green frame. Raises "form=nil" without a window.
bool GetForm(TSelfReg& reg, QWidget* window);
// With the current key on the window's key: writes position, size, panel alignments and
// "FrmChange", but only for a window neither maximised, minimised nor full-screen (false then).
// Raises "form=nil" without a window.
bool SetForm(TSelfReg& reg, QWidget* window);

// GetForm / SetForm inside the window's key (created when missing, with "FrmInit"), on `reg`
// or the process-wide store; the current key is back on the application key afterwards.
// `keyName` replaces FormKeyName(window) (a window being destroyed no longer knows its class).
// False without a window or store, and on any error (which is swallowed).
bool RestoreFormState(QWidget* window, TSelfReg* reg = nullptr, const std::string& keyName = {});
bool SaveFormState(QWidget* window, TSelfReg* reg = nullptr, const std::string& keyName = {});

// The path of the window key `keyName` (a FormKeyName) below the application key.
std::string FormKeyPath(const TSelfReg& reg, const std::string& keyName);

} // namespace nimbora

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The controls of the main window, its menu and its actions, laid out with Qt layouts at the
// design sizes (pixels at 96 per inch, scaled with ScaleDpi) and named as in the design, so that
// the window, its tests and its stored panel layout find them by name.
//
//   lblVersion                       the version note, over the full width
//   PanelOben                        grows with the window
//     lvUpdates | Panel2             the update list fills what Panel2 (215 wide) leaves
//                 GroupBox1          " ausgewählter Ort ": cbLocations btnOptions,
//                                    SpeedButtonAdd SpeedButtonDel, SpeedButton1, SpeedButton2
//                 btnUpdate, btnClose
//   Panel1                           105 high: "Version:" cbVersion btnVersConfig, mmLog
//   sbUpdate                         status bar: progress | status text | step counter
#include <QString>
#include <string>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenuBar;
class QPlainTextEdit;
class QTableWidget;
class QToolButton;

namespace nimbora {

class TVemo_Allgemein;
class TVemoStatusBar;

struct TNimboraActions {
    QAction* AcExportPDF = nullptr;
    QAction* AcExportXML = nullptr;
    QAction* AcOptions = nullptr;
    QAction* AcClose = nullptr;
    QAction* AcUpdate = nullptr;
    QAction* AcInfo = nullptr;
    QAction* AcAddLocation = nullptr;
    QAction* AcRemoveLocation = nullptr;
    QAction* acVersConfig = nullptr;
    QAction* AcImport = nullptr;
    QAction* AcShowValues = nullptr;
    QAction* AcShowMap = nullptr;
};

struct TNimboraControls {
    TNimboraActions actions;
    QMenuBar* menu = nullptr;
    QLabel* lblVersion = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QComboBox* cbLocations = nullptr;
    QToolButton* btnOptions = nullptr;
    QToolButton* SpeedButtonAdd = nullptr;
    QToolButton* SpeedButtonDel = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* btnUpdate = nullptr;
    QToolButton* btnClose = nullptr;
    QTableWidget* lvUpdates = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* cbVersion = nullptr;
    QToolButton* btnVersConfig = nullptr;
    QPlainTextEdit* mmLog = nullptr;
    TVemoStatusBar* sbUpdate = nullptr;
};

// The status bar's panels.
constexpr int kProgressPanel = 0;
constexpr int kStatusTextPanel = 1;
constexpr int kStepCounterPanel = 2;

// The window's least size, also its size at the first start (at 96 pixels per inch; without the
// frame, which the window manager adds).
constexpr int kMinWindowWidth = 450;
constexpr int kMinWindowHeight = 490;

// Builds the controls, the menu and the actions onto `window` (its Panel() and WindowLayout()).
// The actions are the window's, so their shortcuts work wherever the focus is in it.
TNimboraControls BuildNimboraControls(TVemo_Allgemein& window);

// A hint "line\r\nline" as the action's tool tip, also shown by the buttons that carry it.
void SetActionHint(QAction* action, const std::string& hint);

} // namespace nimbora

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TVersionConfig, the version configuration: the user adds, renames, re-points and deletes the
// dataset editions of the process-wide catalogue, tests whether a URL answers, and switches the
// updater on or off. The catalogue is written into the ini file however the dialog closes.
//
//   bool active = updater.Active();
//   TVersionConfig::Dlg(this, iniFile, active, versionList->currentText().toStdString());
//   updater.SetActive(active);
#include <string>

#include "ui/BaseWindow.h"
#include "ui/DialogStep.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QStatusBar;

namespace nimbora {

enum TVersionControl : int { vcAdd, vcEdit, vcView };

class TVersionConfig : public TVemo_Allgemein {
    Q_OBJECT

public:
    // Shows the dialog modally over `form` with `sVersion` selected (the last edition when
    // empty) and the switch "Updater ist aktiv" at `bUpdaterActive`. However it closes (button,
    // Esc, window manager): `bUpdaterActive` takes the switch and the catalogue is saved into
    // `sIni`. Always true.
    static bool Dlg(QWidget* form, const std::string& sIni, bool& bUpdaterActive, const std::string& sVersion);

    explicit TVersionConfig(QWidget* form = nullptr);

    TVersionControl Mode() const { return Fvc; }

private:
    void FillVersions();
    void ShowSelectedVersion();
    void UpdateActionStates();
    void UpdateCaption();
    void ToViewMode();
    void edUrlChange();
    void cbVersionsChange();
    void acAddVersionExecute();
    void acEditExecute();
    void acConfirmNewExecute();
    void acDeleteVersionExecute();
    void acAbortExecute();
    // Asks the server off the window's thread: the dialog paints meanwhile, and Esc or
    // "Schließen" stop the test.
    void acTestURLExecute();
    void acOkExecute();
    // Everything but "Schließen" off while the server test runs.
    void SetTesting(bool bTesting);

    TVersionControl Fvc = vcView;
    QComboBox* cbVersions;
    QLineEdit* edVersion;
    QLineEdit* edUrl;
    QCheckBox* cbUpdater;
    QAction* acAddVersion;
    QAction* acDeleteVersion;
    QAction* acEdit;
    QAction* acAbort;
    QAction* acConfirmNew;
    QAction* acOk;
    QAction* acTestURL;
    QStatusBar* StatusBar1;
    TDialogStep FTest;
};

} // namespace nimbora

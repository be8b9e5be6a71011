// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The dialogs the main window opens: the location settings, the version configuration and the
// program information. Each answers as its dialog does.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/ConfigStore.h"
#include "workflow/WorkflowView.h"

class QWidget;

namespace nimbora {

// The location settings on a copy of `kld` (TKOSTRAEinstellungen.Dlg): the edited location, or
// nullopt when the user cancelled. `takenNames` are names the location may not take, `sCaption`
// the title (empty: the dialog's own), `bCanAlwaysCancel` whether it may be left without a valid
// entry, `bHasConnection` whether the place search is online.
std::optional<TKLocationData> KOSTRAEinstellungenDlg(QWidget* owner, const TKLocationData& kld,
                                                     const std::vector<std::string>& takenNames,
                                                     const std::string& sCaption, bool bCanAlwaysCancel,
                                                     bool bHasConnection);
// The version configuration (TVersionConfig.Dlg): edits the catalogue, saves it into `sIniFile`,
// and the switch `bActive` whether the program may go online; `sVersion` is the selected edition.
void VersionConfigDlg(QWidget* owner, const std::string& sIniFile, bool& bActive, const std::string& sVersion);
// The program information (TVersionKOSTRA.Dlg) under `sCaption`.
void VersionKOSTRADlg(QWidget* owner, const std::string& sCaption);
// The import's questions: a folder dialog, then, when no edition is selected (`sEdition` empty),
// which of `editions` the files belong to. nullopt when the user cancelled either.
std::optional<TImportSource> ImportSourceDlg(QWidget* owner, const std::vector<std::string>& editions,
                                             const std::string& sEdition);

// The dialogs as the main window calls them; tests give scripted ones.
struct TNimboraDialogs {
    std::function<std::optional<TKLocationData>(QWidget*, const TKLocationData&, const std::vector<std::string>&,
                                                const std::string&, bool, bool)>
        editLocation = KOSTRAEinstellungenDlg;
    std::function<void(QWidget*, const std::string&, bool&, const std::string&)> versionConfig = VersionConfigDlg;
    std::function<void(QWidget*, const std::string&)> info = VersionKOSTRADlg;
    std::function<std::optional<TImportSource>(QWidget*, const std::vector<std::string>&, const std::string&)>
        importSource = ImportSourceDlg;
};

} // namespace nimbora

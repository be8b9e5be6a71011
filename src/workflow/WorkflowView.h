// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window as the workflow controller sees it. The main window implements this interface by
// binding each call to a control; nimbora-cli and the tests implement it too.
//
// Threading contract. The controller is synchronous: every operation runs to its end on the
// thread that called it, and calls the view from that thread. A GUI runs the long operations
// (those marked "long" in WorkflowController.h) on a worker thread while its window is disabled,
// so every call below may arrive from a thread that is not the GUI thread; the implementation
// hands it to the GUI thread, and waits for calls that answer (the dialogs, Confirm, the stored
// settings, and Question and SaveFileName of IUserInterface). Short operations may be called on
// the GUI thread itself, so a call may also arrive there and must then run directly. A front end
// that rather keeps its event loop turning from inside the operations gives the controller a
// message pump (MessagePump.h).
//
// Programmatic changes of the lists and selections below must not be reported back to the
// controller as the user's choice (block the controls' change signals while setting them).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/ConfigStore.h"
#include "rain/DatasetReader.h"
#include "workflow/UserInterface.h"

namespace nimbora {

// The colour of a log line.
enum class TLogColor { Black, Red, Yellow, Green };

// One line of the log.
struct TMemoLine {
    std::string sText;
    TLogColor clColor = TLogColor::Black;

    bool operator==(const TMemoLine&) const = default;
};

// Which of the window's actions can be started.
struct TActionStates {
    bool bExportPDF = false;
    bool bExportXML = false;
    bool bRemoveLocation = false;
    bool bOptions = false;
    bool bUpdate = false;

    bool operator==(const TActionStates&) const = default;
};

// Where an import takes its files from: a folder, and the edition the files belong to.
struct TImportSource {
    std::string sFolder;
    std::string sEdition;
};

// The window. Message, Question (the overwrite question of an export), SaveFileName and OpenFile
// come from IUserInterface; the controller installs the view as the process's user interface
// while it lives. Progress arrives through ProgressStart/Position/End, fed by the one progress
// channel of the engine (frame/Progress.h).
class IWorkflowView : public IUserInterface {
public:
    // ---- the version list: a pick list of edition names --------------------------------------
    // Replaces the entries; nothing is selected afterwards.
    virtual void ShowVersionList(const std::vector<std::string>& names) = 0;
    // Selects the entry at `index`; -1 selects nothing.
    virtual void ShowVersionSelection(int index) = 0;

    // ---- the location list: a pick list of location names ------------------------------------
    virtual void ShowLocationList(const std::vector<std::string>& names) = 0;
    virtual void ShowLocationSelection(int index) = 0;

    // ---- the update list: the file names of the updates found --------------------------------
    virtual void ShowUpdateList(const std::vector<std::string>& names) = 0;

    // ---- texts ---------------------------------------------------------------------------------
    // Replaces all lines of the log.
    virtual void ShowLog(const std::vector<TMemoLine>& lines) = 0;
    // The text above the lists ("Auswertung von: ...").
    virtual void ShowVersionNote(const std::string& text) = 0;
    // The window title.
    virtual void ShowCaption(const std::string& text) = 0;

    // What an export had to go without (a location outside the raster, a duration whose file is
    // missing, damaged or without a line for the tile), in the order met; the file was written all
    // the same, with the depths missing there. Called once after each export that has warnings,
    // never with an empty list. The window shows them to the user; nimbora-cli prints one
    // "Warnung: " line each.
    virtual void ShowExportWarnings(const std::vector<TReadWarning>& warnings) = 0;

    // ---- the status bar ------------------------------------------------------------------------
    // The middle panel. With bWidenToText the panel becomes as wide as the text (plus a few
    // pixels), as during a download, where the text names the file.
    virtual void ShowStatusText(const std::string& text, bool bWidenToText) = 0;
    // The right panel ("3/19" during a download).
    virtual void ShowStepCounter(const std::string& text) = 0;
    // The progress bar of the left panel: starts at 0 of `iMax` with a remaining-time estimate,
    // moves, ends. Every start is followed by an end, also when the run fails or is stopped.
    virtual void ProgressStart(std::int64_t iMax) = 0;
    virtual void ProgressPosition(std::int64_t iPosition) = 0;
    virtual void ProgressEnd() = 0;

    // ---- actions and window ----------------------------------------------------------------------
    // AcExportPDF, AcExportXML, AcRemoveLocation, AcOptions, AcUpdate; the other actions are
    // always enabled.
    virtual void EnableActions(const TActionStates& states) = 0;

    // ---- questions and dialogs -------------------------------------------------------------------
    // A warning with the buttons Yes and No; true only for Yes (Esc and closing mean No).
    virtual bool Confirm(const std::string& text) = 0;
    // The location settings dialog on a copy of `kld`: `takenNames` are the names the location
    // may not take, `sCaption` the dialog's title (empty: its own), `bCanAlwaysCancel` whether
    // it may be left without a valid entry, `bHasConnection` whether the place search is online.
    // The edited location, or nullopt when the user cancelled.
    virtual std::optional<TKLocationData> EditLocation(const TKLocationData& kld,
                                                       const std::vector<std::string>& takenNames,
                                                       const std::string& sCaption, bool bCanAlwaysCancel,
                                                       bool bHasConnection) = 0;
    // The version configuration dialog: edits the edition catalogue and saves it into `sIniFile`,
    // and the switch whether the program may go online (`bActive`, changed in place); `sVersion`
    // is the edition selected in the version list. The catalogue is process-wide: the controller
    // waits meanwhile and touches it only after the dialog has returned.
    virtual void EditVersionConfig(const std::string& sIniFile, bool& bActive, const std::string& sVersion) = 0;
    // The folder of dataset files to import and their edition: `editions` are the catalogue's
    // names, `sEdition` the one selected in the version list (empty when none is listed: the
    // user then picks one of `editions`). nullopt when the user cancelled.
    virtual std::optional<TImportSource> AskImportSource(const std::vector<std::string>& editions,
                                                         const std::string& sEdition) = 0;

    // ---- stored settings: values kept per user between runs ------------------------------------
    virtual std::int32_t ReadStoredInteger(const std::string& name, std::int32_t def) = 0;
    virtual bool ReadStoredBool(const std::string& name, bool def) = 0;
    virtual std::string ReadStoredText(const std::string& name, const std::string& def) = 0;
    virtual void WriteStoredInteger(const std::string& name, std::int32_t value) = 0;
    virtual void WriteStoredBool(const std::string& name, bool value) = 0;
    virtual void WriteStoredText(const std::string& name, const std::string& value) = 0;
};

} // namespace nimbora

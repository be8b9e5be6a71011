// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A workflow view for tests: it records what the controller shows and answers its questions and
// dialogs from scripts (No, Cancel and the defaults once a script is used up). Hooks let a test
// act at a given moment, for example ask for a stop while a run reports progress.
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "workflow/MessagePump.h"
#include "workflow/StoredSettings.h"
#include "workflow/UserInterface.h"
#include "workflow/WorkflowView.h"

namespace nimbora::test {

// The next answer of a script, or `otherwise` once the script is used up.
template <class T>
T NextScripted(std::deque<T>& script, T otherwise)
{
    if (script.empty())
        return otherwise;
    T next = std::move(script.front());
    script.pop_front();
    return next;
}

// Records messages, questions and progress; answers questions and save dialogs from queues
// (No and cancel once the queues are empty). Installs itself while it lives.
class TRecordingUI final : public IUserInterface {
public:
    TRecordingUI();
    ~TRecordingUI() override;

    void Message(const std::string& text, TMessageKind kind) override;
    bool Question(const std::string& text) override;
    std::optional<std::string> SaveFileName(const std::string& filter, const std::string& sProposed) override;
    void OpenFile(const std::string& path) override;

    std::vector<std::string> messages;
    std::vector<std::string> questions;
    std::vector<std::string> saveFilters;
    std::vector<std::string> openedFiles;
    std::deque<bool> answers;
    std::deque<std::optional<std::string>> saveNames;

private:
    TScopedUserInterface FScope;
};

class TRecordingView : public IWorkflowView, public IMessagePump {
public:
    using TClock = std::chrono::steady_clock;

    void Message(const std::string& text, TMessageKind kind) override;
    bool Question(const std::string& text) override;
    std::optional<std::string> SaveFileName(const std::string& filter, const std::string& sProposed) override;
    void OpenFile(const std::string& path) override;

    void ShowVersionList(const std::vector<std::string>& names) override;
    void ShowVersionSelection(int index) override;
    void ShowLocationList(const std::vector<std::string>& names) override;
    void ShowLocationSelection(int index) override;
    void ShowUpdateList(const std::vector<std::string>& names) override;
    void ShowLog(const std::vector<TMemoLine>& lines) override;
    void ShowVersionNote(const std::string& text) override;
    void ShowCaption(const std::string& text) override;
    void ShowExportWarnings(const std::vector<TReadWarning>& warnings) override;
    void ShowStatusText(const std::string& text, bool bWidenToText) override;
    void ShowStepCounter(const std::string& text) override;
    void ProgressStart(std::int64_t iMax) override;
    void ProgressPosition(std::int64_t iPosition) override;
    void ProgressEnd() override;
    void EnableActions(const TActionStates& states) override;
    void EnableWindow(bool bEnabled) override;
    void RepaintWindow() override;
    void ProcessMessages() override;
    bool Confirm(const std::string& text) override;
    std::optional<TKLocationData> EditLocation(const TKLocationData& kld, const std::vector<std::string>& takenNames,
                                               const std::string& sCaption, bool bCanAlwaysCancel,
                                               bool bHasConnection) override;
    void EditVersionConfig(const std::string& sIniFile, bool& bActive, const std::string& sVersion) override;
    std::optional<TImportSource> AskImportSource(const std::vector<std::string>& editions,
                                                 const std::string& sEdition) override;
    std::int32_t ReadStoredInteger(const std::string& name, std::int32_t def) override;
    bool ReadStoredBool(const std::string& name, bool def) override;
    std::string ReadStoredText(const std::string& name, const std::string& def) override;
    void WriteStoredInteger(const std::string& name, std::int32_t value) override;
    void WriteStoredBool(const std::string& name, bool value) override;
    void WriteStoredText(const std::string& name, const std::string& value) override;

    // How often the status bar showed `text`.
    int StatusCount(const std::string& text) const;
    // The longest time between two ProcessMessages calls (and the ends of the recording).
    TClock::duration LongestProcessGap(TClock::time_point from, TClock::time_point to) const;

    // ---- what the controller showed --------------------------------------------------------
    std::vector<std::string> events; // every call in order, as "Name" or "Name:argument"
    std::vector<std::string> messages;
    std::vector<std::string> questions;
    std::vector<std::string> confirmations;
    std::vector<std::string> openedFiles;
    std::vector<std::string> versionList;
    int versionIndex = -1;
    std::vector<std::string> locationList;
    int locationIndex = -1;
    std::vector<std::string> updateList;
    std::vector<TMemoLine> log;
    std::string versionNote;
    std::string caption;
    std::vector<std::string> statusTexts;
    std::string stepCounter;
    TActionStates actions;
    bool bWindowEnabled = true;
    int progressStarts = 0;
    int progressEnds = 0;
    std::vector<std::int64_t> progressPositions;
    std::vector<TClock::time_point> processMessages;
    std::vector<std::string> exportWarnings; // their texts
    std::vector<std::string> saveProposals;  // of each SaveFileName
    std::vector<bool> placeSearchOffered;    // of each EditLocation

    // ---- the scripts -----------------------------------------------------------------------
    std::deque<bool> answers;                                  // Question
    std::deque<bool> confirmAnswers;                           // Confirm
    std::deque<std::optional<std::string>> saveNames;          // SaveFileName
    std::deque<std::optional<TKLocationData>> editedLocations; // EditLocation
    // The import's answer; none: the user cancels.
    std::function<std::optional<TImportSource>(const std::vector<std::string>& editions, const std::string& sEdition)>
        importSource;
    // The version configuration dialog: what it does to the catalogue and the switch.
    std::function<void(const std::string& sIniFile, bool& bActive)> versionConfig;
    // Called after each ProgressPosition and each ProcessMessages.
    std::function<void(std::int64_t iPosition)> onProgressPosition;
    std::function<void()> onProcessMessages;
    // The values kept between runs; a test hands them to the next start. With `settings` set
    // they are kept there instead, in a value store, as the program keeps them.
    std::map<std::string, std::string> stored;
    TStoredSettings* settings = nullptr;
};

} // namespace nimbora::test

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's controls as the workflow controller sees them (IWorkflowView). The controller
// calls from the GUI thread for short operations and from the window's worker thread during a
// long one; every call runs on the GUI thread (GuiThread.h), and the worker waits for it, so the
// controls are only ever touched there and a call sees the window as the previous one left it.
#include <memory>

#include "MainWindowControls.h"
#include "QtUserInterface.h"
#include "workflow/WorkflowView.h"

class QColor;

namespace nimbora {

class TNimbora;

// The colour a log line is shown in (dark yellow instead of yellow, which white makes unreadable).
QColor LogLineColor(TLogColor color);

class TNimboraView final : public IWorkflowView {
public:
    TNimboraView(TNimbora& window, const TNimboraControls& controls);
    ~TNimboraView() override;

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

private:
    template <class Work>
    auto OnGui(Work&& work);

    TNimbora& FWindow;
    const TNimboraControls& FControls;
    std::unique_ptr<TQtUserInterface> FUserInterface;
};

} // namespace nimbora

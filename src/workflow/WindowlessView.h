// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A view for a front-end without a window (nimbora-cli, a benchmark, a helper program): messages
// go to stderr, the lists, the log and the window's other elements are not shown, questions and
// dialogs answer No or Cancel, and no settings are kept between runs (they read as their
// defaults). A front-end overrides what it does show.
#include "workflow/WorkflowView.h"

namespace nimbora {

class TWindowlessView : public IWorkflowView {
public:
    void Message(const std::string& text, TMessageKind kind) override;
    bool Question(const std::string&) override { return false; }
    std::optional<std::string> SaveFileName(const std::string&, const std::string&) override { return std::nullopt; }
    void OpenFile(const std::string&) override {}

    void ShowVersionList(const std::vector<std::string>&) override {}
    void ShowVersionSelection(int) override {}
    void ShowLocationList(const std::vector<std::string>&) override {}
    void ShowLocationSelection(int) override {}
    void ShowUpdateList(const std::vector<std::string>&) override {}
    void ShowLog(const std::vector<TMemoLine>&) override {}
    void ShowVersionNote(const std::string&) override {}
    void ShowCaption(const std::string&) override {}
    // One "Warnung: " message each.
    void ShowExportWarnings(const std::vector<TReadWarning>& warnings) override;
    void ShowStatusText(const std::string&, bool) override {}
    void ShowStepCounter(const std::string&) override {}
    void ProgressStart(std::int64_t) override {}
    void ProgressPosition(std::int64_t) override {}
    void ProgressEnd() override {}
    void EnableActions(const TActionStates&) override {}
    bool Confirm(const std::string& text) override { return Question(text); }
    std::optional<TKLocationData> EditLocation(const TKLocationData&, const std::vector<std::string>&,
                                               const std::string&, bool, bool) override
    {
        return std::nullopt;
    }
    void EditVersionConfig(const std::string&, bool&, const std::string&) override {}
    std::optional<TImportSource> AskImportSource(const std::vector<std::string>&, const std::string&) override
    {
        return std::nullopt;
    }
    std::int32_t ReadStoredInteger(const std::string&, std::int32_t def) override { return def; }
    bool ReadStoredBool(const std::string&, bool def) override { return def; }
    std::string ReadStoredText(const std::string&, const std::string& def) override { return def; }
    void WriteStoredInteger(const std::string&, std::int32_t) override {}
    void WriteStoredBool(const std::string&, bool) override {}
    void WriteStoredText(const std::string&, const std::string&) override {}
};

} // namespace nimbora

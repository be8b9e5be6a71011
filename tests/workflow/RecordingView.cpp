// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordingView.h"

#include <algorithm>

namespace nimbora::test {

// FScope is given this object and lives exactly as long as it does.
TRecordingUI::TRecordingUI()
    : FScope(*this)
{
}

TRecordingUI::~TRecordingUI() = default;

// The message kind is ignored; only the text is kept.
void TRecordingUI::Message(const std::string& text, TMessageKind)
{
    messages.push_back(text);
}

// Records the question, then takes the next scripted answer; an empty script answers false, that
// is No.
bool TRecordingUI::Question(const std::string& text)
{
    questions.push_back(text);
    return NextScripted(answers, false);
}

// Records only the filter, not the proposal; once the script is empty the result is empty, which
// counts as a cancel.
std::optional<std::string> TRecordingUI::SaveFileName(const std::string& filter, const std::string&)
{
    saveFilters.push_back(filter);
    return NextScripted(saveNames, std::optional<std::string>());
}

void TRecordingUI::OpenFile(const std::string& path)
{
    openedFiles.push_back(path);
}

namespace {

// Comma-separated with nothing before the first name, e.g. {"a","b"} gives "a,b"; an empty list
// gives "".
std::string Joined(const std::vector<std::string>& names)
{
    std::string s;
    for (const std::string& name : names)
        s += (s.empty() ? "" : ",") + name;
    return s;
}

} // namespace

// The event has the form "Message:text"; the test helper Dialogue cuts events at the first ':' so
// that only the kind remains.
void TRecordingView::Message(const std::string& text, TMessageKind)
{
    events.push_back("Message:" + text);
    messages.push_back(text);
}

bool TRecordingView::Question(const std::string& text)
{
    events.push_back("Question:" + text);
    questions.push_back(text);
    return NextScripted(answers, false);
}

// The event carries the filter, while the proposed path goes to saveProposals so that tests can
// compare whole paths.
std::optional<std::string> TRecordingView::SaveFileName(const std::string& filter, const std::string& sProposed)
{
    events.push_back("SaveFileName:" + filter);
    saveProposals.push_back(sProposed);
    return NextScripted(saveNames, std::optional<std::string>());
}

void TRecordingView::OpenFile(const std::string& path)
{
    events.push_back("OpenFile:" + path);
    openedFiles.push_back(path);
}

// A new list clears the selection to -1, so only a later ShowVersionSelection sets versionIndex.
void TRecordingView::ShowVersionList(const std::vector<std::string>& names)
{
    events.push_back("ShowVersionList:" + Joined(names));
    versionList = names;
    versionIndex = -1;
}

void TRecordingView::ShowVersionSelection(int index)
{
    events.push_back("ShowVersionSelection:" + std::to_string(index));
    versionIndex = index;
}

void TRecordingView::ShowLocationList(const std::vector<std::string>& names)
{
    events.push_back("ShowLocationList:" + Joined(names));
    locationList = names;
    locationIndex = -1;
}

void TRecordingView::ShowLocationSelection(int index)
{
    events.push_back("ShowLocationSelection:" + std::to_string(index));
    locationIndex = index;
}

// The event records only the number of names; the names themselves go to updateList.
void TRecordingView::ShowUpdateList(const std::vector<std::string>& names)
{
    events.push_back("ShowUpdateList:" + std::to_string(names.size()));
    updateList = names;
}

// Replaces the whole log rather than appending, so log always holds the last full text.
void TRecordingView::ShowLog(const std::vector<TMemoLine>& lines)
{
    events.push_back("ShowLog");
    log = lines;
}

void TRecordingView::ShowVersionNote(const std::string& text)
{
    events.push_back("ShowVersionNote");
    versionNote = text;
}

void TRecordingView::ShowCaption(const std::string& text)
{
    events.push_back("ShowCaption:" + text);
    caption = text;
}

// Texts accumulate across calls, while each event records only that call's count.
void TRecordingView::ShowExportWarnings(const std::vector<TReadWarning>& warnings)
{
    events.push_back("ShowExportWarnings:" + std::to_string(warnings.size()));
    for (const TReadWarning& w : warnings)
        exportWarnings.push_back(w.Text());
}

// bWidenToText shows up only in the event's name; statusTexts holds the plain text.
void TRecordingView::ShowStatusText(const std::string& text, bool bWidenToText)
{
    events.push_back(std::string(bWidenToText ? "ShowStatusText(wide):" : "ShowStatusText:") + text);
    statusTexts.push_back(text);
}

void TRecordingView::ShowStepCounter(const std::string& text)
{
    events.push_back("ShowStepCounter:" + text);
    stepCounter = text;
}

// Tests compare progressStarts with progressEnds to check that every run was closed.
void TRecordingView::ProgressStart(std::int64_t iMax)
{
    events.push_back("ProgressStart:" + std::to_string(iMax));
    ++progressStarts;
}

// No event is recorded here, so frequent reports do not flood events; the hook runs after the
// position is stored.
void TRecordingView::ProgressPosition(std::int64_t iPosition)
{
    progressPositions.push_back(iPosition);
    if (onProgressPosition)
        onProgressPosition(iPosition);
}

void TRecordingView::ProgressEnd()
{
    events.push_back("ProgressEnd");
    ++progressEnds;
}

void TRecordingView::EnableActions(const TActionStates& states)
{
    events.push_back("EnableActions");
    actions = states;
}

void TRecordingView::EnableWindow(bool bEnabled)
{
    events.push_back(bEnabled ? "EnableWindow:1" : "EnableWindow:0");
    bWindowEnabled = bEnabled;
}

void TRecordingView::RepaintWindow()
{
}

// Stores real steady_clock time, not a test clock; LongestProcessGap measures these times.
void TRecordingView::ProcessMessages()
{
    processMessages.push_back(TClock::now());
    if (onProcessMessages)
        onProcessMessages();
}

// Uses its own script, confirmAnswers, separate from Question's answers; it also defaults to
// false.
bool TRecordingView::Confirm(const std::string& text)
{
    events.push_back("Confirm:" + text);
    confirmations.push_back(text);
    return NextScripted(confirmAnswers, false);
}

std::optional<TKLocationData> TRecordingView::EditLocation(const TKLocationData&, const std::vector<std::string>&,
                                                           const std::string& sCaption, bool, bool bHasConnection)
{
    events.push_back("EditLocation:" + sCaption);
    // Only the caption and bHasConnection are recorded; the location passed in and the taken names
    // are ignored.
    placeSearchOffered.push_back(bHasConnection);
    return NextScripted(editedLocations, std::optional<TKLocationData>());
}

void TRecordingView::EditVersionConfig(const std::string& sIniFile, bool& bActive, const std::string& sVersion)
{
    events.push_back("EditVersionConfig:" + sVersion);
    // bActive is passed by reference, so the hook can switch it; without a hook it stays
    // unchanged.
    if (versionConfig)
        versionConfig(sIniFile, bActive);
}

std::optional<TImportSource> TRecordingView::AskImportSource(const std::vector<std::string>& editions,
                                                             const std::string& sEdition)
{
    events.push_back("AskImportSource:" + sEdition);
    // Without an importSource the result is empty, which means the user cancelled.
    return importSource ? importSource(editions, sEdition) : std::nullopt;
}

std::int32_t TRecordingView::ReadStoredInteger(const std::string& name, std::int32_t def)
{
    // A settings store, when set, takes precedence over the map; without it a stored text that is
    // not a number makes std::stoi throw.
    if (settings != nullptr)
        return settings->ReadInteger(name, def);
    const auto it = stored.find(name);
    return it == stored.end() ? def : std::stoi(it->second);
}

bool TRecordingView::ReadStoredBool(const std::string& name, bool def)
{
    if (settings != nullptr)
        return settings->ReadBool(name, def);
    const auto it = stored.find(name);
    // Only "1" reads as true; any other stored text reads as false.
    return it == stored.end() ? def : it->second == "1";
}

std::string TRecordingView::ReadStoredText(const std::string& name, const std::string& def)
{
    if (settings != nullptr)
        return settings->ReadText(name, def);
    const auto it = stored.find(name);
    return it == stored.end() ? def : it->second;
}

// Writes use the same formats the reads expect: decimal for integers, "1"/"0" for booleans.
void TRecordingView::WriteStoredInteger(const std::string& name, std::int32_t value)
{
    if (settings != nullptr)
        settings->WriteInteger(name, value);
    else
        stored[name] = std::to_string(value);
}

void TRecordingView::WriteStoredBool(const std::string& name, bool value)
{
    if (settings != nullptr)
        settings->WriteBool(name, value);
    else
        stored[name] = value ? "1" : "0";
}

void TRecordingView::WriteStoredText(const std::string& name, const std::string& value)
{
    if (settings != nullptr)
        settings->WriteText(name, value);
    else
        stored[name] = value;
}

int TRecordingView::StatusCount(const std::string& text) const
{
    // Counts exact matches only.
    return static_cast<int>(std::count(statusTexts.begin(), statusTexts.end(), text));
}

// Gaps are taken from `from` to the first time, between times, and from the last time to `to`;
// e.g. from 0, times 2 and 5, to 6 gives gaps 2, 3, 1, so the result is 3; with no times in range
// the result is to minus from.
TRecordingView::TClock::duration TRecordingView::LongestProcessGap(TClock::time_point from, TClock::time_point to) const
{
    TClock::duration longest{};
    TClock::time_point last = from;
    for (const TClock::time_point t : processMessages) {
        // Times outside the window are skipped; they are appended in steady_clock order, so the
        // window's times stay in order.
        if (t < from || t > to)
            continue;
        longest = std::max(longest, t - last);
        last = t;
    }
    // Also counts the stretch after the last call up to `to`.
    return std::max(longest, to - last);
}

} // namespace nimbora::test

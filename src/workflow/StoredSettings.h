// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's stored settings ("curversion", "curversionname", "updater") in the per-user
// value store. A GUI view answers its ReadStored*/WriteStored* calls with one of these, on the
// GUI thread: the store is used from one thread only, so calls that arrive on a worker thread
// are handed to the GUI thread first, like every other view call.
//
// Each value lives in the window's key below the application key, which is made current for the
// call and current again afterwards, so the store's other users find their key as they left it.
// Without a store (none given and no process-wide one) a read answers its default and a write
// keeps nothing. A value of another type reads as the default.
#include <cstdint>
#include <string>

#include "frame/ValueStore.h"

namespace nimbora {

// The main window's key: "<application key>Nimbora\", with the screen scale's sub-key
// ("125\" at 120 pixels per inch) below it when `iScalePercent` is not 100.
std::string MainWindowKey(const TSelfReg& reg, int iScalePercent = 100);

class TStoredSettings {
public:
    // The values of window key `sWindowKey` in `reg`; with `reg` null, in the process-wide store
    // (SelfReg()) as it is at each call.
    explicit TStoredSettings(std::string sWindowKey, TSelfReg* reg = nullptr);

    std::int32_t ReadInteger(const std::string& name, std::int32_t def) const;
    bool ReadBool(const std::string& name, bool def) const;
    std::string ReadText(const std::string& name, const std::string& def) const;
    // True when the value is in the store afterwards (it is saved with the store).
    bool WriteInteger(const std::string& name, std::int32_t value);
    bool WriteBool(const std::string& name, bool value);
    bool WriteText(const std::string& name, const std::string& value);

private:
    TSelfReg* Store() const;
    template <typename TAction>
    auto InWindowKey(bool bCreate, TAction action) const;

    std::string FsWindowKey;
    TSelfReg* FReg;
};

} // namespace nimbora

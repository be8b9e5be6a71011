// SPDX-License-Identifier: GPL-3.0-or-later
#include "workflow/StoredSettings.h"

#include <optional>
#include <utility>

#include "frame/NumberText.h"

namespace nimbora {

std::string MainWindowKey(const TSelfReg& reg, int iScalePercent)
{
    // A trailing backslash is added when missing. An application key "Soft\App" gives
    // "Soft\App\Nimbora\", and at 125 percent "Soft\App\Nimbora\125\".
    std::string key = reg.Get_AppPath();
    if (key.empty() || key.back() != '\\')
        key += '\\';
    key += "Nimbora\\";
    if (iScalePercent != 100)
        key += IntToStr(iScalePercent) + "\\";
    return key;
}

TStoredSettings::TStoredSettings(std::string sWindowKey, TSelfReg* reg)
    : FsWindowKey(std::move(sWindowKey))
    , FReg(reg)
{
}

TSelfReg* TStoredSettings::Store() const
{
    // The process-wide store is looked up on each call rather than kept, so a store installed
    // after construction is used.
    return FReg != nullptr ? FReg : SelfReg();
}

// Runs `action` on the store with the window key current; nullopt when there is no store or the
// key cannot be opened (a read of a missing key, a write to a key no file line can hold).
template <typename TAction>
auto TStoredSettings::InWindowKey(bool bCreate, TAction action) const
{
    using TResult = decltype(action(std::declval<TSelfReg&>()));
    TSelfReg* reg = Store();
    if (reg == nullptr)
        return std::optional<TResult>();
    // The previous key is restored whether or not the window key opened or the action ran, so
    // other users of the store find their key unchanged.
    const std::string previous = reg->Get_Current();
    std::optional<TResult> result;
    // Reads pass bCreate false, so reading never creates the window key; a missing key makes the
    // read answer its default.
    if (reg->SetCurrent(FsWindowKey, bCreate))
        result = action(*reg);
    reg->SetCurrent(previous, true);
    return result;
}

std::int32_t TStoredSettings::ReadInteger(const std::string& name, std::int32_t def) const
{
    // value_or turns a missing store or an unopened key into `def`.
    return InWindowKey(false, [&](TSelfReg& reg) { return reg.GetKey(name, def); }).value_or(def);
}

bool TStoredSettings::ReadBool(const std::string& name, bool def) const
{
    return InWindowKey(false, [&](TSelfReg& reg) { return reg.GetKey(name, def); }).value_or(def);
}

std::string TStoredSettings::ReadText(const std::string& name, const std::string& def) const
{
    return InWindowKey(false, [&](TSelfReg& reg) { return reg.GetKey(name, def); }).value_or(def);
}

bool TStoredSettings::WriteInteger(const std::string& name, std::int32_t value)
{
    // A write is false without a store or when the key cannot be created; otherwise SetKey's own
    // answer is returned.
    return InWindowKey(true, [&](TSelfReg& reg) { return reg.SetKey(name, value); }).value_or(false);
}

bool TStoredSettings::WriteBool(const std::string& name, bool value)
{
    return InWindowKey(true, [&](TSelfReg& reg) { return reg.SetKey(name, value); }).value_or(false);
}

bool TStoredSettings::WriteText(const std::string& name, const std::string& value)
{
    return InWindowKey(true, [&](TSelfReg& reg) { return reg.SetKey(name, value); }).value_or(false);
}

} // namespace nimbora

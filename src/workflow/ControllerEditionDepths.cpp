// SPDX-License-Identifier: GPL-3.0-or-later
// The controller: the edition's depths in memory, for the window's results.
#include "workflow/WorkflowController.h"

#include "frame/NumberText.h"
#include "workflow/ControllerShared.h"

namespace nimbora {

std::string TNimboraController::EditionDepthsKey() const
{
    std::string key = FConfig.sUrl + "\n" + FsWriteDir + "\n";
    for (const auto& [iKey, file] : FConfig.dcFiles)
        key += IntToStr(iKey) + "=" + file.sFileName + "@" + FormatPointDecimal(file.dtLastModified) + "\n";
    return key;
}

std::shared_ptr<const TEditionDepths> TNimboraController::EditionInMemory()
{
    const std::string key = EditionDepthsKey();
    if (FEditionDepths && FsEditionDepthsKey == key)
        return FEditionDepths;
    // The old edition goes before the new one is read: both at once would double the memory.
    FEditionDepths.reset();
    FsEditionDepthsKey.clear();
    const TRunGuard guard(FProgress);
    auto depths = std::make_shared<const TEditionDepths>(ReadEditionDepths(
        FConfig, FsWriteDir,
        [this](std::int64_t iCur, std::int64_t iTotal) {
            ShowProgress(iCur, iTotal, "Lese die Datensätze der Version " + CurrentVersionName() + "...");
        },
        FStop));
    FEditionDepths = std::move(depths);
    FsEditionDepthsKey = key;
    return FEditionDepths;
}

} // namespace nimbora

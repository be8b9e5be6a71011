// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchController.h"

#include "core/EditionCatalogue.h"
#include "frame/IniFile.h"

namespace nimbora::bench {

// Returns a controller opened on the edition, with every file of the edition's folder registered,
// for benchmarks that drive the window's logic.
std::unique_ptr<TNimboraController> OpenBenchEdition(const TBenchEdition& edition, const std::filesystem::path& scratch,
                                                     IWorkflowView& view, IMessagePump* pump)
{
    // Resets the version catalogue before the ini's path is looked up from it, as RunCase does.
    ResetVersions();
    const std::string ini = (scratch / "probe.ini").string();
    {
        TVemoMemIniFile file(ini);
        file.WriteString("General", "path", FindVersion("2020").sUrl);
        file.UpdateFile();
    }
    TWorkflowOptions options;
    options.sDataDir = edition.sDir;
    options.sIniFile = ini;
    options.pump = pump;
    auto controller = std::make_unique<TNimboraController>(view, options);
    controller->Open(false);
    // The files are registered after Open, each with 45000.0, as EditionStore does for the cases.
    for (const auto& entry : std::filesystem::directory_iterator(edition.sDir))
        controller->Config().AddNewFile({entry.path().filename().string(), 45000.0});
    return controller;
}

} // namespace nimbora::bench

// SPDX-License-Identifier: GPL-3.0-or-later
// Reading an edition's dataset archives into TEditionDepths, one archive per thread at a time.
#include <algorithm>
#include <chrono>
#include <thread>
#include <variant>

#include "frame/FileNames.h"
#include "frame/ParallelTasks.h"
#include "rain/DatasetFiles.h"
#include "rain/EditionBuilder.h"
#include "rain/EditionDepths.h"
#include "rain/EditionScan.h"

namespace nimbora {

namespace {

// How often the waiting caller hears that the reading goes on, as the network waits tell it.
constexpr std::chrono::milliseconds kHeartbeat{50};

using namespace dataset;

// What a thread keeps from one archive to the next: the text of a dataset file is some 15 MB.
struct TReadBuffers {
    std::string text;
    TFileDepths file;
};

// Reads what the archive of `iDuration` gives for every tile, or why it gives nothing, into
// `buffers.file`.
void ReadDurationDepths(const TKConfigData& config, const TKOSTRA_LinkData& version, const std::string& dir,
                        std::int32_t iDuration, const std::function<void()>& checkStop, TReadBuffers& buffers)
{
    TFileDepths& depths = buffers.file;
    depths.Clear();
    const std::variant<TDatasetFile, TReadWarning> file = DatasetFileOf(config, iDuration, dir);
    if (const auto* problem = std::get_if<TReadWarning>(&file)) {
        depths.fileProblem = *problem;
        return;
    }
    const TDatasetFile& dataset = std::get<TDatasetFile>(file);
    if (std::optional<TReadWarning> problem = ReadDatasetText(dataset, iDuration, buffers.text)) {
        depths.fileProblem = std::move(problem);
        return;
    }
    checkStop();
    ScanEditionText(buffers.text, version, iDuration, checkStop, depths);
    depths.sFile = dataset.sPath;
}

} // namespace

TEditionDepths ReadEditionDepths(const TKConfigData& config, const std::string& sDataDir,
                                 const TProgressFunc& onProgress, const TStopToken* stop, unsigned iThreads)
{
    const TKOSTRA_LinkData version = FindVersionByUrl(config.sUrl);
    const std::span<const std::int32_t> durations = EditionDurations(version);
    const std::string dir = WithTrailingSep(sDataDir);
    const auto stopRequested = [stop] { return stop != nullptr && stop->Requested(); };
    if (stopRequested())
        throw EStopped();

    TEditionBuilder builder(version);
    const unsigned threads = iThreads != 0 ? iThreads : std::max(1u, std::thread::hardware_concurrency());
    std::vector<TReadBuffers> buffers(std::min<std::size_t>(threads, durations.size()));
    {
        TParallelTasks tasks(durations.size(), threads,
                             [&](std::size_t i, std::size_t worker, std::stop_token abandoned) {
                                 const auto checkStop = [&] {
                                     if (stopRequested() || abandoned.stop_requested())
                                         throw EStopped();
                                 };
                                 checkStop();
                                 ReadDurationDepths(config, version, dir, durations[i], checkStop, buffers[worker]);
                                 builder.Add(i, buffers[worker].file);
                             });
        for (std::size_t reported = 0; reported < durations.size();) {
            const std::size_t done = tasks.WaitBeyond(reported, kHeartbeat);
            if (done == reported) {
                // A thread may have ended the last task since the wait timed out: only when none
                // runs and the count stands is the run over early (a task failed or stopped).
                if (!tasks.Running()) {
                    if (tasks.WaitBeyond(reported, std::chrono::milliseconds(0)) == reported)
                        break;
                    continue;
                }
                // A heartbeat while an archive takes long: a stop is taken up at once, and a
                // window that waits here keeps turning.
                if (stopRequested())
                    throw EStopped();
                if (onProgress)
                    onProgress(static_cast<std::int64_t>(reported), static_cast<std::int64_t>(durations.size()));
                continue;
            }
            while (reported < done) {
                ++reported;
                if (onProgress)
                    onProgress(static_cast<std::int64_t>(reported), static_cast<std::int64_t>(durations.size()));
                if (stopRequested())
                    throw EStopped();
            }
        }
        tasks.Finish();
    }
    if (stopRequested())
        throw EStopped();
    return std::move(builder).Finish();
}

} // namespace nimbora

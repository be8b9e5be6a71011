// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A controller on the generated full-size edition, its files registered, for the benchmarks that
// run the window's logic on it.
#include <filesystem>
#include <memory>

#include "BenchCases.h"
#include "workflow/WorkflowController.h"

namespace nimbora::bench {

// The controller on `edition` with its ini in `scratch`; `pump` (may be null) is its message pump.
std::unique_ptr<TNimboraController> OpenBenchEdition(const TBenchEdition& edition, const std::filesystem::path& scratch,
                                                     IWorkflowView& view, IMessagePump* pump);

} // namespace nimbora::bench

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TEditionDepths put together from its files' parts as the threads reading them deliver them:
// each part goes into the edition at once, and the thread reads its next file into the same memory.
#include <cstddef>
#include <mutex>

#include "core/EditionCatalogue.h"
#include "rain/EditionDepths.h"
#include "rain/EditionScan.h"

namespace nimbora::dataset {

class TEditionBuilder {
public:
    explicit TEditionBuilder(const TKOSTRA_LinkData& version);

    // Takes what the file of the edition's duration `iDuration` (an index into its durations)
    // gave; called by several threads at once.
    void Add(std::size_t iDuration, const TFileDepths& file);
    TEditionDepths Finish() &&;

private:
    // The first file lays the edition out; the files of an edition list the same tiles, so the
    // others fit it and are only copied in. One that does not widens the layout.
    bool Fits(const TFileDepths& file) const;
    void Widen(const TFileDepths& file);

    std::mutex FMutex;
    TEditionDepths FEdition;
};

} // namespace nimbora::dataset

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which dataset archive a duration of an edition reads and its text, under the rules every reader
// of the rain layer keeps (DatasetReader, EditionDepths): a registered plain file name in the data
// folder, an archive within the size limit, the entry named after the archive, UTF-16 narrowed.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "core/ConfigStore.h"
#include "rain/DatasetReader.h"

namespace nimbora::dataset {

struct TDatasetFile {
    std::string sPath; // in the data folder
    std::string sName; // as registered
};

// The archive registered for `iDuration` in `config`, in `dir` (with a trailing separator), or
// the warning (NoFile) why there is none to read.
std::variant<TDatasetFile, TReadWarning> DatasetFileOf(const TKConfigData& config, std::int32_t iDuration,
                                                       const std::string& dir);

// Reads the text of the archive's dataset entry (UTF-16 narrowed to its ASCII) into `text`, whose
// memory is reused; returns the warning (NoFile, Unreadable; with the file's path) why it cannot.
std::optional<TReadWarning> ReadDatasetText(const TDatasetFile& file, std::int32_t iDuration, std::string& text);

} // namespace nimbora::dataset

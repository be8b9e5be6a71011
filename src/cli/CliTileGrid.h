// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the tile and export commands share: numbers from the command line.
#include <string>

#include "CliCommand.h"

namespace nimbora::cli {

// A number given with a decimal point (or comma); EUsageError naming `option` otherwise.
double ParseCliNumber(const std::string& text, const std::string& option);

} // namespace nimbora::cli

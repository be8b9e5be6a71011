// SPDX-License-Identifier: GPL-3.0-or-later
// Every stored input of the fuzz targets, the corpus and the crashes found so far, run again
// through its reader in the ordinary build: a crash once found stays found.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "FuzzEntryPoints.h"
#include "TestSupport.h"

namespace nimbora::fuzz {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> StoredInputs(const std::string& target)
{
    std::vector<fs::path> files;
    for (const char* kind : {"corpus", "crashes"}) {
        const fs::path dir = fs::path(NIMBORA_TEST_SOURCE_DIR) / kind / target;
        if (!fs::is_directory(dir))
            continue;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.is_regular_file() && entry.path().filename().string().front() != '.')
                files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

// Names the reader in the test's messages.
void PrintTo(const TFuzzEntryPoint& entry, std::ostream* os)
{
    *os << entry.name;
}

namespace {

class FuzzReplay : public testing::TestWithParam<TFuzzEntryPoint> {};

TEST_P(FuzzReplay, StoredInputsGiveResultsOrCleanErrors)
{
    const TFuzzEntryPoint& entry = GetParam();
    const std::vector<fs::path> inputs = StoredInputs(entry.name);
    // Every target has a seeded corpus; an empty folder means the corpus went missing.
    ASSERT_FALSE(inputs.empty()) << "no stored inputs for " << entry.name;
    for (const fs::path& input : inputs) {
        SCOPED_TRACE(input.string());
        // A fault is a crash, a sanitizer report or an exception escaping here.
        entry.run(test::ReadFileBytes(input.string()));
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, FuzzReplay, testing::ValuesIn(FuzzEntryPoints().begin(), FuzzEntryPoints().end()),
                         [](const testing::TestParamInfo<TFuzzEntryPoint>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace nimbora::fuzz

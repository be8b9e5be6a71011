// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "core/ConfigStore.h"
#include "frame/StringUtils.h"
#include "tools/KostraGen.h"

namespace nimbora::test {
namespace {

// Runs the kostra-gen executable from the build tree as a separate process and checks its exit
// codes, its usage text on stderr or stdout, and that its output matches GenerateEdition called
// with the same size and seed.
std::string GeneratorExecutable()
{
    return std::string(NIMBORA_BINARY_DIR) + "/tools/kostra-gen";
}

TEST(KostraGenTool, RefusesIncompleteOrInvalidArguments)
{
    // Each case lacks --out or a value, or has a bad size, a negative seed or an unknown option.
    const std::vector<std::vector<std::string>> cases = {{},
                                                         {"--size", "4"},
                                                         {"--out"},
                                                         {"--out", "x", "--size", "0"},
                                                         {"--out", "x", "--size", "abc"},
                                                         {"--out", "x", "--size", "1000"},
                                                         {"--out", "x", "--seed", "-1"},
                                                         {"--out", "x", "--colour", "red"}};
    for (const auto& args : cases) {
        std::vector<std::string> argv{GeneratorExecutable()};
        argv.insert(argv.end(), args.begin(), args.end());
        const TProcessResult r = RunProcess(argv);
        // Refused arguments give exit code 2 with the usage text on stderr.
        EXPECT_EQ(r.exitCode, 2) << JoinStrings(args, " ");
        EXPECT_TRUE(StartsWith(r.err, "usage: kostra-gen")) << r.err;
    }
    // --help prints the same usage on stdout and succeeds.
    const TProcessResult help = RunProcess({GeneratorExecutable(), "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(StartsWith(help.out, "usage: kostra-gen"));
}

TEST(KostraGenTool, WritesTheEditionOfItsOptionsAndListsTheOffDepths)
{
    TTempDir dir;
    // A nested folder that does not exist yet, which the tool has to create.
    const std::string out = dir.File("new/edition");
    const TProcessResult r = RunProcess({GeneratorExecutable(), "--out", out, "--size", "12", "--seed", "5"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    TTempDir same;
    // The library run with the same options is the reference for the bytes the tool wrote.
    const TKostraGenEdition edition = GenerateEdition({same.Path().string(), 12, 5});
    EXPECT_EQ(ReadFileBytes(out + "/" + kParameterFileName), ReadFileBytes(same.File(kParameterFileName)));
    EXPECT_EQ(ReadFileBytes(out + "/" + GenDatasetArchiveName(10080)),
              ReadFileBytes(same.File(GenDatasetArchiveName(10080))));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out), std::filesystem::directory_iterator()), 24);
    for (const TKostraGenOffValue& o : edition.aOffValues)
        EXPECT_TRUE(Contains(r.out, "off: tile " + std::to_string(o.iTile) + " ")) << r.out;
}

TEST(KostraGenTool, ReportsAFolderItCannotWrite)
{
    // /proc does not accept new folders, so the tool must fail with exit code 1 and a prefixed
    // message.
    const TProcessResult r = RunProcess({GeneratorExecutable(), "--out", "/proc/nimbora-edition", "--size", "2"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(StartsWith(r.err, "kostra-gen: ")) << r.err;
}

} // namespace
} // namespace nimbora::test

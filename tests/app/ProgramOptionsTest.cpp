// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own options on a machine without a display, as a packager or a script meets them:
// the version and the usage need no display, a wrong option is refused before one is looked for.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "frame/StringUtils.h"

namespace nimbora::test {
namespace {

TEST(ProgramOptions, VersionAndHelpNeedNoDisplay)
{
    struct TCase {
        std::vector<std::string> args;
        int exitCode;
        std::string out;   // a part of stdout
        std::string error; // a part of stderr
    };
    const std::vector<TCase> cases{
        {{"--version"}, 0, "nimbora " NIMBORA_VERSION "\n", ""},
        {{"--help"}, 0, "  --version ", ""},
        {{"--data-dir"}, 2, "", "unbekannte Angabe: --data-dir"},
        {{"--verbose"}, 2, "", "unbekannte Angabe: --verbose"},
        {{}, 1, "", "nimbora-cli"},
    };
    for (const TCase& c : cases) {
        std::vector<std::string> argv{"/usr/bin/env",    "-u", "DISPLAY",         "-u",
                                      "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM", NIMBORA_PROGRAM};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const TProcessResult r = RunProcess(argv);
        const std::string what = JoinStrings(c.args, " ");
        EXPECT_EQ(r.exitCode, c.exitCode) << what << "\n" << r.err;
        EXPECT_TRUE(Contains(r.out, c.out)) << what << "\n" << r.out;
        EXPECT_TRUE(Contains(r.err, c.error)) << what << "\n" << r.err;
    }
}

} // namespace
} // namespace nimbora::test

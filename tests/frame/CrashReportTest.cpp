// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "TestSupport.h"
#include "frame/CrashReport.h"

namespace nimbora {
namespace {

namespace fs = std::filesystem;

// Lists only the direct entries of the folder, in the order the directory iterator returns them.
std::vector<fs::path> FilesIn(const fs::path& dir)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir))
        files.push_back(entry.path());
    return files;
}

// `mode` is handed to the child program, `signal` is the signal it must die of, and `cause` is
// text the report must contain.
struct CrashCase {
    const char* mode;
    int signal;
    const char* cause;
};

class CrashReport : public ::testing::TestWithParam<CrashCase> {};

TEST_P(CrashReport, FatalEndLeavesAReportWithTheStackThatTheNextStartFinds)
{
    const CrashCase& c = GetParam();
    test::TTempDir dir;
    // `CRASH_CHILD` is the path of the helper program; it gets the report folder and the kind of
    // crash as its two arguments.
    const test::TProcessResult run = test::RunProcess({CRASH_CHILD, dir.Path().string(), c.mode});

    // The process still dies of its signal, so its parent sees the real cause.
    EXPECT_EQ(run.termSignal, c.signal) << run.err;
    const std::vector<fs::path> files = FilesIn(dir.Path());
    ASSERT_EQ(files.size(), 1u) << run.err;
    const std::string name = files[0].filename().string();
    EXPECT_EQ(name.rfind("nimbora-crash-", 0), 0u) << name;
    EXPECT_EQ(files[0].extension(), ".new");
    // The report's path must also appear on the child's standard error output.
    EXPECT_NE(run.err.find(files[0].string()), std::string::npos) << run.err;

    const std::string report = test::ReadFileBytes(files[0].string());
    EXPECT_NE(report.find("crash_child 1.2.3"), std::string::npos) << report;
    EXPECT_NE(report.find(c.cause), std::string::npos) << report;
    const std::size_t stack = report.find("Aufrufstapel:\n");
    ASSERT_NE(stack, std::string::npos) << report;
    // The search starts at the stack heading, so a match elsewhere in the report, such as in the
    // cause, does not count.
    EXPECT_NE(report.find("CrashHere", stack), std::string::npos) << report;

    // The next start announces it once, under its final name.
    const std::vector<std::string> taken = TakeNewCrashReports(dir.Path().string());
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(fs::path(taken[0]).extension(), ".txt");
    EXPECT_EQ(test::ReadFileBytes(taken[0]), report);
    EXPECT_TRUE(TakeNewCrashReports(dir.Path().string()).empty());
}

INSTANTIATE_TEST_SUITE_P(Causes, CrashReport,
                         ::testing::Values(CrashCase{"segv", SIGSEGV, "Signal 11 SIGSEGV"},
                                           CrashCase{"abort", SIGABRT, "Signal 6 SIGABRT"},
                                           CrashCase{"exception", SIGABRT,
                                                     "nicht abgefangene Ausnahme std::runtime_error: "
                                                     "Absicht: nicht abgefangen"}),
                         [](const auto& info) { return std::string(info.param.mode); });

TEST(CrashReportFolder, OnlyNewReportsOfTheProgramAreTaken)
{
    test::TTempDir dir;
    test::WriteFileBytes(dir.File("nimbora-crash-100-1.txt"), "told before");
    test::WriteFileBytes(dir.File("other.new"), "not ours");
    test::WriteFileBytes(dir.File("nimbora-crash-300-3.new"), "b");
    test::WriteFileBytes(dir.File("nimbora-crash-200-2.new"), "a");
    // Only files with the program's prefix and the `.new` extension are taken, returned in name
    // order (200 before 300, though 300 was written first). The old `.txt` report and the foreign
    // `other.new` are left alone.
    const std::vector<std::string> taken = TakeNewCrashReports(dir.Path().string());
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(fs::path(taken[0]).filename(), "nimbora-crash-200-2.txt");
    EXPECT_EQ(fs::path(taken[1]).filename(), "nimbora-crash-300-3.txt");
    EXPECT_TRUE(fs::exists(dir.File("other.new")));
    EXPECT_TRUE(TakeNewCrashReports(dir.File("missing")).empty());
}

} // namespace
} // namespace nimbora

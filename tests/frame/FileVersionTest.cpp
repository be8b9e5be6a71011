// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/FileVersion.h"

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "frame/AppPaths.h"

namespace nimbora {
namespace {

using test::TTempDir;
using test::WriteFileBytes;

// Reads the stamp from the running test executable itself, so the build must have embedded one
// that matches the NIMBORA_VERSION_* macros this test is compiled with.
TEST(FileVersion, ReadsTheStampOfTheBuild)
{
    // -1 differs from every expected value, so an output that GetFileVersion leaves unwritten
    // fails the check.
    int major = -1, minor = -1, release = -1, build = -1;
    GetFileVersion(ApplExeName(), major, minor, release, build);
    EXPECT_EQ(major, NIMBORA_VERSION_MAJOR);
    EXPECT_EQ(minor, NIMBORA_VERSION_MINOR);
    EXPECT_EQ(release, NIMBORA_VERSION_PATCH);
    EXPECT_EQ(build, NIMBORA_VERSION_TWEAK);
}

// The cases show the rules: text with no marker gives four zeros; a marker counts only when four
// dot-separated integers follow it and a line end closes them; a marker with only two numbers is
// passed over and a later complete one is used. A marker without a closing line end, or with a
// non-number part, gives zeros.
TEST(FileVersion, FilesWithoutOrWithBrokenStamps)
{
    TTempDir dir;
    struct {
        std::string bytes;
        int v[4];
    } const cases[] = {
        {"kein Stempel", {0, 0, 0, 0}},
        {std::string("\0\1\nNIMBORA-FILEVERSION:2.3.4.5\n\0", 33), {2, 3, 4, 5}},
        {"\nNIMBORA-FILEVERSION:1.2\n\nNIMBORA-FILEVERSION:7.0.12.345\n", {7, 0, 12, 345}},
        {"\nNIMBORA-FILEVERSION:1.2.3.4", {0, 0, 0, 0}},
        {"\nNIMBORA-FILEVERSION:1.2.3.x\n", {0, 0, 0, 0}},
        // Large files are read in pieces of 1 MiB; a marker across a boundary still counts.
        {std::string((1 << 20) - 10, 'x') + "\nNIMBORA-FILEVERSION:10.20.30.40\n", {10, 20, 30, 40}},
        {std::string((1 << 20) - 30, 'x') + "\nNIMBORA-FILEVERSION:10.20.30.41\n", {10, 20, 30, 41}},
        {std::string((1 << 20) + 5, 'x') + "\nNIMBORA-FILEVERSION:1.2.3.4\n", {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        WriteFileBytes(dir.File("f.bin"), c.bytes);
        int v[4] = {-1, -1, -1, -1};
        GetFileVersion(dir.File("f.bin"), v[0], v[1], v[2], v[3]);
        // The message shows the size and only the last 40 bytes, because the large cases are over
        // a MiB of 'x'.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(v[i], c.v[i]) << c.bytes.size() << ": "
                                    << c.bytes.substr(c.bytes.size() > 40 ? c.bytes.size() - 40 : 0);
    }
    // A missing file must also give zeros: the four values have to add up to 0, which untouched -1
    // values (sum -4) would not.
    int v[4] = {-1, -1, -1, -1};
    GetFileVersion(dir.File("fehlt"), v[0], v[1], v[2], v[3]);
    EXPECT_EQ(v[0] + v[1] + v[2] + v[3], 0);
}

} // namespace
} // namespace nimbora

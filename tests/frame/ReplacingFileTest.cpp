// Part files that killed writers left beside a target disappear with the next write of that
// target; nothing else in the folder does, and a part file still being written stays.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "TestSupport.h"
#include "frame/ReplacingFile.h"

namespace nimbora::test {
namespace {

namespace fs = std::filesystem;

std::set<std::string> Names(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

TEST(ReplacingFile, TheNextWriteRemovesOnlyAbandonedPartsOfItsTarget)
{
    TTempDir dir;
    const std::string target = dir.File("t.xml");
    WriteFileBytes(target, "old");
    // Left by killed writers of t.xml: removed.
    for (const char* name : {"t.xml.partAb12Cd", "t.xml.part000000"})
        WriteFileBytes(dir.File(name), "cut off");
    // Not part files of t.xml, or not plain files: kept.
    const std::set<std::string> kept = {"t.xml.partAb12C",  "t.xml.partAb12Cde", "t.xml.part_b12Cd",
                                        "u.xml.partAb12Cd", "xt.xml.partAb12Cd", "t.xml.partAb12Cd.pdf"};
    for (const std::string& name : kept)
        WriteFileBytes(dir.File(name), "keep");
    fs::create_directory(dir.File("t.xml.partFolder"));
    fs::create_symlink(target, dir.File("t.xml.partLinkXY"));

    TReplacingFile writing(target); // a writer of t.xml still at work
    std::set<std::string> expected = kept;
    expected.insert({"t.xml", "t.xml.partFolder", "t.xml.partLinkXY"});
    std::set<std::string> now = Names(dir.Path());
    std::string live;
    for (const std::string& name : now)
        if (!expected.count(name))
            live = name;
    ASSERT_EQ(live.size(), std::string("t.xml.part").size() + 6) << "the writer's own part file";
    expected.insert(live);
    EXPECT_EQ(now, expected);

    ReplaceFileContent(target, "new"); // a second writer: the first one's part file stays
    EXPECT_EQ(Names(dir.Path()), expected);
    writing.Write("newer");
    writing.Commit();
    expected.erase(live);
    EXPECT_EQ(Names(dir.Path()), expected);
    EXPECT_EQ(ReadFileBytes(target), "newer");
}

} // namespace
} // namespace nimbora::test

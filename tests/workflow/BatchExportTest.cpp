// SPDX-License-Identifier: GPL-3.0-or-later
// The export of a batch of locations: every file as the export of its location alone writes it,
// what each export had to go without told once per location, and a stop between two files.
#include <algorithm>
#include <filesystem>

#include "WorkflowFixture.h"
#include "XmlWithoutDate.h"
#include "frame/Progress.h"
#include "frame/StringUtils.h"

namespace nimbora::test {
namespace {

namespace fs = std::filesystem;

long ShownWarnings(const TRecordingView& view)
{
    return std::count_if(view.events.begin(), view.events.end(),
                         [](const std::string& e) { return StartsWith(e, "ShowExportWarnings"); });
}

TKLocationData TileLocation(const std::string& name, std::int32_t iCol, std::int32_t iRow)
{
    TKLocationData kld;
    kld.Init();
    kld.sLocation = name;
    kld.SetTiles(iCol, iRow);
    return kld;
}

// A location by coordinates, one by a tile with depths and one by a tile the edition marks
// missing: the same files, and the same warnings told as often, as exporting each alone.
TEST_F(WorkflowTest, ABatchWritesWhatEachExportAloneWrites)
{
    auto program = StartAndDownload(Muensterbusch());
    TRecordingView& view = program->view;
    const std::vector<TKLocationData> locations = {Muensterbusch(), TileLocation("Kachel", 11, 49),
                                                   TileLocation("Fehlend", 0, 0)};
    view.saveNames = {FWork.File("0.xml"), FWork.File("1.xml"), FWork.File("2.xml")};
    std::vector<std::size_t> announced;
    program->controller.ExportLocations(TExportFormat::Xml, locations, false,
                                        [&](std::size_t i) { announced.push_back(i); });
    EXPECT_EQ(announced, (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(view.progressStarts, view.progressEnds);
    EXPECT_TRUE(view.bWindowEnabled);
    const long iBatchShown = ShownWarnings(view);
    const std::vector<std::string> batchWarnings = view.exportWarnings;
    ASSERT_FALSE(batchWarnings.empty());

    view.events.clear();
    view.exportWarnings.clear();
    for (std::size_t i = 0; i < locations.size(); ++i) {
        SCOPED_TRACE(locations[i].sLocation);
        const std::string alone = FWork.File("alone" + std::to_string(i) + ".xml");
        view.saveNames = {alone};
        program->controller.ExportLocation(TExportFormat::Xml, locations[i]);
        EXPECT_EQ(XmlWithoutCreationDate(FWork.File(std::to_string(i) + ".xml")), XmlWithoutCreationDate(alone));
    }
    EXPECT_EQ(ShownWarnings(view), iBatchShown);
    EXPECT_EQ(view.exportWarnings, batchWarnings);
}

TEST_F(WorkflowTest, AStoppedBatchKeepsTheFilesWrittenBefore)
{
    auto program = StartAndDownload(Muensterbusch());
    TRecordingView& view = program->view;
    view.saveNames = {FWork.File("a.xml"), FWork.File("b.xml")};
    EXPECT_THROW(program->controller.ExportLocations(TExportFormat::Xml,
                                                     {TileLocation("Kachel", 11, 49), Muensterbusch()}, false,
                                                     [&](std::size_t) { program->controller.RequestStop(); }),
                 EStopped);
    EXPECT_TRUE(StartsWith(ReadFileBytes(FWork.File("a.xml")), "<?xml"));
    EXPECT_FALSE(fs::exists(FWork.File("b.xml")));
    EXPECT_EQ(view.saveNames.size(), 1u) << "the second file was not asked for";
    EXPECT_EQ(view.progressStarts, view.progressEnds);
    EXPECT_TRUE(view.bWindowEnabled);
}

} // namespace
} // namespace nimbora::test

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

// Builds one XML request per target, in the order given, so request i pairs with locations[i] in
// ExportLocations; both trailing flags are false in every request.
std::vector<TExportRequest> XmlRequests(const std::vector<std::string>& targets)
{
    std::vector<TExportRequest> requests;
    for (const std::string& target : targets)
        requests.push_back({TExportFormat::Xml, target, false, false});
    return requests;
}

// A location given by its tile rather than by coordinates: Init resets the record first, then
// SetTiles stores column iCol and row iRow.
TKLocationData TileLocation(const std::string& name, std::int32_t iCol, std::int32_t iRow)
{
    TKLocationData kld;
    kld.Init();
    kld.sLocation = name;
    kld.SetTiles(iCol, iRow);
    return kld;
}

// A location by coordinates, one by a tile with depths and one by a tile the edition marks
// missing: the same files, and the same warnings, as exporting each alone.
TEST_F(WorkflowTest, ABatchWritesWhatEachExportAloneWrites)
{
    auto program = StartAndDownload(Muensterbusch());
    TRecordingView& view = program->view;
    // Three kinds of location in one batch: Münsterbusch by coordinates, tile column 11 row 49,
    // and tile 0/0, which the last check expects to carry 18 warnings.
    const std::vector<TKLocationData> locations = {Muensterbusch(), TileLocation("Kachel", 11, 49),
                                                   TileLocation("Fehlend", 0, 0)};
    std::vector<std::size_t> announced;
    std::vector<TExportResult> batch;
    program->controller.ExportLocations(
        locations, XmlRequests({FWork.File("0.xml"), FWork.File("1.xml"), FWork.File("2.xml")}),
        [&](std::size_t i) { announced.push_back(i); },
        [&](std::size_t i, const TExportResult& result) {
            // Each result must come with the index of the next free slot, so results arrive in
            // location order and none is given twice.
            EXPECT_EQ(i, batch.size());
            batch.push_back(result);
        });
    EXPECT_EQ(announced, (std::vector<std::size_t>{0, 1, 2}));
    // Equal counts mean every progress display the batch opened was closed again.
    EXPECT_EQ(view.progressStarts, view.progressEnds);
    EXPECT_TRUE(view.bWindowEnabled);
    ASSERT_EQ(batch.size(), 3u);

    for (std::size_t i = 0; i < locations.size(); ++i) {
        SCOPED_TRACE(locations[i].sLocation);
        const std::string alone = FWork.File("alone" + std::to_string(i) + ".xml");
        // Exports the same location alone to its own file, so the batch file and the single file
        // can be compared through XmlWithoutCreationDate.
        const TExportResult result =
            program->controller.ExportLocation(locations[i], {TExportFormat::Xml, alone, false, false});
        EXPECT_EQ(XmlWithoutCreationDate(batch[i].sFile), XmlWithoutCreationDate(alone));
        std::vector<std::string> batchTexts, aloneTexts;
        for (const TReadWarning& w : batch[i].warnings)
            batchTexts.push_back(w.Text());
        for (const TReadWarning& w : result.warnings)
            aloneTexts.push_back(w.Text());
        // Warnings are compared by text and order, so the batch must report the same warnings, in
        // the same sequence, as the export of the location alone.
        EXPECT_EQ(batchTexts, aloneTexts);
    }
    // The coordinate location yields some warnings, tile 11/49 none, and the missing tile 18; this
    // rules out the per-location comparison passing only because every list is empty.
    EXPECT_TRUE(batch[0].warnings.size() > 0 && batch[2].warnings.size() == 18u && batch[1].warnings.empty());
    // The controller returns warnings in each result; view.exportWarnings stays empty because
    // reporting them is left to the front end.
    EXPECT_TRUE(view.exportWarnings.empty()) << "telling is the front-end's";
}

TEST_F(WorkflowTest, AStoppedBatchKeepsTheFilesWrittenBefore)
{
    auto program = StartAndDownload(Muensterbusch());
    TRecordingView& view = program->view;
    int written = 0;
    // The result callback asks for a stop after the first file, so ExportLocations must throw
    // EStopped before the second location; there is no announce callback.
    EXPECT_THROW(program->controller.ExportLocations({TileLocation("Kachel", 11, 49), Muensterbusch()},
                                                     XmlRequests({FWork.File("a.xml"), FWork.File("b.xml")}), {},
                                                     [&](std::size_t, const TExportResult&) {
                                                         ++written;
                                                         program->controller.RequestStop();
                                                     }),
                 EStopped);
    // The file finished before the stop stays on disk as a complete XML document, while b.xml is
    // never created.
    EXPECT_TRUE(StartsWith(ReadFileBytes(FWork.File("a.xml")), "<?xml"));
    EXPECT_FALSE(fs::exists(FWork.File("b.xml")));
    EXPECT_EQ(written, 1) << "the second file was not written";
    // Even when the run ends by exception, every progress display is closed and the window is
    // enabled again.
    EXPECT_EQ(view.progressStarts, view.progressEnds);
    EXPECT_TRUE(view.bWindowEnabled);
}

} // namespace
} // namespace nimbora::test

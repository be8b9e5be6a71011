// The export of a batch of locations: every file as the export of its location alone writes it,
// what each export had to go without told once per location, and a stop between two files.
#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string_view>

#include <pugixml.hpp>

#include "WorkflowFixture.h"
#include "frame/Progress.h"
#include "frame/StringUtils.h"

namespace nimbora::test {
namespace {

namespace fs = std::filesystem;

// An XML file without its time of writing.
std::string WithoutCreationDate(const std::string& file)
{
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_file(file.c_str())) << file;
    for (pugi::xml_node n;
         (n = doc.find_node([](pugi::xml_node x) { return std::string_view(x.name()) == "Erstellungsdatum"; }));)
        n.parent().remove_child(n);
    std::ostringstream text;
    doc.save(text);
    return text.str();
}

long ShownWarnings(const TRecordingView& view)
{
    return std::count_if(view.events.begin(), view.events.end(),
                         [](const std::string& e) { return StartsWith(e, "ShowExportWarnings"); });
}

TKLocationData MissingTile()
{
    TKLocationData kld;
    kld.Init();
    kld.sLocation = "Fehlend";
    kld.SetTiles(0, 0); // marked missing by the edition
    return kld;
}

TEST_F(WorkflowTest, ABatchWritesWhatEachExportAloneWrites)
{
    auto program = StartAndDownload(Muensterbusch());
    TRecordingView& view = program->view;
    const std::vector<TKLocationData> locations = {Muensterbusch(), MissingTile()};
    view.saveNames = {FWork.File("a.xml"), FWork.File("b.xml")};
    std::vector<std::size_t> announced;
    program->controller.ExportLocations(TExportFormat::Xml, locations, false,
                                        [&](std::size_t i) { announced.push_back(i); });
    EXPECT_EQ(announced, (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(ShownWarnings(view), 1) << "only the missing tile had to go without";
    ASSERT_EQ(view.exportWarnings.size(), 18u);
    const std::vector<std::string> batchWarnings = view.exportWarnings;
    EXPECT_EQ(view.progressStarts, view.progressEnds);
    EXPECT_TRUE(view.bWindowEnabled);

    view.exportWarnings.clear();
    view.saveNames = {FWork.File("a1.xml"), FWork.File("b1.xml")};
    program->controller.ExportLocation(TExportFormat::Xml, locations[0]);
    program->controller.ExportLocation(TExportFormat::Xml, locations[1]);
    EXPECT_EQ(view.exportWarnings, batchWarnings);
    EXPECT_EQ(WithoutCreationDate(FWork.File("a.xml")), WithoutCreationDate(FWork.File("a1.xml")));
    EXPECT_EQ(WithoutCreationDate(FWork.File("b.xml")), WithoutCreationDate(FWork.File("b1.xml")));
}

TEST_F(WorkflowTest, AStoppedBatchKeepsTheFilesWrittenBefore)
{
    auto program = StartAndDownload(Muensterbusch());
    TRecordingView& view = program->view;
    view.saveNames = {FWork.File("a.xml"), FWork.File("b.xml")};
    EXPECT_THROW(program->controller.ExportLocations(TExportFormat::Xml, {Muensterbusch(), MissingTile()}, false,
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

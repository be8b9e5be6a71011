// SPDX-License-Identifier: GPL-3.0-or-later
// The export driver: the two halves of an export (reading the tile's depths, writing them into
// the file the caller names), what it goes without, and how a write that fails leaves the files.
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "DatasetFixture.h"
#include "TestSupport.h"
#include "export/ExportDriver.h"
#include "export/PdfExport.h"
#include "export/XmlExport.h"
#include "frame/Errors.h"
#include "frame/StringUtils.h"

namespace nimbora::test {
namespace {

namespace fs = std::filesystem;

class ExportDriverTest : public ::testing::Test {
protected:
    // Tile 45123: column 123, row 45.
    void SetUp() override
    {
        // This is one line for tile 45123 with nine depths. The export of 60 minutes later shows
        // these nine values, and no other duration has an archive.
        FData.WriteDuration(60, {"45123;10.0;11;12;13.7;15.2;16;17;18;19"});
        FConfig = FData.Config(TileLocation(123, 45));
    }

    // Edition 2010R has 18 durations, which gives the counts of 18 progress reports and 17 or 18
    // warnings below.
    TDatasetFixture FData{"2010R"};
    // FCoord is left empty, so a location given by longitude and latitude falls in no tile (see
    // the NoTile test).
    TKCoordData FCoord;
    TKConfigData FConfig;
};

// This counts the children of the D element whose dauer attribute equals `minutes`. If no such
// element exists, the empty node has no children and the count is 0.
std::size_t DepthsOf(const std::string& xml, int minutes)
{
    pugi::xml_document doc;
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(doc.load_file(xml.c_str())) << xml;
    const pugi::xml_node d =
        doc.child("dwd:dwd").child("Daten").find_child_by_attribute("D", "dauer", std::to_string(minutes).c_str());
    return static_cast<std::size_t>(std::distance(d.children().begin(), d.children().end()));
}

// Whether a file is written, by what stands at the target and whether it may be replaced.
TEST_F(ExportDriverTest, TheTargetIsWrittenUnlessSomethingStandsThereUnreplaceable)
{
    // A dangling link counts as something standing at the target even though it points nowhere;
    // like a file, it is replaced only with bOverwrite.
    enum class TTarget { None, File, DanglingLink };
    const struct {
        TTarget target;
        bool bOverwrite;
        bool bWritten;
    } cases[] = {
        {TTarget::None, false, true}, {TTarget::None, true, true},           {TTarget::File, false, false},
        {TTarget::File, true, true},  {TTarget::DanglingLink, false, false}, {TTarget::DanglingLink, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.target)) + (c.bOverwrite ? " overwrite" : ""));
        const std::string file = FData.Temp().File("k.xml");
        // This clears what the previous case left. On a symlink it removes the link itself.
        fs::remove(file);
        if (c.target == TTarget::File)
            WriteFileBytes(file, "old");
        if (c.target == TTarget::DanglingLink)
            fs::create_symlink(FData.Temp().File("nowhere"), file);
        TKOSTRA_ExportXML exporter(FConfig, FCoord);
        ASSERT_TRUE(exporter.ReadDepths(FData.Dir()));
        if (c.bWritten) {
            const TExportResult result = exporter.WriteTo(file, c.bOverwrite);
            EXPECT_EQ(result.sFile, file);
            EXPECT_EQ(DepthsOf(file, 60), 9u);
            EXPECT_TRUE(result.sComparisonFile.empty());
        } else {
            // When the write is refused, the target stays as it was: the old bytes, or the link.
            EXPECT_THROW(exporter.WriteTo(file, c.bOverwrite), EFileError);
            if (c.target == TTarget::File)
                EXPECT_EQ(ReadFileBytes(file), "old");
            else
                EXPECT_TRUE(fs::is_symlink(file));
        }
    }
}

TEST_F(ExportDriverTest, ReadsEveryDurationOfTheEditionWithProgress)
{
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;
    TKOSTRA_ExportXML exporter(FConfig, FCoord);
    exporter.OnExport([&](std::int64_t iCur, std::int64_t iTotal) { progress.emplace_back(iCur, iTotal); });
    ASSERT_TRUE(exporter.ReadDepths(FData.Dir()));
    // There is one report per duration of the edition, even though only the 60-minute archive
    // exists; iCur counts 1 to 18 against a total of 18.
    ASSERT_EQ(progress.size(), 18u);
    for (std::size_t i = 0; i < progress.size(); ++i)
        EXPECT_EQ(progress[i], (std::pair<std::int64_t, std::int64_t>(static_cast<std::int64_t>(i) + 1, 18)));
    EXPECT_EQ(exporter.Tile(), 45123);
    // There is one value per HN column of the tile's line.
    EXPECT_EQ(exporter.Values().size(), 9u);
}

TEST_F(ExportDriverTest, WithoutCurrentLocationNothingIsRead)
{
    TKConfigData config = FConfig;
    // -1 selects no location, so ReadDepths returns false before reading or reporting anything.
    config.iSelectedLocation = -1;
    int reports = 0;
    TKOSTRA_ExportXML exporter(config, FCoord);
    exporter.OnExport([&](std::int64_t, std::int64_t) { ++reports; });
    EXPECT_FALSE(exporter.ReadDepths(FData.Dir()));
    EXPECT_EQ(reports, 0);
}

// The export says nothing about what it went without: the result names it for the caller.
TEST_F(ExportDriverTest, WarningsNameWhatTheExportWentWithout)
{
    // The final "-9" makes the 5-minute line damaged, while a line of -99.9 throughout is reported
    // as marked missing.
    FData.WriteDuration(5, {"45123;1;2;3;4;5;6;7;8;-9"});
    FData.WriteDuration(10, {"45123;-99.9;-99.9;-99.9;-99.9;-99.9;-99.9;-99.9;-99.9;-99.9"});
    // Config is built again so that the two new archives are registered.
    FConfig = FData.Config(TileLocation(123, 45));
    const std::string file = FData.Temp().File("k.xml");
    TKOSTRA_ExportXML exporter(FConfig, FCoord);
    ASSERT_TRUE(exporter.ReadDepths(FData.Dir()));
    const TExportResult result = exporter.WriteTo(file, false);

    const std::vector<TReadWarning>& warnings = result.warnings;
    // 17 = the damaged 5-minute line + the missing 10-minute line + 15 durations without an
    // archive; 60 minutes has valid depths and gives no warning.
    ASSERT_EQ(warnings.size(), 17u);
    EXPECT_EQ(warnings[0].kind, TReadProblem::DamagedLine);
    EXPECT_EQ(warnings[0].iDuration, 5);
    EXPECT_EQ(warnings[0].sFile, FData.Dir() + "StatRR_KOSTRA-DWD-2010R_D0005.csv.zip");
    EXPECT_EQ(warnings[1].kind, TReadProblem::MarkedMissing);
    EXPECT_EQ(warnings[1].iDuration, 10);
    for (std::size_t i = 2; i < warnings.size(); ++i) {
        EXPECT_EQ(warnings[i].kind, TReadProblem::NoFile);
        EXPECT_NE(warnings[i].iDuration, 60);
    }
    // The file is written all the same: the damaged and the missing durations stay empty.
    EXPECT_EQ(DepthsOf(file, 5), 0u);
    EXPECT_EQ(DepthsOf(file, 10), 0u);
    EXPECT_EQ(DepthsOf(file, 60), 9u);
}

// A batch hands the depths it read once to each export: the export takes its tile's depths and
// warnings from there and does not open the archives; a tile the batch lacks is read as usual.
TEST_F(ExportDriverTest, DepthsReadForABatchAreTakenInsteadOfTheArchives)
{
    // Tile 45124 has no line in the archive; only 45123 is checked below.
    TTileDepthsMap batch = ReadTilesValues(FConfig, {45123, 45124}, FData.Dir(), nullptr);
    ASSERT_EQ(batch.at(45123).values.size(), 9u);
    ASSERT_EQ(batch.at(45123).warnings.size(), 17u);
    // These changes mark the batch: a depth the archive never held, one warning instead of 17, and
    // a 60-minute archive removed so that reading from disk finds nothing.
    batch.at(45123).values[0].d_hN = 42.25; // only the batch has this depth
    batch.at(45123).warnings.resize(1);
    fs::remove(FData.Dir() + "StatRR_KOSTRA-DWD-2010R_D0060.csv.zip");

    for (const bool bInBatch : {true, false}) {
        SCOPED_TRACE(bInBatch);
        if (!bInBatch)
            batch.erase(45123);
        const std::string file = FData.Temp().File(bInBatch ? "batch.xml" : "read.xml");
        int reports = 0;
        TKOSTRA_ExportXML exporter(FConfig, FCoord);
        exporter.OnExport([&](std::int64_t, std::int64_t) { ++reports; });
        exporter.UseReadDepths(batch);
        ASSERT_TRUE(exporter.ReadDepths(FData.Dir()));
        const TExportResult result = exporter.WriteTo(file, false);
        // Read from disk, all 18 durations now lack an archive, so there are 18 warnings.
        EXPECT_EQ(result.warnings.size(), bInBatch ? 1u : 18u);
        EXPECT_EQ(reports, bInBatch ? 0 : 18) << "the batch has told its progress already";
        // The batch still supplies the nine 60-minute depths although their archive is gone.
        EXPECT_EQ(DepthsOf(file, 60), bInBatch ? 9u : 0u);
        if (bInBatch) {
            EXPECT_EQ(exporter.Values()[0].d_hN, 42.25);
        }
    }
}

TEST_F(ExportDriverTest, ALocationOutsideTheRasterIsOneWarning)
{
    TKLocationData kld;
    // The first argument is the longitude and the second the latitude, as the warning text "Länge
    // 30, Breite 10" shows.
    kld.SetLongLat(30.0, 10.0);
    const TKConfigData config = FData.Config(kld);
    TKOSTRA_ExportXML exporter(config, FCoord);
    ASSERT_TRUE(exporter.ReadDepths(FData.Dir()));
    const TExportResult result = exporter.WriteTo(FData.Temp().File("k.xml"), false);
    ASSERT_EQ(result.warnings.size(), 1u);
    EXPECT_EQ(result.warnings[0].kind, TReadProblem::NoTile);
    EXPECT_EQ(result.warnings[0].Text(),
              "Der Ort (Länge 30, Breite 10) liegt in keiner Kachel: es sind keine Kachelkoordinaten geladen.");
    // The file is still written even though the location has no tile.
    EXPECT_TRUE(fs::exists(FData.Temp().File("k.xml")));
}

TEST_F(ExportDriverTest, AStoredTileOutsideTheNumberingEndsTheExportBeforeAnythingIsWritten)
{
    const TKConfigData config = FData.Config(TileLocation(1020, 5));
    TKOSTRA_ExportXML exporter(config, FCoord);
    // ReadDepths throws here rather than returning false, so nothing is written.
    EXPECT_THROW(exporter.ReadDepths(FData.Dir()), Exception);
}

TEST_F(ExportDriverTest, AnUnwritableTargetRaises)
{
    TKOSTRA_ExportXML exporter(FConfig, FCoord);
    ASSERT_TRUE(exporter.ReadDepths(FData.Dir()));
    // The path lies in a folder under /proc that does not exist, so the target cannot be created.
    EXPECT_THROW(exporter.WriteTo("/proc/nimbora-no-such-folder/k.xml", false), EFileError);
}

// A disk that fills up while an export is written: with the file size limit every write past
// 1 KB fails as on a full disk. In a child process, so that the limit ends with it.
TEST_F(ExportDriverTest, AnExportThatCannotBeCompletedKeepsTheEarlierFile)
{
    for (const std::string name : {"k.xml", "k.pdf"}) {
        SCOPED_TRACE(name);
        const std::string file = FData.Temp().File(name);
        WriteFileBytes(file, "old");
        const auto exportOntoAFullDisk = [&] {
            // Writing past RLIMIT_FSIZE raises SIGXFSZ, which would kill the child. With the
            // signal ignored, the write fails with an error instead, as on a full disk.
            std::signal(SIGXFSZ, SIG_IGN);
            // The soft and the hard limit are both 1024 bytes.
            const rlimit limit{1024, 1024};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            try {
                if (EndsWith(name, ".pdf")) {
                    TKOSTRA_ExportPDF exporter(FConfig, FCoord);
                    exporter.ReadDepths(FData.Dir());
                    exporter.WriteTo(file, true);
                } else {
                    TKOSTRA_ExportXML exporter(FConfig, FCoord);
                    exporter.ReadDepths(FData.Dir());
                    exporter.WriteTo(file, true);
                }
            } catch (const EFileError&) {
                // Exit code 3 means the export raised EFileError. Exit code 0 means it completed,
                // and the test then fails. _Exit leaves the child at once without running cleanup.
                std::_Exit(3);
            }
            std::_Exit(0);
        };
        // EXPECT_EXIT runs the lambda in a child process, so the file size limit ends with that
        // child; "" accepts any output on stderr.
        EXPECT_EXIT(exportOntoAFullDisk(), ::testing::ExitedWithCode(3), "");
        // The failed export must not have touched the earlier file.
        EXPECT_EQ(ReadFileBytes(file), "old");
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(FData.Temp().Path()))
            if (StartsWith(entry.path().filename().string(), name + ".part"))
                left.push_back(entry.path().filename().string());
        // No "<name>.part…" file may be left beside the target.
        EXPECT_EQ(left, std::vector<std::string>{});
    }
}

} // namespace
} // namespace nimbora::test

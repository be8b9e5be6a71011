// SPDX-License-Identifier: GPL-3.0-or-later
// The files the controller keeps beside the data: which files of a folder an import takes as an
// edition's, the ini's save failures as the user is told of them, and what killed runs left.
#include <filesystem>

#include <gtest/gtest.h>

#include "RecordingView.h"
#include "TestSupport.h"
#include "core/EditionCatalogue.h"
#include "core/EditionFiles.h"
#include "frame/StringUtils.h"
#include "workflow/WorkflowController.h"

namespace nimbora::test {
namespace {

namespace fs = std::filesystem;

const std::string k2010RUrl =
    "https://opendata.dwd.de/climate_environment/CDC/grids_germany/return_periods/"
    "precipitation/KOSTRA/KOSTRA_DWD_2010R/asc/";
const std::string k2020Url =
    "https://opendata.dwd.de/climate_environment/CDC/grids_germany/return_periods/"
    "precipitation/KOSTRA/KOSTRA_DWD_2020/tab/";

TEST(EditionFileNames, OnlyTheExactNamesOfTheEditionsFiles)
{
    ResetVersions();
    const struct {
        const char* name;
        bool b2010R;
        bool b2020;
    } cases[] = {
        {"StatRR_KOSTRA-DWD-2010R_D0060.csv.zip", true, false},
        {"StatRR_KOSTRA-DWD-2010R_D4320.csv.zip", true, false},
        {"KOSTRA-DWD-2010R_geog_Bezug.xlsx", true, false},
        {"StatRR_KOSTRA-DWD-2020_D00060_tab.csv.zip", false, true},
        {"KOSTRA_DWD_2020_Kachel.xlsx", false, true},
        {"Parameter_KOSTRA-DWD-2020.csv.zip", false, true},
        // Left behind by a killed copy or download.
        {"StatRR_KOSTRA-DWD-2010R_D0060.csv.zip.partAb12Cd", false, false},
        {"KOSTRA-DWD-2010R_geog_Bezug.xlsx.partAb12Cd", false, false},
        // Other files that carry a duration's digits.
        {"StatRR_KOSTRA-DWD-2010R_D0060.pdf", false, false},
        {"StatRR_KOSTRA-DWD-2010R_D0060.csv", false, false},
        {"StatRR_KOSTRA-DWD-2010R_D0060 (1).csv.zip", false, false},
        {"StatRR_KOSTRA-DWD-2010R_D00600.csv.zip", false, false},
        {"StatRR_KOSTRA-DWD-2010R_D0061.csv.zip", false, false},
        {"StatRR_KOSTRA-DWD-2020_D0060_tab.csv.zip", false, false}, // 2020 names five digits
        {"Kopie von StatRR_KOSTRA-DWD-2010R_D0060.csv.zip", false, false},
        // The store files only these letter cases.
        {"statRR_KOSTRA-DWD-2020_D00060_tab.csv.zip", false, false},
        {"KOSTRA-DWD-2010R_geog_Bezug.XLSX", false, false},
        // Another edition's files, and the rest of a download folder.
        {"StatRR_KOSTRA-DWD-2010_D0060.csv.zip", false, false},
        {"README.md", false, false},
        {"Parameter.zip", false, false},
        {"", false, false},
    };
    const TEditionFileNames edition2010R("2010R", k2010RUrl);
    const TEditionFileNames edition2020("2020", k2020Url);
    for (const auto& c : cases) {
        EXPECT_EQ(edition2010R.Matches(c.name), c.b2010R) << c.name;
        EXPECT_EQ(edition2020.Matches(c.name), c.b2020) << c.name;
    }
    // An edition of the user's own with a folder that names none: its files carry its name.
    const TEditionFileNames own("Mein+Test", "https://example.invalid/k/");
    EXPECT_TRUE(own.Matches("StatRR_KOSTRA-DWD-Mein+Test_D00060_tab.csv.zip"));
    EXPECT_FALSE(own.Matches("StatRR_KOSTRA-DWD-MeinnTest_D00060_tab.csv.zip"));
}

// A controller on an ini and a data folder of a test's own, as nimbora-cli opens it.
class SettingsFiles : public ::testing::Test {
protected:
    SettingsFiles()
    {
        fs::create_directories(FData);
        WriteFileBytes(FIni, "[General]\r\npath=" + k2010RUrl + "\r\n");
        FOptions.sDataDir = FData.string();
        FOptions.sIniFile = FIni;
    }
    ~SettingsFiles() override { ResetVersions(); }

    TTempDir FDir;
    fs::path FData = FDir.Path() / "data";
    std::string FIni = FDir.File("nimbora.ini");
    TWorkflowOptions FOptions;
    TRecordingView FView;
};

TEST_F(SettingsFiles, AWriterRemovesWhatKilledRunsLeftAReaderNothing)
{
    for (const char* name : {"StatRR_KOSTRA-DWD-2010R_D0060.csv.zip.partAb12Cd", "nimbora.ini.partQw12er", "chk.tmp",
                             "README.md", "Bericht.part1.pdf"})
        WriteFileBytes((FData / name).string(), "x");
    WriteFileBytes(FDir.File("nimbora.ini.partZx34cv"), "x");
    WriteFileBytes(FDir.File("fremd.ini.partZx34cv"), "x");
    const std::vector<std::string> before = FolderNames(FData);
    {
        TNimboraController reader(FView, FOptions);
        reader.Open(false);
    }
    EXPECT_EQ(FolderNames(FData), before);

    TNimboraController writer(FView, FOptions);
    writer.Open(true);
    EXPECT_EQ(FolderNames(FData), (std::vector<std::string>{"Bericht.part1.pdf", "README.md", "nimbora.lock"}));
    // Beside an ini of its own, only the ini's part files are the program's.
    EXPECT_EQ(FolderNames(FDir.Path()), (std::vector<std::string>{"data", "fremd.ini.partZx34cv", "nimbora.ini"}));
}

// A save that fails is told once, with the file and the cause; until a save succeeds again,
// further failures are not told again.
TEST_F(SettingsFiles, AFailedSaveIsToldOnceWithItsCause)
{
    TNimboraController controller(FView, FOptions);
    controller.Open(true);
    TKLocationData kld;
    kld.Init();
    kld.sLocation = "Bonn";
    controller.Config().AddLocation(kld);
    fs::remove(FIni);
    fs::create_directory(FIni);

    EXPECT_FALSE(controller.Save());
    EXPECT_FALSE(controller.SaveConfig());
    controller.ShutDown();
    ASSERT_EQ(FView.messages.size(), 1u);
    EXPECT_TRUE(Contains(FView.messages[0], "\"" + FIni + "\" gespeichert werden")) << FView.messages[0];
    EXPECT_TRUE(Contains(FView.messages[0], "ist ein Verzeichnis")) << FView.messages[0];
    // Nothing was saved anywhere else, in particular not in the data folder.
    EXPECT_EQ(FolderNames(FData), std::vector<std::string>{"nimbora.lock"});

    fs::remove(FIni);
    EXPECT_TRUE(controller.Save());
    EXPECT_TRUE(Contains(ReadFileBytes(FIni), "location=Bonn"));
    EXPECT_EQ(FView.messages.size(), 1u);
}

} // namespace
} // namespace nimbora::test

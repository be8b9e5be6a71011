// SPDX-License-Identifier: GPL-3.0-or-later
#include "WorkflowFixture.h"

#include <algorithm>

#include "core/EditionCatalogue.h"
#include "frame/AppPaths.h"
#include "frame/IniFile.h"
#include "frame/StringUtils.h"
#include "workflow/StartupPaths.h"

namespace nimbora::test {

namespace fs = std::filesystem;

// Lists the test data's 2010R folder without its README, i.e. the files a full download of the
// edition must register.
std::vector<std::string> Edition2010RFiles()
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(Data2010R()))
        if (e.path().filename() != "README.md")
            names.push_back(e.path().filename().string());
    // Sorted, as directory iteration order is unspecified and callers compare these lists with
    // other lists.
    std::sort(names.begin(), names.end());
    return names;
}

void WriteCatalogueIni(const std::string& ini, const TEditionUrls& urls, const std::string& path,
                       const std::vector<std::pair<std::string, std::string>>& userEditions)
{
    // The catalogue is global state: reset it so versions from an earlier test or call cannot
    // reach the ini.
    ResetVersions();
    RenameVersion("2010", "2010", urls.s2010);
    RenameVersion("2010R", "2010R", urls.s2010R);
    RenameVersion("2020", "2020", urls.s2020);
    for (const auto& [name, url] : userEditions) {
        StoreVersion(NewVersion(name, url));
        StoreSheetData(NewSheetData(name));
    }
    // Reset after saving so the program under test gets the catalogue only by reading this ini.
    SaveVersions(ini);
    ResetVersions();
    // Written after SaveVersions, so these General keys are set on top of the saved catalogue.
    TVemoMemIniFile file(ini);
    file.WriteString("General", "path", path);
    file.WriteInteger("General", "loccount", 0);
    file.WriteInteger("General", "curlocpick", -1);
    file.UpdateFile();
}

namespace {

// The recording view is the window's responsiveness probe as well.
TWorkflowOptions WithPump(TWorkflowOptions options, TRecordingView& view)
{
    // The controller's pump is the view, so a test can act from inside a long run through the
    // view's callbacks.
    options.pump = &view;
    return options;
}

} // namespace

// view is declared before controller and handlers, so it is constructed first and outlives both;
// the controller gets a reference to it.
TProgram::TProgram(const TWorkflowOptions& options)
    : controller(view, WithPump(options, view))
    , handlers(controller, view)
{
}

WorkflowTest::WorkflowTest()
    : FData(FWork.Path() / "data")
{
    // Serves the real 2010R files from a folder of their own under "/data/", the path ServedUrls
    // gives 2010R; "/kostra-2010/" and "/kostra-2020/" have no folder, so those editions find
    // nothing.
    fs::create_directories(FServed.Path() / "edition");
    for (const std::string& name : Edition2010RFiles())
        fs::copy_file(Data2010R(name), FServed.Path() / "edition" / name);
    TNginxOptions options;
    options.sDataDir = (FServed.Path() / "edition").string();
    options.aliases = {{"/odd/", (FServed.Path() / "odd").string()}};
    fs::create_directories(FServed.Path() / "odd");
    FServer = std::make_unique<TNginxServer>(options);
    // The program folder holds the template; the destructor clears this, the data folder and the
    // catalogue, so the next test starts from none of them.
    SetApplMainPath(FProgramDir.Path().string());
    WriteTemplate(ServedUrls());
}

WorkflowTest::~WorkflowTest()
{
    SetApplMainPath("");
    SetDataDir("");
    ResetVersions();
}

TEditionUrls WorkflowTest::ServedUrls() const
{
    return {FServer->Url("/kostra-2010/"), FServer->Url("/data/"), FServer->Url("/kostra-2020/")};
}

void WorkflowTest::WriteTemplate(const TEditionUrls& urls,
                                 const std::vector<std::pair<std::string, std::string>>& userEditions)
{
    // In the template, "path" is the 2020 edition's URL.
    WriteCatalogueIni(FProgramDir.File(std::string(kIniName) + kIniTemplateSuffix), urls, urls.s2020, userEditions);
}

std::unique_ptr<TProgram> WorkflowTest::StartAndDownload(const TKLocationData& kld)
{
    auto program = Start();
    EXPECT_TRUE(program->handlers.FormCreate());
    program->view.editedLocations.push_back(kld);
    EXPECT_EQ(program->handlers.DeferredStart(), THandlerResult::Done);
    EXPECT_EQ(program->handlers.AcUpdateExecute(), THandlerResult::Done);
    // One registered file for each file of the edition means the whole edition arrived.
    EXPECT_EQ(program->controller.Config().dcFiles.size(), Edition2010RFiles().size());
    // Cleared so a test sees only the messages of its own steps.
    program->view.messages.clear();
    return program;
}

TWorkflowOptions WorkflowTest::Options() const
{
    TWorkflowOptions options;
    options.sDataDir = FData.string();
    // Two-second time-outs keep a test that waits on an unreachable or silent server short.
    options.http.iConnectTimeoutSec = 2;
    options.http.iStallTimeoutSec = 2;
    return options;
}

std::unique_ptr<TProgram> WorkflowTest::Start(const std::map<std::string, std::string>& stored)
{
    auto program = std::make_unique<TProgram>(Options());
    program->view.stored = stored;
    return program;
}

std::vector<std::string> WorkflowTest::PartFiles() const
{
    std::vector<std::string> parts;
    for (const auto& e : fs::directory_iterator(FData))
        if (Contains(e.path().filename().string(), ".part"))
            parts.push_back(e.path().filename().string());
    return parts;
}

TKLocationData Muensterbusch()
{
    TKLocationData kld;
    kld.Init();
    kld.sLocation = "Münsterbusch";
    kld.SetLongLat(6.09, 50.46);
    return kld;
}

void WritePreviousRun(const std::filesystem::path& data, const TEditionUrls& urls,
                      const std::vector<TKLocationData>& locations)
{
    std::filesystem::create_directories(data);
    const std::string ini = (data / kIniName).string();
    WriteCatalogueIni(ini, urls, urls.s2010R);
    // Loads the catalogue just written, so that config reads the ini and saves the store with
    // those editions.
    ClearVersions();
    LoadVersions(ini);
    TKConfigData config;
    config.LoadFromIni(ini);
    for (const TKLocationData& kld : locations)
        config.AddLocation(kld);
    for (const std::string& name : Edition2010RFiles()) {
        std::filesystem::copy_file(Data2010R(name), data / name);
        // Each copied file is registered with the same modified time, 45000.
        config.AddNewFile({name, 45000});
    }
    config.SaveToIni(ini);
    ResetVersions();
}

} // namespace nimbora::test

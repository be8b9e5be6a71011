// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <unistd.h>

#include "TestSupport.h"
#include "frame/AppPaths.h"
#include "frame/Errors.h"
#include "frame/FileNames.h"

namespace nimbora {
namespace {

using test::TScopedEnv;

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::TTempDir;
using test::WriteFileBytes;

// A program folder of its own: the executable folder is a fresh temporary folder while the
// fixture lives.
class ProgramFolder : public ::testing::Test {
protected:
    TTempDir dir;
    // Members are initialised in declaration order, so `main` and `pattern` may build on `dir` and
    // `main` only because they are declared after them; `main` ends in a slash, the form in which
    // `ApplGetMainPath` returns the program folder.
    std::string main = dir.Path().string() + "/";
    std::string pattern = main + "Template/";

    // Every path function called in a test of this fixture resolves below the temporary folder
    // rather than beside the test binary.
    ProgramFolder() { SetApplMainPath(dir.Path().string()); }
    ~ProgramFolder() override
    {
        // Both settings are process-wide, so they are reset here; otherwise the next test would
        // see a deleted program folder or the data folder chosen in `DataFolderChoice`.
        SetApplMainPath("");
        SetDataDir("");
    }
    void WriteIni(const std::string& path, const std::string& content)
    {
        // Several tests write into folders that do not exist yet, such as `Template/Daten/`, so
        // the parent folders are created before the file.
        fs::create_directories(fs::path(path).parent_path());
        WriteFileBytes(path, content);
    }
};

// Runs without the fixture, against the real location of the test binary, which must be named
// `frame_tests`.
TEST(ApplPaths, ExecutableFolder)
{
    const std::string exe = ApplExeName();
    EXPECT_EQ(fs::path(exe).filename(), "frame_tests");
    EXPECT_EQ(ApplGetMainPath(), fs::path(exe).parent_path().string() + "/");
    EXPECT_EQ(ApplGetPatternPath(), ApplGetMainPath() + "Template/");
    EXPECT_EQ(ApplGetPatternPath_s(true), ApplGetPatternPath());
    // Starts as true so the check below shows that `GetConfigPath_s` really writes false into its
    // output parameter.
    bool fromHost = true;
    EXPECT_EQ(GetConfigPath_s(fromHost), ApplGetMainPath());
    EXPECT_FALSE(fromHost);
    EXPECT_EQ(FileBaseName(exe), "frame_tests");
}

TEST_F(ProgramFolder, SharedFilesAndTemporaryFolders)
{
    // A trailing slash is appended whether or not the subfolder already has one; an empty
    // subfolder gives the shared folder itself.
    EXPECT_EQ(GetPathGemeinsDateien("", true), main + "Gemeinsame Dateien/");
    EXPECT_EQ(GetPathGemeinsDateien("Geo", false), main + "Gemeinsame Dateien/Geo/");
    EXPECT_EQ(GetPathGemeinsDateien("Geo/", false), main + "Gemeinsame Dateien/Geo/");
    const std::string tmp = GetTempDir();
    EXPECT_EQ(tmp.back(), '/');
    EXPECT_TRUE(fs::is_directory(tmp));
}

TEST_F(ProgramFolder, DataFolderChoice)
{
    // A second temporary folder, apart from the program folder, holds the folders that the
    // environment variables point to.
    TTempDir tmp;
    {
        const TScopedEnv xdg("XDG_DATA_HOME", tmp.File("xdg").c_str());
        EXPECT_EQ(GetDataDir(), tmp.File("xdg") + "/nimbora/");
        // `GetDataDir` also creates the folder it returns.
        EXPECT_TRUE(fs::is_directory(tmp.Path() / "xdg" / "nimbora"));
    }
    {
        // A relative XDG_DATA_HOME does not count; the folder is then below the home folder.
        const TScopedEnv xdg("XDG_DATA_HOME", "relativ");
        const TScopedEnv home("HOME", tmp.File("home").c_str());
        EXPECT_EQ(GetDataDir(), tmp.File("home") + "/.local/share/nimbora/");
    }
    // With an absolute `XDG_DATA_HOME` set again, an existing `Template` folder in the program
    // folder still takes precedence over it.
    const TScopedEnv xdg("XDG_DATA_HOME", tmp.File("xdg").c_str());
    fs::create_directory(pattern);
    EXPECT_EQ(GetDataDir(), pattern);
    // An explicit data folder beats both; the missing trailing slash is added.
    SetDataDir(tmp.File("eigene"));
    EXPECT_EQ(GetDataDir(), tmp.File("eigene") + "/");
}

TEST_F(ProgramFolder, SharePathIsBesideTheProgramFolder)
{
    // Since `main` ends in a slash, the first `parent_path` only drops that slash and the second
    // goes one folder up. For a program folder `/x/bin/` the expected result is
    // `/x/share/nimbora/`.
    EXPECT_EQ(ApplGetSharePath(), fs::path(main).parent_path().parent_path().string() + "/share/nimbora/");
}

TEST_F(ProgramFolder, ExistenceTests)
{
    // The `Reconnect` checks tell kinds apart: the file check is false for a folder, the folder
    // check is false for a file and for an empty path.
    WriteIni(main + "a.ini", "");
    EXPECT_TRUE(FileExistsReconnect(main + "a.ini"));
    EXPECT_FALSE(FileExistsReconnect(main));
    EXPECT_FALSE(FileExistsReconnect(main + "b.ini"));
    EXPECT_TRUE(DirectoryExistsReconnect(main));
    EXPECT_FALSE(DirectoryExistsReconnect(main + "a.ini"));
    EXPECT_FALSE(DirectoryExistsReconnect(""));
}

TEST_F(ProgramFolder, PatternPlaces)
{
    struct {
        std::string dir;
        std::string result;
    } const cases[] = {
        {main + "Daten/", pattern + "Daten/"},        {main, pattern}, {pattern + "x/", pattern + "x/"},
        {main + "TEMPLATE/y/", main + "TEMPLATE/y/"}, // already in it, compared without case
        {"/anderswo/daten/", "/anderswo/daten/"},
    };
    // With create set to false, a folder below the program folder is mapped to the same relative
    // place below `Template/` (so `main` maps to `pattern`). A folder already inside `Template/`,
    // in any letter case, or outside the program folder comes back unchanged.
    for (const auto& c : cases) {
        EXPECT_EQ(Set_PatternPath(c.dir, false), c.result) << c.dir;
    }
    EXPECT_TRUE(IsInPatternPath(pattern + "a.ini"));
    // The template folder is matched without regard to case, as in the `TEMPLATE/y/` case above.
    EXPECT_TRUE(IsInPatternPath(main + "template/a.ini"));
    EXPECT_FALSE(IsInPatternPath(main + "a.ini"));
    // None of the calls with create set to false has made the template folder.
    EXPECT_FALSE(fs::exists(pattern));
    // With create set to true, the whole chain `Template/Neu/Tief` is made at once.
    EXPECT_EQ(Set_PatternPath(main + "Neu/Tief/", true), pattern + "Neu/Tief/");
    EXPECT_TRUE(fs::is_directory(pattern + "Neu/Tief"));
}

TEST_F(ProgramFolder, PatternFolderThatCannotBeCreated)
{
    // A file named `Template` stands where the folder must go, so creating the folder fails.
    WriteFileBytes(main + "Template", "eine Datei, kein Ordner");
    try {
        Set_PatternPath(main + "Daten/", true);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        // Only the start of the message is checked, via `rfind(..., 0) == 0`. The error code after
        // `Fehlercode: ` comes from the system and may vary.
        EXPECT_EQ(std::string(e.what()).rfind(
                      "Fehler beim Anlegen des Verzeichnisses <" + pattern + "Daten/> !\r\nFehlercode: ", 0),
                  0u)
            << e.what();
    }
}

// The extension is given with or without its dot and is appended unless the name already ends in
// it with the same case, which is why `a.INI` becomes `a.INI.ini`. An empty name, a name that is
// only the extension, or a name ending in a slash yields an empty result.
TEST(UserFileNames, BuildUserFileName)
{
    struct {
        const char* ext;
        const char* dir;
        const char* name;
        const char* result;
    } const cases[] = {
        {".ini", "/d", "a", "/d/a.ini"},
        {".ini", "/d/", "a", "/d/a.ini"},
        {"ini", "/d/", "a", "/d/a.ini"},
        {".ini", "/d/", "a.ini", "/d/a.ini"},
        {".ini", "/d/", "a.INI", "/d/a.INI.ini"},
        {".SOI", "/d/", "adressSuche", "/d/adressSuche.SOI"},
        {"", "/d/", "a.txt", "/d/a.txt"},
        {".ini", "/d/", "/d/a", "/d/a.ini"},
        {".ini", "/d/", "sub/a", "/d/sub/a.ini"},
        {".ini", "/d/", "", ""},
        {".ini", "/d/", ".ini", ""},
        {".ini", "/d/", "sub/", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BuildUserFileName(c.ext, c.dir, c.name), c.result) << c.dir << " + " << c.name;
}

// An ordinary copy in `Daten/` competes with a copy in `Template/Daten/`. The version section of
// the template decides which one `Get_ExistUserFile` returns.
TEST_F(ProgramFolder, TemplateCopyWinsOnlyWithItsVersion)
{
    const std::string dataDir = main + "Daten/";
    const std::string ordinary = dataDir + "a.ini";
    const std::string templ = pattern + "Daten/a.ini";
    WriteIni(ordinary, "[x]\n");
    struct {
        const char* templContent;
        int minVersion;
        bool onOldAnswer;
        bool templateChosen;
        // -2 is chosen because the callback itself reports -1 when the template has no version
        // entry (first case).
        int reportedVersion; // -2: callback not called
    } const cases[] = {
        {"[x]\n", 0, false, false, -1},
        {"[x]\n", -1, false, true, -2},
        {"[(-Version-)]\nVersion=3\n", 2, false, true, -2},
        {"[(-version-)]\nversion=1\n", 2, false, false, 1},
        {"[(-Version-)]\nVersion=1\n", 2, true, true, 1},
    };
    for (const auto& c : cases) {
        WriteIni(templ, c.templContent);
        // Reset for every case so a report from an earlier case cannot carry over.
        int reported = -2;
        std::string reportedPath;
        const TOnOldVersion onOld = [&](const std::string& p, int v) {
            reported = v;
            reportedPath = p;
            return c.onOldAnswer;
        };
        std::string path;
        Get_ExistUserFile(path, dataDir, "a", ".ini", true, c.minVersion, onOld);
        EXPECT_EQ(path, c.templateChosen ? templ : ordinary) << c.templContent << c.minVersion;
        EXPECT_EQ(reported, c.reportedVersion) << c.templContent << c.minVersion;
        if (reported != -2) {
            EXPECT_EQ(reportedPath, templ);
        }
        // `Is_VersOK` is true only where the template qualifies on its own, that is, without
        // needing the callback's consent.
        EXPECT_EQ(Is_VersOK(templ, c.minVersion, nullptr), c.templateChosen && c.reportedVersion == -2);
    }
}

TEST_F(ProgramFolder, MissingUserFile)
{
    // No trailing slash here; the expected error text shows that the slash is inserted before the
    // file name.
    const std::string dataDir = main + "Daten";
    std::string path = "vorher";
    // When nothing is found, the output path is cleared even though it held a value, whether or
    // not the missing file is reported.
    Get_ExistUserFile(path, dataDir, "fehlt", ".ini", false, 0, nullptr);
    EXPECT_EQ(path, "");
    path = "vorher";
    try {
        // When reporting is requested, the missing file is reported by throwing, and the path is
        // still cleared (checked below).
        Get_ExistUserFile(path, dataDir, "fehlt", ".ini", true, 0, nullptr);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), ("Datei <" + dataDir + "/fehlt.ini> existiert nicht!").c_str());
    }
    EXPECT_EQ(path, "");
    std::string notice;
    EXPECT_EQ(Create_ExistMemIniFile(dataDir, "fehlt", ".ini", false, 0, nullptr, &notice), nullptr);
    // An empty name yields no file even when reporting is requested. In neither case is anything
    // written to the notice.
    EXPECT_EQ(Create_ExistMemIniFile(dataDir, "", ".ini", true, 0, nullptr, &notice), nullptr);
    EXPECT_EQ(notice, "");
    EXPECT_FALSE(Exist_UserFile(dataDir + "/", "fehlt", ".ini"));
}

TEST_F(ProgramFolder, TemplateNoticeIsShownOnceInARow)
{
    // The template copy and the own copy differ in `Name`, so the read value shows which one was
    // opened. With a minimum version of -1 the template wins.
    const std::string dataDir = main + "Geo/";
    WriteIni(pattern + "Geo/adressSuche.SOI", "[Server]\nName=Vorlage\n");
    WriteIni(dataDir + "adressSuche.SOI", "[Server]\nName=Eigene\n");
    WriteIni(pattern + "Geo/zweite.SOI", "[Server]\nName=Zweite\n");
    EXPECT_TRUE(Exist_UserFile(dataDir, "adressSuche", ".SOI"));
    std::vector<std::string> told;
    // Collects every non-empty notice so the test can count how often the user was told.
    const auto open = [&](const std::string& dir, const char* name, bool reportMissing) {
        std::string notice;
        auto ini = Create_ExistMemIniFile(dir, name, ".SOI", reportMissing, -1, nullptr, &notice);
        if (!notice.empty())
            told.push_back(notice);
        return ini;
    };
    // The same file opened twice in a row produces a single notice.
    for (int i = 0; i < 2; ++i) {
        const auto ini = open(dataDir, "adressSuche", true);
        ASSERT_NE(ini, nullptr);
        EXPECT_EQ(ini->ReadString("Server", "Name", ""), "Vorlage");
    }
    const std::string notice = "Datei (adressSuche.SOI) wird aus Vorlageverzeichnis gelesen!";
    EXPECT_EQ(told, std::vector<std::string>{notice});
    ASSERT_NE(open(dataDir, "zweite", false), nullptr);
    ASSERT_NE(open(dataDir, "adressSuche", false), nullptr);
    // A different file, then `adressSuche` again, each produce a notice: 1 + 2 = 3, so only a
    // direct repeat of the same file stays silent.
    EXPECT_EQ(told.size(), 3u);
    // Without a place for the notice, or opened from the template folder itself, nothing is told.
    const auto quiet = Create_ExistMemIniFile(dataDir, "zweite", ".SOI", false, -1, nullptr, nullptr);
    const auto inTemplate = open(pattern + "Geo/", "zweite", false);
    EXPECT_EQ(told.size(), 3u);
    ASSERT_NE(inTemplate, nullptr);
    // The file is opened from its place in the template folder itself, not through the data
    // folder.
    EXPECT_EQ(inTemplate->FileName(), pattern + "Geo/zweite.SOI");
}

} // namespace
} // namespace nimbora

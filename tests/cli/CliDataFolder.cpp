// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliDataFolder.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "core/EditionCatalogue.h"
#include "frame/IniFile.h"

namespace nimbora::test {

// Each key ends in "\r\n" and the section in an empty line, so sections can be appended one after
// another into a whole ini.
std::string LocationSection(int i, int klp, int col, int row, const std::string& lon, const std::string& lat,
                            const std::string& name)
{
    return "[Location" + std::to_string(i) + "]\r\nlocationuserpick=" + std::to_string(klp) +
           "\r\ncolumn=" + std::to_string(col) + "\r\nrow=" + std::to_string(row) + "\r\nlongitude=" + lon +
           "\r\nlatitude=" + lat + "\r\nxcoord=0\r\nycoord=0\r\nlocation=" + name +
           "\r\nremark=\r\nclassfactorpick=0\r\n\r\n";
}

void UseEditionAt(const std::string& ini, const std::string& url)
{
    // Starts from a reset catalogue, so the saved ini holds the defaults with only 2010R's URL
    // changed.
    ResetVersions();
    RenameVersion("2010R", "2010R", url);
    SaveVersions(ini);
    // Resets again after saving, so the renamed URL stays only in the ini.
    ResetVersions();
    TVemoMemIniFile file(ini);
    // The General path is set to `url` as well, so it matches the renamed edition.
    file.WriteString("General", "path", url);
    file.UpdateFile();
}

TServed2010R::TServed2010R()
{
    // A copy of our own: the test data's folder may be read-only, and nginx serves it as it is.
    std::filesystem::copy(Data2010R(), FDir.Path(), std::filesystem::copy_options::recursive);
    TNginxOptions options;
    options.sDataDir = FDir.Path().string();
    FServer = std::make_unique<TNginxServer>(options);
}

TCliDataFolder::TCliDataFolder(const std::vector<std::string>& locations)
{
    std::filesystem::create_directories(FData);
    // loccount follows the sections given, e.g. two sections give loccount=2.
    std::string ini = "[General]\r\npath=" + k2010RPath + "\r\nloccount=" + std::to_string(locations.size()) +
                      "\r\ncurlocpick=0\r\n\r\n";
    for (const std::string& l : locations)
        ini += l;
    WriteFileBytes(FData + "/nimbora.ini", ini);
}

TProcessResult TCliDataFolder::Cli(const std::vector<std::string>& args, const std::vector<std::string>& env) const
{
    std::vector<std::string> argv{CliExecutable(), "--data-dir", FData};
    argv.insert(argv.end(), args.begin(), args.end());
    // Only a non-empty `env` needs a child process with its own environment.
    return env.empty() ? RunProcess(argv) : TChildProcess(argv, env).Wait();
}

void TCliDataFolder::Import(const std::string& version, const std::string& dir) const
{
    const TProcessResult r = Cli({"import", dir, "--version", version});
    // ASSERT_EQ here returns from Import only; the caller keeps running after the recorded
    // failure.
    ASSERT_EQ(r.exitCode, 0) << r.err;
}

} // namespace nimbora::test

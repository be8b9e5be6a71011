#include "CliDataFolder.h"

#include <filesystem>

#include <gtest/gtest.h>

namespace nimbora::test {

std::string LocationSection(int i, int klp, int col, int row, const std::string& lon, const std::string& lat,
                            const std::string& name)
{
    return "[Location" + std::to_string(i) + "]\r\nlocationuserpick=" + std::to_string(klp) +
           "\r\ncolumn=" + std::to_string(col) + "\r\nrow=" + std::to_string(row) + "\r\nlongitude=" + lon +
           "\r\nlatitude=" + lat + "\r\nxcoord=0\r\nycoord=0\r\nlocation=" + name +
           "\r\nremark=\r\nclassfactorpick=0\r\n\r\n";
}

TCliDataFolder::TCliDataFolder(const std::vector<std::string>& locations)
{
    std::filesystem::create_directories(FData);
    std::string ini = "[General]\r\npath=" + k2010RPath + "\r\nloccount=" + std::to_string(locations.size()) +
                      "\r\ncurlocpick=0\r\n\r\n";
    for (const std::string& l : locations)
        ini += l;
    WriteFileBytes(FData + "/nimbora.ini", ini);
}

TProcessResult TCliDataFolder::Cli(const std::vector<std::string>& args) const
{
    std::vector<std::string> argv{CliExecutable(), "--data-dir", FData};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProcess(argv);
}

void TCliDataFolder::Import(const std::string& version, const std::string& dir) const
{
    const TProcessResult r = Cli({"import", dir, "--version", version});
    ASSERT_EQ(r.exitCode, 0) << r.err;
}

} // namespace nimbora::test

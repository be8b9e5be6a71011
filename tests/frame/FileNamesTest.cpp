// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/FileNames.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "TestSupport.h"

namespace nimbora {
namespace {

namespace fs = std::filesystem;

// A folder of its own for the files of a test.
class FileNames : public ::testing::Test {
protected:
    test::TTempDir dir;
    std::string main = dir.Path().string() + "/";
};

TEST_F(FileNames, ReservedDeviceNames)
{
    for (const char* name : {"con", "CON", "lpt9", "Com1", "nul", "AUX"})
        EXPECT_TRUE(IsReservedDeviceName(name)) << name;
    for (const char* name : {"console", "com10", "lpt0", "", "con.ini"})
        EXPECT_FALSE(IsReservedDeviceName(name)) << name;
}

// A file to be written must be a plain file or nothing yet, a folder to write into a folder or
// nothing yet: a pipe would hang the writer, a device or folder would be replaced.
TEST_F(FileNames, WhatStandsWhereAFileOrFolderIsWritten)
{
    fs::create_directories(main + "Ordner");
    test::WriteFileBytes(main + "datei.ini", "x");
    ASSERT_EQ(mkfifo((main + "pipe").c_str(), 0600), 0);
    fs::create_symlink(main + "datei.ini", main + "link.ini");
    const struct {
        std::string path;
        std::string asFile;
        std::string asFolder;
    } cases[] = {
        {main + "datei.ini", "", "ist kein Verzeichnis"},
        {main + "link.ini", "", "ist kein Verzeichnis"},
        {main + "fehlt.ini", "", ""},
        {main + "Ordner", "ist ein Verzeichnis", ""},
        {main + "pipe", "ist eine benannte Pipe", "ist eine benannte Pipe"},
        {"/dev/null", "ist ein Gerät", "ist ein Gerät"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NotAFileText(c.path), c.asFile) << c.path;
        EXPECT_EQ(NotAFolderText(c.path), c.asFolder) << c.path;
    }
}

TEST_F(FileNames, BaseName)
{
    EXPECT_EQ(FileBaseName("/a/b/Nimbora.exe"), "Nimbora");
    EXPECT_EQ(FileBaseName("x.tar.gz"), "x.tar");
    EXPECT_EQ(FileBaseName("/a.b/c"), "c");
    EXPECT_EQ(FileBaseName(".ini"), "");
    EXPECT_EQ(FileBaseName(""), "");
}

TEST_F(FileNames, TrailingSeparator)
{
    const struct {
        const char* dir;
        const char* result;
    } cases[] = {{"", ""}, {"/", "/"}, {"/a/b", "/a/b/"}, {"/a/b/", "/a/b/"}, {"relativ", "relativ/"}};
    for (const auto& c : cases)
        EXPECT_EQ(WithTrailingSep(c.dir), c.result) << c.dir;
}

// A site's name as the name its export file is proposed under.
TEST_F(FileNames, FileNameFromASiteName)
{
    const std::string longName(130, 'a');
    const std::string longUmlauts = std::string(119, 'a') + "ää";
    const struct {
        std::string text;
        std::string name;
    } cases[] = {
        {"Kachel 49/11", "Kachel 49-11"},
        {"Gießen: Bahnhof <Nord>?", "Gießen- Bahnhof -Nord--"},
        {"  Köln Süd. ", "Köln Süd"},
        {"a\tb\\c|d*e\"f", "a-b-c-d-e-f"},
        {"CON", "CON_"},
        {"com1.alt", "com1_.alt"},
        {"Console", "Console"},
        {"", "KOSTRA"},
        {" ... ", "KOSTRA"},
        {longName, std::string(120, 'a')},
        {longUmlauts, std::string(119, 'a')}, // the second byte of "ä" would be cut: the whole "ä" goes
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileNameFromText(c.text, "KOSTRA"), c.name) << c.text;
}

} // namespace
} // namespace nimbora

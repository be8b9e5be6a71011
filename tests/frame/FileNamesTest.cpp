#include "frame/FileNames.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"

namespace nimbora {
namespace {

namespace fs = std::filesystem;

// A folder of its own in which names are cleaned.
class FileNames : public ::testing::Test {
protected:
    test::TTempDir dir;
    std::string main = dir.Path().string() + "/";
};

TEST_F(FileNames, SanitizeFileName)
{
    fs::create_directories(main + "Daten");
    struct {
        std::string path;
        std::string result;
    } const cases[] = {
        {main + "con.ini", main + "_con.ini"},
        {main + "CON", main + "_CON"},
        {main + "lpt9.txt", main + "_lpt9.txt"},
        {main + "Com1.ini", main + "_Com1.ini"},
        {main + "console.ini", main + "console.ini"},
        {main + "com10.ini", main + "com10.ini"},
        {main + "neu/a.ini", main + "neu_a.ini"},
        {main + "Daten/neu/tiefer/a.ini", main + "Daten/neu_tiefer_a.ini"},
        {main + "a:b?c*d<e>f|g\"h\\i.ini", main + "a_b_c_d_e_f_g_h_i.ini"},
        {main + "  name.ini... ", main + "name.ini"},
        {main + "name.ini. .", main + "name.ini. "}, // blanks go first, then the dots
        {main + "Daten/Übersicht.ini", main + "Daten/Übersicht.ini"},
        {main + "Daten", ""},
        {main + "Daten/", ""},
        {"relativ/a.ini", "relativ_a.ini"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SanitizeFileName(c.path), c.result) << c.path;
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

} // namespace
} // namespace nimbora

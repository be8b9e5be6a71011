// SPDX-License-Identifier: GPL-3.0-or-later
// A data folder is the same whatever the locale of the session that wrote it, and reads the same
// in every locale: the ini keeps its numbers and dates in one form, and reads the forms an earlier
// build wrote under en_US ("latitude=52.517", "12/14/2026 04:11:00 AM").
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "CliDataFolder.h"
#include "TestSupport.h"
#include "XmlWithoutDate.h"
#include "frame/StringUtils.h"

using namespace nimbora;
using namespace nimbora::test;
namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kLocales = {"C", "de_DE.UTF-8", "en_US.UTF-8"};

std::string Berlin(const std::string& lon, const std::string& lat)
{
    return LocationSection(0, 1, 0, 0, lon, lat, "Berlin");
}

// A folder as an earlier build left it under en_US: points in the numbers, the dates month first
// with AM/PM, the files copied in by hand.
void WriteEarlierEnglishFolder(const TCliDataFolder& folder)
{
    std::string files = "[" + k2010RPath + "]\r\n";
    for (const fs::directory_entry& e : fs::directory_iterator(Data2010R())) {
        const std::string name = e.path().filename().string();
        if (name == "README.md")
            continue;
        fs::copy_file(e.path(), folder.Data() + "/" + name);
        files += name + "=12/14/2026 04:11:00 AM\r\n";
    }
    WriteFileBytes(folder.Ini(), ReadFileBytes(folder.Ini()) + files);
}

TEST(CliLocale, AFolderWrittenUnderOneLocaleReadsTheSameUnderEvery)
{
    struct TWriter {
        std::string what;
        std::unique_ptr<TCliDataFolder> folder;
    };
    std::vector<TWriter> writers;
    for (const std::string& locale : kLocales) {
        auto folder = std::make_unique<TCliDataFolder>(std::vector<std::string>{Berlin("13,389", "52,517")});
        // The import saves the whole store: the site's numbers and the files' dates.
        const TProcessResult r = folder->Cli({"import", Data2010R(), "--version", "2010R"}, LocaleEnvironment(locale));
        ASSERT_EQ(r.exitCode, 0) << locale << ": " << r.err;
        writers.push_back({"written under " + locale, std::move(folder)});
    }
    for (std::size_t i = 1; i < writers.size(); ++i)
        EXPECT_EQ(ReadFileBytes(writers[i].folder->Ini()), ReadFileBytes(writers[0].folder->Ini()))
            << writers[i].what << " differs from " << writers[0].what;
    auto earlier = std::make_unique<TCliDataFolder>(std::vector<std::string>{Berlin("13.389", "52.517")});
    WriteEarlierEnglishFolder(*earlier);
    writers.push_back({"written by an earlier build under en_US", std::move(earlier)});

    std::string reference;
    for (const TWriter& w : writers) {
        for (const std::string& locale : kLocales) {
            SCOPED_TRACE(w.what + ", read under " + locale);
            const TProcessResult list = w.folder->Cli({"locations", "--json"}, LocaleEnvironment(locale));
            ASSERT_EQ(list.exitCode, 0) << list.err;
            const nlohmann::json site = nlohmann::json::parse(list.out)["locations"][0];
            EXPECT_EQ(site["latitude"].get<double>(), 52.517);
            EXPECT_EQ(site["longitude"].get<double>(), 13.389);

            // Every duration's file registered and read: no warning, the same document.
            const std::string xml = w.folder->File("berlin-" + locale + ".xml");
            const TProcessResult r = w.folder->Cli({"export", "--format", "xml", "--location", "Berlin", "--out", xml},
                                                   LocaleEnvironment(locale));
            ASSERT_EQ(r.exitCode, 0) << r.err;
            const std::string document = XmlWithoutCreationDate(xml);
            if (reference.empty())
                reference = document;
            EXPECT_EQ(document, reference);
        }
    }
    EXPECT_TRUE(Contains(reference, "<hN>")) << reference;
}

// What earlier builds made of a coordinate under a decimal comma is told, kept, and never taken
// for 0 N, 0 E.
TEST(CliLocale, AGarbledStoredCoordinateIsToldAndNeverZero)
{
    const TCliDataFolder folder({Berlin("13,389", "52,517")});
    folder.Import();
    std::string ini = ReadFileBytes(folder.Ini());
    ini.replace(ini.find("latitude=52,517"), 15, "latitude=5,,2517");
    WriteFileBytes(folder.Ini(), ini);
    const TProcessResult list = folder.Cli({"locations", "--json"});
    EXPECT_EQ(list.exitCode, 0) << list.err;
    EXPECT_TRUE(Contains(list.err, "latitude=5,,2517")) << list.err;
    EXPECT_TRUE(Contains(list.err, "\"Berlin\"")) << list.err;
    EXPECT_TRUE(nlohmann::json::parse(list.out)["locations"][0]["latitude"].is_null()) << list.out;

    const TProcessResult r =
        folder.Cli({"export", "--format", "xml", "--location", "Berlin", "--out", folder.File("b.xml")});
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_TRUE(Contains(r.err, "keine Zahlen")) << r.err;
    EXPECT_FALSE(fs::exists(folder.File("b.xml")));
    EXPECT_TRUE(Contains(ReadFileBytes(folder.Ini()), "latitude=5,,2517")) << "kept for the user to mend";
}

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include "rain/EditionDepths.h"

#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>

#include "RainFixtures.h"
#include "TestSupport.h"
#include "frame/NumberText.h"
#include "tools/KostraGen.h"

namespace nimbora::test {
namespace {

using TProgress = std::pair<std::int64_t, std::int64_t>;

// The reader of single tiles is the reference: the edition in memory must give what it gives.
void ExpectAsReadTileValues(const TEditionDepths& edition, const TKConfigData& config, const std::string& dir,
                            std::int32_t iTile)
{
    SCOPED_TRACE("tile " + std::to_string(iTile));
    std::vector<TReadWarning> expectedWarnings;
    const std::vector<TKOSTRA_Values> expected = ReadTileValues(config, iTile, dir, nullptr, expectedWarnings);
    // The vector starts with one sentinel warning so the check can show that TileValues appends
    // after it rather than clearing the vector.
    std::vector<TReadWarning> warnings{TReadWarning{TReadProblem::NoTile, 0, "kept", "before"}};
    const std::vector<TKOSTRA_Values> values = edition.TileValues(iTile, warnings);

    ASSERT_EQ(values.size(), expected.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(values[i].dDuration, expected[i].dDuration) << i;
        EXPECT_EQ(values[i].dAnnual, expected[i].dAnnual) << i;
        EXPECT_EQ(values[i].d_hN, expected[i].d_hN) << i;
        EXPECT_EQ(values[i].dUncertainty, expected[i].dUncertainty) << i;
    }
    ASSERT_EQ(warnings.size(), expectedWarnings.size() + 1) << "warnings are appended";
    EXPECT_EQ(warnings.front().sReason, "before");
    // Expected warnings are compared one after the sentinel, which is why they are read from
    // warnings[i + 1].
    for (std::size_t i = 0; i < expectedWarnings.size(); ++i) {
        const TReadWarning& got = warnings[i + 1];
        EXPECT_EQ(got.kind, expectedWarnings[i].kind) << i;
        EXPECT_EQ(got.iDuration, expectedWarnings[i].iDuration) << i;
        EXPECT_EQ(got.sFile, expectedWarnings[i].sFile) << i;
        EXPECT_EQ(got.sReason, expectedWarnings[i].sReason) << i;
    }
}

// Both readings hold the same depths, bit for bit, and give every tile alike.
void ExpectSameEdition(const TEditionDepths& a, const TEditionDepths& b)
{
    ASSERT_EQ(a.Tiles(), b.Tiles());
    ASSERT_EQ(a.HasUncertainties(), b.HasUncertainties());
    for (std::size_t i = 0; i < a.TileCount(); ++i) {
        for (std::size_t d = 0; d < a.Durations().size(); ++d)
            for (std::size_t k = 0; k < kReturnPeriods.size(); ++k) {
                const float x = a.Depth(i, d, k);
                const float y = b.Depth(i, d, k);
                // Comparing the bytes instead of using == lets NaN-marked cells count as equal.
                // Marked tiles hold NaN, and NaN never compares equal with ==.
                ASSERT_EQ(std::memcmp(&x, &y, sizeof x), 0) << a.Tiles()[i] << " " << d << " " << k;
            }
        std::vector<TReadWarning> wa;
        std::vector<TReadWarning> wb;
        const std::vector<TKOSTRA_Values> va = a.TileValues(a.Tiles()[i], wa);
        const std::vector<TKOSTRA_Values> vb = b.TileValues(a.Tiles()[i], wb);
        ASSERT_EQ(va.size(), vb.size());
        for (std::size_t j = 0; j < va.size(); ++j)
            ASSERT_TRUE(va[j].d_hN == vb[j].d_hN && va[j].dUncertainty == vb[j].dUncertainty);
        ASSERT_EQ(wa.size(), wb.size());
        for (std::size_t j = 0; j < wa.size(); ++j)
            ASSERT_EQ(wa[j].Text(), wb[j].Text());
    }
}

// ---- the real 2010R files ----------------------------------------------------------------------

TEST(EditionDepthsReal, EveryKindOfTileIsGivenAsTheReaderOfOneTileGivesIt)
{
    const TKConfigData config = MakeConfig("2010R", Files2010R());
    const TEditionDepths edition = ReadEditionDepths(config, Data2010R(), nullptr, nullptr);
    // The 2010R edition has 18 durations and gives no uncertainties. The tile numbers must come
    // out ascending, since the checks rely on that order.
    ASSERT_EQ(edition.Durations().size(), 18u);
    EXPECT_FALSE(edition.HasUncertainties());
    ASSERT_GT(edition.TileCount(), 8000u);
    EXPECT_TRUE(std::is_sorted(edition.Tiles().begin(), edition.Tiles().end()));

    // 49011 has data, 0 lies outside Germany and is marked, 106078 is the last line; 500, 999999
    // and 2147482999 have no line, -1 is no tile.
    for (const std::int32_t tile :
         {49011, 63022, 0, edition.Tiles().front(), edition.Tiles().back(), 500, 999999, 2147482999, -1})
        ExpectAsReadTileValues(edition, config, Data2010R(), tile);

    // TileIndex gives the tile's row in the edition, or nothing for a tile without a line, as 500
    // shows below.
    const std::optional<std::size_t> index = edition.TileIndex(49011);
    ASSERT_TRUE(index);
    EXPECT_FLOAT_EQ(edition.Depth(*index, 6, 8), 51.0f) << "60 min, 100 a";
    EXPECT_FALSE(edition.TileIndex(500));
    // Tile 0 is present but marked, so its depths are NaN rather than absent.
    EXPECT_TRUE(std::isnan(edition.Depth(*edition.TileIndex(0), 0, 0)));
    // The memory estimate must exceed what the tile numbers alone take.
    EXPECT_GT(edition.MemoryBytes(), edition.TileCount() * sizeof(std::int32_t));
}

// ---- a generated 2020 edition with uncertainties -----------------------------------------------

class EditionDepthsGenerated : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The folders are held by unique_ptr so that they are built in SetUpTestSuite and removed
        // in TearDownTestSuite, not left until static destruction.
        folders = std::make_unique<TIsolatedFolders>();
        generated = GenerateEdition({folders->DataDir(), 30, 11});
        std::vector<std::string> files;
        for (const std::int32_t d : kDurations)
            files.push_back(GenDatasetArchiveName(d));
        config = MakeConfig("2020", files);
    }
    static void TearDownTestSuite() { folders.reset(); }

    static std::unique_ptr<TIsolatedFolders> folders;
    static TKostraGenEdition generated;
    static TKConfigData config;
};
std::unique_ptr<TIsolatedFolders> EditionDepthsGenerated::folders;
TKostraGenEdition EditionDepthsGenerated::generated;
TKConfigData EditionDepthsGenerated::config;

TEST_F(EditionDepthsGenerated, TilesWithDataMarkedAndBeyondAreGivenAsTheReaderOfOneTileGivesThem)
{
    // The last argument asks for two threads. The result is checked against the single-tile
    // reader, which reads without threads.
    const TEditionDepths edition = ReadEditionDepths(config, folders->DataDir(), nullptr, nullptr, 2);
    EXPECT_TRUE(edition.HasUncertainties());
    // The generated edition is expected to hold 900 tiles.
    EXPECT_EQ(edition.TileCount(), 30u * 30u);
    std::vector<std::int32_t> tiles{
        generated.aValidTiles.front(), generated.aValidTiles.back(), 0, 29, 29029, 1, 30, 30000, 45123, -1};
    // The tiles with marked values that the generator reports are checked as well.
    for (const TKostraGenOffValue& off : generated.aOffValues)
        tiles.push_back(off.iTile);
    for (const std::int32_t tile : tiles)
        ExpectAsReadTileValues(edition, config, folders->DataDir(), tile);

    const std::int32_t valid = generated.aValidTiles.front();
    std::vector<TReadWarning> warnings;
    const std::vector<TKOSTRA_Values> values = edition.TileValues(valid, warnings);
    // The 2020 edition has 22 durations and 9 return periods, so a tile gives 198 values.
    ASSERT_EQ(values.size(), 22u * 9u);
    EXPECT_TRUE(warnings.empty());
    EXPECT_TRUE(values.back().dUncertainty);
    // Entry 9 + 4 is the second duration's fifth return period, matching Depth(index, 1, 4). It is
    // cast to float because the edition keeps floats.
    EXPECT_EQ(static_cast<float>(values[9 + 4].d_hN), edition.Depth(*edition.TileIndex(valid), 1, 4));
}

TEST_F(EditionDepthsGenerated, OneThreadAndTwoGiveTheSameEditionAndProgressEndsAtTheTotal)
{
    std::vector<TProgress> one;
    std::vector<TProgress> two;
    const TEditionDepths a = ReadEditionDepths(
        config, folders->DataDir(), [&](std::int64_t cur, std::int64_t total) { one.emplace_back(cur, total); },
        nullptr, 1);
    const TEditionDepths b = ReadEditionDepths(
        config, folders->DataDir(), [&](std::int64_t cur, std::int64_t total) { two.emplace_back(cur, total); },
        nullptr, 2);
    ExpectSameEdition(a, b);
    // Heartbeats repeat the count while an archive takes long; the counts rise by one per archive.
    for (auto* calls : {&one, &two}) {
        // Removing consecutive repeats drops the heartbeat calls. An initial (0, total) call is
        // then dropped if present, leaving exactly one call per archive.
        calls->erase(std::unique(calls->begin(), calls->end()), calls->end());
        if (!calls->empty() && calls->front().first == 0)
            calls->erase(calls->begin());
        ASSERT_EQ(calls->size(), 22u);
        for (std::size_t i = 0; i < calls->size(); ++i)
            EXPECT_EQ((*calls)[i], TProgress(i + 1, 22));
    }
}

TEST_F(EditionDepthsGenerated, AStopBeforeOrWhileReadingRaisesStopped)
{
    struct TCase {
        const char* what;
        bool bBefore;
        std::int64_t iStopAt; // the progress call that asks for the stop
        bool bRaiseInProgress;
        unsigned iThreads;
    };
    const TCase cases[] = {
        {"before", true, 0, false, 2},
        {"after the first archive, one thread", false, 1, false, 1},
        {"after the first archive, two threads", false, 1, false, 2},
        {"at the last archive", false, 22, false, 2},
        {"raised by the progress receiver", false, 3, true, 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TStopToken stop;
        if (c.bBefore)
            stop.Request();
        // The archives reported as done; heartbeats repeat a count.
        std::int64_t calls = 0;
        // `calls` tracks the highest count reported. At the chosen count the receiver either
        // throws EStopped itself or asks the token to stop.
        const auto onProgress = [&](std::int64_t cur, std::int64_t) {
            if (cur > calls)
                calls = cur;
            if (cur != c.iStopAt)
                return;
            if (c.bRaiseInProgress)
                throw EStopped();
            stop.Request();
        };
        EXPECT_THROW(ReadEditionDepths(config, folders->DataDir(), onProgress, &stop, c.iThreads), EStopped);
        // With the stop requested before reading, no archive may be reported done. Otherwise the
        // count must not pass the one that asked for the stop.
        if (c.bBefore)
            EXPECT_EQ(calls, 0);
        else
            EXPECT_EQ(calls, c.iStopAt) << "no progress after the stop";
    }
}

// ---- hand-made archives: every odd line against the reader of one tile ----------------------

std::string Utf16(const std::string& text, bool bLittleEndian)
{
    // The text starts with the UTF-16 byte order mark. Each character is then widened with a zero
    // byte, which gives the right UTF-16 only for ASCII text.
    std::string bytes = bLittleEndian ? "\xFF\xFE" : "\xFE\xFF";
    for (const char c : text)
        bytes += bLittleEndian ? std::string{c, '\0'} : std::string{'\0', c};
    return bytes;
}

std::string Nine(const std::string& depth)
{
    // Each of the nine fields is preceded by ';', so "7" + Nine("1") gives "7;1;1;1;1;1;1;1;1;1",
    // one tile line with nine depths.
    std::string fields;
    for (int k = 0; k < 9; ++k)
        fields += ";" + depth;
    return fields;
}

struct TOddFile {
    std::int32_t iDuration;
    // kind chooses what WriteOddEdition puts on disk for that duration. Missing is registered
    // without a file, and Unregistered gets neither a file nor a registration.
    enum { Text, Utf16Le, Utf16Be, Missing, NoZip, WrongEntry, Damaged, Unregistered } kind = Text;
    std::string text;
};

// Writes the archives of `files` for `version` into `dir` and registers them.
TKConfigData WriteOddEdition(const std::string& version, const std::string& dir, const std::vector<TOddFile>& files)
{
    // A 2010R file for 5 min is named StatRR_KOSTRA-DWD-2010R_D0005.csv.zip, and the entry inside
    // drops the ".zip".
    const auto name = [&](std::int32_t d) {
        return version == "2020" ? GenDatasetArchiveName(d)
                                 : "StatRR_KOSTRA-DWD-2010R_D" + FormatIntDigits(d, 4) + ".csv.zip";
    };
    std::vector<std::string> registered;
    for (const TOddFile& f : files) {
        const std::string archive = name(f.iDuration);
        const std::string entry = archive.substr(0, archive.size() - 4);
        switch (f.kind) {
        case TOddFile::Text: WriteZipArchive(dir + archive, {{entry, f.text}}); break;
        case TOddFile::Utf16Le: WriteZipArchive(dir + archive, {{entry, Utf16(f.text, true)}}); break;
        case TOddFile::Utf16Be: WriteZipArchive(dir + archive, {{entry, Utf16(f.text, false)}}); break;
        case TOddFile::Missing: break;
        case TOddFile::NoZip: WriteFileBytes(dir + archive, "PK but no archive"); break;
        case TOddFile::WrongEntry: WriteZipArchive(dir + archive, {{"other.csv", f.text}}); break;
        case TOddFile::Damaged: {
            WriteZipArchive(dir + archive, {{entry, f.text}});
            std::string bytes = ReadFileBytes(dir + archive);
            // A ZIP local header has 30 fixed bytes before the entry name. This XORs 20 bytes
            // starting 40 bytes past the name, damaging the compressed data while the archive
            // still opens.
            for (std::size_t i = 30 + entry.size() + 40; i < 30 + entry.size() + 60; ++i)
                bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
            WriteFileBytes(dir + archive, bytes);
            break;
        }
        // continue skips the push_back, so this duration's archive never enters the config.
        case TOddFile::Unregistered: continue;
        }
        registered.push_back(archive);
    }
    return MakeConfig(version, registered);
}

// Lines long enough that a flipped byte lands in the deflate stream.
std::string ManyLines()
{
    // Each of the 2000 lines names a different tile, and a final line for tile 7 follows them.
    std::string text = "H\n";
    for (int i = 0; i < 2000; ++i)
        text += std::to_string(100 + i * 7919 % 100003) + ";12.5;3\n";
    return text + "7" + Nine("1") + "\n";
}

TEST(EditionDepthsOddLines, EveryTileIsGivenAsTheReaderOfOneTileGivesIt)
{
    const std::string depthHeader = "INDEX_RC;HN_001A;HN_002A;HN_003A;HN_005A;HN_010A;HN_020A;HN_030A;HN_050A;HN_100A";
    // Each duration's file tests one kind of odd input. Every tile is then checked against the
    // single-tile reader, so the edition must reproduce its values and warnings whatever they are.
    const std::vector<TOddFile> files{
        {5, TOddFile::Text, depthHeader + "\r\n7" + Nine("1.5") + "\r\n8" + Nine("2") + "\r\n9" + Nine("3,5") + "\r\n"},
        // Marked: at the start, among the depths, beyond them, with a comma, as a wider number.
        {10, TOddFile::Text,
         "H\n7" + Nine("-99.9") + "\n8;1;2;-99.9;4;5;6;7;8;9\n9" + Nine("1") + ";-99.9\n11" + Nine("-99,9") + "\n12" +
             Nine("-099.90") + "\n"},
        // Damaged fields, and a later line of a damaged tile.
        {15, TOddFile::Text,
         "H\n7;1;abc;3;4;5;6;7;8;9\n8;1;;3;4;5;6;7;8;9\n9;inf" + Nine("1") + "\n11;1;2;3;4;5;6;7;8;-12\n7" + Nine("1") +
             "\n12;1;2;3;4;5;6;7;8;1e999\n"},
        // Short lines, one with a closing separator, one empty.
        {20, TOddFile::Text, "H\n7;1;2;3;4\n8;\n9;1;2;3;4;5;6;7;8;\n11;1;2;3;4;5;6;7;8;9;\n"},
        // Repeats: identical, different, after a marked line, a damaged second line.
        {30, TOddFile::Text,
         "H\n7" + Nine("1") + "\n8" + Nine("2") + "\n7" + Nine("1") + "\n8" + Nine("2.0") + "\n9" + Nine("-99.9") +
             "\n9" + Nine("1") + "\n11" + Nine("1") + "\n11;1;x\n"},
        // Uncertainties by the header's names, some no percentage.
        {45, TOddFile::Text,
         depthHeader + ";RN_001A;UC_001A;UC_100A;UC_002A\n7" + Nine("4") + ";0.1;12;100;0\n8" + Nine("4") +
             ";0.1;150;12;1\n9" + Nine("4") + ";0.1;n/a;12,5;1\n11" + Nine("4") + ";0.1;12\n12" + Nine("4") +
             ";-0.1;12;13;14\n13;1;2;3;4;5;6;7;8;9;x;100.5;12;13\n14;1;2\n"},
        {60, TOddFile::Text, "H\r7" + Nine("6") + "\r8" + Nine("6.5") + "\r\n9" + Nine("1") + "\r"},
        {90, TOddFile::Utf16Le, "H\r\n7" + Nine("9") + "\r\n8" + Nine("-99.9") + "\r\n"},
        {120, TOddFile::Utf16Be, "H\n7" + Nine("12") + "\n"},
        {180, TOddFile::Missing, {}},
        {240, TOddFile::NoZip, {}},
        // Numbers in every form the reader takes or refuses, and values of more digits than a
        // float holds.
        {360, TOddFile::Text,
         "H\n7;+1.5; 2 ;3,5;007;1.;.5;1e1;1234567;0.1234567\n8;\t1;2;3;4;5;6;7;8;9\n9;1;2;3;4;5;"
         "6;7;8;1e300\n11;1.5.5;2;3;4;5;6;7;8;9\n12;1.25;2;3;4;5;6;7;8;123456.7\n13;16777217;2;3;4;5;6;7;8;9\n"},
        // Out of order, a tile only this file has, a negative tile, a tile padded with zeros.
        {540, TOddFile::Text,
         "H\n11" + Nine("5") + "\n7" + Nine("4") + "\n77" + Nine("7") + "\n-5" + Nine("5") + "\n07" + Nine("9") +
             "\n8" + Nine("8") + "\n11" + Nine("5") + "\n"},
        {720, TOddFile::Text, "only a header"},
        {1080, TOddFile::Text, ""},
        {1440, TOddFile::WrongEntry, "H\n7" + Nine("1") + "\n"},
        {2880, TOddFile::Damaged, ManyLines()},
        {4320, TOddFile::Unregistered, {}},
    };
    TTempDir dir;
    const std::string folder = dir.Path().string() + "/";
    // Durations 4320 and 1440 differ: one is never registered, and the other holds an entry of the
    // wrong name.
    const TKConfigData config = WriteOddEdition("2010R", folder, files);
    // One thread takes the files in order, so that later files widen the first one's tiles; two
    // take them in any order.
    for (const unsigned threads : {1u, 2u}) {
        SCOPED_TRACE(threads);
        const TEditionDepths edition = ReadEditionDepths(config, folder, nullptr, nullptr, threads);
        EXPECT_TRUE(edition.HasUncertainties());
        // Tiles 13 and 14 appear only in the 45 min file, and 77 and -5 only in the 540 min file.
        // They must still become tiles, sorted with -5 first.
        EXPECT_THAT(edition.Tiles(), ::testing::ElementsAre(-5, 7, 8, 9, 11, 12, 13, 14, 77));
        // Tiles 100, 0 and -1 have no line in any file and must be reported as the single-tile
        // reader reports them.
        for (const std::int32_t tile : {7, 8, 9, 11, 12, 13, 14, 77, -5, 100, 0, -1})
            ExpectAsReadTileValues(edition, config, folder, tile);
    }
}

// The 2020 edition pads its tile numbers to six digits: a line of the tile without them, or with
// more, is another tile's.
TEST(EditionDepthsOddLines, TileTextsArePaddedAsTheEditionWritesThem)
{
    TTempDir dir;
    const std::string folder = dir.Path().string() + "/";
    const std::string header = "INDEX_RC;HN_001A;UC_001A";
    const TKConfigData config =
        WriteOddEdition("2020", folder,
                        {{60, TOddFile::Text,
                          header + "\n7" + Nine("1") + "\n000007" + Nine("2") + ";3\n0000008" + Nine("3") + "\n045123" +
                              Nine("4") + ";5\n1045123" + Nine("5") + ";6\n"},
                         {5, TOddFile::Text, "H\n000007" + Nine("1") + "\n"}});
    // One thread reads the 60 min file before the 5 min file. Only the padded texts "000007" and
    // "045123" and the longer "1045123" should be taken as tiles.
    const TEditionDepths edition = ReadEditionDepths(config, folder, nullptr, nullptr, 1);
    EXPECT_THAT(edition.Tiles(), ::testing::ElementsAre(7, 45123, 1045123));
    // Tile 8 appears only as "0000008", seven digits, and is checked as a tile the edition does
    // not list.
    for (const std::int32_t tile : {7, 8, 45123, 1045123})
        ExpectAsReadTileValues(edition, config, folder, tile);
}

} // namespace
} // namespace nimbora::test

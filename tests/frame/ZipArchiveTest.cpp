// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/ZipArchive.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "TestSupport.h"
#include "frame/Errors.h"
#include "tools/ZipWriter.h"

namespace nimbora {
namespace {

using test::TTempDir;
using ::testing::HasSubstr;

// Text that deflates well but is not one repeated byte, so that damage shows in the inflater.
std::string SampleText(std::size_t size)
{
    std::string s;
    s.reserve(size);
    for (std::size_t i = 0; s.size() < size; ++i)
        s += "INDEX_RC;" + std::to_string(i * 7919 % 100003) + ";12.5;-99.9\n";
    s.resize(size);
    return s;
}

void PutLE32(std::string& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Where the data of the first entry starts: after the local header, its name and extra field.
std::size_t FirstDataOffset(const std::string& bytes)
{
    const auto le16 = [&](std::size_t at) {
        return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at])) |
               static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
    };
    return 30 + le16(26) + le16(28);
}

TEST(ZipArchive, ListsEntriesInArchiveOrderAndReadsThemWhole)
{
    TTempDir dir;
    const std::string path = dir.File("a.zip");
    const std::string big = SampleText(200000);
    WriteZipArchive(path, {{"z/last-name-first.txt", "first"},
                           {"a.csv", big},
                           {"stored.bin", std::string("\0\x01\xff", 3), true},
                           {"empty", ""}});
    ASSERT_TRUE(TZipArchive::IsZipFile(path));
    const TZipArchive zip(path);
    EXPECT_THAT(zip.EntryNames(), ::testing::ElementsAre("z/last-name-first.txt", "a.csv", "stored.bin", "empty"));
    EXPECT_EQ(zip.ReadEntry(0), "first");
    EXPECT_EQ(zip.ReadEntry(1), big);
    EXPECT_EQ(zip.ReadEntry("a.csv"), big);
    EXPECT_EQ(zip.ReadEntry("stored.bin"), std::string("\0\x01\xff", 3));
    EXPECT_EQ(zip.ReadEntry(3), "");
}

// A buffer kept from entry to entry holds each entry exactly, whether it was larger or smaller
// before, and whether the entry is deflated or stored.
TEST(ZipArchive, ABufferKeptFromEntryToEntryHoldsEachWhole)
{
    TTempDir dir;
    const std::string path = dir.File("a.zip");
    const std::string big = SampleText(300000);
    const std::string small = SampleText(1000);
    WriteZipArchive(path, {{"big", big}, {"small", small}, {"stored", "plain", true}, {"empty", ""}, {"again", big}});
    const TZipArchive zip(path);
    std::string buffer = "left over";
    for (const std::size_t i : {0, 1, 2, 3, 4, 1}) {
        zip.ReadEntry(i, buffer);
        EXPECT_EQ(buffer, zip.ReadEntry(i)) << i;
    }
    EXPECT_EQ(buffer, small);
}

TEST(ZipArchive, UnknownEntryRaisesWithArchiveAndEntryName)
{
    TTempDir dir;
    const std::string path = dir.File("a.zip");
    WriteZipArchive(path, {{"a.csv", "x"}});
    const TZipArchive zip(path);
    try {
        zip.ReadEntry("b.csv");
        FAIL() << "no error";
    } catch (const EZipError& e) {
        EXPECT_THAT(e.what(), HasSubstr(path));
        EXPECT_THAT(e.what(), HasSubstr("b.csv"));
        // The reason alone, for callers that name the archive themselves.
        EXPECT_EQ(e.Reason(), "Eintrag \"b.csv\": nicht vorhanden");
    }
    EXPECT_THROW(zip.ReadEntry(5), EFileError);
}

TEST(ZipArchive, TellsArchivesFromOtherFiles)
{
    TTempDir dir;
    const std::string valid = dir.File("valid.zip");
    WriteZipArchive(valid, {{"a", "b"}});
    const std::string full = test::ReadFileBytes(valid);
    test::WriteFileBytes(dir.File("text.zip"), "just some text, no archive\n");
    test::WriteFileBytes(dir.File("empty.zip"), "");
    test::WriteFileBytes(dir.File("truncated.zip"), full.substr(0, full.size() / 2));
    std::filesystem::create_directory(dir.Path() / "folder.zip");

    struct TCase {
        const char* name;
        bool isZip;
    };
    const TCase cases[] = {{"valid.zip", true},  {"missing.zip", false},   {"text.zip", false},
                           {"empty.zip", false}, {"truncated.zip", false}, {"folder.zip", false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(c.name);
        EXPECT_EQ(TZipArchive::IsZipFile(path), c.isZip);
        if (c.isZip) {
            EXPECT_NO_THROW(TZipArchive{path});
        } else {
            try {
                TZipArchive zip(path);
                FAIL() << "opened";
            } catch (const EFileError& e) {
                EXPECT_THAT(e.what(), HasSubstr(path));
            }
        }
    }
}

TEST(ZipArchive, DamagedEntryDataRaisesInsteadOfReturningGarbage)
{
    TTempDir dir;
    const std::string path = dir.File("damaged.zip");
    const std::string text = SampleText(100000);
    WriteZipArchive(path, {{"data.csv", text}});
    std::string bytes = test::ReadFileBytes(path);
    const std::size_t data = FirstDataOffset(bytes);
    for (std::size_t i = data + 50; i < data + 80; ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    test::WriteFileBytes(path, bytes);

    const TZipArchive zip(path);
    try {
        zip.ReadEntry("data.csv");
        FAIL() << "damaged entry read";
    } catch (const EFileError& e) {
        EXPECT_THAT(e.what(), HasSubstr(path));
        EXPECT_THAT(e.what(), HasSubstr("data.csv"));
    }
}

// A deflated entry is inflated in one piece and checked against its headers: data that do not
// inflate, or inflate to another size or checksum than the headers say, are damage, never text.
TEST(ZipArchive, EntryThatDisagreesWithItsHeadersRaises)
{
    TTempDir dir;
    const std::string path = dir.File("a.zip");
    const std::string text = SampleText(100000);
    WriteZipArchive(path, {{"data.csv", text}});
    const std::string sound = test::ReadFileBytes(path);
    const std::size_t central = sound.find(std::string("PK\x01\x02", 4));
    ASSERT_NE(central, std::string::npos);
    const auto le32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < 4; ++i)
            v |= static_cast<std::uint32_t>(static_cast<unsigned char>(sound[at + i])) << (8 * i);
        return v;
    };
    // Both headers alike, so that only the data can tell.
    const auto setBoth = [&](std::string& bytes, std::size_t local, std::size_t inCentral, std::uint32_t value) {
        PutLE32(bytes, local, value);
        PutLE32(bytes, central + inCentral, value);
    };
    struct TCase {
        const char* what;
        std::function<void(std::string&)> damage;
        std::string reason;
    };
    const TCase cases[] = {
        {"another checksum", [&](std::string& b) { setBoth(b, 14, 16, le32(14) ^ 1); },
         "beschädigt (die Prüfsumme stimmt nicht)"},
        {"one byte more declared", [&](std::string& b) { setBoth(b, 22, 24, 100001); },
         "beschädigt (entpackt 100000 statt 100001 Bytes)"},
        {"the packed data cut short", [&](std::string& b) { setBoth(b, 18, 20, le32(18) / 2); },
         "beschädigt (die komprimierten Daten sind fehlerhaft)"},
        {"bytes of the packed data changed",
         [&](std::string& b) {
             for (std::size_t i = FirstDataOffset(b) + 50; i < FirstDataOffset(b) + 80; ++i)
                 b[i] = static_cast<char>(b[i] ^ 0x5A);
         },
         "beschädigt"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = sound;
        c.damage(bytes);
        test::WriteFileBytes(path, bytes);
        const TZipArchive zip(path);
        try {
            zip.ReadEntry("data.csv");
            FAIL() << "read";
        } catch (const EZipError& e) {
            EXPECT_THAT(e.Reason(), HasSubstr("Eintrag \"data.csv\": " + c.reason));
        }
    }
    test::WriteFileBytes(path, sound);
    EXPECT_EQ(TZipArchive(path).ReadEntry("data.csv"), text);
}

TEST(ZipArchive, EntryAboveTheLimitRaises)
{
    TTempDir dir;
    const std::string path = dir.File("bomb.zip");
    constexpr std::size_t kSize = 3 * 1024 * 1024;
    WriteZipArchive(path, {{"zeros.bin", std::string(kSize, '\0')}, {"small.txt", "ok"}});
    EXPECT_LT(std::filesystem::file_size(path), 100000u);

    const TZipArchive limited(path, 1024 * 1024);
    try {
        limited.ReadEntry("zeros.bin");
        FAIL() << "read";
    } catch (const EZipError& e) {
        EXPECT_EQ(e.Reason(), "Eintrag \"zeros.bin\": entpackt größer als 1 MB");
    }
    EXPECT_EQ(limited.ReadEntry("small.txt"), "ok");

    const TZipArchive exact(path, kSize);
    EXPECT_EQ(exact.ReadEntry("zeros.bin").size(), kSize);
    const TZipArchive oneShort(path, kSize - 1);
    EXPECT_THROW(oneShort.ReadEntry("zeros.bin"), EFileError);
}

// An archive whose headers declare a small size for a large entry: the declared size cannot be
// trusted to bound what the inflater produces.
TEST(ZipArchive, HeaderThatUnderstatesTheSizeDoesNotGetPastTheLimit)
{
    TTempDir dir;
    const std::string path = dir.File("liar.zip");
    constexpr std::size_t kSize = 3 * 1024 * 1024;
    WriteZipArchive(path, {{"zeros.bin", std::string(kSize, '\0')}});
    std::string bytes = test::ReadFileBytes(path);
    PutLE32(bytes, 22, 100); // local header: uncompressed size
    const std::size_t central = bytes.find(std::string("PK\x01\x02", 4));
    ASSERT_NE(central, std::string::npos);
    PutLE32(bytes, central + 24, 100); // central directory: uncompressed size
    test::WriteFileBytes(path, bytes);

    const TZipArchive limited(path, 1024 * 1024);
    try {
        const std::string data = limited.ReadEntry("zeros.bin");
        FAIL() << "read " << data.size() << " bytes";
    } catch (const EFileError& e) {
        EXPECT_THAT(e.what(), HasSubstr("zeros.bin"));
    }
    // Without a tight limit the entry still does not come back as if it were sound.
    // Without a tight limit the entry is read, but a size that contradicts its header marks
    // the archive as damaged.
    const TZipArchive unlimited(path);
    EXPECT_THROW(unlimited.ReadEntry("zeros.bin"), EFileError);
}

} // namespace
} // namespace nimbora

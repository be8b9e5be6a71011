// SPDX-License-Identifier: GPL-3.0-or-later
#include "ZipArchive.h"

#include <libdeflate.h>
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <new>
#include <system_error>
#include <utility>

#include "NumberText.h"

namespace nimbora {

namespace {

struct TZipDiscard {
    void operator()(zip_t* za) const { zip_discard(za); }
};
using TZipPtr = std::unique_ptr<zip_t, TZipDiscard>;

struct TZipFileClose {
    void operator()(zip_file_t* zf) const { zip_fclose(zf); }
};
using TZipFilePtr = std::unique_ptr<zip_file_t, TZipFileClose>;

struct TDecompressorFree {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};
using TDecompressorPtr = std::unique_ptr<libdeflate_decompressor, TDecompressorFree>;

std::string ErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// An empty file opens as an empty archive in libzip, but it is no archive a program wrote.
bool IsNonEmptyRegularFile(const std::string& path)
{
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::u8path(path);
    return std::filesystem::is_regular_file(p, ec) && std::filesystem::file_size(p, ec) > 0 && !ec;
}

TZipPtr OpenArchive(const std::string& path, int flags, int& error)
{
    error = ZIP_ER_OK;
    if (!IsNonEmptyRegularFile(path)) {
        error = ZIP_ER_NOZIP;
        return nullptr;
    }
    return TZipPtr(zip_open(path.c_str(), flags, &error));
}

// How many bytes to ask for first: the declared size plus one byte that shows a lying
// header, or a modest start when the size is not declared.
constexpr std::uint64_t kMinChunk = 64 * 1024;

std::uint64_t FirstChunk(const zip_stat_t& st, std::uint64_t cap)
{
    const std::uint64_t want = (st.valid & ZIP_STAT_SIZE) != 0 ? st.size + 1 : kMinChunk;
    return std::min(want, cap);
}

std::string WrongSize(std::uint64_t got, std::uint64_t declared)
{
    return "beschädigt (entpackt " + IntToStr(got) + " statt " + IntToStr(declared) + " Bytes)";
}

// An entry libdeflate can inflate in one call, two to three times as fast as zlib's streaming
// through libzip: deflated, not encrypted, with size, packed size and CRC known, none of them
// implausible (deflate never packs to more than a small fraction above the data).
bool IsWholeDeflate(const zip_stat_t& st, std::uint64_t limit)
{
    constexpr zip_uint64_t kNeeded =
        ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
    return (st.valid & kNeeded) == kNeeded && st.comp_method == ZIP_CM_DEFLATE && st.encryption_method == ZIP_EM_NONE &&
           st.size <= limit && st.comp_size <= st.size + st.size / 8 + 1024;
}

// "64 MB" for the limits, which are whole mebibytes; exact bytes otherwise.
std::string SizeText(std::uint64_t bytes)
{
    constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
    return bytes % kMiB == 0 ? IntToStr(bytes / kMiB) + " MB" : IntToStr(bytes) + " Bytes";
}

} // namespace

EZipError::EZipError(const std::string& message, std::string reason)
    : EFileError(message)
    , FReason(std::move(reason))
{
}

struct TZipArchive::TImpl {
    std::string path;
    std::uint64_t maxEntrySize = kMaxEntrySize;
    TZipPtr archive;

    [[noreturn]] void Fail(const std::string& entry, const std::string& reason) const
    {
        const std::string entryReason = "Eintrag \"" + entry + "\": " + reason;
        throw EZipError("ZIP-Archiv \"" + path + "\", " + entryReason, entryReason);
    }
    std::string TooLarge() const { return "entpackt größer als " + SizeText(maxEntrySize); }

    // Inflates through libzip chunk by chunk, counting the bytes against the limit.
    std::string Stream(std::size_t index, const std::string& label, const zip_stat_t& st) const;
    // Inflates the raw deflate data in one call into `into`, sized as declared, and checks size and
    // CRC; false when the data inflate beyond the declared size.
    bool InflateWhole(std::size_t index, const std::string& label, const zip_stat_t& st, std::string& into) const;
};

bool TZipArchive::IsZipFile(const std::string& path)
{
    int error = ZIP_ER_OK;
    return OpenArchive(path, ZIP_RDONLY, error) != nullptr;
}

TZipArchive::TZipArchive(const std::string& path)
    : TZipArchive(path, kMaxEntrySize)
{
}

TZipArchive::TZipArchive(const std::string& path, std::uint64_t maxEntrySize)
    : FImpl(std::make_unique<TImpl>())
{
    FImpl->path = path;
    FImpl->maxEntrySize = std::min(maxEntrySize, kMaxEntrySize);
    int error = ZIP_ER_OK;
    FImpl->archive = OpenArchive(path, ZIP_RDONLY, error);
    if (!FImpl->archive) {
        const std::string reason = "kann nicht geöffnet werden: " + ErrorText(error);
        throw EZipError("ZIP-Archiv \"" + path + "\" " + reason, reason);
    }
}

TZipArchive::~TZipArchive() = default;

std::vector<std::string> TZipArchive::EntryNames() const
{
    zip_t* za = FImpl->archive.get();
    const zip_int64_t count = zip_get_num_entries(za, 0);
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(std::max<zip_int64_t>(count, 0)));
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(za, static_cast<zip_uint64_t>(i), 0);
        if (name == nullptr)
            FImpl->Fail("#" + IntToStr(i), zip_strerror(za));
        names.emplace_back(name);
    }
    return names;
}

std::string TZipArchive::ReadEntry(std::size_t index) const
{
    std::string data;
    ReadEntry(index, data);
    return data;
}

void TZipArchive::ReadEntry(std::size_t index, std::string& into) const
{
    zip_t* za = FImpl->archive.get();
    const std::string label = [&] {
        const char* name = zip_get_name(za, index, 0);
        return name != nullptr ? std::string(name) : "#" + IntToStr(index);
    }();

    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za, index, 0, &st) != 0)
        FImpl->Fail(label, zip_strerror(za));
    if ((st.valid & ZIP_STAT_SIZE) != 0 && st.size > FImpl->maxEntrySize)
        FImpl->Fail(label, FImpl->TooLarge());
    if (IsWholeDeflate(st, FImpl->maxEntrySize) && FImpl->InflateWhole(index, label, st, into))
        return;
    into = FImpl->Stream(index, label, st);
}

std::string TZipArchive::TImpl::Stream(std::size_t index, const std::string& label, const zip_stat_t& st) const
{
    const TZipFilePtr file(zip_fopen_index(archive.get(), index, 0));
    if (!file)
        Fail(label, zip_strerror(archive.get()));

    // The declared size is only a hint: the inflated bytes are counted, and one byte beyond
    // the limit is enough to know the entry is too large.
    const std::uint64_t cap = maxEntrySize + 1;
    std::string data;
    data.resize(static_cast<std::size_t>(FirstChunk(st, cap)));
    std::size_t got = 0;
    for (;;) {
        if (got == data.size()) {
            if (data.size() >= cap)
                Fail(label, TooLarge());
            data.resize(static_cast<std::size_t>(
                std::min<std::uint64_t>(cap, std::max<std::uint64_t>(kMinChunk, std::uint64_t{data.size()} * 2))));
        }
        const zip_int64_t n = zip_fread(file.get(), data.data() + got, data.size() - got);
        if (n < 0)
            Fail(label, std::string("beschädigt (") + zip_file_strerror(file.get()) + ")");
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    if (got > maxEntrySize)
        Fail(label, TooLarge());
    if ((st.valid & ZIP_STAT_SIZE) != 0 && got != st.size)
        Fail(label, WrongSize(got, st.size));
    data.resize(got);
    return data;
}

bool TZipArchive::TImpl::InflateWhole(std::size_t index, const std::string& label, const zip_stat_t& st,
                                      std::string& into) const
{
    const TZipFilePtr file(zip_fopen_index(archive.get(), index, ZIP_FL_COMPRESSED));
    if (!file)
        Fail(label, zip_strerror(archive.get()));
    std::string packed(static_cast<std::size_t>(st.comp_size), '\0');
    std::size_t got = 0;
    while (got < packed.size()) {
        const zip_int64_t n = zip_fread(file.get(), packed.data() + got, packed.size() - got);
        if (n < 0)
            Fail(label, std::string("beschädigt (") + zip_file_strerror(file.get()) + ")");
        if (n == 0)
            Fail(label, "beschädigt (gekürzt)");
        got += static_cast<std::size_t>(n);
    }

    const TDecompressorPtr inflater(libdeflate_alloc_decompressor());
    if (!inflater)
        throw std::bad_alloc();
    // A buffer that is large enough already is neither cleared nor faulted in again.
    const auto size = static_cast<std::size_t>(st.size);
    if (into.size() < size)
        into.resize(size);
    std::size_t inflated = 0;
    switch (libdeflate_deflate_decompress(inflater.get(), packed.data(), packed.size(), into.data(), size, &inflated)) {
    case LIBDEFLATE_SUCCESS: break;
    case LIBDEFLATE_INSUFFICIENT_SPACE:
        // More than the header declares: the streaming reader counts it up to the limit and says
        // which of the two it is.
        return false;
    default: Fail(label, "beschädigt (die komprimierten Daten sind fehlerhaft)");
    }
    if (inflated != size)
        Fail(label, WrongSize(inflated, st.size));
    if (libdeflate_crc32(0, into.data(), size) != st.crc)
        Fail(label, "beschädigt (die Prüfsumme stimmt nicht)");
    into.resize(size);
    return true;
}

std::string TZipArchive::ReadEntry(const std::string& name) const
{
    const zip_int64_t index = zip_name_locate(FImpl->archive.get(), name.c_str(), 0);
    if (index < 0)
        FImpl->Fail(name, "nicht vorhanden");
    return ReadEntry(static_cast<std::size_t>(index));
}

} // namespace nimbora

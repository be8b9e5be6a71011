// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ZipWriter.h"

#include <memory>
#include <zip.h>

#include "frame/Errors.h"

namespace nimbora {

namespace {

// 2023-01-01 00:00:00 UTC.
constexpr time_t kFixedEntryTime = 1672531200;

// An exception before zip_close leaves the handle here, and zip_discard drops the archive without
// writing it.
struct TZipDiscard {
    void operator()(zip_t* za) const { zip_discard(za); }
};

[[noreturn]] void Fail(const std::string& path, const std::string& what)
{
    throw EFileError("Das Archiv \"" + path + "\" kann nicht geschrieben werden: " + what);
}

} // namespace

void WriteZipArchive(const std::string& path, const TZipEntries& entries)
{
    int error = 0;
    // ZIP_TRUNCATE discards any existing archive at path.
    std::unique_ptr<zip_t, TZipDiscard> za(zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error));
    if (!za) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, error);
        const std::string what = zip_error_strerror(&ze);
        zip_error_fini(&ze);
        Fail(path, what);
    }
    for (const TZipEntry& entry : entries) {
        // The buffer is neither copied nor freed by libzip and is read only at zip_close, so the
        // entries must outlive that call, as they do here.
        zip_source_t* src = zip_source_buffer(za.get(), entry.data.data(), entry.data.size(), 0);
        if (src == nullptr)
            Fail(path, zip_strerror(za.get()));
        const zip_int64_t index = zip_file_add(za.get(), entry.name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            // A source that could not be added still belongs to the caller; one added belongs to
            // the archive.
            zip_source_free(src);
            Fail(path, zip_strerror(za.get()));
        }
        if (zip_file_set_mtime(za.get(), static_cast<zip_uint64_t>(index), kFixedEntryTime, 0) != 0)
            Fail(path, zip_strerror(za.get()));
        if (entry.stored && zip_set_file_compression(za.get(), static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0) != 0)
            Fail(path, zip_strerror(za.get()));
    }
    if (zip_close(za.get()) != 0)
        Fail(path, zip_strerror(za.get()));
    // A successful zip_close frees the handle, so it is released to keep the deleter from
    // discarding it again.
    static_cast<void>(za.release());
}

} // namespace nimbora

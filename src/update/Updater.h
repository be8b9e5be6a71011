// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finds the dataset files on the DWD server that are new or newer than the ones the store
// knows, by reading the edition folder's HTML listing, and downloads them one by one.
#include <memory>
#include <string>
#include <vector>

#include "core/ConfigStore.h"
#include "update/WebFile.h"

namespace nimbora {

// What became of one file of a download run: arrived, or why not.
struct TFileDownload {
    bool bArrived = false;
    std::string sReason;
};

class TKOSTRA_Updater {
public:
    // `options` sets time-outs and the like of the HTTP connection.
    explicit TKOSTRA_Updater(THttpOptions options = {});

    bool Active() const { return FbOn; }
    void SetActive(bool bOn) { FbOn = bOn; }
    // The progress of every request of the updater, on the calling thread (see
    // THttpClient::SetProgress): a download's bytes and announced length, and (0, -1) about every
    // heartbeat while a check waits; EStopped raised by it ends the request and passes through.
    void SetProgress(TProgressFunc progress);

    // Replaces retList by the listed files that the store does not know or knows with another
    // time, in listing order, without the "_KOG." files. Link lines that give no entry (no
    // quoted name, no date, a name that cannot be a key of the ini file, longer than 4 KB) are
    // skipped; the answer says which and why, one text each, for the caller to tell
    // (SkippedEntriesText). Raises when the listing cannot be read (an error status, a
    // redirect, a transfer cut short or over a limit); retList is then empty. An empty page
    // lists nothing.
    std::vector<std::string> FindUpdates(const TKConfigData& config, std::vector<TKFile>& retList);
    // Downloads config.sUrl + sFile into the folder sPath. It arrived when it came completely and
    // is what its name promises (DownloadedFileProblem, with the worksheet of config's
    // edition); otherwise the earlier file stays and the answer says why. A name that is not a
    // plain file name is never written.
    TFileDownload UpdateFile(const TKConfigData& config, const std::string& sPath, const std::string& sFile);
    bool IsOnline(const std::string& sUrl) const;
    // IsOnline for each URL, asked all at once, so that servers that do not answer cost one
    // time-out together rather than one each. The checks run on threads of their own that touch
    // nothing but their own connection; the progress runs on the calling thread meanwhile, and
    // when it raises, the checks are abandoned and the error passes on.
    std::vector<bool> AreOnline(const std::vector<std::string>& urls) const;

private:
    std::vector<std::string> ReadFileList(const std::string& sUrl, std::vector<TKFile>& list);

    THttpOptions FOptions;
    TProgressFunc FProgress;
    std::unique_ptr<TWebFileTCP> FCon;
    bool FbOn = true;
};

// More entries than this in a folder's listing are refused: no edition has nearly as many files.
inline constexpr std::size_t kMaxListingEntries = 1000;

// Appends the entries of a folder's HTML listing to `list`: each link line's file name and date,
// in page order, each name once (at its first line), without the parent folder. Link lines that give no entry (no
// quoted name, no date, a name that cannot be a key of the ini file, longer than 4 KB) are skipped; the answer says
// which and why, one text each, fit to be shown.
std::vector<std::string> ParseFileListing(const std::string& page, std::vector<TKFile>& list);

// One notice for all entries of the listing of `sUrl` that were skipped (the first few named);
// empty when there are none.
std::string SkippedEntriesText(const std::string& sUrl, const std::vector<std::string>& skipped);

// The modification time of a listing entry ("12-Dec-2022 10:37"); 0 when no format fits.
TDateTime ListingDateTime(const std::string& sDate);

} // namespace nimbora

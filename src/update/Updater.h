#pragma once
// Finds the dataset files on the DWD server that are new or newer than the ones the store
// knows, by reading the edition folder's HTML listing, and downloads them one by one.
#include <memory>
#include <string>
#include <vector>

#include "core/ConfigStore.h"
#include "update/WebFile.h"

namespace nimbora {

class TKOSTRA_Updater {
public:
    // `options` sets time-outs and the like of the HTTP connection.
    explicit TKOSTRA_Updater(THttpOptions options = {});

    bool Active() const { return FbOn; }
    void SetActive(bool bOn) { FbOn = bOn; }
    void SetDownloadWorker(TWorkEvent event) { FCon->SetWorkProgress(std::move(event)); }
    // Runs on the calling thread while any request of the updater waits or transfers (see
    // THttpClient::THeartbeat); EStopped raised by it ends the request and passes through.
    void SetHeartbeat(THttpClient::THeartbeat heartbeat);

    // Replaces retList by the listed files that the store does not know or knows with another
    // time, in listing order, without the "_KOG." files. Raises when a link line of the listing
    // carries no file name or no date; retList then holds the unfiltered entries read so far.
    void FindUpdates(const TKConfigData& config, std::vector<TKFile>& retList);
    // Downloads config.sUrl + sFile into the folder sPath; true when it arrived completely.
    // A name that is not a plain file name is never written.
    bool UpdateFile(const TKConfigData& config, const std::string& sPath, const std::string& sFile);
    bool IsOnline(const std::string& sUrl) const;
    // IsOnline for each URL, asked all at once, so that servers that do not answer cost one
    // time-out together rather than one each. The checks run on threads of their own that touch
    // nothing but their own connection; the heartbeat runs on the calling thread meanwhile, and
    // when it raises, the checks are abandoned and the error passes on.
    std::vector<bool> AreOnline(const std::vector<std::string>& urls) const;
    // The failure records of the last UpdateFile that went online.
    const TDownloadErrorArray& DownloadErrors() const { return FCon->StatusCodes(); }

private:
    void ReadFileList(const std::string& sUrl, std::vector<TKFile>& list);

    THttpOptions FOptions;
    THttpClient::THeartbeat FHeartbeat;
    std::unique_ptr<TWebFileTCP> FCon;
    bool FbOn = true;
};

// Appends the entries of a folder's HTML listing to `list`: each link line's file name and date,
// in page order, without the parent folder. Raises when a link line carries no file name or no
// date; `list` then holds the entries read so far.
void ParseFileListing(const std::string& page, std::vector<TKFile>& list);

// The modification time of a listing entry ("12-Dec-2022 10:37"); 0 when no format fits.
TDateTime ListingDateTime(const std::string& sDate);

} // namespace nimbora

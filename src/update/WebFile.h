// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// File access over HTTP(S): a URL into a local file, a string or a page of text, whether a URL
// exists and how large it is, a list of files and folders, and a reachability test. Network and
// local-file failures never raise here; callers see Boolean results and failure records.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/HttpClient.h"

namespace nimbora {

// One failed transfer. `ds` classifies it: 200, 401, 403, 404, 429, 501, 502, 503 or 504 when
// those digits occur in the failure's message (tested in this order), 900 when the local target
// file is named in it, 999 otherwise.
struct TDownloadError {
    std::uint16_t ds = 999;
    std::string sURL;  // as requested, URL-encoded, without credentials
    std::string sFile; // the local target
    // The cause in a few words for the user: "HTTP 500", "keine gültige ZIP-Datei", the text of
    // a time limit or of a local file error.
    std::string sReason;
};
using TDownloadErrorArray = std::vector<TDownloadError>;

// The `ds` of a failure with this message and local target.
std::uint16_t DownloadErrorCode(const std::string& sMessage, const std::string& sFile);

class IWebFile {
public:
    virtual ~IWebFile() = default;
    virtual const TDownloadErrorArray& StatusCodes() const = 0;
    // The progress of every request (THttpClient::SetProgress): the bytes received so far and
    // the announced length, also while a server keeps silent; EStopped raised by it passes
    // through every operation, which leaves nothing partial behind.
    virtual void SetProgress(TProgressFunc progress) = 0;
    virtual bool DownloadFile(const std::string& sURL, const std::string& sSaveFile) = 0;
    virtual bool DownloadFileList(const std::vector<std::string>& slFileList, const std::string& sURL) = 0;
    virtual bool DownloadFileToString(const std::string& sURL, std::string& sFileContent) = 0;
    virtual bool DownloadExists(const std::string& sURL) = 0;
    virtual std::int64_t GetDownloadSize(const std::string& sURL) = 0;
};

// Keeps the failure records that every implementation shares.
class TWebFile : public IWebFile {
public:
    const TDownloadErrorArray& StatusCodes() const override { return FStatus; }

protected:
    void ClearStatus() { FStatus.clear(); }
    void AddDownloadError(const std::string& sURL, const std::string& sMessage, const std::string& sFile,
                          const std::string& sReason);

private:
    TDownloadErrorArray FStatus;
};

class TWebFileTCP final : public TWebFile {
public:
    // Looks at a completely received body, in the file it arrived in, before that file replaces
    // the target; answers why it is not what the target must be, or empty when it is.
    using TContentCheck = std::function<std::string(const std::string& sReceivedFile)>;

    // Empty user name: no authentication. `options` sets time-outs and the like; the
    // credentials given here take precedence over its own.
    TWebFileTCP(const std::string& sUsername, const std::string& sPassword, THttpOptions options = {});

    void SetProgress(TProgressFunc progress) override;
    // The whole body replaces sSaveFile only once it has arrived; on failure an earlier file
    // stays as it was and nothing partial is left behind.
    bool DownloadFile(const std::string& sURL, const std::string& sSaveFile) override;
    // DownloadFile whose body replaces sSaveFile only when `check` finds nothing against it;
    // otherwise the earlier file stays and the check's answer is the failure's reason.
    bool DownloadCheckedFile(const std::string& sURL, const std::string& sSaveFile, const TContentCheck& check);
    // Entries ending in "/" name a folder below the current directory (sURL + entry on the
    // server); the other entries are files fetched into the last folder named. Entries that
    // would leave the current directory are refused.
    bool DownloadFileList(const std::vector<std::string>& slFileList, const std::string& sURL) override;
    // The body read as Windows-1252 text; failures accumulate in StatusCodes.
    bool DownloadFileToString(const std::string& sURL, std::string& sFileContent) override;
    bool DownloadExists(const std::string& sURL) override;
    // 0 when the URL does not exist, -1 when it exists but announces no length.
    std::int64_t GetDownloadSize(const std::string& sURL) override;
    // The page as text (by its announced charset; Windows-1252 when none), the URL used as it
    // is; empty on any failure.
    std::string GetHtml(const std::string& sURL);
    // GetHtml that raises EHttpError when the page cannot be read.
    std::string GetPage(const std::string& sURL);

private:
    bool DownloadToFile(const std::string& sURL, const std::string& sTarget, const TContentCheck& check);

    std::unique_ptr<THttpClient> FConn;
};

// Whether a HEAD request on sUrl succeeds; redirects are followed.
bool IsUrlReachable(const std::string& sUrl);
// The same with the time-outs of `options` and the request's progress (THttpClient::SetProgress);
// EStopped raised by it passes through.
bool IsUrlReachable(const std::string& sUrl, THttpOptions options, const TProgressFunc& progress);

} // namespace nimbora

// SPDX-License-Identifier: GPL-3.0-or-later
#include "WebFile.h"

#include <array>
#include <filesystem>

#include "frame/NumberText.h"
#include "frame/ReplacingFile.h"
#include "frame/StringUtils.h"
#include "frame/TextEncoding.h"

namespace nimbora {

namespace {

namespace fs = std::filesystem;

// A list entry stays below the current directory: relative, without "..".
bool IsInsideCurrentDir(const std::string& sEntry)
{
    // Refuses an empty entry, one that starts with a slash or backslash, and one whose second
    // character is a colon, such as "C:x". So "data/a.zip" passes, while "/etc" and "C:\dir" do
    // not.
    if (sEntry.empty() || sEntry.front() == '/' || sEntry.front() == '\\' || (sEntry.size() > 1 && sEntry[1] == ':'))
        return false;
    // Backslashes become slashes before the split, so a ".." part is caught in either spelling.
    // For example, "a\..\b" splits into "a", "..", "b" and is refused.
    for (const std::string& part : SplitString(ReplaceAll(sEntry, "\\", "/"), "/"))
        if (part == "..")
            return false;
    return true;
}

// What a user reads as the cause of a failed transfer.
std::string CauseOf(const std::exception& e)
{
    // An EHttpError gives its short cause for the user. Any other exception gives its what() text.
    if (const auto* http = dynamic_cast<const EHttpError*>(&e))
        return http->Cause();
    return e.what();
}

} // namespace

std::uint16_t DownloadErrorCode(const std::string& sMessage, const std::string& sFile)
{
    // The first code whose digits occur anywhere in the message wins. A message holding both "200"
    // and "404" gets 200, and "1404" counts as 404.
    static constexpr std::array<std::uint16_t, 9> kCodes{200, 401, 403, 404, 429, 501, 502, 503, 504};
    for (const std::uint16_t code : kCodes)
        if (Contains(sMessage, IntToStr(code)))
            return code;
    // This is tested only when no code matched. The emptiness test keeps a failure without a local
    // target from being filed as 900.
    if (!sFile.empty() && Contains(sMessage, sFile))
        return 900;
    return 999;
}

void TWebFile::AddDownloadError(const std::string& sURL, const std::string& sMessage, const std::string& sFile,
                                const std::string& sReason)
{
    // The code comes from the raw message, while sReason keeps the user's text. The stored URL has
    // its credentials hidden.
    FStatus.push_back(TDownloadError{DownloadErrorCode(sMessage, sFile), HideCredentials(sURL), sFile, sReason});
}

TWebFileTCP::TWebFileTCP(const std::string& sUsername, const std::string& sPassword, THttpOptions options)
{
    options.sUserName = sUsername;
    // Without a user name the password is dropped too, so the client never gets a password alone.
    options.sPassword = sUsername.empty() ? std::string() : sPassword;
    FConn = std::make_unique<THttpClient>(std::move(options));
}

void TWebFileTCP::SetProgress(TProgressFunc progress)
{
    FConn->SetProgress(std::move(progress));
}

bool TWebFileTCP::DownloadToFile(const std::string& sURL, const std::string& sTarget, const TContentCheck& check)
{
    // The encoded form serves both the request and every failure record of this call.
    const std::string url = UrlEncode(sURL);
    try {
        TReplacingFile part(sTarget);
        // Each chunk goes to the part file as it arrives, so the body is never held whole in
        // memory.
        FConn->Get(url, [&part](std::string_view chunk) { part.Write(chunk); });
        if (check) {
            // The check reads the received part file before Commit. A non-empty answer is both the
            // message and the reason, and the early return leaves the earlier target untouched.
            if (const std::string problem = check(part.PartPath()); !problem.empty()) {
                AddDownloadError(url, problem, sTarget, problem);
                return false;
            }
        }
        // The target is replaced only here, after the full body arrived and passed any check.
        part.Commit();
        return true;
    } catch (const std::exception& e) {
        AddDownloadError(url, e.what(), sTarget, CauseOf(e));
        return false;
    }
}

bool TWebFileTCP::DownloadFile(const std::string& sURL, const std::string& sSaveFile)
{
    return DownloadCheckedFile(sURL, sSaveFile, nullptr);
}

bool TWebFileTCP::DownloadCheckedFile(const std::string& sURL, const std::string& sSaveFile, const TContentCheck& check)
{
    // Each call starts a fresh record, so StatusCodes tells only this download's failures.
    ClearStatus();
    const fs::path folder = fs::path(sSaveFile).parent_path();
    if (!folder.empty()) {
        std::error_code ec;
        fs::create_directories(folder, ec); // a failure shows when the file is created
    }
    return DownloadToFile(sURL, sSaveFile, check);
}

bool TWebFileTCP::DownloadFileList(const std::vector<std::string>& slFileList, const std::string& sURL)
{
    // The record is cleared once, so the failures of every file in the list accumulate.
    ClearStatus();
    std::string localDir;
    std::string subPath;
    bool result = true;
    for (const std::string& e : slFileList) {
        if (EndsWith(e, "/")) {
            // A folder that would leave the current directory ends the whole list at once, with no
            // failure record.
            if (!IsInsideCurrentDir(e))
                return false;
            std::error_code ec;
            // The folder entry ends in "/", so localDir + e below forms the path. For example,
            // "data/" followed by "a.zip" writes cwd/data/a.zip from sURL + "data/a.zip".
            localDir = (fs::current_path(ec) / e).string();
            subPath = e;
            fs::create_directories(localDir, ec);
            if (ec)
                return false;
        } else if (!IsInsideCurrentDir(e)) {
            const std::string target = localDir + e;
            const std::string message = "Die Datei \"" + target + "\" liegt außerhalb des Ordners";
            AddDownloadError(UrlEncode(sURL + subPath + e), message, target, message);
            result = false;
        } else {
            // The download runs before the && so every file is tried, even after an earlier
            // failure.
            const bool ok = DownloadToFile(sURL + subPath + e, localDir + e, nullptr);
            result = result && ok;
        }
    }
    return result;
}

bool TWebFileTCP::DownloadFileToString(const std::string& sURL, std::string& sFileContent)
{
    const std::string url = UrlEncode(sURL);
    try {
        // Always read as Windows-1252, whatever charset the server announces, unlike GetPage.
        sFileContent = Cp1252ToUtf8(FConn->GetString(url));
        return true;
    } catch (const std::exception& e) {
        AddDownloadError(url, e.what(), sFileContent, CauseOf(e));
        return false;
    }
}

bool TWebFileTCP::DownloadExists(const std::string& sURL)
{
    try {
        // Any failure of the HEAD request counts as absent. The length in GetDownloadSize comes
        // from this response.
        FConn->Head(UrlEncode(sURL));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::int64_t TWebFileTCP::GetDownloadSize(const std::string& sURL)
{
    return DownloadExists(sURL) ? FConn->ContentLength() : 0;
}

std::string TWebFileTCP::GetHtml(const std::string& sURL)
{
    try {
        return GetPage(sURL);
    } catch (const std::exception&) {
        return {};
    }
}

std::string TWebFileTCP::GetPage(const std::string& sURL)
{
    // The URL is not encoded here.
    const std::string body = FConn->GetString(sURL);
    // Only an announced "utf-8" is kept as UTF-8, with invalid sequences sanitized. Any other
    // charset, or none, is converted from Windows-1252.
    return FConn->ResponseCharset() == "utf-8" ? SanitizeUtf8(body) : Cp1252ToUtf8(body);
}

bool IsUrlReachable(const std::string& sUrl)
{
    return IsUrlReachable(sUrl, THttpOptions(), nullptr);
}

bool IsUrlReachable(const std::string& sUrl, THttpOptions options, const TProgressFunc& progress)
{
    // Redirects are followed whatever the given options say. The client lives only for this one
    // request.
    options.bFollowRedirects = true;
    THttpClient client(options);
    client.SetProgress(progress);
    try {
        client.Head(sUrl);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace nimbora

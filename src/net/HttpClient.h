// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The process's one HTTP(S) client, a synchronous wrapper around a libcurl easy handle. Every
// request verifies the server's certificate and host name and speaks TLS 1.2 or newer only.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "frame/Errors.h"
#include "frame/Progress.h"

namespace nimbora {

// The oldest TLS version a request accepts; older versions are never offered.
enum class TTlsMinimum { Tls12, Tls13 };

struct THttpOptions {
    // Basic authentication, sent with every request without waiting for a challenge; none
    // when the user name is empty.
    std::string sUserName;
    std::string sPassword;
    bool bFollowRedirects = false;
    long iMaxRedirects = 15;
    std::string sUserAgent; // empty: no User-Agent header
    std::string sReferer;   // empty: no Referer header
    TTlsMinimum tlsMinimum = TTlsMinimum::Tls12;
    // An unreachable or black-holed server must not block the program for minutes.
    long iConnectTimeoutSec = 10;
    // A transfer slower than iStallBytesPerSec for iStallTimeoutSec seconds is abandoned: a
    // download that crawls would hold the program for hours.
    long iStallTimeoutSec = 30;
    long iStallBytesPerSec = 1000;
    // What is read whole into memory (GetString: a listing, a geocoding answer) and a HEAD
    // request end after iAnswerTimeoutMs overall and beyond iMaxAnswerBytes bytes of
    // body, so that a server dripping bytes cannot keep a request alive for ever. A body
    // streamed into a sink (Get: a download) has neither limit: a large file on a slow line
    // takes its time, and the stall rule ends one that crawls.
    long iAnswerTimeoutMs = 60'000;
    std::int64_t iMaxAnswerBytes = std::int64_t{16} << 20;
    // The longest stretch between two progress reports of a request, in milliseconds.
    long iHeartbeatMs = 50;
};

// A request that failed. The message is the response's status line ("HTTP/1.1 404 Not Found")
// for an error status, a German text naming the limit for a request ended by one of
// THttpOptions' limits, libcurl's error text for other transport failures, or the message of the
// error the body's receiver raised (a local file error names its file). URLs in messages never
// carry credentials.
class EHttpError : public Exception {
public:
    // bErrorStatus: the request failed for the response's status (the message is its line).
    EHttpError(const std::string& message, long iStatusCode, bool bErrorStatus = false);
    // The HTTP status of the response; 0 when none arrived.
    long StatusCode() const { return FiStatusCode; }
    // The cause in a few words for a user: "HTTP 500" for an error status, the message otherwise.
    std::string Cause() const;

private:
    long FiStatusCode;
    bool FbErrorStatus;
};

class THttpClient {
public:
    // Receives the body in pieces as it arrives; raising aborts the transfer and the error
    // reaches the caller of Get unchanged.
    using TSink = std::function<void(std::string_view chunk)>;
    explicit THttpClient(THttpOptions options = {});
    ~THttpClient();
    THttpClient(const THttpClient&) = delete;
    THttpClient& operator=(const THttpClient&) = delete;

    const THttpOptions& Options() const { return FOptions; }
    void SetOptions(const THttpOptions& options) { FOptions = options; }
    // The one progress channel of a request: (bytes of the successful answer's body received so
    // far, the length it announced or -1), called on the requesting thread whenever body bytes
    // arrive and about every THttpOptions::iHeartbeatMs while a request runs, whether data flows
    // or the server keeps silent. It is the caller's chance to show the progress, keep a window
    // turning or stop the request by raising (EStopped); the error reaches the caller unchanged.
    void SetProgress(TProgressFunc progress) { FProgress = std::move(progress); }

    // GET; the body of a successful (2xx) response streams into `sink`. Raises EHttpError for
    // an error status, a redirect that is not followed, and any transport failure.
    void Get(const std::string& sUrl, const TSink& sink);
    // GET; the body's bytes as they arrived, within the answer limits.
    std::string GetString(const std::string& sUrl);
    // HEAD, within the answer time limit; the announced content length, -1 when the response
    // announces none.
    std::int64_t Head(const std::string& sUrl);

    // The content length the current (during a transfer) or last response announced; -1: none.
    std::int64_t ContentLength() const { return FiContentLength; }
    // The charset of the last response's Content-Type in lower case; empty when none.
    const std::string& ResponseCharset() const { return FsCharset; }
    // The status line of the last response ("HTTP/1.1 200 OK"); empty when none arrived.
    const std::string& StatusLine() const { return FsStatusLine; }

private:
    struct TTransfer;
    // bAnswer: the answer limits of THttpOptions apply.
    void Perform(const std::string& sUrl, bool bHead, bool bAnswer, const TSink* sink);

    THttpOptions FOptions;
    TProgressFunc FProgress;
    std::int64_t FiContentLength = -1;
    std::string FsCharset;
    std::string FsStatusLine;
};

// Replaces the system's CA store by this file for every later request of the process (a
// private CA); an empty path returns to the system store.
void SetProcessCaFile(const std::string& sPath);

// Percent-encodes path and query of a URL as UTF-8 as Indy's TIdURI.URLEncode does: blanks,
// control and non-ASCII bytes and the unsafe characters *<>#%"{}|\^[]` (and "+" in the path)
// become %HH; octets already written as %HH, all other characters, and scheme, user info, host,
// port and fragment stay as written.
std::string UrlEncode(std::string_view sUrl);

// The URL with any "user:password@" removed, for messages and records shown to the user.
std::string HideCredentials(std::string_view sUrl);

} // namespace nimbora

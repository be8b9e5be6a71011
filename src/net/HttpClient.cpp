// SPDX-License-Identifier: GPL-3.0-or-later
#include "HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <exception>
#include <memory>
#include <mutex>

#include "frame/NumberText.h"

namespace nimbora {

namespace {

// Function-local statics are built on first use, so the mutex and the path exist before any caller
// needs them. The mutex guards every read and write of CaFile.
std::mutex& CaFileMutex()
{
    static std::mutex m;
    return m;
}

std::string& CaFile()
{
    static std::string s;
    return s;
}

// Returns a copy taken under the lock, so a request keeps the path it started with even if
// SetProcessCaFile changes it meanwhile.
std::string CurrentCaFile()
{
    const std::lock_guard<std::mutex> lock(CaFileMutex());
    return CaFile();
}

// curl_global_init must run before other libcurl calls and not alongside them. call_once runs it
// at most once per process, from the first THttpClient constructed.
void GlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// "60 s" for whole seconds, "250 ms" otherwise.
std::string DurationText(long ms)
{
    // Example: 60000 gives "60 s", and 2500 gives "2500 ms".
    return ms % 1000 == 0 ? IntToStr(ms / 1000) + " s" : IntToStr(ms) + " ms";
}

struct TCurlDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};

// A multi handle driving one easy handle; the easy handle is detached again however the
// transfer ends, so that it can be cleaned up on its own.
class TMultiTransfer {
public:
    // A constructor that throws runs no destructor, so a multi handle that could not take the easy
    // handle is cleaned up here.
    explicit TMultiTransfer(CURL* easy)
        : FMulti(curl_multi_init())
        , FEasy(easy)
    {
        if (FMulti == nullptr || curl_multi_add_handle(FMulti, FEasy) != CURLM_OK) {
            if (FMulti != nullptr)
                curl_multi_cleanup(FMulti);
            throw EHttpError("libcurl kann nicht initialisiert werden", 0);
        }
    }
    ~TMultiTransfer()
    {
        // The easy handle is removed before the multi handle is cleaned up, which leaves it usable
        // for curl_easy_getinfo and curl_easy_cleanup afterwards.
        curl_multi_remove_handle(FMulti, FEasy);
        curl_multi_cleanup(FMulti);
    }
    TMultiTransfer(const TMultiTransfer&) = delete;
    TMultiTransfer& operator=(const TMultiTransfer&) = delete;

    // Runs the transfer to its end and answers its result. Unlike curl_easy_perform, the wait
    // for the server wakes up every `heartbeatMs`, so `heartbeat` runs on time even while a
    // server accepts the connection and then stays silent.
    // A `timeLimitMs` above 0 ends the transfer after that many milliseconds with an EHttpError
    // that says so.
    CURLcode Run(long heartbeatMs, const std::function<void()>& heartbeat, long timeLimitMs)
    {
        using TClock = std::chrono::steady_clock;
        const auto interval = std::chrono::milliseconds(std::max(1L, heartbeatMs));
        const auto start = TClock::now();
        auto nextBeat = start + interval;
        for (;;) {
            int running = 0;
            // curl_multi_perform does whatever work is ready without blocking and reports in
            // running how many transfers are still going. With one easy handle, 0 means it has
            // ended.
            if (const CURLMcode mc = curl_multi_perform(FMulti, &running); mc != CURLM_OK)
                throw EHttpError(curl_multi_strerror(mc), 0);
            if (running == 0)
                return Result();
            // The limit is checked once per round, after the work and before the wait, so it can
            // be overrun by at most one wait, which is never longer than the heartbeat interval.
            if (timeLimitMs > 0 && TClock::now() - start >= std::chrono::milliseconds(timeLimitMs))
                throw EHttpError(
                    "keine vollständige Antwort innerhalb von " + DurationText(timeLimitMs) + " (Zeitlimit)", 0);
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(nextBeat - TClock::now());
            // curl_multi_poll returns early when a socket is ready, so data is handled at once
            // while the timeout keeps the beat.
            if (const CURLMcode mc =
                    curl_multi_poll(FMulti, nullptr, 0, static_cast<int>(std::max<long>(0, wait.count())), nullptr);
                mc != CURLM_OK)
                throw EHttpError(curl_multi_strerror(mc), 0);
            // The next beat is counted from now, not from the missed one, so beats lost during a
            // slow callback are not made up in a burst.
            if (TClock::now() >= nextBeat) {
                nextBeat = TClock::now() + interval;
                if (heartbeat)
                    heartbeat();
            }
        }
    }

private:
    CURLcode Result()
    {
        int queued = 0;
        while (const CURLMsg* msg = curl_multi_info_read(FMulti, &queued))
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == FEasy)
                return msg->data.result;
        return CURLE_OK;
    }

    CURLM* FMulti;
    CURL* FEasy;
};
std::string Lower(std::string_view s)
{
    std::string r(s);
    for (char& c : r)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

// What went wrong on the network, in the user's words; libcurl's own text is English. The code
// stays for whoever looks further.
std::string NetworkErrorText(CURLcode rc)
{
    std::string text;
    switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST: text = "Der Name des Servers ist unbekannt"; break;
    case CURLE_COULDNT_RESOLVE_PROXY: text = "Der Name des Proxys ist unbekannt"; break;
    case CURLE_COULDNT_CONNECT: text = "Keine Verbindung zum Server"; break;
    case CURLE_OPERATION_TIMEDOUT: text = "Zeitüberschreitung: der Server antwortet nicht"; break;
    case CURLE_PARTIAL_FILE: text = "Die Übertragung brach vor dem Ende ab"; break;
    case CURLE_GOT_NOTHING: text = "Der Server schickte keine Antwort"; break;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR: text = "Die Verbindung zum Server brach ab"; break;
    case CURLE_WEIRD_SERVER_REPLY: text = "Die Antwort des Servers ist unverständlich"; break;
    case CURLE_TOO_MANY_REDIRECTS: text = "Zu viele Weiterleitungen"; break;
    case CURLE_UNSUPPORTED_PROTOCOL: text = "Das Protokoll der Adresse wird nicht unterstützt"; break;
    case CURLE_URL_MALFORMAT: text = "Die Adresse ist ungültig"; break;
    case CURLE_PEER_FAILED_VERIFICATION: text = "Das Zertifikat des Servers kann nicht bestätigt werden"; break;
    case CURLE_SSL_CONNECT_ERROR: text = "Die verschlüsselte Verbindung kann nicht aufgebaut werden"; break;
    case CURLE_BAD_CONTENT_ENCODING: text = "Die Antwort des Servers ist falsch kodiert"; break;
    default: text = "Netzwerkfehler"; break;
    }
    // Example: CURLE_COULDNT_CONNECT gives "Keine Verbindung zum Server (libcurl 7)". An unlisted
    // code keeps the generic text and its number.
    return text + " (libcurl " + IntToStr(static_cast<int>(rc)) + ")";
}

std::string TrimLineEnd(std::string_view s)
{
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' '))
        s.remove_suffix(1);
    return std::string(s);
}

// "text/html; charset=UTF-8" -> "utf-8"
std::string CharsetOf(std::string_view contentType)
{
    // The whole header is lower-cased so that "Charset=" matches too. 8 is the length of
    // "charset=". A value written in double quotes loses them.
    const std::string lower = Lower(contentType);
    const auto pos = lower.find("charset=");
    if (pos == std::string::npos)
        return {};
    std::string value = lower.substr(pos + 8);
    const auto end = value.find_first_of("; \t");
    if (end != std::string::npos)
        value.erase(end);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return value;
}

// "HTTP/1.1 404 Not Found" -> 404
long StatusCodeOf(std::string_view statusLine)
{
    // Reads the digits right after the first blank, stopping at the first non-digit: "HTTP/2 200"
    // gives 200. A line without a blank, or with no digits there, gives 0.
    const auto blank = statusLine.find(' ');
    if (blank == std::string_view::npos)
        return 0;
    long code = 0;
    for (size_t i = blank + 1; i < statusLine.size() && std::isdigit(static_cast<unsigned char>(statusLine[i])); ++i)
        code = code * 10 + (statusLine[i] - '0');
    return code;
}

} // namespace

EHttpError::EHttpError(const std::string& message, long iStatusCode, bool bErrorStatus)
    : Exception(message)
    , FiStatusCode(iStatusCode)
    , FbErrorStatus(bErrorStatus)
{
}

std::string EHttpError::Cause() const
{
    // An error status gives only "HTTP 404" instead of the whole status line. Every other error
    // gives its message.
    return FbErrorStatus ? "HTTP " + IntToStr(FiStatusCode) : std::string(what());
}

namespace {

std::string SizeLimitText(std::int64_t bytes)
{
    // Example: 16 MiB gives "Antwort größer als 16 MB (Größenlimit)". A limit that is not a whole
    // number of MiB, such as 1000, is shown in bytes.
    constexpr std::int64_t kMiB = std::int64_t{1} << 20;
    return "Antwort größer als " + (bytes % kMiB == 0 ? IntToStr(bytes / kMiB) + " MB" : IntToStr(bytes) + " Bytes") +
           " (Größenlimit)";
}

} // namespace

// State of one request, reached from libcurl's callbacks.
struct THttpClient::TTransfer {
    THttpClient& client;
    CURL* handle;
    const TSink* sink;
    std::int64_t iMaxBody = 0; // 0: no limit
    long iStatus = 0;
    std::int64_t iBody = 0;
    // Exceptions must not cross libcurl's C callbacks, so a callback stores its error here and
    // aborts. Perform rethrows it after the transfer.
    std::exception_ptr error; // raised by the sink or the progress callback, or a limit

    // Reflects the latest response of a redirect chain. Before any status line, iStatus is 0,
    // which counts as unsuccessful.
    bool Successful() const { return iStatus >= 200 && iStatus < 300; }

    static size_t OnHeader(char* data, size_t size, size_t count, void* user)
    {
        auto& t = *static_cast<TTransfer*>(user);
        const std::string_view line(data, size * count);
        if (line.rfind("HTTP/", 0) == 0) {
            // Each response of a redirect chain starts afresh.
            t.client.FsStatusLine = TrimLineEnd(line);
            t.client.FsCharset.clear();
            t.client.FiContentLength = -1;
            t.iStatus = StatusCodeOf(line);
        } else if (Lower(line.substr(0, 13)) == "content-type:") {
            t.client.FsCharset = CharsetOf(TrimLineEnd(line.substr(13)));
        } else if (line == "\r\n" || line == "\n") {
            curl_off_t len = -1;
            if (curl_easy_getinfo(t.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &len) == CURLE_OK)
                t.client.FiContentLength = len;
        }
        return size * count;
    }

    static size_t OnBody(char* data, size_t size, size_t count, void* user)
    {
        auto& t = *static_cast<TTransfer*>(user);
        const size_t n = size * count;
        // The body of an error or redirect answer is not the requested content.
        if (!t.Successful() || t.sink == nullptr)
            return n;
        try {
            // The count is checked before the sink sees the chunk, so the chunk that crosses the
            // limit never reaches it. With iMaxBody 100, chunks of 60 and 60 raise on the second,
            // at 120. This also covers a body whose length was never announced.
            t.iBody += static_cast<std::int64_t>(n);
            if (t.iMaxBody > 0 && t.iBody > t.iMaxBody)
                throw EHttpError(SizeLimitText(t.iMaxBody), t.iStatus);
            (*t.sink)(std::string_view(data, n));
        } catch (...) {
            t.error = std::current_exception();
            // Makes libcurl end the transfer with a write error. Perform rethrows the stored
            // exception before looking at that code, so the caller sees the original error.
            return CURL_WRITEFUNC_ERROR;
        }
        return n;
    }

    static int OnProgress(void* user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t)
    {
        auto& t = *static_cast<TTransfer*>(user);
        // Only the body of a successful response is reported, and only once some of it has
        // arrived.
        if (!t.client.FProgress || !t.Successful() || dlnow <= 0)
            return 0;
        try {
            t.client.FProgress(dlnow, t.client.FiContentLength);
        } catch (...) {
            t.error = std::current_exception();
            // A non-zero return aborts the transfer; the stored error is what reaches the caller.
            return 1;
        }
        return 0;
    }
};

THttpClient::THttpClient(THttpOptions options)
    : FOptions(std::move(options))
{
    GlobalInit();
}

THttpClient::~THttpClient() = default;

void THttpClient::Perform(const std::string& sUrl, bool bHead, bool bAnswer, const TSink* sink)
{
    // Reset so that nothing from the previous request shows if this one fails before its first
    // header.
    FiContentLength = -1;
    FsCharset.clear();
    FsStatusLine.clear();

    const std::unique_ptr<CURL, TCurlDeleter> curl(curl_easy_init());
    if (!curl)
        throw EHttpError("libcurl kann nicht initialisiert werden", 0);
    CURL* h = curl.get();
    // Only an answer request (GetString, Head) gets a body limit; Get passes 0, meaning no limit.
    TTransfer transfer{*this, h, sink, bAnswer ? FOptions.iMaxAnswerBytes : 0, 0, 0, nullptr};
    // libcurl writes its error text here during the transfer, so the buffer must live until the
    // transfer ends; it is read below.
    char errorText[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(h, CURLOPT_URL, sUrl.c_str());
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
    // Keeps libcurl from using signals for its time-outs, which matters when several threads make
    // requests.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // Redirect targets are held to the same two schemes, so a Location header cannot switch to
    // another protocol.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    if (bHead)
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);

    // Only TLS 1.2 and newer; certificate and host name are always checked.
    curl_easy_setopt(h, CURLOPT_SSLVERSION,
                     FOptions.tlsMinimum == TTlsMinimum::Tls13 ? CURL_SSLVERSION_TLSv1_3 : CURL_SSLVERSION_TLSv1_2);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    const std::string caFile = CurrentCaFile();
    if (!caFile.empty())
        curl_easy_setopt(h, CURLOPT_CAINFO, caFile.c_str());

    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, FOptions.iConnectTimeoutSec);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, FOptions.iStallTimeoutSec);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, FOptions.iStallBytesPerSec);
    if (transfer.iMaxBody > 0) // refused at once when the length is announced
        curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer.iMaxBody));

    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, FOptions.bFollowRedirects ? 1L : 0L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, FOptions.iMaxRedirects);
    if (!FOptions.sUserAgent.empty())
        curl_easy_setopt(h, CURLOPT_USERAGENT, FOptions.sUserAgent.c_str());
    if (!FOptions.sReferer.empty())
        curl_easy_setopt(h, CURLOPT_REFERER, FOptions.sReferer.c_str());
    if (!FOptions.sUserName.empty()) {
        curl_easy_setopt(h, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
        curl_easy_setopt(h, CURLOPT_USERNAME, FOptions.sUserName.c_str());
        curl_easy_setopt(h, CURLOPT_PASSWORD, FOptions.sPassword.c_str());
        // Credentials go to the host the caller named, never to a redirect target.
        curl_easy_setopt(h, CURLOPT_UNRESTRICTED_AUTH, 0L);
    }

    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &TTransfer::OnHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &TTransfer::OnBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &TTransfer::OnProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);

    // Declared after curl, so it is destroyed first and the easy handle is detached before
    // curl_easy_cleanup.
    TMultiTransfer multi(h);
    // The progress also beats while nothing arrives, with what has arrived so far.
    const std::function<void()> heartbeat = [this, &transfer] {
        if (FProgress)
            FProgress(transfer.iBody, transfer.Successful() ? FiContentLength : -1);
    };
    // Only answer requests get the overall time limit. Get passes 0 and relies on the stall rule.
    const CURLcode rc = multi.Run(FOptions.iHeartbeatMs, heartbeat, bAnswer ? FOptions.iAnswerTimeoutMs : 0);
    // The order matters: an error from the sink or the progress callback wins over the code it
    // caused. The size and stall limits come next, then other transport errors, and the status is
    // checked last.
    if (transfer.error)
        std::rethrow_exception(transfer.error);
    // libcurl refused an announced length above CURLOPT_MAXFILESIZE_LARGE. The message matches the
    // one OnBody raises for an unannounced length.
    if (rc == CURLE_FILESIZE_EXCEEDED)
        throw EHttpError(SizeLimitText(transfer.iMaxBody), transfer.iStatus);
    // libcurl reports the low-speed abort as a timeout too. The words "too slow" in the error
    // buffer tell it apart from a connect timeout.
    if (rc == CURLE_OPERATION_TIMEDOUT && std::string_view(errorText).find("too slow") != std::string_view::npos)
        throw EHttpError("Übertragung zu langsam: weniger als " + IntToStr(FOptions.iStallBytesPerSec) +
                             " Byte/s über " + IntToStr(FOptions.iStallTimeoutSec) + " s",
                         transfer.iStatus);
    if (rc != CURLE_OK)
        throw EHttpError(NetworkErrorText(rc), transfer.iStatus);
    // Also reached by a 3xx response when redirects are not followed. The status line is the
    // message, or "HTTP n" when none was kept.
    if (!transfer.Successful()) {
        const std::string line = FsStatusLine.empty() ? "HTTP " + IntToStr(transfer.iStatus) : FsStatusLine;
        throw EHttpError(line, transfer.iStatus, true);
    }
    if (bHead) {
        curl_off_t len = -1;
        if (curl_easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &len) == CURLE_OK)
            FiContentLength = len;
    }
}

void THttpClient::Get(const std::string& sUrl, const TSink& sink)
{
    Perform(sUrl, false, false, &sink);
}

std::string THttpClient::GetString(const std::string& sUrl)
{
    std::string body;
    // Collects the chunks into body. bAnswer true puts the answer time and size limits on the
    // request.
    const TSink sink = [&body](std::string_view chunk) { body.append(chunk); };
    Perform(sUrl, false, true, &sink);
    return body;
}

std::int64_t THttpClient::Head(const std::string& sUrl)
{
    Perform(sUrl, true, true, nullptr);
    return FiContentLength;
}

void SetProcessCaFile(const std::string& sPath)
{
    const std::lock_guard<std::mutex> lock(CaFileMutex());
    CaFile() = sPath;
}

namespace {

// These are views into the caller's string, valid only while that string lives. The flags tell an
// empty query or fragment apart from an absent one.
struct TUrlParts {
    std::string_view prefix; // scheme "://" user info, host and port
    std::string_view path;
    std::string_view query;    // without "?"
    std::string_view fragment; // without "#"
    bool bQuery = false;
    bool bFragment = false;
};

TUrlParts SplitUrl(std::string_view url)
{
    TUrlParts p;
    size_t start = 0;
    const auto scheme = url.find("://");
    if (scheme != std::string_view::npos && url.find_first_of("/?#") > scheme) {
        start = url.find_first_of("/?#", scheme + 3);
        if (start == std::string_view::npos)
            start = url.size();
    }
    p.prefix = url.substr(0, start);
    std::string_view rest = url.substr(start);
    if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
        p.fragment = rest.substr(hash + 1);
        p.bFragment = true;
        rest = rest.substr(0, hash);
    }
    if (const auto q = rest.find('?'); q != std::string_view::npos) {
        p.query = rest.substr(q + 1);
        p.bQuery = true;
        rest = rest.substr(0, q);
    }
    p.path = rest;
    return p;
}

bool IsHexDigit(char c)
{
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// Already encoded "%HH" octets stay as they are.
void AppendEncoded(std::string& out, std::string_view part, std::string_view unsafe)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (size_t i = 0; i < part.size(); ++i) {
        const char c = part[i];
        const auto b = static_cast<unsigned char>(c);
        // A "%" followed by two hex digits is copied unchanged, so encoding an already encoded URL
        // changes nothing. A lone "%" becomes %25.
        if (c == '%' && i + 2 < part.size() && IsHexDigit(part[i + 1]) && IsHexDigit(part[i + 2])) {
            out.append(part.substr(i, 3));
            i += 2;
        } else if (b < 0x21 || b > 0x7E || unsafe.find(c) != std::string_view::npos) {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0x0F];
        } else {
            out += c;
        }
    }
}

} // namespace

std::string UrlEncode(std::string_view sUrl)
{
    const TUrlParts p = SplitUrl(sUrl);
    std::string out(p.prefix);
    // The path's list includes "+" and the query's does not: "/a+b?x=1+2" gives "/a%2Bb?x=1+2".
    AppendEncoded(out, p.path, "*<>#%\"{}|\\^[]`+");
    if (p.bQuery) {
        out += '?';
        AppendEncoded(out, p.query, "*<>#%\"{}|\\^[]`");
    }
    if (p.bFragment) {
        out += '#';
        out.append(p.fragment);
    }
    return out;
}

std::string HideCredentials(std::string_view sUrl)
{
    std::string out;
    size_t pos = 0;
    // Every URL inside the text (libcurl error texts may quote one) loses its user info.
    while (true) {
        const auto scheme = sUrl.find("://", pos);
        if (scheme == std::string_view::npos) {
            out.append(sUrl.substr(pos));
            return out;
        }
        const size_t authority = scheme + 3;
        out.append(sUrl.substr(pos, authority - pos));
        // The authority ends at the first "/", "?", "#", whitespace or quote. rfind takes the last
        // "@", so a password that itself contains "@" is removed whole.
        const auto end = sUrl.find_first_of("/?# \t\r\n\"'", authority);
        const std::string_view auth =
            sUrl.substr(authority, (end == std::string_view::npos ? sUrl.size() : end) - authority);
        const auto at = auth.rfind('@');
        out.append(at == std::string_view::npos ? auth : auth.substr(at + 1));
        pos = authority + auth.size();
    }
}

} // namespace nimbora

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A loopback server that answers every connection with fixed bytes and then closes it: for
// answers no well-behaved server gives (a body cut short of its announced length, a login page
// in place of an archive, a server that drips its answer byte by byte).
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "SilentServer.h"

namespace nimbora::test {

struct TRawHttpOptions {
    // The answer to a HEAD request; empty: the same bytes as to every other request.
    std::string headResponse;
    // Above zero: the answer goes out one byte at a time with this pause before each.
    std::chrono::milliseconds drip{0};
};

class TRawHttpServer {
public:
    explicit TRawHttpServer(std::string response, TRawHttpOptions options = {});
    ~TRawHttpServer();
    TRawHttpServer(const TRawHttpServer&) = delete;
    TRawHttpServer& operator=(const TRawHttpServer&) = delete;

    std::string Url(const std::string& path) const;
    int Port() const { return FiPort; }

private:
    void Serve();
    void Send(int conn, const std::string& bytes) const;

    std::string FResponse;
    TRawHttpOptions FOptions;
    int FListen = -1;
    int FiPort = 0;
    std::atomic<bool> FbStop{false};
    std::thread FThread;
};

// "HTTP/1.1 200 OK" with the body and its length, "Connection: close".
std::string OkResponse(const std::string& body);

} // namespace nimbora::test

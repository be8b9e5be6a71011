// SPDX-License-Identifier: GPL-3.0-or-later
#include "RawHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace nimbora::test {

namespace {

// Answers each loopback connection with fixed bytes. BindLoopback binds port 0 and returns the
// kernel's choice through its argument. The constructor listens and starts Serve on a thread that
// polls with a 50 ms timeout, so it notices FbStop, and handles one connection at a time: it reads
// the request head, sends the HEAD answer or FResponse through Send, then shuts down and closes
// the connection. The destructor sets FbStop, joins the thread, and only then closes the listening
// socket.
int BindLoopback(int& port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        throw std::runtime_error("cannot bind a loopback port");
    port = ntohs(addr.sin_port);
    return fd;
}

} // namespace

TRawHttpServer::TRawHttpServer(std::string response, TRawHttpOptions options)
    : FResponse(std::move(response))
    , FOptions(std::move(options))
{
    FListen = BindLoopback(FiPort);
    if (listen(FListen, 8) != 0)
        throw std::runtime_error("listen failed");
    FThread = std::thread([this] { Serve(); });
}

TRawHttpServer::~TRawHttpServer()
{
    FbStop = true;
    FThread.join();
    close(FListen);
}

std::string TRawHttpServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(FiPort) + path;
}

void TRawHttpServer::Serve()
{
    while (!FbStop) {
        pollfd p{FListen, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0)
            continue;
        const int conn = accept(FListen, nullptr, nullptr);
        if (conn < 0)
            continue;
        // Read the request head before answering, so the client sees an orderly exchange.
        std::string request;
        char buf[4096];
        // Reading ends at the blank line, at end of stream or on an error. A request body is never
        // read.
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = recv(conn, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            request.append(buf, static_cast<size_t>(n));
        }
        // An rfind at position 0 tests for a prefix.
        const bool bHead = request.rfind("HEAD ", 0) == 0;
        Send(conn, bHead && !FOptions.headResponse.empty() ? FOptions.headResponse : FResponse);
        shutdown(conn, SHUT_RDWR);
        close(conn);
    }
}

void TRawHttpServer::Send(int conn, const std::string& bytes) const
{
    // A drip of zero sends everything in one call, and a partial send is not repeated.
    if (FOptions.drip.count() <= 0) {
        send(conn, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        return;
    }
    for (const char c : bytes) {
        std::this_thread::sleep_for(FOptions.drip);
        // Checking FbStop before each byte keeps the destructor from waiting out a long drip. A
        // failed send ends the answer, and MSG_NOSIGNAL avoids SIGPIPE when the client has gone.
        if (FbStop || send(conn, &c, 1, MSG_NOSIGNAL) != 1)
            return;
    }
}

// For example, body "abc" gives "Content-Length: 3".
std::string OkResponse(const std::string& body)
{
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace nimbora::test

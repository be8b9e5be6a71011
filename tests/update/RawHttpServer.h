#pragma once
// A loopback server that answers every connection with fixed bytes and then closes it: for
// answers no well-behaved server gives (a body cut short of its announced length).
#include <atomic>
#include <string>
#include <thread>

#include "SilentServer.h"

namespace nimbora::test {

class TRawHttpServer {
public:
    explicit TRawHttpServer(std::string response);
    ~TRawHttpServer();
    TRawHttpServer(const TRawHttpServer&) = delete;
    TRawHttpServer& operator=(const TRawHttpServer&) = delete;

    std::string Url(const std::string& path) const;

private:
    void Serve();

    std::string FResponse;
    int FListen = -1;
    int FiPort = 0;
    std::atomic<bool> FbStop{false};
    std::thread FThread;
};

} // namespace nimbora::test

// SPDX-License-Identifier: GPL-3.0-or-later
#include "SilentServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace nimbora::test {

TSilentServer::TSilentServer()
{
    FListen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // A long queue: every test connection is completed by the kernel and then left waiting.
    if (FListen < 0 || bind(FListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(FListen, 128) != 0 || getsockname(FListen, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        if (FListen >= 0)
            close(FListen);
        throw std::runtime_error("cannot open a silent loopback port");
    }
    FiPort = ntohs(addr.sin_port);
}

TSilentServer::~TSilentServer()
{
    close(FListen);
}

int ClosedLoopbackPort()
{
    // A port the kernel handed out and that is free again once the socket is closed.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        if (fd >= 0)
            close(fd);
        throw std::runtime_error("cannot find a free loopback port");
    }
    close(fd);
    return ntohs(addr.sin_port);
}

std::string TSilentServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(FiPort) + path;
}

} // namespace nimbora::test

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A loopback port that accepts connections and never says a word: the kernel completes each
// connection in the listen queue, but nobody ever reads or answers. The shape of a server that
// hangs, against which time-outs, heartbeats and stop requests are tested.
#include <string>

namespace nimbora::test {

class TSilentServer {
public:
    TSilentServer();
    ~TSilentServer();
    TSilentServer(const TSilentServer&) = delete;
    TSilentServer& operator=(const TSilentServer&) = delete;

    // "http://127.0.0.1:<port><path>"
    std::string Url(const std::string& path) const;

private:
    int FListen = -1;
    int FiPort = 0;
};

// A port on 127.0.0.1 where nothing listens: a connection is refused at once.
int ClosedLoopbackPort();

} // namespace nimbora::test

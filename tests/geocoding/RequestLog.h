// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The request lines of the test nginx, complete up to the moment of the call.
#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "NginxServer.h"
#include "net/HttpClient.h"

namespace nimbora::test {

// nginx writes a request's log line only after the answer went out, so the last request of a
// client may still be missing right after it returned. The single worker answers and logs one
// request before it turns to the next, so once a marker request is logged, so is every request
// before it.
inline std::vector<std::string> LoggedRequests(const TNginxServer& server)
{
    static int iMarker = 0;
    const std::string path = "/log-marker-" + std::to_string(++iMarker);
    try {
        THttpClient().GetString(server.Url(path));
    } catch (const EHttpError&) {
        // The marker is answered with 404; only its log line matters.
    }
    for (int i = 0; i < 1000; ++i) {
        const auto requests = server.Requests();
        if (std::any_of(requests.begin(), requests.end(),
                        [&](const std::string& r) { return r.rfind("GET " + path + " ", 0) == 0; }))
            return requests;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "nginx did not log " << path;
    return {};
}

} // namespace nimbora::test

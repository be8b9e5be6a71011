// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A real nginx (Debian's /usr/sbin/nginx) on 127.0.0.1 for the network tests, configured at
// test time in a temporary folder and stopped with the object. Plain HTTP on Port(), and TLS
// on TlsPort() with a certificate from a test CA (CaFile()) made by openssl.
//
// Locations:
//   /data/       the autoindex listing of sDataDir (the DWD server's listing shape) and its files
//   /auth/       the same behind basic authentication (sAuthUser, sAuthPassword)
//   /slow/       the same at iSlowRate bytes per second
//   /redirect/x  301 to /data/x
//   /failing/    200 to HEAD (the reachability check), 500 to every GET (the listing)
//   /search      the file "<sSearchDir>/<q as sent, still percent-encoded>.xml", 404 when none
//   aliases      each prefix serves its folder (index.html as the folder's page), HTML as UTF-8
// Anything else answers 404. Requests() lists the request lines nginx has logged.
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

#include "TestSupport.h"

namespace nimbora::test {

struct TNginxOptions {
    std::string sDataDir;
    std::string sAuthUser = "kostra";
    std::string sAuthPassword = "geheim";
    long iSlowRate = 2048;
    std::string sSearchDir;
    // (prefix such as "/odd/", folder)
    std::vector<std::pair<std::string, std::string>> aliases;
    // ssl_protocols of the TLS port; an old version alone shows that the client refuses it.
    std::string sTlsProtocols = "TLSv1.2 TLSv1.3";
};

class TNginxServer {
public:
    explicit TNginxServer(TNginxOptions options);
    ~TNginxServer();
    TNginxServer(const TNginxServer&) = delete;
    TNginxServer& operator=(const TNginxServer&) = delete;

    // "http://127.0.0.1:<port><path>"
    std::string Url(const std::string& path) const;
    // "https://localhost:<tls port><path>"
    std::string HttpsUrl(const std::string& path) const;
    // The test CA's certificate (PEM) that signed the server's certificate.
    std::string CaFile() const;
    int Port() const { return FiPort; }
    int TlsPort() const { return FiTlsPort; }
    // The request lines ("GET /search?q=... HTTP/1.1") logged so far, oldest first.
    std::vector<std::string> Requests() const;

private:
    void MakeCertificates();
    void WriteConfig() const;
    bool Start();
    void Stop();

    TNginxOptions FOptions;
    TTempDir FDir;
    int FiPort = 0;
    int FiTlsPort = 0;
    pid_t FPid = -1;
};

} // namespace nimbora::test

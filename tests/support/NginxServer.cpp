// SPDX-License-Identifier: GPL-3.0-or-later
#include "NginxServer.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "frame/FileNames.h"

// Runs a private nginx for the tests. The constructor makes the folders in FDir, creates a CA, a
// server certificate and an htpasswd file with openssl, picks two free loopback ports, writes
// nginx.conf from the options and forks nginx, with fresh ports up to five times. Start polls
// until both ports accept connections, and Stop sends SIGTERM and reaps the child. The config,
// pid, logs, keys and temp folders all live in FDir, and Requests reads back the access log.
// environ is handed to execve so that nginx inherits the test's environment.
extern char** environ;

namespace nimbora::test {

namespace {

// Absolute paths, because execve does no PATH search.
constexpr const char* kNginx = "/usr/sbin/nginx";
constexpr const char* kOpenssl = "/usr/bin/openssl";

// Throws with the program, its first argument and its stderr when the exit code is not 0, so argv
// needs at least two elements.
void Run(const std::vector<std::string>& argv)
{
    const TProcessResult r = RunProcess(argv);
    if (r.exitCode != 0)
        throw std::runtime_error(argv.front() + " " + argv.at(1) + " failed: " + r.err);
}

// A port nobody listens on right now; nginx binds it a moment later.
int FreePort()
{
    // Binding port 0 lets the kernel choose. The socket is closed before returning, so the port is
    // only likely to be free when nginx binds it.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        throw std::runtime_error("socket failed");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        close(fd);
        throw std::runtime_error("bind failed");
    }
    close(fd);
    return ntohs(addr.sin_port);
}

bool PortAnswers(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}

// The alias ends with a separator so that, with prefix "/data/" and dir "/srv/x", the request
// /data/a.txt maps to /srv/x/a.txt.
std::string FolderLocation(const std::string& prefix, const std::string& dir, const std::string& extra)
{
    return "    location " + prefix + " {\n      alias " + WithTrailingSep(dir) + ";\n" + extra + "    }\n";
}

} // namespace

TNginxServer::TNginxServer(TNginxOptions options)
    : FOptions(std::move(options))
{
    // logs must exist before nginx starts, because both logs are written there. empty is the
    // served folder when sDataDir is empty.
    std::filesystem::create_directories(FDir.Path() / "logs");
    std::filesystem::create_directories(FDir.Path() / "empty");
    MakeCertificates();
    // The free port may be taken by someone else before nginx binds it: try a few.
    for (int attempt = 0; attempt < 5; ++attempt) {
        FiPort = FreePort();
        FiTlsPort = FreePort();
        // Equal picks skip this attempt, and the skip still uses up one of the five.
        if (FiTlsPort == FiPort)
            continue;
        WriteConfig();
        if (Start())
            return;
    }
    throw std::runtime_error("nginx does not start: " + ReadFileBytes(FDir.File("logs/error.log")));
}

TNginxServer::~TNginxServer()
{
    Stop();
}

std::string TNginxServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(FiPort) + path;
}

std::string TNginxServer::HttpsUrl(const std::string& path) const
{
    return "https://localhost:" + std::to_string(FiTlsPort) + path;
}

std::string TNginxServer::CaFile() const
{
    return FDir.File("ca.pem");
}

std::vector<std::string> TNginxServer::Requests() const
{
    std::vector<std::string> lines;
    std::ifstream in(FDir.Path() / "logs/access.log");
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

void TNginxServer::MakeCertificates()
{
    const auto f = [this](const char* name) { return FDir.File(name); };
    WriteFileBytes(f("server.ext"),
                   "subjectAltName=DNS:localhost,IP:127.0.0.1\n"
                   "basicConstraints=CA:FALSE\n"
                   "keyUsage=digitalSignature,keyEncipherment\n"
                   "extendedKeyUsage=serverAuth\n");
    // -nodes leaves the keys unencrypted so that nginx can load them without a passphrase. Both
    // certificates are valid for 2 days.
    Run({kOpenssl, "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
         f("ca.key"), "-out", f("ca.pem"), "-days", "2", "-subj", "/CN=Nimbora Test CA"});
    Run({kOpenssl, "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
         f("server.key"), "-out", f("server.csr"), "-subj", "/CN=localhost"});
    Run({kOpenssl, "x509", "-req", "-in", f("server.csr"), "-CA", f("ca.pem"), "-CAkey", f("ca.key"), "-CAcreateserial",
         "-out", f("server.pem"), "-days", "2", "-extfile", f("server.ext")});
    // The line is written as "user:hash" with openssl's output unchanged, including its trailing
    // newline.
    const TProcessResult hash = RunProcess({kOpenssl, "passwd", "-apr1", FOptions.sAuthPassword});
    if (hash.exitCode != 0)
        throw std::runtime_error("openssl passwd failed: " + hash.err);
    WriteFileBytes(f("htpasswd"), FOptions.sAuthUser + ":" + hash.out);
}

void TNginxServer::WriteConfig() const
{
    const std::string root = WithTrailingSep(FDir.Path().string());
    const std::string data = FOptions.sDataDir.empty() ? root + "empty" : FOptions.sDataDir;
    // "TLSv1 " with its space, or exactly "TLSv1", matches plain TLS 1.0 but not "TLSv1.2
    // TLSv1.3", whose "TLSv1" is followed by a dot. SECLEVEL=0 lets OpenSSL accept the old
    // protocols.
    const bool bOldTls = FOptions.sTlsProtocols.find("TLSv1 ") != std::string::npos ||
                         FOptions.sTlsProtocols.find("TLSv1.1") != std::string::npos ||
                         FOptions.sTlsProtocols == "TLSv1";
    std::string c;
    // When started as root without this, nginx runs its worker as its default unprivileged user.
    if (RunningAsRoot())
        c += "user root;\n";
    // With daemon and master process off, the forked child is the server itself, so the SIGTERM
    // and waitpid on FPid reach it.
    c += "daemon off;\nmaster_process off;\nworker_processes 1;\n";
    c += "pid " + root + "nginx.pid;\n";
    c += "error_log " + root + "logs/error.log warn;\n";
    c += "events { worker_connections 64; }\n";
    c += "http {\n";
    c += "  types { text/html html htm; text/plain txt md; application/xml xml; application/zip zip;\n"
         "          application/vnd.openxmlformats-officedocument.spreadsheetml.sheet xlsx; }\n";
    c += "  default_type application/octet-stream;\n";
    c += "  log_format requests '$request';\n";
    c += "  access_log " + root + "logs/access.log requests;\n";
    // All temp paths point into FDir so nginx writes nothing outside it.
    for (const char* temp : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"})
        c += std::string("  ") + temp + "_temp_path " + root + "temp_" + temp + ";\n";
    c += "  server_tokens off;\n";
    c += "  server {\n";
    c += "    listen 127.0.0.1:" + std::to_string(FiPort) + ";\n";
    c += "    listen 127.0.0.1:" + std::to_string(FiTlsPort) + " ssl;\n";
    // A second loopback address the certificate does not name, for the host-name check.
    c += "    listen 127.0.0.2:" + std::to_string(FiTlsPort) + " ssl;\n";
    c += "    server_name localhost 127.0.0.1;\n";
    c += "    ssl_certificate " + root + "server.pem;\n";
    c += "    ssl_certificate_key " + root + "server.key;\n";
    c += "    ssl_protocols " + FOptions.sTlsProtocols + ";\n";
    if (bOldTls)
        c += "    ssl_ciphers DEFAULT:@SECLEVEL=0;\n";
    c += "    location / { return 404; }\n";
    c += FolderLocation("/data/", data, "      autoindex on;\n");
    c += FolderLocation("/auth/", data,
                        "      autoindex on;\n      auth_basic \"Nimbora\";\n      auth_basic_user_file " + root +
                            "htpasswd;\n");
    // limit_rate_after 0 applies the rate from the first byte.
    c += FolderLocation("/slow/", data,
                        "      autoindex on;\n      limit_rate " + std::to_string(FOptions.iSlowRate) +
                            ";\n      limit_rate_after 0;\n      sendfile off;\n");
    c += "    location /redirect/ { rewrite ^/redirect/(.*)$ /data/$1 permanent; }\n";
    // A folder that answers the reachability check but not the listing.
    c += "    location /failing/ {\n      if ($request_method = HEAD) { return 200; }\n      return 500;\n    }\n";
    if (!FOptions.sSearchDir.empty())
        c += "    location = /search {\n      root " + FOptions.sSearchDir +
             ";\n      default_type application/xml;\n      try_files /$arg_q.xml =404;\n    }\n";
    for (const auto& [prefix, dir] : FOptions.aliases)
        c += FolderLocation(prefix, dir, "      index index.html;\n      charset utf-8;\n");
    c += "  }\n}\n";
    WriteFileBytes(FDir.File("nginx.conf"), c);
}

bool TNginxServer::Start()
{
    const std::string root = WithTrailingSep(FDir.Path().string());
    // -p sets the prefix, and -e directs the early error log, written before the config is read,
    // into FDir too.
    const std::vector<std::string> argv = {
        kNginx, "-p", root, "-c", root + "nginx.conf", "-e", root + "logs/error.log"};
    // The pointers refer to argv's strings, which are built before the fork so that the child only
    // uses memory that is already prepared.
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // The parent's pid is taken before the fork. If the parent died before prctl took effect,
    // getppid no longer matches and the child exits.
    const pid_t parent = getpid();
    FPid = fork();
    if (FPid < 0) {
        FPid = -1;
        throw std::runtime_error("cannot start nginx");
    }
    if (FPid == 0) {
        // nginx ends with the test process, also when that one crashes or is killed, instead of
        // listening on as an orphan. Only async-signal-safe calls until exec.
        if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent)
            _exit(127);
        // stdin and stdout go to /dev/null, while stderr stays inherited.
        const int devNull = open("/dev/null", O_RDWR);
        if (devNull < 0 || dup2(devNull, STDIN_FILENO) < 0 || dup2(devNull, STDOUT_FILENO) < 0)
            _exit(127);
        // The extra descriptor is closed only when it is not stdin or stdout itself.
        if (devNull > STDOUT_FILENO)
            close(devNull);
        execve(kNginx, args.data(), environ);
        _exit(127);
    }
    // About 1000 × 10 ms of waiting. An early exit of nginx, for example on a taken port, returns
    // false so the constructor tries new ports.
    for (int i = 0; i < 1000; ++i) {
        int status = 0;
        if (waitpid(FPid, &status, WNOHANG) == FPid) {
            FPid = -1;
            return false;
        }
        if (PortAnswers(FiPort) && PortAnswers(FiTlsPort))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Timed out, so the running nginx is stopped before the next attempt.
    Stop();
    return false;
}

void TNginxServer::Stop()
{
    // FPid is -1 after a stop or a failed start, so a second call does nothing.
    if (FPid <= 0)
        return;
    kill(FPid, SIGTERM);
    int status = 0;
    waitpid(FPid, &status, 0);
    FPid = -1;
}

} // namespace nimbora::test

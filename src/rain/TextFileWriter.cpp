/*
 * Replaces a file by writing the bytes to a fresh file that mkstemp makes beside it and renaming
 * that onto the path. WriteAll loops over partial writes, and a failed write, close or rename
 * removes the temporary file and raises EFileError.
 */
#include "rain/TextFileWriter.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "frame/Errors.h"

namespace nimbora {

namespace {

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // A zero or negative count from write ends the loop as a failure, so it cannot spin on a
        // call that writes nothing.
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

void ReplaceTextFile(const std::string& path, const std::string& bytes) {
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) throw EFileError("Die Datei \"" + path + "\" kann nicht angelegt werden.");
    const bool written = WriteAll(fd, bytes);
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        throw EFileError("Die Datei \"" + path + "\" kann nicht geschrieben werden.");
    }
}

} // namespace nimbora

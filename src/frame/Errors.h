// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Exception classes of the system. The handler that catches one shows "Class.Method: message".
#include <stdexcept>
#include <string>

namespace nimbora {

// Base of every error the system raises itself.
class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A text that does not convert to the number or date-time that was asked for.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// A file that cannot be read or written, or an archive that is damaged.
class EFileError : public Exception {
public:
    using Exception::Exception;
};

// The cause of a failed system call in the user's words: "kein Speicherplatz" for ENOSPC, and so
// on for the errors a user can do something about; the C library's text for the rest.
std::string SystemErrorText(int err);

} // namespace nimbora

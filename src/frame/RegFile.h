// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The registry editor's export format, in which the per-user value store lives on disk:
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CURRENT_USER\Software\Vemo\Nimbora]
//   "AppInit"="12.12.2026 11:35:08"
//   "updater"=dword:00000001
//   "Factor"=hex:00,00,00,00,00,00,f8,3f
//   "oldlist"=hex(7):61,00,00,00,00,00
//   @="default value"
//
// Values of any other type are written as hex(<type>): and kept unchanged. Long hex values are
// continued on the next line after ",\" as the registry editor wraps them.
#include <string>
#include <string_view>

#include "Errors.h"
#include "RegTree.h"

namespace nimbora {

// A file that does not parse as a whole; the message names the line.
class ERegFileError : public Exception {
public:
    using Exception::Exception;
};

// Reads a file's bytes: UTF-16LE with byte-order mark, as the registry editor writes it, or
// UTF-8 with or without mark (bytes that are not UTF-8 read as Windows-1252); CR LF or LF line
// ends; ";" comment lines. In a string, "\\" and "\"" stand for "\" and """; any other "\"
// stands for itself. Deletions ("[-key]", "name"=-) have no place in a stored tree and, like
// every line that is not a header, section, value or comment, raise ERegFileError. An empty
// file is an empty tree.
TRegTree ParseRegFile(std::string_view bytes);

// The file's bytes: UTF-8 without byte-order mark, LF line ends, every stored key as a section
// followed by a blank line. A REG_SZ that holds a line break or is not a clean text is
// written as hex(1): so that it reads back byte for byte.
std::string FormatRegFile(const TRegTree& tree);

} // namespace nimbora

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Paths as UTF-8 texts with "/" as separator: their parts, the trailing separator, plain
// existence tests, and file names that are safe to create.
#include <filesystem>
#include <string>
#include <string_view>

namespace nimbora {

// A UTF-8 path text as a file-system path and back.
std::filesystem::path ToPath(const std::string& utf8);
std::string FromPath(const std::filesystem::path& p);

// The folder with a trailing separator; an empty text stays empty.
std::string WithTrailingSep(std::string dir);
// The directory part of a path, with its trailing separator ("" when there is none).
std::string ExtractFilePath(const std::string& path);
// The part behind the last separator.
std::string ExtractFileName(const std::string& path);
// The extension of the file name with its dot ("" when there is none).
std::string ExtractFileExt(const std::string& path);
// The file name without its (last) extension.
std::string FileBaseName(const std::string& path);

// Plain existence tests (mapped network drives are a Windows matter).
// Whether any directory entry stands at `path`: a file, a folder, a link that leads nowhere.
bool NameTaken(const std::string& path);
bool FileExistsReconnect(const std::string& path);
bool DirectoryExistsReconnect(const std::string& path);

// Whether the name (without extension) means a device on Windows ("CON", "com1", ...), without
// regard to case. Files named so cannot be opened there.
bool IsReservedDeviceName(std::string_view baseName);
// What stands at `path` when it is no plain file: "ist ein Verzeichnis", "ist eine benannte Pipe",
// "ist ein Gerät" or "ist keine gewöhnliche Datei"; empty for a file (also behind a link) and
// where nothing stands. A file written there would hang on a pipe, or replace a device or folder.
std::string NotAFileText(const std::string& path);
// The same for a folder that files are written into: empty for a folder and where nothing stands.
std::string NotAFolderText(const std::string& path);
// A name that can only name a file in the folder it is put into: not empty, not "." or "..",
// no "/" or "\". Names from a server or an ini file are used as local names only then.
bool IsPlainFileName(const std::string& name);
// A file name made from a free text (a site's name) that every common file system takes: the
// characters Windows forbids and control characters become "-", blanks and dots at the end go,
// a device name gets "_" behind it, and the name keeps at most 120 bytes (whole UTF-8
// characters). `fallback` when nothing is left.
std::string FileNameFromText(std::string_view text, std::string_view fallback);

} // namespace nimbora

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the program's folders and user files are: the executable, template, shared-files,
// temporary and data folders, and user files found in the template folder or beside the program.
// Paths are UTF-8; folder results end with the path separator.
#include <functional>
#include <memory>
#include <string>

#include "IniFile.h"

namespace nimbora {

// The folder of the running executable.
std::string ApplGetMainPath();
// Takes `dir` as the executable folder for the rest of the run (a test that needs a template
// folder of its own); an empty text goes back to the real folder.
void SetApplMainPath(const std::string& dir);
// The template folder beside the executable ("Template").
std::string ApplGetPatternPath();
// As ApplGetPatternPath; the host interface the flag asks first does not exist here.
std::string ApplGetPatternPath_s(bool askHost);
// The executable folder; `fromHost` is always false.
std::string GetConfigPath_s(bool& fromHost);
// The shared-files folder beside the executable ("Gemeinsame Dateien"), with a sub-folder when
// given, as a full path.
std::string GetPathGemeinsDateien(const std::string& subDir, bool useConfigPath);
// The user's temporary folder.
std::string GetTempDir();
// "../share/nimbora/" from the executable folder: where an installed program keeps the files
// it is shipped with (the template ini).
std::string ApplGetSharePath();
// The user's home folder ($HOME, else the password database's); empty when there is none.
std::string HomeDir();
// The user's own data folder: $XDG_DATA_HOME/nimbora/, else ~/.local/share/nimbora/.
std::string GetUserDataDir();
// The user's own settings folder: $XDG_CONFIG_HOME/nimbora/, else ~/.config/nimbora/; empty
// without a home folder.
std::string GetUserConfigDir();
// The user's own folder for files the program makes for the moment (the comparison file):
// $XDG_CACHE_HOME/nimbora/, else ~/.cache/nimbora/; empty without a home folder. Unlike the shared
// temporary folder, only this user writes there.
std::string GetUserCacheDir();
// The data folder of the program: the folder set by SetDataDir, else the template folder when
// it exists (a portable installation), else GetUserDataDir (created). The dataset files, the
// tile workbook, the parameter archive and the program's ini file live there.
std::string GetDataDir();
// Makes `dir` the data folder for the rest of the run (the command-line tool's --data-dir).
void SetDataDir(const std::string& dir);

bool IsInPatternPath(const std::string& path);
// `dir` moved from the executable folder into the template folder (other folders stay); with
// `create` the folder is made, raising when that fails.
std::string Set_PatternPath(const std::string& dir, bool create);
std::string BuildUserFileName(const std::string& ext, const std::string& dir, const std::string& name);
bool Exist_UserFile(const std::string& dir, const std::string& name, const std::string& ext);

// Asked when a user file is older than required: (path, version found) -> use it anyway.
using TOnOldVersion = std::function<bool(const std::string& path, int version)>;
// Whether the user file at `path` has at least `minVersion` (the "(-Version-)" section); an ini
// that cannot be read raises.
bool Is_VersOK(const std::string& path, int minVersion, const TOnOldVersion& onOld);
// The user file `name` + `ext`, first in the template folder (when its version will do), then in
// `dir`; empty when neither exists, raising then with reportMissing.
void Get_ExistUserFile(std::string& path, const std::string& dir, const std::string& name, const std::string& ext,
                       bool reportMissing, int minVersion, const TOnOldVersion& onOld);
// That file opened as an ini, or null. With `psTemplateNotice` given, a file read from the
// template folder is told there ("Datei (...) wird aus Vorlageverzeichnis gelesen!"), once until
// another file is.
std::unique_ptr<TVemoMemIniFile> Create_ExistMemIniFile(const std::string& dir, const std::string& name,
                                                        const std::string& ext, bool reportMissing, int minVersion,
                                                        const TOnOldVersion& onOld, std::string* psTemplateNotice);

// The running executable's path.
std::string ApplExeName();

} // namespace nimbora

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the program keeps its data and reads its settings: the data folder, the ini file in it
// and the template ini the program is shipped with. The program and nimbora-cli share them.
#include <string>

namespace nimbora {

// The ini file's name (both programs share it), and the suffix of its template.
inline constexpr const char* kIniName = "nimbora.ini";
inline constexpr const char* kIniTemplateSuffix = ".default";

// The data folder with a trailing separator: `sOverride` (made absolute and created) when given,
// else the program's data folder (GetDataDir: the template folder beside the executable of a
// portable installation, else the user's data folder). With an override the data folder of the
// process (GetDataDir, used by the parameter check) becomes that folder too.
std::string ChooseDataDir(const std::string& sOverride);

// The template ini: beside the executable, else in ../share/nimbora/ of an installed program.
// The first candidate when neither exists.
std::string IniTemplatePath();

// The ini to read: `sIni` when it exists, else the template (a first run reads the template and
// saves to `sIni`).
std::string GetIniToRead(const std::string& sIni);

} // namespace nimbora

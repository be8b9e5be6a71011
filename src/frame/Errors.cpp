// SPDX-License-Identifier: GPL-3.0-or-later
#include "Errors.h"

#include <cerrno>
#include <cstring>

namespace nimbora {

// Known errno values get a German text, with EACCES and EPERM sharing one. EDQUOT appears only
// where the platform defines it. Every other value falls through to strerror, whose wording
// depends on the C library.
std::string SystemErrorText(int err)
{
    switch (err) {
    case ENOSPC: return "kein Speicherplatz";
#ifdef EDQUOT
    case EDQUOT: return "Speicherkontingent erschöpft";
#endif
    case EACCES:
    case EPERM: return "keine Berechtigung";
    case EROFS: return "schreibgeschütztes Dateisystem";
    case ENOENT: return "Datei oder Verzeichnis nicht vorhanden";
    case ENOTDIR: return "ein Teil des Pfades ist kein Verzeichnis";
    case EISDIR: return "ist ein Verzeichnis";
    case EEXIST: return "existiert bereits";
    case ENAMETOOLONG: return "Name zu lang";
    case ELOOP: return "zu viele symbolische Verknüpfungen";
    case EBUSY:
    case ETXTBSY: return "wird gerade benutzt";
    case EMFILE:
    case ENFILE: return "zu viele offene Dateien";
    case EFBIG: return "Datei zu groß";
    case EIO: return "Ein-/Ausgabefehler des Datenträgers";
    case EXDEV: return "liegt auf einem anderen Dateisystem";
    default: return std::strerror(err);
    }
}

} // namespace nimbora

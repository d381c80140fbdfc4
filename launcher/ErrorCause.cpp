// The one table from system error numbers to the causes the launcher shows.
#include "ErrorCause.h"

#include <cerrno>
#include <cstring>

namespace {

struct Cause {
    int error;
    const char* text;
};

// The errors that writing data/player.dat and starting data/MOX.exe meet in practice. A
// write beyond the file-size limit counts as a full disk, as the player can mend it alike.
const Cause kCauses[] = {
    {ENOENT, "Datei oder Ordner nicht gefunden"},
    {ENOTDIR, "ein Teil des Pfads ist kein Ordner"},
    {EISDIR, "an ihrer Stelle steht ein Ordner"},
    {EACCES, "keine Berechtigung"},
    {EPERM, "keine Berechtigung"},
    {EROFS, "der Datentr\xE4ger ist schreibgesch\xFCtzt"},
    {ENOSPC, "kein Platz mehr auf dem Datentr\xE4ger"},
    {EDQUOT, "kein Platz mehr auf dem Datentr\xE4ger"},
    {EFBIG, "kein Platz mehr auf dem Datentr\xE4ger"},
    {EEXIST, "die Datei gibt es schon"},
    {ELOOP, "zu viele Verkn\xFCpfungen im Pfad"},
    {ENAMETOOLONG, "der Pfad ist zu lang"},
    {ENOEXEC, "kein g\xFCltiges Programm"},
    {ETXTBSY, "die Datei wird gerade geschrieben"},
    {ENOMEM, "zu wenig Speicher"},
    {EAGAIN, "zu wenig Speicher"},
    {EIO, "Ein-/Ausgabefehler"},
    {EMFILE, "zu viele offene Dateien"},
    {ENFILE, "zu viele offene Dateien"},
};

}  // namespace

std::string ErrorCause(int error)
{
    for (const Cause& cause : kCauses)
        if (cause.error == error)
            return cause.text;
    return "Systemfehler " + std::to_string(error) + " (" + std::strerror(error) + ")";
}

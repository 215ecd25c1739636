#pragma once

// The calendar file of an event: its name, made from the event's title (another member's
// text), and where it is written. The name keeps only letters, digits, spaces, "-" and "_",
// so no title can name another folder, climb out of the target folder or name a device; the
// file is written only when its resolved path stays in the target folder.

#include <QByteArray>
#include <QString>

#include <optional>

class QWidget;

namespace tolvan {

class Clock;
class Evento;

struct ArchivoDeCalendario {
    static constexpr int kLargoMaximo = 60;

    // The file name for the event's title: every character other than a letter, a digit, a
    // space, "-" or "_" becomes a space; runs of white space become one space, trimmed; at
    // most 60 characters (trimmed again); "evento" when nothing is left; a reserved device
    // name ("CON", "NUL", "COM1", …) gets "evento-" in front; ".ics" appended.
    static QString nombreDeArchivoIcs(const QString& titulo);
    // The file's path in `carpeta`, joined with QDir; nothing when the resolved path (an
    // existing link followed) would not be a direct child of the folder.
    static std::optional<QString> rutaEn(const QString& carpeta, const QString& titulo);
    // Writes the bytes to that path, replacing an earlier file of the same name, and flushes
    // them; the path written, or nothing on any failure.
    static std::optional<QString> escribir(const QString& carpeta, const QString& titulo, const QByteArray& bytes);
};

// Writes the event as an iCalendar file (UTF-8, `uid` as its identifier) into the program's
// private folder for event files and asks the system to open it with its calendar. Any
// failure shows the toast "No se pudo abrir el calendario"; false then.
bool agregarEventoAlCalendario(QWidget* context, const Evento& evento, const QString& uid, const Clock& reloj);

}  // namespace tolvan

#pragma once

// File names that reach the disk: the Windows-safe form of a name, the name proposed for a
// saved media file, a free name in a folder and the per-address folder of opened files.
// Every path made here stays inside the folder it was made for.

#include <QDateTime>
#include <QString>

#include <optional>

namespace tolvan {

// The Windows-safe form of a file name: no control characters, no bidirectional controls
// (which would show "…fdp.exe" as "…exe.pdf"), no < > : " / \ | ? *, no dots or blanks at
// the end (also after a cut), no reserved device name, at most 120 code points (the
// extension kept). Never empty, "." or "..": those give "archivo".
QString nombreSeguro(const QString& nombre);

// The proposed name for saving a message's file: the message text when it is a file name
// (always for "file"), else "Tolvan <kind> <date time><ext>".
QString nombreParaGuardar(const QString& url, const QString& tipo, const QString& texto = {},
                          const QDateTime& ahora = QDateTime::currentDateTime());

// The first path in the folder for the name that does not exist yet: "informe.pdf", then
// "informe (1).pdf", "informe (2).pdf"… The name first passes through nombreSeguro.
QString rutaLibre(const QString& carpeta, const QString& nombre);

// The folder of an address in the opened-files area: its last piece between slashes,
// backslashes, "?" and "#", with other characters than letters, digits, ".", "_" and "-"
// made "_" and leading dots removed; "archivo" when nothing is left.
QString carpetaDeClave(const QString& clave);

// folder + "/" + name when the resolved path lies directly inside the folder; none for
// names that would leave it (separators, "..", an absolute path, a link out of it).
std::optional<QString> rutaDentroDe(const QString& carpeta, const QString& nombre);

}  // namespace tolvan

#pragma once

// How a file is treated, decided from its name alone (and, for videos, its MIME type).

#include <QString>

namespace tolvan {

enum class ClaseDeArchivo { pdf, imagen, video, audio, documento, hoja, presentacion, texto, comprimido, codigo, otro };

// The extension in lower case without the dot; empty when the trimmed name has no dot, or
// the dot is its first or last character.
QString extensionDeArchivo(const QString& nombre);
bool esFotoVisible(const QString& nombre);
bool esAudioReproducible(const QString& nombre);
bool esPdf(const QString& nombre);
ClaseDeArchivo claseDeArchivo(const QString& nombre);
// "Word", "Excel", "PowerPoint", "JPG", the extension in upper case, or empty.
QString rotuloDeTipo(const QString& nombre);
// The line under a document's name: the type label and the detail joined by " · ".
QString detalleDeArchivo(const QString& nombre, const QString& detalle = {});
// A video by its MIME type ("video/…") or its extension; a leading dot counts here.
bool esVideoPorNombre(const QString& nombre, const QString& tipo = {});
// Programs, scripts and launchers that the system would run rather than show: they are
// never handed to the system opener without the user's say.
bool esEjecutableOGuion(const QString& nombre);

}  // namespace tolvan

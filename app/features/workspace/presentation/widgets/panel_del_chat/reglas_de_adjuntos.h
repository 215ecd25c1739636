#pragma once

// The rules of the attachment flows and the drop zone that need no screen: how a picked
// file is routed, its size label, the name a picked item is sent under, and the texts of the
// drop zone.

#include <QString>

#include <cstdint>
#include <optional>

namespace tolvan {

// Where a picked file goes: the send-video composer, the send-image composer, or straight
// out as a plain file.
enum class RutaDeArchivo { video, imagen, archivo };

// A video name with a path goes to the video composer (a video without one is read and sent
// as a file); "png", "jpg", "jpeg", "webp" and "gif" (any case) to the image composer.
RutaDeArchivo rutaDeArchivoElegido(const QString& nombre, bool tieneRuta);

// Kilobytes = bytes / 1024: above 1024 of them megabytes with one decimal and " MB", else
// kilobytes with one decimal and " KB" (2,621,440 → "2.5 MB", 300 → "0.3 KB").
QString etiquetaDeTamano(int64_t bytes);

// The name a picked item is sent under: the file name alone, never the folders of its path
// (neither "/" nor "\" separated).
QString nombreDeArchivoElegido(const QString& ruta);

// What the drop zone's frame says: the title and hint for an open chat's name, or for none.
struct TextosDeLaZona {
    QString titulo;
    QString pista;
};
TextosDeLaZona textosDeLaZona(const std::optional<QString>& nombreDelChat);

// The name the drop zone shows for an open chat: its name, "este chat" when it has none;
// nothing when no chat is open or there are no chats.
std::optional<QString> nombreParaLaZona(bool chatAbierto, const QString& nombre);

}  // namespace tolvan

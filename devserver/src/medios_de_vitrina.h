#pragma once

// The media files of the showcase workspace, drawn here (nothing is downloaded): PNG
// avatars and photos, an animated sticker, WAV tones, and where they are stored.

#include <QByteArray>
#include <QString>

#include <string>

namespace tolvan::devserver {
class ServerContext;
}

namespace tolvan::devserver::vitrina {

// A round avatar: a diagonal gradient of two colours with a lighter ring of circles.
QByteArray avatar(int semilla);
// A landscape-like photo: sky, sun, hills.
QByteArray foto(int semilla, int ancho, int alto);
// An animated sticker: a round face that bounces and blinks, on a transparent ground, 14
// frames of 80 ms, looping.
QByteArray stickerAnimado();
// A mono 16-bit WAV of a soft tone that fades in and out.
QByteArray tono(double segundos, double hz);
// Stores the bytes among the uploads under `nombre` with their content type; gives their
// address ("/uploads/<nombre>").
std::string guardar(ServerContext& ctx, const QString& nombre, const QByteArray& bytes, const QByteArray& tipo);

}  // namespace tolvan::devserver::vitrina

#pragma once

// Lays out and paints one row of the chat feed: the day separator and unread divider above
// it, and the message's shell (bubble, sticker, deleted shell, notice, notice block or
// fallback bubble) with its parts stacked by ColumnaDeBurbuja and its text and footer by
// TextoConHora. A row is laid out once per message revision and width; the result holds
// the text layouts and the paint steps, so painting it again lays nothing out.

#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/feed/cache_de_formato.h"
#include "features/workspace/presentation/widgets/partes_de_burbuja/parte_de_fila.h"
#include "features/workspace/presentation/widgets/feed/reglas_del_feed.h"

#include <QHash>
#include <QFont>
#include <QRectF>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QPainter;

namespace tolvan {

class AnimacionesDelFeed;
class FotosDelFeed;
class NotasDelFeed;

// The tap zone's action of a bubble photo (its data: the message id).
inline constexpr const char* kAccionAbrirFoto = "abrir-foto";
// The tap zone of a video tile that has its address (its data: the message id).
inline constexpr const char* kAccionAbrirVideo = "abrir-video";
// The tap zone of a sticker with its address: its sheet (its data: the message id).
inline constexpr const char* kAccionAbrirSticker = "abrir-sticker";
// The tap zones of the send-status pieces (their data: the message id): the upload ring
// cuts the upload; the retry circle, the notice's "Reintentar" and the side button retry or
// explain; "Quitar" discards the message; the reason line opens the failure's detail.
inline constexpr const char* kAccionCancelarEnvio = "cancelar-envio";
inline constexpr const char* kAccionReintentarEnvio = "reintentar-envio";
inline constexpr const char* kAccionQuitarEnvio = "quitar-envio";
inline constexpr const char* kAccionDetalleDelFallo = "motivo-del-fallo";
// A line of the trail of tasks made from a message, under its bubble (its data: the task id).
inline constexpr const char* kAccionAbrirTareaCreada = "abrir-tarea-creada";
class Clock;

struct ContextoDeFila {
    TolvanColors colores;
    QFont base;
    QStringList nombresDeMiembros;
    bool esGrupo = false;
    int noLeidos = 0;
    double anchoDePantalla = 1280;
    CacheDeFormato* formato = nullptr;
    // Long texts the user unfolded; the set only grows.
    const QSet<QString>* abiertos = nullptr;
    // The bubbles' photos (none: the boxes stay empty) and the screen's pixel ratio.
    FotosDelFeed* fotos = nullptr;
    double proporcionDePixeles = 1;
    // Where a part still moving when it paints (a photo fading in, a sticker's frames) asks
    // for its next frame; none: it shows where it is.
    AnimacionesDelFeed* animaciones = nullptr;
    // What closes polls and ends events; the system clock when none.
    const Clock* reloj = nullptr;
    // What the voice notes show of playback and drags, read when they paint.
    const NotasDelFeed* notas = nullptr;
    // The photos beside voice notes: the members' by user id (absolute addresses), and mine.
    QHash<QString, QString> fotosDeMiembros;
    std::optional<QString> miFoto;
};

struct DisposicionDeFila {
    double alto = 0;
    // Paint steps in row coordinates (row top-left at 0,0).
    std::vector<std::function<void(QPainter&)>> pasos;
    // Where "Leer más" sits, when the text is folded.
    QRectF leerMas;
    // The reply quote and the id of the message it quotes (empty: not tappable).
    QRectF cita;
    QString idCitado;
    // Where a tap on the bubble's content asks for something, in row coordinates.
    std::vector<ZonaDeToque> zonas;
    // The bubble's (or sticker's) box, and the top of the band under the separators.
    QRectF burbuja;
    double arribaDeBanda = 0;
    // Whether the mouse's hover actions (react and options buttons) go with the bubble: not
    // for notices, deleted messages and fallback bubbles.
    bool conAccionesConMouse = false;
};

// A frame of something inside a rounded box (a voice note's waveform, the typing dots)
// repaints a small part of it: when the painter's clip lies where the box is a plain
// rectangle (clear of its corners' radius and of a border `borde` wide), that part is filled
// with `fondo` and the answer is true; else nothing is painted and the caller draws the
// whole outline.
bool rellenarDentroDeCaja(QPainter& p, const QRectF& caja, double radio, double borde, const QColor& fondo);
// Whether `zona` lies where that box is a plain rectangle: clear of its corners' radius, of a
// border `borde` wide and of the pixel where antialiasing blends its edge.
bool dentroDeCaja(const QRectF& zona, const QRectF& caja, double radio, double borde);

class PintorDeFila {
public:
    // The layout of the message at `p` of `mensajes` under its row decision, at `ancho`.
    static std::shared_ptr<const DisposicionDeFila> disponer(const std::vector<MensajeDelFeed>& mensajes, int p,
                                                             const ReglasDelFeed::Fila& fila, double ancho,
                                                             const ContextoDeFila& ctx);
};

}  // namespace tolvan

#pragma once

// The message bubble's rules: which shell and which parts a message gets, how wide the bubble
// may be, its corners and the room it leaves for reactions. Pure functions of the message and
// the width offered, read by the feed's layout and painting.

#include "features/workspace/domain/models/message.h"

#include <QSizeF>
#include <QString>

#include <optional>

namespace tolvan {

class ChatMessageBubble {
public:
    // Width the side retry button takes from the bubble (button 44 + gap 4).
    static constexpr double kAnchoBotonAlCostado = 48;
    // Inner space of the bubble on the left and right, taken off the width of cards.
    static constexpr double kRellenoHorizontal = 12;
    static constexpr double kRellenoVertical = 6;
    static constexpr double kRadio = 18;
    static constexpr double kRadioDeInicio = 6;
    static constexpr double kLadoDeSticker = 90;
    static constexpr double kAnchoDeImagen = 330;
    static constexpr double kAltoDeImagen = 400;

    // Whether a media address (and local bytes) shows as a picture rather than a file card.
    static bool pareceImagen(const std::optional<QString>& url, bool conBytes);
    // More than 1000 UTF-16 code units, or 20 line breaks or more.
    static bool esTextoLargo(const QString& text);
    // Room the feed adds above a bubble that shows reactions under it.
    static double holguraInferior(const Message& m);

    // The bubble's maximum width for the row's incoming maximum width (`maxEntrante`, infinite
    // or not a number when unbounded, then `anchoDePantalla` counts). With the side button
    // and a bounded width the button's 48 px come off first.
    static double anchoMaximo(double maxEntrante, double anchoDePantalla, bool conBotonAlCostado);
    // The side retry button is placed only when the incoming width is bounded.
    static bool ponerBotonAlCostado(double maxEntrante, bool conBotonAlCostado);

    struct Esquinas {
        double arribaIzquierda = kRadio;
        double arribaDerecha = kRadio;
        double abajoDerecha = kRadio;
        double abajoIzquierda = kRadio;
        bool operator==(const Esquinas&) const = default;
    };
    // 18 everywhere; the top corner on the sender's side is 6 on a run's first message.
    static Esquinas esquinas(bool propio, bool primeraDeTanda);

    // A sticker's square side: 90, or the whole budget when that is narrower.
    static double ladoDeSticker(double anchoMaximo);
    // Width of a poll, event (tope 300), contact or location card (tope 280).
    static double anchoDeTarjeta(double anchoMaximo, double tope);
    // The box of a picture: the full available width up to 330, its height that width over
    // the picture's ratio (width ÷ height) cut at 400; a square while no ratio is known.
    static QSizeF cajaDeImagen(double disponible, std::optional<double> proporcion);
    // The ratio a message's known size gives, or none.
    static std::optional<double> proporcionDe(const Message& m);

    // What a message shows, worked out from the message alone.
    struct Banderas {
        bool propio = false;
        bool pareceImagen = false;
        bool tarea = false;
        // A card kind with the record its card is drawn from.
        bool conTarjeta = false;
        bool esTextoPlano = false;
        bool sinContenido = false;
        bool conEnlace = false;
        bool horaAlLado = false;
        // Own media or card message that failed to go out.
        bool noSalio = false;
        bool puedeReintentar = true;
        bool conBotonAlCostado = false;
        // Failure code "cancelado".
        bool cancelado = false;
    };
    static Banderas banderasDe(const Message& m);

    enum class Cascara { aviso, eliminado, sticker, burbuja };
    static Cascara cascaraDe(const Message& m);
};

}  // namespace tolvan

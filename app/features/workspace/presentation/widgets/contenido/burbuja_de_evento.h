#pragma once

// The event inside its message bubble, as one part of the bubble's column: the card (a
// calendar badge, the name, the date with its state, the faces and the count of who is
// going), the footer, and under a divider the one control the event's state asks for: the
// answers "Voy" / "No voy" / "Tal vez", "Editar evento" for its creator, or "Agregar a mi
// calendario". The card, the answers and the buttons are tap zones.

#include "features/workspace/domain/models/evento.h"
#include "features/workspace/presentation/widgets/contenido/reglas_de_evento.h"
#include "features/workspace/presentation/widgets/partes_de_burbuja/parte_de_fila.h"

#include "core/ui/theme/tolvan_colors.h"

#include <QFont>
#include <QPainter>

#include <array>
#include <optional>

namespace tolvan {

class Clock;

struct BurbujaDeEvento {
    static constexpr double kAnchoMaximo = 300;
    // The tap zones' actions; an answer's datum is its wire value ("yes", "no", "maybe").
    static QString accionVerAsistencia() { return QStringLiteral("ver-asistencia"); }
    static QString accionResponder() { return QStringLiteral("responder"); }
    static QString accionEditar() { return QStringLiteral("editar-evento"); }
    static QString accionAgregarAlCalendario() { return QStringLiteral("agregar-calendario"); }

    struct Entrada {
        const Evento& evento;
        bool esMio = false;
        // The message's status is neither "pending" nor "failed".
        bool enviado = false;
        double ancho = kAnchoMaximo;
        const TolvanColors& colores;
        QFont base;
        const Clock& reloj;
    };
    static Parte parte(const Entrada& e, const Parte& pie);
};

// The answers row of the bubble and the attendance sheet, painted into `r`: three buttons of
// equal width with dividers between them; the chosen one tinted with a tick. `activa`: taps
// answer (else the labels are grey unless chosen). Returns each answer's rectangle.
struct FilaDeRespuestas {
    static constexpr double kAlto = 48;
    static std::array<QRectF, 3> rects(const QRectF& r);
    static void pintar(QPainter& p, const QRectF& r, std::optional<RespuestaDeAsistencia> mia, bool activa,
                       const QColor& colorDeFondo, const TolvanColors& c, const QFont& base);
    // One answer's button in its cell (2 px around it).
    static void pintarBoton(QPainter& p, const QRectF& celda, RespuestaDeAsistencia respuesta, bool elegida,
                            bool activa, const QColor& colorDeFondo, const TolvanColors& c, const QFont& base);
    static constexpr RespuestaDeAsistencia kRespuestas[3] = {RespuestaDeAsistencia::voy, RespuestaDeAsistencia::noVoy,
                                                             RespuestaDeAsistencia::talVez};
};

}  // namespace tolvan

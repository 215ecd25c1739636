#pragma once

// The pieces PintorDeFila builds a row from: fonts and colours at a size, plain text laid out
// once, the bubble's outline, its footer and text, the sticker's picture and the quote of the
// answered message. Only the row painter's sources include this.

#include "features/workspace/domain/models/cita_de_mensaje.h"
#include "features/workspace/domain/models/message.h"
#include "features/workspace/presentation/widgets/feed/chat_message_bubble.h"
#include "features/workspace/presentation/widgets/partes_de_burbuja/parte_de_fila.h"
#include "features/workspace/presentation/widgets/feed/pintor_de_fila.h"

#include <QColor>
#include <QFont>
#include <QPen>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>

class QPainter;
class QTextLayout;

namespace tolvan::piezas_de_fila {

QFont conTamano(QFont f, double px, int peso = 400, bool cursiva = false);

// Whether the box (painter coordinates) reaches what is being painted: the feed clips its
// painter to the area it repaints, so a frame of a sticker leaves the rest of its row alone.
bool alcanzaLoPintado(const QPainter& p, const QRectF& caja);

QColor conAlfa(QColor c, double a);

struct TextoDispuesto {
    std::shared_ptr<QTextLayout> layout;
    QSizeF tamano;
    double finUltimo = 0;
    bool cortado = false;
};

// A text without formats of its own, its emoji in colour, laid out within `maxAncho`; with
// `maxLineas` > 0 only that many lines are made (the rest is folded).
TextoDispuesto disponerPlano(const QString& texto, const QFont& fuente, double maxAncho, int maxLineas = 0);

void cajaRedondeada(QPainter& p, const QRectF& r, ChatMessageBubble::Esquinas e, const QColor& fondo,
                    const QPen& borde = Qt::NoPen);

// The footer: the task's place (or its label), "editado", star, time and, for own messages,
// the status tick. A deleted message's shell has the time alone (`soloLaHora`).
Parte pie(const Message& m, const ChatMessageBubble::Banderas& b, const ContextoDeFila& ctx, bool soloLaHora = false);

// The message text (or caption), folded at 20 lines behind "Leer más" when long, with the
// footer beside its last line or under it (TextoConHora) when `conPie`.
Parte textoDelMensaje(const Message& m, const QString& texto, double maxAncho, const std::optional<Parte>& conPie,
                      const ContextoDeFila& ctx, QRectF* leerMas);

// The sticker's picture fitted in its square.
Parte imagenDeSticker(const Message& m, double lado, const ContextoDeFila& ctx);

// The quote of the answered message: accent bar, sender and a two-line summary.
Parte cita(const ResumenCitado& r, double maxAncho, const ContextoDeFila& ctx);

}  // namespace tolvan::piezas_de_fila

#pragma once

// The parts of a bubble that its message's kind decides: the photo, the video tile, the voice
// note, the document card, and the cards drawn from a record (poll, contact, event,
// location). One factory per MessageType, in MessageType's order, so that a new kind adds its
// row and its card here and the bubble stacks whatever the factory gives.

#include "features/workspace/domain/models/message.h"
#include "features/workspace/presentation/widgets/feed/chat_message_bubble.h"
#include "features/workspace/presentation/widgets/partes_de_burbuja/parte_de_fila.h"
#include "features/workspace/presentation/widgets/feed/ranura_de_envio.h"

#include <QColor>

#include <optional>
#include <vector>

class QPainter;

namespace tolvan {

struct ContextoDeFila;

// What a kind's factory builds its parts from.
struct EntradaDePartes {
    const Message& m;
    const ChatMessageBubble::Banderas& b;
    // The bubble's maximum width.
    double anchoMaximo;
    const ContextoDeFila& ctx;
    // The bubble's footer, for the parts that carry it inside.
    const Parte& pie;
    // An own upload still running.
    bool subiendo;
    // The media slot: the upload ring while it uploads, the retry circle once it failed and a
    // retry is offered (64 px); none otherwise.
    std::optional<RanuraDeEnvio> ranura;
};

struct FabricaDePartes {
    MessageType tipo;
    // Appends the kind's parts, in the order the bubble stacks them (none for a text).
    void (*agregar)(const EntradaDePartes& e, std::vector<Parte>& partes);
    // Whether those parts carry the bubble's footer inside, so that the bubble closes with none.
    bool (*llevaElPie)(const Message& m, const ChatMessageBubble::Banderas& b);
};

const FabricaDePartes& fabricaDePartes(MessageType tipo);

// A broken picture centred in the box: a frame with a mountain and a crossed corner.
void pintarImagenRotaDeBurbuja(QPainter& p, const QRectF& caja, const QColor& tinta);

}  // namespace tolvan

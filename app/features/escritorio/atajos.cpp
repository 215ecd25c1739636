/*
 * Translates key events into shortcuts in two steps: teclaDe() reduces a Qt event to a plain
 * TeclaPulsada, and the four-argument atajoDe() decides from that and the modifiers alone, so it
 * can be used without a Qt event. chatVecino() and listaDeAtajos() are independent helpers for
 * moving between chats and for the help. The only state is the help table, built once.
 */
#include "features/escritorio/atajos.h"

#include <QKeyEvent>

namespace tolvan {

std::optional<ResultadoDeAtajo> atajoDe(const TeclaPulsada& evento, bool alt, bool shift, bool control) {
    using Tipo = TeclaPulsada::Tipo;
    // Alt rules a shortcut out even with Control held, which also excludes AltGr where the
    // platform reports it as Ctrl + Alt.
    if (evento.tipo == Tipo::arriba || !control || alt) return std::nullopt;
    // These keys are matched before the repetition test, so holding them keeps moving through the
    // chats. The shortcuts further down act once per press.
    switch (evento.tecla) {
        case Qt::Key_Tab:
            return shift ? Atajo::chatAnterior : Atajo::chatSiguiente;
        case Qt::Key_PageDown:
            return Atajo::chatSiguiente;
        case Qt::Key_PageUp:
            return Atajo::chatAnterior;
        default:
            break;
    }
    if (evento.tipo == Tipo::repeticion) return std::nullopt;
    // With Shift held only M is accepted, so Ctrl + Shift + N does not open a new chat.
    if (shift) {
        if (evento.tecla == Qt::Key_M) return Atajo::silenciar;
        return std::nullopt;
    }
    switch (evento.tecla) {
        case Qt::Key_N:
            return Atajo::nuevoChat;
        case Qt::Key_F:
            return Atajo::buscarChat;
        case Qt::Key_Slash:
            return Atajo::verAtajos;
        case Qt::Key_K:
            return Atajo::cambiarTablero;
        default:
            break;
    }
    if (evento.tecla >= Qt::Key_1 && evento.tecla <= Qt::Key_9 && !evento.delTecladoNumerico) {
        // Qt's digit keys are consecutive, so Key_3 - Key_0 gives 3. Key_0 lies outside the range
        // and opens nothing.
        return AtajoAChat{evento.tecla - Qt::Key_0};
    }
    return std::nullopt;
}

TeclaPulsada teclaDe(const QKeyEvent& evento) {
    TeclaPulsada tecla;
    if (evento.type() == QEvent::KeyRelease) {
        tecla.tipo = TeclaPulsada::Tipo::arriba;
    } else {
        tecla.tipo = evento.isAutoRepeat() ? TeclaPulsada::Tipo::repeticion : TeclaPulsada::Tipo::abajo;
    }
    // Qt reports Shift + Tab as its own key; for the shortcuts it is Tab with Shift held.
    tecla.tecla = evento.key() == Qt::Key_Backtab ? int(Qt::Key_Tab) : evento.key();
    tecla.delTecladoNumerico = evento.modifiers().testFlag(Qt::KeypadModifier);
    return tecla;
}

std::optional<ResultadoDeAtajo> atajoDe(const QKeyEvent& evento) {
    const Qt::KeyboardModifiers mods = evento.modifiers();
    return atajoDe(teclaDe(evento), mods.testFlag(Qt::AltModifier), mods.testFlag(Qt::ShiftModifier),
                   mods.testFlag(Qt::ControlModifier));
}

std::optional<QString> chatVecino(const QStringList& ids, const std::optional<QString>& actual, int step) {
    if (ids.isEmpty()) return std::nullopt;
    // No current chat and a current chat missing from the list both end as -1.
    const qsizetype indice = actual ? ids.indexOf(*actual) : -1;
    if (indice < 0) return step < 1 ? ids.last() : ids.first();
    const qsizetype n = ids.size();
    // In C++ the remainder of a negative number is negative, hence the added n: with 5 chats,
    // index 0 and step -1 give (-1 + 5) % 5 = 4, and index 4 with step 1 gives 0.
    const qsizetype siguiente = ((indice + step) % n + n) % n;
    return ids.at(siguiente);
}

// The rows are plain text, not derived from atajoDe(), so a change to a shortcut must be made in
// both places. Esc and the Enter rows describe keys that atajoDe() does not recognise.
const std::vector<std::pair<QString, QString>>& listaDeAtajos() {
    static const std::vector<std::pair<QString, QString>> filas = [] {
        const QString ctrl = QString::fromLatin1(teclaPrincipal);
        return std::vector<std::pair<QString, QString>>{
            {ctrl + QStringLiteral(" + N"), QStringLiteral("Nuevo chat")},
            {ctrl + QStringLiteral(" + F"), QStringLiteral("Buscar un chat")},
            {ctrl + QStringLiteral(" + Tab"), QStringLiteral("Chat siguiente")},
            {ctrl + QStringLiteral(" + Shift + Tab"), QStringLiteral("Chat anterior")},
            {ctrl + QStringLiteral(" + 1 … 9"), QStringLiteral("Abrir el chat en esa posición")},
            {ctrl + QStringLiteral(" + Shift + M"), QStringLiteral("Silenciar o reactivar el chat abierto")},
            {ctrl + QStringLiteral(" + K"), QStringLiteral("Cambiar de tablero")},
            {QStringLiteral("Esc"), QStringLiteral("Cerrar lo que esté abierto")},
            {QStringLiteral("Enter"), QStringLiteral("Enviar el mensaje")},
            {QStringLiteral("Shift + Enter"), QStringLiteral("Salto de línea")},
            {ctrl + QStringLiteral(" + /"), QStringLiteral("Ver estos atajos")},
        };
    }();
    return filas;
}

}  // namespace tolvan

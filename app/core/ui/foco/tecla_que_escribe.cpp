/*
 * Judges a key press by its text's first character and its modifiers; Shift is not tested, so
 * capitals pass.
 */
#include "core/ui/foco/tecla_que_escribe.h"

#include <QKeyEvent>

namespace tolvan {

QString textoQueEscribe(const QKeyEvent& tecla) {
    const QString texto = tecla.text();
    if (texto.isEmpty() || !texto.at(0).isPrint() || texto.at(0).isSpace()) return {};
    if (tecla.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return {};
    return texto;
}

}  // namespace tolvan

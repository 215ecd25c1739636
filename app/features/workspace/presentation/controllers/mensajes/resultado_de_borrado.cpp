/*
 * Turns the counts of a bulk delete into one text, where a lone selected message gets the bare
 * reason instead of counts.
 */
#include "features/workspace/presentation/controllers/mensajes/resultado_de_borrado.h"

namespace tolvan {

std::optional<QString> ResultadoDeBorrado::aviso() const {
    if (fallidos <= 0) return std::nullopt;
    if (seleccionados == 1) return motivo.value_or(QStringLiteral("No se pudo eliminar el mensaje"));
    QString texto =
        fallidos == 1
            ? QStringLiteral("No se pudo eliminar 1 de los %1 mensajes").arg(seleccionados)
            : QStringLiteral("No se pudieron eliminar %1 de los %2 mensajes").arg(fallidos).arg(seleccionados);
    // With 5 selected, 2 failed and motivo "X": "No se pudieron eliminar 2 de los 5 mensajes. X".
    if (motivo) texto += QStringLiteral(". ") + *motivo;
    return texto;
}

}  // namespace tolvan

/*
 * Hashes and prints the navigator's page and destination values and words the label for a column
 * of another state; each function depends only on its inputs.
 */
#include "features/workspace/presentation/viewmodels/navegador/navegador_por_estado.h"

namespace tolvan {

std::size_t PaginaNav::hash() const {
    const std::size_t h = std::hash<int>()(estado.index());
    // The seed differs so that a page without a column and one with an empty column id, which are
    // unequal, need not hash alike.
    return h ^ (qHash(columnaId.value_or(QString()), columnaId ? 1u : 0u) + 0x9e3779b9u + (h << 6) + (h >> 2));
}

QString PaginaNav::toString() const {
    return QStringLiteral("PaginaNav(%1, %2)").arg(estado.name(), columnaId.value_or(QStringLiteral("todas")));
}

QString DestinoNav::toString() const {
    return QStringLiteral("DestinoNav(%1, %2)").arg(estado.name(), columnaId.value_or(QStringLiteral("entrada")));
}

QString etiquetaDeOtroEstado(TaskWorkflow estado, const QString& nombreDeColumna) {
    const QString nombreDelEstado = estado.etiqueta();
    if (nombreDeColumna == nombreDelEstado) return nombreDeColumna;
    return nombreDelEstado + QStringLiteral(" · ") + nombreDeColumna;
}

}  // namespace tolvan

/*
 * Turns a task state, a label or a board column into the text, colour and icon that represent it.
 * `boardColumnState` chooses between the state and label builders, and `columnOf` uses the label
 * one for single tasks. Nothing is stored: results depend on the palette and labels passed in, so
 * callers must ask again when either changes.
 */
#include "features/workspace/presentation/widgets/tableros/milestone_state.h"

#include "core/ui/colores/colores_de_autor.h"

#include <algorithm>

namespace tolvan {

MilestoneState MilestoneState::base(const TolvanColors& c, TaskWorkflow workflow) {
    // The play circle stays for a state that is neither pending nor completed.
    GlifoDeTablero icono = GlifoDeTablero::playCirculo;
    if (workflow == TaskWorkflow::pending) icono = GlifoDeTablero::reloj;
    if (workflow == TaskWorkflow::completed) icono = GlifoDeTablero::marcaCirculo;
    return {workflow.etiqueta(), workflowColor(c, workflow.name()), icono};
}

MilestoneState MilestoneState::label(const TolvanColors& c, const EtiquetaDelTablero& etiqueta) {
    return {etiqueta.name, parseHex(etiqueta.color).value_or(c.azul), std::nullopt};
}

std::optional<MilestoneState> MilestoneState::columnOf(const TolvanColors& c, const std::optional<QString>& labelId,
                                                       TaskWorkflow workflow,
                                                       const std::vector<EtiquetaDelTablero>& etiquetas) {
    if (!labelId || workflow == TaskWorkflow::completed) return std::nullopt;
    const auto e =
        std::find_if(etiquetas.begin(), etiquetas.end(), [&](const EtiquetaDelTablero& x) { return x.id == *labelId; });
    if (e == etiquetas.end()) return std::nullopt;
    return label(c, *e);
}

std::optional<QColor> MilestoneState::parseHex(const std::optional<QString>& texto) {
    if (!texto) return std::nullopt;
    QString resto = *texto;
    // Only one "#" goes, wherever it stands, so "##53F745" keeps seven characters and is refused.
    if (const auto i = resto.indexOf(QLatin1Char('#')); i >= 0) resto.remove(i, 1);
    if (resto.size() != 6) return std::nullopt;
    // Checked digit by digit because `toUInt` in base 16 also accepts a prefix, as in the six
    // characters "0x12AB".
    const bool hexadecimal = std::all_of(resto.begin(), resto.end(), [](QChar ch) {
        return (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) ||
               (ch >= QLatin1Char('a') && ch <= QLatin1Char('f')) || (ch >= QLatin1Char('A') && ch <= QLatin1Char('F'));
    });
    if (!hexadecimal) return std::nullopt;
    // "#45ACF7" becomes 0xFF45ACF7, fully opaque.
    return QColor::fromRgb(QRgb(0xFF000000u | resto.toUInt(nullptr, 16)));
}

MilestoneState boardColumnState(const TolvanColors& c, const ColumnaDelTablero& columna,
                                const std::vector<EtiquetaDelTablero>& etiquetas) {
    if (columna.columna.workflow()) return MilestoneState::base(c, *columna.columna.workflow());
    // A column without a state must have a label id, as it is dereferenced unchecked.
    const QString& id = *columna.columna.labelId();
    const auto e =
        std::find_if(etiquetas.begin(), etiquetas.end(), [&](const EtiquetaDelTablero& x) { return x.id == id; });
    if (e == etiquetas.end()) return {QStringLiteral("?"), c.azul, std::nullopt};
    return MilestoneState::label(c, *e);
}

}  // namespace tolvan

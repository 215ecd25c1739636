#pragma once

// `MilestoneState`: how a column or a task state is shown (text, colour, icon), and the
// colour texts of label columns (`MilestoneState::parseHex`).

#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/domain/models/task_workflow.h"
#include "features/workspace/presentation/viewmodels/modelo_del_tablero.h"
#include "features/workspace/presentation/widgets/tableros/glifos_de_tableros.h"

#include <QColor>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace tolvan {

struct MilestoneState {
    QString text;
    QColor colour;
    std::optional<GlifoDeTablero> icon;  // workflow states only

    // A workflow state: its Spanish name, `workflowColor` and its icon (a clock, a play
    // circle, a check circle).
    static MilestoneState base(const TolvanColors& c, TaskWorkflow workflow);
    // A label column: its name and colour (the palette blue when the colour does not read).
    static MilestoneState label(const TolvanColors& c, const EtiquetaDelTablero& etiqueta);
    // The label column a task shows besides its state: only when it is not completed and its
    // label exists.
    static std::optional<MilestoneState> columnOf(const TolvanColors& c, const std::optional<QString>& labelId,
                                                  TaskWorkflow workflow,
                                                  const std::vector<EtiquetaDelTablero>& etiquetas);

    // The first "#" taken out, the rest must be exactly six hexadecimal digits: an opaque
    // colour of those three bytes; none otherwise.
    static std::optional<QColor> parseHex(const std::optional<QString>& texto);

    bool operator==(const MilestoneState&) const = default;
};

// The display of a board column: its state's, its label's, or "?" in the palette blue for a
// label that no longer exists.
MilestoneState boardColumnState(const TolvanColors& c, const ColumnaDelTablero& columna,
                                const std::vector<EtiquetaDelTablero>& etiquetas);

// The six colours of label columns, in order; a new label column takes the second.
inline const std::array<QString, 6>& coloresDeColumna() {
    static const std::array<QString, 6> kColores = {QStringLiteral("#53F745"), QStringLiteral("#45ACF7"),
                                                    QStringLiteral("#F79045"), QStringLiteral("#EA45F7"),
                                                    QStringLiteral("#FDF52A"), QStringLiteral("#F74553")};
    return kColores;
}
inline QString colorDeColumnaNueva() { return QStringLiteral("#45ACF7"); }

}  // namespace tolvan

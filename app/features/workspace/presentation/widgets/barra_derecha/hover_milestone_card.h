#pragma once

// `HoverMilestoneCard`: the compact card of a task in the right sidebar's list, painted (the
// list draws the cards in view; no widget per card). A light frame that lights up under the
// pointer, the task's origin, title, state chips, due line, progress in per cent and a thin
// bar in the colour of the task's state. Its layout is a function of the card, its width and
// its fonts; painting adds the theme and how lit the card is.

#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/viewmodels/barra_derecha/modelo_de_barra_derecha.h"
#include "features/workspace/presentation/widgets/tableros/milestone_state.h"

#include <QFont>
#include <QRectF>
#include <QString>

#include <array>
#include <optional>
#include <vector>

class QPainter;

namespace tolvan {

struct FuentesDeTarjetaFlotante {
    QFont derivada;     // 11.5, bold
    QFont titulo;       // 12.5, bold
    QFont chip;         // the chips' and badge's
    QFont meta;         // 12
    QFont metaVencida;  // 12, semi-bold
    // Measured once: every card's line heights and the widths of what all cards share.
    double altoDeTitulo = 16;
    double altoDeMeta = 15;
    double anchoDeAvance = 32;
    double anchoDeImportante = 90;
    double medioDeTitulo = 7;               // the title's average advance, for the estimate of its lines
    std::array<double, 3> anchoDeEstado{};  // by workflow

    static FuentesDeTarjetaFlotante de(const QFont& base);
};

struct HoverMilestoneCard {
    static constexpr double kRadio = 16;
    static constexpr double kRelleno = 12;
    static constexpr double kAltoDeChip = 22;
    static constexpr int kTransicionMs = 150;

    double alto = 0;
    std::optional<QRectF> derivada;  // the branching icon and "Derivada de: …"
    QRectF titulo;                   // one or two lines
    int lineasDeTitulo = 1;
    std::optional<QRectF> cumplida;  // the check-circle, at the row's far end
    QRectF estado;                   // the state chip
    std::optional<QRectF> columna;   // the label chip
    std::optional<QRectF> importante;
    QRectF vence;
    QRectF avance;
    QRectF barra;

    // The state chip's tap area: the chip, at least 44 high.
    QRectF toqueDeEstado() const;
};

// The chips of a card: its state's display (`MilestoneState.of`, by `milestoneWorkflow`),
// and its label column's when it shows one.
MilestoneState estadoDeTarjeta(const TolvanColors& c, const TarjetaFlotante& t);
std::optional<MilestoneState> columnaDeTarjeta(const TolvanColors& c, const TarjetaFlotante& t,
                                               const std::vector<EtiquetaDelTablero>& etiquetas);

// Lays the card out in a box `ancho` wide from (0, 0). `conCambio`: the state chip is a
// button (onChangeState); without it the chips get 6 above and 8 below.
HoverMilestoneCard disponerHoverMilestoneCard(const TarjetaFlotante& t, double ancho,
                                              const FuentesDeTarjetaFlotante& fuentes,
                                              const std::vector<EtiquetaDelTablero>& etiquetas, bool conCambio);

// The card's height without shaping its title: one or two title lines by the font's
// average advance. The list places cards by it until they come into view.
double estimarAltoDeHoverMilestoneCard(const TarjetaFlotante& t, double ancho, const FuentesDeTarjetaFlotante& fuentes,
                                       bool conCambio);

// The frame's fill and border at `brillo` (0 resting, 1 under the pointer): the surface with
// a divider border, moving to the third surface with an accent border.
QColor rellenoDeTarjeta(const TolvanColors& c, double brillo);
QColor bordeDeTarjeta(const TolvanColors& c, double brillo);
// The due line's colour: the overdue colour for an overdue date, else the secondary text.
QColor colorDeVencimiento(const TolvanColors& c, const FechaLimiteVista& vence);

void pintarHoverMilestoneCard(QPainter& p, const QRectF& caja, const TarjetaFlotante& t, const HoverMilestoneCard& d,
                              const FuentesDeTarjetaFlotante& fuentes, const TolvanColors& c,
                              const std::vector<EtiquetaDelTablero>& etiquetas, double brillo);

// What a screen reader says of a card besides its title.
QString descripcionDeTarjetaFlotante(const TarjetaFlotante& t);

}  // namespace tolvan

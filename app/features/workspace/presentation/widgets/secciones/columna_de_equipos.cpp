/*
 * Lays out a long list of team cards while keeping only those near the viewport alive as widgets.
 * `medir` runs once, in the constructor, and turns the list into slot positions; `colocar` then
 * compares those positions with the band near the view, and runs again on a resize or an outside
 * call. Both walk `equipos_` and `arribas_` in step, so the measuring has to come first and the
 * list stays fixed afterwards. A card built for measuring moves from `muestras_` to `tarjetas_`
 * when it is placed.
 */
#include "features/workspace/presentation/widgets/secciones/columna_de_equipos.h"

#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"
#include "core/ui/vistas/cerca_de_la_vista.h"
#include "features/workspace/presentation/widgets/secciones/piezas_de_equipos.h"
#include "features/workspace/presentation/widgets/secciones/reglas_de_equipos.h"

#include <algorithm>
#include <set>

namespace tolvan {

ColumnaDeEquipos::ColumnaDeEquipos(std::vector<Equipo> equipos, const MobileWorkspaceController& controller,
                                   QString elegido, QWidget* vista, QWidget* parent)
    : QWidget(parent),
      equipos_(std::move(equipos)),
      controller_(controller),
      elegido_(std::move(elegido)),
      vista_(vista) {
    setObjectName(QStringLiteral("equipos-columna"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    medir();
    colocar();
}

ColumnaDeEquipos::Forma ColumnaDeEquipos::formaDe(const Equipo& e) const {
    const std::optional<AvailabilityPerson> yo = controller_.me();
    // `me()` can be empty; the info line is then worked out without a user id, and only whether it
    // is empty counts towards the height.
    const bool conInformacion = !informacionDeTarjeta(e, yo ? std::optional(yo->userId) : std::nullopt).isEmpty();
    return {conInformacion, e.soyMiembro, e.id == elegido_};
}

void ColumnaDeEquipos::medir() {
    // Cards of one kind are alike in height (their texts are one elided line each): one of
    // each kind is measured.
    arribas_.clear();
    // One entry more than there are teams: the last is the column's end. Cards 72 and 96 high give
    // 0, 80 and 184.
    arribas_.reserve(equipos_.size() + 1);
    int y = 0;
    for (const Equipo& e : equipos_) {
        const Forma forma = formaDe(e);
        auto it = altos_.find(forma);
        if (it == altos_.end()) {
            // The card measured is kept: the first of each kind is usually in view, and
            // `colocar` takes it instead of making it again.
            auto* muestra = new _TarjetaEquipo(e, controller_, e.id == elegido_, this);
            muestra->hide();
            it = altos_.emplace(forma, muestra->sizeHint().height()).first;
            muestras_[e.id] = muestra;
        }
        arribas_.push_back(y);
        y += it->second + kEspacioDebajo;
    }
    arribas_.push_back(y);
    setFixedHeight(y);
}

QSize ColumnaDeEquipos::sizeHint() const { return {0, arribas_.empty() ? 0 : arribas_.back()}; }

void ColumnaDeEquipos::resizeEvent(QResizeEvent*) { colocar(); }

void ColumnaDeEquipos::colocar() {
    const auto [desde, hasta] = franjaCercaDeLaVista(*this, vista_, {0, 1200});
    std::set<QString> quedan;
    for (size_t i = 0; i < equipos_.size(); ++i) {
        const int y = arribas_[i];
        // The distance to the next top less the gap: tops of 0 and 80 give 80 - 0 - 8 = 72. The
        // extra end entry makes this hold for the last card too.
        const int alto = arribas_[i + 1] - y - kEspacioDebajo;
        if (y + alto < desde || y > hasta) continue;
        const Equipo& e = equipos_[i];
        // A reference into the map: a missing id gets a null entry here, filled just below.
        _TarjetaEquipo*& tarjeta = tarjetas_[e.id];
        if (!tarjeta) {
            const auto muestra = muestras_.find(e.id);
            if (muestra != muestras_.end()) {
                tarjeta = muestra->second;
                muestras_.erase(muestra);
            } else {
                tarjeta = new _TarjetaEquipo(e, controller_, e.id == elegido_, this);
            }
            const QString id = e.id;
            connect(tarjeta, &QAbstractButton::clicked, this, [this, id] { Q_EMIT alTocar(id); });
            tarjeta->show();
        }
        const QRect caja(kMargenLateral, y, std::max(0, width() - 2 * kMargenLateral), alto);
        if (tarjeta->geometry() != caja) tarjeta->setGeometry(caja);
        quedan.insert(e.id);
    }
    soltarLasDemas(tarjetas_, quedan);
    // The measured cards far from the view are not needed.
    for (const auto& [id, muestra] : muestras_) delete muestra;
    muestras_.clear();
}

}  // namespace tolvan

/*
 * Stacks the load bar, the error notice and the section slots, and feeds them from one shared
 * snapshot. `setFoto` and `setShowStatus` store their value and run `actualizar`, which passes the
 * whole state down again; the group flag goes straight to the board. The snapshot pointer starts
 * on a default one and `setFoto` refuses null, so `actualizar` can read it without a check.
 */
#include "features/workspace/presentation/widgets/secciones/mobile_workspace_home.h"

#include "features/workspace/presentation/widgets/secciones/mi_tablero_con_boton.h"
#include "features/workspace/presentation/widgets/secciones/avisos_de_seccion.h"

#include <QVBoxLayout>

namespace tolvan {

MobileWorkspaceHome::MobileWorkspaceHome(QWidget* parent)
    : QWidget(parent),
      barra_(new _InitialLoadBar(this)),
      aviso_(new _ErrorNotice(this)),
      ranuras_(new RanurasDeSeccion(this)),
      miTablero_(new _MiTableroConBoton(PreferenciaVistaMiTablero::instancia(), Clock::system(), this)),
      foto_(std::make_shared<const FotoDeSecciones>()) {
    setObjectName(QStringLiteral("inicio-de-seccion"));
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    columna->addWidget(barra_);
    columna->addWidget(aviso_);
    columna->addWidget(ranuras_, 1);
    connect(aviso_, &_ErrorNotice::alReintentar, this, &MobileWorkspaceHome::alReintentar);
    ranuras_->setVista(RanuraDeSeccion::miTablero, miTablero_);
    connect(miTablero_, &_MiTableroConBoton::onNuevaTarea, this, &MobileWorkspaceHome::onNuevaTarea);
    actualizar();
}

void MobileWorkspaceHome::setFoto(std::shared_ptr<const FotoDeSecciones> foto) {
    if (!foto || foto == foto_) return;
    foto_ = std::move(foto);
    actualizar();
}

void MobileWorkspaceHome::setTieneGrupos(bool tieneGrupos) {
    tieneGrupos_ = tieneGrupos;
    miTablero_->setTieneGrupos(tieneGrupos);
}

void MobileWorkspaceHome::setShowStatus(bool showStatus) {
    if (showStatus == showStatus_) return;
    showStatus_ = showStatus;
    actualizar();
}

void MobileWorkspaceHome::actualizar() {
    const FotoDeSecciones& f = *foto_;
    barra_->setCarga(f.loading, f.loaded);
    aviso_->setVisible(f.error.has_value());
    if (f.error) aviso_->setTexto(*f.error);
    ranuras_->setFoto(f);
    miTablero_->setFoto(foto_);
    // The slot depends on the snapshot as well as on the flag: with the same `showStatus_`, a
    // change in `tieneEquipos` can lead to another slot, so the choice is made on each refresh.
    ranuras_->mostrar(ranuraDeSeccion(showStatus_, f.tieneEquipos));
}

}  // namespace tolvan

/*
 * Keeps a loading line and an empty state in one column and shows one of the two, as setLoading
 * says. The empty state's button comes out as the onNuevoChat signal, so the holder decides what
 * it opens.
 */
#include "features/workspace/presentation/widgets/secciones/personas_vacias.h"

#include "features/workspace/presentation/widgets/secciones/etiqueta_de_seccion.h"

#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/vistas/empty_state.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace tolvan {

_PeopleEmpty::_PeopleEmpty(QWidget* parent) : QWidget(parent) {
    const TolvanColors c = TolvanColorsX::colors(parent ? parent : this);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(16, 16, 16, 16);
    cargando_ = etiquetaDeSeccion(QStringLiteral("Cargando personas…"), 14, QFont::Normal, c.textoSecundario, this);
    cargando_->setObjectName(QStringLiteral("personas-cargando"));
    cargando_->setAlignment(Qt::AlignCenter);
    v->addWidget(cargando_, 1);
    // The action is a stored callback, not a connection that ends with this widget, so it checks a
    // guarded pointer before emitting.
    QPointer<_PeopleEmpty> yo(this);
    EmptyState::Datos datos;
    datos.titulo = QStringLiteral("Todavía no hay personas");
    datos.mensaje = QStringLiteral("Acá vas a ver la disponibilidad de tus contactos y de la gente de tus grupos.");
    datos.icono = QStringLiteral("people");
    datos.primaria = {QStringLiteral("Agregar un contacto"), [yo] {
                          if (yo) Q_EMIT yo->onNuevoChat();
                      }};
    vacio_ = new EmptyState(datos, this);
    vacio_->setObjectName(QStringLiteral("vacio-personas"));
    v->addWidget(vacio_, 1);
    // Runs last because it needs both children; the widget starts on the empty state until its
    // holder reports a load.
    setLoading(false);
}

void _PeopleEmpty::setLoading(bool loading) {
    loading_ = loading;
    cargando_->setVisible(loading);
    vacio_->setVisible(!loading);
}

}  // namespace tolvan

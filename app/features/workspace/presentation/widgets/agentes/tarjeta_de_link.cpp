/*
 * Stacks a selectable link, a copy button and a warning row in one column without outer margins,
 * and keeps its own copy of the link so that a later click does not depend on the constructor's
 * argument.
 */
#include "features/workspace/presentation/widgets/agentes/tarjeta_de_link.h"

#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/agentes/piezas_de_agentes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvan {

TarjetaDeLink::TarjetaDeLink(const QString& link, QWidget* parent) : QWidget(parent), link_(link) {
    setObjectName(QStringLiteral("tarjeta-del-link"));
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(10);
    columna->addWidget(new CajaMonoespaciada(link, QStringLiteral("texto-del-link"), this));
    auto* copiar =
        agentes::botonConIcono(QStringLiteral("Copiar link"), QStringLiteral("copiar-link"), QStringLiteral("relleno"),
                               NombreDeIcono("content_copy"), TolvanColorsX::colors(parent).sobreAcento, this);
    connect(copiar, &QPushButton::clicked, this, &TarjetaDeLink::copiar);
    columna->addWidget(copiar);
    auto* aviso = new QHBoxLayout;
    aviso->setSpacing(8);
    const QColor advertencia = agentes::colorDe(agentes::Tinta::advertencia, parent);
    aviso->addWidget(agentes::icono(NombreDeIcono("lock"), advertencia, 18, this), 0, Qt::AlignTop);
    // The stretch of 1 gives the text the width left beside the icon, so it wraps there while the
    // icon stays at the top.
    aviso->addWidget(
        agentes::texto(
            QStringLiteral("Este link funciona como una contraseña: no lo compartas. Se muestra solo ahora."), 13, this,
            600, agentes::Tinta::advertencia),
        1);
    columna->addLayout(aviso);
}

void TarjetaDeLink::copiar() {
    // The copy comes first and does not depend on the toast, which is dropped when the card is no
    // longer shown.
    agentes::copiarAlPortapapeles(link_);
    agentes::avisar(this, QStringLiteral("Link copiado"));
}

}  // namespace tolvan

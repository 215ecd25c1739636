/*
 * Shows one location in a widget of fixed height that stretches in width. `PinturaDeMapa` does all
 * the painting, and a transparent child button lies over the painted attribution to take its
 * click. The signal of `ImagenesPintadas` repaints the widget, so tiles that arrive after the
 * first paint appear by themselves.
 */
#include "features/workspace/presentation/widgets/ubicacion/mapa_de_ubicacion.h"

#include "core/media/servidor_de_teselas.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/composer/texto_con_links.h"
#include "features/workspace/presentation/widgets/ubicacion/imagenes_pintadas.h"
#include "features/workspace/presentation/widgets/ubicacion/pintura_de_mapa.h"

#include <QPainter>
#include <QPushButton>

namespace tolvan {

MapaDeUbicacion::MapaDeUbicacion(const Ubicacion& ubicacion, int alto, double radio, QWidget* parent)
    : QWidget(parent), ubicacion_(ubicacion), radio_(radio), atribucion_(new QPushButton(this)) {
    setObjectName(QStringLiteral("mapa-de-ubicacion"));
    setAccessibleName(QStringLiteral("Mapa de ") + ubicacion.titulo());
    setFixedHeight(alto);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    atribucion_->setObjectName(QStringLiteral("mapa-atribucion"));
    atribucion_->setAccessibleName(QString::fromUtf8(PinturaDeMapa::kEtiquetaDeAtribucion));
    atribucion_->setFlat(true);
    atribucion_->setCursor(Qt::PointingHandCursor);
    // The label is painted with the map; the button only takes the tap.
    atribucion_->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
    connect(atribucion_, &QPushButton::clicked, this, [] { abrirUrl(ServidorDeTeselas::paginaDeLicencia()); });
    // The signal names no picture, so this map repaints for every arrival and fade frame, its own
    // tiles or not. The connection ends with the widget, as `this` is its context.
    connect(&ImagenesPintadas::instancia(), &ImagenesPintadas::cambio, this, qOverload<>(&QWidget::update));
}

// The button takes the rectangle the painting uses for the label, rounded outwards to whole pixels
// so that it covers all of it.
void MapaDeUbicacion::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    atribucion_->setGeometry(PinturaDeMapa::rectDeAtribucion(QSizeF(size()), font()).toAlignedRect());
}

void MapaDeUbicacion::paintEvent(QPaintEvent*) {
    QPainter p(this);
    PinturaDeMapa::pintar(p, QRectF(rect()), ubicacion_, radio_, TolvanColorsX::colors(this), font());
}

}  // namespace tolvan

/*
 * Shows a board's icon in one of two ways fixed at construction. My board is painted by the widget
 * itself in paintEvent, while a group is left to a child avatar that fills the widget, so
 * paintEvent then draws nothing.
 */
#include "features/workspace/presentation/widgets/tableros/icono_de_tablero.h"

#include "core/ui/controles/user_avatar.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/tableros/glifos_de_tableros.h"

#include <QPainter>

namespace tolvan {

IconoDeTablero::IconoDeTablero(bool mio, const std::optional<QString>& avatarUrl, int lado, QWidget* parent)
    : QWidget(parent), mio_(mio), lado_(lado) {
    setFixedSize(lado, lado);
    // Only the row or the title it belongs to is announced.
    setAccessibleName(QString());
    // My board gets no child, so avatar_ stays null and has to be checked before use.
    if (mio) return;
    const TolvanColors c = TolvanColorsX::colors(this);
    DatosDeAvatar datos;
    datos.imageUrl = avatarUrl;
    datos.icono = glifoDeTablero(GlifoDeTablero::grupo, c.textoSecundario);
    datos.radius = lado / 2.0;
    avatar_ = new UserAvatar(datos, this);
    avatar_->setGeometry(0, 0, lado, lado);
}

void IconoDeTablero::paintEvent(QPaintEvent*) {
    if (!mio_) return;
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor disco = c.acento;
    disco.setAlphaF(0.18f);
    p.setPen(Qt::NoPen);
    p.setBrush(disco);
    p.drawEllipse(QRectF(rect()));
    // With lado_ 40 the glyph box is 24 across and starts at (8, 8), the same margin on every
    // side.
    const double icono = lado_ * 0.6;
    const QRectF caja((lado_ - icono) / 2, (lado_ - icono) / 2, icono, icono);
    pintarGlifoDeTablero(p, GlifoDeTablero::persona, caja, c.acento);
}

}  // namespace tolvan

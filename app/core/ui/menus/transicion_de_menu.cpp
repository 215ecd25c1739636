#include "core/ui/menus/transicion_de_menu.h"

#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>

namespace tolvan {

TransicionDeMenu::TransicionDeMenu(QWidget* tarjeta)
    : QWidget(tarjeta->parentWidget()), tarjeta_(tarjeta), animacion_(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("transicion-de-menu"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
    animacion_->setDuration(kDuracionMs);
    animacion_->setStartValue(0.0);
    animacion_->setEndValue(1.0);
    animacion_->setEasingCurve(QEasingCurve::OutCubic);
    connect(animacion_, &QVariantAnimation::valueChanged, this, [this](const QVariant& valor) {
        avance_ = valor.toDouble();
        update();
        Q_EMIT avanzo(opacidad(), escala());
    });
    connect(animacion_, &QVariantAnimation::finished, this, [this] {
        hide();
        foto_ = QPixmap();
        if (animacion_->direction() == QAbstractAnimation::Forward) {
            tarjeta_->show();
            Q_EMIT abierta();
        } else {
            Q_EMIT cerrada();
        }
    });
}

void TransicionDeMenu::fotografiar() {
    foto_ = tarjeta_->grab();
    setGeometry(tarjeta_->geometry());
    tarjeta_->hide();
    show();
    raise();
}

void TransicionDeMenu::abrir() {
    fotografiar();
    avance_ = 0;
    animacion_->setDirection(QAbstractAnimation::Forward);
    animacion_->start();
}

void TransicionDeMenu::cerrar() {
    // Still opening: the same animation turns back from where it stands.
    if (animacion_->state() != QAbstractAnimation::Running) {
        fotografiar();
        avance_ = 1;
        animacion_->setDirection(QAbstractAnimation::Backward);
        animacion_->start();  // backwards from the end
        return;
    }
    animacion_->setDirection(QAbstractAnimation::Backward);
}

void TransicionDeMenu::paintEvent(QPaintEvent*) {
    if (foto_.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setOpacity(opacidad());
    const QSizeF lado = QSizeF(foto_.size()) / foto_.devicePixelRatio();
    p.translate(width() / 2.0, height() / 2.0);
    p.scale(escala(), escala());
    p.drawPixmap(QRectF(QPointF(-lado.width() / 2, -lado.height() / 2), lado), foto_, QRectF(foto_.rect()));
}

}  // namespace tolvan

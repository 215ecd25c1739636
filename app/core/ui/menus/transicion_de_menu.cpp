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
    // The card as it shows in its layer, with the room its shadow takes around it (the
    // layer under an anchored menu is clear, so the picture is transparent around the card).
    QWidget* capa = parentWidget();
    const QRect marco = tarjeta_->geometry().adjusted(-kMargen, -kMargen, kMargen, kMargen) & capa->rect();
    foto_ = capa->grab(marco);
    centro_ = QRectF(tarjeta_->geometry()).center() - QPointF(marco.topLeft());
    setGeometry(marco);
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
    // Grows about the card's centre (the picture may be cut by the window's edge).
    p.translate(centro_);
    p.scale(escala(), escala());
    p.translate(-centro_);
    p.drawPixmap(QRectF(rect()), foto_, QRectF(foto_.rect()));
}

}  // namespace tolvan

/*
 * A button built from child widgets: a row with the state's name and then the avatar, over a
 * background that is painted only while the button is hovered, focused or pressed. New data
 * arrives whole through one setter, which shows or hides the name and has the parent layout
 * measure the button again.
 */
#include "features/workspace/presentation/views/boton_de_mi_estado.h"

#include "core/ui/theme/tolvan_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace tolvan {

namespace {
// A radius of 18 makes a circle 36 across; with the 6-pixel margins on both sides that comes to
// the 48-pixel minimum size.
constexpr double kRadioDelAvatarDeEstado = 18;
// Caps the label and also sets the width its text is elided to, so the two stay in step.
constexpr int kAnchoMaximoDelNombre = 96;
}  // namespace

BotonDeMiEstado::BotonDeMiEstado(QWidget* parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("mi-estado-cabecera"));
    setToolTip(QStringLiteral("Cambiar mi estado"));
    setAccessibleName(QStringLiteral("Mi estado"));
    setCursor(Qt::PointingHandCursor);
    setMinimumSize(48, 48);
    fila_ = new QHBoxLayout(this);
    fila_->setContentsMargins(6, 6, 6, 6);
    fila_->setSpacing(8);
    nombre_ = new QLabel(this);
    nombre_->setObjectName(QStringLiteral("mi-estado-nombre"));
    QFont f = nombre_->font();
    f.setPixelSize(12);
    f.setWeight(QFont::DemiBold);
    nombre_->setFont(f);
    nombre_->setMaximumWidth(kAnchoMaximoDelNombre);
    nombre_->setProperty("estilo", QStringLiteral("secundario"));
    // Presses on the label or the avatar must fall through to the button, or it would not be
    // clicked there.
    nombre_->setAttribute(Qt::WA_TransparentForMouseEvents);
    fila_->addWidget(nombre_);
    DatosDeAvatar datos;
    datos.radius = kRadioDelAvatarDeEstado;
    avatar_ = UserAvatar::fromName(QString(), datos, this);
    avatar_->setAttribute(Qt::WA_TransparentForMouseEvents);
    fila_->addWidget(avatar_);
    nombre_->hide();
}

void BotonDeMiEstado::setDatos(DatosDeMiEstado datos) {
    // Overrides whatever radius the caller sent; `datos` is the setter's own copy.
    datos.avatar.radius = kRadioDelAvatarDeEstado;
    avatar_->setDatos(datos.avatar);
    if (datos.nombreDelEstado && !datos.nombreDelEstado->isEmpty()) {
        const QString texto = *datos.nombreDelEstado;
        nombre_->setText(nombre_->fontMetrics().elidedText(texto, Qt::ElideRight, kAnchoMaximoDelNombre));
        nombre_->setToolTip(texto);
        nombre_->show();
    } else {
        nombre_->clear();
        nombre_->hide();
    }
    // The size hint depends on whether the name is shown.
    updateGeometry();
}

QSize BotonDeMiEstado::sizeHint() const {
    // A hidden name takes no room in the row's hint.
    const QSize contenido = fila_->sizeHint();
    return contenido.expandedTo(minimumSize());
}

void BotonDeMiEstado::paintEvent(QPaintEvent*) {
    if (!underMouse() && !hasFocus() && !isDown()) return;
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath forma;
    // At the minimum 48 by 48 a corner radius of 24 gives a circle; with a name it widens into a
    // pill.
    forma.addRoundedRect(QRectF(rect()), 24, 24);
    p.fillPath(forma, c.superficieAlta);
}

}  // namespace tolvan

/*
 * Draws one assignee as a rounded pill and runs the owner's callback when it is clicked. The width
 * comes from the measured name, and pildora() centres the pill in whatever size the layout grants;
 * resizeEvent and paintEvent both start from it, so photo, letter and text stay aligned. Enter and
 * leave events change hovered_, which picks a target fill, and the animation moves relleno_
 * towards it. Painting reads relleno_ and never computes the hover colour itself.
 */
#include "features/workspace/presentation/widgets/responsables/chip_de_responsable.h"

#include "core/ui/animaciones.h"
#include "core/ui/controles/user_avatar.h"
#include "core/ui/theme/tolvan_colors.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace tolvan {

namespace {

// An upper bound: paintEvent takes the smaller of this and half the pill's height, so at the
// present height of 32 the radius used is 16.
constexpr double kRadioDePildora = 20;
constexpr double kMargenLateral = 12;
constexpr double kMargenVertical = 6;
constexpr double kEspacio = 6;
constexpr int kDuracionMs = 150;

// Cuts at a grapheme boundary, so a letter with combining marks or a surrogate pair stays whole.
// Blank names give "?"; if no boundary is found, one code unit is taken.
QString primeraLetra(const QString& nombre) {
    const QString t = nombre.trimmed();
    if (t.isEmpty()) return QStringLiteral("?");
    QTextBoundaryFinder letras(QTextBoundaryFinder::Grapheme, t);
    const qsizetype fin = letras.toNextBoundary();
    return t.left(fin > 0 ? fin : 1);
}

}  // namespace

QColor _accentMasProfundo(const QWidget* contexto) {
    const QColor acento = TolvanColorsX::colors(contexto).acento.toHsl();
    // A lightness of 0.50 becomes 0.42, while 0.05 stops at 0 instead of leaving the range
    // fromHslF accepts.
    const float luz = std::clamp(acento.lightnessF() - 0.08f, 0.0f, 1.0f);
    return QColor::fromHslF(acento.hslHueF(), acento.hslSaturationF(), luz, acento.alphaF()).toRgb();
}

HoverAssigneeChip::HoverAssigneeChip(QString nombre, std::optional<QString> foto, std::function<void()> alTocar,
                                     QWidget* parent)
    : QAbstractButton(parent), nombre_(std::move(nombre)), foto_(std::move(foto)), alTocar_(std::move(alTocar)) {
    // Reads the member, because the parameter of the same meaning has already been moved from.
    setObjectName(QStringLiteral("responsable-chip-") + nombre_);
    setAccessibleName(QStringLiteral("Quitar a ") + nombre_);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    relleno_ = rellenoDeseado();
    // An empty address counts as no photo: avatar_ stays null and paintEvent draws the letter.
    if (foto_ && !foto_->isEmpty()) {
        DatosDeAvatar datos;
        datos.imageUrl = foto_;
        datos.radius = kRadioDeAvatar;
        avatar_ = UserAvatar::fromName(nombre_, datos, this);
        // Without this, presses on the photo would go to the avatar and not to the button.
        avatar_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (alTocar_) alTocar_();
    });
}

HoverAssigneeChip::~HoverAssigneeChip() = default;

QString HoverAssigneeChip::letraDelCirculo() const { return avatar_ ? QString() : primeraLetra(nombre_); }

// Shared by sizeHint and paintEvent; if they used different fonts, the measured width would no
// longer fit the drawn name.
QFont HoverAssigneeChip::fuenteDelNombre() const {
    QFont f = font();
    f.setPixelSize(12);
    f.setWeight(QFont::Bold);
    return f;
}

// Width is 12 + 20 + 6 + text + 12, so a name 61.3 wide gives 111.3, rounded up to 112. Height is
// the larger of 44 and the pill's 32.
QSize HoverAssigneeChip::sizeHint() const {
    const double texto = QFontMetricsF(fuenteDelNombre()).horizontalAdvance(nombre_);
    const double ancho = kMargenLateral * 2 + kRadioDeAvatar * 2 + kEspacio + texto;
    const double alto = std::max<double>(kAltoMinimo, kMargenVertical * 2 + kRadioDeAvatar * 2);
    return {static_cast<int>(std::ceil(ancho)), static_cast<int>(std::ceil(alto))};
}

// In a chip 44 high the 32 px pill starts at y = 6. A chip narrower than its hint narrows the pill
// too, and the name is then elided.
QRectF HoverAssigneeChip::pildora() const {
    const QSizeF pista = sizeHint();
    const double ancho = std::min<double>(pista.width(), width());
    const double alto = kMargenVertical * 2 + kRadioDeAvatar * 2;
    return {(width() - ancho) / 2, (height() - alto) / 2, ancho, alto};
}

void HoverAssigneeChip::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    if (!avatar_) return;
    const QRectF p = pildora();
    const int lado = kRadioDeAvatar * 2;
    avatar_->setGeometry(static_cast<int>(std::round(p.left() + kMargenLateral)),
                         static_cast<int>(std::round(p.center().y() - kRadioDeAvatar)), lado, lado);
}

void HoverAssigneeChip::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    ponerHovered(true);
}

void HoverAssigneeChip::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    ponerHovered(false);
}

void HoverAssigneeChip::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    // A new theme: the fill starts from its new colour.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        // A running animation still heads for the old theme's colour and would overwrite the new
        // fill on its next step.
        if (animacion_) animacion_->stop();
        relleno_ = rellenoDeseado();
        update();
    }
}

void HoverAssigneeChip::ponerHovered(bool hovered) {
    if (hovered_ == hovered) return;
    hovered_ = hovered;
    irAlRelleno();
}

QColor HoverAssigneeChip::rellenoDeseado() const {
    return hovered_ ? _accentMasProfundo(this) : TolvanColorsX::colors(this).acento;
}

void HoverAssigneeChip::irAlRelleno() {
    const QColor destino = rellenoDeseado();
    // Stopped before either branch, so that an earlier run cannot overwrite the new fill.
    if (animacion_) animacion_->stop();
    if (!animacionesActivas()) {
        relleno_ = destino;
        update();
        return;
    }
    if (!animacion_) {
        animacion_ = new QVariantAnimation(this);
        animacion_->setDuration(kDuracionMs);
        animacion_->setEasingCurve(QEasingCurve::InOutCubic);
        connect(animacion_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            relleno_ = v.value<QColor>();
            update();
        });
    }
    // Starts from the colour on screen, so a pointer that leaves halfway reverses the fade without
    // a jump.
    animacion_->setStartValue(relleno_);
    animacion_->setEndValue(destino);
    animacion_->start();
}

void HoverAssigneeChip::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF pildora = this->pildora();
    const double radio = std::min(kRadioDePildora, pildora.height() / 2);
    if (hasFocus()) {
        p.setPen(QPen(c.texto, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(pildora.adjusted(-3, -3, 3, 3), radio + 3, radio + 3);
    }
    p.setPen(QPen(c.acento, 1));
    p.setBrush(relleno_);
    p.drawRoundedRect(pildora.adjusted(0.5, 0.5, -0.5, -0.5), radio, radio);
    // Needed with a photo as well, since the name's left edge is derived from it.
    const QRectF circulo(pildora.left() + kMargenLateral, pildora.center().y() - kRadioDeAvatar, kRadioDeAvatar * 2,
                         kRadioDeAvatar * 2);
    if (!avatar_) {
        p.setPen(Qt::NoPen);
        p.setBrush(c.fondo);
        p.drawEllipse(circulo);
        QFont f = font();
        f.setPixelSize(11);
        f.setWeight(QFont::Bold);
        p.setFont(f);
        p.setPen(c.acento);
        p.drawText(circulo, Qt::AlignCenter, letraDelCirculo());
    }
    QFont f = fuenteDelNombre();
    p.setFont(f);
    p.setPen(c.sobreAcento);
    const double x = circulo.right() + kEspacio;
    // For a pill 112 wide the name starts at 38 and gets 112 - 12 - 38 = 62 px. The floor of 0
    // covers pills too narrow for any text.
    const QRectF zona(x, pildora.top(), std::max(0.0, pildora.right() - kMargenLateral - x), pildora.height());
    p.drawText(zona, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(f).elidedText(nombre_, Qt::ElideRight, static_cast<int>(std::ceil(zona.width()))));
}

}  // namespace tolvan

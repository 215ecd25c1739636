/*
 * Covers an area with a veil, a dashed frame and a centred message while a drag is on.
 * setArrastrando starts a fade whose steps set opacidad_, and that one value drives both
 * visibility and painting. The texts and colours follow from the drag state and the chat's name at
 * each call, so nothing has to be kept in step except the accessible texts, which actualizarTextos
 * copies after a change. An event filter on the area keeps the overlay at its size and on top.
 */
#include "features/workspace/presentation/widgets/panel_del_chat/zona_para_soltar.h"

#include "core/ui/animaciones.h"
#include "core/ui/iconos/icono.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/panel_del_chat/reglas_de_adjuntos.h"

#include <QAccessible>
#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace tolvan {

// `area` must not be null. As its child, the overlay shares its coordinates, so area->rect()
// serves directly as geometry.
ZonaParaSoltar::ZonaParaSoltar(QWidget* area) : QWidget(area), area_(area) {
    setObjectName(QStringLiteral("zona-para-soltar"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    fundido_ = new QVariantAnimation(this);
    fundido_->setDuration(120);
    // Reaching 0 hides the widget, so a fade-out needs no handler of its own at the end.
    connect(fundido_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        opacidad_ = v.toDouble();
        setVisible(opacidad_ > 0);
        update();
    });
    area->installEventFilter(this);
    setGeometry(area->rect());
    hide();
    actualizarTextos();
}

// A repeated value returns early, so it neither restarts the fade nor announces again. The flag
// changes before actualizarTextos because titulo() and pista() depend on it.
void ZonaParaSoltar::setArrastrando(bool arrastrando) {
    if (arrastrando == arrastrando_) return;
    arrastrando_ = arrastrando;
    actualizarTextos();
    const double destino = arrastrando ? 1.0 : 0.0;
    fundido_->stop();
    if (!animacionesActivas()) {
        opacidad_ = destino;
        setVisible(arrastrando);
    } else {
        // Starts from the present opacity, so a drag that ends at 0.4 fades from 0.4 to 0 without
        // a jump.
        fundido_->setStartValue(opacidad_);
        fundido_->setEndValue(destino);
        if (arrastrando) show();
        fundido_->start();
    }
    if (arrastrando) {
        // Keeps its own size if the area is already gone.
        setGeometry(area_ ? area_->rect() : rect());
        raise();
        // A live region: the title is announced when the frame shows.
        QAccessibleEvent aviso(this, QAccessible::Alert);
        QAccessible::updateAccessibility(&aviso);
    }
    update();
}

void ZonaParaSoltar::setNombreDelChat(std::optional<QString> nombre) {
    if (nombre == nombre_) return;
    nombre_ = std::move(nombre);
    actualizarTextos();
    update();
}

// Depends on the drag flag, not on the opacity.
QString ZonaParaSoltar::titulo() const { return arrastrando_ ? textosDeLaZona(nombre_).titulo : QString(); }

QString ZonaParaSoltar::pista() const { return arrastrando_ ? textosDeLaZona(nombre_).pista : QString(); }

QColor ZonaParaSoltar::colorDelMarco() const {
    const TolvanColors c = TolvanColorsX::colors(this);
    // Only the presence of a name counts: an empty string still means an open chat.
    return nombre_ ? c.acento : c.textoSecundario;
}

void ZonaParaSoltar::actualizarTextos() {
    setAccessibleName(titulo());
    setAccessibleDescription(pista());
}

// Handles a resize of the area, and a child added while the overlay shows, which would otherwise
// lie above it. The events are only watched; the area still gets them.
bool ZonaParaSoltar::eventFilter(QObject* objeto, QEvent* event) {
    if (objeto == area_ && event->type() == QEvent::Resize) setGeometry(area_->rect());
    if (objeto == area_ && event->type() == QEvent::ChildAdded && isVisible()) raise();
    return QWidget::eventFilter(objeto, event);
}

void ZonaParaSoltar::paintEvent(QPaintEvent*) {
    if (opacidad_ <= 0) return;
    const TolvanColors c = TolvanColorsX::colors(this);
    const QColor marco = colorDelMarco();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Multiplies the alpha of all that follows: halfway through the fade, the 0.92 veil covers at
    // 0.46.
    p.setOpacity(opacidad_);
    QColor velo = c.fondo;
    velo.setAlphaF(0.92f);
    p.fillRect(rect(), velo);
    // The dashed frame 16 px in: radius 20, inset 1, 2 px rounded dashes of 10 with gaps of 7.
    const QRectF borde = QRectF(rect()).adjusted(17, 17, -17, -17);
    QPen trazo(marco, 2, Qt::CustomDashLine, Qt::RoundCap, Qt::RoundJoin);
    // Dash lengths are in pen widths: with a pen of 2 px, 5 gives 10 px and 3.5 gives 7.
    trazo.setDashPattern({5.0, 3.5});
    p.setPen(trazo);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(borde, 20, 20);
    // The centred column: circle with the icon, title, hint.
    QFont fTitulo = font();
    fTitulo.setPixelSize(17);
    fTitulo.setBold(true);
    fTitulo.setLetterSpacing(QFont::AbsoluteSpacing, -0.2);
    QFont fPista = font();
    fPista.setPixelSize(14);
    const QRectF columna = borde.adjusted(24, 24, -24, -24);
    const QFontMetricsF mt(fTitulo);
    const QFontMetricsF mp(fPista);
    const int flags = Qt::AlignHCenter | Qt::TextWordWrap;
    // The huge height leaves only the width as a limit, so the box has the full height of the
    // wrapped text.
    const QRectF cajaTitulo = mt.boundingRect(QRectF(0, 0, columna.width(), 1e6), flags, titulo());
    const QRectF cajaPista = mp.boundingRect(QRectF(0, 0, columna.width(), 1e6), flags, pista());
    // Disc, gap, title, gap, hint. With a title of 20 and a hint of 40 that is 72 + 16 + 20 + 8 +
    // 54 = 170. The steps of `y` below repeat these numbers and must change with them.
    const double alto = 72 + 16 + cajaTitulo.height() + 8 + cajaPista.height() * 1.35;
    // A column of 300 puts 65 px above that block. One too low for it starts at the top instead of
    // above it.
    double y = columna.top() + std::max(0.0, (columna.height() - alto) / 2);
    QColor circulo = marco;
    circulo.setAlphaF(0.14f);
    p.setPen(Qt::NoPen);
    p.setBrush(circulo);
    const QRectF disco(columna.center().x() - 36, y, 72, 72);
    p.drawEllipse(disco);
    pintarIcono(p, nombre_ ? NombreDeIcono("upload_file") : NombreDeIcono("forum"),
                QRectF(disco.center() - QPointF(17, 17), QSizeF(34, 34)), marco);
    y += 72 + 16;
    p.setFont(fTitulo);
    p.setPen(c.texto);
    p.drawText(QRectF(columna.left(), y, columna.width(), cajaTitulo.height()), flags, titulo());
    y += cajaTitulo.height() + 8;
    p.setFont(fPista);
    p.setPen(c.textoSecundario);
    p.drawText(QRectF(columna.left(), y, columna.width(), cajaPista.height() * 1.35), flags, pista());
}

}  // namespace tolvan

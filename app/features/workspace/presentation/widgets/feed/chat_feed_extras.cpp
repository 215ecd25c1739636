// The feed's extras around its rows: the typing bubble under the newest message, the spinner
// above the oldest while an older page loads, and the to-bottom button. The dots and the
// spinner ask for their next frame only while they are painted, and only the dots' box: a
// frame of them repaints neither the label nor any row.

#include "features/workspace/presentation/widgets/feed/chat_feed.h"

#include "core/ui/animaciones.h"
#include "core/ui/emoji/texto_con_emojis.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/feed/animaciones_del_feed.h"
#include "features/workspace/presentation/widgets/feed/extras_del_feed.h"
#include "features/workspace/presentation/widgets/feed/pintor_de_fila.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tolvan {

namespace {

constexpr double kMargenDeEscritura = 4;
constexpr double kAltoDelSpinner = 12 + 20 + 12;
// The spinner turns 30 times a second. The dots' opacity moves 0.7 in 600 ms: 20 frames a
// second step it by 0.06, finer than a 7 px dot shows. With animations off the dots rest at
// this opacity and the spinner's arc stands still.
constexpr int64_t kCuadroDelSpinnerMs = 33;
constexpr int64_t kCuadroDeLosPuntosMs = 50;
constexpr double kOpacidadDePuntoQuieto = 0.65;
// The three dots: 7 px each, 11 px apart, 2 px in from where they start.
constexpr double kLadoDelPunto = 7;
constexpr double kPasoDelPunto = 11;
constexpr double kAnchoDeLosPuntos = 2 + 2 * kPasoDelPunto + kLadoDelPunto;

QFont fuenteDeEscritura(QFont f) {
    f.setPixelSize(12);
    f.setWeight(QFont::DemiBold);
    return f;
}

// One dot of the typing bubble in its colour, opaque, drawn `fraccion` device pixels into a
// picture of whole pixels (kept while the colour, the scale and the fraction stay).
const QImage& puntoPintado(const QColor& color, double dpr, QPointF fraccion) {
    struct Hecho {
        QColor color;
        double dpr = 0;
        QPointF fraccion;
        QImage imagen;
    };
    static Hecho hecho;
    QColor opaco = color;
    opaco.setAlpha(255);
    if (hecho.imagen.isNull() || hecho.color != opaco || hecho.dpr != dpr || hecho.fraccion != fraccion) {
        const int lado = static_cast<int>(std::ceil(kLadoDelPunto * dpr)) + 2;
        QImage imagen(lado, lado, QImage::Format_ARGB32_Premultiplied);
        imagen.fill(Qt::transparent);
        {
            QPainter p(&imagen);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(opaco);
            p.drawEllipse(QRectF(fraccion, QSizeF(kLadoDelPunto, kLadoDelPunto) * dpr));
        }
        imagen.setDevicePixelRatio(dpr);
        hecho = {opaco, dpr, fraccion, std::move(imagen)};
    }
    return hecho.imagen;
}

// The typing bubble: rounded, its top left corner tighter.
void pintarFormaDeEscritura(QPainter& p, const QRectF& caja, double r, double rChico, const QColor& fondo) {
    QPainterPath forma;
    forma.moveTo(caja.left() + rChico, caja.top());
    forma.lineTo(caja.right() - r, caja.top());
    forma.arcTo(QRectF(caja.right() - 2 * r, caja.top(), 2 * r, 2 * r), 90, -90);
    forma.lineTo(caja.right(), caja.bottom() - r);
    forma.arcTo(QRectF(caja.right() - 2 * r, caja.bottom() - 2 * r, 2 * r, 2 * r), 0, -90);
    forma.lineTo(caja.left() + r, caja.bottom());
    forma.arcTo(QRectF(caja.left(), caja.bottom() - 2 * r, 2 * r, 2 * r), 270, -90);
    forma.lineTo(caja.left(), caja.top() + rChico);
    forma.arcTo(QRectF(caja.left(), caja.top(), 2 * rChico, 2 * rChico), 180, -90);
    forma.closeSubpath();
    p.fillPath(forma, fondo);
}

}  // namespace

const ChatFeed::MedidaDeEscritura& ChatFeed::medidaDeEscritura() const {
    const QString etiqueta = escritura_.value_or(QString());
    if (!medidaDeEscritura_.hecha || medidaDeEscritura_.etiqueta != etiqueta || medidaDeEscritura_.base != font()) {
        const QFont f = fuenteDeEscritura(font());
        medidaDeEscritura_ = {etiqueta, font(), anchoConEmojis(etiqueta, f), QFontMetricsF(f).height(), true};
    }
    return medidaDeEscritura_;
}

double ChatFeed::altoDeEscritura() const {
    if (!escritura_) return 0;
    const double adentro = ctx_.esGrupo && !escritura_->isEmpty() ? std::max(7.0, medidaDeEscritura().alto) : 7.0;
    return kMargenDeEscritura + 8 + adentro + 8 + kMargenDeEscritura;
}

double ChatFeed::espacioAbajo() const { return kEspacioAbajo + altoDeEscritura(); }

double ChatFeed::espacioArriba() const { return kEspacioArriba + (cargandoAnteriores_ ? kAltoDelSpinner : 0); }

QRectF ChatFeed::cajaDeEscritura() const {
    if (!escritura_ || mensajes_.empty()) return {};
    const bool conEtiqueta = ctx_.esGrupo && !escritura_->isEmpty();
    const double etiqueta = conEtiqueta ? medidaDeEscritura().ancho + 8 : 0;
    const double ancho = std::min(12 + etiqueta + 3 * (7 + 4) + 12, anchoDeFilas() - 40);
    const double alto = altoDeEscritura() - 2 * kMargenDeEscritura;
    // The slot sits at the top of the space below the newest row.
    const double arriba = viewport()->height() + desdeAbajo_ - espacioAbajo() + kMargenDeEscritura;
    return QRectF(20, arriba, ancho, alto);
}

void ChatFeed::setEscritura(std::optional<QString> etiqueta) {
    if (etiqueta == escritura_) return;
    const double antes = altoDeEscritura();
    escritura_ = std::move(etiqueta);
    // Away from the bottom, the rows in view stay where they are.
    if (desdeAbajo_ > 0.5) desdeAbajo_ += altoDeEscritura() - antes;
    actualizarBarra();
    viewport()->update();
}

void ChatFeed::setCargandoAnteriores(bool cargando) {
    if (cargando == cargandoAnteriores_) return;
    cargandoAnteriores_ = cargando;
    actualizarBarra();
    viewport()->update();
}

void ChatFeed::pintarEscritura(QPainter& p, const TolvanColors& c, const QRegion& expuesta) {
    const QRectF caja = cajaDeEscritura();
    if (caja.isEmpty() || caja.bottom() < 0 || caja.top() > viewport()->height()) return;
    if (!expuesta.intersects(caja.toAlignedRect().adjusted(-2, -2, 2, 2))) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double r = kRadioDeEscritura, rChico = 6;
    // A frame of the dots alone fills their part of the bubble; its outline is worked out
    // only when its edge is painted.
    if (!rellenarDentroDeCaja(p, caja, r, 0, c.burbuja)) pintarFormaDeEscritura(p, caja, r, rChico, c.burbuja);
    double x = caja.left() + 12;
    if (ctx_.esGrupo && escritura_ && !escritura_->isEmpty()) {
        const double w = medidaDeEscritura().ancho;
        const QRectF etiqueta(x, caja.top(), w + 1, caja.height());
        // A frame of the dots leaves the label as it is.
        if (expuesta.intersects(etiqueta.toAlignedRect())) {
            p.setFont(fuenteDeEscritura(font()));
            p.setPen(c.textoSecundario);
            pintarConEmojis(p, etiqueta, Qt::AlignVCenter | Qt::AlignLeft, *escritura_);
        }
        x += w + 8;
    }
    const bool animado = animacionesActivas();
    const double t = static_cast<double>(reloj_.elapsed() % PuntitosAnimados::kCicloMs) / PuntitosAnimados::kCicloMs;
    // The three dots stand at the same fraction of a pixel: one dot drawn there once is
    // blended at each dot's opacity.
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QPointF enPixeles = QPointF(x + 2, caja.center().y() - kLadoDelPunto / 2) * dpr;
    const QPointF entero(std::floor(enPixeles.x()), std::floor(enPixeles.y()));
    const QImage& punto = puntoPintado(c.textoSecundario, dpr, enPixeles - entero);
    for (int i = 0; i < 3; ++i) {
        p.setOpacity(animado ? PuntitosAnimados::opacidad(i, t) : kOpacidadDePuntoQuieto);
        p.drawImage(entero / dpr + QPointF(i * kPasoDelPunto, 0), punto);
    }
    p.restore();
    // The dots' next frame, only while they show.
    const QRectF puntos(x, caja.center().y() - kLadoDelPunto / 2, kAnchoDeLosPuntos, kLadoDelPunto);
    if (animado) animaciones_->pedirCuadro(puntos.toAlignedRect().adjusted(-2, -2, 2, 2), kCuadroDeLosPuntosMs);
}

QRectF ChatFeed::rectDelSpinner() const {
    const double arriba = viewport()->height() + desdeAbajo_ - altoTotal();
    return QRectF(viewport()->width() / 2.0 - 10, arriba + kEspacioArriba + 12, 20, 20);
}

void ChatFeed::pintarSpinner(QPainter& p, const TolvanColors& c, const QRegion& expuesta) {
    if (!cargandoAnteriores_ || mensajes_.empty()) return;
    const QRectF circulo = rectDelSpinner();
    if (circulo.bottom() < 0 || circulo.top() > viewport()->height()) return;
    const QRect zona = circulo.toAlignedRect().adjusted(-2, -2, 2, 2);
    if (!expuesta.intersects(zona)) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c.acento, 2, Qt::SolidLine, Qt::RoundCap));
    const bool animado = animacionesActivas();
    const int giro = animado ? static_cast<int>((reloj_.elapsed() % 1000) * 360 / 1000) : 0;
    p.drawArc(circulo.adjusted(1, 1, -1, -1), -giro * 16, 270 * 16);
    p.restore();
    if (animado) animaciones_->pedirCuadro(zona, kCuadroDelSpinnerMs);
}

void ChatFeed::seguirBoton() {
    const bool cambio = botonAlFondo_->estado().alDesplazar(desdeAbajo_);
    if (cambio || botonAlFondo_->isVisible()) botonAlFondo_->actualizar();
    ubicarIslas();
}

void ChatFeed::irAlFinalAnimado() {
    if (!alFinal_) {
        alFinal_ = new QVariantAnimation(this);
        alFinal_->setDuration(250);
        alFinal_->setEasingCurve(QEasingCurve::OutCubic);
        connect(alFinal_, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& v) { desplazarA(v.toDouble()); });
    }
    alFinal_->stop();
    alFinal_->setStartValue(desdeAbajo_);
    alFinal_->setEndValue(0.0);
    alFinal_->start();
}

}  // namespace tolvan

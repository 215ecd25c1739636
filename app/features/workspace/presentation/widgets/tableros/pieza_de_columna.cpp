/*
 * Works out where a column dragged sideways would land and paints it on the way. The pointer gives
 * a left edge and a slot, and the slot gives the order of ids to show. The floating piece is drawn
 * into an image that is reused until its landing progress or the pixel ratio changes. The backdrop
 * keeps a picture of what lies beneath; tomar must come first, as refrescar does nothing without a
 * picture.
 */
#include "features/workspace/presentation/widgets/tableros/pieza_de_columna.h"

#include "core/ui/theme/tolvan_colors.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <algorithm>
#include <cmath>

namespace tolvan {

namespace {

constexpr double kEntrePiezas = 8;
constexpr double kFueraDelGrupo = 16;
constexpr double kRadioDePieza = 14;
constexpr double kAumentoDePieza = 0.03;

}  // namespace

UbicacionDePieza ubicarPieza(double punteroX, double agarre, double grupoX, double grupoAncho, double ancho,
                             int columnas) {
    UbicacionDePieza u;
    const double x0 = punteroX - agarre;
    const double minimo = grupoX - 0.35 * ancho;
    // A group narrower than 0.3 of a column would put the upper limit below the lower one, which
    // std::clamp does not allow.
    const double maximo = std::max(minimo, grupoX + grupoAncho - 0.65 * ancho);
    u.x = std::clamp(x0, minimo, maximo);
    // Uses the unclamped edge, so the slot and `fuera` follow the pointer even after the drawn
    // piece has stopped at its limit.
    const double centro = x0 + ancho / 2 - grupoX;
    u.fuera = centro < -kFueraDelGrupo || centro > grupoAncho + kFueraDelGrupo;
    const int ultimo = std::max(0, columnas - 1);
    // The added 4 is half the gap, so the slot changes midway between columns: at 200 wide, a
    // centre of 204 gives 208 / 208, slot 1. Centres left of the group floor below 0 and are
    // clamped to the first slot.
    u.destino = std::clamp(int(std::floor((centro + 4) / (ancho + kEntrePiezas))), 0, ultimo);
    return u;
}

double altoMaximoDePieza(double altoDeRanura, double altoDePantalla) {
    // The floor of 160 is applied last and wins: a slot 100 high still gives 160, while 900 on a
    // screen of 1000 gives 600.
    return std::max(std::min(altoDeRanura, 0.6 * altoDePantalla), 160.0);
}

QStringList ordenMostrado(const QStringList& delTablero, const QStringList* pendiente, const QString& arrastrada,
                          int destino) {
    QStringList orden = delTablero;
    // If a column was added or removed while the order was being saved, the board's own order is
    // shown. The check relies on ids not being repeated.
    if (pendiente && pendiente->size() == delTablero.size() &&
        std::all_of(pendiente->begin(), pendiente->end(), [&](const QString& id) { return delTablero.contains(id); }))
        orden = *pendiente;
    if (arrastrada.isEmpty()) return orden;
    const qsizetype i = orden.indexOf(arrastrada);
    if (i < 0) return orden;
    // Taken out first, so `destino` counts places among the remaining columns: in a, b, c, moving
    // a to 2 gives b, c, a.
    orden.removeAt(i);
    orden.insert(std::clamp<qsizetype>(destino, 0, orden.size()), arrastrada);
    return orden;
}

QString avisoDePiezaFuera(TaskWorkflow estado) {
    return QStringLiteral("Se ordena dentro de ") + estado.etiqueta() +
           QStringLiteral(". Para pasarla a otro estado: ⋮ › Pasar a…");
}

PiezaDeColumna::PiezaDeColumna(QPixmap contenido, double ancho, QWidget* ventana)
    : QWidget(ventana), contenido_(std::move(contenido)), ancho_(ancho) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // Sized once for the lifted state: a picture 250 wide takes 257.5, rounded up to 258, plus 48
    // of margins, 306.
    const QSizeF s = contenido_.deviceIndependentSize();
    resize(int(std::ceil(s.width() * (1 + kAumentoDePieza))) + 2 * kMargen,
           int(std::ceil(s.height() * (1 + kAumentoDePieza))) + 2 * kMargen);
}

void PiezaDeColumna::ubicar(QPointF esquina) {
    esquina_ = esquina;
    move(int(std::round(esquina.x())) - kMargen, int(std::round(esquina.y())) - kMargen);
}

void PiezaDeColumna::setAterrizaje(double t) {
    const double nuevo = std::clamp(t, 0.0, 1.0);
    if (nuevo == t_) return;
    t_ = nuevo;
    update();
}

void PiezaDeColumna::paintEvent(QPaintEvent*) {
    ++repintados_;
    // The piece is drawn once for its landing progress and then only copied: while it is
    // dragged that is a single picture for every move.
    const qreal dpr = devicePixelRatioF();
    // `imagenT_` starts at -1, outside the 0 to 1 of `t_`, so it can never match before the first
    // drawing.
    if (imagen_.isNull() || imagenT_ != t_ || imagen_.devicePixelRatio() != dpr) {
        imagen_ = QImage((QSizeF(size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        imagen_.setDevicePixelRatio(dpr);
        imagen_.fill(Qt::transparent);
        QPainter p(&imagen_);
        dibujar(p);
        imagenT_ = t_;
    }
    QPainter p(this);
    p.drawImage(0, 0, imagen_);
}

void PiezaDeColumna::dibujar(QPainter& p) const {
    const double m = 1 - t_;
    const QSizeF s = contenido_.deviceIndependentSize();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Scaled about the column's top centre.
    const double escala = 1 + kAumentoDePieza * m;
    p.translate(kMargen + ancho_ / 2, kMargen);
    p.scale(escala, escala);
    // A column 200 wide thus grows 3 px to each side while its top edge stays in place.
    p.translate(-ancho_ / 2, 0);
    const QRectF caja(QPointF(0, 0), s);
    if (m > 0) {
        // A soft shadow below it: rings of fading darkness, offset 6 down, about 20 wide.
        p.setPen(Qt::NoPen);
        // Largest ring first, 10 px out at alpha 1, down to 1 px out at alpha 6; they overlap, so
        // the darkness builds up toward the column.
        for (int i = 10; i >= 1; --i) {
            const double d = i * 2.0;
            QColor sombra(0, 0, 0, int(std::round(m * 60.0 / 10.0 * (1.0 - (i - 1) / 10.0))));
            p.setBrush(sombra);
            p.drawRoundedRect(caja.translated(0, 6).adjusted(-d / 2, -d / 2, d / 2, d / 2), kRadioDePieza + d / 2,
                              kRadioDePieza + d / 2);
        }
    }
    QPainterPath forma;
    forma.addRoundedRect(caja, kRadioDePieza, kRadioDePieza);
    // Clipped only after the shadow, which lies mostly outside this shape and would be cut away.
    p.setClipPath(forma);
    p.setOpacity(1 - 0.06 * m);
    p.drawPixmap(caja.topLeft(), contenido_);
}

FondoDePieza::FondoDePieza(QWidget* raiz, QWidget* ventana) : QWidget(ventana), raiz_(raiz) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // It paints every pixel it covers, so Qt paints nothing under it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void FondoDePieza::tomar(QRect caja) {
    const qreal dpr = devicePixelRatioF();
    cuadro_ = QPixmap((QSizeF(caja.size()) * dpr).toSize());
    cuadro_.setDevicePixelRatio(dpr);
    // The geometry is set before copying because copiar works out its offsets from pos().
    setGeometry(caja);
    copiar(QRegion(caja));
    update();
    show();
}

void FondoDePieza::refrescar(const QRegion& region) {
    const QRegion dentro = region & geometry();
    if (dentro.isEmpty() || cuadro_.isNull()) return;
    copiar(dentro);
    // The region is in window coordinates, but update expects the widget's own.
    update(dentro.translated(-pos()));
}

void FondoDePieza::copiar(const QRegion& enLaVentana) {
    if (!raiz_ || !parentWidget()) return;
    const QPoint origen = raiz_->mapTo(parentWidget(), QPoint(0, 0));
    // The region's top left corner lands at the offset given, the rest follows it.
    const QPoint destino = enLaVentana.boundingRect().topLeft() - pos();
    // With the backdrop at (100, 50), the root at (0, 40) and a region starting at (120, 90), the
    // root is read from (120, 50) and drawn at (20, 40). Drawing the background too covers the old
    // pixels.
    raiz_->render(&cuadro_, destino, enLaVentana.translated(-origen),
                  QWidget::DrawWindowBackground | QWidget::DrawChildren);
}

void FondoDePieza::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setClipRegion(event->region());
    p.drawPixmap(0, 0, cuadro_);
}

}  // namespace tolvan

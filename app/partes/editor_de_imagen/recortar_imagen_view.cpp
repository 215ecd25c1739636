/*
 * Shows the picture turned under a crop frame and lets the user drag the frame, turn by quarters
 * or fine-tune with a dial. ajuste_ holds the state in canvas units, and changes go through
 * poner(), which updates the buttons, the dial, the layout and the paint. ubicar() derives
 * escala_, which painting and dragging use to go between canvas units and pixels, so it has to run
 * whenever the canvas or the widget changes size. The dial does not settle the angle itself: it
 * emits a wanted value and shows what setGrados() hands back.
 */
#include "partes/editor_de_imagen/recortar_imagen_view.h"

#include "core/ui/iconos/icono.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tolvan {
namespace {

// The two grab zones are screen pixels, while the smallest side is in canvas units, as it is
// applied after dividing by escala_.
constexpr double kZonaDeEsquina = 28;
constexpr double kZonaDeBorde = 14;
constexpr double kLadoMinimo = 16;
constexpr int kFila = 68;  // the top row: 12 around a 44 px button

QToolButton* botonBlancoDeRecorte(QWidget* parent, NombreDeIcono icono, const QString& ayuda, const char* clave) {
    auto* b = new QToolButton(parent);
    b->setIcon(tolvan::icono(icono, QColor(Qt::white)));
    b->setIconSize(QSize(22, 22));
    b->setToolTip(ayuda);
    b->setAccessibleName(ayuda);
    b->setObjectName(QString::fromLatin1(clave));
    b->setFixedSize(44, 44);
    b->setFocusPolicy(Qt::NoFocus);
    b->setStyleSheet(
        QStringLiteral("QToolButton { background: rgba(255,255,255,20); color: white; border: none;"
                       " border-radius: 22px; font-size: 20px; }"
                       "QToolButton:disabled { color: rgba(255,255,255,89); }"));
    return b;
}

double distancia(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

}  // namespace

RuletaDeGiro::RuletaDeGiro(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("recorte-ruleta"));
    setFixedSize(380, 110);
    setAccessibleName(QStringLiteral("Enderezar"));
    setCursor(Qt::SizeHorCursor);
}

// Shows the angle without emitting, so the answer from poner() does not start another round.
void RuletaDeGiro::setGrados(double grados) {
    grados_ = grados;
    setAccessibleDescription(QString::number(std::lround(grados)) + QStringLiteral(" grados"));
    update();
}

// Limits the angle to 45 degrees either way and snaps to zero near the middle: 50 becomes 45 and
// 0.5 becomes 0. grados_ is left alone here; it changes when the listener calls setGrados().
void RuletaDeGiro::_cambiar(double grados) {
    double v = std::clamp(grados, -45.0, 45.0);
    if (std::abs(v) < 0.6) v = 0;
    if (v != grados_) Q_EMIT alCambiar(v);
}

void RuletaDeGiro::mousePressEvent(QMouseEvent* evento) { ultimaX_ = evento->position().x(); }

void RuletaDeGiro::mouseMoveEvent(QMouseEvent* evento) {
    const double dx = evento->position().x() - ultimaX_;
    ultimaX_ = evento->position().x();
    // The minus makes the scale follow the pointer: dragging right lowers the angle, which shifts
    // the marks to the right.
    _cambiar(grados_ - dx / kPixelesPorGrado);
}

void RuletaDeGiro::mouseDoubleClickEvent(QMouseEvent*) { Q_EMIT alCambiar(0); }

void RuletaDeGiro::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double centro = width() / 2.0;
    QFont letra = font();
    letra.setPixelSize(12);
    letra.setWeight(QFont::DemiBold);
    p.setFont(letra);
    for (int i = -45; i <= 45; ++i) {
        const double e = i - grados_;
        if (std::abs(e) > 30) continue;
        // Marks lie on a circle of radius 220 centred above the widget at y -140, so its lowest
        // point is at y 80. Each degree takes 1.5 degrees of arc: with grados_ at 10, mark 30 has
        // e 20 and g 60 degrees, which puts it 110 px right of centre at y 50.5, with opacity
        // 0.41.
        const double g = (90 - 1.5 * e) * std::numbers::pi / 180;
        const double a = std::clamp(1 - std::abs(e) / 34, 0.15, 1.0);
        const double radio = i % 10 == 0 ? 2.6 : (i % 5 == 0 ? 1.6 : 1.0);
        QColor blanco(255, 255, 255);
        blanco.setAlphaF(a);
        p.setPen(Qt::NoPen);
        p.setBrush(blanco);
        p.drawEllipse(QPointF(centro + 220 * std::cos(g), -140 + 220 * std::sin(g)), radio, radio);
        // Numbers sit 16 px further in and are tilted with the arc, so the one in the middle
        // stands upright.
        if (i % 10 == 0) {
            p.save();
            p.translate(centro + 204 * std::cos(g), -140 + 204 * std::sin(g));
            p.rotate(g * 180 / std::numbers::pi - 90);
            p.setPen(blanco);
            p.drawText(QRectF(-20, -8, 40, 16), Qt::AlignCenter, QString::number(i));
            p.restore();
        }
    }
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    const QPointF triangulo[] = {{centro, 90}, {centro - 7, 101}, {centro + 7, 101}};
    p.drawPolygon(triangulo, 3);
}

RecortarImagenView::RecortarImagenView(QByteArray bytes, AjusteDeImagen ajuste, QWidget* parent)
    : QWidget(parent), imagen_(QImage::fromData(bytes)), inicial_(ajuste), ajuste_(ajuste) {
    setObjectName(QStringLiteral("recorte"));
    cancelar_ = botonBlancoDeRecorte(this, "close", QStringLiteral("Cancelar"), "recorte-cancelar");
    connect(cancelar_, &QToolButton::clicked, this, &RecortarImagenView::alCancelar);
    restablecer_ = new QPushButton(QStringLiteral("Restablecer"), this);
    restablecer_->setObjectName(QStringLiteral("recorte-restablecer"));
    restablecer_->setFocusPolicy(Qt::NoFocus);
    restablecer_->setStyleSheet(
        QStringLiteral("QPushButton { color: white; background: transparent; border: none;"
                       " font-size: 14px; padding: 8px; }"
                       "QPushButton:disabled { color: rgba(255,255,255,89); }"));
    connect(restablecer_, &QPushButton::clicked, this, [this] { poner(ajuste_.restablecer()); });
    girar_ = botonBlancoDeRecorte(this, "rotate_right", QStringLiteral("Girar"), "recorte-girar");
    connect(girar_, &QToolButton::clicked, this, [this] { poner(ajuste_.girarCuarto()); });
    listo_ = botonBlancoDeRecorte(this, "check", QStringLiteral("Guardar recorte"), "recorte-listo");
    connect(listo_, &QToolButton::clicked, this, [this] {
        if (_hayCambios()) Q_EMIT alGuardar(ajuste_);
    });
    ruleta_ = new RuletaDeGiro(this);
    connect(ruleta_, &RuletaDeGiro::alCambiar, this, [this](double grados) { poner(ajuste_.conFino(grados)); });
    poner(ajuste_);
}

// ajuste_ is stored first because the calls below read it. The layout is redone each time since a
// turn can change the canvas size and with it escala_.
void RecortarImagenView::poner(const AjusteDeImagen& ajuste) {
    ajuste_ = ajuste;
    restablecer_->setEnabled(!ajuste_.sinCambios());
    const bool cambios = _hayCambios();
    listo_->setEnabled(cambios);
    listo_->setToolTip(cambios ? QStringLiteral("Guardar recorte") : QStringLiteral("Sin cambios para guardar"));
    const QString acento = palette().color(QPalette::Highlight).name();
    listo_->setStyleSheet(QStringLiteral("QToolButton { background: %1; color: %2; border: none; border-radius: 22px;"
                                         " font-size: 20px; }"
                                         "QToolButton:disabled { background: rgba(%3,%4,%5,89);"
                                         " color: rgba(255,255,255,140); }")
                              .arg(acento, palette().color(QPalette::HighlightedText).name())
                              .arg(palette().color(QPalette::Highlight).red())
                              .arg(palette().color(QPalette::Highlight).green())
                              .arg(palette().color(QPalette::Highlight).blue()));
    ruleta_->setGrados(ajuste_.fino());
    ubicar();
    update();
}

// Fits the canvas, centred, between the top row and the dial. At 1000x800 the area is 952x570 from
// (24, 84), leaving 146 px for the dial and its margins; a 2000x1000 canvas gets scale 0.476 and a
// 952x476 box with its top at 131. Small pictures are enlarged too. The result is empty when there
// is no room or no canvas.
QRectF RecortarImagenView::cajaDelLienzo() const {
    const QRectF area(24, kFila + 16, width() - 48, height() - kFila - 32 - 110 - 20);
    const QSizeF lienzo = ajuste_.lienzo();
    if (area.width() <= 0 || area.height() <= 0 || lienzo.isEmpty()) return {};
    const double escala = std::min(area.width() / lienzo.width(), area.height() / lienzo.height());
    const QSizeF caja = lienzo * escala;
    return QRectF(area.center() - QPointF(caja.width() / 2, caja.height() / 2), caja);
}

void RecortarImagenView::ubicar() {
    const QRectF caja = cajaDelLienzo();
    const QSizeF lienzo = ajuste_.lienzo();
    // Falls back to 1 when there is no box, because _arrastrar() divides by it.
    escala_ = lienzo.width() > 0 && !caja.isEmpty() ? caja.width() / lienzo.width() : 1;
    cancelar_->move(12, 12);
    listo_->move(width() - 12 - 44, 12);
    girar_->move(listo_->x() - 8 - 44, 12);
    restablecer_->adjustSize();
    // The room between cancel and rotate with 8 px gaps, 180 px at width 360; the reset button is
    // squeezed into it rather than covering the cancel button.
    const int anchoLibre = std::max(0, girar_->x() - 8 - (cancelar_->x() + 44 + 8));
    restablecer_->setFixedWidth(std::min(restablecer_->sizeHint().width(), anchoLibre));
    restablecer_->move(girar_->x() - 8 - restablecer_->width(), 12 + (44 - restablecer_->height()) / 2);
    ruleta_->move((width() - ruleta_->width()) / 2, height() - 20 - ruleta_->height());
}

void RecortarImagenView::resizeEvent(QResizeEvent*) { ubicar(); }

// Measured from the top left of the box given by cajaDelLienzo(), not of the widget; callers shift
// the pointer or the painter to match.
QRectF RecortarImagenView::_rectEnPantalla() const {
    const QRectF r = ajuste_.recorte();
    return QRectF(QPointF(r.left() * escala_, r.top() * escala_), QPointF(r.right() * escala_, r.bottom() * escala_));
}

// Corners are tested before edges and edges before the inside, because the zones overlap. On a
// 200x100 frame at the origin, (20, 10) is 22.4 px from the corner and takes supIzq, (50, 10)
// takes sup, and (50, 30) takes mover.
RecortarImagenView::Agarre RecortarImagenView::_queSeAgarra(QPointF p) const {
    const QRectF r = _rectEnPantalla();
    if (distancia(p, r.topLeft()) <= kZonaDeEsquina) return Agarre::supIzq;
    if (distancia(p, r.topRight()) <= kZonaDeEsquina) return Agarre::supDer;
    if (distancia(p, r.bottomLeft()) <= kZonaDeEsquina) return Agarre::infIzq;
    if (distancia(p, r.bottomRight()) <= kZonaDeEsquina) return Agarre::infDer;
    const bool across = r.left() - kZonaDeEsquina <= p.x() && p.x() <= r.right() + kZonaDeEsquina;
    const bool along = r.top() - kZonaDeEsquina <= p.y() && p.y() <= r.bottom() + kZonaDeEsquina;
    if (across && std::abs(p.y() - r.top()) <= kZonaDeBorde) return Agarre::sup;
    if (across && std::abs(p.y() - r.bottom()) <= kZonaDeBorde) return Agarre::inf;
    if (along && std::abs(p.x() - r.left()) <= kZonaDeBorde) return Agarre::izq;
    if (along && std::abs(p.x() - r.right()) <= kZonaDeBorde) return Agarre::der;
    if (r.left() <= p.x() && p.x() < r.right() && r.top() <= p.y() && p.y() < r.bottom()) return Agarre::mover;
    return Agarre::ninguno;
}

// The grip is chosen once per press, so the drag keeps its side even when the pointer runs ahead
// of the frame.
void RecortarImagenView::empezarArrastre(QPointF enCaja) { agarre_ = _queSeAgarra(enCaja); }

void RecortarImagenView::_arrastrar(QPointF desplazamiento) {
    if (agarre_ == Agarre::ninguno) return;
    // Pointer steps are pixels and the frame is in canvas units: at escala_ 0.5, a 10 px step
    // moves it by 20.
    const double dx = desplazamiento.x() / escala_;
    const double dy = desplazamiento.y() / escala_;
    const QRectF viejo = ajuste_.recorte();
    double l = viejo.left(), t = viejo.top(), r = viejo.right(), b = viejo.bottom();
    const bool sup = agarre_ == Agarre::sup || agarre_ == Agarre::supIzq || agarre_ == Agarre::supDer;
    const bool inf = agarre_ == Agarre::inf || agarre_ == Agarre::infIzq || agarre_ == Agarre::infDer;
    const bool izq = agarre_ == Agarre::izq || agarre_ == Agarre::supIzq || agarre_ == Agarre::infIzq;
    const bool der = agarre_ == Agarre::der || agarre_ == Agarre::supDer || agarre_ == Agarre::infDer;
    if (agarre_ == Agarre::mover) {
        l += dx, r += dx, t += dy, b += dy;
    } else {
        // A dragged side stops 16 units short of the opposite one, so the frame cannot flip: with
        // top 100, bottom 300 and dy 250, top becomes 284.
        if (sup) t = std::min(viejo.top() + dy, viejo.bottom() - kLadoMinimo);
        if (inf) b = std::max(viejo.bottom() + dy, viejo.top() + kLadoMinimo);
        if (izq) l = std::min(viejo.left() + dx, viejo.right() - kLadoMinimo);
        if (der) r = std::max(viejo.right() + dx, viejo.left() + kLadoMinimo);
    }
    const QRectF pedido(QPointF(l, t), QPointF(r, b));
    poner(ajuste_.conRecorte(ajuste_.limitar(viejo, pedido)));
}

void RecortarImagenView::mousePressEvent(QMouseEvent* evento) {
    const QRectF caja = cajaDelLienzo();
    // A press outside the box starts no drag. Inside, the pointer is moved to box coordinates,
    // which _queSeAgarra() expects.
    if (!caja.contains(evento->position())) return;
    ultimo_ = evento->position();
    empezarArrastre(evento->position() - caja.topLeft());
    update();
}

void RecortarImagenView::mouseMoveEvent(QMouseEvent* evento) {
    const QPointF d = evento->position() - ultimo_;
    ultimo_ = evento->position();
    _arrastrar(d);
}

void RecortarImagenView::mouseReleaseEvent(QMouseEvent*) {
    terminarArrastre();
    update();
}

void RecortarImagenView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    const QRectF caja = cajaDelLienzo();
    if (caja.isEmpty()) return;
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.save();
    // The picture is drawn turned about the centre of the box; restore() then drops the turn,
    // because the frame stays upright.
    p.translate(caja.center());
    p.rotate(ajuste_.radianes() * 180 / std::numbers::pi);
    const QSizeF dibujo(ajuste_.ancho() * escala_, ajuste_.alto() * escala_);
    p.drawImage(QRectF(QPointF(-dibujo.width() / 2, -dibujo.height() / 2), dibujo), imagen_);
    p.restore();

    p.translate(caja.topLeft());
    const QRectF r = _rectEnPantalla();
    const double lado = std::max(caja.width(), caja.height());
    QPainterPath sombra;
    // The shade reaches beyond the box by its longer side, so anything drawn outside is dimmed as
    // well. For a 400x300 box it spans 1200x1100 from (-400, -400), with the frame cut out.
    sombra.addRect(QRectF(-lado, -lado, caja.width() + 2 * lado, caja.height() + 2 * lado));
    QPainterPath hueco;
    hueco.addRect(r);
    p.fillPath(sombra.subtracted(hueco), QColor(0, 0, 0, 153));
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
    if (agarre_ != Agarre::ninguno) {
        p.setPen(QPen(QColor(255, 255, 255, 102), 1));
        for (double f : {1.0 / 3, 2.0 / 3}) {
            p.drawLine(QPointF(r.left() + r.width() * f, r.top()), QPointF(r.left() + r.width() * f, r.bottom()));
            p.drawLine(QPointF(r.left(), r.top() + r.height() * f), QPointF(r.right(), r.top() + r.height() * f));
        }
    }
    // Moving the brackets out by 2 px puts the inner edge of their 4 px stroke on the frame's
    // line.
    const QRectF e = r.adjusted(-2, -2, 2, 2);
    // Half the shorter side is the limit, so two brackets on one side do not overlap: 15 px for a
    // 30 px frame, 22 px from 44 px up.
    const double largo = std::min(std::min(r.width(), r.height()) / 2, 22.0);
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::SquareCap));
    p.drawLine(e.topLeft(), e.topLeft() + QPointF(largo, 0));
    p.drawLine(e.topLeft(), e.topLeft() + QPointF(0, largo));
    p.drawLine(e.topRight(), e.topRight() + QPointF(-largo, 0));
    p.drawLine(e.topRight(), e.topRight() + QPointF(0, largo));
    p.drawLine(e.bottomLeft(), e.bottomLeft() + QPointF(largo, 0));
    p.drawLine(e.bottomLeft(), e.bottomLeft() + QPointF(0, -largo));
    p.drawLine(e.bottomRight(), e.bottomRight() + QPointF(-largo, 0));
    p.drawLine(e.bottomRight(), e.bottomRight() + QPointF(0, -largo));
}

}  // namespace tolvan

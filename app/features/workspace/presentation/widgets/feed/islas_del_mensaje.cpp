/*
 * Decides where the islands go, sizes them to the width on offer, and draws them with a shared
 * animation value from 0 to 1. The child buttons hold geometry, emoji and checked state and take
 * the clicks, but paint nothing; paintEvent reads those back and draws everything itself. So
 * setOpciones, through disponer, must settle the buttons before a paint can show them correctly.
 * mostrar drives the animation, and setAnimacion turns each value into visibility and a repaint.
 */
#include "features/workspace/presentation/widgets/feed/islas_del_mensaje.h"

#include "core/ui/animaciones.h"
#include "core/ui/emoji/texto_con_emojis.h"
#include "core/ui/theme/tolvan_colors.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace tolvan {

namespace {

constexpr double kAltoDeIsla = 48;
// Four 44 px cells, three emojis and the more button, with 4 px at each end: 184 px.
constexpr double kAnchoReacciones = 4 + 4 * 44 + 4;
constexpr double kEspacio = 8;

// Used both to measure the label and to paint it; if the two differed, the label could overflow
// its island.
QFont fuenteDeRotulo(QFont f) {
    f.setPixelSize(14);
    f.setWeight(QFont::Bold);
    return f;
}

// A flag, 20 px: filled when the message already is a task.
void pintarBandera(QPainter& p, const QRectF& cuadro, const QColor& color, bool llena) {
    p.save();
    p.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(llena ? QBrush(color) : QBrush(Qt::NoBrush));
    const QPointF o = cuadro.topLeft();
    p.drawLine(o + QPointF(5, 3), o + QPointF(5, 18));
    p.drawPolygon(QPolygonF(
        {o + QPointF(5, 3), o + QPointF(16, 3), o + QPointF(13, 7.5), o + QPointF(16, 12), o + QPointF(5, 12)}));
    p.restore();
}

}  // namespace

// Tries above the row, then below it, then over the row itself. With islands 48 high and a
// viewport from 0 to 600, a row from 100 to 160 puts them above at 48; a row from 30 to 90 would
// need -22, so they go below at 94.
std::optional<std::pair<QPointF, bool>> FilaSeleccionable::ubicarIslas(bool alLadoDerecho, const QRectF& fila,
                                                                       const QSizeF& tamano, const QRectF& visor) {
    const QRectF visible = fila.intersected(visor);
    if (visible.width() <= 0 || visible.height() <= 0) return std::nullopt;
    const double w = tamano.width(), h = tamano.height();
    double x = alLadoDerecho ? fila.right() - 12 - w : fila.left() + 12;
    // The inner max keeps the upper bound from falling under the lower one, which std::clamp
    // requires. Islands wider than the viewport therefore start at its left edge.
    x = std::clamp(x, visor.left(), std::max(visor.left(), visor.right() - w));
    const double arriba = fila.top() - 4 - h;
    if (arriba >= visor.top()) return std::make_pair(QPointF(x, arriba), true);
    const double abajo = fila.bottom() + 4;
    if (abajo + h <= visor.bottom()) return std::make_pair(QPointF(x, abajo), false);
    // Reached when the row leaves no room on either side: a row from -50 to 400 in a viewport from
    // 0 to 300 gets its islands at 4, just inside its visible top.
    const double y = std::clamp(visible.top() + 4, visor.top(), std::max(visor.top(), visor.bottom() - h));
    return std::make_pair(QPointF(x, y), false);
}

const QStringList& FilaDeReaccionesRapidas::rapidas() {
    static const QStringList lista{QStringLiteral("👍"), QStringLiteral("❤️"), QStringLiteral("😂")};
    return lista;
}

QStringList FilaDeReaccionesRapidas::paraMostrar(const std::optional<QString>& miReaccion) {
    if (!miReaccion || miReaccion->isEmpty() || rapidas().contains(*miReaccion)) return rapidas();
    return {rapidas()[0], rapidas()[1], *miReaccion};
}

QString FilaDeReaccionesRapidas::etiquetaDe(const QString& emoji, bool mia) {
    return (mia ? QStringLiteral("Quitar tu reacción ") : QStringLiteral("Reaccionar con ")) + emoji;
}

double IslaDeTarea::anchoConRotulo(const QFont& base, bool yaEsTarea) {
    // The 58 is 16 px before the icon, 20 for the icon, 6 between icon and label, and 16 after the
    // label, matching the offsets used in paintEvent.
    return std::ceil(QFontMetricsF(fuenteDeRotulo(base)).horizontalAdvance(rotulo(yaEsTarea))) + 58;
}

// Needs hasta greater than desde. At animacion 0.5 in the interval 0.25 to 1, t is 1/3 and the
// eased value about 0.70, giving a shift of about 1.8 px and a scale of about 0.98. The shift
// points towards the row, down for islands above it and up otherwise, so they move away from the
// row as they appear.
Aparece Aparece::en(double animacion, double desde, double hasta, bool arriba) {
    const double t = std::clamp((animacion - desde) / (hasta - desde), 0.0, 1.0);
    const double v = std::clamp(QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t), 0.0, 1.0);
    return {v, (1 - v) * 6 * (arriba ? 1 : -1), 0.92 + 0.08 * v};
}

IslasDelMensaje::IslasDelMensaje(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("islas-del-mensaje"));
    setAccessibleName(QStringLiteral("Acciones del mensaje"));
    tarea_ = new BotonDeIsla(this);
    tarea_->setObjectName(QStringLiteral("isla-tarea"));
    tarea_->setCursor(Qt::PointingHandCursor);
    // The id is read at the time of the click, so the same buttons serve whichever message was set
    // last.
    connect(tarea_, &QAbstractButton::clicked, this, [this] { Q_EMIT tareaTocada(opciones_.id); });
    reacciones_ = new QWidget(this);
    reacciones_->setObjectName(QStringLiteral("reacciones-rapidas"));
    reacciones_->setAccessibleName(QStringLiteral("Reacciones rápidas"));
    for (int i = 0; i < 3; ++i) {
        auto* b = new BotonDeIsla(reacciones_);
        b->setCursor(Qt::PointingHandCursor);
        connect(b, &QAbstractButton::clicked, this,
                [this, b] { Q_EMIT emojiElegido(opciones_.id, b->property("emoji").toString()); });
        emojis_.push_back(b);
    }
    mas_ = new BotonDeIsla(reacciones_);
    mas_->setObjectName(QStringLiteral("reaccion-rapida-mas"));
    mas_->setToolTip(QStringLiteral("Más emojis"));
    mas_->setAccessibleName(QStringLiteral("Más emojis"));
    mas_->setCursor(Qt::PointingHandCursor);
    connect(mas_, &QAbstractButton::clicked, this, [this] { Q_EMIT masEmojis(opciones_.id); });
    hide();
}

void IslasDelMensaje::setOpciones(const OpcionesDeIslas& opciones, double anchoMaximo) {
    if (opciones == opciones_ && anchoMaximo == anchoMaximo_) return;
    opciones_ = opciones;
    anchoMaximo_ = std::max(0.0, anchoMaximo);
    disponer();
}

void IslasDelMensaje::disponer() {
    const bool conTarea = opciones_.tarea, conReacciones = opciones_.reacciones;
    // The reactions row takes 184 px plus the 8 px gap. Of 400 px, 208 remain for the task island:
    // a label 80 px wide needs 138 and is shown, while with 300 px only 108 remain and the island
    // shrinks to a 48 px circle with the icon.
    const double sitio = conReacciones ? anchoMaximo_ - 192 : anchoMaximo_;
    const double conLetrero = IslaDeTarea::anchoConRotulo(font(), opciones_.yaEsTarea);
    conRotulo_ = conLetrero <= sitio;
    const double anchoTarea = conTarea ? (conRotulo_ ? conLetrero : kAltoDeIsla) : 0;
    tarea_->setVisible(conTarea);
    tarea_->setToolTip(conRotulo_ ? QString() : IslaDeTarea::rotulo(opciones_.yaEsTarea));
    tarea_->setAccessibleName(IslaDeTarea::etiquetaAccesible(opciones_.yaEsTarea));
    reacciones_->setVisible(conReacciones);
    const double ancho =
        anchoTarea + (conTarea && conReacciones ? kEspacio : 0) + (conReacciones ? kAnchoReacciones : 0);
    setFixedSize(static_cast<int>(std::ceil(ancho)), static_cast<int>(kAltoDeIsla));
    // My messages' islands line up on the right, the others' on the left (the widget is as
    // wide as its islands, so only the order matters).
    tarea_->setGeometry(0, 0, static_cast<int>(anchoTarea), static_cast<int>(kAltoDeIsla));
    const int xReacciones = conTarea ? static_cast<int>(anchoTarea + kEspacio) : 0;
    reacciones_->setGeometry(xReacciones, 0, static_cast<int>(kAnchoReacciones), static_cast<int>(kAltoDeIsla));
    const QStringList mostrar = FilaDeReaccionesRapidas::paraMostrar(opciones_.miReaccion);
    for (int i = 0; i < 3; ++i) {
        BotonDeIsla* b = emojis_[static_cast<size_t>(i)];
        const QString& e = mostrar[i];
        const bool mia = opciones_.miReaccion && *opciones_.miReaccion == e;
        // This property is the link between a button and its emoji: both the click handler and
        // paintEvent read it, so it has to change together with the checked state.
        b->setProperty("emoji", e);
        b->setObjectName(QStringLiteral("reaccion-rapida-") + e);
        b->setAccessibleName(FilaDeReaccionesRapidas::etiquetaDe(e, mia));
        b->setCheckable(true);
        b->setChecked(mia);
        b->setGeometry(4 + i * 44, 2, 44, 44);
    }
    mas_->setGeometry(4 + 3 * 44, 2, 44, 44);
    update();
}

void IslasDelMensaje::setArriba(bool arriba) {
    if (arriba_ == arriba) return;
    arriba_ = arriba;
    update();
}

void IslasDelMensaje::mostrar(bool mostrar) {
    // Islands with nothing to offer are never wanted, so asking to show them makes them leave or
    // stay hidden.
    queridas_ = mostrar && !vacias();
    // Islands that are leaving take no taps.
    setAttribute(Qt::WA_TransparentForMouseEvents, !queridas_);
    if (!animacionesActivas()) {
        // Stopped first, or a running animation would overwrite the final value on its next tick.
        if (animador_) animador_->stop();
        setAnimacion(queridas_ ? 1 : 0);
        return;
    }
    if (!animador_) {
        animador_ = new QVariantAnimation(this);
        connect(animador_, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& v) { setAnimacion(v.toDouble()); });
    }
    const double destino = queridas_ ? 1 : 0;
    // Already at rest at the target: the value stays, but setAnimacion still brings the visibility
    // in line with queridas_.
    if (animacion_ == destino && animador_->state() != QAbstractAnimation::Running) {
        setAnimacion(destino);
        return;
    }
    animador_->stop();
    animador_->setStartValue(animacion_);
    animador_->setEndValue(destino);
    // Starting from the current value avoids a jump when the direction changes midway, and the
    // time shrinks with the distance left: from 0.6, leaving takes 60 ms and appearing takes 80
    // ms.
    animador_->setDuration(static_cast<int>(std::abs(destino - animacion_) * (queridas_ ? 200 : 100)));
    animador_->start();
}

void IslasDelMensaje::setAnimacion(double valor) {
    animacion_ = valor;
    // Leaving islands stay visible until the value reaches 0, and wanted ones are shown while it
    // is still 0 so that their first frames can be painted.
    setVisible(animacion_ > 0 || queridas_);
    update();
}

void IslasDelMensaje::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TolvanColors c = TolvanColorsX::colors(this);
    const bool derecha = opciones_.esMio;
    auto conAparicion = [&](const QRectF& caja, double desde, double hasta, auto&& pintar) {
        const Aparece a = Aparece::en(animacion_, desde, hasta, arriba_);
        if (a.opacidad <= 0) return;
        p.save();
        p.setOpacity(a.opacidad);
        // Scaling is anchored at the corner nearest the row, on the right for my messages and on
        // the left for others: the origin moves to that corner, scales there and moves back, so
        // the corner changes place only by the shift.
        const QPointF esquina(derecha ? caja.right() : caja.left(), arriba_ ? caja.bottom() : caja.top());
        p.translate(esquina + QPointF(0, a.desplazamientoY));
        p.scale(a.escala, a.escala);
        p.translate(-esquina);
        pintar(caja);
        p.restore();
    };
    if (opciones_.tarea)
        conAparicion(QRectF(tarea_->geometry()), 0, 0.75, [&](const QRectF& caja) {
            p.setPen(Qt::NoPen);
            p.setBrush(c.acento);
            p.drawRoundedRect(caja, kAltoDeIsla / 2, kAltoDeIsla / 2);
            const double xIcono = conRotulo_ ? caja.left() + 16 : caja.center().x() - 10;
            pintarBandera(p, QRectF(xIcono, caja.center().y() - 10, 20, 20), c.sobreAcento, opciones_.yaEsTarea);
            if (!conRotulo_) return;
            p.setFont(fuenteDeRotulo(font()));
            p.setPen(c.sobreAcento);
            p.drawText(QRectF(xIcono + 26, caja.top(), caja.width() - 58, caja.height()),
                       Qt::AlignVCenter | Qt::AlignLeft, IslaDeTarea::rotulo(opciones_.yaEsTarea));
        });
    if (opciones_.reacciones)
        conAparicion(QRectF(reacciones_->geometry()), 0.25, 1, [&](const QRectF& caja) {
            p.setPen(QPen(c.divisor, 0.8));
            p.setBrush(c.superficieAlta);
            // Inset by half the 0.8 px pen, so the outline falls inside the widget and is not
            // clipped at its edge.
            p.drawRoundedRect(caja.adjusted(0.4, 0.4, -0.4, -0.4), kAltoDeIsla / 2, kAltoDeIsla / 2);
            QFont f = font();
            f.setPixelSize(22);
            p.setFont(f);
            for (BotonDeIsla* b : emojis_) {
                // Button geometry is relative to the reactions container, while painting happens
                // in this widget's coordinates, so the container's corner is added.
                const QRectF celda = QRectF(b->geometry()).translated(caja.topLeft());
                const QRectF caja36(celda.center() - QPointF(18, 18), QSizeF(36, 36));
                if (b->isChecked()) {
                    QColor fondo = c.acento;
                    fondo.setAlphaF(0.18f);
                    p.setPen(QPen(c.acento, 1.2));
                    p.setBrush(fondo);
                    p.drawEllipse(caja36);
                }
                p.setPen(c.texto);
                pintarConEmojis(p, caja36, Qt::AlignCenter, b->property("emoji").toString());
            }
            const QRectF mas = QRectF(mas_->geometry()).translated(caja.topLeft());
            const QRectF circulo(mas.center() - QPointF(18, 18), QSizeF(36, 36));
            p.setPen(Qt::NoPen);
            p.setBrush(c.superficie);
            p.drawEllipse(circulo);
            p.setPen(QPen(c.texto, 2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(circulo.center() + QPointF(-7, 0), circulo.center() + QPointF(7, 0));
            p.drawLine(circulo.center() + QPointF(0, -7), circulo.center() + QPointF(0, 7));
        });
}

}  // namespace tolvan

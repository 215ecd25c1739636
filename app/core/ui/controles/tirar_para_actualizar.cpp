#include "core/ui/controles/tirar_para_actualizar.h"

#include "core/ui/animaciones.h"
#include "core/ui/theme/tolvan_colors.h"

#include <QAbstractScrollArea>
#include <QChildEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <exception>

namespace tolvan {

// ---- _IndicadorDeActualizacion ----

_IndicadorDeActualizacion::_IndicadorDeActualizacion(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("indicador-de-actualizacion"));
    setFixedSize(kLado, kLado);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("Actualizando"));
    hide();
}

void _IndicadorDeActualizacion::setAvance(double avance) {
    avance = std::clamp(avance, 0.0, 1.0);
    if (avance == avance_) return;
    avance_ = avance;
    update();
}

void _IndicadorDeActualizacion::setGiro(double grados) {
    if (grados == giro_) return;
    giro_ = grados;
    update();
}

void _IndicadorDeActualizacion::setGirando(bool girando) {
    if (girando == girando_) return;
    girando_ = girando;
    update();
}

void _IndicadorDeActualizacion::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF disco(kHolgura, kHolgura, kDiametro, kDiametro);
    p.setPen(Qt::NoPen);
    for (int i = 3; i >= 1; --i) {
        p.setBrush(QColor(0, 0, 0, 16));
        p.drawEllipse(disco.translated(0, 1).adjusted(-i * 0.8, -i * 0.8, i * 0.8, i * 0.8));
    }
    p.setBrush(c.superficie);
    p.setPen(QPen(c.divisor, 1));
    p.drawEllipse(disco.adjusted(0.5, 0.5, -0.5, -0.5));
    // While pulled the arc grows to four fifths of the circle; while refreshing it stays at
    // three quarters and turns. Qt counts angles counter-clockwise in 1/16 of a degree.
    const double largo = girando_ ? 270.0 : 288.0 * avance_;
    if (largo <= 0.0) return;
    QPen trazo(c.acento, 2.5);
    trazo.setCapStyle(Qt::RoundCap);
    p.setPen(trazo);
    p.setBrush(Qt::NoBrush);
    const QRectF arco = disco.adjusted(11, 11, -11, -11);
    const double inicio = 90.0 - giro_;
    p.drawArc(arco, static_cast<int>(std::lround(inicio * 16)), static_cast<int>(std::lround(-largo * 16)));
}

// ---- TirarParaActualizar ----

TirarParaActualizar::TirarParaActualizar(QWidget& zona, Accion accion, Clock& reloj)
    : QObject(&zona),
      zona_(zona),
      accion_(std::move(accion)),
      reloj_(reloj),
      indicador_(new _IndicadorDeActualizacion(&zona)),
      vuelta_(kMsVuelta, kMsVuelta, reloj) {
    setObjectName(QStringLiteral("tirar-para-actualizar"));
    vigilar(&zona_);
    connect(&vuelta_, &AnimacionDeAvance::avanzo, this, [this](double v) { setTirado(tiradoAlSoltar_ * v); });
}

TirarParaActualizar::~TirarParaActualizar() { *vivo_ = false; }

void TirarParaActualizar::vigilar(QObject* objeto) {
    objeto->installEventFilter(this);
    for (QObject* hijo : objeto->children())
        if (hijo->isWidgetType() && hijo != indicador_) vigilar(hijo);
}

bool TirarParaActualizar::puedeTirarDesde(const QWidget* w) const {
    if (actualizando_ || !w || qobject_cast<const QScrollBar*>(w)) return false;
    // The nearest list around the pressed widget, up to the area itself.
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        if (const auto* lista = qobject_cast<const QAbstractScrollArea*>(p)) {
            const QScrollBar* barra = lista->verticalScrollBar();
            return !barra || barra->value() <= barra->minimum();
        }
        if (p == &zona_) break;
    }
    return true;
}

bool TirarParaActualizar::eventFilter(QObject* watched, QEvent* event) {
    if (cancelando_) return false;
    if (watched == &zona_ && event->type() == QEvent::Resize) colocarIndicador();
    switch (event->type()) {
        case QEvent::ChildAdded: {
            // Rows built later (a list rebuilt on every change) pull as well.
            QObject* hijo = static_cast<QChildEvent*>(event)->child();
            if (hijo->isWidgetType()) vigilar(hijo);
            return false;
        }
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() != Qt::LeftButton) return false;
            return alPresionar(watched, e->globalPosition().toPoint());
        }
        case QEvent::MouseMove: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (!(e->buttons() & Qt::LeftButton)) return false;
            return alMover(e->globalPosition().toPoint());
        }
        case QEvent::MouseButtonRelease: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() != Qt::LeftButton) return false;
            return alSoltar();
        }
        default:
            return false;
    }
}

bool TirarParaActualizar::alPresionar(QObject* watched, const QPoint& global) {
    // The press reaches every widget from the row up to the viewport: the first one counts.
    if (presionando_) return false;
    presionando_ = puedeTirarDesde(qobject_cast<QWidget*>(watched));
    tirando_ = false;
    inicio_ = global;
    presionado_ = qobject_cast<QWidget*>(watched);
    return false;
}

bool TirarParaActualizar::alMover(const QPoint& global) {
    if (!presionando_) return false;
    const QPoint d = global - inicio_;
    if (!tirando_ && QWidget::mouseGrabber()) {
        // A row's own drag holds the pointer (a card carried to another column).
        presionando_ = false;
        return false;
    }
    if (!tirando_) {
        if (d.y() < kArranque || std::abs(d.x()) > d.y()) {
            // Upward, or sideways first: the list and the rows have this drag.
            if (d.y() < 0 || std::abs(d.x()) > kArranque) presionando_ = false;
            return false;
        }
        tirando_ = true;
        vuelta_.detener();
        cancelarLaPresion();
    }
    setTirado(std::min(kMaximo, std::max(0.0, (d.y() - kArranque) * kResistencia)));
    return true;
}

bool TirarParaActualizar::alSoltar() {
    presionando_ = false;
    if (!tirando_) return false;
    tirando_ = false;
    if (tirado_ >= kUmbral) {
        actualizando_ = true;
        setTirado(kUmbral);
        indicador_->setGirando(true);
        const int64_t desde = reloj_.now();
        if (animacionesActivas()) {
            giro_ = reloj_.repeating(16, [this, desde] {
                indicador_->setGiro(std::fmod(360.0 * double(reloj_.now() - desde) / kMsVueltaDelGiro, 360.0));
            });
        }
        Q_EMIT actualizacionIniciada();
        auto tarea = correr();
    } else {
        volver();
    }
    return true;
}

void TirarParaActualizar::cancelarLaPresion() {
    // The row under the pointer had the press: a release far outside it ends that press
    // without a click.
    QWidget* w = presionado_;
    presionado_.clear();
    if (!w) return;
    const QPointF fuera(-100000.0, -100000.0);
    QMouseEvent suelta(QEvent::MouseButtonRelease, fuera, w->mapToGlobal(fuera), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
    cancelando_ = true;  // the release passes this filter untouched on its way
    QCoreApplication::sendEvent(w, &suelta);
    cancelando_ = false;
}

QCoro::Task<void> TirarParaActualizar::correr() {
    std::shared_ptr<bool> vivo = vivo_;
    if (accion_) {
        try {
            QCoro::Task<void> tarea = accion_();
            co_await std::move(tarea);
        } catch (const std::exception&) {
            // The action shows its own failure (the list's error notice): the pull just ends.
        }
    }
    if (!*vivo) co_return;
    terminar();
}

void TirarParaActualizar::terminar() {
    actualizando_ = false;
    giro_.cancel();
    indicador_->setGirando(false);
    indicador_->setGiro(0.0);
    volver();
    Q_EMIT actualizacionTerminada();
}

void TirarParaActualizar::volver() {
    tiradoAlSoltar_ = tirado_;
    if (tirado_ <= 0.0) return;
    vuelta_.fijar(1.0);
    vuelta_.retroceder();  // jumps to 0 when the animations are off
}

void TirarParaActualizar::setTirado(double tirado) {
    tirado_ = tirado;
    indicador_->setAvance(tirado / kUmbral);
    indicador_->setVisible(tirado > 0.0);
    if (tirado > 0.0) indicador_->raise();
    colocarIndicador();
}

void TirarParaActualizar::colocarIndicador() {
    // Centred over the area; it enters from above the area's top edge.
    const int x = (zona_.width() - _IndicadorDeActualizacion::kLado) / 2;
    const int y = -_IndicadorDeActualizacion::kLado + static_cast<int>(std::lround(tirado_));
    indicador_->move(x, y);
}

}  // namespace tolvan

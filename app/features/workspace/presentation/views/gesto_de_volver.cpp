/*
 * Turns mouse events seen by an application-wide filter into a swipe of the current page. A press
 * arms the gesture, a move past the threshold either starts the drag or gives it up to scrolling,
 * and the release asks VolverDeslizando how to finish. During the drag the real page is hidden and
 * a picture of it slides over the page below. A clock-driven animation then carries the picture to
 * its end, and cerrar() removes it and tells the host the outcome. When the host offers an
 * alternative action, the same tracking runs without picture or page change.
 */
#include "features/workspace/presentation/views/gesto_de_volver.h"

#include "core/ui/animaciones.h"

#include <QApplication>
#include <QEasingCurve>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPointingDevice>

#include <cmath>

namespace tolvan {

namespace {

// The page being swiped, drawn from its picture over the live page under it.
class CapaDelGesto : public QWidget {
public:
    CapaDelGesto(QWidget* pantalla, QPixmap foto, QRect lugar, const VolverDeslizando& volver)
        : QWidget(pantalla), foto_(std::move(foto)), volver_(volver) {
        setObjectName(QStringLiteral("gesto-de-volver"));
        // The layer lies above everything else in the screen, so it must let the pointer through
        // to the widgets under it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(lugar);
        raise();
        show();
    }

    double avance = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Rounded so the picture lands on a whole pixel. At avance 0.25 and width 400, x is 100:
        // the left 100 px are darkened with alpha 30 (40 * 0.75) and the picture is drawn from
        // there on.
        const double x = std::round(avance * width());
        // The page below darkens a little while the page above covers it.
        p.fillRect(QRectF(0, 0, x, height()), QColor(0, 0, 0, static_cast<int>(40 * (1 - avance))));
        // A shadow 12 px wide ends exactly at the picture's left edge, darkest next to it.
        QLinearGradient sombra(x - 12, 0, x, 0);
        sombra.setColorAt(0, QColor(0, 0, 0, 0));
        sombra.setColorAt(1, QColor(0, 0, 0, 60));
        p.fillRect(QRectF(x - 12, 0, 12, height()), sombra);
        p.drawPixmap(QPointF(x, 0), foto_);
    }

private:
    QPixmap foto_;
    const VolverDeslizando& volver_;
};

// Touch can arrive as mouse events: either the event is marked as synthesized, or its device is a
// touch screen or stylus. Both count as a finger and escape the left-edge limit.
bool esDeUnDedo(const QMouseEvent* e) {
    if (e->source() != Qt::MouseEventNotSynthesized) return true;
    const QPointingDevice* d = e->pointingDevice();
    return d && (d->type() == QInputDevice::DeviceType::TouchScreen || d->type() == QInputDevice::DeviceType::Stylus);
}

// The finish of the swipe: quick at first, slow at the end.
double curvaDelFinal(double t) {
    static const QEasingCurve curva = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.18, 1.0), QPointF(0.04, 1.0), QPointF(1, 1));
        return c;
    }();
    // The clamp matters at the last tick, where the elapsed time usually exceeds the duration and
    // t goes past 1.
    return curva.valueForProgress(std::clamp(t, 0.0, 1.0));
}

}  // namespace

GestoDeVolver::GestoDeVolver(QWidget* pantalla, AnfitrionDeVolver& anfitrion, Clock& clock)
    : QObject(pantalla), pantalla_(pantalla), anfitrion_(anfitrion), clock_(clock) {
    qApp->installEventFilter(this);
}

GestoDeVolver::~GestoDeVolver() {
    // The animation's callback captures this, so it is stopped before the members go away. qApp
    // may already be null when the program is closing.
    animacion_.cancel();
    if (qApp) qApp->removeEventFilter(this);
}

bool GestoDeVolver::eventFilter(QObject* objeto, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            // Mouse events also pass through the filter on their way to the native window object,
            // which is not a QWidget and is ignored here.
            auto* destino = qobject_cast<QWidget*>(objeto);
            auto* e = static_cast<QMouseEvent*>(event);
            return destino && e->button() == Qt::LeftButton && alPresionar(destino, e);
        }
        case QEvent::MouseMove:
            // Moves and releases count only for the widget that took the press.
            return presionado_ && objeto == destino_ && alMover(static_cast<QMouseEvent*>(event));
        case QEvent::MouseButtonRelease:
            return presionado_ && objeto == destino_ && alSoltar(static_cast<QMouseEvent*>(event));
        default:
            return false;
    }
}

bool GestoDeVolver::alPresionar(QWidget* destino, QMouseEvent* e) {
    // A layer still on screen means the last swipe has not finished closing. An unaccepted press
    // also comes through again for the parent widgets, and presionado_ keeps the first target.
    if (capa_ || presionado_) return false;
    QWidget* pagina = anfitrion_.paginaDelGesto();
    if (!pagina || !pagina->isVisible() || !(pagina == destino || pagina->isAncestorOf(destino))) return false;
    const QPoint enLaPagina = pagina->mapFromGlobal(e->globalPosition().toPoint());
    // The edge is measured inside the page: a mouse press at x 24 may start a swipe, one at 25 may
    // not.
    if (!esDeUnDedo(e) && enLaPagina.x() > kBordeParaElRaton) return false;
    // The alternative is asked first and is enough by itself; the host's permission to go back
    // matters only without one.
    std::optional<std::function<void()>> alternativa = anfitrion_.alternativaDelGesto();
    if (!alternativa && !anfitrion_.puedeVolverDeslizandoAhora()) return false;
    alternativo_ = alternativa.has_value();
    volver_.presionar(std::move(alternativa));
    presionado_ = true;
    arrastrando_ = false;
    origen_ = e->globalPosition().toPoint();
    destino_ = destino;
    pagina_ = pagina;
    muestras_.clear();
    return false;  // the press still reaches the page
}

bool GestoDeVolver::alMover(QMouseEvent* e) {
    const QPoint punto = e->globalPosition().toPoint();
    if (!arrastrando_) {
        const int dx = punto.x() - origen_.x();
        const int dy = punto.y() - origen_.y();
        // On a tie the vertical direction wins: dx 13 and dy 13 leave the drag to the page, while
        // dx 13 and dy 5 start the swipe.
        if (std::abs(dy) > kUmbral && std::abs(dy) >= std::abs(dx)) {
            // A vertical drag belongs to the page (scrolling).
            presionado_ = false;
            volver_.cancelar();
            return false;
        }
        if (std::abs(dx) <= kUmbral) return false;
        empezar(destino_);
        // Starting from the current point makes the first mover() zero, so the page does not jump
        // by the threshold already travelled.
        ultimoX_ = punto.x();
    }
    volver_.mover(punto.x() - ultimoX_);
    ultimoX_ = punto.x();
    // Old samples are dropped until the rest span 80 ms or less, with at least two kept, so the
    // speed reflects the end of the drag and not its average.
    muestras_.push_back({static_cast<double>(punto.x()), static_cast<qint64>(e->timestamp())});
    while (muestras_.size() > 2 && muestras_.back().ms - muestras_.front().ms > 80) muestras_.pop_front();
    pintarAvance();
    return true;
}

bool GestoDeVolver::alSoltar(QMouseEvent*) {
    presionado_ = false;
    if (!arrastrando_) {
        volver_.cancelar();
        return false;
    }
    arrastrando_ = false;
    const std::optional<VolverDeslizando::Final> final = volver_.soltar(velocidad());
    // With an alternative no page was hidden and no layer made, so a release without a final has
    // nothing to put back.
    if (final) {
        terminar(*final);
    } else if (!alternativo_) {
        cerrar(false);
    }
    return true;
}

void GestoDeVolver::empezar(QWidget* destino) {
    arrastrando_ = true;
    // The page under the finger had its press: it gets a release far away, so no click.
    if (destino) {
        QMouseEvent soltar(QEvent::MouseButtonRelease, QPointF(-100000, -100000), QPointF(-100000, -100000),
                           Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        // The filter is lifted while the release is sent. Otherwise eventFilter() would take it
        // for the user's own release, since presionado_ is set and the target matches, and end the
        // swipe at its start.
        qApp->removeEventFilter(this);
        QApplication::sendEvent(destino, &soltar);
        qApp->installEventFilter(this);
    }
    if (pagina_) volver_.ponerAncho(pagina_->width());
    if (alternativo_ || !pagina_) {
        volver_.empezar();
        return;
    }
    if (QWidget* foco = QApplication::focusWidget()) foco->clearFocus();
    // The picture and the geometry are taken while the page is still visible. The host then shows
    // the page below before this one hides, as it places that page by this one's geometry and
    // stacking.
    const QPixmap foto = pagina_->grab();
    const QRect lugar = pagina_->geometry();
    anfitrion_.mostrarDebajoDelGesto();
    pagina_->hide();
    volver_.empezar();
    // The geometry is relative to the page's parent but is applied inside pantalla_, so both must
    // share the same origin.
    capa_ = new CapaDelGesto(pantalla_, foto, lugar, volver_);
}

void GestoDeVolver::pintarAvance() {
    if (auto* capa = static_cast<CapaDelGesto*>(capa_.data())) {
        capa->avance = volver_.avance();
        capa->update();
    }
}

double GestoDeVolver::velocidad() const {
    if (muestras_.size() < 2) return 0;
    const double ms = static_cast<double>(muestras_.back().ms - muestras_.front().ms);
    if (ms <= 0) return 0;
    // Pixels per second, positive to the right: from x 100 to 140 in 80 ms gives 500.
    return (muestras_.back().x - muestras_.front().x) * 1000.0 / ms;
}

void GestoDeVolver::terminar(VolverDeslizando::Final final) {
    auto* capa = static_cast<CapaDelGesto*>(capa_.data());
    // Without a layer, or with animations turned off, the outcome is applied at once.
    if (!capa || !animacionesActivas()) {
        cerrar(final.completado);
        return;
    }
    const double desde = volver_.avance();
    const double hasta = final.completado ? 1.0 : 0.0;
    const int64_t inicio = clock_.now();
    const int duracion = final.duracionMs;
    animacion_ = clock_.repeating(16, [this, desde, hasta, inicio, duracion, completado = final.completado] {
        // Progress comes from the clock and not from a count of ticks, so late ticks make the
        // movement coarser but not longer.
        const double t = static_cast<double>(clock_.now() - inicio) / duracion;
        if (auto* c = static_cast<CapaDelGesto*>(capa_.data())) {
            // From 0.4 towards 1, a curve value of 0.9 places the page at 0.4 + 0.6 * 0.9 = 0.94.
            c->avance = desde + (hasta - desde) * curvaDelFinal(t);
            c->update();
        }
        if (t >= 1) cerrar(completado);
    });
}

void GestoDeVolver::cerrar(bool completado) {
    animacion_.cancel();
    volver_.terminado();
    // Deleting the layer clears capa_, which lets alPresionar() accept a new swipe. It goes before
    // the host is told, so the host arranges its pages without the picture on top.
    delete capa_.data();
    if (completado) {
        // The swiped page stays hidden here; what is shown after a completed step is left to the
        // host.
        anfitrion_.volverDeslizando();
    } else {
        if (pagina_) pagina_->show();
        anfitrion_.restaurarTrasElGesto();
    }
    pagina_ = nullptr;
    destino_ = nullptr;
}

}  // namespace tolvan

/*
 * Shows pages side by side, shifted by desplazamiento_. Drags, trackpad steps and animation ticks
 * change it through fijarDesplazamiento(), which lays out and signals; setPaginas(), setFraccion()
 * and a resize set it directly and call colocar() themselves. Pointer events come from the event
 * filter on the page widgets or from the view's own handlers, and both lead to alPresionar(),
 * alMover() and alSoltar(). A release after a drag goes to asentar(), which picks the page for
 * animarA(). actual_ is the page being headed for, asentada_ the last one reported at rest.
 */
#include "core/ui/vistas/vista_paginada.h"

#include "core/ui/animaciones.h"

#include <QApplication>
#include <QChildEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tolvan {
namespace {

constexpr int kMsDeTic = 16;
constexpr int kPasoDeRueda = 120;  // one notch of a mouse wheel

}  // namespace

VistaPaginada::VistaPaginada(QWidget* parent, Clock* reloj)
    : QWidget(parent), reloj_(reloj ? *reloj : Clock::system()) {
    setObjectName(QStringLiteral("vista-paginada"));
    setFocusPolicy(Qt::NoFocus);
}

VistaPaginada::~VistaPaginada() = default;

void VistaPaginada::setPaginas(const std::vector<QWidget*>& paginas) {
    for (const QPointer<QWidget>& vieja : paginas_) {
        // Pages already deleted elsewhere read as null through QPointer; they are passed over, as
        // are pages that stay.
        if (!vieja || std::find(paginas.begin(), paginas.end(), vieja.data()) != paginas.end()) continue;
        vieja->hide();
        // Deferred, so that an event handler inside the old page can finish when it is the one
        // that swaps the pages.
        vieja->deleteLater();
    }
    paginas_.clear();
    for (QWidget* p : paginas) {
        if (!p) continue;
        // setParent() hides a widget, so the show() below is needed for pages that come from
        // another parent.
        if (p->parentWidget() != this) p->setParent(this);
        vigilar(p);
        p->show();
        paginas_.emplace_back(p);
    }
    animacion_.reset();
    tic_.cancel();
    // The inner max keeps the upper bound at 0 when there are no pages, as std::clamp needs low <=
    // high. Going from page 4 to a set of three pages gives page 2.
    actual_ = std::clamp(actual_, 0, std::max(0, cantidad() - 1));
    const double antes = desplazamiento_;
    desplazamiento_ = std::clamp(desplazamientoDe(actual_), 0.0, maximo());
    colocar();
    if (antes != desplazamiento_) Q_EMIT posicionCambiada(posicion());
    terminar(actual_);
}

QWidget* VistaPaginada::pagina(int i) const { return i >= 0 && i < cantidad() ? paginas_[std::size_t(i)] : nullptr; }

void VistaPaginada::setFraccion(double fraccion) {
    fraccion = std::clamp(fraccion, 0.1, 1.0);
    if (std::abs(fraccion - fraccion_) < 1e-9) return;
    fraccion_ = fraccion;
    animacion_.reset();
    tic_.cancel();
    // The offset is in pixels, so a new page width calls for a new offset: page 2 of a 400 px view
    // goes from 800 to 640 when the fraction drops from 1 to 0.8.
    desplazamiento_ = desplazamientoDe(actual_);
    colocar();
    Q_EMIT posicionCambiada(posicion());
}

double VistaPaginada::anchoDePagina() const { return width() * fraccion_; }

// The last page may reach the view's left edge even when pages are narrower than the view: three
// pages of 200 px end at 400.
double VistaPaginada::maximo() const { return std::max(0, cantidad() - 1) * anchoDePagina(); }

double VistaPaginada::desplazamientoDe(int i) const { return std::clamp(i * anchoDePagina(), 0.0, maximo()); }

double VistaPaginada::posicion() const {
    const double ancho = anchoDePagina();
    // A view without width has no offset to divide, so the page index stands in for the position.
    return ancho > 0 ? desplazamiento_ / ancho : double(actual_);
}

void VistaPaginada::animarA(int i, int ms, QEasingCurve curva) {
    i = std::clamp(i, 0, std::max(0, cantidad() - 1));
    if (!animacionesActivas() || ms <= 0 || width() <= 0) return saltarA(i);
    actual_ = i;
    const double destino = desplazamientoDe(i);
    // Less than half a pixel is not worth a timer, but saltarA() still puts the offset in place
    // and reports the page.
    if (std::abs(destino - desplazamiento_) < 0.5) return saltarA(i);
    // Starts from the present offset, so a turn begun during another goes on from where the pages
    // are, with the timer already running.
    animacion_ = Animacion{desplazamiento_, destino, reloj_.now(), ms, std::move(curva)};
    if (!tic_.isActive()) tic_ = reloj_.repeating(kMsDeTic, [this] { alTic(); });
}

void VistaPaginada::saltarA(int i) {
    i = std::clamp(i, 0, std::max(0, cantidad() - 1));
    animacion_.reset();
    tic_.cancel();
    actual_ = i;
    fijarDesplazamiento(desplazamientoDe(i));
    terminar(i);
}

void VistaPaginada::alTic() {
    if (!animacion_) return tic_.cancel();
    const Animacion& a = *animacion_;
    // Progress comes from the clock and not from a count of ticks, so late ticks skip ahead and
    // the turn still takes ms.
    const double t = double(reloj_.now() - a.inicioMs) / a.ms;
    if (t >= 1) {
        // Copied out because `a` refers into animacion_, which the next line empties. The reset
        // comes before the signals, so their receivers see animando() as false.
        const double hasta = a.hasta;
        animacion_.reset();
        tic_.cancel();
        fijarDesplazamiento(hasta);
        terminar(actual_);
        return;
    }
    // With OutCubic, half the time gives 0.875 of the way: from 0 to 360 px that is 315. The max()
    // covers a clock that reads earlier than the start.
    fijarDesplazamiento(a.desde + (a.hasta - a.desde) * a.curva.valueForProgress(std::max(0.0, t)));
}

void VistaPaginada::terminar(int i) {
    // Compares indexes with the last page at rest, so a drag that falls back to the same page
    // signals nothing.
    if (i == asentada_) return;
    asentada_ = i;
    Q_EMIT paginaCambiada(i);
}

void VistaPaginada::fijarDesplazamiento(double x) {
    // Stops drags and overshooting curves at the first and last page; an offset that stays the
    // same gives no layout and no signal.
    x = std::clamp(x, 0.0, maximo());
    if (x == desplazamiento_) return;
    desplazamiento_ = x;
    colocar();
    Q_EMIT posicionCambiada(posicion());
}

// Each page's box comes from the same rounding of its two edges, so neighbours never
// overlap or leave a gap.
void VistaPaginada::colocar() {
    const double ancho = anchoDePagina();
    for (int i = 0; i < cantidad(); ++i) {
        QWidget* p = paginas_[std::size_t(i)];
        if (!p) continue;
        // Two pages of 100.5 px at offset 0 get the edges 0, 101 and 201, so their widths are 101
        // and 100.
        const int x0 = int(std::lround(i * ancho - desplazamiento_));
        const int x1 = int(std::lround((i + 1) * ancho - desplazamiento_));
        p->setGeometry(x0, 0, std::max(0, x1 - x0), height());
    }
}

void VistaPaginada::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A new width keeps the current page at the left edge; an animation under way ends there.
    animacion_.reset();
    tic_.cancel();
    desplazamiento_ = desplazamientoDe(actual_);
    colocar();
}

QSize VistaPaginada::sizeHint() const { return {360, 480}; }

QSize VistaPaginada::minimumSizeHint() const { return {120, 120}; }

// ---- The pointer ----

// Every widget inside a page is watched, so that a press anywhere can become a page drag.
void VistaPaginada::vigilar(QObject* objeto) {
    if (!objeto->isWidgetType()) return;
    objeto->removeEventFilter(this);
    objeto->installEventFilter(this);
    for (QObject* hijo : objeto->children()) vigilar(hijo);
}

bool VistaPaginada::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == this) return QWidget::eventFilter(objeto, evento);
    switch (evento->type()) {
        case QEvent::ChildAdded:
            // Follows widgets added after setPaginas(), so a press on them can turn pages too.
            vigilar(static_cast<QChildEvent*>(evento)->child());
            break;
        case QEvent::ChildRemoved:
            static_cast<QChildEvent*>(evento)->child()->removeEventFilter(this);
            break;
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(evento);
            // The press still goes on to the widget. If the widget ignores it, Qt offers it to the
            // parent, whose filter call starts the drag record anew, so `presionado` ends as the
            // widget that accepted it.
            if (e->button() == Qt::LeftButton)
                alPresionar(e->globalPosition().toPoint(), qobject_cast<QWidget*>(objeto));
            break;
        }
        case QEvent::MouseMove: {
            auto* e = static_cast<QMouseEvent*>(evento);
            if (alMover(e->globalPosition().toPoint(), e->buttons())) return true;
            break;
        }
        case QEvent::MouseButtonRelease:
            // The release that alMover() sends passes through this filter as well; without the
            // flag it would reach alSoltar() and end the drag that is just starting.
            if (soltandoAlPresionado_) break;
            if (static_cast<QMouseEvent*>(evento)->button() == Qt::LeftButton && alSoltar()) return true;
            break;
        case QEvent::Wheel: {
            auto* e = static_cast<QWheelEvent*>(evento);
            const QPoint a = e->angleDelta();
            // Plain vertical scrolling is left to the pages; Shift makes a vertical wheel count as
            // sideways.
            const bool deCostado = std::abs(a.x()) > std::abs(a.y()) || (e->modifiers() & Qt::ShiftModifier);
            if (deCostado) {
                wheelEvent(e);
                return e->isAccepted();
            }
            break;
        }
        default:
            break;
    }
    return QWidget::eventFilter(objeto, evento);
}

void VistaPaginada::alPresionar(QPoint global, QWidget* presionado) {
    // A press stops a turn under way where it is: the user takes the page.
    if (animacion_) {
        animacion_.reset();
        tic_.cancel();
    }
    Arrastre a;
    a.inicio = a.ultimo = global;
    a.desdeDesplazamiento = desplazamiento_;
    a.presionado = presionado;
    a.ultimoMs = reloj_.now();
    arrastre_ = a;
}

bool VistaPaginada::alMover(QPoint global, Qt::MouseButtons botones) {
    if (!arrastre_ || !(botones & Qt::LeftButton)) return false;
    Arrastre& a = *arrastre_;
    const int dx = global.x() - a.inicio.x();
    const int dy = global.y() - a.inicio.y();
    if (!a.activo) {
        // A move of 14 across and 6 down starts a drag; 14 across and 20 down does not, but the
        // record stays and a later move may still start one.
        if (std::abs(dx) <= kUmbralDeArrastre || std::abs(dx) <= std::abs(dy)) return false;
        // Asks the pressed widget and each ancestor below the view, so a press on a label inside a
        // claiming row counts as the row's.
        for (QWidget* w = a.presionado; w && w != this; w = w->parentWidget()) {
            if (const auto* r = dynamic_cast<const ReclamoHorizontal*>(w); r && r->reclamaHorizontal(dx)) {
                arrastre_.reset();  // the press is the widget's
                return false;
            }
        }
        a.activo = true;
        // The widget that took the press lets it go outside itself: no tap, no long press.
        if (a.presionado && a.presionado != this) {
            // The position lies far outside the widget, so a button is released without being
            // clicked.
            QMouseEvent suelta(QEvent::MouseButtonRelease, QPointF(-1e5, -1e5), QPointF(-1e5, -1e5), Qt::LeftButton,
                               Qt::NoButton, Qt::NoModifier);
            QPointer<QWidget> presionado = a.presionado;
            soltandoAlPresionado_ = true;
            QApplication::sendEvent(presionado, &suelta);
            soltandoAlPresionado_ = false;
            // `a` refers into arrastre_ and must not be used again if handling the release ended
            // the drag.
            if (!arrastre_) return true;
        }
    }
    const int64_t ahora = reloj_.now();
    // Moves within one millisecond are left out of the speed, which would otherwise divide by
    // zero.
    if (ahora > a.ultimoMs) {
        const double v = double(global.x() - a.ultimo.x()) * 1000.0 / double(ahora - a.ultimoMs);
        // Smooths out single jerky moves: a steady 1000 px/s from rest reads 600 and then 840.
        a.velocidad = 0.6 * v + 0.4 * a.velocidad;
        a.ultimoMs = ahora;
    }
    a.ultimo = global;
    // Measured from the start of the press, so errors do not add up: from offset 360, a pointer
    // 100 px to the left gives 460.
    fijarDesplazamiento(a.desdeDesplazamiento - dx);
    return true;
}

bool VistaPaginada::alSoltar() {
    if (!arrastre_) return false;
    const Arrastre a = *arrastre_;
    arrastre_.reset();
    if (!a.activo) {
        // A press that stopped a turn half-way and let go without dragging: rest on a page.
        if (!animacion_ && std::abs(posicion() - std::round(posicion())) > 1e-3) asentar(0);
        // False lets the release go on to the widget, so an ordinary click still works.
        return false;
    }
    // A pointer that rested before the release flicks nothing.
    const double velocidad = reloj_.now() - a.ultimoMs > 100 ? 0.0 : a.velocidad;
    asentar(velocidad);
    return true;
}

// The nearest page, or the next one in the direction of a quick flick (a pointer moving
// left shows the following page).
void VistaPaginada::asentar(double velocidad) {
    const double p = posicion();
    int destino = int(std::lround(p));
    // At 1.2 a flick to the left leads to page 2 and one to the right to page 1. The 1e-6 makes
    // 0.9999999 count as page 1, so a left flick there gives 2 and not 1. animarA() clamps what
    // goes past the ends.
    if (velocidad < -kVelocidadDeSalto) destino = int(std::floor(p + 1e-6)) + 1;
    if (velocidad > kVelocidadDeSalto) destino = int(std::ceil(p - 1e-6)) - 1;
    animarA(destino);
}

void VistaPaginada::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) alPresionar(event->globalPosition().toPoint(), this);
    QWidget::mousePressEvent(event);
}

void VistaPaginada::mouseMoveEvent(QMouseEvent* event) {
    if (!alMover(event->globalPosition().toPoint(), event->buttons())) QWidget::mouseMoveEvent(event);
}

void VistaPaginada::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !alSoltar()) QWidget::mouseReleaseEvent(event);
}

// ---- Wheel and keys ----

// A trackpad moves the pages with the fingers and lets them settle when it stops; a mouse
// wheel turns one page per notch.
void VistaPaginada::wheelEvent(QWheelEvent* event) {
    const QPoint a = event->angleDelta();
    const bool conShift = event->modifiers() & Qt::ShiftModifier;
    const int angulo = std::abs(a.x()) > std::abs(a.y()) ? a.x() : (conShift ? a.y() : 0);
    // Ignoring the event lets a parent widget scroll with it.
    if (angulo == 0 || cantidad() == 0) return event->ignore();
    event->accept();
    const QPoint px = event->pixelDelta();
    const int pixeles = std::abs(px.x()) > std::abs(px.y()) ? px.x() : (conShift ? px.y() : 0);
    if (pixeles != 0) {
        animacion_.reset();
        tic_.cancel();
        // Fingers to the right (positive) bring back earlier pages. actual_ keeps its value until
        // asentar() picks a page.
        fijarDesplazamiento(desplazamiento_ - pixeles);
        reposoDeRueda_ = reloj_.singleShot(kMsDeReposoDeRueda, [this] { asentar(0); });
        return;
    }
    if (std::abs(angulo) < kPasoDeRueda / 2) return;
    // Counts from the page being headed for, so two quick notches from page 0 lead to page 2 even
    // while the first turn is running.
    animarA(actual_ + (angulo < 0 ? 1 : -1));
}

void VistaPaginada::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Left:
            return animarA(actual_ - 1);
        case Qt::Key_Right:
            return animarA(actual_ + 1);
        case Qt::Key_Home:
            return animarA(0);
        case Qt::Key_End:
            // With no pages this asks for -1, which animarA() clamps to 0.
            return animarA(cantidad() - 1);
        default:
            QWidget::keyPressEvent(event);
    }
}

}  // namespace tolvan

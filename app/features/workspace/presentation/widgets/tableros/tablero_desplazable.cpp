/*
 * Moves a board wider than its view sideways, and its columns up and down, from the wheel, the
 * arrow keys, the bar, a mouse grab or a pointer held near an edge during a drag.
 * DesplazadorDeTablero holds the sideways offset: its irA clamps and stores a new one, then has
 * TableroDesplazable shift the area's pixels, set the bar and update the edge fades. Smooth and
 * drag scrolls run on repeating clock ticks that feed irA. Columns enlist with the nearest
 * enclosing board when shown or reparented, so that a drag can find the one under the pointer.
 */
#include "features/workspace/presentation/widgets/tableros/tablero_desplazable.h"

#include "core/ui/animaciones.h"
#include "core/ui/theme/tolvan_colors.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace tolvan {

namespace {

// Period of both scroll tickers. The ticks measure the time that really passed, so a late tick
// takes a longer step and the speed stays the same.
constexpr int kMsPorCuadro = 16;
constexpr double kPasoDeTecla = 240;
// Pixels for one wheel notch, which Qt reports as 120 units of angle.
constexpr double kPxPorMuesca = 100;
constexpr double kPxPorMuescaDeColumna = 60;

bool movimientoReducido() { return !animacionesActivas(); }

// A fade at one edge of the board: the page background, opaque at the edge, to transparent
// inward; shown while content lies beyond that edge.
class DesvanecidoDeBorde : public QWidget {
public:
    DesvanecidoDeBorde(bool izquierda, QWidget* parent) : QWidget(parent), izquierda_(izquierda) {
        setObjectName(izquierda ? QStringLiteral("tablero-desvanecido-izquierda")
                                : QStringLiteral("tablero-desvanecido-derecha"));
        // The fades lie over the board's edges; without this they would swallow the presses that
        // start a grab there.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        animacion_.setEasingCurve(QEasingCurve::InOutCubic);
        QObject::connect(&animacion_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            opacidad_ = v.toDouble();
            update();
        });
    }
    // Compares with the target, not the current opacity, so repeated calls while scrolling do not
    // restart a running fade. A reversal starts from where the fade is: hidden again at opacity
    // 0.4, it runs from 0.4 to 0.
    void mostrar(bool visible) {
        const double meta = visible ? 1 : 0;
        if (meta == metaActual_) return;
        metaActual_ = meta;
        // Stopped before the reduced-motion branch too, or a running animation would overwrite the
        // opacity set there.
        animacion_.stop();
        if (movimientoReducido()) {
            opacidad_ = meta;
            update();
            return;
        }
        animacion_.setDuration(160);
        animacion_.setStartValue(opacidad_);
        animacion_.setEndValue(meta);
        animacion_.start();
    }
    double opacidad() const { return opacidad_; }

protected:
    void paintEvent(QPaintEvent*) override {
        if (opacidad_ <= 0) return;
        QPainter p(this);
        const QColor fondo = TolvanColorsX::colors(this).fondo;
        // Keeps the background's own red, green and blue with zero alpha, so the gradient does not
        // pass through a darker tone on its way to transparent.
        QColor transparente = fondo;
        transparente.setAlpha(0);
        QLinearGradient g(izquierda_ ? QPointF(0, 0) : QPointF(width(), 0),
                          izquierda_ ? QPointF(width(), 0) : QPointF(0, 0));
        g.setColorAt(0, fondo);
        g.setColorAt(1, transparente);
        p.setOpacity(opacidad_);
        p.fillRect(rect(), g);
    }

private:
    bool izquierda_;
    double opacidad_ = 0;
    double metaActual_ = 0;
    QVariantAnimation animacion_;
};

// The board's scrolled area: it paints the page background itself (opaque), so that a
// sideways scroll moves its pixels instead of painting the columns again.
class FondoDelTablero : public QWidget {
public:
    // Qt does not clear behind an opaque widget, so paintEvent has to cover the whole of the
    // rectangle it is given.
    explicit FondoDelTablero(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        p.fillRect(event->rect(), TolvanColorsX::colors(this).fondo);
    }
};

}  // namespace

// ---- ScrollDeColumna ----

namespace {

// A column's vertical bar: the platform's behaviour (drag, page clicks, wheel), painted as a
// rounded thumb on the column's surface. A column's range changes whenever a card comes or
// goes, and the platform's bar, tall and shaded, costs as much to repaint as the cards.
class BarraDeColumna final : public QScrollBar {
public:
    // Hover makes Qt repaint the bar when the pointer enters or leaves, which the underMouse()
    // tint in paintEvent depends on.
    explicit BarraDeColumna(QWidget* parent) : QScrollBar(Qt::Vertical, parent) { setAttribute(Qt::WA_Hover); }

protected:
    void paintEvent(QPaintEvent*) override {
        QStyleOptionSlider o;
        initStyleOption(&o);
        const QRect asa = style()->subControlRect(QStyle::CC_ScrollBar, &o, QStyle::SC_ScrollBarSlider, this);
        const TolvanColors c = TolvanColorsX::colors(this);
        QPainter p(this);
        // Filled before the early return, so a column with nothing to scroll shows plain surface
        // where the bar is.
        p.fillRect(rect(), c.superficie);
        if (asa.isEmpty() || maximum() <= minimum()) return;
        QColor tinta = c.textoSecundario;
        tinta.setAlphaF(isSliderDown() ? 0.7 : underMouse() ? 0.55 : 0.35);
        // The thumb is drawn narrower than the area that can be dragged. A 12 px wide handle gives
        // a 6 px box, and a radius of half that width rounds its ends fully.
        const QRectF caja = QRectF(asa).adjusted(3, 2, -3, -2);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(tinta);
        p.drawRoundedRect(caja, caja.width() / 2, caja.width() / 2);
    }
};

}  // namespace

ScrollDeColumna::ScrollDeColumna(QWidget* parent) : QAbstractScrollArea(parent) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of the new bar and deletes the one it had.
    setVerticalScrollBar(new BarraDeColumna(this));
    setFrameShape(QFrame::NoFrame);
}

// Leaves the board's list, so that columnaBajo does not visit a destroyed column.
ScrollDeColumna::~ScrollDeColumna() {
    if (registrado_) registrado_->quitarColumna(this);
}

double ScrollDeColumna::desplazamiento() const { return verticalScrollBar()->value(); }

double ScrollDeColumna::maximo() const { return verticalScrollBar()->maximum(); }

// The bar holds whole pixels, so the fraction is carried in resto_ to the next call; without it,
// slow drag ticks would never move the column. From 10, three steps of 0.4 give 10.4, 10.8 and
// 11.2: the third sets 11 and keeps 0.2. Returns whether the bar's value changed, so a step that
// only adds to the fraction returns false.
bool ScrollDeColumna::desplazarPor(double dy) {
    QScrollBar* barra = verticalScrollBar();
    const double deseado = barra->value() + dy + resto_;
    // Clamping before the split drops the excess at an end, so pushing against it does not build
    // up a remainder to undo later.
    const double destino = std::clamp(deseado, double(barra->minimum()), double(barra->maximum()));
    // floor, not truncation, keeps the remainder between 0 and 1 when going up as well: 10 minus
    // 0.4 gives 9 with 0.6 left.
    const int entero = int(std::floor(destino));
    resto_ = destino - entero;
    if (entero == barra->value()) return false;
    barra->setValue(entero);
    return true;
}

void ScrollDeColumna::wheelEvent(QWheelEvent* event) {
    const QPoint angulo = event->angleDelta();
    const QPoint pixeles = event->pixelDelta();
    // Pixel deltas, where the device gives them, are used as they are; angles are converted by
    // notch. One notch towards the user, -120, moves the column 60 px down.
    const QPoint delta = pixeles.isNull() ? angulo : pixeles;
    const bool vertical = std::abs(delta.y()) >= std::abs(delta.x());
    // A vertical turn over a column that scrolls is the column's, even at its end; with
    // Shift, or sideways, it is the board's.
    if (event->modifiers().testFlag(Qt::ShiftModifier) || !vertical || !puedeDesplazarse()) {
        // An ignored wheel event goes on to the parent widgets, which is how it reaches the board.
        event->ignore();
        return;
    }
    const double dy = pixeles.isNull() ? -angulo.y() / 120.0 * kPxPorMuescaDeColumna : -pixeles.y();
    desplazarPor(dy);
    event->accept();
}

void ScrollDeColumna::scrollContentsBy(int dx, int dy) {
    QAbstractScrollArea::scrollContentsBy(dx, dy);
    // Emitted after the base class has handled the scroll, so listeners read the new offset.
    Q_EMIT desplazada();
}

// A column may be built before its parents are in a board, and a reparented ancestor sends no
// ParentChange here; Show covers both cases.
bool ScrollDeColumna::event(QEvent* event) {
    const bool r = QAbstractScrollArea::event(event);
    if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange) registrarse();
    return r;
}

// Leaves the former board before joining the new one, so a column is not listed in both. Outside a
// board, nuevo is null and the column stays unregistered.
void ScrollDeColumna::registrarse() {
    DesplazadorDeTablero* nuevo = DesplazadorDeTablero::of(this);
    if (nuevo == registrado_) return;
    if (registrado_) registrado_->quitarColumna(this);
    registrado_ = nuevo;
    if (nuevo) nuevo->registrarColumna(this);
}

// ---- DesplazadorDeTablero ----

DesplazadorDeTablero::DesplazadorDeTablero(TableroDesplazable& tablero, Clock& reloj)
    : QObject(&tablero), tablero_(tablero), reloj_(reloj) {}

// The search starts at the parent, so a board passed in gets the scroller of a board around it, or
// null, not its own.
DesplazadorDeTablero* DesplazadorDeTablero::of(const QWidget* widget) {
    for (const QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* t = qobject_cast<const TableroDesplazable*>(w))
            return &const_cast<TableroDesplazable*>(t)->desplazador();
    return nullptr;
}

// Content 1500 px wide in an area of 1000 can scroll 500; content that fits gives 0, not a
// negative range.
double DesplazadorDeTablero::maximo() const {
    return std::max(0.0, tablero_.anchoDelContenido() - tablero_.area_->width());
}

void DesplazadorDeTablero::registrarColumna(ScrollDeColumna* columna) {
    if (std::find(columnas_.begin(), columnas_.end(), columna) == columnas_.end()) columnas_.push_back(columna);
}

// The vertical push remembers the column it acts on, so it is reset as well if that is the one
// leaving.
void DesplazadorDeTablero::quitarColumna(ScrollDeColumna* columna) {
    std::erase(columnas_, columna);
    if (vertical_.objetivo() == columna) vertical_.reiniciar();
}

// The offset keeps its fraction, so steps smaller than a pixel add up even when nothing moves on
// screen yet. The signal comes last, once the board is in place, and is not sent when the clamped
// offset is unchanged.
void DesplazadorDeTablero::irA(double destino) {
    const double d = std::clamp(destino, 0.0, maximo());
    if (d == desplazamiento_) return;
    desplazamiento_ = d;
    tablero_.desplazarContenido();
    Q_EMIT desplazado(d);
}

// Takes each pointer position of a drag. The ticker starts once and then runs by itself, so the
// board keeps scrolling while the pointer rests near an edge; later calls just replace the
// position.
void DesplazadorDeTablero::arrastrando(QPoint global, bool soloHorizontal) {
    if (!tablero_.isVisible()) return;
    posicion_ = global;
    soloHorizontal_ = soloHorizontal;
    pararSuave();
    if (tic_.isActive()) return;
    // Zero marks that no tick has run, so the first one measures no elapsed time and moves
    // nothing.
    ultimoTic_ = 0;
    horizontal_.reiniciar();
    vertical_.reiniciar();
    tic_ = reloj_.repeating(kMsPorCuadro, [this] { _alTic(reloj_.now()); });
}

void DesplazadorDeTablero::soltado() {
    // Also silences a movement notice still waiting in the event loop, which checks this value.
    posicion_.reset();
    tic_.cancel();
}

// The pointer may be up to 48 px above or below a column and still scroll it: one with its top at
// 200 and a height of 400 accepts y from 152 to 647. Sideways there is no such margin. Where
// columns overlap, the first registered wins.
ScrollDeColumna* DesplazadorDeTablero::columnaBajo(QPoint global) const {
    for (ScrollDeColumna* c : columnas_) {
        if (!c->isVisible() || !c->puedeDesplazarse()) continue;
        const QRect r(c->mapToGlobal(QPoint(0, 0)), c->size());
        if (global.x() < r.left() || global.x() > r.right()) continue;
        if (global.y() < r.top() - 48 || global.y() > r.bottom() + 48) continue;
        return c;
    }
    return nullptr;
}

// One step of the drag scroll. Both pushes are updated on the tick even with nothing to push,
// given intensity 0. Elapsed time is in seconds, so each speed constant is in pixels per second.
void DesplazadorDeTablero::_alTic(int64_t ahora) {
    const double dt = ultimoTic_ == 0 ? 0 : double(ahora - ultimoTic_) / 1000.0;
    ultimoTic_ = ahora;
    if (!posicion_ || !tablero_.isVisible()) return;
    const QPoint local = tablero_.mapFromGlobal(*posicion_);
    const bool nivelado = local.y() >= 0 && local.y() <= tablero_.height();
    const bool impulso = !movimientoReducido();
    const double intensidad = nivelado ? intensidadEnBorde(local.x(), tablero_.width()) : 0;
    const double h = horizontal_.actualizar(ahora, impulso, intensidad, local.x(), dt);
    bool movio = false;
    if (h != 0 && dt > 0) {
        // irA may clamp at an end and leave the offset as it was, so movement is judged by
        // comparing, not by the push.
        const double antes = desplazamiento_;
        irA(desplazamiento_ + h * kVelocidadDelTablero * dt);
        movio = desplazamiento_ != antes;
    }
    ScrollDeColumna* columna = soloHorizontal_ || !nivelado ? nullptr : columnaBajo(*posicion_);
    if (!columna) {
        vertical_.actualizar(ahora, impulso, 0, 0, dt, nullptr);
    } else {
        // Measured from the column's own top, so it is negative in the margin above it.
        const double y = posicion_->y() - columna->mapToGlobal(QPoint(0, 0)).y();
        const double v = vertical_.actualizar(ahora, impulso, intensidadVertical(y, columna->height()), y, dt, columna);
        if (v != 0 && dt > 0 && columna->desplazarPor(v * kVelocidadDeColumna * dt)) movio = true;
    }
    if (movio) avisarMovimiento();
}

// Content that moves under a still pointer sends no mouse event, so the drag is told here. The
// notice waits for the event loop, joins several requests into one and is dropped if the drag has
// ended meanwhile.
void DesplazadorDeTablero::avisarMovimiento() {
    if (avisoPendiente_) return;
    avisoPendiente_ = true;
    QTimer::singleShot(0, this, [this] {
        avisoPendiente_ = false;
        if (posicion_) Q_EMIT contenidoMovidoBajoElPuntero();
    });
}

// Adds to the pending target, not to the current offset, so quick notches are not lost: at 30 on
// the way to 100, another 100 aims at 200, not 130. A ticker already running picks up the new
// target.
void DesplazadorDeTablero::desplazarPor(double delta) {
    const double base = objetivo_.value_or(desplazamiento_);
    const double meta = std::clamp(base + delta, 0.0, maximo());
    if (movimientoReducido()) {
        pararSuave();
        irA(meta);
        return;
    }
    objetivo_ = meta;
    if (ticSuave_.isActive()) return;
    ultimoTicSuave_.reset();
    ticSuave_ = reloj_.repeating(kMsPorCuadro, [this] { _alTicSuave(reloj_.now()); });
}

void DesplazadorDeTablero::_alTicSuave(int64_t ahora) {
    // The first tick has no earlier one to measure from and assumes a sixtieth of a second, so
    // motion starts at once.
    const double dt = ultimoTicSuave_ ? double(ahora - *ultimoTicSuave_) / 1000.0 : 1.0 / 60;
    ultimoTicSuave_ = ahora;
    if (!objetivo_ || tablero_.agarrando()) {
        pararSuave();
        return;
    }
    // Clamped again because the content or the window may have changed size since the target was
    // set.
    const double t = std::clamp(*objetivo_, 0.0, maximo());
    const double diferencia = t - desplazamiento_;
    // Under half a pixel away, the offset lands exactly on the target and the ticker stops,
    // instead of creeping towards it.
    if (std::abs(diferencia) >= 0.5) {
        irA(desplazamiento_ + pasoSuave(diferencia, dt));
        return;
    }
    if (diferencia != 0) irA(t);
    pararSuave();
}

// For input that already comes in fine steps, such as a trackpad: it drops a pending smooth
// target, which would otherwise pull the board back.
void DesplazadorDeTablero::desplazarDirecto(double delta) {
    pararSuave();
    irA(desplazamiento_ + delta);
}

void DesplazadorDeTablero::pararSuave() {
    objetivo_.reset();
    ticSuave_.cancel();
}

// ---- TableroDesplazable ----

TableroDesplazable::TableroDesplazable(QWidget* hijo, Opciones opciones, QWidget* parent)
    : QWidget(parent), hijo_(hijo), opciones_(std::move(opciones)) {
    setObjectName(QStringLiteral("tablero-desplazable"));
    // The arrow keys reach keyPressEvent only while the board has the focus.
    setFocusPolicy(Qt::ClickFocus);
    area_ = new FondoDelTablero(this);
    area_->setObjectName(opciones_.claveDelScroll.isEmpty() ? QStringLiteral("tablero-fondo")
                                                            : opciones_.claveDelScroll);
    area_->setCursor(Qt::OpenHandCursor);
    hijo_->setParent(area_);
    barra_ = new QScrollBar(Qt::Horizontal, this);
    barra_->setObjectName(QStringLiteral("tablero-barra"));
    // The fades live in the area, over the content, so that a scroll of the area's pixels
    // does not have to paint everything again; they go back to the edges after each one.
    izquierda_ = new DesvanecidoDeBorde(true, area_);
    derecha_ = new DesvanecidoDeBorde(false, area_);
    // Created before the first colocar(), which reads its range and offset.
    desplazador_ = new DesplazadorDeTablero(*this, opciones_.reloj ? *opciones_.reloj : Clock::system());
    // colocando_ tells the user's moves of the bar from the board's own. Without it, setting the
    // bar for an offset of 120.4 would come back here as 120 and lose the fraction.
    connect(barra_, &QScrollBar::valueChanged, this, [this](int v) {
        if (!colocando_) desplazador_->irA(v);
    });
    // Presses go to the area or the content, not to this widget, so both are watched for grabs;
    // the area also receives the content's layout requests.
    area_->installEventFilter(this);
    hijo_->installEventFilter(this);
    colocar();
}

TableroDesplazable::~TableroDesplazable() = default;

double TableroDesplazable::anchoDelContenido() const {
    return hijo_->sizeHint().width() + opciones_.relleno.left() + opciones_.relleno.right();
}

void TableroDesplazable::resizeEvent(QResizeEvent*) { colocar(); }

// Full layout, for a new size or a jump too long to shift pixels. The guard stops re-entry from
// the resizes and bar changes it makes itself.
void TableroDesplazable::colocar() {
    if (colocando_) return;
    colocando_ = true;
    const int altoBarra = barra_->sizeHint().height();
    const bool conBarra = opciones_.mostrarBarra || desplazador_->maximo() > 0;
    area_->setGeometry(0, 0, width(), height() - (conBarra ? altoBarra : 0));
    barra_->setGeometry(0, height() - altoBarra, width(), altoBarra);
    barra_->setVisible(conBarra);
    const QMargins& m = opciones_.relleno;
    // Read after the area has its new width, on which the range depends.
    const double maximo = desplazador_->maximo();
    // Written straight to the field: irA would call desplazarContenido and move the content in the
    // middle of this layout.
    if (desplazador_->desplazamiento_ > maximo) desplazador_->desplazamiento_ = maximo;
    // The offset pushes the content left of its margin: a margin of 16 and an offset of 120.4
    // place it at -104. xDelHijo_ records that position, from which desplazarContenido works out
    // its next shift.
    const int x = m.left() - int(std::lround(desplazador_->desplazamiento_));
    xDelHijo_ = x;
    hijo_->setGeometry(x, m.top(), hijo_->sizeHint().width(), std::max(0, area_->height() - m.top() - m.bottom()));
    barra_->setRange(0, int(std::ceil(maximo)));
    barra_->setPageStep(std::max(1, area_->width()));
    barra_->setSingleStep(int(kPasoDeTecla));
    barra_->setValue(int(std::lround(desplazador_->desplazamiento_)));
    colocarBordes();
    colocando_ = false;
    actualizarBordes();
}

// Shifts what is already painted by the difference from the last placed position. With a margin of
// 16, going from offset 100 to 130.6 moves x from -84 to -115, so dx is -31. A change that rounds
// to the same pixel ends here.
void TableroDesplazable::desplazarContenido() {
    const int x = opciones_.relleno.left() - int(std::lround(desplazador_->desplazamiento_));
    const int dx = x - xDelHijo_;
    if (dx == 0) return;
    // A shift of a full width or more leaves no painted pixel to reuse.
    if (std::abs(dx) >= area_->width()) {
        colocar();
        return;
    }
    // The area paints its whole background, so its pixels (and its children's) can move.
    xDelHijo_ = x;
    desplazarBajoLoQueFlota(dx);
    colocarBordes();
    colocando_ = true;
    barra_->setValue(int(std::lround(desplazador_->desplazamiento_)));
    colocando_ = false;
    actualizarBordes();
}

namespace {

// The widgets stacked above `w` (siblings after it and after each of its ancestors, up to the
// window) that overlap it: what floats over the board, as a drag's copy does.
std::vector<QWidget*> flotantesSobre(QWidget* w) {
    std::vector<QWidget*> r;
    QRect caja(w->mapTo(w->window(), QPoint(0, 0)), w->size());
    // At each level the box is converted to the parent's coordinates, since siblings' geometry is
    // expressed in those.
    for (QWidget* hijo = w; !hijo->isWindow() && hijo->parentWidget(); hijo = hijo->parentWidget()) {
        QWidget* padre = hijo->parentWidget();
        const QRect enElPadre(padre->mapFrom(padre->window(), caja.topLeft()), caja.size());
        const QObjectList& hermanos = padre->children();
        // Later children are stacked higher, so the search starts just after this one. Were it not
        // found, indexOf would give -1, i would start at 0 and the loop would not run.
        for (qsizetype i = hermanos.indexOf(hijo) + 1; i > 0 && i < hermanos.size(); ++i) {
            auto* otro = qobject_cast<QWidget*>(hermanos[i]);
            if (otro && otro->isVisible() && !otro->isWindow() && otro->geometry().intersects(enElPadre))
                r.push_back(otro);
        }
    }
    return r;
}

}  // namespace

void TableroDesplazable::desplazarBajoLoQueFlota(int dx) {
    // With a widget floating over it, Qt paints the whole area again instead of moving its
    // pixels. For the step, each one is masked down to a point outside the area; then the
    // strip its pixels were carried to and the place it covers are painted again.
    struct Flotante {
        QPointer<QWidget> w;
        QRegion mascara;
        QRect enElArea;
    };
    std::vector<Flotante> flotantes;
    for (QWidget* w : flotantesSobre(area_)) {
        const QRect enElArea(area_->mapFrom(w->parentWidget(), w->pos()), w->size());
        // The mask is saved before it is replaced. For a widget at (300, 40) in the area, the
        // point is (-302, -42) in its own coordinates, which is (-2, -2) in the area's.
        flotantes.push_back({w, w->mask(), enElArea});
        // A point just above and left of the area, in the widget's own coordinates.
        w->setMask(QRegion(-enElArea.left() - 2, -enElArea.top() - 2, 1, 1));
    }
    area_->scroll(dx, 0);
    for (const Flotante& f : flotantes) {
        if (!f.w) continue;
        // Qt returns an empty region for a widget without a mask.
        if (f.mascara.isEmpty())
            f.w->clearMask();
        else
            f.w->setMask(f.mascara);
        // With dx at -31, pixels of a widget at x 300 may have been carried to 269.
        area_->update(f.enElArea.translated(dx, 0));
    }
}

// Scrolling the area moves its children too, fades included, so they are put back at the edges
// after each shift.
void TableroDesplazable::colocarBordes() {
    izquierda_->setGeometry(0, 0, 28, area_->height());
    derecha_->setGeometry(area_->width() - 28, 0, 28, area_->height());
    // Raising repaints a fade and what lies under it: only when something came over them.
    const QObjectList& hijos = area_->children();
    const qsizetype n = hijos.size();
    // raise() moves a widget to the end of the children list. Raising left and then right leaves
    // exactly the order tested here, so the next call returns early.
    if (n >= 2 && hijos[n - 2] == izquierda_ && hijos[n - 1] == derecha_) return;
    izquierda_->raise();
    derecha_->raise();
}

// One pixel of slack keeps a fraction left by rounding from showing a fade. With a range of 500,
// the left one shows above offset 1 and the right one below 499.
void TableroDesplazable::actualizarBordes() {
    masIzquierda_ = desplazador_->desplazamiento() > 1;
    masDerecha_ = desplazador_->maximo() - desplazador_->desplazamiento() > 1;
    static_cast<DesvanecidoDeBorde*>(izquierda_)->mostrar(masIzquierda_);
    static_cast<DesvanecidoDeBorde*>(derecha_)->mostrar(masDerecha_);
}

// A trackpad moves the board directly and a wheel notch through the smooth scroll. The stronger
// axis is used in both, so a vertical turn also moves the board sideways.
void TableroDesplazable::wheelEvent(QWheelEvent* event) {
    // A trackpad gesture that begins takes over from a smooth scroll.
    if (event->phase() == Qt::ScrollBegin) desplazador_->pararSuave();
    const bool trackpad = !event->pixelDelta().isNull() || event->phase() != Qt::NoScrollPhase;
    double delta = 0;
    if (trackpad) {
        const QPoint px = event->pixelDelta();
        delta = -(std::abs(px.x()) >= std::abs(px.y()) ? px.x() : px.y());
    } else {
        const QPoint a = event->angleDelta();
        const int d = std::abs(a.x()) > std::abs(a.y()) ? a.x() : a.y();
        delta = -d / 120.0 * kPxPorMuesca;
    }
    if (delta == 0) return;
    const double base = trackpad ? desplazador_->desplazamiento()
                                 : desplazador_->objetivoSuave().value_or(desplazador_->desplazamiento());
    if (std::clamp(base + delta, 0.0, desplazador_->maximo()) == desplazador_->desplazamiento()) {
        // At an end the event is left to the parent widgets, so something around the board can
        // scroll instead.
        event->ignore();
        return;
    }
    if (trackpad)
        desplazador_->desplazarDirecto(delta);
    else
        desplazador_->desplazarPor(delta);
    event->accept();
}

void TableroDesplazable::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Right) {
        desplazador_->desplazarPor(kPasoDeTecla);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Left) {
        desplazador_->desplazarPor(-kPasoDeTecla);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Returning true keeps a handled mouse event from the area or the content; a layout request still
// goes through after the placement.
bool TableroDesplazable::eventFilter(QObject* objeto, QEvent* evento) {
    // The content asked for another size (its columns changed): it is placed again.
    if (objeto == area_ && evento->type() == QEvent::LayoutRequest) colocar();
    if (objeto == area_ || objeto == hijo_)
        if (alAgarrar(evento)) return true;
    return QWidget::eventFilter(objeto, evento);
}

// Grab and pan: a mouse press on empty board space (the area or the row between columns).
bool TableroDesplazable::alAgarrar(QEvent* evento) {
    const auto tipo = evento->type();
    if (tipo != QEvent::MouseButtonPress && tipo != QEvent::MouseMove && tipo != QEvent::MouseButtonRelease)
        return false;
    auto* e = static_cast<QMouseEvent*>(evento);
    // Mouse events that the system or Qt synthesizes, from touch for example, do not start a grab.
    if (e->source() != Qt::MouseEventNotSynthesized) return false;
    // Global coordinates, because the content moves under the pointer and a position relative to
    // it would shift with each step.
    const QPoint global = e->globalPosition().toPoint();
    if (tipo == QEvent::MouseButtonPress && e->button() == Qt::LeftButton) {
        setFocus(Qt::MouseFocusReason);
        desplazador_->pararSuave();
        // Speed starts at 0, so a click without movement does not fling.
        agarre_ = Agarre{global, desplazador_->reloj_.now(), 0};
        area_->setCursor(Qt::ClosedHandCursor);
        return true;
    }
    if (!agarre_) return false;
    if (tipo == QEvent::MouseMove) {
        const int64_t ahora = desplazador_->reloj_.now();
        const int dx = global.x() - agarre_->ultimo.x();
        // At least 1 ms, since two moves may share a timestamp and the speed divides by this.
        const double dt = std::max<int64_t>(1, ahora - agarre_->ultimoMs) / 1000.0;
        // Scroll speed, opposite to the pointer: 12 px to the left in 16 ms is 750 px per second
        // to the right.
        agarre_->velocidad = -dx / dt;
        agarre_->ultimo = global;
        agarre_->ultimoMs = ahora;
        desplazador_->irA(desplazador_->desplazamiento() - dx);
        return true;
    }
    // Taken before the grab is cleared. The fling covers a quarter of a second at this speed, so
    // 800 px per second adds 200 px; at 200 or less the board stays where it was let go.
    const double velocidad = agarre_->velocidad;
    agarre_.reset();
    area_->setCursor(Qt::OpenHandCursor);
    // A fling goes on a little after the release, unless motion is reduced.
    if (!movimientoReducido() && std::abs(velocidad) > 200) desplazador_->desplazarPor(velocidad * 0.25);
    return true;
}

}  // namespace tolvan

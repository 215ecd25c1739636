/*
 * Shows the tasks as painted cards in a scroll area, with positions worked out in the code because
 * no card has its own widget. Heights start as cheap estimates and become exact when a card comes
 * into view or its layout is requested, and the cards below then move. New tasks, a resize or a
 * font change rebuild the rows through medirTodo, while scrolling only lays out what has come into
 * view. Mouse, keyboard and accessibility input ends in signals that carry a row index. Hover
 * brightness and the accessible objects are tied to a card's key instead, so they survive a change
 * of row.
 */
#include "features/workspace/presentation/widgets/barra_derecha/lista_de_tareas_de_la_barra.h"

#include "core/ui/tactil/pulsacion_larga.h"
#include "core/ui/theme/tolvan_colors.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tolvan {

namespace {

// A card in view as a screen reader sees it: a button named by the task's title.
class TarjetaFlotanteAccesible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    static QString accionCambiarEstado() { return QStringLiteral("Cambiar estado"); }

    // Keeps the key and not the row, since ponerTarjetas can put the same task at another index
    // while a screen reader still holds this object.
    TarjetaFlotanteAccesible(ListaDeTareasDeLaBarra* lista, QString clave) : lista_(lista), clave_(std::move(clave)) {}

    // Valid while a card with this key is in the list. A card that is merely scrolled out of view
    // stays valid.
    bool isValid() const override { return fila() >= 0; }
    // There is no QObject behind a card, so Qt cannot find this interface through one.
    // ListaAccesible registers it by id.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return lista_ && lista_->window() ? lista_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return lista_ ? QAccessible::queryAccessibleInterface(lista_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        const int f = fila();
        if (f < 0) return {};
        if (t == QAccessible::Name) return lista_->tarjeta(f).titulo;
        if (t == QAccessible::Description) return descripcionDeTarjetaFlotante(lista_->tarjeta(f));
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    // cajaDe gives viewport coordinates with the scroll already subtracted, so only the corner
    // needs mapping to the screen. A card scrolled away reports a place outside the viewport.
    QRect rect() const override {
        const int f = fila();
        const auto caja = f >= 0 ? lista_->cajaDe(f) : std::nullopt;
        if (!caja) return {};
        return QRect(lista_->viewport()->mapToGlobal(caja->topLeft().toPoint()), caja->size().toSize());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override {
        QAccessible::State s;
        const int f = fila();
        if (f < 0) {
            s.invalid = true;
            return s;
        }
        s.focusable = true;
        // foco_ keeps its row when the keyboard goes elsewhere, so the list must hold the focus
        // too.
        s.focused = lista_->conFoco() == f && lista_->hasFocus();
        return s;
    }
    // The cast matters because the result travels as void*: with two base classes the action part
    // lies at another address than the object's start, and Qt would call through the wrong table
    // without it.
    void* interface_cast(QAccessible::InterfaceType tipo) override {
        return tipo == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override {
        const int f = fila();
        if (f < 0) return {};
        QStringList nombres{pressAction()};
        if (lista_->conCambio(f)) nombres << accionCambiarEstado();
        return nombres;
    }
    // The row is looked up at the moment of the action, so the signal carries the card's present
    // index even if the list has changed since the names were read.
    void doAction(const QString& accion) override {
        const int f = fila();
        if (f < 0) return;
        if (accion == pressAction()) lista_->tocar(f);
        if (accion == accionCambiarEstado()) lista_->pedirCambioDeEstado(f);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // Linear search by key. It gives -1 when the list has been destroyed or the task is gone, and
    // the first match if two cards share a key.
    int fila() const {
        if (!lista_) return -1;
        for (int i = 0; i < lista_->cantidad(); ++i)
            if (lista_->tarjeta(i).clave == clave_) return i;
        return -1;
    }

    // Becomes null when the list is destroyed, which fila() turns into -1 for the methods built on
    // it.
    QPointer<ListaDeTareasDeLaBarra> lista_;
    QString clave_;
};

// The list as a screen reader sees it. Its children are the cards in view, so a child index is a
// position among them and not a row: with rows 5 to 8 in view, child 0 is row 5.
class ListaAccesible : public QAccessibleWidget {
public:
    explicit ListaAccesible(ListaDeTareasDeLaBarra* lista) : QAccessibleWidget(lista, QAccessible::List) {}
    // Registering handed the card interfaces to Qt's cache, so they are deleted by id here and not
    // with delete.
    ~ListaAccesible() override {
        for (QAccessible::Id id : std::as_const(tarjetas_)) QAccessible::deleteAccessibleInterface(id);
    }
    int childCount() const override { return int(lista()->filasVisibles().size()); }
    // Creates a card's interface the first time it is asked for and returns the same one
    // afterwards, also after scrolling away and back. indexOfChild depends on that, as it compares
    // pointers.
    QAccessibleInterface* child(int index) const override {
        const std::vector<int> visibles = lista()->filasVisibles();
        if (index < 0 || std::size_t(index) >= visibles.size()) return nullptr;
        const QString clave = lista()->tarjeta(visibles[std::size_t(index)]).clave;
        auto it = tarjetas_.find(clave);
        if (it == tarjetas_.end())
            it = tarjetas_.insert(
                clave, QAccessible::registerAccessibleInterface(new TarjetaFlotanteAccesible(lista(), clave)));
        return QAccessible::accessibleInterface(*it);
    }
    int indexOfChild(const QAccessibleInterface* hijo) const override {
        const std::vector<int> visibles = lista()->filasVisibles();
        for (std::size_t i = 0; i < visibles.size(); ++i)
            if (child(int(i)) == hijo) return int(i);
        return -1;
    }
    // Takes screen coordinates. The gaps between cards and the side margins belong to no child and
    // give null.
    QAccessibleInterface* childAt(int x, int y) const override {
        const auto f = lista()->filaEn(lista()->viewport()->mapFromGlobal(QPoint(x, y)));
        if (!f) return nullptr;
        const std::vector<int> visibles = lista()->filasVisibles();
        const auto it = std::find(visibles.begin(), visibles.end(), *f);
        return it == visibles.end() ? nullptr : child(int(it - visibles.begin()));
    }

private:
    ListaDeTareasDeLaBarra* lista() const { return static_cast<ListaDeTareasDeLaBarra*>(widget()); }
    // Mutable because child() is const but fills it on demand.
    mutable QHash<QString, QAccessible::Id> tarjetas_;
};

// Qt passes the class name from the meta-object, so the string must carry the namespace and change
// along with the class. Returning null leaves the object to the other factories.
QAccessibleInterface* fabrica(const QString& clase, QObject* objeto) {
    if (clase == QLatin1String("tolvan::ListaDeTareasDeLaBarra"))
        if (auto* l = qobject_cast<ListaDeTareasDeLaBarra*>(objeto)) return new ListaAccesible(l);
    return nullptr;
}

}  // namespace

ListaDeTareasDeLaBarra::ListaDeTareasDeLaBarra(QWidget* parent)
    : QAbstractScrollArea(parent),
      fuentes_(FuentesDeTarjetaFlotante::de(font())),
      pulsacion_(new PulsacionLarga(Clock::system(), this)) {
    // The static's initialiser runs once per process, so creating more lists does not install the
    // factory again.
    static const bool instalada = [] {
        QAccessible::installFactory(fabrica);
        return true;
    }();
    Q_UNUSED(instalada);
    setObjectName(QStringLiteral("barra-derecha-tareas"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events arrive only with a button down and the hover light would not
    // follow the pointer.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(24);
    // Only how often the light is redrawn. Its speed comes from the elapsed time in
    // avanzarBrillos, so late ticks do not slow the transition.
    pasoDeBrillo_.setInterval(16);
    connect(&pasoDeBrillo_, &QTimer::timeout, this, &ListaDeTareasDeLaBarra::avanzarBrillos);
    connect(pulsacion_, &PulsacionLarga::cumplida, this, [this] {
        // A card without an id takes a long press as it takes a tap, whoever holds it.
        if (!presionada_ || (!conPulsacion_ && !tarjeta(*presionada_).id.isEmpty())) return;
        // Set before the signal goes out, so that the release that follows is not also taken as a
        // tap.
        largaCumplida_ = true;
        Q_EMIT pulsadaLarga(*presionada_);
    });
}

ListaDeTareasDeLaBarra::~ListaDeTareasDeLaBarra() = default;

// Replaces the whole content. The cards and labels must be in place before medirTodo, which lays
// out from them and makes filas_ match tarjetas_ in size.
void ListaDeTareasDeLaBarra::ponerTarjetas(std::vector<TarjetaFlotante> tarjetas,
                                           std::vector<EtiquetaDelTablero> etiquetas, bool conPulsacion) {
    tarjetas_ = std::move(tarjetas);
    etiquetas_ = std::move(etiquetas);
    conPulsacion_ = conPulsacion;
    // The pressed index could now mean another task. With it cleared, neither a pending long press
    // nor the release emits anything for the card.
    presionada_.reset();
    // avanzarBrillos indexes tarjetas_ with this row unchecked, so one past the new end must go.
    if (sobrevolada_ && *sobrevolada_ >= cantidad()) sobrevolada_.reset();
    // Row 7 becomes 2 when three cards remain, and an empty list gives -1, which stands for no
    // card.
    foco_ = std::min(foco_, cantidad() - 1);
    medirTodo();
    viewport()->update();
    if (QAccessible::isActive()) {
        QAccessibleEvent e(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&e);
    }
}

// Updates the given rows in place and keeps the other layouts. The caller must name each row that
// changed, because the rest keep their old content. A different count makes the indices
// meaningless and takes the full path instead.
void ListaDeTareasDeLaBarra::cambiarTarjetas(const std::vector<TarjetaFlotante>& tarjetas,
                                             const std::vector<int>& filas) {
    if (tarjetas.size() != tarjetas_.size()) {
        ponerTarjetas(tarjetas, etiquetas_, conPulsacion_);
        return;
    }
    std::optional<std::size_t> primeraQueCrece;
    for (int f : filas) {
        if (f < 0 || f >= cantidad()) continue;
        const auto i = std::size_t(f);
        tarjetas_[i] = tarjetas[i];
        HoverMilestoneCard d =
            disponerHoverMilestoneCard(tarjetas_[i], anchoDeTarjeta(), fuentes_, etiquetas_, conCambio(f));
        // Shrinking counts as well as growing. The rows may come in any order, so the smallest
        // index is kept and one pass from there places everything below.
        if (d.alto != filas_[i].alto && (!primeraQueCrece || i < *primeraQueCrece)) primeraQueCrece = i;
        filas_[i].alto = d.alto;
        filas_[i].disposicion = std::move(d);
    }
    if (primeraQueCrece) {
        // The cards below move: everything from there down is repainted.
        recolocarDesde(*primeraQueCrece);
        viewport()->update();
        return;
    }
    for (int f : filas) repintar(f);
}

// Only a task with an id can change state. The range is checked first, so -1 may be passed.
bool ListaDeTareasDeLaBarra::conCambio(int fila) const {
    return fila >= 0 && fila < cantidad() && !tarjetas_[std::size_t(fila)].id.isEmpty();
}

// The floor keeps the layout width positive while the viewport is very narrow or has no size yet.
double ListaDeTareasDeLaBarra::anchoDeTarjeta() const { return std::max(120.0, viewport()->width() - 2 * kMargen); }

// Discards all exact layouts and starts again from estimates, so a long list does not shape each
// title. Positions must be set before disponerLasVisibles, which uses them to find the cards in
// view.
void ListaDeTareasDeLaBarra::medirTodo() {
    filas_.assign(tarjetas_.size(), Fila{});
    const double ancho = anchoDeTarjeta();
    for (std::size_t i = 0; i < tarjetas_.size(); ++i)
        filas_[i].alto = estimarAltoDeHoverMilestoneCard(tarjetas_[i], ancho, fuentes_, conCambio(int(i)));
    recolocarDesde(0);
    disponerLasVisibles();
}

// The cards in view are laid out exactly; where a height differs from its estimate the
// cards below move, which may bring others into view.
void ListaDeTareasDeLaBarra::disponerLasVisibles() {
    // If cards estimated at 120 turn out 100 high, those below move up and a new one may enter,
    // which the next round lays out. The limit bounds the work, and a card still left over is laid
    // out by disposicionDe when painted.
    for (int vuelta = 0; vuelta < 4; ++vuelta) {
        std::optional<std::size_t> desde;
        for (int fila : filasVisibles()) {
            Fila& f = filas_[std::size_t(fila)];
            if (f.disposicion) continue;
            f.disposicion = disponerHoverMilestoneCard(tarjetas_[std::size_t(fila)], anchoDeTarjeta(), fuentes_,
                                                       etiquetas_, conCambio(fila));
            if (f.disposicion->alto != f.alto) {
                f.alto = f.disposicion->alto;
                // Visible rows come in ascending order, so the first mismatch is the topmost. Its
                // own position stands, and only the cards after it move.
                if (!desde) desde = std::size_t(fila) + 1;
            }
        }
        if (!desde) return;
        recolocarDesde(*desde);
    }
}

// Stacks the cards from `desde` down, trusting the row above it to be placed already. `desde` may
// equal the number of rows, when the last card changed height: nothing moves then, but the total
// is still updated.
void ListaDeTareasDeLaBarra::recolocarDesde(std::size_t desde) {
    double y = desde == 0 ? 0 : filas_[desde - 1].y + filas_[desde - 1].alto + kEspacio;
    for (std::size_t i = desde; i < filas_.size(); ++i) {
        filas_[i].y = y;
        y += filas_[i].alto + kEspacio;
    }
    // The loop adds a gap after the last card too, which is swapped here for the bottom margin.
    altoTotal_ = filas_.empty() ? 0 : y - kEspacio + kMargen;
    actualizarBarra();
}

void ListaDeTareasDeLaBarra::actualizarBarra() {
    QScrollBar* barra = verticalScrollBar();
    barra->setPageStep(viewport()->height());
    // Rounded up so the last fraction can be reached: a content of 1000.4 in a viewport of 600
    // gives a maximum of 401. A smaller maximum can pull the scroll value back and so run
    // scrollContentsBy from inside this call, which is why the positions are set first.
    barra->setRange(0, std::max(0, int(std::ceil(altoTotal_)) - viewport()->height()));
}

// In viewport coordinates, so the top is negative for a card that starts above the visible part.
// The height may still be an estimate.
std::optional<QRectF> ListaDeTareasDeLaBarra::cajaDe(int fila) const {
    if (fila < 0 || fila >= cantidad()) return std::nullopt;
    const Fila& f = filas_[std::size_t(fila)];
    return QRectF(kMargen, f.y - verticalScrollBar()->value(), anchoDeTarjeta(), f.alto);
}

// The row must be in range. The reference points into filas_ and lasts until the rows are rebuilt
// or that card is laid out again.
const HoverMilestoneCard& ListaDeTareasDeLaBarra::disposicionDe(int fila) {
    Fila& f = filas_[std::size_t(fila)];
    if (!f.disposicion) {
        f.disposicion = disponerHoverMilestoneCard(tarjetas_[std::size_t(fila)], anchoDeTarjeta(), fuentes_, etiquetas_,
                                                   conCambio(fila));
        // A card out of view laid out on request: the ones below take its exact height.
        if (f.disposicion->alto != f.alto) {
            f.alto = f.disposicion->alto;
            recolocarDesde(std::size_t(fila) + 1);
        }
    }
    return *f.disposicion;
}

std::optional<int> ListaDeTareasDeLaBarra::filaEn(const QPoint& punto) const {
    const double y = punto.y() + verticalScrollBar()->value();
    if (punto.x() < kMargen || punto.x() > kMargen + anchoDeTarjeta()) return std::nullopt;
    // Finds the first card starting below the point and steps back one, which needs filas_ sorted
    // by y. With cards 100 high at 0 and 110, a point at 105 steps back to the first and is then
    // rejected as lying in the gap.
    auto it = std::upper_bound(filas_.begin(), filas_.end(), y, [](double v, const Fila& f) { return v < f.y; });
    if (it == filas_.begin()) return std::nullopt;
    --it;
    if (y > it->y + it->alto) return std::nullopt;
    return int(it - filas_.begin());
}

std::vector<int> ListaDeTareasDeLaBarra::filasVisibles() const {
    std::vector<int> visibles;
    const double arriba = verticalScrollBar()->value();
    const double abajo = arriba + viewport()->height();
    // Steps back one card because the one before may still reach across the top edge. Scrolled to
    // 105 with a height of 200, cards 100 high at 0, 110, 220 and 330 yield rows 1 and 2.
    auto it = std::upper_bound(filas_.begin(), filas_.end(), arriba, [](double v, const Fila& f) { return v < f.y; });
    if (it != filas_.begin()) --it;
    for (; it != filas_.end() && it->y < abajo; ++it)
        if (it->y + it->alto > arriba) visibles.push_back(int(it - filas_.begin()));
    return visibles;
}

double ListaDeTareasDeLaBarra::brillo(int fila) const {
    if (fila < 0 || fila >= cantidad()) return 0;
    // Cards at rest have no entry, hence the default of 0.
    return brillos_.value(tarjetas_[std::size_t(fila)].clave, 0.0);
}

void ListaDeTareasDeLaBarra::tocar(int fila) {
    if (fila >= 0 && fila < cantidad()) Q_EMIT tocada(fila);
}

void ListaDeTareasDeLaBarra::pedirCambioDeEstado(int fila) {
    if (conCambio(fila)) Q_EMIT cambiarEstado(fila);
}

void ListaDeTareasDeLaBarra::repintar(int fila) {
    // The extra pixel takes in the soft edge that antialiasing may leave around the frame.
    if (const auto caja = cajaDe(fila)) viewport()->update(caja->toAlignedRect().adjusted(-1, -1, 1, 1));
}

void ListaDeTareasDeLaBarra::paintEvent(QPaintEvent* event) {
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    const TolvanColors c = TolvanColorsX::colors(this);
    ultimaRegion_ = event->rect();
    pintadas_ = 0;
    for (int fila : filasVisibles()) {
        const QRectF caja = *cajaDe(fila);
        // A hover step updates a single card's area, so the other visible cards are skipped here.
        if (!caja.intersects(QRectF(event->rect()))) continue;
        pintarHoverMilestoneCard(p, caja, tarjetas_[std::size_t(fila)], disposicionDe(fila), fuentes_, c, etiquetas_,
                                 brillo(fila));
        if (fila == foco_ && hasFocus()) {
            p.setPen(QPen(c.acento, 2));
            p.setBrush(Qt::NoBrush);
            // The pen is 2 wide and centred on its path, so moving the path in by 1 keeps the ring
            // within the card's box.
            p.drawRoundedRect(caja.adjusted(1, 1, -1, -1), HoverMilestoneCard::kRadio, HoverMilestoneCard::kRadio);
        }
        ++pintadas_;
    }
}

void ListaDeTareasDeLaBarra::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The width decides how titles wrap, so no earlier height can be kept.
    medirTodo();
}

// Layout comes before the repaint so that the cards are drawn at their settled positions. Screen
// readers are told because the accessible children are the cards in view, and scrolling changes
// them.
void ListaDeTareasDeLaBarra::scrollContentsBy(int, int) {
    disponerLasVisibles();
    viewport()->update();
    if (QAccessible::isActive()) {
        QAccessibleEvent e(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&e);
    }
}

void ListaDeTareasDeLaBarra::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
    // Empty when the press lands in a gap or margin, and the release then goes to the base class.
    presionada_ = filaEn(event->position().toPoint());
    largaCumplida_ = false;
    if (presionada_) {
        foco_ = *presionada_;
        pulsacion_->empezar(event->position(), event->globalPosition().toPoint());
    }
    setFocus(Qt::MouseFocusReason);
}

void ListaDeTareasDeLaBarra::mouseMoveEvent(QMouseEvent* event) {
    const std::optional<int> fila = filaEn(event->position().toPoint());
    sobrevolar(fila);
    if (presionada_) pulsacion_->mover(event->position());
}

void ListaDeTareasDeLaBarra::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !presionada_) return QAbstractScrollArea::mouseReleaseEvent(event);
    const int fila = *presionada_;
    presionada_.reset();
    // soltar() stands first so that it runs even when the long press has already been delivered.
    const bool larga = pulsacion_->soltar() || largaCumplida_;
    // Sliding off to another card or a gap before letting go cancels the tap.
    if (larga || filaEn(event->position().toPoint()) != fila) return;
    // Card layouts start at (0, 0), so the card's corner is subtracted: a release at (40, 230) on
    // a card at (16, 200) is tested as (24, 30).
    const QPointF enTarjeta = event->position() - cajaDe(fila)->topLeft();
    if (conCambio(fila) && disposicionDe(fila).toqueDeEstado().contains(enTarjeta)) {
        Q_EMIT cambiarEstado(fila);
        return;
    }
    Q_EMIT tocada(fila);
}

void ListaDeTareasDeLaBarra::leaveEvent(QEvent* event) {
    sobrevolar(std::nullopt);
    QAbstractScrollArea::leaveEvent(event);
}

bool ListaDeTareasDeLaBarra::viewportEvent(QEvent* event) {
    // Moving onto the scroll bar leaves the viewport but not the list, so leaveEvent alone would
    // keep the card lit.
    if (event->type() == QEvent::Leave) sobrevolar(std::nullopt);
    return QAbstractScrollArea::viewportEvent(event);
}

// Up and Down move the focused row without wrapping round. With no card focused (-1), either key
// goes to row 0.
void ListaDeTareasDeLaBarra::keyPressEvent(QKeyEvent* event) {
    const int n = cantidad();
    if (n == 0) return QAbstractScrollArea::keyPressEvent(event);
    int nuevo = foco_;
    switch (event->key()) {
        case Qt::Key_Down:
            nuevo = std::min(n - 1, foco_ + 1);
            break;
        case Qt::Key_Up:
            nuevo = std::max(0, foco_ - 1);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            if (foco_ >= 0) Q_EMIT tocada(foco_);
            return;
        default:
            return QAbstractScrollArea::keyPressEvent(event);
    }
    if (nuevo == foco_) return;
    const int antes = foco_;
    foco_ = nuevo;
    if (const auto caja = cajaDe(foco_)) {
        QScrollBar* barra = verticalScrollBar();
        // Scrolls just enough to show the whole card, rounding outwards: a top at -10.5 moves the
        // bar back 11, and a bottom 20.2 past the edge moves it on 21.
        if (caja->top() < 0) barra->setValue(barra->value() + int(std::floor(caja->top())));
        if (caja->bottom() > viewport()->height())
            barra->setValue(barra->value() + int(std::ceil(caja->bottom() - viewport()->height())));
    }
    // The old row loses its focus ring and the new one gains it, so both need repainting.
    repintar(antes);
    repintar(foco_);
}

// A font change alters line heights and wrapping, so everything is measured again. Colours are
// read on each paint, so a palette or style change needs only a repaint.
void ListaDeTareasDeLaBarra::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        fuentes_ = FuentesDeTarjetaFlotante::de(font());
        medirTodo();
        viewport()->update();
    } else if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        viewport()->update();
    }
}

void ListaDeTareasDeLaBarra::sobrevolar(std::optional<int> fila) {
    viewport()->setCursor(fila ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (fila == sobrevolada_) return;
    sobrevolada_ = fila;
    // Gives the card an entry for avanzarBrillos to raise, starting from its present value so that
    // a card still fading out brightens from there. The card just left keeps its entry and fades.
    if (fila)
        brillos_.insert(tarjetas_[std::size_t(*fila)].clave, brillos_.value(tarjetas_[std::size_t(*fila)].clave, 0.0));
    // The clock restarts only when idle, so the first step does not count the time since the last
    // transition. Restarting it midway would lose elapsed time.
    if (!pasoDeBrillo_.isActive()) {
        relojDeBrillo_.start();
        pasoDeBrillo_.start();
    }
}

void ListaDeTareasDeLaBarra::avanzarBrillos() {
    // The share of the transition since the last tick: 16 ms of 150 is about 0.107, so a full
    // change takes around ten ticks.
    const double paso = double(relojDeBrillo_.restart()) / HoverMilestoneCard::kTransicionMs;
    const QString encima = sobrevolada_ ? tarjetas_[std::size_t(*sobrevolada_)].clave : QString();
    bool quedan = false;
    for (auto it = brillos_.begin(); it != brillos_.end();) {
        const double meta = it.key() == encima ? 1.0 : 0.0;
        const double valor = meta > it.value() ? std::min(meta, it.value() + paso) : std::max(meta, it.value() - paso);
        it.value() = valor;
        // Entries are kept by key, so the row is looked up for the repaint. A key no longer in the
        // list fades out without one.
        for (int i = 0; i < cantidad(); ++i)
            if (tarjetas_[std::size_t(i)].clave == it.key()) repintar(i);
        // Fully faded cards are removed, and erase already returns the next entry, so the
        // increment is skipped.
        if (valor == 0 && meta == 0) {
            it = brillos_.erase(it);
            continue;
        }
        if (valor != meta) quedan = true;
        ++it;
    }
    // Stops once each entry has reached its target, so a still pointer costs no ticks. sobrevolar
    // starts the timer again.
    if (!quedan) pasoDeBrillo_.stop();
}

}  // namespace tolvan

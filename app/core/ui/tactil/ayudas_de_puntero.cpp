/*
 * Sends mouse presses that land beside a small control to that control, keeps one
 * keyboard-or-pointer flag that focus rings follow, and adds copying and right-press menus to
 * widgets. Each widened area enters a shared list when built and leaves it when destroyed; one
 * application-wide filter searches the list at a press and sends the chosen control a copy, then
 * the moves and release that follow. The keyboard flag has its own application filter, present
 * only while at least one subscriber is counted. All this shared state is plain and unlocked, so
 * it belongs to the GUI thread.
 */
#include "core/ui/tactil/ayudas_de_puntero.h"

#include "core/ui/theme/tolvan_colors.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <vector>

namespace tolvan {

// The result is in the child's coordinates, so its origin goes negative when it outgrows the box.
// A 24 × 60 box gives left 12 - 22 = -10, top 0, 44 wide and 60 high; with soloVertical it stays
// 24 wide from left 0.
QRectF zonaDeToque(QSize caja, bool soloVertical) {
    const double w = caja.width();
    const double h = caja.height();
    const double alto = std::max<double>(h, kLadoMinimoDeToque);
    const double ancho = soloVertical ? w : std::max<double>(w, kLadoMinimoDeToque);
    return QRectF(w / 2 - ancho / 2, h / 2 - alto / 2, ancho, alto);
}

// For a 24 × 24 box the zone runs from -10 to 34, so (-5, 10) becomes (0, 10), (33, 10) becomes
// (23, 10) and (34, 10) gives none. The max with 0 keeps the clamp's upper bound from falling
// below its lower one when the box is empty.
std::optional<QPoint> puntoEnElArea(QPoint p, QSize caja, bool soloVertical) {
    if (QRect(QPoint(0, 0), caja).contains(p)) return p;
    const QRectF zona = zonaDeToque(caja, soloVertical);
    const bool dentro = p.x() >= zona.left() && p.x() < zona.right() && p.y() >= zona.top() && p.y() < zona.bottom();
    if (!dentro) return std::nullopt;
    return QPoint(std::clamp(p.x(), 0, std::max(caja.width() - 1, 0)),
                  std::clamp(p.y(), 0, std::max(caja.height() - 1, 0)));
}

namespace {

constexpr const char* kPropiedadDeLienzo = "tolvan_lienzo_tactil";

// Presses are seen here before any widget: one filter on the application while areas exist,
// holding the areas in the order they were made.
class DesvioDeToques final : public QObject {
public:
    // Not deleted at exit, so an area destroyed late still has a list to leave.
    static DesvioDeToques& instancia() {
        static auto* desvio = new DesvioDeToques;
        return *desvio;
    }

    // The filter goes on with the first area only, so the QApplication must exist before an area
    // is made.
    void anotar(AreaTactil* area) {
        if (areas_.empty()) qApp->installEventFilter(this);
        areas_.push_back(area);
    }
    // Erasing keeps the others in order, which decides who wins where zones overlap.
    void quitar(AreaTactil* area) {
        areas_.erase(std::remove(areas_.begin(), areas_.end(), area), areas_.end());
        if (areas_.empty()) qApp->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        const auto tipo = evento->type();
        if (tipo != QEvent::MouseButtonPress && tipo != QEvent::MouseButtonDblClick && tipo != QEvent::MouseMove &&
            tipo != QEvent::MouseButtonRelease)
            return false;
        // An application filter also sees the event on its way through the window object, which is
        // no QWidget; only the delivery to a widget counts.
        auto* receptor = qobject_cast<QWidget*>(objeto);
        if (!receptor) return false;
        auto* raton = static_cast<QMouseEvent*>(evento);
        // sendEvent comes back through this same filter. Without the flag the copied press would
        // be judged as a new one and could clear destino_, losing the moves and the release.
        if (reenviando_) return false;  // the copy sent to an area's control
        if (tipo == QEvent::MouseButtonPress || tipo == QEvent::MouseButtonDblClick) {
            if (QWidget* control = elegido(receptor, raton->globalPosition().toPoint())) {
                destino_ = control;
                return reenviar(control, raton);
            }
            // An ordinary press forgets any earlier target, so its moves are not sent to a control
            // left over from a press whose release never came.
            destino_.clear();
            return false;
        }
        // The rest of a press that was turned to an area follows it there.
        if (!destino_ || receptor == destino_.data() || !(raton->buttons() || tipo == QEvent::MouseButtonRelease))
            return false;
        const bool enviado = reenviar(destino_, raton);
        // Cleared only after sending, because the control needs the release to complete a click.
        if (tipo == QEvent::MouseButtonRelease) destino_.clear();
        return enviado;
    }

private:
    // The control whose zone, not its box, holds the point, when the press landed beside it.
    QWidget* elegido(QWidget* receptor, QPoint global) const {
        for (AreaTactil* area : areas_) {
            QWidget* control = area->control();
            QWidget* limite = area->limite();
            if (!control || !limite || !control->isVisible() || !control->isEnabled()) continue;
            // The press already hit a control with an area of its own, so areas made later may not
            // claim it.
            if (receptor == control || control->isAncestorOf(receptor)) return nullptr;
            // A press on a widget outside the limit, such as another window lying on top, is not
            // for this area even when the coordinates match.
            if (receptor != limite && !limite->isAncestorOf(receptor)) continue;
            if (!limite->rect().contains(limite->mapFromGlobal(global))) continue;
            const QPoint p = control->mapFromGlobal(global);
            // The point is in the control's box yet another widget received it, so something
            // covers the control there and keeps the press.
            if (control->rect().contains(p)) continue;
            if (puntoEnElArea(p, control->size(), area->soloVertical())) return control;
        }
        return nullptr;
    }

    // Moves and releases far from the zone are clamped too: for a 24 × 24 control, (30, 12)
    // arrives as (23, 12). The global position is rebuilt from the clamped point so that both
    // agree. Returning true makes the filter swallow the original event.
    bool reenviar(QWidget* control, QMouseEvent* raton) {
        const QPoint p = control->mapFromGlobal(raton->globalPosition().toPoint());
        const QPoint dentro(std::clamp(p.x(), 0, std::max(control->width() - 1, 0)),
                            std::clamp(p.y(), 0, std::max(control->height() - 1, 0)));
        QMouseEvent copia(raton->type(), QPointF(dentro), QPointF(control->mapToGlobal(dentro)), raton->button(),
                          raton->buttons(), raton->modifiers());
        reenviando_ = true;
        // Delivery is synchronous, so the copy can live on the stack and the flag covers exactly
        // this call.
        QApplication::sendEvent(control, &copia);
        reenviando_ = false;
        return true;
    }

    std::vector<AreaTactil*> areas_;
    // Becomes null if the control is deleted during the press; the remaining events then take
    // their normal path.
    QPointer<QWidget> destino_;
    bool reenviando_ = false;
};

}  // namespace

LienzoTactil::LienzoTactil(QWidget* lienzo) : QObject(lienzo), lienzo_(lienzo) {
    lienzo->setProperty(kPropiedadDeLienzo, QVariant::fromValue(static_cast<QObject*>(this)));
}

// A widget without the property yields null and the walk goes on to its parent. The cast back is
// valid because the constructor above stores a LienzoTactil under this name.
LienzoTactil* LienzoTactil::de(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* lienzo = qobject_cast<QObject*>(w->property(kPropiedadDeLienzo).value<QObject*>()))
            return static_cast<LienzoTactil*>(lienzo);
    return nullptr;
}

// The control owns the area through the QObject parent, so the caller need not keep or delete the
// result.
AreaTactil* AreaTactil::instalar(QWidget* control, bool soloVertical, bool desborda) {
    return new AreaTactil(control, soloVertical, desborda);
}

AreaTactil::AreaTactil(QWidget* control, bool soloVertical, bool desborda)
    : QObject(control), control_(control), soloVertical_(soloVertical), desborda_(desborda) {
    DesvioDeToques::instancia().anotar(this);
}

AreaTactil::~AreaTactil() { DesvioDeToques::instancia().quitar(this); }

// Worked out at each call, so a control moved to another parent is followed. A control without a
// parent gives null, and elegido() then skips its area.
QWidget* AreaTactil::limite() const {
    if (!control_) return nullptr;
    if (desborda_) {
        // The search starts at the parent, so a canvas set on the control itself does not count.
        LienzoTactil* lienzo = LienzoTactil::de(control_->parentWidget());
        return lienzo ? lienzo->widget() : control_->parentWidget();
    }
    return control_->parentWidget();
}

// ---- Keyboard mode ----

namespace {

// Only listens: it returns false for each event, so keys and presses go on to their widgets.
class EscuchaDeTeclado final : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* evento) override {
        switch (evento->type()) {
            case QEvent::KeyPress:
                FocoDeTeclado::conTeclado().fijar(true);
                break;
            case QEvent::MouseButtonPress:
            case QEvent::TouchBegin:
            case QEvent::TabletPress:
                FocoDeTeclado::conTeclado().fijar(false);
                break;
            default:
                break;
        }
        return false;
    }
};

int& cuenta() {
    static int n = 0;
    return n;
}

EscuchaDeTeclado& escucha() {
    static auto* e = new EscuchaDeTeclado;
    return *e;
}

}  // namespace

void FocoDeTeclado::suscribir() {
    if (cuenta()++ == 0) qApp->installEventFilter(&escucha());
}

void FocoDeTeclado::desuscribir() {
    // An unmatched call stops here. At -1 the next suscribir() would not see 0 and would leave the
    // filter out.
    if (cuenta() == 0) return;
    if (--cuenta() == 0) qApp->removeEventFilter(&escucha());
}

// With no subscribers the filter is off and the value stays as it last was.
ValorObservable<bool>& FocoDeTeclado::conTeclado() {
    static auto* valor = new ValorObservable<bool>(false);
    return *valor;
}

int FocoDeTeclado::suscriptores() { return cuenta(); }

// ---- Focus ring ----

AnilloDeFoco* AnilloDeFoco::instalar(QWidget* control, int radio) { return new AnilloDeFoco(control, radio); }

// The ring is a child covering the whole control, so it must ignore the mouse or it would take the
// control's clicks. It stays hidden until the focus or the keyboard flag next changes.
AnilloDeFoco::AnilloDeFoco(QWidget* control, int radio) : QWidget(control), control_(control), radio_(radio) {
    setObjectName(QStringLiteral("anillo-de-foco"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    control->installEventFilter(this);
    FocoDeTeclado::suscribir();
    FocoDeTeclado::conTeclado().alCambiar(this, [this](bool) { actualizar(); });
    connect(qApp, &QApplication::focusChanged, this, [this] { actualizar(); });
}

// Balances the constructor's subscription; the last ring to go takes the keyboard filter with it.
AnilloDeFoco::~AnilloDeFoco() { FocoDeTeclado::desuscribir(); }

void AnilloDeFoco::actualizar() {
    if (!control_) return;
    QWidget* foco = QApplication::focusWidget();
    // Focus in a descendant counts too, for controls built from several widgets.
    const bool conFoco = foco && (foco == control_ || control_->isAncestorOf(foco));
    const bool ver = conFoco && FocoDeTeclado::conTeclado().valor();
    if (ver) {
        setGeometry(control_->rect());
        // Children added after the ring are stacked above it, so it is raised at each showing.
        raise();
    }
    setVisible(ver);
}

bool AnilloDeFoco::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == control_ && evento->type() == QEvent::Resize) setGeometry(control_->rect());
    return false;
}

void AnilloDeFoco::paintEvent(QPaintEvent*) {
    QPainter pintor(this);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setPen(QPen(TolvanColorsX::colors(this).acento, 2));
    pintor.setBrush(Qt::NoBrush);
    // A 2-pixel pen is centred on its path, so an inset of 1 keeps the whole stroke inside the
    // widget.
    const QRectF caja = QRectF(rect()).adjusted(1, 1, -1, -1);
    // Half the shorter side is the most a corner can take: a 100 × 30 ring leaves 98 × 28, and a
    // radius of 22 drops to 14.
    const double radio = std::min<double>(radio_, std::min(caja.width(), caja.height()) / 2);
    pintor.drawRoundedRect(caja, radio, radio);
}

// ---- Mouse selection and right clicks ----

namespace {

class CopiaDeSeleccion final : public QObject {
public:
    explicit CopiaDeSeleccion(QLabel* etiqueta) : QObject(etiqueta), etiqueta_(etiqueta) {}

protected:
    // Qt offers a key as ShortcutOverride before it looks for shortcuts. Accepting that makes the
    // key come back as a KeyPress, and only then is the text copied.
    bool eventFilter(QObject*, QEvent* evento) override {
        if (evento->type() != QEvent::KeyPress && evento->type() != QEvent::ShortcutOverride) return false;
        auto* tecla = static_cast<QKeyEvent*>(evento);
        const bool conControl = tecla->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
        if (tecla->key() != Qt::Key_C || !conControl) return false;
        const QString texto = etiqueta_->selectedText();
        if (texto.isEmpty()) return false;
        if (evento->type() == QEvent::ShortcutOverride) {
            evento->accept();  // the label takes the key before any shortcut
            return true;
        }
        QApplication::clipboard()->setText(texto);
        return true;
    }

private:
    QLabel* etiqueta_;
};

class MenuConClicDerecho final : public QObject {
public:
    MenuConClicDerecho(QWidget* widget, std::function<void(QPoint)> menu) : QObject(widget), menu_(std::move(menu)) {}

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (evento->type() != QEvent::MouseButtonPress) return false;
        auto* raton = static_cast<QMouseEvent*>(evento);
        // Tests all the buttons held, not just the one that changed, so a left press while the
        // right is down also calls the menu.
        if (!(raton->buttons() & Qt::RightButton)) return false;
        auto* widget = static_cast<QWidget*>(objeto);
        if (menu_) menu_(widget->window()->mapFromGlobal(raton->globalPosition().toPoint()));
        return false;
    }

private:
    std::function<void(QPoint)> menu_;
};

}  // namespace

QLabel* seleccionableConMouse(QLabel* etiqueta) {
    etiqueta->setTextInteractionFlags(Qt::TextSelectableByMouse);
    etiqueta->setContextMenuPolicy(Qt::NoContextMenu);
    // Key events go to the focused widget, so the copy filter needs the label to take focus on a
    // click.
    etiqueta->setFocusPolicy(Qt::ClickFocus);
    etiqueta->installEventFilter(new CopiaDeSeleccion(etiqueta));
    return etiqueta;
}

QWidget* abrirMenuConClicDerecho(QWidget* widget, std::function<void(QPoint)> menu) {
    // The widget owns the filter. A second call adds another one, and both callbacks then run.
    widget->installEventFilter(new MenuConClicDerecho(widget, std::move(menu)));
    return widget;
}

}  // namespace tolvan

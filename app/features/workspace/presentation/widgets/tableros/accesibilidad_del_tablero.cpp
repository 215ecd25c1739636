/*
 * Gives the board's accessible interfaces their behaviour. A factory hands Qt an interface for a
 * card widget, a column body or a column header; the body's interface then creates a child for a
 * visible card when asked and keeps its id under the card's key. Each child stores just that key
 * and a guarded pointer to the body, and asks the body again for data, box and focus, so its
 * answers follow the board.
 */
#include "features/workspace/presentation/widgets/tableros/accesibilidad_del_tablero.h"

#include "features/workspace/presentation/widgets/tableros/columna_del_tablero.h"
#include "features/workspace/presentation/widgets/tableros/task_card.h"

#include <QWidget>
#include <QWindow>

namespace tolvan {

namespace {

// A card widget: a button exactly when it can be tapped.
class TarjetaSueltaAccesible : public QAccessibleWidget {
public:
    explicit TarjetaSueltaAccesible(TaskCard* tarjeta)
        : QAccessibleWidget(tarjeta, tarjeta->tappable() ? QAccessible::Button : QAccessible::StaticText) {}
    QStringList actionNames() const override {
        return static_cast<TaskCard*>(widget())->tappable() ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString& accion) override {
        if (accion == pressAction()) static_cast<TaskCard*>(widget())->tocar();
    }
};

// Qt calls this with an object's class name and then those of its base classes, so each string
// must match the metaobject's name, namespace included. A null return leaves the object to other
// factories.
QAccessibleInterface* fabrica(const QString& clase, QObject* objeto) {
    if (clase == QLatin1String("tolvan::TaskCard"))
        if (auto* t = qobject_cast<TaskCard*>(objeto)) return new TarjetaSueltaAccesible(t);
    if (clase == QLatin1String("tolvan::CuerpoDeColumna"))
        if (auto* c = qobject_cast<CuerpoDeColumna*>(objeto)) return new AccesibilidadDeColumna(c);
    if (clase == QLatin1String("tolvan::EncabezadoDeColumna"))
        if (auto* e = qobject_cast<EncabezadoDeColumna*>(objeto)) return new QAccessibleWidget(e, QAccessible::Heading);
    return nullptr;
}

}  // namespace

AccesibilidadDeColumna::AccesibilidadDeColumna(CuerpoDeColumna* cuerpo)
    : QAccessibleWidget(cuerpo, QAccessible::List) {}

// The children were registered with QAccessible, which owns them from then on, so they are removed
// by id and not with delete.
AccesibilidadDeColumna::~AccesibilidadDeColumna() {
    for (QAccessible::Id id : std::as_const(tarjetas_)) QAccessible::deleteAccessibleInterface(id);
}

// The static's initializer runs on the first call only, so later calls do not add the factory
// again.
void AccesibilidadDeColumna::instalar() {
    static const bool hecho = [] {
        QAccessible::installFactory(fabrica);
        return true;
    }();
    Q_UNUSED(hecho);
}

CuerpoDeColumna* AccesibilidadDeColumna::cuerpo() const { return static_cast<CuerpoDeColumna*>(widget()); }

int AccesibilidadDeColumna::childCount() const { return int(cuerpo()->clavesVisibles().size()); }

// An index counts visible cards and can mean another card after a scroll. The cache goes by key
// instead, so a card that comes back into view gets the same interface and id.
QAccessibleInterface* AccesibilidadDeColumna::child(int index) const {
    const QStringList visibles = cuerpo()->clavesVisibles();
    if (index < 0 || index >= visibles.size()) return nullptr;
    const QString& clave = visibles[index];
    auto it = tarjetas_.find(clave);
    if (it == tarjetas_.end())
        it = tarjetas_.insert(clave, QAccessible::registerAccessibleInterface(new TarjetaAccesible(cuerpo(), clave)));
    return QAccessible::accessibleInterface(*it);
}

int AccesibilidadDeColumna::indexOfChild(const QAccessibleInterface* hijo) const {
    const auto* t = dynamic_cast<const TarjetaAccesible*>(hijo);
    if (!t) return -1;
    return int(cuerpo()->clavesVisibles().indexOf(t->clave()));
}

QAccessibleInterface* AccesibilidadDeColumna::childAt(int x, int y) const {
    const QPoint en = cuerpo()->viewport()->mapFromGlobal(QPoint(x, y));
    const auto clave = cuerpo()->tarjetaEn(en);
    if (!clave) return nullptr;
    const int i = int(cuerpo()->clavesVisibles().indexOf(*clave));
    return i < 0 ? nullptr : child(i);
}

// The focus index counts in filas(), child indexes in the visible keys, so the key translates
// between them. With rows a, b, c, d and b, c, d in view, focus 2 is c, which is child 1. A
// focused card out of view gives null.
QAccessibleInterface* AccesibilidadDeColumna::focusChild() const {
    const int foco = cuerpo()->indiceConFoco();
    if (foco < 0 || foco >= int(cuerpo()->filas().size())) return nullptr;
    const int i = int(cuerpo()->clavesVisibles().indexOf(cuerpo()->filas()[std::size_t(foco)].clave));
    return i < 0 ? nullptr : child(i);
}

// ---- A card ----

TarjetaAccesible::TarjetaAccesible(CuerpoDeColumna* cuerpo, QString clave)
    : cuerpo_(cuerpo), clave_(std::move(clave)) {}

// Turns false once the body is destroyed or no longer holds the key, which can happen while this
// interface is still registered.
bool TarjetaAccesible::isValid() const { return cuerpo_ && cuerpo_->tarjeta(clave_); }

QWindow* TarjetaAccesible::window() const {
    return cuerpo_ && cuerpo_->window() ? cuerpo_->window()->windowHandle() : nullptr;
}

QAccessibleInterface* TarjetaAccesible::parent() const {
    return cuerpo_ ? QAccessible::queryAccessibleInterface(cuerpo_.data()) : nullptr;
}

QString TarjetaAccesible::text(QAccessible::Text t) const {
    const auto tarjeta = cuerpo_ ? cuerpo_->tarjeta(clave_) : nullptr;
    if (!tarjeta) return {};
    if (t == QAccessible::Name) return tarjeta->datos.title;
    if (t == QAccessible::Description) return descripcionDeTarjeta(tarjeta->datos);
    return {};
}

QRect TarjetaAccesible::rect() const {
    if (!cuerpo_) return {};
    const auto caja = cuerpo_->cajaDe(clave_);
    if (!caja) return {};
    return QRect(cuerpo_->viewport()->mapToGlobal(caja->topLeft().toPoint()), caja->size().toSize());
}

QAccessible::Role TarjetaAccesible::role() const {
    const auto t = cuerpo_ ? cuerpo_->tarjeta(clave_) : nullptr;
    // A card without an id cannot be opened: it is not a button.
    return t && !t->id.isEmpty() ? QAccessible::Button : QAccessible::StaticText;
}

QAccessible::State TarjetaAccesible::state() const {
    QAccessible::State s;
    if (!cuerpo_) {
        s.invalid = true;
        return s;
    }
    s.focusable = true;
    const int foco = cuerpo_->indiceConFoco();
    s.focused = foco >= 0 && foco < int(cuerpo_->filas().size()) && cuerpo_->filas()[std::size_t(foco)].clave == clave_;
    return s;
}

// With two base classes, the action part has its own address inside the object; the static_cast
// adjusts the pointer before it becomes a void pointer and loses its type.
void* TarjetaAccesible::interface_cast(QAccessible::InterfaceType tipo) {
    if (tipo == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
}

QStringList TarjetaAccesible::actionNames() const {
    if (role() != QAccessible::Button) return {};
    return {pressAction(), accionMoverA()};
}

// The role is asked again here, so a card that has gone or has no id ignores an action listed
// earlier.
void TarjetaAccesible::doAction(const QString& accion) {
    if (!cuerpo_ || role() != QAccessible::Button) return;
    if (accion == pressAction()) cuerpo_->abrir(clave_);
    if (accion == accionMoverA()) cuerpo_->pedirMoverA(clave_);
}

}  // namespace tolvan

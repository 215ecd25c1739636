#include "features/workspace/presentation/widgets/feed/accesibilidad_del_feed.h"

#include "features/workspace/presentation/widgets/contenido/nota_de_voz.h"
#include "features/workspace/presentation/widgets/feed/chat_feed.h"

#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace tolvan {

namespace {

QAccessibleInterface* fabrica(const QString& clase, QObject* objeto) {
    if (clase == QLatin1String("tolvan::ChatFeed"))
        if (auto* feed = qobject_cast<ChatFeed*>(objeto)) return new AccesibilidadDelFeed(feed);
    return nullptr;
}

// The rows a reader walks: those in the viewport, oldest (topmost) first.
std::vector<ChatFeed::FilaVisible> enOrden(ChatFeed* feed) {
    auto filas = feed->filasVisibles();
    std::reverse(filas.begin(), filas.end());
    return filas;
}

}  // namespace

AccesibilidadDelFeed::AccesibilidadDelFeed(ChatFeed* feed) : QAccessibleWidget(feed, QAccessible::List) {}

AccesibilidadDelFeed::~AccesibilidadDelFeed() {
    for (QAccessible::Id id : std::as_const(filas_)) QAccessible::deleteAccessibleInterface(id);
}

void AccesibilidadDelFeed::instalar() {
    static const bool hecho = [] {
        QAccessible::installFactory(fabrica);
        return true;
    }();
    Q_UNUSED(hecho);
}

void AccesibilidadDelFeed::avisarCambioDeEstado(ChatFeed* feed) {
    if (!QAccessible::isActive()) return;
    QAccessible::State cambio;
    cambio.selected = true;
    QAccessibleStateChangeEvent evento(feed, cambio);
    QAccessible::updateAccessibility(&evento);
}

ChatFeed* AccesibilidadDelFeed::feed() const { return static_cast<ChatFeed*>(widget()); }

int AccesibilidadDelFeed::childCount() const { return static_cast<int>(feed()->filasVisibles().size()); }

QAccessibleInterface* AccesibilidadDelFeed::child(int index) const {
    const auto filas = enOrden(feed());
    if (index < 0 || index >= static_cast<int>(filas.size())) return nullptr;
    const QString& id = filas[static_cast<size_t>(index)].id;
    auto it = filas_.find(id);
    if (it == filas_.end())
        it = filas_.insert(id, QAccessible::registerAccessibleInterface(new FilaAccesible(feed(), id)));
    return QAccessible::accessibleInterface(*it);
}

int AccesibilidadDelFeed::indexOfChild(const QAccessibleInterface* hijo) const {
    if (!hijo || hijo->role() != QAccessible::ListItem) return -1;
    const auto* fila = static_cast<const FilaAccesible*>(hijo);
    const auto filas = enOrden(feed());
    for (size_t i = 0; i < filas.size(); ++i)
        if (filas[i].id == fila->id()) return static_cast<int>(i);
    return -1;
}

QAccessibleInterface* AccesibilidadDelFeed::childAt(int x, int y) const {
    const QPoint enVisor = feed()->viewport()->mapFromGlobal(QPoint(x, y));
    const auto filas = enOrden(feed());
    for (size_t i = 0; i < filas.size(); ++i)
        if (filas[i].rect.contains(enVisor)) return child(static_cast<int>(i));
    return nullptr;
}

QString AccesibilidadDelFeed::text(QAccessible::Text t) const {
    if (t == QAccessible::Name) return widget()->accessibleName();
    return QAccessibleWidget::text(t);
}

int FilaAccesible::posicion() const { return feed_ ? feed_->posicionDe(id_) : -1; }

FilaAccesible::~FilaAccesible() {
    if (boton_) QAccessible::deleteAccessibleInterface(boton_);
}

int FilaAccesible::childCount() const { return feed_ && feed_->zonaEn(id_, NotaDeVoz::accionReproducir()) ? 1 : 0; }

QAccessibleInterface* FilaAccesible::child(int index) const {
    if (index != 0 || childCount() == 0) return nullptr;
    if (!boton_) {
        auto* yo = const_cast<FilaAccesible*>(this);
        boton_ = QAccessible::registerAccessibleInterface(new BotonDeNotaAccesible(feed_.data(), id_, yo));
    }
    return QAccessible::accessibleInterface(boton_);
}

int FilaAccesible::indexOfChild(const QAccessibleInterface* hijo) const {
    return hijo && boton_ && hijo == QAccessible::accessibleInterface(boton_) ? 0 : -1;
}

QAccessibleInterface* FilaAccesible::childAt(int x, int y) const {
    QAccessibleInterface* boton = child(0);
    return boton && boton->rect().contains(x, y) ? boton : nullptr;
}

bool FilaAccesible::isValid() const { return feed_ && posicion() >= 0; }

QWindow* FilaAccesible::window() const { return feed_ && feed_->window() ? feed_->window()->windowHandle() : nullptr; }

QAccessibleInterface* FilaAccesible::parent() const {
    return feed_ ? QAccessible::queryAccessibleInterface(feed_.data()) : nullptr;
}

QString FilaAccesible::text(QAccessible::Text t) const {
    const int p = posicion();
    if (p < 0) return {};
    if (t == QAccessible::Name) return feed_->textoAccesible(p);
    // The tap hint, only while the row may be toggled.
    if (t == QAccessible::Description && !feed_->seleccionados().isEmpty() && feed_->seleccionable(p))
        return FilaSeleccionable::pista(feed_->seleccionados().contains(id_));
    return {};
}

QRect FilaAccesible::rect() const {
    if (!feed_) return {};
    for (const auto& f : feed_->filasVisibles())
        if (f.id == id_)
            return QRect(feed_->viewport()->mapToGlobal(f.rect.topLeft().toPoint()), f.rect.size().toSize());
    return {};
}

QAccessible::State FilaAccesible::state() const {
    QAccessible::State s;
    const int p = posicion();
    if (p < 0) {
        s.invalid = true;
        return s;
    }
    if (!feed_->seleccionados().isEmpty() && feed_->seleccionable(p)) {
        s.selectable = true;
        s.selected = feed_->seleccionados().contains(id_);
    }
    if (rect().isEmpty()) s.invisible = s.offscreen = true;
    return s;
}

bool BotonDeNotaAccesible::isValid() const { return feed_ && feed_->posicionDe(id_) >= 0; }

QWindow* BotonDeNotaAccesible::window() const { return fila_->window(); }

QString BotonDeNotaAccesible::text(QAccessible::Text t) const {
    if (t != QAccessible::Name || !feed_) return {};
    return NotaDeVoz::etiquetaDelBoton(feed_->notas()->de(id_).reproduciendo);
}

QRect BotonDeNotaAccesible::rect() const {
    const auto zona = feed_ ? feed_->zonaEn(id_, NotaDeVoz::accionReproducir()) : std::nullopt;
    if (!zona) return {};
    return QRect(feed_->viewport()->mapToGlobal(zona->topLeft().toPoint()), zona->size().toSize());
}

QAccessible::State BotonDeNotaAccesible::state() const {
    QAccessible::State s;
    if (!isValid()) {
        s.invalid = true;
        return s;
    }
    if (rect().isEmpty()) s.invisible = s.offscreen = true;
    return s;
}

void* BotonDeNotaAccesible::interface_cast(QAccessible::InterfaceType tipo) {
    if (tipo == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
}

QStringList BotonDeNotaAccesible::actionNames() const { return {pressAction()}; }

void BotonDeNotaAccesible::doAction(const QString& accion) {
    if (accion != pressAction() || !feed_ || !isValid()) return;
    // The same as a tap on the button: the note plays, or pauses while playing.
    Q_EMIT feed_->toqueEnContenido(id_, NotaDeVoz::accionReproducir(), QString());
}

}  // namespace tolvan

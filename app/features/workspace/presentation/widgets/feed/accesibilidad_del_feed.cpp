/*
 * Gives the chat feed, and the rows painted inside it, a tree of accessibility interfaces: the
 * list, its visible rows and the buttons within a row. Qt reaches the list through the factory
 * that instalar() registers; rows and buttons are then created and registered when child() first
 * asks for them. They hold ids instead of message data, so names, positions and rectangles are
 * looked up in the feed at the time of the call. Destruction runs down the same tree: the list
 * deletes its rows, and a row deletes its buttons, which point back to it.
 */
#include "features/workspace/presentation/widgets/feed/accesibilidad_del_feed.h"

#include "features/workspace/domain/models/reacciones_de_mensaje.h"
#include "features/workspace/presentation/viewmodels/modelo_del_feed.h"
#include "features/workspace/presentation/widgets/contenido/nota_de_voz.h"
#include "features/workspace/presentation/widgets/contenido/pastilla_de_reacciones.h"
#include "features/workspace/presentation/widgets/feed/chat_feed.h"
#include "features/workspace/presentation/widgets/feed/bloque_de_avisos.h"

#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace tolvan {

namespace {

QAccessibleInterface* fabrica(const QString& clase, QObject* objeto) {
    // Qt passes the meta-object's class name, so the namespace is part of the string. Returning
    // nullptr leaves other classes to the remaining factories.
    if (clase == QLatin1String("tolvan::ChatFeed"))
        if (auto* feed = qobject_cast<ChatFeed*>(objeto)) return new AccesibilidadDelFeed(feed);
    return nullptr;
}

// The rows a reader walks: those in the viewport, oldest (topmost) first.
std::vector<ChatFeed::FilaVisible> enOrden(ChatFeed* feed) {
    auto filas = feed->filasVisibles();
    // child(), indexOfChild() and childAt() share this order, so an index from one fits the others
    // while the visible rows stay the same.
    std::reverse(filas.begin(), filas.end());
    return filas;
}

}  // namespace

AccesibilidadDelFeed::AccesibilidadDelFeed(ChatFeed* feed) : QAccessibleWidget(feed, QAccessible::List) {}

AccesibilidadDelFeed::~AccesibilidadDelFeed() {
    // Qt's registry owns the registered interfaces, so they are removed by id; the map holds
    // nothing else to free.
    for (QAccessible::Id id : std::as_const(filas_)) QAccessible::deleteAccessibleInterface(id);
}

void AccesibilidadDelFeed::instalar() {
    // The initialiser of a local static runs a single time, so repeated calls do not install the
    // factory twice.
    static const bool hecho = [] {
        QAccessible::installFactory(fabrica);
        return true;
    }();
    Q_UNUSED(hecho);
}

void AccesibilidadDelFeed::avisarCambioDeEstado(ChatFeed* feed) {
    if (!QAccessible::isActive()) return;
    QAccessible::State cambio;
    // In a state-change event the set bits name the states that changed, not their new values; a
    // reader gets those from state().
    cambio.selected = true;
    QAccessibleStateChangeEvent evento(feed, cambio);
    QAccessible::updateAccessibility(&evento);
}

ChatFeed* AccesibilidadDelFeed::feed() const { return static_cast<ChatFeed*>(widget()); }

int AccesibilidadDelFeed::childCount() const { return static_cast<int>(feed()->filasVisibles().size()); }

// The index counts visible rows, so after a scroll the same index may mean another message. The
// cache is keyed by message id instead, which keeps one interface per message wherever its row
// moves.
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
    // The role check comes before the static_cast below, which is valid for row interfaces alone;
    // the buttons report Button and stop here.
    if (!hijo || hijo->role() != QAccessible::ListItem) return -1;
    const auto* fila = static_cast<const FilaAccesible*>(hijo);
    const auto filas = enOrden(feed());
    for (size_t i = 0; i < filas.size(); ++i)
        if (filas[i].id == fila->id()) return static_cast<int>(i);
    return -1;
}

QAccessibleInterface* AccesibilidadDelFeed::childAt(int x, int y) const {
    // Qt asks in screen coordinates, while the row rectangles are relative to the viewport.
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

// A destroyed feed also gives -1, so a position of 0 or more proves that feed_ is still alive.
// text() and state() rely on this when they use feed_ without a null test.
int FilaAccesible::posicion() const { return feed_ ? feed_->posicionDe(id_) : -1; }

FilaAccesible::FilaAccesible(ChatFeed* feed, QString id) : feed_(feed), id_(std::move(id)) {}

// The buttons keep a bare pointer to this row as their parent, so they must not outlive it. An id
// of 0 means that button was never asked for.
FilaAccesible::~FilaAccesible() {
    if (boton_) QAccessible::deleteAccessibleInterface(boton_);
    if (bloque_) QAccessible::deleteAccessibleInterface(bloque_);
    for (QAccessible::Id id : std::as_const(huellas_)) QAccessible::deleteAccessibleInterface(id);
    if (pastilla_) QAccessible::deleteAccessibleInterface(pastilla_);
}

// Decided by whether the feed reports a tap zone for the action, asked afresh on each call, so the
// row's children follow its current content.
bool FilaAccesible::conBloque() const {
    return feed_ && feed_->zonaEn(id_, QString::fromLatin1(kAccionAlternarAvisos)).has_value();
}

bool FilaAccesible::conBotonDeNota() const {
    return feed_ && feed_->zonaEn(id_, NotaDeVoz::accionReproducir()).has_value();
}

// The order of these ids fixes the child indexes of the trail's buttons, in both childCount() and
// child().
std::vector<QString> FilaAccesible::idsDeHuella() const {
    std::vector<QString> ids;
    if (!feed_) return ids;
    for (const TareaCreada& t : feed_->tareasCreadas(posicion())) ids.push_back(t.id);
    return ids;
}

bool FilaAccesible::conPastilla() const {
    return feed_ && feed_->zonaEn(id_, PastillaDeReacciones::accionVerReacciones()).has_value();
}

// A notice block's header, or the play/pause button first, then the trail's lines in order,
// then the reactions pill.
int FilaAccesible::childCount() const {
    // A notice block's header excludes the other children. Otherwise the parts add up: a voice
    // note with two tasks and a pill has 1 + 2 + 1 = 4. child() must follow the same rules, or
    // indexes and count would disagree.
    if (conBloque()) return 1;
    return (conBotonDeNota() ? 1 : 0) + static_cast<int>(idsDeHuella().size()) + (conPastilla() ? 1 : 0);
}

QAccessibleInterface* FilaAccesible::child(int index) const {
    if (index < 0) return nullptr;
    // The buttons take a non-const parent, while this method is const by Qt's signature.
    auto* yo = const_cast<FilaAccesible*>(this);
    if (conBloque()) {
        if (index > 0) return nullptr;
        if (!bloque_)
            bloque_ = QAccessible::registerAccessibleInterface(new BotonDeBloqueAccesible(feed_.data(), id_, yo));
        return QAccessible::accessibleInterface(bloque_);
    }
    if (conBotonDeNota()) {
        if (index == 0) {
            if (!boton_)
                boton_ = QAccessible::registerAccessibleInterface(new BotonDeNotaAccesible(feed_.data(), id_, yo));
            return QAccessible::accessibleInterface(boton_);
        }
        // From here the index counts without the play button. In a voice note with two tasks and a
        // pill, child 3 becomes 2, which equals the number of tasks and so selects the pill;
        // children 1 and 2 become tasks 0 and 1.
        --index;
    }
    const auto ids = idsDeHuella();
    if (index == static_cast<int>(ids.size()) && conPastilla()) {
        if (!pastilla_)
            pastilla_ = QAccessible::registerAccessibleInterface(new BotonDePastillaAccesible(feed_.data(), id_, yo));
        return QAccessible::accessibleInterface(pastilla_);
    }
    if (index >= static_cast<int>(ids.size())) return nullptr;
    const QString& tarea = ids[static_cast<size_t>(index)];
    // Keyed by task id, not by index, so a button stays with its task when the trail gains or
    // loses lines.
    auto it = huellas_.find(tarea);
    if (it == huellas_.end())
        it = huellas_.insert(
            tarea, QAccessible::registerAccessibleInterface(new BotonDeHuellaAccesible(feed_.data(), id_, tarea, yo)));
    return QAccessible::accessibleInterface(*it);
}

int FilaAccesible::indexOfChild(const QAccessibleInterface* hijo) const {
    if (!hijo) return -1;
    // Comparing pointers works because child() returns the registered interface again for the same
    // part; children not yet created are made along the way.
    for (int i = 0, n = childCount(); i < n; ++i)
        if (child(i) == hijo) return i;
    return -1;
}

QAccessibleInterface* FilaAccesible::childAt(int x, int y) const {
    for (int i = 0, n = childCount(); i < n; ++i) {
        QAccessibleInterface* h = child(i);
        // No mapping is needed here: the buttons' rect() is already in screen coordinates.
        if (h && h->rect().contains(x, y)) return h;
    }
    return nullptr;
}

// Being scrolled out of view does not make a row invalid; state() reports that as offscreen.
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
    // Only visible rows have a rectangle. For others the result is empty, which state() turns into
    // invisible and offscreen.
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
    // With nothing selected the row is not announced as selectable, matching the hint given by
    // text().
    if (!feed_->seleccionados().isEmpty() && feed_->seleccionable(p)) {
        s.selectable = true;
        s.selected = feed_->seleccionados().contains(id_);
    }
    if (rect().isEmpty()) s.invisible = s.offscreen = true;
    return s;
}

BotonDeZonaAccesible::BotonDeZonaAccesible(ChatFeed* feed, QString id, QString accion, std::optional<QString> dato,
                                           QAccessibleInterface* fila)
    : feed_(feed), id_(std::move(id)), accion_(std::move(accion)), dato_(std::move(dato)), fila_(fila) {}

BotonDeZonaAccesible::~BotonDeZonaAccesible() = default;

QWindow* BotonDeZonaAccesible::window() const { return fila_->window(); }

QRect BotonDeZonaAccesible::rect() const {
    // The zone is looked up on each call, so the button follows scrolling and layout; no zone
    // gives an empty rectangle.
    const auto zona = feed_ ? feed_->zonaEn(id_, accion_, dato_) : std::nullopt;
    if (!zona) return {};
    return QRect(feed_->viewport()->mapToGlobal(zona->topLeft().toPoint()), zona->size().toSize());
}

QAccessible::State BotonDeZonaAccesible::state() const {
    QAccessible::State s;
    if (!isValid()) {
        s.invalid = true;
        return s;
    }
    if (rect().isEmpty()) s.invisible = s.offscreen = true;
    return s;
}

void* BotonDeZonaAccesible::interface_cast(QAccessible::InterfaceType tipo) {
    // The cast must come before the conversion to void*: the action interface is a second base at
    // its own address, and Qt casts the pointer straight back to that type.
    if (tipo == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
}

QStringList BotonDeZonaAccesible::actionNames() const { return {pressAction()}; }

void BotonDeZonaAccesible::doAction(const QString& accion) {
    // A reader may hold the button after its content has gone, so validity is checked again at the
    // press.
    if (accion != pressAction() || !feed_ || !isValid()) return;
    // The same as a tap on the zone.
    Q_EMIT feed_->toqueEnContenido(id_, accion_, dato_.value_or(QString()));
}

// The id serves as both the message and the zone's data, so it is copied, not moved, into the two
// arguments.
BotonDeBloqueAccesible::BotonDeBloqueAccesible(ChatFeed* feed, QString id, QAccessibleInterface* fila)
    : BotonDeZonaAccesible(feed, id, QString::fromLatin1(kAccionAlternarAvisos), id, fila) {}

bool BotonDeBloqueAccesible::isValid() const {
    return feed_ && feed_->zonaEn(id_, QString::fromLatin1(kAccionAlternarAvisos)).has_value();
}

QString BotonDeBloqueAccesible::text(QAccessible::Text t) const {
    if (t != QAccessible::Name || !feed_) return {};
    return feed_->tituloDelBloque(feed_->posicionDe(id_));
}

QAccessible::State BotonDeBloqueAccesible::state() const {
    QAccessible::State s = BotonDeZonaAccesible::state();
    s.expandable = true;
    s.expanded = BloqueDeAvisos::abierto(id_);
    // Expanded and collapsed are separate bits in Qt, so both are set, as opposites.
    s.collapsed = !s.expanded;
    return s;
}

void BotonDeBloqueAccesible::doAction(const QString& accion) {
    if (accion != pressAction() || !feed_ || !isValid()) return;
    // Toggles the block directly instead of emitting the tap signal as the base class does.
    feed_->alternarBloqueDeAvisos(id_);
}

BotonDeNotaAccesible::BotonDeNotaAccesible(ChatFeed* feed, QString id, QAccessibleInterface* fila)
    : BotonDeZonaAccesible(feed, std::move(id), NotaDeVoz::accionReproducir(), std::nullopt, fila) {}

// Validity follows the message, not the zone: without a zone the button stays valid, but its
// rectangle is empty and state() marks it offscreen.
bool BotonDeNotaAccesible::isValid() const { return feed_ && feed_->posicionDe(id_) >= 0; }

QString BotonDeNotaAccesible::text(QAccessible::Text t) const {
    if (t != QAccessible::Name || !feed_) return {};
    // The label depends on the note's playing state at the moment of the call, so it changes with
    // playback.
    return NotaDeVoz::etiquetaDelBoton(feed_->notas()->de(id_).reproduciendo);
}

BotonDePastillaAccesible::BotonDePastillaAccesible(ChatFeed* feed, QString id, QAccessibleInterface* fila)
    : BotonDeZonaAccesible(feed, std::move(id), PastillaDeReacciones::accionVerReacciones(), std::nullopt, fila) {}

bool BotonDePastillaAccesible::isValid() const {
    return feed_ && feed_->zonaEn(id_, PastillaDeReacciones::accionVerReacciones()).has_value();
}

QString BotonDePastillaAccesible::text(QAccessible::Text t) const {
    if (!feed_ || !feed_->modelo()) return {};
    if (t == QAccessible::Description) return QStringLiteral("Ver quién reaccionó");
    if (t != QAccessible::Name) return {};
    const ModeloDelFeed* modelo = feed_->modelo();
    // The message is found again by id, since its row may have shifted; a null message gives an
    // empty name.
    const std::shared_ptr<const Message> m = modelo->mensajeEn(modelo->filaDe(id_));
    return m ? ReaccionesDeMensaje::desde(m->reactionsList(), m->myReaction).descripcion() : QString();
}

// The base is initialised before tareaId_, so the task id is copied into it first and moved only
// afterwards; moving it earlier would leave tareaId_ without the value.
BotonDeHuellaAccesible::BotonDeHuellaAccesible(ChatFeed* feed, QString id, QString tareaId, QAccessibleInterface* fila)
    : BotonDeZonaAccesible(feed, std::move(id), QString::fromLatin1(kAccionAbrirTareaCreada), tareaId, fila),
      tareaId_(std::move(tareaId)) {}

// Searches the message's current tasks, so a task that is no longer there makes the button invalid
// and its name empty.
std::optional<TareaCreada> BotonDeHuellaAccesible::tarea() const {
    if (!feed_) return std::nullopt;
    for (const TareaCreada& t : feed_->tareasCreadas(feed_->posicionDe(id_)))
        if (t.id == tareaId_) return t;
    return std::nullopt;
}

bool BotonDeHuellaAccesible::isValid() const { return tarea().has_value(); }

QString BotonDeHuellaAccesible::text(QAccessible::Text t) const {
    if (t != QAccessible::Name) return {};
    const std::optional<TareaCreada> esta = tarea();
    return esta ? esta->texto() + QStringLiteral(": ") + esta->titulo : QString();
}

}  // namespace tolvan

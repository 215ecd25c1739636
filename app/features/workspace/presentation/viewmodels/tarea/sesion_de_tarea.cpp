/*
 * Holds the editing of one task: the stored version, a base snapshot of six keys and the draft the
 * user changes. Unsaved work is what differs between draft and base, plus photos waiting to be
 * added or removed. _guardar sends those differences to the host and then the photos. Subtask
 * changes go another way: they move draft and base together and are stored at once, one by one,
 * from a queue. Flags keep a field save and a subtask store from being with the host together, and
 * a version of the task that arrives during a field save is held until the answer.
 */
#include "features/workspace/presentation/viewmodels/tarea/sesion_de_tarea.h"

#include "core/lectura_de_mapas.h"
#include "features/workspace/domain/models/fotos_de_tarea.h"
#include "features/workspace/presentation/controllers/entero_de_numero.h"
#include "features/workspace/presentation/viewmodels/tarea/anfitrion_de_tarea.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorosignal.h>

#include <QDateTime>
#include <QTime>

#include <algorithm>

namespace tolvan {

namespace {

// The keys _cambios compares. _instantanea and _actual must both write every one of them, and
// tieneAlgoSinGuardar repeats the same comparison by hand, so a new key has to go into all four
// places.
const char* const kClaves[] = {"title", "notes", "dueDate", "assignees", "checklist", "attachments"};

// Every open session, oldest first.
std::vector<std::weak_ptr<SesionDeTarea>>& abiertas() {
    // The pointers are weak so that being listed does not keep a session alive; whoever walks the
    // list must lock each one.
    static std::vector<std::weak_ptr<SesionDeTarea>> lista;
    return lista;
}

QString entreComillas(const QString& t) { return QLatin1Char('"') + t + QLatin1Char('"'); }
QString dosCifras(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// `_copiarLista`: the map items of a list, each copied; anything that is no list reads empty.
Json _copiarLista(const Json* lista) {
    Json r = Json::array();
    if (lista && lista->is_array())
        for (const auto& x : *lista)
            if (x.is_object()) r.push_back(x);
    return r;
}

// The share of done subtasks from 0 to 1; with no subtasks the task's stored `progress`.
double progresoDe(const Json& checklist, const Json& tarea) {
    if (checklist.is_array() && !checklist.empty()) {
        // With one of three subtasks done the result is 0.33; the casts to double below keep the
        // division from being cut to 0.
        const auto hechas =
            std::count_if(checklist.begin(), checklist.end(), [](const Json& s) { return esVerdadero(s, "isDone"); });
        return static_cast<double>(hechas) / static_cast<double>(checklist.size());
    }
    const Json* p = campo(tarea, "progress");
    return p && p->is_number() ? p->get<double>() : 0.0;
}

}  // namespace

struct SesionDeTarea::Datos {
    // The whole task as last received or stored. Keys that are not edited here stay in it and
    // travel back with each save.
    Json milestone;
    // What the draft is compared with. It is trimmed, has defaults filled in and leaves photos
    // out, and it runs ahead of `milestone` while a save or a subtask store waits for its answer.
    Json base;
    // The draft of the subtasks; with the two lists below and the title, notes and date members it
    // makes up what the user sees.
    Json checklist;
    Json assignees;
    Json attachments;
    // Activity entries not yet sent, newest first.
    JsonList logPendiente;
    // Stored photos marked for removal. They stay in `milestone` and are just hidden until the
    // host removes them.
    JsonList fotosPorQuitar;
    // The latest version received while a field save waits for its answer.
    std::optional<Json> pendiente;
};

// Sessions have to be owned by a shared_ptr: the coroutines call shared_from_this() to stay alive
// while they wait, and mostrar() registers a weak pointer.
std::shared_ptr<SesionDeTarea> SesionDeTarea::crear(Json milestone, QString currentUserName,
                                                    std::shared_ptr<AnfitrionDeTarea> anfitrion, Clock& clock,
                                                    QTimeZone zona) {
    return std::shared_ptr<SesionDeTarea>(
        new SesionDeTarea(std::move(milestone), std::move(currentUserName), std::move(anfitrion), clock, zona));
}

SesionDeTarea::SesionDeTarea(Json milestone, QString currentUserName, std::shared_ptr<AnfitrionDeTarea> anfitrion,
                             Clock& clock, QTimeZone zona)
    : currentUserName_(std::move(currentUserName)),
      anfitrion_(std::move(anfitrion)),
      clock_(clock),
      zona_(std::move(zona)),
      d_(std::make_unique<Datos>()) {
    d_->milestone = std::move(milestone);
    // Runs in the body because it reads the clock, the zone and `d_`, which must be initialised by
    // then.
    _loadMilestoneData();
}

// Defined here, where Datos is complete, because the unique_ptr needs the full type to delete it.
SesionDeTarea::~SesionDeTarea() = default;

const Json& SesionDeTarea::milestone() const { return d_->milestone; }
const Json& SesionDeTarea::adjuntos() const { return d_->attachments; }
const JsonList& SesionDeTarea::fotosPorQuitar() const { return d_->fotosPorQuitar; }
const Json& SesionDeTarea::base() const { return d_->base; }

void SesionDeTarea::mostrar() {
    // A second registration would put the session twice in the list that the leaving check walks.
    if (mostrada_) return;
    mostrada_ = true;
    abiertas().push_back(weak_from_this());
}

// After this the session sends no more `cambiado` and is skipped by the leaving checks, but a save
// under way goes on, since it holds its own shared pointer. The clean-up also drops entries whose
// session no longer exists.
void SesionDeTarea::soltar() {
    mostrada_ = false;
    auto& lista = abiertas();
    lista.erase(std::remove_if(lista.begin(), lista.end(),
                               [this](const std::weak_ptr<SesionDeTarea>& w) {
                                   const auto s = w.lock();
                                   return !s || s.get() == this;
                               }),
                lista.end());
}

QString SesionDeTarea::taskId() const { return textoDe(d_->milestone, "id").value_or(QString()); }

QDate SesionDeTarea::hoy() const { return QDateTime::fromMSecsSinceEpoch(clock_.now(), zona_).date(); }

// ---- Snapshot and change set ----

Json SesionDeTarea::_instantanea(const Json& tarea) const {
    Json s = Json::object();
    // A missing title reads "Sin título", while a blank one stays empty. Title and notes are
    // trimmed here and in _actual alike, so a space typed at the end is not an unsaved change.
    s["title"] = textoDe(tarea, "title").value_or(QStringLiteral("Sin título")).trimmed().toStdString();
    s["notes"] = textoDe(tarea, "notes").value_or(QString()).trimmed().toStdString();
    // A task without a text has no date, unless the server gave it a moment.
    const QString due = textoDe(tarea, "dueDate")
                            .value_or(textoSinDueDate(enteroDeNumero(campo(tarea, "dueAt")),
                                                      esVerdadero(tarea, "dueHasTime"), clock_.now(), zona_));
    s["dueDate"] = due.toStdString();
    Json nombres = Json::array();
    if (const Json* a = campo(tarea, "assignees"); a && a->is_array())
        for (const auto& n : *a)
            if (n.is_string()) nombres.push_back(n);
    s["assignees"] = std::move(nombres);
    s["checklist"] = _copiarLista(campo(tarea, "checklist"));
    // Photos are left out because they have their own add and remove lists; tareaConCambios puts
    // them back before sending.
    Json adjuntos = Json::array();
    if (const Json* a = campo(tarea, "attachments"); a && a->is_array())
        for (const auto& x : *a)
            if (x.is_object() && !esFotoDeTarea(x)) adjuntos.push_back(x);
    s["attachments"] = std::move(adjuntos);
    return s;
}

// Must give the same shape as _instantanea, key by key, or an untouched task would look changed.
Json SesionDeTarea::_actual() const {
    Json s = Json::object();
    s["title"] = titulo_.trimmed().toStdString();
    s["notes"] = notas_.trimmed().toStdString();
    s["dueDate"] = fecha_.texto.toStdString();
    s["assignees"] = d_->assignees;
    s["checklist"] = d_->checklist;
    s["attachments"] = d_->attachments;
    return s;
}

// Lists are compared in order and maps by key. A key that holds null is not the same as an absent
// one: {"assignee": null} and {} differ in size, so they count as different.
bool SesionDeTarea::_igual(const Json& a, const Json& b) {
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!_igual(a[i], b[i])) return false;
        return true;
    }
    if (a.is_object() && b.is_object()) {
        if (a.size() != b.size()) return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            const auto otro = b.find(it.key());
            if (otro == b.end() || !_igual(*it, *otro)) return false;
        }
        return true;
    }
    return a == b;
}

Json SesionDeTarea::_cambios() const {
    const Json actual = _actual();
    Json cambios = Json::object();
    for (const char* k : kClaves) {
        // An emptied title is not sent, and the stored one stays; the other keys still go.
        if (std::string_view(k) == "title" && actual[k].get<std::string>().empty()) continue;
        if (!_igual(actual[k], d_->base[k])) cambios[k] = actual[k];
    }
    return cambios;
}

bool SesionDeTarea::tieneAlgoSinGuardar() const {
    if (!fotosPorAgregar_.empty() || !d_->fotosPorQuitar.empty()) return true;
    // What `_cambios` would find, key by key in place: every keystroke asks, and a copy of
    // the six keys (hundreds of subtasks and attachments) would cost more than the key.
    const Json& base = d_->base;
    const auto distinto = [&base](const char* clave, const Json& valor) {
        const auto it = base.find(clave);
        return it == base.end() || !_igual(valor, *it);
    };
    const std::string titulo = titulo_.trimmed().toStdString();
    // Follows the rule of _cambios for an empty title; otherwise the session would show unsaved
    // changes that a save finds nothing to send for.
    if (!titulo.empty() && distinto("title", titulo)) return true;
    if (distinto("notes", notas_.trimmed().toStdString())) return true;
    if (distinto("dueDate", fecha_.texto.toStdString())) return true;
    return distinto("assignees", d_->assignees) || distinto("checklist", d_->checklist) ||
           distinto("attachments", d_->attachments);
}

bool SesionDeTarea::_hayCambios() const { return tieneAlgoSinGuardar(); }

// Positions match the draft list, so an index taken from here is the one _marcarSubtarea and
// _asignarSubtarea expect.
std::vector<SubtareaEditable> SesionDeTarea::subtareas() const {
    std::vector<SubtareaEditable> r;
    for (const auto& s : d_->checklist)
        r.push_back({textoDe(s, "title").value_or(QString()), esVerdadero(s, "isDone"),
                     textoDe(s, "assignee").value_or(QString())});
    return r;
}

QStringList SesionDeTarea::responsables() const {
    QStringList r;
    // The conversion relies on the list holding strings alone: _instantanea filters out the rest
    // and the setters add nothing else.
    for (const auto& n : d_->assignees) r << QString::fromStdString(n.get<std::string>());
    return r;
}

Json SesionDeTarea::_entradaDeActividad(const QString& frase) const {
    // A blank user name reads "Vos".
    const QString user = currentUserName_.trimmed().isEmpty() ? QStringLiteral("Vos") : currentUserName_;
    return Json{{"user", user.toStdString()}, {"details", frase.toStdString()}, {"time", "Ahora"}};
}

// Pending entries go ahead of the stored ones, so what was just done comes first.
Json SesionDeTarea::_activityLog() const {
    Json log = Json::array();
    for (const auto& e : d_->logPendiente) log.push_back(e);
    if (const Json* guardado = campo(d_->milestone, "activityLog"); guardado && guardado->is_array())
        for (const auto& e : *guardado) log.push_back(e);
    return log;
}

// Leaves `sucio_` alone: an activity entry by itself is not an unsaved change and waits for the
// next save of the fields.
void SesionDeTarea::_addActivityLogEntry(const QString& frase) {
    d_->logPendiente.insert(d_->logPendiente.begin(), _entradaDeActividad(frase));
    if (mostrada_) Q_EMIT cambiado();
}

// ---- Loading and merging ----

void SesionDeTarea::_loadMilestoneData() {
    d_->base = _instantanea(d_->milestone);
    d_->checklist = d_->base["checklist"];
    d_->assignees = d_->base["assignees"];
    d_->attachments = d_->base["attachments"];
    d_->logPendiente.clear();
    fotosPorAgregar_.clear();
    d_->fotosPorQuitar.clear();
    titulo_ = QString::fromStdString(d_->base["title"].get<std::string>());
    notas_ = QString::fromStdString(d_->base["notes"].get<std::string>());
    _cargarFecha(QString::fromStdString(d_->base["dueDate"].get<std::string>()));
    sucio_ = false;
}

void SesionDeTarea::_cargarFecha(const QString& texto) {
    // The qualified name picks the free function; without it the call would resolve to this
    // method. The moment is read from `milestone`, which therefore has to be replaced before the
    // date is loaded.
    fecha_ = tolvan::_cargarFecha(texto, enteroDeNumero(campo(d_->milestone, "dueAt")), clock_.now(), zona_);
}

void SesionDeTarea::ponerTarea(Json nueva) {
    // An identical map causes neither a reload nor a signal.
    if (nueva == d_->milestone) return;
    const bool mismaTarea = textoDe(nueva, "id") == textoDe(d_->milestone, "id");
    // While the host answers, the base already holds what was sent, so merging now would be done
    // against values that may still be refused. The version is set aside, a later one replaces it,
    // and _guardar takes it up on success. Another task's map is not held back.
    if (esperandoServidor_ && mismaTarea) {
        versionPendiente_ = true;
        d_->pendiente = std::move(nueva);
        return;
    }
    const bool cambioDeTarea = !mismaTarea;
    d_->milestone = std::move(nueva);
    // With unsaved edits the new version is merged key by key; without them, or for another task,
    // it replaces everything.
    if (!cambioDeTarea && _hayCambios())
        _mezclarDesdeServer(d_->milestone);
    else
        _loadMilestoneData();
    if (mostrada_) Q_EMIT cambiado();
}

void SesionDeTarea::_tomarVersionDelPadre() {
    // Makes the same choice as ponerTarea but sends no signal, because _guardar sends it right
    // after.
    if (_hayCambios())
        _mezclarDesdeServer(d_->milestone);
    else
        _loadMilestoneData();
}

void SesionDeTarea::_mezclarDesdeServer(const Json& nueva) {
    // A merge of three versions: a key whose draft still equals the base takes the server's value,
    // and an edited one keeps the user's. With notes edited and the title untouched, a title
    // changed from "A" to "B" on the server shows "B" and the notes stay as typed.
    const Json s = _instantanea(nueva);
    const Json c = _actual();
    const auto sinTocar = [&](const char* k) { return _igual(c[k], d_->base[k]); };
    if (sinTocar("title")) titulo_ = QString::fromStdString(s["title"].get<std::string>());
    if (sinTocar("notes")) notas_ = QString::fromStdString(s["notes"].get<std::string>());
    if (sinTocar("dueDate")) _cargarFecha(QString::fromStdString(s["dueDate"].get<std::string>()));
    if (sinTocar("assignees")) d_->assignees = s["assignees"];
    if (sinTocar("checklist")) d_->checklist = s["checklist"];
    if (sinTocar("attachments")) d_->attachments = s["attachments"];
    // Replaced last, since every comparison above needs the old base. An edit that matches the
    // server's new value stops counting as unsaved from here on.
    d_->base = s;
    sucio_ = _hayCambios();
}

// ---- Editing ----

void SesionDeTarea::_refrescarSucio() {
    // The path for typing: it signals when the flag flips, not at every key. Ten letters added to
    // a saved title give one signal.
    const bool ahora = _hayCambios();
    if (ahora == sucio_) return;
    sucio_ = ahora;
    if (mostrada_) Q_EMIT sucioCambio(sucio_);
}

void SesionDeTarea::_marcarCambio() {
    // For changes beyond typed text, where the page has to be drawn again: it signals even if the
    // flag stays the same.
    sucio_ = _hayCambios();
    if (mostrada_) Q_EMIT cambiado();
}

void SesionDeTarea::ponerTitulo(const QString& texto) {
    titulo_ = texto;
    _refrescarSucio();
}

void SesionDeTarea::ponerNotas(const QString& texto) {
    notas_ = texto;
    _refrescarSucio();
}

// Replaces the whole list and writes no activity entry, unlike _toggleAssignee.
void SesionDeTarea::ponerResponsables(const QStringList& nombres) {
    Json lista = Json::array();
    for (const auto& n : nombres) lista.push_back(n.toStdString());
    d_->assignees = std::move(lista);
    _marcarCambio();
}

void SesionDeTarea::_toggleAssignee(const QString& nombre) {
    const std::string n = nombre.toStdString();
    // Names match by exact text, upper and lower case included.
    const auto it = std::find_if(d_->assignees.begin(), d_->assignees.end(),
                                 [&](const Json& x) { return x.is_string() && x.get<std::string>() == n; });
    if (it != d_->assignees.end()) {
        d_->assignees.erase(it);
        // Inserted directly rather than through _addActivityLogEntry, so that one signal goes out
        // at the end, when list, entry and flag agree.
        d_->logPendiente.insert(d_->logPendiente.begin(), _entradaDeActividad(QStringLiteral("quitó a ") + nombre));
    } else {
        d_->assignees.push_back(n);
        d_->logPendiente.insert(d_->logPendiente.begin(), _entradaDeActividad(QStringLiteral("asignó a ") + nombre));
    }
    _marcarCambio();
}

void SesionDeTarea::quitarAdjunto(int indice) {
    // The index counts the draft's attachments, which hold no photos, not the list in the stored
    // task.
    if (indice < 0 || indice >= static_cast<int>(d_->attachments.size())) return;
    // The name is read before the erase because the activity entry needs it.
    const QString nombre = textoDe(d_->attachments[indice], "name").value_or(QString());
    d_->attachments.erase(d_->attachments.begin() + indice);
    d_->logPendiente.insert(d_->logPendiente.begin(),
                            _entradaDeActividad(QStringLiteral("eliminó el adjunto ") + entreComillas(nombre)));
    _marcarCambio();
}

// ---- Saving ----

Json SesionDeTarea::tareaConCambios(const Json& cambios) const {
    // Starting from the stored task keeps the keys that are not edited here; sending `cambios`
    // alone would lose them.
    Json nueva = d_->milestone.is_object() ? d_->milestone : Json::object();
    for (auto it = cambios.begin(); it != cambios.end(); ++it) nueva[it.key()] = *it;
    nueva["activityLog"] = _activityLog();
    // The progress derives from the subtasks, so it has to change with them.
    if (cambios.contains("checklist")) nueva["progress"] = progresoDe(d_->checklist, d_->milestone);
    if (cambios.contains("attachments")) {
        Json adjuntos = Json::array();
        // The draft holds no photos, so the stored ones are added again; without them, removing an
        // audio note would also remove every photo from the task.
        for (const auto& f : fotosDeTarea(d_->milestone)) adjuntos.push_back(f);
        for (const auto& a : d_->attachments) adjuntos.push_back(a);
        nueva["attachments"] = std::move(adjuntos);
    }
    if (cambios.contains("dueDate")) {
        // The moment is what every reader orders by and flags overdue by: it moves with the text.
        if (const auto vence = momentoDeVencimiento(fecha_, zona_)) {
            nueva["dueAt"] = *vence;
            nueva["dueHasTime"] = fecha_.conHora;
        } else {
            // With no moment to give, the old one must go, or the task would keep ordering by a
            // date it no longer has.
            nueva.erase("dueAt");
            nueva.erase("dueHasTime");
        }
    }
    nueva["checklist"] = _copiarLista(campo(nueva, "checklist"));
    Json nombres = Json::array();
    if (const Json* a = campo(nueva, "assignees"); a && a->is_array())
        for (const auto& n : *a)
            if (n.is_string()) nombres.push_back(n);
    nueva["assignees"] = std::move(nombres);
    return nueva;
}

QCoro::Task<bool> SesionDeTarea::_guardar() {
    const auto yo = shared_from_this();  // the save finishes even when the panel closes
    // The fields' save and the subtask stores go to the host one at a time, each starting from
    // what the other stored: a save started beside a store would send the task without the
    // store's change (and a store beside a save, the fields as they were before it).
    while (subtareasEnCurso_) {
        // Waits for the signal correrSubtareas sends when its run ends, then tests the flag again,
        // as another run may have begun before this one resumes.
        auto alDia = qCoro(this, &SesionDeTarea::subtareasAlDia);
        co_await alDia;
    }
    // Tested after the wait, because another save may have started meanwhile. Nothing suspends
    // between this test and setting `guardando_` below.
    if (guardando_) co_return false;
    const Json cambios = _cambios();
    // With nothing to send the save counts as done, without a notice.
    if (cambios.empty() && fotosPorAgregar_.empty() && d_->fotosPorQuitar.empty()) co_return true;
    bool fieldsOk = true;
    if (!cambios.empty()) {
        // A refusal puts back the entries that waited before this save; its own renaming and
        // description entries are written again by the next one, never twice.
        const JsonList logAnterior = d_->logPendiente;
        if (cambios.contains("title"))
            _addActivityLogEntry(QStringLiteral("renombró la tarea de ") +
                                 entreComillas(QString::fromStdString(d_->base["title"].get<std::string>())) +
                                 QStringLiteral(" a ") +
                                 entreComillas(QString::fromStdString(cambios["title"].get<std::string>())));
        if (cambios.contains("notes"))
            _addActivityLogEntry(cambios["notes"].get<std::string>().empty()
                                     ? QStringLiteral("quitó la descripción de la tarea")
                                     : QStringLiteral("editó la descripción de la tarea"));
        // Built after the entries above are added, since the map takes the pending activity along.
        Json nueva = tareaConCambios(cambios);
        const Json baseAnterior = d_->base;
        // The base moves to what is being sent, so anything typed while the host answers counts as
        // a new change and is not taken for saved.
        d_->base = _instantanea(nueva);
        // The map already carries these entries; those added from now on belong to the next save.
        d_->logPendiente.clear();
        guardando_ = true;
        // Makes ponerTarea hold versions back and keeps new subtask stores from starting until the
        // answer comes.
        esperandoServidor_ = true;
        versionPendiente_ = false;
        d_->pendiente.reset();
        if (mostrada_) Q_EMIT cambiado();
        auto pedido = anfitrion_->onUpdate(nueva);
        fieldsOk = co_await pedido;
        esperandoServidor_ = false;
        guardando_ = false;
        if (!fieldsOk) {
            // The draft was not touched, so going back to the old base makes the same differences
            // show as unsaved again.
            d_->base = baseAnterior;
            d_->logPendiente.insert(d_->logPendiente.begin(), logAnterior.begin(), logAnterior.end());
        } else {
            // A version received during the save wins over the one sent. It is then merged with
            // whatever was typed while waiting.
            d_->milestone = versionPendiente_ && d_->pendiente ? std::move(*d_->pendiente) : std::move(nueva);
            if (versionPendiente_) _tomarVersionDelPadre();
        }
        versionPendiente_ = false;
        d_->pendiente.reset();
        if (mostrada_) Q_EMIT cambiado();
        // Subtask changes made while the host answered go now, on top of what was saved.
        if (!subtareasPorGuardar_.empty() && !subtareasEnCurso_) correrSubtareas();
    }
    // Photo work runs also when the panel closed meanwhile, so that nothing picked is lost.
    auto fotos = guardarFotos();
    // Photos are tried even if the fields were refused; the result below is then false all the
    // same.
    const bool photosOk = co_await fotos;
    if (mostrada_) _marcarCambio();
    if (fieldsOk) {
        if (photosOk)
            avisar({QStringLiteral("Cambios guardados"), QString(), 2000, false});
        else
            avisar({QStringLiteral("No se pudieron guardar las fotos"),
                    QStringLiteral("El resto quedó guardado. Revisá la conexión y tocá Guardar de nuevo."), 6000,
                    true});
        co_return photosOk;
    }
    avisar({QStringLiteral("No se pudieron guardar los cambios"),
            QStringLiteral("Siguen en pantalla sin guardar. Revisá la conexión y tocá Guardar de nuevo."), 6000, true});
    co_return false;
}

// Takes no shared pointer of its own, so the caller must hold the session, as _guardar does. A
// photo leaves its list once the host accepts it: if the second of three uploads fails, the next
// save sends that one alone.
QCoro::Task<bool> SesionDeTarea::guardarFotos() {
    if (fotosPorAgregar_.empty() && d_->fotosPorQuitar.empty()) co_return true;
    bool ok = true;
    guardando_ = true;
    if (mostrada_) Q_EMIT cambiado();
    // The loop walks a copy, because the user may add or remove photos during each wait and that
    // would invalidate the iterators.
    const std::vector<FotoVisible> porAgregar = fotosPorAgregar_;
    for (const auto& f : porAgregar) {
        auto subida = anfitrion_->onAddPhoto(f.bytes, f.name, f.type);
        if (co_await subida) {
            // Looked up again by value, since its position may have changed or the user may have
            // taken it out meanwhile.
            const auto it = std::find(fotosPorAgregar_.begin(), fotosPorAgregar_.end(), f);
            if (it != fotosPorAgregar_.end()) fotosPorAgregar_.erase(it);
        } else {
            ok = false;
        }
    }
    // Copied for the same reason as the photos to add.
    const JsonList porQuitar = d_->fotosPorQuitar;
    for (const auto& f : porQuitar) {
        auto baja = anfitrion_->onRemovePhoto(f);
        if (co_await baja) {
            const auto it = std::find(d_->fotosPorQuitar.begin(), d_->fotosPorQuitar.end(), f);
            if (it != d_->fotosPorQuitar.end()) d_->fotosPorQuitar.erase(it);
        } else {
            ok = false;
        }
    }
    guardando_ = false;
    if (mostrada_) Q_EMIT cambiado();
    co_return ok;
}

// Sent even after the panel closed, unlike `cambiado`, so the result of a save that outlives it is
// still announced.
void SesionDeTarea::avisar(AvisoDeTarea a) { Q_EMIT aviso(a); }

QCoro::Task<bool> SesionDeTarea::_guardarYSalir() {
    const auto yo = shared_from_this();
    if (!editando_) co_return true;
    auto guardado = _guardar();
    const bool ok = co_await guardado;
    // If something was typed while the save ran, editing stays on so that it is not left behind.
    if (ok && mostrada_ && !_hayCambios()) {
        editando_ = false;
        Q_EMIT cambiado();
    }
    co_return ok;
}

void SesionDeTarea::entrarEnEdicion() {
    if (editando_) return;
    editando_ = true;
    if (mostrada_) Q_EMIT cambiado();
}

QCoro::Task<bool> SesionDeTarea::_alternarEdicion() {
    const auto yo = shared_from_this();
    if (!editando_) {
        entrarEnEdicion();
        co_return true;
    }
    auto salida = confirmarSalida();
    const bool puede = co_await salida;
    // The panel may have closed while the question or the save was waiting, so it is checked
    // again.
    if (puede && mostrada_) {
        editando_ = false;
        Q_EMIT cambiado();
    }
    co_return puede;
}

void SesionDeTarea::_descartar() {
    // Loading the stored task again throws away the draft along with the photos and entries that
    // were waiting.
    _loadMilestoneData();
    editando_ = false;
    if (mostrada_) Q_EMIT cambiado();
}

// ---- Leaving ----

QCoro::Task<bool> SesionDeTarea::confirmarSalida() {
    const auto yo = shared_from_this();
    // Nothing unsaved means leaving without a question.
    if (!_hayCambios()) co_return true;
    const auto pregunta = pregunta_.lock();
    // The question is held weakly; with nobody to ask, the answer is to stay, so no edits are
    // dropped unasked.
    if (!pregunta) co_return false;
    auto respuesta = pregunta->preguntarSiDescartar();
    const EleccionAlSalir eleccion = co_await respuesta;
    // A panel closed during the question gives false, and the choice is not applied.
    if (!mostrada_) co_return false;
    if (eleccion == EleccionAlSalir::descartar) {
        _descartar();
        co_return true;
    }
    if (eleccion == EleccionAlSalir::guardar) {
        auto guardado = _guardar();
        // Leaving depends on the save: if fields or photos fail, the page stays with what is
        // pending.
        co_return co_await guardado;
    }
    co_return false;
}

QCoro::Task<bool> SesionDeTarea::confirmarSalidaDeTarea() {
    // A copy with strong pointers, most recently shown first. Sessions can open or close while a
    // question waits, which would break a walk over the live list.
    std::vector<std::shared_ptr<SesionDeTarea>> orden;
    for (auto it = abiertas().rbegin(); it != abiertas().rend(); ++it)
        if (auto s = it->lock()) orden.push_back(std::move(s));
    for (const auto& s : orden) {
        // Tested when its turn comes, not when the copy was made, as an earlier answer may have
        // taken time.
        if (!s->mostrada() || !s->tieneAlgoSinGuardar()) continue;
        auto salida = s->confirmarSalida();
        // The first refusal ends the round; sessions already saved or discarded stay that way.
        if (!co_await salida) co_return false;
    }
    co_return true;
}

bool SesionDeTarea::hayTareaConCambiosSinGuardar() {
    for (const auto& w : abiertas())
        if (const auto s = w.lock(); s && s->mostrada() && s->_hayCambios()) return true;
    return false;
}

// ---- Due date ----

void SesionDeTarea::_syncDateTimeUpdate(const QString& frase) {
    // Any choice of day or hour brings the date back after _quitarFecha.
    fecha_.sinFecha = false;
    const std::optional<QTime> hora =
        fecha_.conHora ? std::optional<QTime>(QTime(fecha_.hora, fecha_.minuto)) : std::nullopt;
    // The text must be ready before the entry is added, because that call already signals and
    // views may read the date.
    fecha_.texto = textoDeFechaLimite(fecha_.dia, hora, hoy());
    _addActivityLogEntry(frase);
    _marcarCambio();
}

void SesionDeTarea::elegirHoy() {
    fecha_.dia = hoy();
    _syncDateTimeUpdate(QStringLiteral("cambió la fecha límite a Hoy"));
}

void SesionDeTarea::elegirManana() {
    fecha_.dia = hoy().addDays(1);
    _syncDateTimeUpdate(QStringLiteral("cambió la fecha límite a Mañana"));
}

void SesionDeTarea::elegirDia(const QDate& dia) {
    // An invalid day is ignored without an activity entry.
    if (!dia.isValid()) return;
    fecha_.dia = dia;
    _syncDateTimeUpdate(QStringLiteral("cambió la fecha límite al ") + QString::number(dia.day()) + QLatin1Char(' ') +
                        abreviaturaDeMes(dia.month()));
}

void SesionDeTarea::alternarHora() {
    // Flipped first, so the phrase tells the new state.
    fecha_.conHora = !fecha_.conHora;
    _syncDateTimeUpdate(fecha_.conHora ? QStringLiteral("activó la hora límite")
                                       : QStringLiteral("eliminó la hora límite"));
}

void SesionDeTarea::ponerHora(int hora, int minuto) {
    // Accepts 0 to 23 and 0 to 59. It leaves `conHora` as it is, so alternarHora decides whether
    // the hour shows in the text.
    if (hora < 0 || hora > 23 || minuto < 0 || minuto > 59) return;
    fecha_.hora = hora;
    fecha_.minuto = minuto;
    _syncDateTimeUpdate(QStringLiteral("cambió la hora límite a ") + dosCifras(hora) + QLatin1Char(':') +
                        dosCifras(minuto));
}

void SesionDeTarea::_quitarFecha() {
    // Does not go through _syncDateTimeUpdate, which would turn the date on again and rebuild the
    // text.
    fecha_.sinFecha = true;
    fecha_.conHora = false;
    fecha_.texto.clear();
    _addActivityLogEntry(QStringLiteral("quitó la fecha límite"));
    _marcarCambio();
}

bool SesionDeTarea::mostrarAvisoDeVencida() const {
    if (fecha_.sinFecha) return false;
    // Once the user picks another date, the warning about the stored one no longer applies.
    if (fecha_.texto != textoDe(d_->milestone, "dueDate").value_or(QString())) return false;
    const Json* vence = campo(d_->milestone, "dueAt");
    // The moment must be strictly in the past: a due time equal to now does not count as overdue,
    // nor does zero or less.
    return vence && vence->is_number() && vence->get<int64_t>() > 0 && vence->get<int64_t>() < clock_.now();
}

// ---- Subtasks ----

// One subtask change: what it did to the list, so that a refusal undoes it alone.
struct SesionDeTarea::PasoDeSubtarea {
    // Where the item stood when the change was made; deshacerPaso checks that it is still there.
    int indice = 0;
    bool agregada = false;
    Json antes;    // the item before the change (none for an added one)
    Json despues;  // the item after it
    QString frase;
    std::optional<QString> sumadoABase;  // a responsible who became an assignee with it
    // Kept apart from the base because the draft may already have had the name as an unsaved edit,
    // which a refusal must not take away.
    bool sumadoAlBorrador = false;
};

void SesionDeTarea::_addSubtask(const QString& texto) {
    const QString titulo = texto.trimmed();
    if (titulo.isEmpty()) return;
    // The change is made on a copy because _guardarSubtareas still needs the untouched list to
    // record the item as it was.
    Json lista = d_->checklist;
    lista.push_back(Json{{"title", titulo.toStdString()}, {"isDone", false}, {"assignee", nullptr}});
    // The old size is the new item's index: with three subtasks the fourth lands at 3.
    _guardarSubtareas(std::move(lista), static_cast<int>(d_->checklist.size()), true,
                      QStringLiteral("añadió subtarea ") + entreComillas(titulo), std::nullopt);
}

void SesionDeTarea::_marcarSubtarea(int indice, bool hecha) {
    if (indice < 0 || indice >= static_cast<int>(d_->checklist.size())) return;
    Json lista = d_->checklist;
    lista[indice]["isDone"] = hecha;
    const QString titulo = entreComillas(textoDe(lista[indice], "title").value_or(QString()));
    _guardarSubtareas(std::move(lista), indice, false,
                      hecha ? QString(QStringLiteral("marcó subtarea ") + titulo + QStringLiteral(" como realizada"))
                            : QString(QStringLiteral("desmarcó subtarea ") + titulo),
                      std::nullopt);
}

void SesionDeTarea::_asignarSubtarea(int indice, const QString& eleccion) {
    if (indice < 0 || indice >= static_cast<int>(d_->checklist.size())) return;
    Json lista = d_->checklist;
    Json& item = lista[indice];
    const QString titulo = entreComillas(textoDe(item, "title").value_or(QString()));
    if (eleccion == QStringLiteral("Nadie")) {
        // With no responsible there is nothing to remove, so nothing is stored or logged.
        if (textoDe(item, "assignee").value_or(QString()).isEmpty()) return;
        item["assignee"] = nullptr;
        _guardarSubtareas(std::move(lista), indice, false, QStringLiteral("removió responsable de ") + titulo,
                          std::nullopt);
        return;
    }
    item["assignee"] = eleccion.toStdString();
    // Passing the name again also makes that person an assignee of the task if they were not one.
    _guardarSubtareas(std::move(lista), indice, false,
                      QStringLiteral("asignó a ") + eleccion + QStringLiteral(" en ") + titulo, eleccion);
}

void SesionDeTarea::_guardarSubtareas(Json lista, int indice, bool agregada, const QString& frase,
                                      std::optional<QString> sumarResponsable) {
    auto paso = std::make_shared<PasoDeSubtarea>();
    paso->indice = indice;
    paso->agregada = agregada;
    // Taken before the draft list is replaced below; a refusal puts this item back.
    if (!agregada) paso->antes = d_->checklist[indice];
    paso->despues = lista[indice];
    paso->frase = frase;
    const auto contiene = [](const Json& nombres, const QString& n) {
        return std::any_of(nombres.begin(), nombres.end(),
                           [&](const Json& x) { return x.is_string() && x.get<std::string>() == n.toStdString(); });
    };
    // The change shows at once and never counts as an unsaved edit: the base moves with it.
    d_->checklist = _copiarLista(&lista);
    d_->base["checklist"] = d_->checklist;
    // Base and draft are tested separately. If the user had already added the name without saving,
    // the base gains it here and the draft stays as it is.
    if (sumarResponsable && !contiene(d_->base["assignees"], *sumarResponsable)) {
        d_->base["assignees"].push_back(sumarResponsable->toStdString());
        paso->sumadoABase = sumarResponsable;
    }
    if (sumarResponsable && !contiene(d_->assignees, *sumarResponsable)) {
        d_->assignees.push_back(sumarResponsable->toStdString());
        paso->sumadoAlBorrador = true;
    }
    if (mostrada_) Q_EMIT cambiado();
    subtareasPorGuardar_.push_back(std::move(paso));
    // If a run is under way its loop picks the step up; if a field save is waiting, _guardar
    // starts the run after the answer. The returned task can be dropped: QCoro coroutines start at
    // once and carry on by themselves.
    if (!subtareasEnCurso_ && !esperandoServidor_) correrSubtareas();
}

// The panel's subtask stores run one after another, each sending the list as it stands when
// it starts; a refused one undoes only its own change.
QCoro::Task<void> SesionDeTarea::correrSubtareas() {
    const auto yo = shared_from_this();
    subtareasEnCurso_ = true;
    // A fields' save waiting for the host takes the turn; it starts the rest when answered.
    while (!subtareasPorGuardar_.empty() && !esperandoServidor_) {
        const std::shared_ptr<PasoDeSubtarea> paso = subtareasPorGuardar_.front();
        // Taken out before the wait, so steps added meanwhile queue behind it.
        subtareasPorGuardar_.pop_front();
        Json nueva = d_->milestone.is_object() ? d_->milestone : Json::object();
        // The list includes steps still in the queue, so a later store may send the same list
        // again with its own activity entry.
        nueva["checklist"] = d_->checklist;
        Json nombres = Json::array();
        // Assignees come from the base, not the draft, so unsaved edits to them do not slip out
        // with a subtask.
        for (const auto& n : d_->base["assignees"]) nombres.push_back(n);
        nueva["assignees"] = std::move(nombres);
        nueva["progress"] = progresoDe(d_->checklist, d_->milestone);
        Json log = Json::array();
        // Just this step's phrase goes along; entries in `logPendiente` wait for the field save
        // they belong to.
        log.push_back(_entradaDeActividad(paso->frase));
        if (const Json* guardado = campo(d_->milestone, "activityLog"); guardado && guardado->is_array())
            for (const auto& e : *guardado) log.push_back(e);
        nueva["activityLog"] = std::move(log);
        auto pedido = anfitrion_->onUpdate(nueva);
        const bool ok = co_await pedido;
        // The session may have moved to another task during the wait, hence the id test. Four keys
        // are copied rather than the whole map, to keep whatever else a newer version brought.
        if (ok) {
            // What was stored is the next store's starting point.
            if (textoDe(d_->milestone, "id") == textoDe(nueva, "id"))
                for (const char* k : {"activityLog", "checklist", "assignees", "progress"}) d_->milestone[k] = nueva[k];
            continue;
        }
        deshacerPaso(*paso);
        avisar({QStringLiteral("No se pudo guardar la subtarea"),
                QStringLiteral("Revisá la conexión y probá de nuevo."), 5000, true});
    }
    // Cleared before the signal, because a save waiting in _guardar wakes on it and tests this
    // flag.
    subtareasEnCurso_ = false;
    // Sent even with the panel closed: a save may still be waiting for it.
    Q_EMIT subtareasAlDia();
}

void SesionDeTarea::deshacerPaso(const PasoDeSubtarea& paso) {
    // Applied to draft and base alike, so that undoing a step does not leave a difference that
    // looks like an unsaved edit.
    const auto deshacerEn = [&](Json& lista) {
        if (!lista.is_array() || paso.indice >= static_cast<int>(lista.size())) return;
        if (!_igual(lista[paso.indice], paso.despues)) return;  // a newer version replaced it
        if (paso.agregada)
            lista.erase(lista.begin() + paso.indice);
        else
            lista[paso.indice] = paso.antes;
    };
    deshacerEn(d_->checklist);
    deshacerEn(d_->base["checklist"]);
    const auto quitarNombre = [](Json& nombres, const QString& n) {
        for (auto it = nombres.begin(); it != nombres.end(); ++it)
            if (it->is_string() && it->get<std::string>() == n.toStdString()) {
                nombres.erase(it);
                return;
            }
    };
    // Takes out just the names this step added; someone who was an assignee before stays.
    if (paso.sumadoABase) quitarNombre(d_->base["assignees"], *paso.sumadoABase);
    if (paso.sumadoABase && paso.sumadoAlBorrador) quitarNombre(d_->assignees, *paso.sumadoABase);
    if (mostrada_) {
        sucio_ = _hayCambios();
        Q_EMIT cambiado();
    }
}

// ---- Photos ----

bool SesionDeTarea::_agregarFotoAlBorrador(const QByteArray& bytes, const QString& nombre, const QString& tipo) {
    // A picked photo has no id or address yet, just its bytes, and the last value marks it as
    // pending. It goes to the host with the next save.
    fotosPorAgregar_.push_back({QString(), nombre, tipo, QString(), bytes, true});
    _marcarCambio();
    return true;
}

bool SesionDeTarea::_quitarFotoDelBorrador(const FotoVisible& foto) {
    // A pending photo is simply forgotten, as the host has not accepted it. A stored one is
    // marked, and goes when guardarFotos runs.
    if (foto.pendiente) {
        const auto it = std::find(fotosPorAgregar_.begin(), fotosPorAgregar_.end(), foto);
        if (it != fotosPorAgregar_.end()) fotosPorAgregar_.erase(it);
    } else {
        for (const auto& guardada : fotosDeTarea(d_->milestone)) {
            // A photo without an id is recognised by its media address.
            const bool misma =
                foto.id.isEmpty() ? textoDe(guardada, "mediaUrl") == foto.mediaUrl : textoDe(guardada, "id") == foto.id;
            if (!misma) continue;
            // Marking the same photo twice leaves one entry, so the host is asked once.
            if (std::find(d_->fotosPorQuitar.begin(), d_->fotosPorQuitar.end(), guardada) == d_->fotosPorQuitar.end())
                d_->fotosPorQuitar.push_back(guardada);
            break;
        }
    }
    _marcarCambio();
    return true;
}

// Stored photos come first, without those marked for removal, then the pending ones in the order
// they were picked.
std::vector<FotoVisible> SesionDeTarea::_fotosVisibles() const {
    std::vector<FotoVisible> r;
    for (const auto& f : fotosDeTarea(d_->milestone)) {
        const auto id = textoDe(f, "id");
        // `_mismaFoto`: the same map, or an entry with an id equal to the photo's.
        const bool quitada = std::any_of(d_->fotosPorQuitar.begin(), d_->fotosPorQuitar.end(), [&](const Json& q) {
            const auto idQ = textoDe(q, "id");
            // The test on `idQ` matters: two missing ids compare equal, and one marked photo
            // without an id would hide every other photo that lacks one.
            return q == f || (idQ && idQ == id);
        });
        if (quitada) continue;
        r.push_back({id.value_or(QString()), textoDe(f, "name").value_or(QString()),
                     textoDe(f, "type").value_or(QString()), textoDe(f, "mediaUrl").value_or(QString()), QByteArray(),
                     false});
    }
    r.insert(r.end(), fotosPorAgregar_.begin(), fotosPorAgregar_.end());
    return r;
}

}  // namespace tolvan

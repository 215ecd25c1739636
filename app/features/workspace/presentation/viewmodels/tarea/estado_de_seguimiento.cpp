/*
 * Keeps a task's work history as layers over the log in its map: entries registered here, edited
 * ones, deleted ids and older pages fetched on demand. Reading merges the layers anew, so the task
 * map itself is never altered by them. Requests go through an access interface, which the
 * controller adapter implements. The asynchronous operations remember the task id they began with
 * and a weak life token, and touch the layers only if this object still exists and shows the same
 * task. Choosing another task clears the layers.
 */
#include "features/workspace/presentation/viewmodels/tarea/estado_de_seguimiento.h"

#include "core/log.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/tarea/textos_del_trabajo.h"

#include <QDateTime>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <exception>

namespace tolvan {
namespace {

// Accepts a text or an integer id, so 42 and "42" give the same result. Anything else gives an
// empty id.
QString idDe(const Json& tarea) {
    if (!tarea.is_object()) return {};
    const auto it = tarea.find("id");
    if (it == tarea.end()) return {};
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    if (it->is_number_integer()) return QString::number(it->get<int64_t>());
    return {};
}

QString textoDe(const std::exception& e) { return QString::fromUtf8(e.what()); }

}  // namespace

// ---- The controller as the server side ----

std::optional<Json> AccesoDelControladorAlSeguimiento::tareaPorId(const QString& taskId) const {
    return controller_.tareaPorId(taskId);
}

bool AccesoDelControladorAlSeguimiento::capacidad() const { return controller_.registrarTrabajoActivo(); }

std::optional<QString> AccesoDelControladorAlSeguimiento::miUserId() const { return controller_.myUserId(); }

QCoro::Task<EntradaDeHistorial> AccesoDelControladorAlSeguimiento::registrarTrabajo(
    QString taskId, std::vector<std::shared_ptr<AdjuntoParaSubir>> adjuntos, std::function<void(double)> progreso,
    QString texto) {
    // Hands back the controller's own task without a coroutine around it, so its result and its
    // exceptions reach the caller directly.
    return controller_.registrarTrabajo(std::move(taskId), std::move(adjuntos), std::move(progreso), std::move(texto));
}

QCoro::Task<EntradaDeHistorial> AccesoDelControladorAlSeguimiento::editarTrabajo(QString taskId, QString entryId,
                                                                                 QString texto) {
    return controller_.editarTrabajo(std::move(taskId), std::move(entryId), std::move(texto));
}

QCoro::Task<void> AccesoDelControladorAlSeguimiento::borrarTrabajo(QString taskId, QString entryId) {
    return controller_.borrarTrabajo(std::move(taskId), std::move(entryId));
}

QCoro::Task<PaginaDeHistorial> AccesoDelControladorAlSeguimiento::cargarHistorial(QString taskId,
                                                                                  std::optional<int64_t> cursor) {
    return controller_.cargarHistorial(std::move(taskId), cursor);
}

// ---- The follow-up's state ----

EstadoDeSeguimiento::EstadoDeSeguimiento(AccesoAlSeguimiento& acceso, Json tarea, QObject* parent)
    : QObject(parent), acceso_(acceso), tarea_(std::make_unique<Json>(std::move(tarea))), id_(idDe(*tarea_)) {}

EstadoDeSeguimiento::~EstadoDeSeguimiento() = default;

// cargandoAnteriores_ is left alone, because a load still running lowers it when it returns.
void EstadoDeSeguimiento::limpiar() {
    registradas_.clear();
    anteriores_.clear();
    editadas_.clear();
    ordenDeEditadas_.clear();
    borradas_.clear();
    hayMasDelServidor_.reset();
    ultimaRegistrada_.reset();
}

void EstadoDeSeguimiento::ponerTarea(Json tarea) {
    const QString id = idDe(tarea);
    *tarea_ = std::move(tarea);
    // A new version of the same task keeps the layers, so entries added or edited here do not
    // vanish at a refresh. The id was read before the map was moved.
    if (id != id_) {
        id_ = id;
        limpiar();
    }
    Q_EMIT cambiado();
}

// Prefers the controller's current map over the stored copy, which serves only when the controller
// does not find the task.
Json EstadoDeSeguimiento::tareaViva() const {
    if (std::optional<Json> viva = acceso_.tareaPorId(id_)) return std::move(*viva);
    return *tarea_;
}

bool EstadoDeSeguimiento::cerrada() const {
    const Json t = tareaViva();
    if (!t.is_object()) return false;
    const auto it = t.find("closed");
    // Only a boolean true closes the task; a missing field or one of another type counts as open.
    return it != t.end() && it->is_boolean() && it->get<bool>();
}

bool EstadoDeSeguimiento::conFormulario(bool puedeRegistrar) const {
    return puedeRegistrar && !cerrada() && acceso_.capacidad();
}

std::vector<EntradaDeHistorial> EstadoDeSeguimiento::entradas() const {
    std::vector<EntradaDeHistorial> delLog;
    const Json t = tareaViva();
    if (t.is_object()) {
        const auto log = t.find("activityLog");
        if (log != t.end() && log->is_array()) {
            for (const Json& m : *log) {
                if (!m.is_object()) continue;
                // One unreadable entry is logged and skipped, so the rest of the history still
                // shows.
                try {
                    delLog.push_back(EntradaDeHistorial::desdeMapa(m));
                } catch (const std::exception& e) {
                    logLine("trabajo", QStringLiteral("entrada ilegible en el historial: ") + textoDe(e));
                }
            }
        }
    }
    std::vector<EntradaDeHistorial> editadas;
    // The order list supplies the sequence and the map the content. Both are filled in editar and
    // cleared together, so the lookup finds an entry for each id.
    for (const QString& id : ordenDeEditadas_) editadas.push_back(editadas_.value(id));
    // An id may occur in several lists, for instance an edited entry whose old text is still in
    // the log. Local edits go in first and older pages last, with the deleted ids given apart.
    return juntarHistorial({editadas, registradas_, delLog, anteriores_}, borradas_);
}

bool EstadoDeSeguimiento::hayMas() const {
    if (!acceso_.capacidad()) return false;
    // Once a page has arrived, its own answer decides. Until then the counts do: a total of 25
    // with 10 entries in the log means more, while 10 with 10 does not.
    if (hayMasDelServidor_) return *hayMasDelServidor_;
    const Json t = tareaViva();
    if (!t.is_object()) return false;
    const auto total = t.find("activityTotal");
    const auto log = t.find("activityLog");
    if (total == t.end() || !total->is_number() || log == t.end() || !log->is_array()) return false;
    return total->get<double>() > static_cast<double>(log->size());
}

bool EstadoDeSeguimiento::puedeEditar(const EntradaDeHistorial& e) const {
    const std::optional<QString> yo = acceso_.miUserId();
    // Only entries of kind "trabajo" by the signed-in user qualify; if either user id is missing
    // the answer is no.
    return acceso_.capacidad() && e.kind == QLatin1String("trabajo") && yo && e.userId && *e.userId == *yo;
}

// Creation times 300, none and 120 give 120. Without a single dated entry there is no cursor.
std::optional<int64_t> EstadoDeSeguimiento::cursorDe(const std::vector<EntradaDeHistorial>& entradas) {
    std::optional<int64_t> menor;
    for (const EntradaDeHistorial& e : entradas)
        if (e.createdAt && (!menor || *e.createdAt < *menor)) menor = e.createdAt;
    return menor;
}

QCoro::Task<void> EstadoDeSeguimiento::verAnteriores() {
    if (cargandoAnteriores_) co_return;
    const QString pedidaPara = id_;
    // Taken from the merged history, which includes pages fetched before, so a further request
    // starts from the oldest entry held.
    const std::optional<int64_t> cursor = cursorDe(entradas());
    // Raised before the signal, so a listener that asks again at once is turned away by the check
    // at the top.
    cargandoAnteriores_ = true;
    Q_EMIT cambiado();
    const std::weak_ptr<bool> vivo = vida_;
    std::optional<PaginaDeHistorial> pagina;
    QString falla;
    try {
        auto pedido = acceso_.cargarHistorial(pedidaPara, cursor);
        pagina = co_await pedido;
    } catch (const std::exception& e) {
        falla = textoDe(e);
    }
    // Logged before the life check, which is possible because only local values are used.
    if (!pagina) logLine("trabajo", QStringLiteral("no se pudo traer el historial anterior: ") + falla);
    if (vivo.expired()) co_return;
    // Lowered even when the task has changed meanwhile; otherwise the new task could never load
    // its older entries.
    cargandoAnteriores_ = false;
    // A page of another task than the one shown now is dropped.
    if (pagina && pedidaPara == id_) {
        anteriores_.insert(anteriores_.end(), pagina->entradas.begin(), pagina->entradas.end());
        hayMasDelServidor_ = pagina->hayMas;
    } else if (!pagina && pedidaPara == id_) {
        Q_EMIT fallo(QStringLiteral("No se pudo traer el historial anterior"),
                     QStringLiteral("Revisá la conexión e intentá de nuevo."));
    }
    Q_EMIT cambiado();
}

QCoro::Task<void> EstadoDeSeguimiento::registrar(QString texto, std::vector<std::shared_ptr<AdjuntoParaSubir>> adjuntos,
                                                 std::function<void(double)> progreso) {
    const QString pedidaPara = id_;
    const std::weak_ptr<bool> vivo = vida_;
    auto envio = acceso_.registrarTrabajo(pedidaPara, std::move(adjuntos), std::move(progreso), std::move(texto));
    // A failure is not caught here: it passes to whoever awaits registrar, unlike in editar and
    // borrar, which report it through fallo.
    EntradaDeHistorial nueva = co_await envio;
    // The entry has been registered by now; if another task is shown it is merely not added to
    // that one's list.
    if (vivo.expired() || pedidaPara != id_) co_return;
    // The id is copied before the entry is moved into the list, where the latest one goes to the
    // front.
    ultimaRegistrada_ = nueva.id;
    registradas_.insert(registradas_.begin(), std::move(nueva));
    Q_EMIT cambiado();
}

QCoro::Task<bool> EstadoDeSeguimiento::editar(EntradaDeHistorial entrada, QString texto) {
    const QString pedidaPara = id_;
    const std::weak_ptr<bool> vivo = vida_;
    std::optional<EntradaDeHistorial> cambiada;
    std::exception_ptr falla;
    try {
        auto pedido = acceso_.editarTrabajo(pedidaPara, entrada.id, texto);
        cambiada = co_await pedido;
    } catch (...) {
        falla = std::current_exception();
    }
    // The exception is kept so that both the log line and the user's message can be drawn from it.
    // The log is written even if the page is gone, the signal only for the task still shown.
    if (falla) {
        logLine("trabajo", QStringLiteral("no se pudo editar: ") + descripcionDeFalla(falla));
        if (!vivo.expired() && pedidaPara == id_)
            Q_EMIT fallo(QStringLiteral("No se pudo guardar el cambio"), mensajeDeFallaAlRegistrar(falla));
        co_return false;
    }
    // The change was saved, so the caller gets true although nothing here needs updating.
    if (vivo.expired() || pedidaPara != id_) co_return true;
    // An answer without an id cannot stand for the entry, so one is built from the original with
    // the new text and the present time in milliseconds.
    const EntradaDeHistorial guardada =
        cambiada->id.isEmpty() ? entrada.conTexto(texto, QDateTime::currentMSecsSinceEpoch()) : *cambiada;
    // A second edit of the same entry replaces its content but adds no second id to the order,
    // which would list it twice.
    if (!editadas_.contains(entrada.id)) ordenDeEditadas_.push_back(entrada.id);
    editadas_.insert(entrada.id, guardada);
    Q_EMIT cambiado();
    co_return true;
}

QCoro::Task<bool> EstadoDeSeguimiento::borrar(EntradaDeHistorial entrada) {
    const QString pedidaPara = id_;
    const std::weak_ptr<bool> vivo = vida_;
    QString falla;
    // The request returns no value, so this flag is what tells success from failure.
    bool hecho = false;
    try {
        auto pedido = acceso_.borrarTrabajo(pedidaPara, entrada.id);
        co_await pedido;
        hecho = true;
    } catch (const std::exception& e) {
        falla = textoDe(e);
    }
    if (!hecho) {
        logLine("trabajo", QStringLiteral("no se pudo borrar: ") + falla);
        if (!vivo.expired() && pedidaPara == id_)
            Q_EMIT fallo(QStringLiteral("No se pudo borrar la entrada"), QString());
        co_return false;
    }
    if (vivo.expired() || pedidaPara != id_) co_return true;
    // The entry stays in whichever list holds it; its id is recorded and handed to the merge in
    // entradas. This also covers a log that still contains it.
    borradas_.insert(entrada.id);
    Q_EMIT cambiado();
    co_return true;
}

}  // namespace tolvan

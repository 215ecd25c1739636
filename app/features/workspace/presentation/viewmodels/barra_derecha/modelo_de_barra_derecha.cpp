/*
 * Turns the active chat and the screen's state into one comparable snapshot of the sidebar, and
 * announces a change only when the new snapshot differs from the stored one. Both sources' change
 * signals lead to actualizar, which passes each visible task map through leerTarea and
 * tarjetaFlotante to make its card. Beside the snapshot it keeps the raw maps and their positions
 * in the chat's full list, under the same row numbers as the cards. A chosen row goes back through
 * them, from tareaParaElegir to the screen's state.
 */
#include "features/workspace/presentation/viewmodels/barra_derecha/modelo_de_barra_derecha.h"

#include "core/lectura_de_mapas.h"
#include "core/net/api_config.h"
#include "features/workspace/domain/models/milestone.h"
#include "features/workspace/domain/models/tablero_de_etiquetas.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/estado_de_pantalla_principal.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <exception>

namespace tolvan {

// The order of the checks matters: the panel's mode is looked at only for groups. A group in
// "details" with no task chosen falls through to the list, and so does a mode text that is not
// known here.
ModoDeBarraDerecha modoDeBarraDerecha(bool esGrupo, const QString& rightPanelMode, bool hayTareaElegida) {
    if (!esGrupo) return ModoDeBarraDerecha::contacto;
    if (rightPanelMode == QLatin1String("info")) return ModoDeBarraDerecha::info;
    if (rightPanelMode == QLatin1String("details") && hayTareaElegida) return ModoDeBarraDerecha::detalles;
    return ModoDeBarraDerecha::lista;
}

// The card leaves here without its clave, because the fallback key needs the task's position in
// the chat, which only actualizar knows. An empty derivedFrom counts as none, so the card holds
// either a real text or nothing.
TarjetaFlotante tarjetaFlotante(const Milestone& tarea, const RelojLocal& reloj) {
    TarjetaFlotante t;
    t.id = tarea.id.value_or(QString());
    t.titulo = tarea.title;
    if (tarea.derivedFrom && !tarea.derivedFrom->isEmpty()) t.derivadaDe = tarea.derivedFrom;
    t.avance = tarea.progress;
    t.workflow = milestoneWorkflow(tarea);
    t.labelId = tarea.labelId;
    t.importante = tarea.status == MilestoneStatus::critical;
    t.vence = fechaLimiteParaMostrar(tarea.dueHasTime, tarea.dueAt, tarea.dueDate, reloj);
    return t;
}

QString textoDeVencimiento(const FechaLimiteVista& vence) {
    if (vence.texto.trimmed().isEmpty()) return QStringLiteral("Sin fecha");
    if (vence.vencida) return vence.texto;
    return QStringLiteral("Límite: ") + vence.texto;
}

// NaN and the infinities read 0%, which also keeps them out of the integer conversion, where they
// would be undefined. Nothing is clamped: 1.2 reads 120%.
QString textoDeAvance(double avance) {
    // Truncated, not rounded: 0.999 reads 99%. The small margin keeps 0.29 × 100 at 29.
    const double porCiento = std::isfinite(avance) ? avance * 100 + 1e-9 : 0;
    return QString::number(static_cast<long long>(std::trunc(porCiento))) + QStringLiteral("%");
}

bool tareaCumplida(double avance) { return avance == 1.0; }

// Each search starts just after the previous match, so equal maps get different positions: with A,
// B, A, C in the chat and A, A, C visible, the result is 0, 2, 3. A map that is not found takes
// its own visible index and leaves the starting point where it was. The result has exactly one
// entry per visible task, which lets actualizar and tareaParaElegir index it by row.
std::vector<int> posicionesEnElChat(const JsonList& visibles, const JsonList& todas) {
    std::vector<int> posiciones;
    posiciones.reserve(visibles.size());
    std::size_t desde = 0;
    for (std::size_t k = 0; k < visibles.size(); ++k) {
        std::optional<std::size_t> hallada;
        for (std::size_t i = desde; i < todas.size() && !hallada; ++i)
            if (todas[i] == visibles[k]) hallada = i;
        if (hallada) {
            posiciones.push_back(int(*hallada));
            desde = *hallada + 1;
        } else {
            posiciones.push_back(int(k));
        }
    }
    return posiciones;
}

std::optional<QString> idDeLaTareaElegida(const WorkspaceController& controller) {
    const std::optional<Json> tarea = controller.selectedMilestone();
    std::optional<QString> id = tarea ? textoDe(*tarea, "id") : std::nullopt;
    if (id && id->isEmpty()) id.reset();
    return id;
}

QString FotoDeBarraDerecha::tituloDeTareas() const {
    if (tareas.empty()) return QStringLiteral("TAREAS");
    return QStringLiteral("TAREAS · %1").arg(tareas.size());
}

QString FotoDeBarraDerecha::textoDeMiembros() const {
    return miembros == 1 ? QStringLiteral("1 miembro") : QStringLiteral("%1 miembros").arg(miembros);
}

namespace {

// A task whose fields do not read still gets a card, with its title when that reads.
Milestone leerTarea(const Json& mapa) {
    try {
        return Milestone::fromMap(mapa);
    } catch (const std::exception&) {
        // Skipping the unreadable task would shift the later cards against visibles_ and
        // posiciones_, and a click would then choose another task.
        Milestone m;
        m.title = textoDe(mapa, "title").value_or(QString());
        m.id = textoDe(mapa, "id");
        return m;
    }
}

std::vector<EtiquetaDelTablero> etiquetasDelGrupo(const WorkspaceController& c) {
    std::vector<EtiquetaDelTablero> etiquetas;
    for (const MilestoneLabel& l : c.activeLabelsTyped()) etiquetas.push_back({l.id, l.name, l.color, l.position});
    return etiquetas;
}

// Order counts: a, b against b, a is false, so a reordering is announced as a full change and not
// as changed contents.
bool mismasClaves(const std::vector<TarjetaFlotante>& a, const std::vector<TarjetaFlotante>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].clave != b[i].clave) return false;
    return true;
}

}  // namespace

ModeloDeBarraDerecha::ModeloDeBarraDerecha(WorkspaceController& controller, EstadoDePantallaPrincipal& estado,
                                           QObject* parent)
    : QObject(parent), controller_(&controller), estado_(estado) {
    // Both connections have this object as context, so Qt drops them when it is destroyed. The
    // first fill happens inside the constructor, before a listener can connect, so a new view has
    // to read foto() itself.
    connect(&controller, &WorkspaceController::cambiado, this, &ModeloDeBarraDerecha::actualizar);
    connect(&estado, &EstadoDePantallaPrincipal::cambiado, this, &ModeloDeBarraDerecha::actualizar);
    actualizar();
}

ModeloDeBarraDerecha::~ModeloDeBarraDerecha() = default;

void ModeloDeBarraDerecha::actualizar() {
    // The QPointer turns null once the controller is destroyed; the last snapshot then stays as it
    // was.
    if (!controller_) return;
    const WorkspaceController& c = *controller_;
    const Json& chat = c.activeChat();
    FotoDeBarraDerecha nueva;
    const bool grupo = esVerdadero(chat, "isGroup");
    nueva.modo = modoDeBarraDerecha(grupo, estado_.rightPanelMode(), estado_.selectedMilestone() != nullptr);
    nueva.nombreDelGrupo = textoDe(chat, "name").value_or(QString());
    nueva.fotoDelGrupo = ApiConfig::mediaUrl(textoDe(chat, "avatarUrl"));
    if (grupo) {
        nueva.miembros = int(c.activeMembersTyped().size());
        nueva.puedeGestionar = c.canManageActiveChat();
        nueva.etiquetas = etiquetasDelGrupo(c);
        JsonList visibles = c.visibleMilestones();
        posiciones_ = posicionesEnElChat(visibles, c.activeMilestones());
        const RelojLocal reloj{c.clock().now(), QTimeZone::systemTimeZone()};
        nueva.tareas.reserve(visibles.size());
        for (std::size_t k = 0; k < visibles.size(); ++k) {
            TarjetaFlotante t = tarjetaFlotante(leerTarea(visibles[k]), reloj);
            // The fallback key uses the position in the chat's full list: a task without an id at
            // position 4 gets "#4" even when it shows in row 1. Hiding other tasks therefore does
            // not change its key.
            t.clave = t.id.isEmpty() ? QStringLiteral("#%1").arg(posiciones_[k]) : t.id;
            nueva.tareas.push_back(std::move(t));
        }
        // The raw maps are stored before the snapshots are compared, since a task may change in a
        // field no card shows. No signal follows then, but a later choice still hands over the
        // current map.
        visibles_ = std::move(visibles);
    } else {
        visibles_.clear();
        posiciones_.clear();
    }
    if (nueva == foto_) return;
    FotoDeBarraDerecha previa = std::move(foto_);
    foto_ = std::move(nueva);
    // The same cards in the same order, the rest unchanged, only some contents new: those
    // rows alone.
    FotoDeBarraDerecha resto = foto_;
    // With the old cards put into a copy of the new snapshot, one comparison tells whether
    // anything besides the cards changed. If only the progress of row 2 went from 0.2 to 0.3, the
    // copy equals the old snapshot, the keys match, and filas is just 2.
    resto.tareas = previa.tareas;
    if (resto == previa && mismasClaves(previa.tareas, foto_.tareas)) {
        std::vector<int> filas;
        for (std::size_t i = 0; i < foto_.tareas.size(); ++i)
            if (!(foto_.tareas[i] == previa.tareas[i])) filas.push_back(int(i));
        // The new snapshot is already in place when either signal goes out, so a slot that reads
        // foto() sees the new contents.
        Q_EMIT tarjetasCambiadas(filas);
        return;
    }
    Q_EMIT cambiado();
}

std::optional<std::pair<Json, int>> ModeloDeBarraDerecha::tareaParaElegir(int fila) const {
    if (fila < 0 || std::size_t(fila) >= visibles_.size()) return std::nullopt;
    return std::make_pair(visibles_[std::size_t(fila)], posiciones_[std::size_t(fila)]);
}

bool ModeloDeBarraDerecha::elegirTarea(int fila, bool abrirBarra) {
    // The pair holds copies, so it stays valid if the selection makes the state emit cambiado and
    // actualizar replaces visibles_ meanwhile.
    const auto tarea = tareaParaElegir(fila);
    if (!tarea) return false;
    estado_.selectMilestone(tarea->first, tarea->second, abrirBarra);
    return true;
}

}  // namespace tolvan

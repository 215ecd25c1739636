/*
 * Keeps an immutable snapshot of the active chat's task board and tells listeners what changed
 * between one snapshot and the next. Controller signals mark what to look at and ask for one
 * deferred reading. That reading first tries to redo just the tasks whose fingerprint changed, and
 * falls back to a pass over the whole chat when the change is of another kind or the board is by
 * state. Both paths compare with the fingerprints of the last reading, swap in a new snapshot and
 * fill the change that is emitted afterwards. The operations at the end write nothing here: they
 * go to the controller, and their effect comes back through its signals.
 */
#include "features/workspace/presentation/viewmodels/modelo_del_tablero.h"

#include "core/log.h"
#include "core/ui/etiquetas/etiquetas_de_tiempo.h"
#include "features/workspace/domain/models/json_read.h"
#include "features/workspace/domain/models/member.h"
#include "features/workspace/domain/models/tablero_de_etiquetas.h"
#include "features/workspace/presentation/controllers/tareas/indices_por_columna.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/acciones_de_columnas.h"
#include "features/workspace/presentation/viewmodels/datos_de_tarjeta.h"

#include <QTimer>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tolvan {

// A missing name and one made of spaces count the same: "  Ventas " gives "Tablero de Ventas",
// while "   " gives "Tablero del grupo".
QString groupBoardTitle(const std::optional<QString>& nombre) {
    const QString limpio = nombre.value_or(QString()).trimmed();
    if (limpio.isEmpty()) return QStringLiteral("Tablero del grupo");
    return QStringLiteral("Tablero de ") + limpio;
}

// A `parte` equal to kPartes makes the end iterator, with `it_` left as default. Any lower part
// starts at its first card, or at the first card of a later part when that one is empty.
TablaDeTarjetas::Iterador::Iterador(const TablaDeTarjetas* tabla, std::size_t parte)
    : tabla_(tabla), parte_(parte) {
    if (parte_ < kPartes) {
        it_ = tabla_->partes_[parte_].constBegin();
        saltarVacias();
    }
}

// Keeps the rule that the iterator stands either on a card or at the end. Running out of parts
// resets `it_`, which leaves the same state as an iterator built with kPartes, so a walk can meet
// its end.
void TablaDeTarjetas::Iterador::saltarVacias() {
    while (parte_ < kPartes && it_ == tabla_->partes_[parte_].constEnd()) {
        if (++parte_ < kPartes)
            it_ = tabla_->partes_[parte_].constBegin();
        else
            it_ = {};
    }
}

// Must not be called at the end, where `it_` belongs to no part. After the last card of a part it
// goes on to the next part that has one.
TablaDeTarjetas::Iterador& TablaDeTarjetas::Iterador::operator++() {
    ++it_;
    saltarVacias();
    return *this;
}

// The total grows by the difference in the part's size, because inserting a key already there
// replaces its card: a part of 4 goes to 5 for a new key (+1) and stays at 4 for a known one (+0).
void TablaDeTarjetas::insert(const QString& clave, Tarjeta tarjeta) {
    QHash<QString, Tarjeta>& p = partes_[indiceDe(clave)];
    const qsizetype antes = p.size();
    p.insert(clave, std::move(tarjeta));
    tamano_ += p.size() - antes;
}

void TablaDeTarjetas::remove(const QString& clave) {
    QHash<QString, Tarjeta>& p = partes_[indiceDe(clave)];
    // Looked up first: a part is copied only when it holds the card.
    if (p.contains(clave) && p.remove(clave)) --tamano_;
}

// The division rounds down, so the extra 1 makes the parts together hold at least `n`. Keys may
// still fall unevenly, and a part that gets more than its share simply grows.
void TablaDeTarjetas::reserve(qsizetype n) {
    for (QHash<QString, Tarjeta>& p : partes_) p.reserve(n / qsizetype(kPartes) + 1);
}

std::shared_ptr<const TarjetaDelTablero> FotoDelTablero::tarjeta(const QString& clave) const {
    return tarjetas.value(clave);
}

// Looks through the label columns in order and gives the first that holds the key; -1 when none
// does, as for a closed task.
int FotoDelTablero::columnaDe(const QString& clave) const {
    for (std::size_t i = 0; i < columnas.size(); ++i)
        if (columnas[i].tarjetas.contains(clave)) return int(i);
    return -1;
}

// The position is valid for this snapshot alone: another one may have its columns in another
// order. -1 when no column has that key.
int FotoDelTablero::indiceDeColumna(const QString& key) const {
    for (std::size_t i = 0; i < columnas.size(); ++i)
        if (columnas[i].columna.key() == key) return int(i);
    return -1;
}

std::optional<EtiquetaDelTablero> FotoDelTablero::etiqueta(const QString& id) const {
    for (const auto& e : etiquetas)
        if (e.id == id) return e;
    return std::nullopt;
}

QStringList FotoDelTablero::clavesDeColumnas() const {
    QStringList r;
    for (const auto& c : columnas) r.push_back(c.columna.key());
    return r;
}

// The pointer goes into this snapshot's own vector, so the caller must keep the snapshot alive
// while using it. Null when no state column has that id, which includes a board that is not by
// state.
const ColumnaDeEstadoDelTablero* FotoDelTablero::columnaPorEstado(const QString& id) const {
    for (const auto& c : columnasPorEstado)
        if (c.columna.id == id) return &c;
    return nullptr;
}

// Like columnaDe, but over the state columns, which leerEstados alone fills.
const ColumnaDeEstadoDelTablero* FotoDelTablero::columnaPorEstadoDe(const QString& clave) const {
    for (const auto& c : columnasPorEstado)
        if (c.tarjetas.contains(clave)) return &c;
    return nullptr;
}

// What the last reading saw, to tell what changed: the members and, by card key, a
// fingerprint of each task map (a hash of its whole structure; no copy is kept).
struct LecturaDelTablero {
    // Empty until the first reading. The signal handlers of the model compare against it to ignore
    // changes of other chats.
    QString chatId;
    // A fingerprint of the member list, not a count: any change inside a member alters it, and the
    // photos on the cards are then worked out again.
    std::size_t miembros = 0;
    std::size_t entorno = 0;  // the labels, the saved order, the name and the kind of board
    QHash<QString, std::size_t> tareas;
    // By index in the chat's list: the task's id as stored, its fingerprint and its column
    // (empty when it is on none), so that a change of a few tasks touches only their columns.
    std::vector<std::string> ids;
    // Must describe the same tasks as the current snapshot: a fingerprint stored here without its
    // card being redone would hide that change from the next reading.
    std::vector<std::size_t> huellas;
    std::vector<QString> columnas;
    // The index of each task by its id, and whether some id is held twice (the index then
    // cannot name a task).
    QHash<QString, std::size_t> indices;
    bool idsRepetidos = false;
    // By index, each task's sort key and card key, taken when a column is first sorted
    // again and kept up to date for the tasks that change (empty after a whole reading).
    std::vector<ClaveDeOrden> ordenes;
    // Holds as many entries as `ordenes`; ponerClaves fills the two together and leerTodo empties
    // them together.
    std::vector<QString> claves;
};

// The three connections come before the first reading, which runs at once so that the snapshot
// exists when the constructor ends. Nobody can be connected to `cambiado` yet, so a new view has
// to take the snapshot itself.
ModeloDelTablero::ModeloDelTablero(WorkspaceController& controlador, QObject* parent)
    : QObject(parent), controlador_(&controlador), previo_(std::make_unique<LecturaDelTablero>()) {
    connect(&controlador, &WorkspaceController::cambiado, this, &ModeloDelTablero::pedirLectura);
    connect(&controlador, &WorkspaceController::tareasCambiadas, this,
            [this](const QString& chatId, const QStringList& ids) {
                // Notes that this chat's change came with task names. chatsCambiados reads the
                // note, so this relies on tareasCambiadas being emitted before it.
                nombradosAhora_.insert(chatId);
                if (chatId == previo_->chatId)
                    for (const QString& id : ids) porLeer_.insert(id);
            });
    connect(&controlador, &WorkspaceController::chatsCambiados, this, [this](const QStringList& ids) {
        // Taken and cleared before the early return, so that names given for one change are not
        // counted for a later one, even when the change is in another chat.
        const QSet<QString> nombrados = std::move(nombradosAhora_);
        nombradosAhora_.clear();
        if (!ids.contains(previo_->chatId)) return;
        // The chat changed without any task being named, so any of them may be different and the
        // next reading has to check them all.
        if (!nombrados.contains(previo_->chatId)) entero_ = true;
        pedirLectura();
    });
    actualizar();
}

ModeloDelTablero::~ModeloDelTablero() = default;

// Falls back to the system clock when there is no controller, so callers always get a usable
// reference.
Clock& ModeloDelTablero::reloj() const { return controlador_ ? controlador_->clock() : Clock::system(); }

// Joins the requests of one event-loop turn: ten signals in a row set one timer and cause one
// reading. Having `this` as the timer's context drops the call if the model is destroyed first.
void ModeloDelTablero::pedirLectura() {
    if (lecturaPedida_) return;
    lecturaPedida_ = true;
    QTimer::singleShot(0, this, [this] {
        // Lowered before reading: a change that arrives while `leer` runs, for instance from a
        // listener of `cambiado`, can then ask for another reading instead of being lost.
        lecturaPedida_ = false;
        leer();
    });
}

namespace {

// A null or non-array list gives no members. The try is inside the loop so that one unreadable
// member costs only itself and the rest keep their photos.
std::vector<Member> miembrosDe(const Json* lista) {
    std::vector<Member> r;
    if (!lista || !lista->is_array()) return r;
    for (const Json& m : *lista) {
        if (!m.is_object()) continue;
        try {
            r.push_back(Member::fromMap(m));
        } catch (const std::exception&) {
            // A member that does not read gives no photo to anyone.
        }
    }
    return r;
}

// No value means the chat has no saved order, which differs from a saved order that is empty.
std::optional<QStringList> ordenGuardadoDe(const Json& chat) {
    const Json* orden = campo(chat, "boardColumnOrder");
    if (!orden || !orden->is_array()) return std::nullopt;
    QStringList r;
    // An entry that is not text becomes an empty key rather than being dropped, so the result has
    // as many entries as the stored list.
    for (const Json& k : *orden) r.push_back(k.is_string() ? QString::fromStdString(k.get<std::string>()) : QString());
    return r;
}

// A column is either of a workflow or of a label: without a workflow its label id is dereferenced
// unchecked, so it must be there. A label that is not in the list shows as "?" without a colour.
ColumnaDelTablero cabeceraDe(const BoardColumn& c, const std::vector<MilestoneLabel>& etiquetas) {
    ColumnaDelTablero col{c, QString(), std::nullopt, {}};
    if (c.workflow()) {
        col.titulo = c.workflow()->etiqueta();
        return col;
    }
    const auto l =
        std::find_if(etiquetas.begin(), etiquetas.end(), [&](const MilestoneLabel& x) { return x.id == *c.labelId(); });
    if (l == etiquetas.end()) {
        col.titulo = QStringLiteral("?");
        return col;
    }
    col.titulo = l->name;
    col.color = l->color;
    return col;
}

// The form of std::equal with both ends also compares lengths, so a column added or removed counts
// as different headers. The cards inside are not looked at.
bool mismasCabeceras(const std::vector<ColumnaDelTablero>& a, const std::vector<ColumnaDelTablero>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.columna == y.columna && x.titulo == y.titulo && x.color == y.color;
    });
}

// An absent field gives 0. Fingerprints stand in for the content: equal ones are taken as "nothing
// changed".
std::size_t huellaDe(const Json* valor) { return valor ? std::hash<Json>{}(*valor) : 0; }

// What every card and column depends on besides the tasks themselves.
std::size_t entornoDe(const Json& chat, bool porEstado) {
    // Multiplying by 31 before each addition makes the place of a field count, so the same values
    // in other fields give another result. The kind of board goes in too, so switching it makes
    // leerPorTareas refuse.
    std::size_t h = huellaDe(campo(chat, "labels"));
    h = h * 31 + huellaDe(campo(chat, "boardColumnOrder"));
    h = h * 31 + huellaDe(campo(chat, "name"));
    h = h * 31 + huellaDe(campo(chat, "isGroup"));
    return h * 31 + (porEstado ? 1 : 0);
}

// Gives the text as stored, for comparing the list with the last reading; a missing or non-text id
// gives an empty string.
std::string idCrudo(const Json& tarea) {
    const Json* id = campo(tarea, "id");
    return id && id->is_string() ? id->get<std::string>() : std::string();
}

// A task without an id gets its place as key: at index 3 it is "#3". Such a key holds only while
// the list keeps its order, and it must match the one leerTodo forms.
QString claveDeTarjeta(const Json& tarea, int indice) {
    const QString id = soloTexto(campo(tarea, "id")).value_or(QString());
    return id.isEmpty() ? QStringLiteral("#%1").arg(indice) : id;
}

}  // namespace

namespace {

// A reading of the board's sources against the last one.
struct Lectura {
    // This and the next three are references to the model's own members, so what the readers write
    // is in the model at once. `previo` and `foto` have to move together, as the next reading
    // compares with both.
    LecturaDelTablero& previo;
    std::shared_ptr<const FotoDelTablero>& foto;
    int& construidas;
    int& leidos;
    // The only tasks that may have changed, by id; none: any of them.
    const QSet<QString>* soloEstas = nullptr;
    CambioDelTablero cambio;
    // After a whole reading: each task's id as text by index (empty for a task without one).
    std::vector<QString> ids;
};

// The indexes of the tasks that may have changed: those named, or all of them; none when the
// names cannot be followed.
std::optional<std::vector<std::size_t>> aMirar(const Lectura& l, std::size_t n) {
    // With no names it gives all the indexes. With names, those the index does not know are
    // skipped: for {b, z} with only b known at 1, the result is {1}.
    std::vector<std::size_t> r;
    if (!l.soloEstas) {
        r.resize(n);
        for (std::size_t i = 0; i < n; ++i) r[i] = i;
        return r;
    }
    // With a repeated id the index points to one of the copies only, so a named change could be
    // missed; no value sends the caller to the whole reading.
    if (l.previo.idsRepetidos) return std::nullopt;
    for (const QString& id : *l.soloEstas) {
        const auto i = l.previo.indices.constFind(id);
        if (i != l.previo.indices.cend() && *i < n) r.push_back(*i);
    }
    // The set has no fixed order, so indexes found as 7 and 2 are put back in list order.
    std::sort(r.begin(), r.end());
    return r;
}

// The sort and card keys by index: all of them the first time, then those of the tasks
// that changed.
void ponerClaves(LecturaDelTablero& previo, const Json& tareas, const std::vector<std::size_t>& cambiadas) {
    // Both keys take the index, which is why they can be kept only while the list holds the same
    // tasks in the same order.
    auto poner = [&](std::size_t i) {
        previo.ordenes[i] = claveDeOrden(tareas[i], int(i));
        previo.claves[i] = claveDeTarjeta(tareas[i], int(i));
    };
    // leerTodo leaves both vectors empty, so a size equal to the list's means they are filled.
    // With 500 tasks and 2 changed, the first call after it sets 500 and a later one sets 2.
    if (previo.ordenes.size() == tareas.size()) {
        for (std::size_t i : cambiadas) poner(i);
        return;
    }
    previo.ordenes.resize(tareas.size());
    previo.claves.resize(tareas.size());
    for (std::size_t i = 0; i < tareas.size(); ++i) poner(i);
}

// A change of a few tasks of the same list: only their cards and the columns they left or
// joined are made again; false when the change is of another kind.
bool leerPorTareas(Lectura& l, const Json& chat, const Json& tareas, bool porEstado) {
    // Each check that can refuse comes before the first write to `previo`, so leerTodo still finds
    // the last reading untouched. Keep new checks above the loop that stores fingerprints.
    LecturaDelTablero& previo = l.previo;
    if (porEstado) return false;  // the state columns are read whole (leerEstados)
    // Without a snapshot, or with another chat active, there is nothing to patch.
    if (!l.foto || soloTexto(campo(chat, "id")).value_or(QString()) != previo.chatId) return false;
    // Any card may show a member's photo, so a changed member list cannot be limited to a few
    // tasks.
    if (huellaDe(campo(chat, "members")) != previo.miembros) return false;
    if (entornoDe(chat, porEstado) != previo.entorno) return false;
    if (tareas.size() != previo.ids.size()) return false;
    // Named tasks: the list kept its tasks and order (the controller says so); else checked.
    if (!l.soloEstas)
        for (std::size_t i = 0; i < tareas.size(); ++i)
            if (idCrudo(tareas[i]) != previo.ids[i]) return false;
    const auto mirar = aMirar(l, tareas.size());
    if (!mirar) return false;
    l.leidos = int(mirar->size());
    std::vector<std::size_t> cambiadas;
    for (std::size_t i : *mirar) {
        const std::size_t h = std::hash<Json>{}(tareas[i]);
        if (h == previo.huellas[i]) continue;
        previo.huellas[i] = h;
        cambiadas.push_back(i);
    }
    l.construidas = 0;
    // Nothing differs: the snapshot stays the same object and the change stays empty, so `leer`
    // emits nothing.
    if (cambiadas.empty()) return true;
    ponerClaves(previo, tareas, cambiadas);
    // Works on a copy, as views may hold the current snapshot. Its card table shares its parts
    // until written to, so only the parts where a changed card lands are really copied.
    auto foto = std::make_shared<FotoDelTablero>(*l.foto);
    const QSet<QString> existentes = idsDeEtiquetas(etiquetasDe(campo(chat, "labels")));
    FotosDeResponsables fotos(miembrosDe(campo(chat, "members")));
    const RelojLocal reloj = RelojLocal::delSistema();
    CambioDelTablero& cambio = l.cambio;
    QSet<QString> tocadas;
    for (std::size_t i : cambiadas) {
        const Json& t = tareas[i];
        const QString clave = claveDeTarjeta(t, int(i));
        // Read before it is overwritten below: the column the task leaves must be sorted again as
        // well as the one it joins. For a move from A to B both keys end up in `tocadas`.
        const QString antes = previo.columnas[i];
        const bool cerrada = esTrue(campo(t, "closed"));
        const QString ahora = cerrada ? QString() : boardColumnOf(t, existentes).key();
        // A key with no column in the snapshot is stored as empty, the mark of a task that is on
        // no column, just like a closed one.
        previo.columnas[i] = foto->indiceDeColumna(ahora) < 0 ? QString() : ahora;
        for (const QString& k : {antes, previo.columnas[i]})
            if (!k.isEmpty()) tocadas.insert(k);
        auto nueva = std::make_shared<TarjetaDelTablero>();
        nueva->id = soloTexto(campo(t, "id")).value_or(QString());
        nueva->clave = clave;
        nueva->datos = milestoneCardData(t, fotos, reloj);
        nueva->workflow = workflowDeTarea(t);
        ++l.construidas;
        const auto anterior = foto->tarjetas.value(clave);
        // A task that left the board loses its card and is not put in the changed cards; listeners
        // learn of it through the column it left, whose keys differ.
        if (previo.columnas[i].isEmpty()) {
            // An equal card keeps its old pointer and is not reported, as when the task changed in
            // something the card does not hold.
            foto->tarjetas.remove(clave);
        } else if (!anterior || !(*anterior == *nueva)) {
            foto->tarjetas.insert(clave, std::move(nueva));
            cambio.tarjetas.insert(clave);
        }
    }
    // Only the columns the changed tasks left or joined are sorted again.
    for (ColumnaDelTablero& col : foto->columnas) {
        const QString& key = col.columna.key();
        if (!tocadas.contains(key)) continue;
        std::vector<std::size_t> orden;
        // Goes through the stored columns and not the task maps, so finding a column's tasks reads
        // no JSON.
        for (std::size_t i = 0; i < tareas.size(); ++i)
            if (previo.columnas[i] == key) orden.push_back(i);
        std::sort(orden.begin(), orden.end(),
                  [&](std::size_t a, std::size_t b) { return previo.ordenes[a] < previo.ordenes[b]; });
        QStringList nuevas;
        nuevas.reserve(qsizetype(orden.size()));
        for (std::size_t i : orden) nuevas.push_back(previo.claves[i]);
        // Compared before `nuevas` is moved into the column below. A column counts as changed if
        // its keys or their order differ, or if it shows a card that changed.
        bool conCambio = nuevas != col.tarjetas;
        for (const QString& clave : nuevas) conCambio = conCambio || cambio.tarjetas.contains(clave);
        col.tarjetas = std::move(nuevas);
        if (conCambio) cambio.columnasConCambios.insert(key);
    }
    // When two tasks share an id their key can be in two columns, and a changed card has to be
    // reported for both, even for one that was not sorted again.
    for (const ColumnaDelTablero& col : foto->columnas)
        for (const QString& clave : cambio.tarjetas)
            if (col.tarjetas.contains(clave)) cambio.columnasConCambios.insert(col.columna.key());
    l.foto = std::move(foto);
    return true;
}

// Everything read again; the cards whose task did not change are kept.
// Long: one pass over the chat's tasks that fills the cards, the columns and their order
// together, as each needs what the others read.
void leerTodo(Lectura& l, const Json& chat, const Json& tareas, bool porEstado) {
    LecturaDelTablero& previo = l.previo;
    // Holds the old snapshot to the end, since the comparisons below need it after the new one is
    // built.
    const std::shared_ptr<const FotoDelTablero> anteriorFoto = l.foto;
    auto foto = std::make_shared<FotoDelTablero>();
    foto->chatId = soloTexto(campo(chat, "id")).value_or(QString());
    foto->titulo = groupBoardTitle(soloTexto(campo(chat, "name")));
    foto->esGrupo = esTrue(campo(chat, "isGroup"));
    foto->porEstado = porEstado;

    const std::vector<MilestoneLabel> etiquetas = etiquetasDe(campo(chat, "labels"));
    for (const auto& e : etiquetas) foto->etiquetas.push_back({e.id, e.name, e.color, e.position});
    const std::vector<BoardColumn> columnas = columnasDelTablero(etiquetas, ordenGuardadoDe(chat));
    const QHash<QString, std::vector<int>> porColumna = tareasPorColumna(tareas, columnas, idsDeEtiquetas(etiquetas));

    // For another chat the card contents are not carried over by fingerprint, and all of its
    // columns are reported as changed.
    const bool otroChat = foto->chatId != previo.chatId;
    const Json* miembrosJson = campo(chat, "members");
    const std::size_t miembros = huellaDe(miembrosJson);
    const bool miembrosCambiaron = otroChat || miembros != previo.miembros;
    FotosDeResponsables fotos(miembrosDe(miembrosJson));
    const RelojLocal reloj = RelojLocal::delSistema();

    CambioDelTablero& cambio = l.cambio;
    QHash<QString, std::size_t> vistas;
    vistas.reserve(qsizetype(tareas.size()));
    foto->tarjetas.reserve(qsizetype(tareas.size()));
    l.ids.assign(tareas.size(), QString());
    l.construidas = 0;
    previo.ids.assign(tareas.size(), std::string());
    previo.huellas.assign(tareas.size(), 0);
    previo.columnas.assign(tareas.size(), QString());
    // The indexes may mean other tasks now, so the sort and card keys are dropped; ponerClaves
    // makes them again when a few tasks next change.
    previo.ordenes.clear();
    previo.claves.clear();
    previo.indices.clear();
    previo.idsRepetidos = false;
    // The index by id serves only the readings of a few named tasks, which a board by state
    // never takes (leerPorTareas).
    const bool conIndice = !porEstado;
    if (conIndice) previo.indices.reserve(qsizetype(tareas.size()));
    for (std::size_t i = 0; i < tareas.size(); ++i) {
        previo.ids[i] = idCrudo(tareas[i]);
        previo.huellas[i] = std::hash<Json>{}(tareas[i]);
        if (previo.ids[i].empty()) continue;
        l.ids[i] = textoDeUtf8(previo.ids[i]);
        if (!conIndice) continue;
        const qsizetype antes = previo.indices.size();
        // A size that does not grow means the id was there already: for a, b, a the sizes are 1,
        // 2, 2 and the third marks the list as repeated.
        previo.indices.insert(QString::fromStdString(previo.ids[i]), i);
        if (previo.indices.size() == antes) previo.idsRepetidos = true;
    }
    l.leidos = int(tareas.size());
    for (const BoardColumn& c : columnas) {
        ColumnaDelTablero col = cabeceraDe(c, etiquetas);
        bool tocada = false;
        // Only tasks placed on a column get a card and a stored column; the others keep the empty
        // column assigned above.
        for (int i : porColumna.value(c.key())) {
            const Json& t = tareas[std::size_t(i)];
            const QString& id = l.ids[std::size_t(i)];
            const QString clave = id.isEmpty() ? QStringLiteral("#%1").arg(i) : id;
            col.tarjetas.push_back(clave);
            const std::size_t huella = previo.huellas[std::size_t(i)];
            previo.columnas[std::size_t(i)] = c.key();
            vistas.insert(clave, huella);
            const auto anterior = anteriorFoto ? anteriorFoto->tarjetas.value(clave) : nullptr;
            const auto mapa = previo.tareas.constFind(clave);
            if (anterior && !miembrosCambiaron && mapa != previo.tareas.cend() && *mapa == huella) {
                foto->tarjetas.insert(clave, anterior);
                continue;
            }
            auto nueva = std::make_shared<TarjetaDelTablero>();
            nueva->id = id;
            nueva->clave = clave;
            nueva->datos = milestoneCardData(t, fotos, reloj);
            nueva->workflow = workflowDeTarea(t);
            ++l.construidas;
            // The card was built again but came out equal, so the old pointer stays and neither
            // the card nor its column is marked by it.
            if (anterior && *anterior == *nueva) {
                foto->tarjetas.insert(clave, anterior);
                continue;
            }
            foto->tarjetas.insert(clave, std::move(nueva));
            cambio.tarjetas.insert(clave);
            tocada = true;
        }
        // -1 also stands for "no earlier snapshot", and the test `antes < 0` below stops before
        // that null pointer is used.
        const int antes = anteriorFoto ? anteriorFoto->indiceDeColumna(c.key()) : -1;
        if (otroChat || tocada || antes < 0 || anteriorFoto->columnas[std::size_t(antes)].tarjetas != col.tarjetas)
            cambio.columnasConCambios.insert(c.key());
        foto->columnas.push_back(std::move(col));
    }
    // Covers what is not a column's cards. A column that disappeared is reported only here,
    // through the headers, because the loop above goes over the new columns.
    cambio.columnas = otroChat || !anteriorFoto || !mismasCabeceras(foto->columnas, anteriorFoto->columnas) ||
                      foto->etiquetas != anteriorFoto->etiquetas || foto->titulo != anteriorFoto->titulo ||
                      foto->porEstado != anteriorFoto->porEstado || foto->esGrupo != anteriorFoto->esGrupo;

    // Stored last, after the comparisons with the earlier chat and members have been made.
    previo.chatId = foto->chatId;
    previo.miembros = miembros;
    previo.entorno = entornoDe(chat, foto->porEstado);
    previo.tareas = std::move(vistas);
    l.foto = std::move(foto);
}

// The board of states over a reading of the label board (whose cards cover every open
// task): the columns state by state, each with its cards' keys in display order.
void leerEstados(Lectura& l, const std::shared_ptr<const FotoDelTablero>& anterior, const WorkspaceController& c,
                 const Json& tareas) {
    // Needs leerTodo to have run just before: it takes the cards from its snapshot and the ids
    // from `l.ids`. As `l.foto` is already the new one, the earlier snapshot comes in as
    // `anterior`.
    auto foto = std::make_shared<FotoDelTablero>(*l.foto);
    foto->estados = c.tableroPorEstado();
    foto->puedeArmarColumnas = c.puedoArmarColumnas();
    // Every task is placed once, by index: no column copies the chat's tasks.
    const QHash<QString, std::vector<std::size_t>> porColumna = indicesPorColumnaDeEstado(tareas, foto->estados);
    for (const ColumnaDeEstado& col : foto->estados.todas()) {
        ColumnaDeEstadoDelTablero columna{col, {}};
        for (std::size_t i : porColumna.value(col.id)) {
            const QString& id = l.ids[i];
            // A task without an id, or without a card, is in no state column; keys such as "#3"
            // therefore appear only in the label columns.
            if (!id.isEmpty() && foto->tarjetas.contains(id)) columna.tarjetas.push_back(id);
        }
        const ColumnaDeEstadoDelTablero* antes = anterior ? anterior->columnaPorEstado(col.id) : nullptr;
        bool cambiada = !antes || antes->tarjetas != columna.tarjetas;
        for (const QString& clave : columna.tarjetas) cambiada = cambiada || l.cambio.tarjetas.contains(clave);
        // State column ids join the label column keys that leerTodo has already put in the same
        // set.
        if (cambiada) l.cambio.columnasConCambios.insert(col.id);
        foto->columnasPorEstado.push_back(std::move(columna));
    }
    // The colour is compared beside the column itself, so a change of colour alone is enough to
    // report the headers.
    auto cabeceras = [](const FotoDelTablero& f) {
        std::vector<std::pair<ColumnaDeEstado, std::optional<QString>>> r;
        for (const auto& col : f.columnasPorEstado) r.emplace_back(col.columna, col.columna.color);
        return r;
    };
    if (!anterior || cabeceras(*foto) != cabeceras(*anterior) ||
        foto->puedeArmarColumnas != anterior->puedeArmarColumnas)
        l.cambio.columnas = true;
    l.foto = std::move(foto);
}

}  // namespace

// Reads now instead of waiting for the event loop, and checks every task. Cards are still reused
// when nothing in them changed.
void ModeloDelTablero::actualizar() {
    entero_ = true;
    leer();
}

void ModeloDelTablero::leer() {
    if (!controlador_) return;
    const Json& chat = controlador_->activeChat();
    // Static because `tareas` is a reference and needs an empty list that outlives the expression.
    static const Json kSinTareas = Json::array();
    const Json* lista = campo(chat, "milestones");
    const Json& tareas = lista && lista->is_array() ? *lista : kSinTareas;
    const bool porEstado = controlador_->columnasPorEstadoActivas();
    // Moved to a local that lives through the whole reading, as `lectura` points to it. The member
    // is cleared at once so that ids named from here on wait for the next reading.
    const QSet<QString> porLeer = std::move(porLeer_);
    porLeer_.clear();
    Lectura lectura{*previo_, foto_, construidas_, leidos_, entero_ ? nullptr : &porLeer, {}};
    entero_ = false;
    if (!leerPorTareas(lectura, chat, tareas, porEstado)) {
        // Starts the whole reading from an empty change, so that nothing from the first attempt is
        // reported.
        lectura.cambio = {};
        const std::shared_ptr<const FotoDelTablero> anterior = foto_;
        leerTodo(lectura, chat, tareas, porEstado);
        if (porEstado) leerEstados(lectura, anterior, *controlador_, tareas);
    }
    // Emitted last, with the new snapshot in place and the flags reset, so a listener can read the
    // board or ask for another reading from its handler.
    if (!lectura.cambio.vacio()) Q_EMIT cambiado(lectura.cambio);
}

// ---- Operations ----

namespace {

// Copies just the parts that place a card; the importance keeps its default, as marcarImportante
// sets it in a request of its own.
PedidoDeMovimiento pedidoDe(const MovimientoDeTarjeta& m) {
    PedidoDeMovimiento p;
    p.workflow = m.workflow;
    p.labelId = m.labelId;
    p.clearLabel = m.clearLabel;
    return p;
}

}  // namespace

// Three answers: true or false when the task is found, and no value when it cannot be told (no
// controller, empty id, no task list, or no task with that id).
std::optional<bool> ModeloDelTablero::moverCambiaAlgo(const QString& taskId,
                                                      const MovimientoDeTarjeta& movimiento) const {
    if (!controlador_ || taskId.isEmpty()) return std::nullopt;
    const Json* tareas = campo(controlador_->activeChat(), "milestones");
    if (!tareas || !tareas->is_array()) return std::nullopt;
    for (const Json& t : *tareas) {
        // A task without a text id gives no value here, which never equals `taskId`, so it is
        // skipped.
        if (soloTexto(campo(t, "id")) != taskId) continue;
        // An empty patch means the task is already where the move would put it. The first task
        // with the id decides.
        const Json campos =
            WorkspaceController::boardPatchFields(t, movimiento.clearLabel, movimiento.labelId, movimiento.workflow);
        return !campos.empty();
    }
    return std::nullopt;
}

// The parameters are taken by value because the coroutine may be suspended after the caller's own
// objects are gone. No member is used after the co_await, so the model is not needed to finish;
// keep it so in the operations below.
QCoro::Task<bool> ModeloDelTablero::mover(QString taskId, MovimientoDeTarjeta movimiento,
                                          std::optional<QStringList> orden) {
    if (!controlador_) co_return false;
    auto t = controlador_->setMilestoneState(std::move(taskId), pedidoDe(movimiento), std::move(orden));
    co_return co_await t;
}

// Sets the importance alone and leaves the placement fields at their defaults, without passing any
// order.
QCoro::Task<bool> ModeloDelTablero::marcarImportante(QString taskId, bool importante) {
    if (!controlador_) co_return false;
    PedidoDeMovimiento p;
    p.critical = importante;
    auto t = controlador_->setMilestoneState(std::move(taskId), p);
    co_return co_await t;
}

QCoro::Task<bool> ModeloDelTablero::moverAColumnaPorEstado(QString taskId, ColumnaDeEstado columna,
                                                           std::optional<QStringList> orden) {
    if (!controlador_) co_return false;
    auto t = controlador_->moverTareaAColumnaPorEstado(std::move(taskId), std::move(columna), std::move(orden));
    co_return co_await t;
}

// The caller owns the result, which is null when there is no controller.
std::unique_ptr<AccionesDeColumnas> ModeloDelTablero::accionesDeColumnas() const {
    if (!controlador_) return nullptr;
    return accionesDeColumnasDelGrupo(*controlador_);
}

// This and the column and label operations below hand back the controller's answer as it is. No
// value is also what they give without a controller, so it does not by itself prove that the work
// was done.
QCoro::Task<std::optional<QString>> ModeloDelTablero::crearEtiqueta(QString nombre, QString color) {
    if (!controlador_) co_return std::nullopt;
    auto t = controlador_->createLabel(std::move(nombre), std::move(color));
    co_return co_await t;
}

QCoro::Task<std::optional<QString>> ModeloDelTablero::renombrarEtiqueta(QString labelId, QString nombre) {
    if (!controlador_) co_return std::nullopt;
    auto t = controlador_->renameLabel(std::move(labelId), std::move(nombre));
    co_return co_await t;
}

QCoro::Task<std::optional<QString>> ModeloDelTablero::colorearEtiqueta(QString labelId, QString color) {
    if (!controlador_) co_return std::nullopt;
    auto t = controlador_->setLabelColor(std::move(labelId), std::move(color));
    co_return co_await t;
}

QCoro::Task<std::optional<QString>> ModeloDelTablero::borrarEtiqueta(QString labelId) {
    if (!controlador_) co_return std::nullopt;
    auto t = controlador_->deleteLabel(std::move(labelId));
    co_return co_await t;
}

QCoro::Task<std::optional<QString>> ModeloDelTablero::ordenarColumnas(QStringList claves) {
    if (!controlador_) co_return std::nullopt;
    auto t = controlador_->reorderBoardColumns(std::move(claves));
    co_return co_await t;
}

QCoro::Task<std::optional<QString>> ModeloDelTablero::cerrarTarea(QString taskId, std::optional<QString> resolucion) {
    if (!controlador_) co_return std::nullopt;
    auto t = controlador_->closeMilestone(std::move(taskId), std::move(resolucion));
    co_return co_await t;
}

// Answers from the last snapshot, so a change still waiting for its reading is not seen. No value
// means the task has no card, as when it is closed.
std::optional<bool> ModeloDelTablero::esImportante(const QString& taskId) const {
    if (!foto_) return std::nullopt;
    const auto t = foto_->tarjeta(taskId);
    if (!t) return std::nullopt;
    return t->datos.important;
}

// Has an answer only on a board by state, and only for a task with both a card and a state column:
// the state comes from the card and the rest from the column.
std::optional<UbicacionDeTarea> ModeloDelTablero::ubicacionEnElGrupo(const QString& taskId) const {
    if (!foto_ || !foto_->porEstado) return std::nullopt;
    const auto tarjeta = foto_->tarjeta(taskId);
    const ColumnaDeEstadoDelTablero* columna = foto_->columnaPorEstadoDe(taskId);
    if (!tarjeta || !columna) return std::nullopt;
    UbicacionDeTarea u;
    u.estado = tarjeta->workflow;
    u.columna = ColumnaDeTarea{columna->columna.id, columna->columna.nombre, columna->columna.estado,
                               columna->columna.base, std::nullopt};
    return u;
}

}  // namespace tolvan

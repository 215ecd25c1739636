/*
 * Builds, normalises and stores a board whose columns are grouped under the three workflow states.
 * Every board, whether default, read from JSON, assembled from a group's labels or edited through
 * con, passes through the constructor that takes the column lists. That constructor repairs the
 * lists and derives a Datos block, which copies of the board then share as const. The accessors
 * only read that block and rely on no state's list being empty. deGrupo and escribirEnChat are the
 * two directions between a group's saved labels and order keys and the board.
 */
#include "features/workspace/domain/models/tablero_por_estado.h"

#include "features/workspace/domain/models/json_read.h"
#include "features/workspace/domain/models/lectura_estricta.h"

#include <QHash>
#include <QSet>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>

namespace tolvan {
namespace {

// Marks column ids, while the two prefixes below mark order keys: the base column of active has
// the id "base:active" but the order key "status:active".
const QString kPrefijoBase = QStringLiteral("base:");
const QString kClaveEstado = QStringLiteral("status:");
const QString kClaveEtiqueta = QStringLiteral("label:");

// Unlike TaskWorkflow::parse this does not fall back to active, so callers can tell an unknown
// state name from a real one.
std::optional<TaskWorkflow> estadoDeNombre(QStringView name) {
    for (TaskWorkflow w : TaskWorkflow::values()) {
        if (name == w.name()) return w;
    }
    return std::nullopt;
}

// A label map as a non-base column of the state its "estado" names.
ColumnaDeEstado columnaDeEtiqueta(const Json& label) {
    // base and entrada keep their false defaults; the board's constructor decides later which
    // column is the entry.
    ColumnaDeEstado c;
    c.id = formaDeTexto(label, "id");
    c.nombre = formaDeTexto(label, "name");
    c.estado = estadoDeTexto(dado(label, "estado"));
    c.color = textoOpcionalEstricto(label, "color");
    return c;
}

}  // namespace

QString idDeBase(TaskWorkflow estado) { return kPrefijoBase + estado.name(); }

std::optional<TaskWorkflow> estadoDeIdDeBase(const QString& id) {
    if (!id.startsWith(kPrefijoBase)) return std::nullopt;
    return estadoDeNombre(QStringView(id).mid(kPrefijoBase.size()));
}

TaskWorkflow estadoDeTexto(const Json* value) {
    if (!value || value->is_null()) return TaskWorkflow::active;
    // Must come before get_ref, which requires the value to hold a string.
    if (!value->is_string()) fallaDeFormato("estado", "un texto");
    return TaskWorkflow::parse(textoDeUtf8(value->get_ref<const std::string&>()));
}

QString normalizarNombre(const QString& text) {
    // The two tables run in parallel: the character at an index of the first is replaced by the
    // one at the same index of the second, so both must keep the same length. Only lower-case
    // letters are listed because the text is lower-cased first. "  En  Revisión " becomes "en
    // revision".
    static const QString conAcento = QStringLiteral("áàäâéèëêíìïîóòöôúùüûñ");
    static const QString sinAcento = QStringLiteral("aaaaeeeeiiiioooouuuun");
    QString s = text.trimmed().toLower();
    for (QChar& ch : s) {
        const auto pos = conAcento.indexOf(ch);
        if (pos >= 0) ch = sinAcento.at(pos);
    }
    return s.simplified();
}

bool mismoNombre(const QString& a, const QString& b) { return normalizarNombre(a) == normalizarNombre(b); }

// ColumnaDeEstado

ColumnaDeEstado ColumnaDeEstado::fromJson(const Json& map) {
    ColumnaDeEstado c;
    c.id = formaDeTextoONull(map, "id");
    c.nombre = formaDeTexto(map, "nombre");
    // Within a board, estado and entrada are set again by the constructor from the column's list
    // and place; the base flag is kept as read.
    c.estado = estadoDeTexto(dado(map, "estado"));
    c.base = esTrue(campo(map, "base"));
    c.entrada = esTrue(campo(map, "entrada"));
    c.color = textoOpcionalEstricto(map, "color");
    return c;
}

Json ColumnaDeEstado::toJson() const {
    Json j = Json::object();
    j["id"] = textoComoJson(id);
    j["nombre"] = textoComoJson(nombre);
    j["estado"] = textoComoJson(estado.name());
    j["base"] = base;
    j["entrada"] = entrada;
    // Without a colour the key is left out rather than written as null.
    if (color) j["color"] = textoComoJson(*color);
    return j;
}

ColumnaDeEstado ColumnaDeEstado::copyWith(const Cambios& cambios) const {
    ColumnaDeEstado c = *this;
    // An unset option means "keep", and the new entry flag or state lasts only outside a board,
    // since the board's constructor sets both again.
    if (cambios.entrada) c.entrada = *cambios.entrada;
    if (cambios.estado) c.estado = *cambios.estado;
    if (cambios.nombre) c.nombre = *cambios.nombre;
    return c;
}

bool ColumnaDeEstado::operator==(const ColumnaDeEstado& o) const {
    return id == o.id && nombre == o.nombre && estado == o.estado && base == o.base && entrada == o.entrada;
}

// Mixes the same five fields that operator== compares. A field added to one must be added to the
// other, or equal columns could hash differently.
std::size_t ColumnaDeEstado::hash() const {
    std::size_t h = qHash(id);
    h = h * 31 + qHash(nombre);
    h = h * 31 + static_cast<std::size_t>(estado.index());
    h = h * 31 + (base ? 1 : 0);
    h = h * 31 + (entrada ? 1 : 0);
    return h;
}

QString ColumnaDeEstado::toString() const {
    return QStringLiteral("Columna(") + id + QStringLiteral(", ") + nombre + QStringLiteral(", ") + estado.name() +
           (entrada ? QStringLiteral(", entrada") : QString()) + QStringLiteral(")");
}

ColumnaDeEstado ColumnaDeEstado::baseDe(TaskWorkflow estado) {
    ColumnaDeEstado c;
    c.id = idDeBase(estado);
    c.nombre = estado.etiqueta();
    c.estado = estado;
    c.base = true;
    return c;
}

// TableroPorEstado

struct TableroPorEstado::Datos {
    // porEstado and todas hold separate copies of each column, so a column reached through de,
    // entrada or base has another address than the same one reached through columna. Compare
    // columns by value or id, not by pointer.
    std::array<Columnas, 3> porEstado;
    std::array<std::size_t, 3> base{};  // index into porEstado[state]
    Columnas todas;
    QHash<QString, std::size_t> indice;  // id -> first index into todas
    // Parallel to todas: orden[i] is the order key of todas[i].
    std::vector<QString> orden;
};

// An empty map is enough, as the normalising constructor gives each state its base column.
TableroPorEstado::TableroPorEstado() : TableroPorEstado(PorEstado{}) {}

TableroPorEstado::TableroPorEstado(const PorEstado& columnas) {
    auto d = std::make_shared<Datos>();
    for (TaskWorkflow estado : TaskWorkflow::values()) {
        Columnas& lista = d->porEstado[static_cast<std::size_t>(estado.index())];
        const auto it = columnas.find(estado);
        if (it != columnas.end()) lista = it->second;
        // Has to precede the loop below, so that a base column added here is also marked as the
        // entry. It also lets entrada call front() without a check.
        if (lista.empty()) lista.push_back(ColumnaDeEstado::baseDe(estado));
        // Stays 0 when no column is flagged base, which makes base() return the entry column. With
        // the flags false, true, true it ends at 1, the first flagged one.
        std::size_t base = 0;
        bool baseHallada = false;
        for (std::size_t i = 0; i < lista.size(); ++i) {
            lista[i].estado = estado;
            lista[i].entrada = (i == 0);
            if (!baseHallada && lista[i].base) {
                base = i;
                baseHallada = true;
            }
        }
        d->base[static_cast<std::size_t>(estado.index())] = base;
        // Runs after estado and entrada are settled, because todas receives copies that later
        // changes to lista would not reach.
        for (const ColumnaDeEstado& c : lista) {
            d->todas.push_back(c);
            d->orden.push_back(c.base ? kClaveEstado + estado.name() : kClaveEtiqueta + c.id);
        }
    }
    // Index by id; walking backwards leaves the first column of an id in the index.
    d->indice.reserve(static_cast<qsizetype>(d->todas.size()));
    // The test compares before it decrements, so index 0 is visited and the unsigned counter also
    // copes with an empty list. For the ids a, b, a the inserts are a=2, b=1, a=0, and the last
    // one replaces the first.
    for (std::size_t i = d->todas.size(); i-- > 0;) d->indice.insert(d->todas[i].id, i);
    // From here on the data is const, which is what allows copies of a board to share it.
    datos_ = std::move(d);
}

TableroPorEstado TableroPorEstado::fromJson(const Json& list) {
    if (!list.is_array()) fallaDeFormato("tablero", "una lista");
    PorEstado columnas;
    for (const Json& entrada : list) {
        if (!entrada.is_object()) continue;
        // An entry without a state counts as active, so it also replaces an active list read
        // before it.
        const TaskWorkflow estado = estadoDeTexto(dado(entrada, "estado"));
        Columnas lista;
        if (const Json* cols = listaEstricta(entrada, "columnas")) {
            for (const Json& c : *cols) {
                if (c.is_object()) lista.push_back(ColumnaDeEstado::fromJson(c));
            }
        }
        columnas[estado] = std::move(lista);
    }
    return TableroPorEstado(columnas);
}

// Writes all three states in their fixed order. "nombre" beside each state is output only;
// fromJson does not read it back.
Json TableroPorEstado::toJson() const {
    Json out = Json::array();
    for (TaskWorkflow estado : TaskWorkflow::values()) {
        Json cols = Json::array();
        for (const ColumnaDeEstado& c : de(estado)) cols.push_back(c.toJson());
        Json e = Json::object();
        e["estado"] = textoComoJson(estado.name());
        e["nombre"] = textoComoJson(estado.etiqueta());
        e["columnas"] = std::move(cols);
        out.push_back(std::move(e));
    }
    return out;
}

// Places columns in three passes: first those named by the saved keys, then the missing base
// columns, then the remaining labels by position. With the keys "label:7", "status:active" and the
// labels 7 and 9, both active, the active list becomes 7, base, 9, so 7 is its entry column;
// pending and completed get just their base columns.
TableroPorEstado TableroPorEstado::deGrupo(const Json& labels, const Json& ordenDeClaves) {
    // Labels by id (the first label of an id wins) and in position order.
    std::vector<const Json*> etiquetas;
    // The pointers collected here and in porId refer into labels, which is not changed while they
    // are in use.
    if (labels.is_array()) {
        for (const Json& l : labels) {
            if (l.is_object()) etiquetas.push_back(&l);
        }
    }
    QHash<QString, const Json*> porId;
    std::vector<std::pair<int64_t, const Json*>> porPosicion;
    for (const Json* l : etiquetas) {
        const QString id = formaDeTexto(*l, "id");
        if (!porId.contains(id)) porId.insert(id, l);
        // A label without a position counts as 0; the stable sort keeps labels of equal position
        // in list order.
        porPosicion.emplace_back(enteroEstricto(*l, "position").value_or(0), l);
    }
    std::stable_sort(porPosicion.begin(), porPosicion.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    PorEstado columnas;
    for (TaskWorkflow e : TaskWorkflow::values()) columnas[e];
    // Keys already placed, shared by all three passes, so that no column is added twice.
    QSet<QString> colocadas;
    if (ordenDeClaves.is_array()) {
        for (const Json& k : ordenDeClaves) {
            if (!k.is_string()) continue;
            const QString clave = textoDeUtf8(k.get_ref<const std::string&>());
            if (colocadas.contains(clave)) continue;
            if (clave.startsWith(kClaveEstado)) {
                const auto estado = estadoDeNombre(QStringView(clave).mid(kClaveEstado.size()));
                // An unknown state name is skipped rather than read as active, which would add a
                // second base column there.
                if (!estado) continue;
                columnas[*estado].push_back(ColumnaDeEstado::baseDe(*estado));
            } else if (clave.startsWith(kClaveEtiqueta)) {
                const auto it = porId.constFind(clave.mid(kClaveEtiqueta.size()));
                // A saved key may name a label that is not in the list; it is ignored.
                if (it == porId.constEnd()) continue;
                const ColumnaDeEstado c = columnaDeEtiqueta(**it);
                // The label's own state picks the list, whatever keys stand next to it in the
                // saved order. The keys thus only settle the order within a state.
                columnas[c.estado].push_back(c);
            } else {
                continue;
            }
            colocadas.insert(clave);
        }
    }
    for (TaskWorkflow e : TaskWorkflow::values()) {
        if (!colocadas.contains(kClaveEstado + e.name())) {
            // Put in front, so a base column that the saved order does not mention becomes the
            // entry of its state.
            auto& lista = columnas[e];
            lista.insert(lista.begin(), ColumnaDeEstado::baseDe(e));
        }
    }
    for (const auto& [posicion, l] : porPosicion) {
        const QString id = formaDeTexto(*l, "id");
        const QString clave = kClaveEtiqueta + id;
        // The pointer comparison drops a later label that repeats an id. If the first label 7 has
        // position 5 and a second one position 1, the second comes up first here and must not take
        // the place of the first.
        if (colocadas.contains(clave) || porId.value(id) != l) continue;
        const ColumnaDeEstado c = columnaDeEtiqueta(*l);
        columnas[c.estado].push_back(c);
        colocadas.insert(clave);
    }
    return TableroPorEstado(columnas);
}

const TableroPorEstado::Columnas& TableroPorEstado::de(TaskWorkflow estado) const {
    return datos_->porEstado[static_cast<std::size_t>(estado.index())];
}

const TableroPorEstado::Columnas& TableroPorEstado::todas() const { return datos_->todas; }

int TableroPorEstado::cantidad() const { return static_cast<int>(datos_->todas.size()); }

// front() is valid because the constructor leaves no list empty.
const ColumnaDeEstado& TableroPorEstado::entrada(TaskWorkflow estado) const { return de(estado).front(); }

const ColumnaDeEstado& TableroPorEstado::base(TaskWorkflow estado) const {
    const auto i = static_cast<std::size_t>(estado.index());
    return datos_->porEstado[i][datos_->base[i]];
}

const ColumnaDeEstado* TableroPorEstado::columna(const QString& id) const {
    const auto it = datos_->indice.constFind(id);
    return it == datos_->indice.constEnd() ? nullptr : &datos_->todas[*it];
}

const ColumnaDeEstado* TableroPorEstado::columna(const std::optional<QString>& id) const {
    return id ? columna(*id) : nullptr;
}

const std::vector<QString>& TableroPorEstado::ordenPlano() const { return datos_->orden; }

TableroPorEstado TableroPorEstado::con(const std::function<void(PorEstado&)>& editar) const {
    PorEstado copia;
    // The edit works on copies and the constructor normalises the result. An edit may therefore
    // empty a list or move a column to another state's list without touching its estado or
    // entrada.
    for (TaskWorkflow e : TaskWorkflow::values()) copia[e] = de(e);
    if (editar) editar(copia);
    return TableroPorEstado(copia);
}

void TableroPorEstado::escribirEnChat(Json& chat) const {
    if (!chat.is_object()) return;
    // Points into the chat's present "labels", so everything needed from it is copied before
    // "labels" is assigned at the end.
    QHash<QString, const Json*> anteriores;
    if (const Json* labels = campo(chat, "labels"); labels && labels->is_array()) {
        for (const Json& l : *labels) {
            if (!l.is_object()) continue;
            const QString id = formaDeTexto(l, "id");
            if (!anteriores.contains(id)) anteriores.insert(id, &l);
        }
    }
    Json nuevas = Json::array();
    int64_t posicion = 0;
    for (const ColumnaDeEstado& c : todas()) {
        // Base columns are not labels; they are saved only as "status:" keys, from which deGrupo
        // builds them anew with baseDe.
        if (c.base) continue;
        const Json* anterior = anteriores.value(c.id, nullptr);
        // Starting from the former map keeps the keys that this board does not know.
        Json label = anterior ? *anterior : Json::object();
        label["id"] = textoComoJson(c.id);
        label["name"] = textoComoJson(c.nombre);
        label["estado"] = textoComoJson(c.estado.name());
        label["position"] = posicion++;
        // A "color" key already in the former label stays as it is; the column's colour only fills
        // a gap.
        if (c.color && !label.contains("color")) label["color"] = textoComoJson(*c.color);
        nuevas.push_back(std::move(label));
    }
    Json orden = Json::array();
    for (const QString& k : ordenPlano()) orden.push_back(textoComoJson(k));
    chat["labels"] = std::move(nuevas);
    chat["boardColumnOrder"] = std::move(orden);
}

bool TableroPorEstado::operator==(const TableroPorEstado& other) const {
    // Everything else in Datos is derived from these lists. Boards that differ only in colours are
    // equal, since column equality ignores them.
    return datos_->porEstado == other.datos_->porEstado;
}

}  // namespace tolvan

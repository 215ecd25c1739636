/*
 * Turns the "labels" and "boardColumnOrder" of a chat map into a board of three states, and writes
 * an edited board back to those two keys. tableroDeGrupo builds a fresh board on each call;
 * callers edit that copy, and nothing lasts until guardarTablero stores it. columnaDe and
 * entradaDe point into the board they are given, so it must outlive the result and its column
 * lists must not change meanwhile. ponerEnColumna touches only the task.
 */
#include "columnas_por_estado.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>
#include <vector>

namespace tolvan::devserver::tablero {

// The position in this array is the state's index throughout: the names below and the column lists
// in tableroDeGrupo use the same one, so the orders must agree.
const char* const kEstados[3] = {"pending", "active", "completed"};
const char* const kNombresDeEstado[3] = {"Pendiente", "Activa", "Realizada"};

namespace {

const std::string kClaveEstado = "status:";
const std::string kClaveEtiqueta = "label:";
const std::string kPrefijoBase = "base:";

// Callers treat -1 in their own way: an order key is skipped, a label falls to 1 (active),
// entradaDe falls to 0 (pending).
int indiceDe(const std::string& estado) {
    for (int i = 0; i < 3; ++i)
        if (estado == kEstados[i]) return i;
    return -1;
}

// A label's state; a label without a known one stands in the active state.
int estadoDeEtiqueta(const Json& label) {
    const auto it = label.find("estado");
    const int i = it != label.end() && it->is_string() ? indiceDe(it->get<std::string>()) : -1;
    return i < 0 ? 1 : i;
}

Json base(int i) {
    return Json{
        {"id", kPrefijoBase + kEstados[i]}, {"nombre", kNombresDeEstado[i]}, {"estado", kEstados[i]}, {"base", true}};
}

Json deEtiqueta(const Json& label, int i) {
    Json c = {{"id", label.value("id", Json())},
              {"nombre", label.value("name", Json(""))},
              {"estado", kEstados[i]},
              {"base", false}};
    if (label.contains("color") && label["color"].is_string()) c["color"] = label["color"];
    return c;
}

// A missing id and one that is not a string both give an empty string; tableroDeGrupo leaves such
// labels off the board.
std::string idDe(const Json& map) {
    const auto it = map.find("id");
    return it != map.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

bool esEstado(const std::optional<std::string>& s) { return s && indiceDe(*s) >= 0; }

Json tableroDeGrupo(const Json& chat) {
    std::vector<const Json*> etiquetas;
    if (const auto it = chat.find("labels"); it != chat.end() && it->is_array())
        for (const auto& l : *it)
            if (l.is_object() && !idDe(l).empty()) etiquetas.push_back(&l);
    // Matters for labels that have no order key. Those without a position count as 0, and the
    // stable sort keeps equal ones in list order.
    std::stable_sort(etiquetas.begin(), etiquetas.end(), [](const Json* a, const Json* b) {
        return a->value("position", 0LL) < b->value("position", 0LL);
    });
    std::vector<Json> columnas[3];
    std::set<std::string> puestas;
    if (const auto orden = chat.find("boardColumnOrder"); orden != chat.end() && orden->is_array()) {
        for (const auto& k : *orden) {
            if (!k.is_string() || puestas.count(k.get<std::string>())) continue;
            const std::string clave = k.get<std::string>();
            if (clave.rfind(kClaveEstado, 0) == 0) {
                const int i = indiceDe(clave.substr(kClaveEstado.size()));
                if (i < 0) continue;
                columnas[i].push_back(base(i));
            } else if (clave.rfind(kClaveEtiqueta, 0) == 0) {
                const auto l = std::find_if(etiquetas.begin(), etiquetas.end(), [&](const Json* e) {
                    return idDe(*e) == clave.substr(kClaveEtiqueta.size());
                });
                if (l == etiquetas.end()) continue;
                // The state comes from the label, not from the keys around it. With the order
                // "status:pending", "label:a" and a label a in "completed", a goes to the
                // completed list.
                columnas[estadoDeEtiqueta(**l)].push_back(deEtiqueta(**l, estadoDeEtiqueta(**l)));
            } else {
                continue;
            }
            puestas.insert(clave);
        }
    }
    // A base column without an order key goes to the front, so each state has at least one column,
    // which entradaDe relies on.
    for (int i = 0; i < 3; ++i)
        if (!puestas.count(kClaveEstado + kEstados[i])) columnas[i].insert(columnas[i].begin(), base(i));
    for (const Json* l : etiquetas) {
        // Also drops a second label with an id already placed.
        if (!puestas.insert(kClaveEtiqueta + idDe(*l)).second) continue;
        columnas[estadoDeEtiqueta(*l)].push_back(deEtiqueta(*l, estadoDeEtiqueta(*l)));
    }
    Json estados = Json::array();
    for (int i = 0; i < 3; ++i) {
        for (std::size_t j = 0; j < columnas[i].size(); ++j) columnas[i][j]["entrada"] = j == 0;
        estados.push_back(Json{{"estado", kEstados[i]}, {"nombre", kNombresDeEstado[i]}, {"columnas", columnas[i]}});
    }
    return Json{{"estados", estados}};
}

void guardarTablero(Json& chat, const Json& tablero) {
    Json anteriores = chat.contains("labels") && chat["labels"].is_array() ? chat["labels"] : Json::array();
    Json labels = Json::array();
    Json orden = Json::array();
    int posicion = 0;
    for (const auto& e : tablero["estados"]) {
        for (const auto& c : e["columnas"]) {
            const std::string id = idDe(c);
            if (c.value("base", false)) {
                orden.push_back(kClaveEstado + c.value("estado", ""));
                continue;
            }
            Json label = Json::object();
            // Starting from the former label keeps the fields that are not set below, such as
            // "color". A new column starts from an empty object.
            for (const auto& l : anteriores)
                if (l.is_object() && idDe(l) == id) label = l;
            label["id"] = id;
            label["name"] = c.value("nombre", "");
            label["estado"] = c.value("estado", "");
            // Runs on across the states: one column in pending and two in active get 0, 1 and 2.
            // Base columns take no number.
            label["position"] = posicion++;
            labels.push_back(label);
            orden.push_back(kClaveEtiqueta + id);
        }
    }
    chat["labels"] = labels;
    chat["boardColumnOrder"] = orden;
}

const Json* columnaDe(const Json& tablero, const std::string& id) {
    for (const auto& e : tablero["estados"])
        for (const auto& c : e["columnas"])
            if (idDe(c) == id) return &c;
    return nullptr;
}

const Json& entradaDe(const Json& tablero, const std::string& estado) {
    // An unknown state gives the pending entry. The board must list its states in the order of
    // kEstados, as tableroDeGrupo does.
    const int i = std::max(indiceDe(estado), 0);
    return tablero["estados"][std::size_t(i)]["columnas"][0];
}

QString normalizarNombre(const QString& nombre) {
    static const QString kConAcento = QStringLiteral("áàäâéèëêíìïîóòöôúùüûñ");
    static const QString kSinAcento = QStringLiteral("aaaaeeeeiiiioooouuuun");
    // Lower case comes first because the table holds only small letters; its two strings pair up
    // by position. " Revisión  FINAL" becomes "revision final".
    QString n = nombre.trimmed().toLower();
    for (QChar& ch : n)
        if (const auto i = kConAcento.indexOf(ch); i >= 0) ch = kSinAcento[i];
    return n.simplified();
}

bool nombreTomado(const Json& tablero, const QString& nombre, const std::string& salvo) {
    const QString buscado = normalizarNombre(nombre);
    for (const auto& e : tablero["estados"])
        for (const auto& c : e["columnas"])
            if (idDe(c) != salvo && normalizarNombre(QString::fromStdString(c.value("nombre", ""))) == buscado)
                return true;
    return false;
}

void ponerEnColumna(Json& task, const Json& columna) {
    const std::string estado = columna.value("estado", "active");
    task["labelId"] = columna.value("base", false) ? Json() : columna["id"];
    // A move within the same state leaves the status alone. Between pending and active, "critical"
    // stays and anything else becomes "active"; entering completed overwrites even "critical".
    if (task.value("workflowState", "") != estado) {
        task["workflowState"] = estado;
        if (estado == "completed")
            task["status"] = "completed";
        else
            task["status"] = task.value("status", "") == "critical" ? "critical" : "active";
    }
}

}  // namespace tolvan::devserver::tablero

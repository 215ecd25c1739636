#pragma once

// A demo workspace (no server: every change stays local) whose only chat is a group with a
// label board: two labels and tasks over the three states, on a manual clock.

#include "core/clock.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"

#include <nlohmann/json.hpp>

#include <memory>

namespace tolvan::test {

// One task map: its id, state, label (empty: none) and position.
inline Json tareaDePrueba(const char* id, const char* estado, const char* etiqueta = "", int posicion = -1,
                          Json extra = Json::object()) {
    Json t = {{"id", id}, {"title", std::string("Tarea ") + id}, {"workflowState", estado}, {"status", "active"}};
    if (std::string(estado) == "completed") t["status"] = "completed";
    t["labelId"] = *etiqueta ? Json(etiqueta) : Json(nullptr);
    if (posicion >= 0) t["position"] = posicion;
    for (auto it = extra.begin(); it != extra.end(); ++it) t[it.key()] = it.value();
    return t;
}

// The group "g" with labels "l1" (Revisión) and "l2" (Bloqueadas) and tasks:
// pending p1 p2; active a1 a2 a3; completed c1 (with label l1); label l1: r1 r2; l2: none.
inline Json grupoDePrueba() {
    Json tareas = Json::array({tareaDePrueba("p1", "pending", "", 0), tareaDePrueba("p2", "pending", "", 1),
                               tareaDePrueba("a1", "active", "", 0), tareaDePrueba("a2", "active", "", 1),
                               tareaDePrueba("a3", "active", "", 2), tareaDePrueba("c1", "completed", "l1", 0),
                               tareaDePrueba("r1", "pending", "l1", 0), tareaDePrueba("r2", "active", "l1", 1)});
    return Json{
        {"id", "g"},
        {"name", "  Equipo de prueba "},
        {"isGroup", true},
        {"members", Json::array({{{"id", "u1"}, {"name", "Ana"}}})},
        {"messages", Json::array()},
        {"milestones", tareas},
        {"labels", Json::array({{{"id", "l1"}, {"name", "Revisión"}, {"color", "#45ACF7"}, {"position", 0}},
                                {{"id", "l2"}, {"name", "Bloqueadas"}, {"color", "#F74553"}, {"position", 1}}})}};
}

struct ControladorDeMuestra {
    ManualClock reloj;
    std::unique_ptr<WorkspaceController> c;

    explicit ControladorDeMuestra(Json grupo = grupoDePrueba()) {
        WorkspaceController::Opciones o;
        o.clock = &reloj;
        o.chatsDeMuestra = JsonList{std::move(grupo)};
        c = std::make_unique<WorkspaceController>(std::move(o));
    }
    ~ControladorDeMuestra() {
        if (c) c->dispose();
    }
};

}  // namespace tolvan::test

/*
 * Builds the attendance map of an event and moves one person between its four lists, taking the
 * counts afresh from the list sizes after each change.
 */
#include "contenido_handlers.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tolvan::devserver {

namespace {

constexpr const char* kListas[] = {"going", "notGoing", "maybe", "pending"};

void contar(Json& attendance) {
    Json counts = Json::object();
    for (const char* key : kListas) counts[key] = attendance[key].size();
    attendance["counts"] = std::move(counts);
}

}  // namespace

Json asistenciaSinRespuestas(const WorkspaceState& state, const std::vector<std::string>& memberIds,
                             const std::string& creatorId) {
    Json attendance = Json::object();
    for (const char* key : kListas) attendance[key] = Json::array();
    for (const auto& id : memberIds) {
        if (id == creatorId) continue;
        // A member the state does not know is still listed, with an empty name.
        const WorkspaceState::User* u = state.user(id);
        attendance["pending"].push_back(
            Json{{"userId", id}, {"name", u ? u->name : std::string()}, {"avatarUrl", nullptr}});
    }
    contar(attendance);
    return attendance;
}

void responderAsistencia(Json& attendance, const Json& persona, const std::optional<std::string>& lista) {
    const Json userId = persona.value("userId", Json());
    for (const char* key : kListas) {
        Json& people = attendance[key];
        // A missing list becomes an empty one here, since get_ref throws on a value that is not an
        // array.
        if (!people.is_array()) people = Json::array();
        // Clearing the person from each list first keeps them in one list at most, even when they
        // repeat an answer.
        std::erase_if(people.get_ref<Json::array_t&>(),
                      [&](const Json& p) { return p.value("userId", Json()) == userId; });
    }
    if (lista) {
        attendance[*lista].push_back(persona);
    } else {
        // A withdrawn answer: back among those who did not answer.
        Json sinHora = persona;
        sinHora.erase("atMs");
        attendance["pending"].push_back(std::move(sinHora));
    }
    contar(attendance);
}

}  // namespace tolvan::devserver

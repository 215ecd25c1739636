/*
 * Supplies a session with its input and its counterpart: a function builds the same JSON task on
 * every call, and a host answers each request with a fixed result, with no storage or network.
 */
#pragma once

// The large task the task benchmarks open (300 subtasks, 50 other attachments, 40 photos,
// 200 activity entries) and a host that stores everything at once.

#include "core/json.h"
#include "features/workspace/presentation/viewmodels/tarea/anfitrion_de_tarea.h"

#include <nlohmann/json.hpp>

#include <string>

namespace tolvan::bench {

// No method awaits anything or keeps its arguments, so each coroutine runs straight to its
// `co_return` and a benchmark's figure holds no host work beyond the coroutine itself.
class AnfitrionQuieto : public AnfitrionDeTarea {
public:
    QCoro::Task<bool> onUpdate(Json) override { co_return true; }
    QCoro::Task<bool> onAddPhoto(QByteArray, QString, QString) override { co_return true; }
    QCoro::Task<bool> onRemovePhoto(Json) override { co_return true; }
    // Unlike the `bool` requests, which report success, this one and the next answer with no
    // value.
    QCoro::Task<std::optional<QString>> onStatusChange(std::optional<QString>) override { co_return std::nullopt; }
    QCoro::Task<std::optional<Json>> responderPregunta(QString, bool) override { co_return std::nullopt; }
    bool puedeIrAlChat() const override { return false; }
    void onIrAlChat() override {}
};

inline Json tareaGrande() {
    Json t = {{"id", "t-grande"},
              {"title", "Revisar la obra completa"},
              {"notes", std::string(2000, 'x')},
              {"dueDate", "5 Mar 2027, 10:00"},
              {"dueAt", 1804240800000},
              {"dueHasTime", true},
              {"assignees", {"Ana", "Beto", "Caro"}}};
    Json lista = Json::array();
    // Multiples of 3 are done (100 of 300) and multiples of 5 go to Ana (60); the rest keep the
    // `assignee` key with a null value.
    for (int i = 0; i < 300; ++i)
        lista.push_back({{"id", "s" + std::to_string(i)},
                         {"title", "Subtarea número " + std::to_string(i)},
                         {"isDone", i % 3 == 0},
                         {"assignee", i % 5 == 0 ? Json("Ana") : Json()}});
    t["checklist"] = std::move(lista);
    Json adjuntos = Json::array();
    for (int i = 0; i < 40; ++i)
        adjuntos.push_back({{"id", "f" + std::to_string(i)},
                            {"type", i % 2 ? "foto" : "captura"},
                            {"mediaUrl", "/uploads/f" + std::to_string(i) + ".jpg"}});
    // The "a" prefix keeps these ids apart from the photos' "f" ones in the shared array; even
    // indexes are audio, so 25 of each type.
    for (int i = 0; i < 50; ++i)
        adjuntos.push_back({{"id", "a" + std::to_string(i)},
                            {"type", i % 2 ? "archivo" : "audio"},
                            {"name", "adjunto_" + std::to_string(i) + ".pdf"},
                            {"mediaUrl", "/uploads/a" + std::to_string(i)},
                            {"size", 1000 + i}});
    t["attachments"] = std::move(adjuntos);
    Json log = Json::array();
    // The 200 entries are identical and carry no id.
    for (int i = 0; i < 200; ++i) log.push_back({{"user", "Ana"}, {"details", "cambió algo"}, {"time", "Ahora"}});
    t["activityLog"] = std::move(log);
    return t;
}

}  // namespace tolvan::bench

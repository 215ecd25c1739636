#pragma once

// A task host that accepts every store at once and goes nowhere, for the ticket's tests and
// look program.

#include "core/json.h"
#include "features/workspace/presentation/viewmodels/tarea/anfitrion_de_tarea.h"

#include <nlohmann/json.hpp>

namespace tolvan::test {

class AnfitrionQuieto : public AnfitrionDeTarea {
public:
    QCoro::Task<bool> onUpdate(Json) override { co_return true; }
    QCoro::Task<bool> onAddPhoto(QByteArray, QString, QString) override { co_return true; }
    QCoro::Task<bool> onRemovePhoto(Json) override { co_return true; }
    QCoro::Task<std::optional<QString>> onStatusChange(std::optional<QString>) override { co_return std::nullopt; }
    QCoro::Task<std::optional<Json>> responderPregunta(QString, bool) override { co_return std::nullopt; }
    bool puedeIrAlChat() const override { return false; }
    void onIrAlChat() override {}
};

}  // namespace tolvan::test

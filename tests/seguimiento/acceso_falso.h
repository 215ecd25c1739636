/*
 * Lets a test drive the follow-up state by hand, one server call at a time. Each coroutine call
 * first writes a line into the shared list of requests, then suspends on the result kept for its
 * kind of call. The test resumes it with responder: an empty optional or false turns into an
 * ApiException, any other value is what the call returns. Task look-ups and the capability flag
 * don't wait; they read public fields the test may change between steps.
 */
#pragma once

// A fake server side of the work follow-up whose every call waits until the test answers it,
// and the entry maps its tasks hold.

#include "core/media/resultado_compartido.h"
#include "core/net/api_exception.h"
#include "features/workspace/presentation/viewmodels/tarea/estado_de_seguimiento.h"

#include <nlohmann/json.hpp>

#include <map>
#include <string>

namespace tolvan::prueba {

// The two moments are left out of the map when empty, not stored as null. The default author is
// "u-otro", not the "u-yo" that miUserId gives, so an entry made with defaults is somebody else's.
inline Json entradaMapa(const std::string& id, std::optional<int64_t> creada, const std::string& texto = "",
                        std::optional<int64_t> editada = std::nullopt, const std::string& kind = "trabajo",
                        const std::string& userId = "u-otro") {
    Json m = {{"id", id}, {"kind", kind}, {"userId", userId}, {"userName", "Ana"}, {"text", texto}};
    if (creada) m["createdAt"] = *creada;
    if (editada) m["editedAt"] = *editada;
    return m;
}

// Built through desdeMapa, so a test's expected entry is read from a map exactly like the ones
// held by the tasks.
inline EntradaDeHistorial entrada(const std::string& id, std::optional<int64_t> creada, const std::string& texto = "",
                                  std::optional<int64_t> editada = std::nullopt) {
    return EntradaDeHistorial::desdeMapa(entradaMapa(id, creada, texto, editada));
}

// Each server call waits until the test answers it; the tasks are maps by id.
class AccesoFalso : public AccesoAlSeguimiento {
public:
    // Hands out a copy of the map as it stands now; an unknown id gives nullopt, not an empty
    // object.
    std::optional<Json> tareaPorId(const QString& id) const override {
        const auto it = tareas.find(id.toStdString());
        if (it == tareas.end()) return std::nullopt;
        return it->second;
    }
    bool capacidad() const override { return conCapacidad; }
    std::optional<QString> miUserId() const override { return QStringLiteral("u-yo"); }
    QCoro::Task<EntradaDeHistorial> registrarTrabajo(QString taskId, std::vector<std::shared_ptr<AdjuntoParaSubir>>,
                                                     std::function<void(double)>, QString texto) override {
        pedidos.push_back(QStringLiteral("registrar ") + taskId + QLatin1Char(' ') + texto);
        auto espera = registro.esperar();
        // An empty answer stands for the server refusing the entry with a 409; the other calls
        // fail with a 500 or with no status.
        const std::optional<EntradaDeHistorial> r = co_await espera;
        if (!r) throw ApiException(409, QStringLiteral("cerrada"));
        co_return *r;
    }
    QCoro::Task<EntradaDeHistorial> editarTrabajo(QString taskId, QString entryId, QString texto) override {
        pedidos.push_back(QStringLiteral("editar ") + taskId + QLatin1Char(' ') + entryId + QLatin1Char(' ') + texto);
        auto espera = edicion.esperar();
        const std::optional<EntradaDeHistorial> r = co_await espera;
        if (!r) throw ApiException(500, QStringLiteral("caído"));
        co_return *r;
    }
    QCoro::Task<void> borrarTrabajo(QString taskId, QString entryId) override {
        pedidos.push_back(QStringLiteral("borrar ") + taskId + QLatin1Char(' ') + entryId);
        auto espera = borrado.esperar();
        const bool bien = co_await espera;
        if (!bien) throw ApiException(500, QStringLiteral("caído"));
    }
    QCoro::Task<PaginaDeHistorial> cargarHistorial(QString taskId, std::optional<int64_t> cursor) override {
        // The first page has no cursor and is noted as "historial A -"; a later one as "historial
        // A 300".
        pedidos.push_back(QStringLiteral("historial ") + taskId + QLatin1Char(' ') +
                          (cursor ? QString::number(*cursor) : QStringLiteral("-")));
        auto espera = pagina.esperar();
        const std::optional<PaginaDeHistorial> r = co_await espera;
        if (!r) throw ApiException(std::nullopt, QStringLiteral("Error de red"));
        co_return *r;
    }

    // Answers the call waiting on `r` and makes a fresh one for the next call.
    template <typename T>
    static void responder(ResultadoCompartido<T>& r, T valor) {
        // The copy shares its state with the waiting call. The field is renewed before completing
        // because completing can resume the caller at once, and a new call made from there must
        // find a fresh result, not the one just answered.
        auto esta = r;
        r = {};
        esta.completar(std::move(valor));
    }

    std::map<std::string, Json> tareas;
    bool conCapacidad = true;
    std::vector<QString> pedidos;
    ResultadoCompartido<std::optional<EntradaDeHistorial>> registro;
    ResultadoCompartido<std::optional<EntradaDeHistorial>> edicion;
    ResultadoCompartido<bool> borrado;
    ResultadoCompartido<std::optional<PaginaDeHistorial>> pagina;
};

}  // namespace tolvan::prueba

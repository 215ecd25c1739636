/*
 * Turns a list of attachments into one posted work-log entry in two passes: the first awaits one
 * upload at a time, the second builds the JSON maps from the resulting URLs. Each URL is written
 * into the caller's shared attachment as soon as its upload ends, so a later failure leaves the
 * finished ones marked and the next call skips them.
 */
#include "features/workspace/presentation/controllers/send/registro_de_trabajo.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace tolvan {

QCoro::Task<EntradaDeHistorial> registrarTrabajo(AccesoAlRegistro* acceso, QString taskId,
                                                 std::vector<std::shared_ptr<AdjuntoParaSubir>> adjuntos,
                                                 std::function<void(double)> progreso, QString texto) {
    if (!acceso) throw std::logic_error("Registrar trabajo necesita el server");
    int64_t total = 0;
    int64_t hecho = 0;
    // Attachments that already have a URL count as done from the start: with 300 of 1000 bytes
    // uploaded earlier, the next file's reports begin at 0.3.
    for (const auto& a : adjuntos) {
        total += a->bytes.size();
        if (a->mediaUrl) hecho += a->bytes.size();
    }
    auto avisar = [&progreso, total](double valor) {
        if (progreso && total > 0) progreso(valor);
    };
    for (const auto& a : adjuntos) {
        if (a->mediaUrl) continue;
        const int64_t largo = a->bytes.size();
        // Fixed per file, so the fraction is added to the bytes finished before it.
        const int64_t antes = hecho;
        std::function<void(double)> alAvanzar = [&avisar, antes, largo, total](double f) {
            if (total > 0)
                avisar((static_cast<double>(antes) + static_cast<double>(largo) * f) / static_cast<double>(total));
        };
        auto subida = acceso->subirBytes(a->bytes, a->nombre, std::move(alAvanzar));
        const QString url = co_await std::move(subida);
        a->mediaUrl = url;
        hecho += largo;
        if (total > 0) avisar(static_cast<double>(hecho) / static_cast<double>(total));
    }
    std::vector<Json> mapas;
    for (const auto& a : adjuntos)
        mapas.push_back(Json{{"mediaUrl", a->mediaUrl->toStdString()},
                             {"name", a->nombre.toStdString()},
                             {"type", a->tipo.toStdString()},
                             {"size", a->bytes.size()}});
    auto alta = acceso->registrarTrabajo(taskId, std::move(mapas), texto);
    const Json respuesta = co_await std::move(alta);
    co_return EntradaDeHistorial::desdeMapa(respuesta);
}

}  // namespace tolvan

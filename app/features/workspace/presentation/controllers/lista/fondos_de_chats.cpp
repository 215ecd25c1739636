#include "features/workspace/presentation/controllers/lista/fondos_de_chats.h"

#include "features/workspace/presentation/controllers/lista/reglas_de_la_lista.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace tolvan {

std::optional<Json> FondosDeChats::fondoPara(const QString& chatId) const {
    return tolvan::fondoPara(anfitrion_.fondos(), chatId);
}

QString FondosDeChats::tipo() const { return tipoDeFondo(anfitrion_.fondos()); }

void FondosDeChats::poner(const QString& chatId, bool paraTodos, std::optional<Json> fondo) {
    const QString clave = paraTodos ? QStringLiteral("*") : chatId;
    std::map<QString, Json> fondos = anfitrion_.fondos();
    std::vector<QString> descartados;
    if (paraTodos) {
        // The default replaces every per-chat choice.
        for (const auto& [k, v] : fondos)
            if (k != clave) descartados.push_back(k);
        for (const auto& k : descartados) fondos.erase(k);
    }
    if (fondo)
        fondos[clave] = *fondo;
    else
        fondos.erase(clave);
    anfitrion_.ponerFondos(std::move(fondos));
    anfitrion_.notificar();
    anfitrion_.guardarFondo(clave, std::move(fondo));
    for (const auto& k : descartados) anfitrion_.guardarFondo(k, std::nullopt);
}

}  // namespace tolvan

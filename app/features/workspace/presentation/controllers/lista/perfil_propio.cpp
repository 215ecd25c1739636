#include "features/workspace/presentation/controllers/lista/perfil_propio.h"

#include "core/lectura_de_mapas.h"
#include "features/workspace/domain/models/text_helpers.h"

#include <nlohmann/json.hpp>

namespace tolvan {

PerfilPropio conUsuario(PerfilPropio perfil, const Json& usuario) {
    const auto nombre = textoDe(usuario, "name");
    const auto usuarioDe = textoDe(usuario, "username");
    if (nombre)
        perfil.nombre = *nombre;
    else if (usuarioDe)
        perfil.nombre = *usuarioDe;
    perfil.telefono = textoDe(usuario, "phone").value_or(QString());
    if (usuarioDe) perfil.usuario = *usuarioDe;
    perfil.avatarUrl = textoDe(usuario, "avatarUrl");
    const auto letra = textoDe(usuario, "avatarChar");
    perfil.inicial = letra && !letra->isEmpty() ? *letra : primerCaracter(perfil.nombre).toUpper();
    return perfil;
}

std::optional<QString> direccionDeFoto(const std::optional<QString>& avatarUrl, const QString& base) {
    if (!avatarUrl || avatarUrl->isEmpty()) return std::nullopt;
    if (avatarUrl->startsWith(QLatin1String("http"))) return *avatarUrl;
    return base + *avatarUrl;
}

}  // namespace tolvan

#include "features/workspace/presentation/controllers/lista/reglas_de_la_lista.h"

#include "core/lectura_de_mapas.h"
#include "core/net/api_exception.h"
#include "features/workspace/presentation/controllers/entero_de_numero.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tolvan {

int64_t marcaDeNuevoFijado(int64_t ahora, const JsonList& chats) {
    std::optional<int64_t> mayor;
    for (const auto& chat : chats)
        if (const auto t = enteroDeNumero(campo(chat, "pinnedAt")); t && (!mayor || *t > *mayor)) mayor = t;
    if (mayor && *mayor >= ahora) return *mayor + 1;
    return ahora;
}

QString nombreDeFiltro(const QString& clave, const JsonList& filtros) {
    if (clave == QLatin1String("no_leidos")) return QStringLiteral("No leídos");
    if (clave == QLatin1String("grupos")) return QStringLiteral("Grupos");
    const QString id = clave.startsWith(QLatin1String("filtro:")) ? clave.mid(7) : clave;
    for (const auto& f : filtros)
        if (textoDe(f, "id") == id) return textoDe(f, "name").value_or(QString());
    return {};
}

QStringList ordenSinBorrados(const QStringList& orden, const QStringList& borrar) {
    QStringList r;
    for (const auto& clave : orden) {
        const QString id = clave.startsWith(QLatin1String("filtro:")) ? clave.mid(7) : clave;
        if (!borrar.contains(id)) r << clave;
    }
    return r;
}

QString idDeContacto(const Json& contacto) {
    const QString id = textoDe(contacto, "id").value_or(QString());
    if (!id.isEmpty()) return id;
    return textoDe(contacto, "name").value_or(QString());
}

std::optional<Json> fondoPara(const std::map<QString, Json>& fondos, const QString& chatId) {
    if (const auto it = fondos.find(chatId); it != fondos.end()) return it->second;
    if (const auto it = fondos.find(QStringLiteral("*")); it != fondos.end()) return it->second;
    return std::nullopt;
}

QString tipoDeFondo(const std::map<QString, Json>& fondos) {
    const auto it = fondos.find(QStringLiteral("*"));
    if (it == fondos.end()) return QStringLiteral("predeterminado");
    if (textoDe(it->second, "type") == QLatin1String("color"))
        return textoDe(it->second, "value").value_or(QStringLiteral("predeterminado"));
    return QStringLiteral("personalizado");
}

QString textoDeFalloDelServidor(const std::exception_ptr& error, const QString& propio) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const ApiException& e) {
        if (!e.message.trimmed().isEmpty()) return e.message;
    } catch (...) {}
    return propio;
}

}  // namespace tolvan

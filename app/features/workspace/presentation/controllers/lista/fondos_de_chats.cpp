#include "features/workspace/presentation/controllers/lista/fondos_de_chats.h"

#include "features/workspace/data/acceso_al_servidor.h"
#include "features/workspace/presentation/controllers/lista/elegidor_de_imagenes.h"
#include "features/workspace/presentation/controllers/lista/reglas_de_la_lista.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace tolvan {

FondosDeChats::FondosDeChats(ContextoDeLaSesion& contexto, Anfitrion& anfitrion)
    : contexto_(contexto), anfitrion_(anfitrion) {}

FondosDeChats::~FondosDeChats() = default;

void FondosDeChats::tomar(std::map<QString, Json> guardados) { fondos_ = std::move(guardados); }

std::optional<Json> FondosDeChats::fondoPara(const QString& chatId) const { return tolvan::fondoPara(fondos_, chatId); }

QString FondosDeChats::tipo() const { return tipoDeFondo(fondos_); }

void FondosDeChats::poner(const QString& chatId, bool paraTodos, std::optional<Json> fondo) {
    const QString clave = paraTodos ? QStringLiteral("*") : chatId;
    std::vector<QString> descartados;
    if (paraTodos) {
        // The default replaces every per-chat choice.
        for (const auto& [k, v] : fondos_)
            if (k != clave) descartados.push_back(k);
        for (const auto& k : descartados) fondos_.erase(k);
    }
    if (fondo)
        fondos_[clave] = *fondo;
    else
        fondos_.erase(clave);
    contexto_.notificar();
    anfitrion_.guardarFondo(clave, std::move(fondo));
    for (const auto& k : descartados) anfitrion_.guardarFondo(k, std::nullopt);
}

QCoro::Task<std::optional<QString>> FondosDeChats::elegirImagen(QString chatId, bool paraTodos) {
    auto servidor = contexto_.servidorParaCambios();
    ElegidorDeImagenes* elegidor = anfitrion_.elegidor();
    if (!servidor || !elegidor) co_return std::nullopt;
    const auto vida = contexto_.vida();
    auto eleccion = elegidor->elegirImagen(ElegidorDeImagenes::Origen::galeria, 1440, std::nullopt, 85);
    auto imagen = co_await eleccion;
    if (!imagen || vida.expired() || contexto_.descartado()) co_return std::nullopt;
    QString url;
    try {
        auto subida = servidor->subirBytes(imagen->bytes, imagen->nombre, {}, nullptr);
        url = co_await subida;
    } catch (...) {
        co_return textoDeFalloDelServidor(std::current_exception(), QStringLiteral("No se pudo subir el fondo"));
    }
    if (vida.expired() || contexto_.descartado()) co_return std::nullopt;
    // The wallpaper keeps the absolute address.
    if (!url.startsWith(QLatin1String("http"))) url = anfitrion_.baseDelServidor() + url;
    poner(chatId, paraTodos, Json{{"type", "image"}, {"value", url.toStdString()}});
    co_return std::nullopt;
}

}  // namespace tolvan

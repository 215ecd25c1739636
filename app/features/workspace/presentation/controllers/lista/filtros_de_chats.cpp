#include "features/workspace/presentation/controllers/lista/filtros_de_chats.h"

#include "core/lectura_de_mapas.h"
#include "features/workspace/presentation/controllers/acceso_al_servidor.h"
#include "features/workspace/presentation/controllers/lista/reglas_de_la_lista.h"

#include <nlohmann/json.hpp>

namespace tolvan {

namespace {

const QString kNoSeGuardo = QStringLiteral("No se pudo guardar el filtro. Revisá la conexión.");

Json comoLista(const QStringList& ids) {
    Json lista = Json::array();
    for (const auto& id : ids) lista.push_back(id.toStdString());
    return lista;
}

const QString kFiltroPropio = QStringLiteral("filtro:");

}  // namespace

JsonList FiltrosDeChats::sin(const QString& id) const {
    JsonList r;
    for (const auto& f : anfitrion_.filtros())
        if (textoDe(f, "id") != id) r.push_back(f);
    return r;
}

QCoro::Task<std::optional<QString>> FiltrosDeChats::crear(QString nombre, QStringList miembros) {
    nombre = nombre.trimmed();
    Json filtro;
    if (auto servidor = anfitrion_.servidorParaCambios()) {
        const auto vida = anfitrion_.vida();
        try {
            auto pedido = servidor->createChatFilter(nombre, miembros);
            filtro = co_await pedido;
        } catch (...) {
            if (!vivo(vida)) co_return std::nullopt;
            co_return textoDeFalloDelServidor(std::current_exception(), kNoSeGuardo);
        }
        if (!vivo(vida)) co_return std::nullopt;
    } else {
        filtro = Json{{"id", "local-" + std::to_string(anfitrion_.ahoraEnMicrosegundos())},
                      {"name", nombre.toStdString()},
                      {"memberIds", comoLista(miembros)}};
    }
    const QString id = textoDe(filtro, "id").value_or(QString());
    JsonList filtros = sin(id);
    filtros.push_back(std::move(filtro));
    anfitrion_.ponerFiltros(std::move(filtros));
    anfitrion_.ponerFiltroActivo(kFiltroPropio + id);
    anfitrion_.notificar();
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> FiltrosDeChats::editar(QString id, QString nombre, QStringList miembros) {
    nombre = nombre.trimmed();
    Json filtro;
    if (auto servidor = anfitrion_.servidorParaCambios()) {
        const auto vida = anfitrion_.vida();
        try {
            auto pedido = servidor->updateChatFilter(id, nombre, miembros);
            filtro = co_await pedido;
        } catch (...) {
            if (!vivo(vida)) co_return std::nullopt;
            co_return textoDeFalloDelServidor(std::current_exception(), kNoSeGuardo);
        }
        if (!vivo(vida)) co_return std::nullopt;
    } else {
        filtro = Json{{"id", id.toStdString()}, {"name", nombre.toStdString()}, {"memberIds", comoLista(miembros)}};
    }
    JsonList filtros = anfitrion_.filtros();
    bool reemplazado = false;
    for (auto& f : filtros) {
        if (textoDe(f, "id") != id) continue;
        f = filtro;
        reemplazado = true;
        break;
    }
    if (!reemplazado) filtros.push_back(std::move(filtro));
    anfitrion_.ponerFiltros(std::move(filtros));
    anfitrion_.notificar();
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> FiltrosDeChats::borrar(QString id) {
    if (auto servidor = anfitrion_.servidorParaCambios()) {
        const auto vida = anfitrion_.vida();
        try {
            auto pedido = servidor->deleteChatFilter(id);
            co_await pedido;
        } catch (...) {
            if (!vivo(vida)) co_return std::nullopt;
            co_return textoDeFalloDelServidor(std::current_exception(),
                                              QStringLiteral("No se pudo borrar el filtro. Revisá la conexión."));
        }
        if (!vivo(vida)) co_return std::nullopt;
    }
    anfitrion_.ponerFiltros(sin(id));
    if (anfitrion_.filtroActivo() == kFiltroPropio + id) anfitrion_.ponerFiltroActivo(QStringLiteral("todos"));
    anfitrion_.notificar();
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> FiltrosDeChats::guardarBarra(QStringList orden, QStringList borrar) {
    auto servidor = anfitrion_.servidorParaCambios();
    const auto vida = anfitrion_.vida();
    try {
        for (const auto& id : borrar) {
            if (servidor) {
                auto pedido = servidor->deleteChatFilter(id);
                co_await pedido;
                if (!vivo(vida)) co_return std::nullopt;
            }
            anfitrion_.ponerFiltros(sin(id));
            // The active filter falls back to all chats as soon as its filter is gone.
            if (anfitrion_.filtroActivo() == kFiltroPropio + id) anfitrion_.ponerFiltroActivo(QStringLiteral("todos"));
        }
        const QStringList nuevo = ordenSinBorrados(orden, borrar);
        if (servidor) {
            auto pedido = servidor->saveChatFilterOrder(nuevo);
            co_await pedido;
            if (!vivo(vida)) co_return std::nullopt;
        }
        anfitrion_.ponerOrdenDeLaBarra(nuevo);
        const QString activo = anfitrion_.filtroActivo();
        if (activo != QLatin1String("todos") && !anfitrion_.clavesDeLaBarra().contains(activo))
            anfitrion_.ponerFiltroActivo(QStringLiteral("todos"));
        anfitrion_.notificar();
        co_return std::nullopt;
    } catch (...) {
        if (!vivo(vida)) co_return std::nullopt;
        const auto fallo = std::current_exception();
        anfitrion_.notificar();
        co_return textoDeFalloDelServidor(fallo,
                                          QStringLiteral("No se pudieron guardar los filtros. Revisá la conexión."));
    }
}

}  // namespace tolvan

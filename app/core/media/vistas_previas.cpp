/*
 * Fetches link previews through an installed fetcher and shares each answer among those who ask
 * for the same address. A call to de joins the entry in pedidas or creates it and starts pedirUna,
 * which parses the answer, stores it in listas and completes the shared result. lista and yaSabe
 * only read what has been answered and start nothing. The state sits in one static Memoria without
 * a lock, so calls must come from one thread.
 */
#include "core/media/vistas_previas.h"

#include "core/media/resultado_compartido.h"
#include "core/net/api_client.h"
#include "core/net/api_config.h"

#include <QTimer>
#include <QUrl>
#include <nlohmann/json.hpp>

#include <list>
#include <map>
#include <stdexcept>

namespace tolvan {
namespace {

// Missing, null and blank values all become none; a value that is not a string is kept as its JSON
// text, so 12 gives "12".
std::optional<QString> texto(const Json& mapa, const char* clave) {
    const auto it = mapa.find(clave);
    if (it == mapa.end() || it->is_null()) return std::nullopt;
    QString valor =
        it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString::fromStdString(it->dump());
    valor = valor.trimmed();
    if (valor.isEmpty()) return std::nullopt;
    return valor;
}

QString textoPlano(const Json& mapa, const char* clave) {
    const auto it = mapa.find(clave);
    if (it == mapa.end() || it->is_null()) return {};
    return it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString::fromStdString(it->dump());
}

using Respuesta = std::optional<VistaPrevia>;

struct Memoria {
    // Holds both running and answered requests; only answered ones count towards kMaximo.
    std::map<QString, ResultadoCompartido<Respuesta>> pedidas;
    std::list<QString> orden;  // answered addresses, oldest first
    // An empty value means answered without a preview, which differs from having no entry.
    std::map<QString, Respuesta> listas;
};

Memoria& memoria() {
    static Memoria m;
    return m;
}

QCoro::Task<void> pedirUna(QString url, ResultadoCompartido<Respuesta> resultado) {
    Respuesta vista;
    bool fallo = false;
    try {
        auto pedido = VistasPrevias::pedir()(url);
        const std::optional<Json> mapa = co_await std::move(pedido);
        // No object leaves the preview empty but is not a failure, so that answer is remembered.
        // An exception from desdeMapa does count as a failure.
        if (mapa && mapa->is_object()) vista = VistaPrevia::desdeMapa(*mapa);
    } catch (const std::exception&) {
        fallo = true;
    }
    auto& m = memoria();
    if (fallo) {
        resultado.completar(std::nullopt);
        // Forgotten after the callers have their answer, so that the next card asks again.
        QTimer::singleShot(0, [url] { memoria().pedidas.erase(url); });
        co_return;
    }
    // Makes room before adding: with 300 answers held, the oldest goes and the new one makes 300
    // again. Age counts from the answer; reading an entry does not renew it. Running requests are
    // not in orden, so they are not dropped here.
    while (m.listas.size() >= VistasPrevias::kMaximo && !m.orden.empty()) {
        const QString vieja = m.orden.front();
        m.orden.pop_front();
        m.listas.erase(vieja);
        m.pedidas.erase(vieja);
    }
    m.orden.push_back(url);
    m.listas[url] = vista;
    // Completed after storing, so that a caller woken by it already finds the answer through lista
    // and yaSabe.
    resultado.completar(vista);
}

}  // namespace

VistaPrevia VistaPrevia::desdeMapa(const Json& mapa) {
    VistaPrevia v;
    v.url = textoPlano(mapa, "url");
    v.dominio = textoPlano(mapa, "dominio");
    v.titulo = texto(mapa, "titulo");
    v.descripcion = texto(mapa, "descripcion");
    v.imagen = texto(mapa, "imagen");
    const auto proporcion = mapa.find("proporcion");
    if (proporcion != mapa.end() && !proporcion->is_null()) {
        if (!proporcion->is_number()) throw std::invalid_argument("proporcion no es un número");
        v.proporcion = proporcion->get<double>();
    }
    return v;
}

std::optional<QString> VistaPrevia::urlDeImagen() const {
    if (!imagen) return std::nullopt;
    // The query is added after making the path absolute, so that it keeps its encoding.
    const auto proxy = ApiConfig::mediaUrl(QStringLiteral("/uploads/_vista-previa"));
    if (!proxy) return std::nullopt;
    // Encoding the whole address keeps its own "?" and "&" inside the one parameter: "a?b=1&c=2"
    // becomes "a%3Fb%3D1%26c%3D2".
    return *proxy + QStringLiteral("?url=") + QString::fromLatin1(QUrl::toPercentEncoding(*imagen));
}

VistasPrevias::Pedir& VistasPrevias::pedir() {
    static Pedir f;
    return f;
}

bool VistasPrevias::hayPedido() { return static_cast<bool>(pedir()); }

VistasPrevias::Pedir VistasPrevias::pedidoPorApi(ApiClient& api) {
    // The client is held by reference and must outlive the fetcher. The capture lives in the
    // function object, not in the coroutine, so it is used only before the wait.
    return [&api](QString url) -> QCoro::Task<std::optional<Json>> {
        auto pedido = api.get(QStringLiteral("/api/link-preview"), QueryParams{{QStringLiteral("url"), url}});
        Json respuesta = co_await std::move(pedido);
        if (!respuesta.is_object()) co_return std::nullopt;
        co_return respuesta;
    };
}

QCoro::Task<std::optional<VistaPrevia>> VistasPrevias::de(QString url) {
    if (!pedir()) co_return std::nullopt;
    auto& m = memoria();
    auto it = m.pedidas.find(url);
    if (it == m.pedidas.end()) {
        ResultadoCompartido<Respuesta> resultado;
        // Entered before the request starts, so that a second caller waits on it instead of asking
        // again.
        it = m.pedidas.emplace(url, resultado).first;
        pedirUna(url, resultado);
    }
    // The iterator is not used after this point, because the entry may be erased during the wait.
    auto espera = it->second.esperar();
    Respuesta vista = co_await espera;
    co_return vista;
}

// None means either not answered yet or answered without a preview; yaSabe tells them apart.
std::optional<VistaPrevia> VistasPrevias::lista(const QString& url) {
    const auto it = memoria().listas.find(url);
    return it == memoria().listas.end() ? std::nullopt : it->second;
}

bool VistasPrevias::yaSabe(const QString& url) { return memoria().listas.count(url) > 0; }

void VistasPrevias::olvidar() { memoria() = Memoria{}; }

}  // namespace tolvan

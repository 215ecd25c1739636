#include "features/workspace/presentation/controllers/lista/filtros_de_chats.h"

#include "core/lectura_de_mapas.h"
#include "features/workspace/data/acceso_al_servidor.h"
#include "features/workspace/presentation/controllers/lista/reglas_de_la_lista.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iterator>

namespace tolvan {

namespace {

const QString kNoSeGuardo = QStringLiteral("No se pudo guardar el filtro. Revisá la conexión.");

Json comoLista(const QStringList& ids) {
    Json lista = Json::array();
    for (const auto& id : ids) lista.push_back(id.toStdString());
    return lista;
}

const QString kFiltroPropio = QStringLiteral("filtro:");

QString textoDelIdDeFiltro(const Json* v) {
    if (!v) return {};
    if (v->is_string()) return QString::fromStdString(v->get<std::string>());
    if (v->is_null()) return {};
    // An id that is not a string is written out as JSON, so the number 7 gives the key "filtro:7".
    return QString::fromStdString(v->dump());
}

// The bar's fixed filters, in their default order ("todos" always comes first, outside it).
constexpr const char* kFiltrosFijos[] = {"no_leidos", "grupos"};

bool esClaveFija(const QString& clave) {
    return std::any_of(std::begin(kFiltrosFijos), std::end(kFiltrosFijos),
                       [&](const char* f) { return clave == QLatin1String(f); });
}

}  // namespace

FiltrosDeChats::FiltrosDeChats(ContextoDeLaSesion& contexto, Anfitrion& anfitrion)
    : contexto_(contexto), anfitrion_(anfitrion) {}

FiltrosDeChats::~FiltrosDeChats() = default;

JsonList FiltrosDeChats::sin(const QString& id) const {
    JsonList r;
    for (const auto& f : filtros_)
        if (textoDe(f, "id") != id) r.push_back(f);
    return r;
}

QStringList FiltrosDeChats::clavesDeLaBarra() const {
    QStringList propias;
    for (const auto& f : filtros_) propias << kFiltroPropio + textoDelIdDeFiltro(campo(f, "id"));
    QStringList r;
    if (!orden_) {
        for (const char* f : kFiltrosFijos) r << QString::fromLatin1(f);
        r << propias;
        return r;
    }
    // Keys of filters that no longer exist are skipped, and repeats are dropped. With own filters
    // x and y, a saved order of grupos, filtro:x, grupos gives grupos, filtro:x, filtro:y;
    // no_leidos stays out because a fixed filter missing from a saved order is not added back.
    for (const auto& k : *orden_)
        if ((esClaveFija(k) || propias.contains(k)) && !r.contains(k)) r << k;
    for (const auto& k : propias)
        if (!r.contains(k)) r << k;
    return r;
}

const Json* FiltrosDeChats::filtroPropioActivo() const {
    if (!activo_.startsWith(kFiltroPropio)) return nullptr;
    // Cuts off the seven characters of the prefix: "filtro:abc" leaves "abc".
    const std::string id = activo_.mid(kFiltroPropio.size()).toStdString();
    for (const auto& f : filtros_) {
        const Json* fid = campo(f, "id");
        // The pointer leads into filtros_ and must not be kept once the list is changed.
        if (fid && fid->is_string() && fid->get_ref<const std::string&>() == id) return &f;
    }
    return nullptr;
}

void FiltrosDeChats::volverATodosSiNoEsta() {
    if (activo_ != QLatin1String("todos") && !clavesDeLaBarra().contains(activo_)) activo_ = QStringLiteral("todos");
}

void FiltrosDeChats::tomarFiltros(JsonList filtros) { filtros_ = std::move(filtros); }

QCoro::Task<std::optional<QString>> FiltrosDeChats::crear(QString nombre, QStringList miembros) {
    nombre = nombre.trimmed();
    Json filtro;
    if (auto servidor = contexto_.servidorParaCambios()) {
        const auto vida = contexto_.vida();
        try {
            auto pedido = servidor->createChatFilter(nombre, miembros);
            filtro = co_await pedido;
        } catch (...) {
            // Nothing is also the answer for success, so after the session has ended the failure
            // goes unreported and no member is changed.
            if (!vivo(vida)) co_return std::nullopt;
            co_return textoDeFalloDelServidor(std::current_exception(), kNoSeGuardo);
        }
        if (!vivo(vida)) co_return std::nullopt;
    } else {
        // Without a server the id is made here from the clock: 1500 microseconds gives
        // "local-1500".
        filtro = Json{{"id", "local-" + std::to_string(anfitrion_.ahoraEnMicrosegundos())},
                      {"name", nombre.toStdString()},
                      {"memberIds", comoLista(miembros)}};
    }
    const QString id = textoDe(filtro, "id").value_or(QString());
    // Removing the id before appending keeps it unique: a filter already held under it is replaced
    // and moves to the end.
    JsonList filtros = sin(id);
    filtros.push_back(std::move(filtro));
    filtros_ = std::move(filtros);
    activo_ = kFiltroPropio + id;
    contexto_.notificar();
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> FiltrosDeChats::editar(QString id, QString nombre, QStringList miembros) {
    nombre = nombre.trimmed();
    Json filtro;
    if (auto servidor = contexto_.servidorParaCambios()) {
        const auto vida = contexto_.vida();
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
    bool reemplazado = false;
    for (auto& f : filtros_) {
        if (textoDe(f, "id") != id) continue;
        // Replaced in place, so the filter keeps its position in the list, unlike in crear.
        f = filtro;
        reemplazado = true;
        break;
    }
    // A filter accepted by the server but not held here, perhaps because the list was replaced
    // during the wait, is added.
    if (!reemplazado) filtros_.push_back(std::move(filtro));
    contexto_.notificar();
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> FiltrosDeChats::borrar(QString id) {
    if (auto servidor = contexto_.servidorParaCambios()) {
        const auto vida = contexto_.vida();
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
    filtros_ = sin(id);
    if (activo_ == kFiltroPropio + id) activo_ = QStringLiteral("todos");
    contexto_.notificar();
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> FiltrosDeChats::guardarBarra(QStringList orden, QStringList borrar) {
    auto servidor = contexto_.servidorParaCambios();
    const auto vida = contexto_.vida();
    try {
        for (const auto& id : borrar) {
            if (servidor) {
                auto pedido = servidor->deleteChatFilter(id);
                co_await pedido;
                if (!vivo(vida)) co_return std::nullopt;
            }
            // Each filter goes locally as soon as its own deletion succeeds. If the second of
            // three fails, the first stays removed, the other two remain and orden_ keeps its old
            // value.
            filtros_ = sin(id);
            // The active filter falls back to all chats as soon as its filter is gone.
            if (activo_ == kFiltroPropio + id) activo_ = QStringLiteral("todos");
        }
        const QStringList nuevo = ordenSinBorrados(orden, borrar);
        if (servidor) {
            auto pedido = servidor->saveChatFilterOrder(nuevo);
            co_await pedido;
            if (!vivo(vida)) co_return std::nullopt;
        }
        orden_ = nuevo;
        volverATodosSiNoEsta();
        contexto_.notificar();
        co_return std::nullopt;
    } catch (...) {
        if (!vivo(vida)) co_return std::nullopt;
        const auto fallo = std::current_exception();
        // Deletions done before the failure have already changed filtros_, so listeners are told
        // even though the save failed.
        contexto_.notificar();
        co_return textoDeFalloDelServidor(fallo,
                                          QStringLiteral("No se pudieron guardar los filtros. Revisá la conexión."));
    }
}

}  // namespace tolvan

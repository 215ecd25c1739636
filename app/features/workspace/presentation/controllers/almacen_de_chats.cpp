#include "features/workspace/presentation/controllers/almacen_de_chats.h"

#include "core/lectura_de_mapas.h"
#include "features/workspace/presentation/controllers/cronologia_del_chat.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <algorithm>

namespace tolvan {

namespace {

const std::string* idDe(const Json& chat) {
    const Json* id = campo(chat, "id");
    return id && id->is_string() ? &id->get_ref<const std::string&>() : nullptr;
}

std::optional<int64_t> enteroDe(const Json* v) {
    if (!v) return std::nullopt;
    if (v->is_number_integer()) return v->get<int64_t>();
    if (v->is_number_float()) return static_cast<int64_t>(v->get<double>());
    if (v->is_string()) {
        bool ok = false;
        const qint64 n = QString::fromStdString(v->get<std::string>()).trimmed().toLongLong(&ok);
        if (ok) return n;
    }
    return std::nullopt;
}

// Takes the chat's "messages" list out of its map.
std::unique_ptr<CronologiaDelChat> sacarMensajes(Json& chat) {
    auto cronologia = std::make_unique<CronologiaDelChat>();
    if (!chat.is_object()) return cronologia;
    const auto it = chat.find("messages");
    if (it == chat.end()) return cronologia;
    if (it->is_array()) cronologia->reemplazarTodo(std::move(*it));
    chat.erase(it);
    return cronologia;
}

}  // namespace

AlmacenDeChats::AlmacenDeChats() = default;

AlmacenDeChats::~AlmacenDeChats() = default;

int64_t AlmacenDeChats::claveDeOrden(const Json& chat) {
    if (const auto t = enteroDe(campo(chat, "lastMessageAtMs"))) return *t;
    if (const auto t = enteroDe(campo(chat, "createdAtMs"))) return *t;
    return 0;
}

// ---- Lookups ----

std::optional<size_t> AlmacenDeChats::posicionDe(std::string_view id) const {
    const auto it = posiciones_.find(id);
    if (it == posiciones_.end()) return std::nullopt;
    return it->second;
}

Json* AlmacenDeChats::chat(std::string_view id) {
    const auto p = posicionDe(id);
    return p ? &chats_[*p] : nullptr;
}

const Json* AlmacenDeChats::chat(std::string_view id) const {
    const auto p = posicionDe(id);
    return p ? &chats_[*p] : nullptr;
}

CronologiaDelChat* AlmacenDeChats::mensajes(std::string_view id) {
    const auto p = posicionDe(id);
    return p ? cronologias_[*p].get() : nullptr;
}

const CronologiaDelChat* AlmacenDeChats::mensajes(std::string_view id) const {
    const auto p = posicionDe(id);
    return p ? cronologias_[*p].get() : nullptr;
}

// ---- Index ----

void AlmacenDeChats::indexarTodo() {
    posiciones_.clear();
    repetidos_ = false;
    for (size_t i = 0; i < chats_.size(); ++i)
        if (const std::string* id = idDe(chats_[i]))
            if (!posiciones_.emplace(*id, i).second) repetidos_ = true;
}

void AlmacenDeChats::indexarTramo(size_t desde, size_t hasta) {
    if (repetidos_) {
        indexarTodo();
        return;
    }
    for (size_t i = desde; i < hasta && i < chats_.size(); ++i)
        if (const std::string* id = idDe(chats_[i])) posiciones_.insert_or_assign(*id, i);
}

// ---- Changes ----

void AlmacenDeChats::agregar(Json chat) {
    auto cronologia = sacarMensajes(chat);
    // Still in order when it is not newer than the last one.
    if (ordenado_ && !chats_.empty() && claveDeOrden(chat) > claveDeOrden(chats_.back())) ordenado_ = false;
    chats_.push_back(std::move(chat));
    cronologias_.push_back(std::move(cronologia));
    if (const std::string* id = idDe(chats_.back()))
        if (!posiciones_.emplace(*id, chats_.size() - 1).second) repetidos_ = true;
}

void AlmacenDeChats::reemplazarTodos(JsonList nuevos, bool conservarCargados) {
    std::vector<std::unique_ptr<CronologiaDelChat>> cronologias;
    cronologias.reserve(nuevos.size());
    for (auto& chat : nuevos) {
        auto propia = sacarMensajes(chat);
        const std::string* id = idDe(chat);
        const auto previa = id && conservarCargados ? posicionDe(*id) : std::nullopt;
        if (previa && cronologias_[*previa] && !cronologias_[*previa]->empty())
            cronologias.push_back(std::move(cronologias_[*previa]));
        else
            cronologias.push_back(std::move(propia));
    }
    chats_ = std::move(nuevos);
    cronologias_ = std::move(cronologias);
    indexarTodo();
    ordenado_ = enOrden();
}

bool AlmacenDeChats::quitar(std::string_view id) {
    bool quitado = false;
    size_t primero = chats_.size();
    for (size_t i = chats_.size(); i-- > 0;) {
        const std::string* propio = idDe(chats_[i]);
        if (!propio || *propio != id) continue;
        chats_.erase(chats_.begin() + static_cast<std::ptrdiff_t>(i));
        cronologias_.erase(cronologias_.begin() + static_cast<std::ptrdiff_t>(i));
        primero = i;
        quitado = true;
    }
    if (!quitado) return false;
    posiciones_.erase(posiciones_.find(id));
    if (repetidos_)
        indexarTodo();
    else
        indexarTramo(primero, chats_.size());
    return true;
}

// ---- Order ----

bool AlmacenDeChats::enOrden() const {
    for (size_t i = 1; i < chats_.size(); ++i)
        if (claveDeOrden(chats_[i - 1]) < claveDeOrden(chats_[i])) return false;
    return true;
}

void AlmacenDeChats::ordenar() {
    // Each key is read once, then the chats move once.
    const size_t n = chats_.size();
    std::vector<std::pair<int64_t, size_t>> claves;
    claves.reserve(n);
    for (size_t i = 0; i < n; ++i) claves.emplace_back(claveDeOrden(chats_[i]), i);
    const auto desc = [](const auto& a, const auto& b) { return a.first > b.first; };
    ordenado_ = true;
    if (std::is_sorted(claves.begin(), claves.end(), desc)) return;
    std::stable_sort(claves.begin(), claves.end(), desc);
    JsonList chats;
    std::vector<std::unique_ptr<CronologiaDelChat>> cronologias;
    chats.reserve(n);
    cronologias.reserve(n);
    for (const auto& [clave, i] : claves) {
        chats.push_back(std::move(chats_[i]));
        cronologias.push_back(std::move(cronologias_[i]));
    }
    chats_ = std::move(chats);
    cronologias_ = std::move(cronologias);
    indexarTodo();
}

void AlmacenDeChats::ponerEnSuLugar(std::string_view id) {
    const auto encontrada = posicionDe(id);
    if (!encontrada) return;
    if (!ordenado_) {
        ordenar();
        return;
    }
    const size_t p = *encontrada;
    const int64_t clave = claveDeOrden(chats_[p]);
    // The other chats, in order, as if this one were not in the list.
    const size_t otros = chats_.size() - 1;
    const auto claveDeOtro = [&](size_t j) { return claveDeOrden(chats_[j < p ? j : j + 1]); };
    const auto primeroQue = [&](auto&& cumple) {
        size_t lo = 0, hi = otros;
        while (lo < hi) {
            const size_t medio = lo + (hi - lo) / 2;
            if (cumple(claveDeOtro(medio)))
                hi = medio;
            else
                lo = medio + 1;
        }
        return lo;
    };
    // Newer ones go before it and older ones after; among those as active as it, it keeps
    // its place (a stable sort).
    const size_t desde = primeroQue([&](int64_t k) { return k <= clave; });
    const size_t hasta = primeroQue([&](int64_t k) { return k < clave; });
    const size_t destino = std::clamp(p, desde, hasta);
    if (destino == p) return;
    const auto mover = [&](auto& v) {
        if (destino < p)
            std::rotate(v.begin() + static_cast<std::ptrdiff_t>(destino), v.begin() + static_cast<std::ptrdiff_t>(p),
                        v.begin() + static_cast<std::ptrdiff_t>(p + 1));
        else
            std::rotate(v.begin() + static_cast<std::ptrdiff_t>(p), v.begin() + static_cast<std::ptrdiff_t>(p + 1),
                        v.begin() + static_cast<std::ptrdiff_t>(destino + 1));
    };
    mover(chats_);
    mover(cronologias_);
    indexarTramo(std::min(p, destino), std::max(p, destino) + 1);
}

}  // namespace tolvan

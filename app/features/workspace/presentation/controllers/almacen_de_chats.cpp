/*
 * Keeps chats as JSON in one vector and, at the same positions in a second one, an entry with each
 * chat's message timeline. An index leads from id to entry, and the entry knows its position,
 * which has to be refreshed whenever chats move. Mutable access to a chat marks it as changed;
 * marks are gathered and published together by a queued call, while timeline signals are passed on
 * at once with the chat's id. The order is newest activity first, and ordenado_ tells whether one
 * chat can be put in place by binary search.
 */
#include "features/workspace/presentation/controllers/almacen_de_chats.h"

#include "core/lectura_de_mapas.h"
#include "features/workspace/presentation/controllers/entero_de_numero.h"
#include "features/workspace/presentation/controllers/cronologia_del_chat.h"
#include "features/workspace/domain/models/json_read.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <algorithm>

namespace tolvan {

namespace {

// Points into the chat's own JSON, so the result is good only while that chat stays unchanged and
// in place. An id that is not a string gives null, and such a chat is not indexed.
const std::string* idDe(const Json& chat) {
    const Json* id = campo(chat, "id");
    return id && id->is_string() ? &id->get_ref<const std::string&>() : nullptr;
}

}  // namespace

// Held by unique_ptr so that its address stays the same when the vectors move their elements; the
// index and the signal lambdas keep raw pointers to it.
struct AlmacenDeChats::Entrada {
    CronologiaDelChat mensajes;
    size_t posicion = 0;
};

namespace {

// Takes the chat's "messages" list out of its map, into a new entry.
template <typename E>
std::unique_ptr<E> sacarMensajes(Json& chat) {
    auto entrada = std::make_unique<E>();
    if (!chat.is_object()) return entrada;
    const auto it = chat.find("messages");
    if (it == chat.end()) return entrada;
    // Only an array is taken over; a value of another type is dropped with its key.
    if (it->is_array()) entrada->mensajes.reemplazarTodo(std::move(*it));
    chat.erase(it);
    return entrada;
}

QString idComoTexto(const Json& chat) { return textoOValor(campo(chat, "id")).value_or(QString()); }

}  // namespace

// The timeline is filled before its signals are connected, so the first load is not relayed from
// here. The lambdas look the id up when a signal comes, because the entry may have moved by then.
// Capturing the raw entry is sound because the entry owns the sender, and the connections end with
// it.
std::unique_ptr<AlmacenDeChats::Entrada> AlmacenDeChats::nuevaEntrada(Json& chat) {
    auto entrada = sacarMensajes<Entrada>(chat);
    const Entrada* e = entrada.get();
    connect(&entrada->mensajes, &CronologiaDelChat::mensajesCambiados, this,
            [this, e](const QStringList& insertadas, const QStringList& cambiadas, const QStringList& quitadas) {
                Q_EMIT mensajesCambiados(idDeEntrada(e), insertadas, cambiadas, quitadas);
            });
    connect(&entrada->mensajes, &CronologiaDelChat::mensajesReemplazados, this,
            [this, e] { Q_EMIT mensajesReemplazados(idDeEntrada(e)); });
    return entrada;
}

// Confirms that the entry really sits at its stored position. A new entry not yet in the list has
// position 0, where another entry or none is found, so it gets an empty id.
QString AlmacenDeChats::idDeEntrada(const Entrada* entrada) const {
    const size_t p = entrada->posicion;
    return p < chats_.size() && entradas_[p].get() == entrada ? idComoTexto(chats_[p]) : QString();
}

// Marks the whole chat, which also suppresses the narrower tareasCambiadas signal for it in the
// next publication.
void AlmacenDeChats::marcar(const QString& chatId) {
    if (chatId.isEmpty()) return;
    enteros_.insert(chatId);
    nombrar(chatId);
}

void AlmacenDeChats::nombrar(const QString& chatId) {
    if (chatId.isEmpty() || marcadosVistos_.contains(chatId)) return;
    marcadosVistos_.insert(chatId);
    marcados_ << chatId;
    // One queued call serves all marks made before it runs, so a burst of changes gives one
    // publication. It needs a running event loop in this object's thread.
    if (publicacionPedida_) return;
    publicacionPedida_ = true;
    QMetaObject::invokeMethod(this, &AlmacenDeChats::publicarCambios, Qt::QueuedConnection);
}

void AlmacenDeChats::marcar(const Json& chat) {
    // A new message marks its chat several times over; the chat marked last is known by
    // its id's bytes, without making the id's text and looking it up again.
    const std::string* id = idDe(chat);
    if (id && !id->empty() && *id == ultimoMarcado_) return;
    marcar(idComoTexto(chat));
    ultimoMarcado_ = id ? *id : std::string();
}

void AlmacenDeChats::publicarCambios() {
    publicacionPedida_ = false;
    // Without this, a chat changed again after the publication would match the shortcut in marcar
    // and not be announced.
    ultimoMarcado_.clear();
    if (marcados_.isEmpty()) return;
    // The state is moved out and reset before any signal, so a slot that marks chats starts a new
    // round instead of altering the lists being walked.
    const QStringList ids = std::move(marcados_);
    const QSet<QString> enteros = std::move(enteros_);
    const QHash<QString, QStringList> tareas = std::move(tareasMarcadas_);
    marcados_.clear();
    marcadosVistos_.clear();
    enteros_.clear();
    tareasMarcadas_.clear();
    // A chat marked only for task t1 gives tareasCambiadas with t1 and is also listed in
    // chatsCambiados; one marked whole as well gives only the latter.
    for (const QString& id : ids)
        if (!enteros.contains(id))
            if (const auto t = tareas.constFind(id); t != tareas.cend()) Q_EMIT tareasCambiadas(id, *t);
    Q_EMIT chatsCambiados(ids);
}

AlmacenDeChats::AlmacenDeChats() = default;

// Defined here because destroying the unique_ptr members needs the complete Entrada type.
AlmacenDeChats::~AlmacenDeChats() = default;

size_t AlmacenDeChats::size() const { return chats_.size(); }
bool AlmacenDeChats::empty() const { return chats_.empty(); }
// Marks the chat even if the caller then changes nothing; the const overload does not mark. The
// position is not checked and must be below size().
Json& AlmacenDeChats::chatEn(size_t posicion) {
    marcar(chats_[posicion]);
    return chats_[posicion];
}
const Json& AlmacenDeChats::chatEn(size_t posicion) const { return chats_[posicion]; }

// With no readable lastMessageAtMs and a createdAtMs of 500 the key is 500; with neither it is 0,
// which sorts after positive times.
int64_t AlmacenDeChats::claveDeOrden(const Json& chat) {
    if (const auto t = enteroDeNumeroOTexto(campo(chat, "lastMessageAtMs"))) return *t;
    if (const auto t = enteroDeNumeroOTexto(campo(chat, "createdAtMs"))) return *t;
    return 0;
}

// ---- Lookups ----

std::optional<size_t> AlmacenDeChats::posicionDe(std::string_view id) const {
    const auto it = porId_.find(id);
    if (it == porId_.end()) return std::nullopt;
    return it->second->posicion;
}

Json* AlmacenDeChats::chat(std::string_view id) {
    const auto p = posicionDe(id);
    if (!p) return nullptr;
    marcar(chats_[*p]);
    return &chats_[*p];
}

// Uses nombrar instead of marcar, so the chat is not counted as changed whole and its task ids
// reach tareasCambiadas. Repeated ids are kept once.
Json* AlmacenDeChats::chatParaTareas(std::string_view id, const QStringList& taskIds) {
    const auto p = posicionDe(id);
    if (!p) return nullptr;
    const QString chatId = idComoTexto(chats_[*p]);
    if (chatId.isEmpty()) return &chats_[*p];
    QStringList& marcadas = tareasMarcadas_[chatId];
    for (const QString& t : taskIds)
        if (!marcadas.contains(t)) marcadas.push_back(t);
    nombrar(chatId);
    return &chats_[*p];
}

const Json* AlmacenDeChats::chat(std::string_view id) const {
    const auto p = posicionDe(id);
    return p ? &chats_[*p] : nullptr;
}

// Does not mark the chat: changes to a timeline are reported through its own signals.
CronologiaDelChat* AlmacenDeChats::mensajes(std::string_view id) {
    const auto it = porId_.find(id);
    return it == porId_.end() ? nullptr : &it->second->mensajes;
}

const CronologiaDelChat* AlmacenDeChats::mensajes(std::string_view id) const {
    const auto it = porId_.find(id);
    return it == porId_.end() ? nullptr : &it->second->mensajes;
}

CronologiaDelChat& AlmacenDeChats::mensajesEn(size_t posicion) { return entradas_[posicion]->mensajes; }

const CronologiaDelChat& AlmacenDeChats::mensajesEn(size_t posicion) const { return entradas_[posicion]->mensajes; }

// ---- Index ----

void AlmacenDeChats::indexarTodo() {
    porId_.clear();
    repetidos_ = false;
    for (size_t i = 0; i < chats_.size(); ++i) {
        entradas_[i]->posicion = i;
        // The first chat with an id wins. For ids a, b, a the index leads to position 0 for a, and
        // repetidos_ becomes true.
        if (const std::string* id = idDe(chats_[i]))
            if (!porId_.emplace(*id, entradas_[i].get()).second) repetidos_ = true;
    }
}

void AlmacenDeChats::indexarTramo(size_t desde, size_t hasta) {
    // Entries keep their addresses, so a move normally changes only positions in the half-open
    // range. With repeated ids another chat may now be the first, so the whole index is rebuilt.
    if (repetidos_) {
        indexarTodo();
        return;
    }
    for (size_t i = desde; i < hasta && i < chats_.size(); ++i) entradas_[i]->posicion = i;
}

// ---- Changes ----

void AlmacenDeChats::agregar(Json chat) {
    auto entrada = nuevaEntrada(chat);
    // Still in order when it is not newer than the last one.
    if (ordenado_ && !chats_.empty() && claveDeOrden(chat) > claveDeOrden(chats_.back())) ordenado_ = false;
    entrada->posicion = chats_.size();
    chats_.push_back(std::move(chat));
    entradas_.push_back(std::move(entrada));
    if (const std::string* id = idDe(chats_.back()))
        if (!porId_.emplace(*id, entradas_.back().get()).second) repetidos_ = true;
    marcar(chats_.back());
    // Sent last, so that a slot can already find the chat and its timeline.
    Q_EMIT mensajesReemplazados(idComoTexto(chats_.back()));
}

void AlmacenDeChats::reemplazarTodos(JsonList nuevos, bool conservarCargados) {
    std::vector<std::unique_ptr<Entrada>> entradas;
    entradas.reserve(nuevos.size());
    // The chats whose timeline is another one afterwards: the new ones and those that go.
    QStringList otras;
    QSet<QString> conservadas, vistas;
    for (auto& chat : nuevos) {
        // Run even when the old timeline is kept, as it also takes the messages out of the new
        // chat's JSON.
        auto propia = nuevaEntrada(chat);
        const std::string* id = idDe(chat);
        const auto previa = id && conservarCargados ? posicionDe(*id) : std::nullopt;
        // The entry is null if an earlier chat with the same id in the new list already took it.
        // An empty old timeline is not kept, so the incoming messages are used.
        if (previa && entradas_[*previa] && !entradas_[*previa]->mensajes.empty()) {
            entradas.push_back(std::move(entradas_[*previa]));
            conservadas.insert(idComoTexto(chat));
        } else {
            entradas.push_back(std::move(propia));
            otras << idComoTexto(chat);
            vistas.insert(otras.back());
        }
    }
    // Old chats are marked while they are still in the list, so that those about to go are
    // announced too.
    for (const Json& chat : chats_) {
        marcar(chat);
        if (const QString id = idComoTexto(chat); !conservadas.contains(id) && !vistas.contains(id)) {
            otras << id;
            vistas.insert(id);
        }
    }
    chats_ = std::move(nuevos);
    entradas_ = std::move(entradas);
    // Kept entries still carry their old positions until this runs, and removed ids are still in
    // the index.
    indexarTodo();
    ordenado_ = enOrden();
    for (const Json& chat : chats_) marcar(chat);
    for (const QString& id : otras)
        if (!id.isEmpty()) Q_EMIT mensajesReemplazados(id);
}

bool AlmacenDeChats::quitar(std::string_view id) {
    const QString chatId = QString::fromUtf8(id.data(), static_cast<qsizetype>(id.size()));
    bool quitado = false;
    size_t primero = chats_.size();
    // Runs backwards so that an erasure does not shift positions yet to be visited; primero ends
    // as the lowest one removed. The id must not view text inside a chat of this list, as it is
    // read again after the erasure.
    for (size_t i = chats_.size(); i-- > 0;) {
        const std::string* propio = idDe(chats_[i]);
        if (!propio || *propio != id) continue;
        chats_.erase(chats_.begin() + static_cast<std::ptrdiff_t>(i));
        entradas_.erase(entradas_.begin() + static_cast<std::ptrdiff_t>(i));
        primero = i;
        quitado = true;
    }
    if (!quitado) return false;
    // Has to go here, because indexarTramo refreshes positions without removing keys, and this key
    // points to a destroyed entry.
    porId_.erase(porId_.find(id));
    if (repetidos_)
        indexarTodo();
    else
        indexarTramo(primero, chats_.size());
    marcar(chatId);
    Q_EMIT mensajesReemplazados(chatId);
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
    // Strictly greater, so chats with equal keys keep their relative order.
    const auto desc = [](const auto& a, const auto& b) { return a.first > b.first; };
    ordenado_ = true;
    if (std::is_sorted(claves.begin(), claves.end(), desc)) return;
    std::stable_sort(claves.begin(), claves.end(), desc);
    JsonList chats;
    std::vector<std::unique_ptr<Entrada>> entradas;
    chats.reserve(n);
    entradas.reserve(n);
    for (const auto& [clave, i] : claves) {
        chats.push_back(std::move(chats_[i]));
        entradas.push_back(std::move(entradas_[i]));
    }
    chats_ = std::move(chats);
    entradas_ = std::move(entradas);
    indexarTodo();
}

// The binary search needs all other chats in order, so after changing one chat's time call this
// before changing another's. Moving a chat does not mark it.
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
    // Skips position p: with p at 2, index 1 reads chat 1 and index 2 reads chat 3.
    const auto claveDeOtro = [&](size_t j) { return claveDeOrden(chats_[j < p ? j : j + 1]); };
    // Gives the first index whose key passes the test, or otros if none does. The test must turn
    // from false to true once along the list.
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
    // For keys 90, 70, 50, 80 with p at 3, both bounds are 1 and the chat moves there. For 90, 70,
    // 70 with p at 2 the bounds are 1 and 2, so it stays.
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
    // Both vectors get the same rotation, or chats would be paired with other chats' timelines.
    mover(chats_);
    mover(entradas_);
    indexarTramo(std::min(p, destino), std::max(p, destino) + 1);
}

}  // namespace tolvan

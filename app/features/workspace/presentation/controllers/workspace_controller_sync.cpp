// Keeping the chat list and the message lists in step with the server and the local store.

#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/controllers/send/camino_de_envio.h"
#include "features/workspace/presentation/controllers/entero_de_numero.h"
#include "features/workspace/presentation/controllers/mensajes/fijados_y_destacados.h"
#include "features/workspace/presentation/controllers/mensajes/paginas_anteriores.h"
#include "features/workspace/presentation/controllers/pantalla_del_workspace.h"
#include "core/lectura_de_mapas.h"
#include "core/texto_de_error.h"

#include "core/log.h"
#include "features/workspace/data/local/local_store.h"
#include "features/workspace/domain/models/chat.h"
#include "features/workspace/domain/models/fallo_de_envio.h"
#include "features/workspace/domain/models/tipo_de_mensaje.h"
#include "features/workspace/data/acceso_al_servidor.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <coroutine>
#include <exception>
#include <map>
#include <set>
#include <utility>

namespace tolvan {

namespace {

// Messages asked of the server per page; a shorter page is read as the last one.
constexpr int kPagina = 50;
// Bounds one catch-up to 50 pages of 50, that is 2500 messages.
constexpr int kMaxPaginas = 50;
constexpr int kPaginaDelDisco = 100;

// Only a string counts as an id; a numeric one is treated as missing.
std::optional<QString> idDelElemento(const Json& map) {
    const Json* v = campo(map, "id");
    if (!v || !v->is_string()) return std::nullopt;
    return QString::fromStdString(v->get<std::string>());
}

// The same id as the map holds it, for indexes keyed by its bytes: no conversion to and
// from QString per message.
const std::string* idEnBytesDe(const Json& map) {
    const Json* v = campo(map, "id");
    return v && v->is_string() ? &v->get_ref<const std::string&>() : nullptr;
}

// A missing status, or one that is not a string, matches no state.
bool tieneElEstado(const Json& m, const char* estado) {
    const Json* s = campo(m, "status");
    return s && s->is_string() && s->get_ref<const std::string&>() == estado;
}

}  // namespace

// One running load of a chat; later callers wait for it to end.
struct WorkspaceController::CargaEnCurso {
    bool terminada = false;
    std::vector<std::coroutine_handle<>> esperando;

    // The flag goes up first, so a resumed waiter that waits on this load again does not suspend.
    // The list is moved out because resumed code may run at once and must not alter the vector
    // being walked.
    void terminar() {
        terminada = true;
        auto lista = std::move(esperando);
        for (auto h : lista) h.resume();
    }

    struct Espera {
        // Shares ownership: the entry in cargasEnCurso_ is erased before the waiters are resumed.
        std::shared_ptr<CargaEnCurso> carga;
        bool await_ready() const noexcept { return carga->terminada; }
        void await_suspend(std::coroutine_handle<> h) { carga->esperando.push_back(h); }
        void await_resume() const noexcept {}
    };
};

// ---- Store helpers ----

LocalStore& WorkspaceController::localStore() const {
    // The queue is emptied before the store is handed out, so that a direct read does not miss
    // writes still waiting. The cast is there because the accessor is const and the queue has to
    // change.
    const_cast<WorkspaceController*>(this)->escrituras_.vaciar();
    return *localStore_;
}

void WorkspaceController::_persistChat(const QString& chatId) {
    // Looked up as const, so that merely reading the chat does not mark it as changed. An unknown
    // chat is ignored.
    const Json* visto = std::as_const(*this)._chatPorId(chatId);
    if (!visto) return;
    // Written (and so marked as changed) only when the preview's tick is not up to date.
    const Json* ultimo = mensajesDe(chatId)->ultimo();
    if (!tildeDeVistaPreviaAlDia(*visto, ultimo)) anotarTildeDeVistaPrevia(*_chatPorId(chatId), ultimo);
    escrituras_.guardarChat(chatId);
}

// A chat is being viewed when it is the active one, is not closed and the screen says it is
// showing it. With no screen attached, the first two are enough.
bool WorkspaceController::_isViewingChat(const std::optional<QString>& chatId) const {
    if (!chatId) return false;
    return *chatId == activeChatId_ && !chatCerrado_ && (!pantalla_ || pantalla_->chatEnPantalla());
}

// Drops what is remembered about loading this chat, so that if it comes back it is loaded afresh.
// A load still running is left alone: loadMessages removes its own entry when it ends.
void WorkspaceController::_olvidarEstadoDelChat(const QString& chatId) {
    if (anteriores_) paginasAnteriores().olvidar(chatId);
    mensajesCargados_.erase(chatId);
    recargasRetenidas_.erase(chatId);
}

// ---- Ordering and comparison ----

size_t WorkspaceController::posicionCronologica(const Json& lista, std::optional<int64_t> t) {
    // Walks back from the end to find where a message of time t belongs. With times 10, 20, 40 and
    // then a pending message, t = 30 steps over the pending one and the 40 and gives 2, right
    // after the 20.
    if (!lista.is_array()) return 0;
    size_t pos = lista.size();
    // Without a time the message goes last.
    if (!t) return pos;
    while (pos > 0) {
        const Json& previo = lista[pos - 1];
        if (!previo.is_object()) break;
        // Pending messages are stepped over whatever their time, so they stay below a message that
        // arrives.
        if (tieneElEstado(previo, "pending")) {
            --pos;
            continue;
        }
        // A failed message stops the walk: nothing is placed above it, even with an earlier time.
        if (tieneElEstado(previo, "failed")) break;
        const auto ts = enteroDeNumero(campo(previo, "createdAtMs"));
        // Equal times stop too, so messages of the same millisecond keep their order of arrival. A
        // time that cannot be read is not crossed.
        if (!ts || *ts <= *t) break;
        --pos;
    }
    return pos;
}

// Compares by content. Objects match whatever the order of their keys; since the sizes are equal,
// looking up the keys of one side is enough.
bool WorkspaceController::_igualProfundo(const Json& a, const Json& b) {
    if (a.is_object() && b.is_object()) {
        if (a.size() != b.size()) return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            const auto otro = b.find(it.key());
            if (otro == b.end() || !_igualProfundo(it.value(), *otro)) return false;
        }
        return true;
    }
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!_igualProfundo(a[i], b[i])) return false;
        return true;
    }
    // Scalars and values of different kinds are left to the library, for which 1 and 1.0 are
    // equal.
    return a == b;
}

// The greatest positive time, or nothing when there is none: 0, 100 and 300 give 300. It is what
// the sync point is advanced to after a page is stored.
std::optional<int64_t> WorkspaceController::masNuevoDe(const JsonList& mensajes) {
    std::optional<int64_t> r;
    for (const auto& m : mensajes)
        if (const auto t = enteroDeNumero(campo(m, "createdAtMs")); t && *t > 0 && (!r || *t > *r)) r = t;
    return r;
}

// The smallest positive time: 0, 100 and 300 give 100. A 0 must not get through, because as the
// start of the stored stretch it means that the history is complete.
std::optional<int64_t> WorkspaceController::masViejoDe(const JsonList& mensajes) {
    std::optional<int64_t> r;
    for (const auto& m : mensajes)
        if (const auto t = enteroDeNumero(campo(m, "createdAtMs")); t && *t > 0 && (!r || *t < *r)) r = t;
    return r;
}

// The newest time among messages that are neither pending nor failed. With a server message at 300
// and a pending one at 500 it gives 300; starting a catch-up from 500 would skip what the server
// received in between.
std::optional<int64_t> WorkspaceController::_ultimoTsDelServer(const CronologiaDelChat& mensajes) {
    std::optional<int64_t> r;
    for (const auto& m : mensajes) {
        if (!m.is_object() || tieneElEstado(m, "pending") || tieneElEstado(m, "failed")) continue;
        const Json* t = campo(m, "createdAtMs");
        if (t && t->is_number_integer() && (!r || t->get<int64_t>() > *r)) r = t->get<int64_t>();
    }
    return r;
}

// A type that is missing or unknown is not an attachment.
bool WorkspaceController::_esAdjunto(const Json& m) {
    const Json* t = campo(m, "type");
    if (!t || !t->is_string()) return false;
    const DescriptorDeTipo* tipo = descriptorDeWire(std::string_view(t->get_ref<const std::string&>()));
    return tipo && tipo->esArchivo();
}

// Gives a failed attachment read from the store a reason that can be shown.
void WorkspaceController::_explicarAdjuntoDelDisco(Json& m) const {
    if (!tieneElEstado(m, "failed") || !_esAdjunto(m)) return;
    // A send of this run explains its own failure.
    if (const auto id = idDelElemento(m); id && envio_->adjuntos.de(*id)) return;
    // Progress stored by an earlier run describes an upload that is no longer running.
    m.erase("uploadProgress");
    const Json* codigo = campo(m, "falloCodigo");
    // This reason is kept as it is, whether or not the file can still be found.
    if (codigo && codigo->is_string() && *codigo == "muy_grande") return;
    // With neither a media address nor a local path there is nothing to send again, and that
    // reason replaces any stored code. With a source, a stored code is kept, and only a message
    // without one is marked as interrupted.
    const Json* media = campo(m, "mediaUrl");
    const bool conMedia = media && media->is_string() && !media->get_ref<const std::string&>().empty();
    const bool conRuta = campo(m, "localPath") != nullptr && !campo(m, "localPath")->is_null();
    auto escribir = [&m](const FalloDeEnvio& f) { f.anotarEn(m); };
    if (!conMedia && !conRuta)
        escribir(FalloDeEnvio::sinFuente());
    else if (!codigo)
        escribir(FalloDeEnvio::interrumpido());
}

// ---- Merging ----

bool WorkspaceController::_fusionarMensajes(const QString& chatId, JsonList tanda, bool delDisco) {
    // Merges a page into the timeline and returns true only if the timeline changed, which callers
    // use to decide whether to notify. An empty page or a chat that is not in the list changes
    // nothing.
    if (tanda.empty()) return false;
    const std::string clave = chatId.toStdString();
    const auto posicion = _chats.posicionDe(clave);
    if (!posicion) return false;
    const Json& chat = std::as_const(_chats).chatEn(*posicion);
    CronologiaDelChat& lista = _chats.mensajesEn(*posicion);

    // The temporary ids that stored server copies of the page say they replaced, with the
    // server's id (those held are in the timeline's index).
    std::map<std::string, std::string> reemplazadosEnLaTanda;
    // Collected before the main pass because a temporary row may come before its server copy. If
    // the page holds "t1" and a row "s9" whose clientTempId is "t1", the map has t1 -> s9 and "t1"
    // is dropped below.
    if (delDisco)
        for (const auto& m : tanda)
            if (const Json* t = campo(m, "clientTempId"); t && t->is_string()) {
                const std::string* servidor = idEnBytesDe(m);
                reemplazadosEnLaTanda.emplace(t->get<std::string>(), servidor ? *servidor : std::string());
            }
    auto reemplazado = [&](const std::string& id) {
        return reemplazadosEnLaTanda.count(id) || lista.reemplazoAlTemporal(id);
    };

    bool reemplazo = false;
    std::set<std::string> vistos;
    JsonList nuevos;
    for (auto& m : tanda) {
        if (!m.is_object()) continue;
        // Only for the server's messages: rows from the store carry local keys on purpose, such as
        // the path and the failure code read further down.
        if (!delDisco) sinClavesLocales(m);
        _sinReaccionesDeBloqueados(m, chat);
        // Points into m: read before m changes.
        const std::string* id = idEnBytesDe(m);
        // Removed by the user (an unsent message, or one deleted for them while the server is
        // asked): no page, from the cache or the server, brings it back.
        if (id && !quitados_.empty() && quitados_.count(QString::fromStdString(*id))) continue;
        if (id) {
            // Already in the timeline: a server copy that differs replaces it in its place, while
            // a stored copy never overrides what is held, which may be newer.
            if (const auto i = lista.posicionDe(*id)) {
                if (!delDisco && !_igualProfundo(lista.en(*i), m)) {
                    lista.reemplazarEn(*i, std::move(m));
                    reemplazo = true;
                }
                continue;
            }
            // An id repeated within the page keeps its first copy. Messages without a string id
            // skip these checks and are added.
            if (!vistos.insert(*id).second) continue;
        }
        if (delDisco) {
            // Confirmed by the server after the page was read: the server's copy stands for
            // it, so it must not come back as a second, failed one.
            if (id && confirmado(QString::fromStdString(*id))) continue;
            if (id && reemplazado(*id)) {
                // The leftover row of a process that ended between storing the server's copy
                // and deleting it: it goes now, and is known as confirmed, so that a later
                // page of the store that holds it without that copy does not bring it back.
                const QString tempId = QString::fromStdString(*id);
                // The server's id is known only when its copy came in this same page; if the
                // timeline's index gave the answer, an empty id is noted.
                const auto servidor = reemplazadosEnLaTanda.find(*id);
                envio_->anotarConfirmado(tempId, servidor != reemplazadosEnLaTanda.end()
                                                     ? QString::fromStdString(servidor->second)
                                                     : QString());
                escrituras_.guardarSinEsperar([chatId, tempId](LocalStore& s) { return s.deleteMessage(chatId, tempId); });
                continue;
            }
            // A row still pending in the store and not in the timeline is shown as failed. This
            // comes before the explanation below, which looks only at failed messages.
            if (tieneElEstado(m, "pending")) m["status"] = "failed";
            _explicarAdjuntoDelDisco(m);
        }
        nuevos.push_back(std::move(m));
    }
    // The page may have brought nothing new and still have updated messages in place.
    if (nuevos.empty()) return reemplazo;
    // Into an empty chat the page goes in its own order; else each where its time puts it.
    const bool vacia = lista.empty();
    // The choice was fixed before the first insertion: asking empty() inside the loop would send
    // the second message on by its time.
    for (auto& m : nuevos) {
        if (vacia)
            lista.agregar(std::move(m));
        else
            lista.insertarPorTiempo(std::move(m));
    }
    return true;
}

// Decides by content whether a server message of mine is the confirmed form of a local one: same
// type, then the same media or, if the local one has no media address, the same text.
bool WorkspaceController::_esLaCopiaDelServer(const Json& local, const Json& server) {
    const Json* mio = campo(server, "isMe");
    if (!mio || !mio->is_boolean() || !mio->get<bool>()) return false;
    // A message without a type counts as "user", so leaving the type out on one side does not
    // prevent a match.
    auto tipo = [](const Json& m) {
        const Json* t = campo(m, "type");
        return t && t->is_string() ? t->get<std::string>() : std::string("user");
    };
    if (tipo(local) != tipo(server)) return false;
    auto texto = [](const Json& m, const char* k) {
        const Json* t = campo(m, k);
        return t && t->is_string() ? t->get<std::string>() : std::string();
    };
    const std::string mediaLocal = texto(local, "mediaUrl");
    // One side may hold a full address and the other only its path, so either may be the ending of
    // the other: "host/m/a.jpg" matches "/m/a.jpg". When there is media the text is not compared.
    if (!mediaLocal.empty()) {
        const std::string mediaServer = texto(server, "mediaUrl");
        if (mediaServer.empty()) return false;
        auto terminaEn = [](const std::string& a, const std::string& b) {
            return a.size() >= b.size() && a.compare(a.size() - b.size(), b.size(), b) == 0;
        };
        return mediaLocal == mediaServer || terminaEn(mediaLocal, mediaServer) || terminaEn(mediaServer, mediaLocal);
    }
    const std::string textoLocal = texto(local, "text");
    // Two empty texts are not a match, or unrelated messages with no text would be joined.
    return !textoLocal.empty() && textoLocal == texto(server, "text");
}

bool WorkspaceController::confirmado(const QString& tempId) const { return envio_->fueConfirmado(tempId); }

// Replaces my unconfirmed messages with the server's copies found in the page. It has to run
// before _fusionarMensajes: merged first, the server's copy would be added next to the local one
// and the message would show twice.
bool WorkspaceController::_reconciliarPendientes(const QString& chatId, const JsonList& tanda) {
    CronologiaDelChat* lista = _mensajesParaCambiar(chatId);
    if (!lista || lista->empty()) return false;
    bool cambio = false;
    for (const auto& original : tanda) {
        const Json* mio = campo(original, "isMe");
        if (!mio || !mio->is_boolean() || !mio->get<bool>()) continue;
        const auto mid = idDelElemento(original);
        // A server message already in the timeline has had its turn; matching it again would use
        // up another pending message with the same text.
        if (mid && lista->posicionDe(mid->toStdString())) continue;
        // My unconfirmed copies, in order: the first that matches is the one replaced.
        for (const size_t i : lista->posicionesSinConfirmar()) {
            const Json& held = lista->en(i);
            if (!_esLaCopiaDelServer(held, original)) continue;
            const Json* hid = campo(held, "id");
            const QString tempId = hid && hid->is_string() ? QString::fromStdString(hid->get<std::string>())
                                                           : QString::fromStdString(hid ? hid->dump() : "");
            // The temporary id is recorded as confirmed, so that a page of the store read earlier
            // does not bring its row back as a failed message.
            envio_->confirmado(tempId);
            envio_->anotarConfirmado(tempId, mid.value_or(QString()));
            // A copy, since the caller still merges the same page afterwards; by then this id is
            // in the timeline and is not added again.
            Json m = original;
            sinClavesLocales(m);
            lista->reemplazarEn(i, std::move(m));
            escrituras_.guardarSinEsperar([chatId, tempId](LocalStore& s) { return s.deleteMessage(chatId, tempId); });
            cambio = true;
            // Each server message replaces at most one local message, and held and the positions
            // refer to the timeline before the replacement.
            break;
        }
    }
    return cambio;
}

// ---- Chat list ----

std::vector<std::pair<QString, int64_t>> WorkspaceController::_recargasNuevas(const JsonList& viejos,
                                                                              const JsonList& nuevos) {
    // Pairs each chat whose reload mark is new with the time to reload from. A chat that was not
    // held before yields nothing, as there is no old mark to compare with.
    std::vector<std::pair<QString, int64_t>> r;
    for (const auto& chat : nuevos) {
        // Most chats ask for nothing: no search for their held copy.
        const Json* at = campo(chat, "recargaAt");
        if (!at || at->is_null()) continue;
        const auto id = idDelElemento(chat);
        for (const auto& viejo : viejos) {
            if (idDelElemento(viejo) != id) continue;
            if (auto recarga = _recargaNueva(viejo, chat)) r.push_back(std::move(*recarga));
            break;
        }
    }
    return r;
}

// The mark recargaAt tells one request from another and recargaDesde says from when. Held with
// mark 100 and served with mark 200 and 5000, the chat gives 5000; served again with mark 200 it
// gives nothing. A held chat with no mark counts as not yet reloaded.
std::optional<std::pair<QString, int64_t>> WorkspaceController::_recargaNueva(const Json& viejo, const Json& nuevo) {
    const auto id = idDelElemento(nuevo);
    const Json* at = campo(nuevo, "recargaAt");
    const Json* desde = campo(nuevo, "recargaDesde");
    if (!id || !at || at->is_null() || !desde || !desde->is_number() || idDelElemento(viejo) != id) return std::nullopt;
    const Json* atViejo = campo(viejo, "recargaAt");
    if (atViejo && _igualProfundo(*atViejo, *at)) return std::nullopt;
    return std::pair{*id, *enteroDeNumero(desde)};
}

// Replaces the list with the server's. If the request fails, the list stays as it was and nobody
// is notified.
QCoro::Task<void> WorkspaceController::refreshChats() {
    if (!conducta_.sincroniza) co_return;
    std::weak_ptr<int> vivo = vida_;
    auto servidor = servidor_;
    // A copy taken before the request, to tell afterwards which pins changed while it was on its
    // way.
    const std::map<QString, int> fijadosAlPedir = fijadosYDestacados().cambiosDeFijado();
    JsonList servidos;
    try {
        servidos = co_await servidor->fetchChats();
    } catch (...) {
        co_return;
    }
    if (vivo.expired() || disposed_) co_return;
    for (auto& c : servidos) sinClavesLocalesDeChat(c);
    // This and the comparison of reload marks read the held chats, so both come before the
    // replacement.
    _conservarFijadosNuevos(servidos, fijadosAlPedir);
    const auto recargas = _recargasNuevas(_chats.chats(), servidos);
    std::set<QString> ids;
    for (auto& chat : servidos) {
        const auto id = idDelElemento(chat);
        if (id) ids.insert(*id);
        // The chat on screen is being read, so the server's count, which may lag behind, is not
        // shown.
        if (id && _isViewingChat(*id)) chat["unreadCount"] = 0;
    }
    // Chats that the server no longer lists lose their loading state and their stored row. The
    // walk is over the old list, so it has to precede the replacement.
    for (const auto& viejo : _chats.chats()) {
        const auto id = idDelElemento(viejo);
        if (!id || ids.count(*id)) continue;
        _olvidarEstadoDelChat(*id);
        const QString quitado = *id;
        escrituras_.guardarSinEsperar([quitado](LocalStore& s) { return s.removeChat(quitado); });
    }
    // A chat with loaded messages keeps them; the others take what the server sent, in the
    // list's order of activity (the server's order is not the list's).
    _chats.reemplazarTodos(std::move(servidos));
    _sortChats();
    chatsDelServidor_ = true;
    _guardarChatsYRecargar(recargas);
    notifyListeners();
    auto bloqueos = cargarBloqueados();
}

void WorkspaceController::_guardarChatsYRecargar(const std::vector<std::pair<QString, int64_t>>& recargas) {
    // The store runs its writes in order: the sync points are back before the chats carry
    // their new reload marks.
    for (const auto& [id, desde] : recargas) {
        // One millisecond before, so that a message at exactly that time is fetched again: 5000
        // gives 4999.
        const int64_t t = desde - 1;
        escrituras_.guardarSinEsperar([id = id, t](LocalStore& s) { return s.retrocederCursorDeSync(id, t); });
    }
    // The write gets its own copy, because the list may change before it runs.
    JsonList copia = _chats.chats();
    escrituras_.guardarSinEsperar([copia](LocalStore& s) { return s.upsertChats(copia); });
    // Not awaited: the reloads run side by side, and each one also waits for its chat's sync point
    // to be moved back.
    for (const auto& [id, desde] : recargas) auto t = _recargarRetenidos(id, desde);
}

// Keeps the local pinned message in chats whose pin count changed since the request. With 1 at the
// request and 2 now, the local pin wins; with 2 both times, the server's answer already stands.
void WorkspaceController::_conservarFijadosNuevos(JsonList& servidos, const std::map<QString, int>& alPedir) const {
    const std::map<QString, int>& cambios = fijadosYDestacados().cambiosDeFijado();
    for (Json& chat : servidos) {
        const auto id = idDelElemento(chat);
        const auto ahora = id ? cambios.find(*id) : cambios.end();
        // No pin was changed here for this chat, so the server's value is taken.
        if (ahora == cambios.end()) continue;
        const auto antes = alPedir.find(*id);
        if (antes != alPedir.end() && antes->second == ahora->second) continue;
        // Pinned or unpinned here after the list was asked for: this copy is the newer one.
        const Json* local = std::as_const(*this)._chatPorId(*id);
        const Json* fijado = local ? campo(*local, "pinnedMessage") : nullptr;
        // Having no local pin also counts as the newer state: the server's old one is removed, so
        // that an unpinned message does not come back.
        if (fijado && fijado->is_object())
            chat["pinnedMessage"] = *fijado;
        else
            chat.erase("pinnedMessage");
    }
}

// ---- Loading one chat ----

QCoro::Task<void> WorkspaceController::loadMessages(QString chatId) {
    // At most one registered load per chat: a second caller waits for the first and returns
    // without a result. After waking it touches no member, so the controller may be gone by then.
    if (!conducta_.sincroniza) co_return;
    if (const auto it = cargasEnCurso_.find(chatId); it != cargasEnCurso_.end()) {
        // The awaiter is a named local: g++ 12 destroys an aggregate temporary written inside
        // a co_await expression twice, which would release the shared load twice.
        CargaEnCurso::Espera espera{it->second};
        co_await espera;
        co_return;
    }
    auto carga = std::make_shared<CargaEnCurso>();
    // Registered before the first await, so that calls made while this load is suspended find it.
    cargasEnCurso_[chatId] = carga;
    std::weak_ptr<int> vivo = vida_;
    co_await _cargarMensajes(chatId);
    if (!vivo.expired()) {
        // Erases only its own entry: _cargarDelDisco may have cleared the map meanwhile, and a
        // newer load may now stand under the same id.
        if (const auto it = cargasEnCurso_.find(chatId); it != cargasEnCurso_.end() && it->second == carga)
            cargasEnCurso_.erase(it);
        if (!disposed_) _precargarAudiosDe(chatId);
        if (!disposed_ && chatId == activeChatId_) _podarSeleccion();
    }
    // Last, and also when the controller has gone, because otherwise the waiters would stay
    // suspended. By now the entry is out of the map, so a waiter that asks again starts a new
    // load.
    carga->terminar();
}

// Shows the stored page first and then asks the server for what came after the stored sync point.
// A failure with the store still leads to the request; a failure with the server keeps what is
// shown.
QCoro::Task<void> WorkspaceController::_cargarMensajes(QString chatId) {
    std::weak_ptr<int> vivo = vida_;
    escrituras_.vaciar();
    auto store = localStore_;
    auto servidor = servidor_;
    auto muerto = [&] { return vivo.expired() || disposed_; };
    if (!std::as_const(*this)._chatPorId(chatId)) co_return;

    try {
        JsonList disco = co_await store->loadMessages(chatId, kPaginaDelDisco);
        if (muerto()) co_return;
        // Notified before the server is asked, so the stored messages show at once.
        if (_fusionarMensajes(chatId, std::move(disco), true)) notifyListeners();
    } catch (...) {
        if (muerto()) co_return;
    }

    bool synced = false;
    try {
        // The sync point is used only if the history was marked as synced. If this read fails it
        // counts as not synced, and a page with no starting point is requested.
        synced = co_await store->isHistorySynced(chatId);
    } catch (...) {}
    std::optional<int64_t> cursor;
    if (synced) {
        try {
            cursor = co_await store->cursorDeSync(chatId);
        } catch (...) {}
    }
    if (muerto()) co_return;
    std::optional<int64_t> retenida;
    if (const auto it = recargasRetenidas_.find(chatId); it != recargasRetenidas_.end()) retenida = it->second;
    // A waiting reload moves the start back: with the cursor at 9000 and a reload from 4000, the
    // request starts at 4000. With no cursor there is nothing to lower.
    if (retenida && cursor && *retenida < *cursor) cursor = retenida;

    try {
        JsonList tanda = co_await _pedirDesde(chatId, cursor);
        if (muerto()) co_return;
        // Only after the server has answered, so that a failed load is tried again later.
        mensajesCargados_.insert(chatId);
        // A reload the server asked for while the page was on its way is served once the
        // page is stored: the page may not reach back to it, and storing the page raises the
        // cursor past it.
        std::optional<int64_t> llegoDespues;
        if (const auto it = recargasRetenidas_.find(chatId); it != recargasRetenidas_.end() && it->second != retenida)
            llegoDespues = it->second;
        recargasRetenidas_.erase(chatId);
        if (!synced) escrituras_.guardarSinEsperar([chatId](LocalStore& s) { return s.markHistorySynced(chatId); });
        std::optional<int64_t> inicio = cursor;
        // Where the unbroken stored stretch begins. With a cursor the page joins on there. Without
        // one, a page of 50 or more begins at its oldest message, as there may be older ones,
        // while a shorter page is the whole history and gives 0.
        if (!cursor) inicio = tanda.size() >= static_cast<size_t>(kPagina) ? masViejoDe(tanda) : 0;
        // An empty page still sets the bound: the cursor, or 0 for a chat with no messages.
        if (tanda.empty()) {
            if (inicio) {
                const int64_t t = *inicio;
                escrituras_.guardarSinEsperar([chatId, t](LocalStore& s) { return s.bajarInicioContiguo(chatId, t); });
            }
        } else {
            // The store gets its own copy; the page then moves into the timeline.
            auto g = _guardarTandaSincronizada(chatId, tanda, masNuevoDe(tanda), inicio);
            // The chat may have left the list while the request was on its way.
            if (std::as_const(*this)._chatPorId(chatId)) {
                // Kept in two variables so that both steps run; joined with || in one expression,
                // a change in the first would skip the merge.
                const bool a = _reconciliarPendientes(chatId, tanda);
                const bool b = _fusionarMensajes(chatId, std::move(tanda), false);
                if (a || b) notifyListeners();
            }
            // The load ends once the store holds the page and its bounds, so that an older
            // page asked next reads where the stored stretch starts now (its writes are
            // chained).
            co_await g;
        }
        if (llegoDespues && !muerto()) {
            // Back in the store too, so that a program killed before the fetch ends still
            // fetches at its next start.
            const int64_t desde = *llegoDespues;
            escrituras_.guardarSinEsperar([chatId, desde](LocalStore& s) { return s.retrocederCursorDeSync(chatId, desde); });
            co_await _traerNuevos(chatId, llegoDespues);
        }
    } catch (...) {
        logLine("chat",
                QStringLiteral("no se pudo sincronizar %1: %2").arg(chatId, textoDeError(std::current_exception())));
    }
}

// Stores a page and then its bounds. The order matters: if storing the messages fails, the sync
// point does not advance and the next sync asks for them again. Bounds passed as nothing are left
// alone, and no member is used after the first await.
QCoro::Task<void> WorkspaceController::_guardarTandaSincronizada(QString chatId, JsonList tanda,
                                                                 std::optional<int64_t> nuevo,
                                                                 std::optional<int64_t> inicio) {
    escrituras_.vaciar();
    auto store = localStore_;
    try {
        if (!tanda.empty()) co_await store->upsertMessages(chatId, tanda);
        if (nuevo) co_await store->avanzarCursorDeSync(chatId, *nuevo);
        if (inicio) co_await store->bajarInicioContiguo(chatId, *inicio);
    } catch (...) {
        logLine("chat", QStringLiteral("no se pudo guardar la tanda de %1: %2")
                            .arg(chatId, textoDeError(std::current_exception())));
    }
}

// Collects the messages from the cursor onwards, page by page, or a single page when there is no
// cursor. A failed request throws to the caller and the pages gathered so far are lost with it.
QCoro::Task<JsonList> WorkspaceController::_pedirDesde(QString chatId, std::optional<int64_t> cursor) {
    auto servidor = servidor_;
    JsonList resultado;
    std::set<std::string> vistos;
    bool mismoMs = false;
    for (int vuelta = 0; vuelta < kMaxPaginas; ++vuelta) {
        std::optional<int64_t> after;
        // Starts one millisecond early, so that other messages sharing the cursor's millisecond
        // are not missed. Cursor 1000 asks after 999; the repeats this brings are dropped by id.
        if (cursor) after = mismoMs ? *cursor : *cursor - 1;
        JsonList pagina = co_await servidor->fetchMessages(chatId, kPagina, std::nullopt, after);
        std::optional<int64_t> nuevo;
        for (auto& m : pagina) {
            if (!m.is_object()) continue;
            sinClavesLocales(m);
            // The time is read before repeats are dropped, so that it reflects the whole page.
            if (const auto t = enteroDeNumero(campo(m, "createdAtMs")); t && (!nuevo || *t > *nuevo)) nuevo = t;
            const auto id = idDelElemento(m);
            if (id && !vistos.insert(id->toStdString()).second) continue;
            resultado.push_back(std::move(m));
        }
        // A page that is not full is the last, and one without times gives nowhere to continue
        // from.
        if (!cursor || pagina.size() < static_cast<size_t>(kPagina) || !nuevo) break;
        // A full page whose newest message is at 1500 moves the cursor from 1000 to 1500. If its
        // newest is still 1000, the page never left that millisecond: the next request asks after
        // 1000 instead of 999, and a second one without progress ends the loop, which would
        // otherwise repeat the same page.
        if (*nuevo > *cursor) {
            cursor = nuevo;
            mismoMs = false;
        } else {
            if (mismoMs) break;
            mismoMs = true;
        }
    }
    co_return resultado;
}

// Brings what is new for a chat without reading its stored messages, starting from the earlier of
// the given time and the stored sync point. Errors are swallowed; after a failed request the sync
// point has not moved.
QCoro::Task<void> WorkspaceController::_traerNuevos(QString chatId, std::optional<int64_t> desde) {
    std::weak_ptr<int> vivo = vida_;
    escrituras_.vaciar();
    auto store = localStore_;
    try {
        std::optional<int64_t> cursor;
        try {
            cursor = co_await store->cursorDeSync(chatId);
        } catch (...) {}
        // The controller may have gone while the store answered.
        if (vivo.expired() || disposed_) co_return;
        std::optional<int64_t> inicio = desde;
        // With 4000 given and the cursor at 9000 it starts at 4000; with only one of them, from
        // that one; with neither, a single page is asked for.
        if (cursor) inicio = desde ? std::min(*desde, *cursor) : *cursor;
        JsonList tanda = co_await _pedirDesde(chatId, inicio);
        if (vivo.expired() || disposed_ || tanda.empty()) co_return;
        // No start is passed: this page extends the stored stretch forwards and says nothing of
        // how far back it reaches.
        auto g = _guardarTandaSincronizada(chatId, tanda, masNuevoDe(tanda), std::nullopt);
        if (!std::as_const(*this)._chatPorId(chatId)) co_return;
        const bool a = _reconciliarPendientes(chatId, tanda);
        const bool b = _fusionarMensajes(chatId, std::move(tanda), false);
        if (a || b) notifyListeners();
    } catch (...) {}
}

// Serves a reload requested by the server: at once if the chat's messages are loaded, otherwise by
// leaving the time for _cargarMensajes to pick up when the chat is loaded.
QCoro::Task<void> WorkspaceController::_recargarRetenidos(QString chatId, int64_t desde) {
    std::weak_ptr<int> vivo = vida_;
    escrituras_.vaciar();
    auto store = localStore_;
    const int64_t t = desde - 1;
    try {
        // If this fails the reload still works in this run, because t is passed on as well.
        co_await store->retrocederCursorDeSync(chatId, t);
    } catch (...) {}
    if (vivo.expired() || disposed_ || !std::as_const(*this)._chatPorId(chatId)) co_return;
    if (mensajesCargados_.count(chatId)) {
        co_await _traerNuevos(chatId, t);
        if (vivo.expired() || disposed_) co_return;
        // The messages just brought into the chat on screen are already in view, so they are
        // marked as read.
        if (_isViewingChat(chatId)) _marcarLeidoAgrupado(chatId);
        co_return;
    }
    const auto it = recargasRetenidas_.find(chatId);
    // The earliest time wins: with 4000 waiting, a new 6000 changes nothing, since a load from
    // 4000 covers both.
    if (it == recargasRetenidas_.end() || t < it->second) recargasRetenidas_[chatId] = t;
}

// Closes the gap left by a lost connection: notes where each chat stands, refreshes the list, then
// brings the missing messages to the loaded chats.
QCoro::Task<void> WorkspaceController::_resincronizarTrasReconectar() {
    if (!conducta_.sincroniza) co_return;
    std::weak_ptr<int> vivo = vida_;
    std::map<QString, std::optional<int64_t>> desde;
    for (size_t i = 0; i < _chats.size(); ++i) {
        const Json& chat = std::as_const(_chats).chatEn(i);
        const auto id = idDelElemento(chat);
        if (!id) continue;
        if (!mensajesCargados_.count(*id)) {
            // A chat not loaded yet only keeps its last known message time for its first load. A
            // reload already waiting is not overwritten.
            if (const auto ts = enteroDeNumero(campo(chat, "lastMessageAtMs")); ts && !recargasRetenidas_.count(*id))
                recargasRetenidas_[*id] = *ts;
        } else {
            // Taken before the first await: a message arriving live during the refresh would raise
            // this time and hide the ones missed before it.
            desde[*id] = _ultimoTsDelServer(_chats.mensajesEn(i));
        }
    }
    co_await refreshChats();
    if (vivo.expired() || disposed_) co_return;
    // The active chat had no loaded messages, so it needs the full load rather than a catch-up.
    if (!desde.count(activeChatId_) && std::as_const(*this)._chatPorId(activeChatId_))
        auto t = loadMessages(activeChatId_);
    std::vector<QString> orden;
    // The active chat goes first, because the loop below waits for one chat before asking for the
    // next.
    if (desde.count(activeChatId_)) orden.push_back(activeChatId_);
    for (const auto& [id, ts] : desde)
        if (id != activeChatId_) orden.push_back(id);
    for (const auto& id : orden) {
        if (vivo.expired() || disposed_) co_return;
        // When the chat had no server message the time is empty, and the stored sync point
        // decides.
        co_await _traerNuevos(id, desde[id]);
    }
}

}  // namespace tolvan

// Which chats the chat list shows and in which order, the filter bar, and availability.

#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "core/lectura_de_mapas.h"
#include "features/workspace/presentation/controllers/entero_de_numero.h"

#include "core/log.h"
#include "features/workspace/domain/models/json_read.h"
#include "features/workspace/domain/models/vista_previa.h"
#include "features/workspace/data/acceso_al_servidor.h"
#include "features/workspace/presentation/controllers/lista/filtros_de_chats.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tolvan {

namespace {

// Works out which chats the list shows, and in what order, anew on each request. The stored order
// comes from _chats; chatsEnOrdenEnSitio moves pinned chats to the front, and chatsVisiblesEnSitio
// then applies the archive rule, the filter bar and the search. These two return pointers into
// _chats, while the JsonList variants return copies. Availability is fetched from the server and
// merged with events that arrive meanwhile. Both halves meet in _availabilityUserIdForChat, which
// tells a custom filter whose chat it is looking at.
bool presente(const Json& map, const char* key) {
    const Json* v = campo(map, key);
    return v && !v->is_null();
}

// Brings ids to one textual form, so that a numeric 7 and the string "7" compare equal. A missing
// value and a null both give an empty text.
QString textoDelValor(const Json* v) {
    if (!v) return {};
    if (v->is_string()) return QString::fromStdString(v->get<std::string>());
    if (v->is_null()) return {};
    return QString::fromStdString(v->dump());
}

}  // namespace

bool WorkspaceController::tieneNoLeidos(const Json& chat) {
    // The count may be a number or text. A chat marked unread by hand counts even when its count
    // is 0.
    return enteroDeNumeroOTexto(campo(chat, "unreadCount")).value_or(0) > 0 || esVerdadero(chat, "markedUnread");
}

// Tests for a non-null value, not for its size: a pinnedAt of 0 still means pinned.
bool WorkspaceController::esFijado(const Json& chat) { return presente(chat, "pinnedAt"); }

bool WorkspaceController::esArchivado(const Json& chat) { return presente(chat, "archivedAt"); }

void WorkspaceController::_sortChats() {
    if (!conducta_.ordenaPorActividad) return;
    _chats.ordenar();
}

void WorkspaceController::ponerEnSuLugar(const QString& chatId) {
    // With activity ordering off, the chats keep the order they already have.
    if (!conducta_.ordenaPorActividad) return;
    _chats.ponerEnSuLugar(chatId.toStdString());
}

// The pointers lead into _chats, so they must be used before that collection changes.
std::vector<const Json*> WorkspaceController::chatsEnOrdenEnSitio() const {
    std::vector<const Json*> fijados;
    std::vector<const Json*> resto;
    for (const auto& c : _chats.chats()) (esFijado(c) ? fijados : resto).push_back(&c);
    // The latest pin goes first, and equal pins keep their list order. With pinnedAt 300, 500,
    // none and 300, the result is 500, the two 300s as they stood, then the unpinned chat. A value
    // that cannot be read as a number counts as 0.
    std::stable_sort(fijados.begin(), fijados.end(), [](const Json* a, const Json* b) {
        return enteroDeNumeroOTexto(campo(*a, "pinnedAt")).value_or(0) >
               enteroDeNumeroOTexto(campo(*b, "pinnedAt")).value_or(0);
    });
    fijados.insert(fijados.end(), resto.begin(), resto.end());
    return fijados;
}

// buscado must already be in lower case, as only the chat's side is lowered here. A last message
// that is not text is treated as empty.
bool WorkspaceController::coincideConLaBusqueda(const Json& chat, const QString& buscado) {
    const QString nombre = textoDelValor(campo(chat, "name")).toLower();
    const Json* ultimo = campo(chat, "lastMessage");
    const QString vista =
        ultimo && ultimo->is_string() ? textoBuscableDeEtiqueta(textoDelValor(ultimo)).toLower() : QString();
    return nombre.contains(buscado) || vista.contains(buscado);
}

std::vector<const Json*> WorkspaceController::chatsVisiblesEnSitio() const {
    // Archived chats show only while a search is typed; the search itself is the text as
    // typed, blanks included.
    const QString& busqueda = filtros().busqueda();
    // The trimmed text decides about archived chats, while the untrimmed one does the matching. A
    // single space therefore keeps archived chats hidden, yet still drops chats with no blank in
    // their name or preview.
    const bool buscando = !busqueda.trimmed().isEmpty();
    const QString buscado = busqueda.toLower();
    std::vector<const Json*> r;
    for (const Json* c : chatsEnOrdenEnSitio()) {
        if (!buscando && esArchivado(*c)) continue;
        if (!chatPasaFiltro(*c)) continue;
        if (!buscado.isEmpty() && !coincideConLaBusqueda(*c, buscado)) continue;
        r.push_back(c);
    }
    return r;
}

JsonList WorkspaceController::chatsEnOrden() const {
    JsonList r;
    for (const Json* c : chatsEnOrdenEnSitio()) r.push_back(*c);
    return r;
}

// Applies the archive rule alone: neither the filter bar nor the search text narrows this list.
JsonList WorkspaceController::chatsDeLaLista() const {
    const bool buscando = !filtros().busqueda().trimmed().isEmpty();
    JsonList r;
    for (const Json* c : chatsEnOrdenEnSitio())
        if (buscando || !esArchivado(*c)) r.push_back(*c);
    return r;
}

JsonList WorkspaceController::chatsVisibles() const {
    JsonList r;
    for (const Json* c : chatsVisiblesEnSitio()) r.push_back(*c);
    return r;
}

QStringList WorkspaceController::idsDeChatsVisibles() const {
    QStringList ids;
    // Chats without a usable id are skipped, so this list can be shorter than chatsVisibles().
    for (const Json* c : chatsVisiblesEnSitio())
        if (std::optional<QString> id = textoOValor(campo(*c, "id"))) ids.append(std::move(*id));
    return ids;
}

const Json* WorkspaceController::filtroPropioActivo() const { return filtros().filtroPropioActivo(); }

std::optional<QString> WorkspaceController::nombreDelFiltroPropio() const {
    const Json* propio = filtroPropioActivo();
    if (!propio) return std::nullopt;
    // An active filter without a name gives an empty text, which keeps it apart from having no
    // custom filter.
    return textoDe(*propio, "name").value_or(QString());
}

bool WorkspaceController::chatPasaFiltro(const Json& chat) const {
    const QString& activo = filtros().activo();
    if (activo == QLatin1String("todos")) return true;
    if (activo == QLatin1String("no_leidos")) return tieneNoLeidos(chat);
    if (activo == QLatin1String("grupos")) return esVerdadero(chat, "isGroup");
    const Json* filtro = filtroPropioActivo();
    // An active value that matches no known filter lets every chat through, so the list is not
    // left empty.
    if (!filtro) return true;
    // Custom filters select people, so groups, broadcasts and the chat with oneself never pass.
    if (esVerdadero(chat, "isGroup") || esVerdadero(chat, "isBroadcast") || esVerdadero(chat, "isSelf")) return false;
    std::set<QString> miembros;
    if (const Json* ids = campo(*filtro, "memberIds"); ids && ids->is_array())
        for (const auto& id : *ids) miembros.insert(textoDelValor(&id));
    // A known person id settles the matter. The chat's name is compared with memberIds just when
    // there is no such id and personasPorNombre is on.
    if (const auto persona = _availabilityUserIdForChat(chat)) return miembros.count(*persona) > 0;
    if (!conducta_.personasPorNombre) return false;
    return miembros.count(textoDelValor(campo(chat, "name"))) > 0;
}

const QString& WorkspaceController::chatSearchQuery() const { return filtros().busqueda(); }

void WorkspaceController::setChatSearchQuery(const QString& query) {
    filtros().buscar(query);
    notifyListeners();
}

std::optional<QString> WorkspaceController::_availabilityUserIdForChat(const Json& chat) const {
    // The sources are tried in order: the explicit peer, one's own id for a self chat, then the
    // member list.
    if (esVerdadero(chat, "isGroup") || esVerdadero(chat, "isBroadcast")) return std::nullopt;
    if (presente(chat, "peerUserId")) return textoDelValor(campo(chat, "peerUserId"));
    if (esVerdadero(chat, "isSelf")) return myUserId_ ? myUserId_ : disponibilidades_.miId();
    if (const Json* miembros = campo(chat, "members"); miembros && miembros->is_array())
        for (const auto& m : *miembros) {
            const Json* id = campo(m, "id");
            if (!id || id->is_null()) continue;
            const QString texto = textoDelValor(id);
            // Picks the first member who is not the user: with members 1 and 2 and own id 1, the
            // result is 2. While the own id is unknown, the first member with an id is taken.
            if (!myUserId_ || texto != *myUserId_) return texto;
        }
    return std::nullopt;
}

QCoro::Task<void> WorkspaceController::refreshAvailability() {
    // Who is online is forgotten before the request, so that part stays empty if the fetch fails.
    disponibilidades_.olvidarEnLinea();
    co_await _fetchAvailability();
}

QCoro::Task<void> WorkspaceController::_fetchAvailability() {
    if (disposed_) co_return;
    std::weak_ptr<int> vivo = vida_;
    auto servidor = servidor_;
    // A presence or availability event that arrives while the list is on its way is newer
    // than the answer: the answer is applied and then those events again on top of it.
    // Refetching instead could go on for ever under steady presence traffic.
    const Disponibilidades::Foto antes = disponibilidades_.foto();
    // A failed request is dropped silently and the people already known stay in place.
    try {
        auto personas = co_await servidor->people();
        if (vivo.expired() || disposed_) co_return;
        // An unchanged generation means that no event came in during the wait, so the answer can
        // be applied as it is.
        if (antes.generacion == disponibilidades_.generacion()) {
            updateAvailabilityPeople(personas);
            co_return;
        }
        // Keep what the events said since the request left.
        const Disponibilidades::Cambios cambios = disponibilidades_.cambiosDesde(antes);
        agrupar([&] {
            updateAvailabilityPeople(personas);
            disponibilidades_.reaplicar(cambios);
        });
    } catch (...) {}
}

void WorkspaceController::updateAvailabilityPeople(const std::vector<AvailabilityPerson>& people) {
    // Returns before touching any state, so a late call on a disposed controller notifies nobody.
    if (disposed_) return;
    disponibilidades_.tomarPersonas(people);
    notifyListeners();
}

}  // namespace tolvan

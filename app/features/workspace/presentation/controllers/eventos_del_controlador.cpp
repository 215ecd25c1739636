/*
 * Applies live events to the workspace controller's state: a handler checks that the event has the
 * parts it needs, then edits the held chat map or hands the payload to the controller or one of
 * its helpers. Handlers that edit a chat map return true after the edit, while those for receipts,
 * typing and chat removal pass their result on through other calls and return false. Where a chat
 * must be held, it is looked up first, so an event for an unknown chat creates no entry.
 */
#include "features/workspace/presentation/controllers/eventos_del_controlador.h"
#include "features/workspace/presentation/controllers/entero_de_numero.h"

#include "core/lectura_de_mapas.h"
#include "core/log.h"
#include "features/workspace/data/local/local_store.h"
#include "features/workspace/domain/models/availability.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <utility>

namespace tolvan {

namespace {

// Takes the payload's place when a receipt names no chat.
const Json kNulo;

}  // namespace

void EventosDelControlador::cambioDelServidor() { c_._contarCambio(); }

void EventosDelControlador::guardarChat(const QString& chatId) { c_._persistChat(chatId); }

// ---- Messages ----

bool EventosDelControlador::mensajeNuevo(const EventoEnVivo& e) {
    // The most frequent frame: it finds its chat itself and writes it through itself.
    if (!e.chatId() || !e.payloadEsObjeto()) return false;
    c_._mensajeNuevo(*e.chatId(), e.clientTempId(), e.payload());
    return false;
}

bool EventosDelControlador::mensajeActualizado(const EventoEnVivo& e) {
    // as_const picks the read-only lookup, since the chat is only tested for here; handlers that
    // edit the map use the mutable one.
    if (!e.chatId() || !e.payloadEsObjeto() || !std::as_const(c_)._chatPorId(*e.chatId())) return false;
    c_._mensajeActualizado(*e.chatId(), e.payload());
    return true;
}

bool EventosDelControlador::mensajeRechazado(const EventoEnVivo& e) {
    // Both ids are needed to find the rejected send. The payload is passed on as it came, object
    // or not.
    if (!e.chatId() || !e.clientTempId()) return false;
    c_._envioRechazado(*e.chatId(), *e.clientTempId(), e.payload());
    return true;
}

bool EventosDelControlador::acuseDeEstado(const EventoEnVivo& e) {
    const auto& chatId = e.chatId();
    // "message.read" is applied as 3 and any other type as 2. Without a chat nothing is applied,
    // but the receipt is still announced below, with an empty chat id and a null payload.
    if (chatId) c_._applyReceipt(*chatId, e.payload(), e.tipo() == "message.read" ? 3 : 2);
    c_._avisarAcuse(chatId.value_or(QString()), chatId ? e.payload() : kNulo);
    c_.soloFino_ = true;
    return false;
}

bool EventosDelControlador::acuse(const EventoEnVivo& e) {
    const auto& chatId = e.chatId();
    c_._avisarAcuse(chatId.value_or(QString()), chatId ? e.payload() : kNulo);
    c_.soloFino_ = true;
    return false;
}

bool EventosDelControlador::leidoEnOtroLado(const EventoEnVivo& e) {
    if (!e.chatId()) return false;
    const QString& chatId = *e.chatId();
    // Emitted before the lookup, so listeners hear it even when the chat is not held or has
    // nothing unread.
    Q_EMIT c_.alLeerEnOtroLado(chatId);
    Json* chat = c_._chatPorId(chatId);
    if (!chat || !WorkspaceController::tieneNoLeidos(*chat)) {
        c_.soloFino_ = true;
        return false;
    }
    (*chat)["unreadCount"] = 0;
    // The mark is a key of its own, removed rather than set to false; resetting the count alone
    // would leave it behind.
    chat->erase("markedUnread");
    return true;
}

// ---- Typing, presence and availability ----

bool EventosDelControlador::escritura(const EventoEnVivo& e) {
    if (!e.chatId() || !e.payloadEsObjeto()) return false;
    c_.escritura_.aplicar(*e.chatId(), e.payload());
    c_.soloFino_ = true;
    return false;
}

bool EventosDelControlador::presencia(const EventoEnVivo& e) {
    if (e.payloadEsObjeto()) {
        if (const auto userId = textoDe(e.payload(), "userId")) {
            // Announced only when ponerEnLinea() returns true.
            if (c_.disponibilidades_.ponerEnLinea(*userId, esVerdadero(e.payload(), "online")))
                c_.avisoDePresencia.avisar(*userId);
        }
    }
    c_.soloFino_ = true;
    return true;
}

bool EventosDelControlador::disponibilidad(const EventoEnVivo& e) {
    // Noted before the payload is looked at, so an event that turns out unusable counts too.
    c_.disponibilidades_.anotarEvento();
    const bool conObjeto = e.payloadEsObjeto();
    const auto userId = conObjeto ? textoDe(e.payload(), "userId") : std::nullopt;
    const Json* disp = conObjeto ? campo(e.payload(), "availability") : nullptr;
    if (userId && disp && disp->is_object()) {
        // An option that cannot be read is logged and the exception ends here. ponerOpcion() is
        // then not reached, so the user's option is not replaced, yet the user is still announced
        // below.
        try {
            c_.disponibilidades_.ponerOpcion(*userId, AvailabilityOption::fromJson(*disp));
        } catch (const std::exception& ex) {
            logLine("ws",
                    QStringLiteral("disponibilidad ilegible de %1: %2").arg(*userId, QString::fromUtf8(ex.what())));
        }
        c_.avisoDePresencia.avisar(*userId);
    }
    return true;
}

// ---- Chats ----

bool EventosDelControlador::chatActualizado(const EventoEnVivo& e) {
    if (!e.chatId() || !e.payloadEsObjeto()) return false;
    c_._chatActualizado(*e.chatId(), e.payload());
    return true;
}

bool EventosDelControlador::chatQuitado(const EventoEnVivo& e) {
    if (!e.chatId()) return false;
    const QString& chatId = *e.chatId();
    auto& chats = c_._chats;
    // The order of the tests matters: quitar() runs first, so empty() and front() see the list
    // without the removed chat. The active chat moves to the first one left only when the removed
    // chat was the active one.
    if (chats.quitar(chatId.toStdString()) && chatId == c_.activeChatId_ && !chats.empty()) {
        c_.seleccion.limpiar();
        const Json* primero = campo(chats.chats().front(), "id");
        if (primero && primero->is_string()) c_.activeChatId_ = QString::fromStdString(primero->get<std::string>());
        c_.chatCerrado_ = true;
    }
    c_._olvidarEstadoDelChat(chatId);
    // chatId refers into the event, so the write carries its own copy of the id.
    const QString quitado = chatId;
    // guardarSinEsperar() starts the writes already noted in this turn first, so the removal comes
    // after them and an earlier message of this chat is not stored behind it.
    c_.escrituras_.guardarSinEsperar([quitado](LocalStore& s) { return s.removeChat(quitado); });
    c_.notifyListeners();
    return false;
}

bool EventosDelControlador::chatFijado(const EventoEnVivo& e) {
    Json* chat = e.chatId() ? c_._chatPorId(*e.chatId()) : nullptr;
    if (!chat || !e.payloadEsObjeto()) return false;
    // A number pins the chat, with any fraction cut off; a missing, null or non-numeric value
    // unpins it by removing the key.
    if (const auto t = enteroDeNumero(campo(e.payload(), "pinnedAt")))
        (*chat)["pinnedAt"] = *t;
    else
        chat->erase("pinnedAt");
    return true;
}

bool EventosDelControlador::mensajeFijado(const EventoEnVivo& e) {
    if (!e.chatId() || !e.payloadEsObjeto() || !std::as_const(c_)._chatPorId(*e.chatId())) return false;
    c_._ponerMensajeFijado(*e.chatId(), campo(e.payload(), "pinnedMessage"));
    return true;
}

bool EventosDelControlador::archivoOMarca(const EventoEnVivo& e) {
    if (!e.chatId() || !e.payloadEsObjeto() || !std::as_const(c_)._chatPorId(*e.chatId())) return false;
    c_._aplicarArchivoOMarcaRemota(e.tipo(), *e.chatId(), e.payload());
    return true;
}

// No chat id is required here; the payload alone is handed on.
bool EventosDelControlador::destacado(const EventoEnVivo& e) {
    if (e.payloadEsObjeto()) c_._aplicarDestacadoRemoto(e.payload());
    return true;
}

bool EventosDelControlador::filtrosActualizados(const EventoEnVivo&) {
    // Nothing in the event is read: it only starts a refresh, which is not waited for.
    auto t = c_.refreshChatFilters();
    return true;
}

// ---- Tasks and boards ----

bool EventosDelControlador::tareaActualizada(const EventoEnVivo& e) {
    if (!e.chatId() || !e.payloadEsObjeto() || !std::as_const(c_)._chatPorId(*e.chatId())) return false;
    c_._tareaActualizada(*e.chatId(), e.payload());
    return true;
}

// Rebuilds the chat's label list. With labels A, B, C, an update of B puts the payload in B's
// place, and an update of an unknown D appends it; other event types just leave out the label with
// that id. If the list repeats an id, an update keeps one entry for it.
bool EventosDelControlador::etiqueta(const EventoEnVivo& e) {
    Json* chat = e.chatId() ? c_._chatPorId(*e.chatId()) : nullptr;
    if (!chat || !e.payloadEsObjeto()) return false;
    const Json& payload = e.payload();
    const bool actualizada = e.tipo() == "label.updated";
    const Json* id = campo(payload, "id");
    Json etiquetas = Json::array();
    const Json* previas = campo(*chat, "labels");
    bool reemplazada = false;
    if (previas && previas->is_array())
        for (const auto& l : *previas) {
            const Json* lid = campo(l, "id");
            // Ids are compared as JSON values, so the number 5 and the text "5" differ. A label
            // without an id never matches and is kept.
            const bool misma = id && lid && *lid == *id;
            if (!misma) {
                etiquetas.push_back(l);
            } else if (actualizada && !reemplazada) {
                etiquetas.push_back(payload);
                reemplazada = true;
            }
        }
    if (actualizada && !reemplazada) etiquetas.push_back(payload);
    (*chat)["labels"] = std::move(etiquetas);
    return true;
}

bool EventosDelControlador::tableroReordenado(const EventoEnVivo& e) {
    Json* chat = e.chatId() ? c_._chatPorId(*e.chatId()) : nullptr;
    if (!chat || !e.payloadEsObjeto()) return false;
    const Json* claves = campo(e.payload(), "columnKeys");
    if (claves && claves->is_array()) {
        Json orden = Json::array();
        // The order is stored as texts: the number 5 becomes "5". A key that is already text is
        // copied, because dump() would put quotes inside it.
        for (const auto& k : *claves) orden.push_back(k.is_string() ? k : Json(k.dump()));
        (*chat)["boardColumnOrder"] = std::move(orden);
    }
    return true;
}

bool EventosDelControlador::columnasDelTablero(const EventoEnVivo& e) {
    Json* chat = e.chatId() ? c_._chatPorId(*e.chatId()) : nullptr;
    if (!chat || !e.payloadEsObjeto()) return false;
    const Json* estados = campo(e.payload(), "estados");
    // Without a list the board is left as it was, and false is returned.
    if (!estados || !estados->is_array()) return false;
    c_._aplicarTableroAlChat(*chat, *estados);
    return true;
}

// ---- Access links of the open chat ----

bool EventosDelControlador::presenciaDeEnlace(const EventoEnVivo& e) {
    // Links are followed for the active chat only; events of other chats are dropped.
    if (!e.chatId() || *e.chatId() != c_.activeChatId_) return false;
    const auto linkId = e.payloadEsObjeto() ? textoDe(e.payload(), "linkId") : std::nullopt;
    // A link it does not hold: the list is fetched again.
    if (linkId && !c_.chatAbierto_.presenciaDeEnlace(*linkId, e.payload())) auto t = c_.loadChatLinks();
    return true;
}

bool EventosDelControlador::enlaceCerrado(const EventoEnVivo& e) {
    if (!e.chatId() || *e.chatId() != c_.activeChatId_ || !e.payloadEsObjeto()) return false;
    c_.chatAbierto_.enlaceCerrado(e.payload());
    return true;
}

// Every other type only ends in the notification of the frame.
bool EventosDelControlador::otroTipo(const EventoEnVivo&) { return true; }

}  // namespace tolvan

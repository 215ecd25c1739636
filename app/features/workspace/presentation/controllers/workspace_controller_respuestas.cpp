// Answers to events, poll votes, reactions and the selection of messages: the controller's
// side of InteraccionesDeMensajes, which holds the rules, and the operations forwarded to it.

#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/controllers/contexto_del_controlador.h"

#include "core/clock.h"
#include "features/workspace/data/local/local_store.h"
#include "features/workspace/domain/models/asistencia_de_evento.h"
#include "features/workspace/domain/models/evento.h"
#include "features/workspace/presentation/controllers/mensajes/interacciones_de_mensajes.h"

#include <nlohmann/json.hpp>

namespace tolvan {

// Adapter between InteraccionesDeMensajes and the controller: it answers the rules' questions from
// the controller's data and applies their changes to it. It also owns the rules object, so both
// are created and destroyed together. Messages reach the rules as a reference inside a callback or
// as a copy, so they need not hold a pointer into the chats.
class WorkspaceController::EnlaceDeRespuestas final : public Enlace, public InteraccionesDeMensajes::Anfitrion {
public:
    // Hands out *this while the object is still being built. c_ is declared before interacciones
    // and so is set first, which means a call back during that construction already finds its
    // controller.
    explicit EnlaceDeRespuestas(WorkspaceController& c) : c_(c), interacciones(c.contexto(), *this, c.seleccion) {}

    const Clock& reloj() const override { return c_.clock_; }

    // False means the chat was not found and ver was not called.
    bool verChat(const QString& chatId, const std::function<void(const Json&)>& ver) const override {
        const Json* chat = c_._chatPorId(chatId);
        if (!chat) return false;
        ver(*chat);
        return true;
    }
    void verMensajes(const QString& chatId, const std::function<void(const Json&)>& ver) const override {
        if (const CronologiaDelChat* mensajes = c_.mensajesDe(chatId))
            for (const Json& m : *mensajes) ver(m);
    }
    std::optional<Json> mensaje(const QString& chatId, const QString& id) const override {
        return c_._mensajeEnMemoria(chatId, id);
    }
    // Changes only the message in memory; nothing here writes to the store. With fino the notice
    // is limited to the chat's messages, otherwise all listeners are notified. False means the
    // chat's list or the message was not found, and then nobody is notified.
    bool ponerMensaje(const QString& chatId, const QString& id, const Json& mensaje, bool fino) override {
        CronologiaDelChat* mensajes = c_._mensajesParaCambiar(chatId);
        const auto i = mensajes ? mensajes->posicionDe(id.toStdString()) : std::nullopt;
        if (!i) return false;
        mensajes->reemplazarEn(*i, mensaje);
        if (fino)
            c_._avisarMensajeDe(chatId);
        else
            c_.notifyListeners();
        return true;
    }
    void reemplazarMensaje(const QString& chatId, const QString& id, const Json& mensaje, bool fino) override {
        if (fino)
            c_._reemplazarMensajeFino(chatId, id, mensaje);
        else
            c_._reemplazarMensaje(chatId, id, mensaje);
    }
    // The message is taken by value because it is edited before it replaces the one on screen. The
    // filter on reactions needs the chat, so it is skipped when the chat is not found, while the
    // replacement is still tried.
    void tomarDelServidor(const QString& chatId, const QString& id, Json mensaje, bool fino) override {
        sinClavesLocales(mensaje);
        if (const Json* chat = c_._chatPorId(chatId)) c_._sinReaccionesDeBloqueados(mensaje, *chat);
        reemplazarMensaje(chatId, id, mensaje, fino);
    }
    std::optional<QString> personaDelChat(const Json& chat) const override {
        return c_._availabilityUserIdForChat(chat);
    }
    bool bloqueado(const std::optional<QString>& userId) const override { return c_.estaBloqueado(userId); }
    std::optional<QString> miId() const override { return c_._miIdParaEnviar(); }
    QString miNombre() const override { return c_._yoEnHistorial(); }
    std::optional<QString> miAvatar() const override { return c_.profileAvatarUrl(); }

private:
    WorkspaceController& c_;

public:
    InteraccionesDeMensajes interacciones;
};

QString WorkspaceController::_yoEnHistorial() const {
    // Trimming only decides whether there is a name: "   " gives "Vos", but " Ana " is returned
    // with its spaces.
    return profileName().trimmed().isEmpty() ? QStringLiteral("Vos") : profileName();
}

// Replaces one message in memory, then in the store, and then notifies only for that chat's
// messages.
void WorkspaceController::_reemplazarMensajeFino(const QString& chatId, const QString& messageId, const Json& message) {
    CronologiaDelChat* mensajes = _mensajesParaCambiar(chatId);
    const auto i = mensajes ? mensajes->posicionDe(messageId.toStdString()) : std::nullopt;
    // A message that is no longer in the list stops here, so the store write below cannot bring it
    // back.
    if (!i) return;
    mensajes->reemplazarEn(*i, message);
    // The lambda holds its own copies of the chat id and the message, since the write may run
    // after this method has returned.
    if (conducta_.cambiaEnElServidor)
        escrituras_.guardarSinEsperar([chatId, message](LocalStore& s) { return s.upsertMessage(chatId, message); });
    _avisarMensajeDe(chatId);
}

QCoro::Task<std::optional<QString>> OperacionesDeRespuestas::responderEvento(
    QString messageId, std::optional<RespuestaDeAsistencia> respuesta) {
    // This is not a coroutine itself: it returns the inner task, and the arguments taken by value
    // are moved on into it.
    return interaccionesDeMensajes().responderEvento(std::move(messageId), respuesta);
}

QCoro::Task<std::optional<QString>> OperacionesDeRespuestas::cambiarEvento(QString messageId,
                                                                           std::optional<Evento> nuevo, bool cancelar) {
    return interaccionesDeMensajes().cambiarEvento(std::move(messageId), std::move(nuevo), cancelar);
}

QCoro::Task<bool> OperacionesDeRespuestas::votarEncuesta(QString messageId, QString optionId) {
    return interaccionesDeMensajes().votarEncuesta(std::move(messageId), std::move(optionId));
}

bool OperacionesDeRespuestas::puedoReaccionarEn(const Json& chat) const {
    return interaccionesDeMensajes().puedoReaccionarEn(chat);
}

void OperacionesDeRespuestas::reactToMessage(const QString& messageId, const QString& emoji) {
    interaccionesDeMensajes().reactToMessage(messageId, emoji);
}

void OperacionesDeRespuestas::toggleMessageSelection(const QString& messageId) {
    interaccionesDeMensajes().toggleMessageSelection(messageId);
}

void OperacionesDeRespuestas::clearMessageSelection() { interaccionesDeMensajes().clearMessageSelection(); }

int OperacionesDeRespuestas::selectedMessageCount() const { return interaccionesDeMensajes().selectedMessageCount(); }

JsonList OperacionesDeRespuestas::seleccionadosEnOrden() const {
    return interaccionesDeMensajes().seleccionadosEnOrden();
}

InteraccionesDeMensajes& OperacionesDeRespuestas::interaccionesDeMensajes() const {
    // Const operations such as selectedMessageCount also come through here and may have to create
    // the adapter, hence the const_cast. It relies on the controller not being declared const.
    WorkspaceController& c = const_cast<WorkspaceController&>(controlador());
    // Built on first use and then kept, so later calls reach the same rules object and whatever
    // state it holds.
    if (!c.respuestas_) c.respuestas_.reset(new WorkspaceController::EnlaceDeRespuestas(c));
    // The cast is valid because respuestas_ is filled above with an EnlaceDeRespuestas; another
    // type stored there would break it.
    return static_cast<WorkspaceController::EnlaceDeRespuestas&>(*c.respuestas_).interacciones;
}

// The downcast holds only while this object is the base part of a WorkspaceController; it must not
// be instantiated alone.
WorkspaceController& OperacionesDeRespuestas::controlador() { return static_cast<WorkspaceController&>(*this); }

const WorkspaceController& OperacionesDeRespuestas::controlador() const {
    return static_cast<const WorkspaceController&>(*this);
}

}  // namespace tolvan

#pragma once

#include "features/workspace/presentation/controllers/contexto_del_controlador.h"
#include "core/json.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace tolvan {

// The retry of a failed message without upload never sends blindly: it first fetches the
// chat's newest messages from the server, so that a message that did arrive (only its
// confirmation was lost) is matched and replaces the local copy instead of going out twice.
// Holds the ids whose check runs, the ids the check found unsent (consumed by the re-send),
// and the unsent messages the user removed (kept out of cache reloads in this run).
class VerificacionDeReenvios {
public:
    // What the check needs of its owner. The chat's messages are reached through calls that
    // run while the message is held: nothing here keeps a pointer into the owner's chats.
    class Anfitrion {
    public:
        virtual ~Anfitrion() = default;
        // Runs `ver` on the messages before the one with that text id, nearest first, while
        // it returns true (on none when that message is not held); false when the chat is
        // not held.
        virtual bool verAnteriores(const QString& chatId, const QString& id,
                                   const std::function<bool(const Json&)>& ver) const = 0;
        // Runs `ver` on the message with that id; false when it is not held.
        virtual bool verMensaje(const QString& chatId, const QString& id,
                                const std::function<void(const Json&)>& ver) const = 0;
        // Runs `cambio` on the message with that id; false when it is not held.
        virtual bool cambiarMensaje(const QString& chatId, const QString& id,
                                    const std::function<void(Json&)>& cambio) = 0;
        // Fetches the chat's messages after the point (or the stored cursor), stores them and
        // reconciles them with my pending and failed copies. Errors are the owner's to swallow.
        virtual QCoro::Task<void> traerNuevos(QString chatId, std::optional<int64_t> desde) = 0;
        // The check found the message unsent while its chat is open: send it again.
        virtual void reenviar(const QString& chatId, const QString& id) = 0;
        // Stores the copy of that unsent message.
        virtual void guardarNoEnviado(const QString& chatId, const QString& id) = 0;
        virtual void avisarMensajesDe(const QString& chatId) = 0;
    };

    // The owner outlives the check.
    VerificacionDeReenvios(ContextoDelControlador& contexto, Anfitrion& anfitrion);
    ~VerificacionDeReenvios();
    VerificacionDeReenvios(const VerificacionDeReenvios&) = delete;
    VerificacionDeReenvios& operator=(const VerificacionDeReenvios&) = delete;

    // The user's retry of a message without upload: "pending" again without its cause (its
    // code, text and detail stay until the server's copy replaces it).
    static void marcarReintentando(Json& message);

    bool verificando(const QString& id) const { return verificando_.count(id) > 0; }
    // True once for an id the check found unsent (then the retry re-sends directly).
    bool tomarVerificado(const QString& id) { return reenvioVerificado_.erase(id) > 0; }

    // Runs the server check for the message; a second call for the same id while the first
    // runs does nothing. The checks of one chat end in the order they were started: a
    // check whose answer comes early waits for the earlier ones, so that retried messages
    // leave in the order the user pressed retry. The id counts as being checked until then.
    QCoro::Task<void> verificarYReintentar(QString chatId, QString id);

    void anotarQuitado(const QString& id) { quitadosSinEnviar_.insert(id); }
    bool fueQuitado(const QString& id) const { return quitadosSinEnviar_.count(id) > 0; }

private:
    struct Turno {
        QString id;
        bool respondido = false;  // the server check is done
    };
    // Concludes, in order, the answered checks at the head of the chat's line.
    void concluirRespondidos(const QString& chatId);
    // After the check: nothing when the message arrived; else re-sends it, or marks it failed
    // again when another chat was opened meanwhile.
    void concluir(const QString& chatId, const QString& id);

    ContextoDelControlador& contexto_;
    Anfitrion& anfitrion_;
    std::map<QString, std::deque<Turno>> turnos_;  // chat id -> checks in the order started
    std::set<QString> verificando_;
    std::set<QString> reenvioVerificado_;
    std::set<QString> quitadosSinEnviar_;
    std::shared_ptr<int> vida_ = std::make_shared<int>(0);
};

}  // namespace tolvan

#pragma once

#include "features/workspace/presentation/controllers/contexto_del_controlador.h"
#include "core/json.h"
#include "features/workspace/domain/models/fallo_de_envio.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace tolvan {

class ColaDeEnvios;
class CorteDeSubida;
class ProgresoDeSubidas;

// One attachment send, kept from its start until the server confirms the message or the
// user removes it; it survives a failure so that a retry can reuse it (and skip the
// upload when the media URL is already known).
struct EnvioDeAdjunto {
    using AlAvanzar = std::function<void(double fraction)>;
    // Performs the upload and gives the relative media URL.
    using Subir = std::function<QCoro::Task<QString>(AlAvanzar, std::shared_ptr<CorteDeSubida>)>;
    // Builds the "message.send" envelope once the media URL is known.
    using ArmarSobre = std::function<Json(const QString& mediaUrl)>;

    QString id;
    QString chatId;
    Subir subir;
    ArmarSobre armarSobre;
    std::optional<int64_t> tamanio;        // bytes, when known
    std::shared_ptr<CorteDeSubida> corte;  // the running upload's cut handle
    std::optional<QString> mediaUrl;       // set once the upload succeeded
    double progreso = 0;                   // last fraction reported
};

// Runs attachment sends in their chat's turn: reserves the turn, uploads with progress and
// a cut handle, checks the size limit, then hands the envelope to the queue; a failure is
// recorded on the message and releases the turn so that the messages behind it leave.
class EnviosDeAdjuntos {
public:
    // What the sends need of their owner. Messages are named by chat and temporary id and
    // looked up again on every call: nothing here keeps a pointer into the owner's chats.
    class Anfitrion {
    public:
        virtual ~Anfitrion() = default;
        // Runs `cambio` on the message with that temporary id in that chat; false when
        // there is none.
        virtual bool cambiarMensaje(const QString& chatId, const QString& id,
                                    const std::function<void(Json&)>& cambio) = 0;
        // Stores the copy of that unsent message (errors ignored by the owner).
        virtual void guardarNoEnviado(const QString& chatId, const QString& id) = 0;
        // Marks the message failed (and stores, signals and announces it).
        virtual void marcarFallido(const QString& chatId, const QString& id, std::optional<FalloDeEnvio> fallo) = 0;
        // The largest upload allowed, in bytes (equal passes).
        virtual int64_t maxUploadBytes() const = 0;
    };

    // The queue, the progress and the owner outlive the sends.
    EnviosDeAdjuntos(ColaDeEnvios& cola, ProgresoDeSubidas& progreso, ContextoDelControlador& contexto,
                     Anfitrion& anfitrion);
    ~EnviosDeAdjuntos();
    EnviosDeAdjuntos(const EnviosDeAdjuntos&) = delete;
    EnviosDeAdjuntos& operator=(const EnviosDeAdjuntos&) = delete;

    // Registers the send, reserves its turn and runs it; the turn is released when the
    // envelope could not be queued (the error of an unexpected failure is passed on).
    QCoro::Task<void> enviar(std::shared_ptr<EnvioDeAdjunto> envio);
    // Uploads (unless the media URL is known) and queues the envelope; true when queued.
    QCoro::Task<bool> subirYMandar(std::shared_ptr<EnvioDeAdjunto> envio);
    // A progress report: the exact fraction in the registry, at most 0.99 in the message.
    void ponerProgreso(EnvioDeAdjunto& envio, double x);

    // The registered send of that temporary id, or null.
    std::shared_ptr<EnvioDeAdjunto> de(const QString& id) const;
    bool subiendo(const QString& id) const;
    size_t size() const { return envios_.size(); }
    // The server confirmed the message: the send is no longer needed.
    void olvidar(const QString& id);
    // The user removed the message: forget the send and cut its upload when one runs.
    void quitar(const QString& id);
    // The owner's disposal: cut every running upload and forget every send.
    void cerrar();

private:
    ColaDeEnvios& cola_;
    ProgresoDeSubidas& progreso_;
    ContextoDelControlador& contexto_;
    Anfitrion& anfitrion_;
    std::map<QString, std::shared_ptr<EnvioDeAdjunto>> envios_;
    // Weak copies tell continuations that resume after this object is gone.
    std::shared_ptr<int> vida_ = std::make_shared<int>(0);
};

}  // namespace tolvan

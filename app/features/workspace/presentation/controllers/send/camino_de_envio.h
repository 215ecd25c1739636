#pragma once

// The send road of a workspace: the message the composer answers, temporary ids and the
// clock of activity marks, the per-chat
// ordered queue with its write-ahead, the outbox of frames waiting for the socket, the
// attachment uploads and their progress, the failure notices and the check before a retry;
// in the demo workspace, the attachment sends that only show. It owns them all, builds them
// in the order they depend on each other and closes them together.

#include "features/workspace/presentation/controllers/contexto_del_controlador.h"
#include "features/workspace/presentation/controllers/send/anuncio_de_fallos.h"
#include "features/workspace/presentation/controllers/send/bandeja_de_salida.h"
#include "features/workspace/presentation/controllers/send/cola_de_envios.h"
#include "features/workspace/presentation/controllers/send/envios_de_adjuntos.h"
#include "features/workspace/presentation/controllers/send/envios_de_muestra.h"
#include "features/workspace/presentation/controllers/send/guardado_anticipado.h"
#include "features/workspace/presentation/controllers/send/ids_temporales.h"
#include "features/workspace/presentation/controllers/send/progreso_de_subidas.h"
#include "features/workspace/presentation/controllers/send/objetivo_de_respuesta.h"
#include "features/workspace/presentation/controllers/send/reloj_monotono.h"
#include "features/workspace/presentation/controllers/send/verificacion_de_reenvios.h"

#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <utility>

namespace tolvan {

class Clock;
class WebSocketClient;

class CaminoDeEnvio {
public:
    // What the parts may ask of the one who sends beside the shared context.
    class Anfitrion : public ColaDeEnvios::Anfitrion,
                      public EnviosDeAdjuntos::Anfitrion,
                      public AnuncioDeFallos::Anfitrion,
                      public VerificacionDeReenvios::Anfitrion,
                      public EnviosDeMuestra::Anfitrion {};

    // `socket` gives the socket frames leave through (nullptr while there is none);
    // `escribir` stores a chat's messages ahead of their frames; `deMuestra` adds the
    // attachment sends that only show. The context and the host outlive the road.
    CaminoDeEnvio(Clock& clock, ContextoDelControlador& contexto, Anfitrion& anfitrion,
                  std::function<WebSocketClient*()> socket, GuardadoAnticipado::Escribir escribir, bool deMuestra);
    CaminoDeEnvio(const CaminoDeEnvio&) = delete;
    CaminoDeEnvio& operator=(const CaminoDeEnvio&) = delete;

    // The server confirmed the send of that temporary id: its time-out is cancelled, its
    // attachment send dropped and its progress entry ended.
    void confirmado(const QString& tempId);
    // Remembers that the server's copy `serverId` stands for the send of that temporary id
    // (the newest 500 such pairs), so that a late copy of the temporary one is known as sent.
    void anotarConfirmado(const QString& tempId, const QString& serverId);
    bool fueConfirmado(const QString& tempId) const;
    // Timers, frames waiting, running uploads ("cancelado por el usuario") and their progress.
    void cerrar();

    ObjetivoDeRespuesta respuesta;
    ProgresoDeSubidas progreso;
    IdsTemporales ids;
    RelojMonotono reloj;
    ColaDeEnvios cola;
    BandejaDeSalida bandeja;
    GuardadoAnticipado guardado;
    EnviosDeAdjuntos adjuntos;
    AnuncioDeFallos anuncio;
    VerificacionDeReenvios verificacion;
    // Demo mode only (null when the sends reach a server).
    std::unique_ptr<EnviosDeMuestra> muestra;

private:
    // Temporary id and server id, oldest first.
    std::deque<std::pair<QString, QString>> confirmados_;
};

}  // namespace tolvan

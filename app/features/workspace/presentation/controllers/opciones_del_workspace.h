#pragma once

#include "core/json.h"
#include "features/workspace/presentation/controllers/send/coleccion_de_stickers.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tolvan {

class AccesoAlServidor;
class AudioService;
class Clock;
class LocalStore;
class SonidoDeTransicion;
class VelocidadDeAudio;
class WebSocketClient;
class WorkspaceRepository;

// What a WorkspaceController is built with (WorkspaceController::Opciones); every member may
// be left unset.
struct OpcionesDelWorkspace {
    using FabricaDeSocket = std::function<std::unique_ptr<WebSocketClient>(const QString& address)>;

    std::optional<QString> deviceToken;
    // The cache every change is written through to; a no-op store when absent.
    std::shared_ptr<LocalStore> localStore;
    // REST access; absent (and no `servidor`) selects demo mode. Must outlive the
    // controller.
    WorkspaceRepository* repository = nullptr;
    // The server calls; `repository` itself when absent, and without either the
    // demo workspace in memory (AccesoDeMuestra), whose conducta() makes demo mode.
    std::shared_ptr<AccesoAlServidor> servidor;
    // Time and timers; the system clock when absent. Must outlive the controller.
    Clock* clock = nullptr;
    // Builds the live socket for an address; a WebSocketClient on the system clock
    // when absent.
    FabricaDeSocket fabricaDeSocket;
    // Demo mode only: chats and contacts of the demo access in place of the demo
    // workspace's.
    std::optional<JsonList> chatsDeMuestra;
    std::optional<JsonList> contactosDeMuestra;
    // The recorder and player of voice notes; disposed with the controller. Without
    // one, notes play on a simulated clock and recording fails with a message.
    std::shared_ptr<AudioService> audio;
    // The sound between chained voice notes; none when absent.
    std::shared_ptr<SonidoDeTransicion> sonidoDeTransicion;
    // The stored playback speed, applied to the player and listened to. Must outlive
    // the controller.
    VelocidadDeAudio* velocidadDeAudio = nullptr;
    // Makes a sticker from a picture; without it no sticker can be made.
    FabricaDeStickers fabricaDeStickers;
    // [lista] Asks the user for a picture (photos, wallpapers); without it none is picked.
    std::shared_ptr<class ElegidorDeImagenes> elegidorDeImagenes;
    // Fetches a medium's address into the media cache ahead of use (voice notes of the open
    // chat); without it nothing is fetched ahead.
    std::function<void(const QString& url)> precargarMedio;
    // Told whether the program is in the foreground (the earpiece switch listens).
    std::function<void(bool enPrimerPlano)> alCambiarPrimerPlano;
};

}  // namespace tolvan

#pragma once

// Crash rounds of the send road: a child process (send_crash_child) sends a burst of texts
// through the real controller, WebSocket client and SQLite cache against tolvan-devserver
// and is killed with SIGKILL right after one of its sends; then a new controller on the
// same cache file, signed in with the same device, loads the chat. Every text of the burst
// must end either confirmed by the server (shown once, with the server's id) or failed
// with a retry (shown once); none twice, and nothing the server has may be missing from
// the cache the child left (write-ahead). A text that is neither in the cache nor on the
// server never left the process, and counts as such.

#include "core/json.h"
#include "core/net/api_client.h"
#include "core/session/session_store.h"
#include "devserver/devserver_process.h"
#include "features/workspace/data/workspace_repository.h"
#include "net/support/memory_token_storage.h"

#include <QTemporaryDir>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tolvan::test {

struct ResultadoDeRonda {
    uint32_t semilla = 0;
    int enviados = 0;                    // sendMessage calls made before the kill
    int matarTrasUs = 0;                 // the event loop ran this long after the last call
    int enElServidor = 0;                // texts the server stored
    int enLaCache = 0;                   // texts the killed child's cache holds
    int confirmados = 0;                 // shown once with the server's id
    int fallidos = 0;                    // shown once as failed with a retry
    int nuncaSalieron = 0;               // neither stored nor sent
    std::vector<std::string> problemas;  // empty when the round holds
};

class RondasDeChoque {
public:
    static constexpr int kEnviosPorRonda = 24;

    RondasDeChoque();
    ~RondasDeChoque();

    // Starts the dev server and signs in; false (with the reason) when it could not.
    bool preparar(std::string& error);
    // One round: its child's kill point and pauses come from the seed.
    ResultadoDeRonda ronda(int numero, uint32_t semilla);

private:
    struct Ronda;
    using Copias = std::map<std::string, std::vector<Json>>;  // text -> the copies shown

    // The steps of a round, in order; a step that returns false ends it.
    void elegirPuntoDeMuerte(Ronda& actual);
    bool matarHijo(Ronda& actual);
    bool leerServidor(Ronda& actual);
    bool leerCache(Ronda& actual);
    bool abrirCliente(Ronda& actual);
    static std::vector<Json> mostrados(const Ronda& actual);
    static Copias mostradosPorTexto(const Ronda& actual);
    static void revisarCopias(Ronda& actual, const Copias& copias);
    static void revisarConfirmados(Ronda& actual, const Copias& copias);
    static void revisarFallidos(Ronda& actual, const Copias& copias);
    static void cerrarCliente(Ronda& actual);

    QTemporaryDir dir_;
    DevServer server_;
    DevServer::Session session_;
    MemoryTokenStorage storage_;
    SessionStore sesiones_{storage_};
    ApiClient client_{sesiones_};
    WorkspaceRepository repo_{client_};
};

}  // namespace tolvan::test

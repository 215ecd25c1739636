#pragma once

// Crash rounds of the send road: a child process (send_crash_child) sends a burst of texts
// through the real controller, WebSocket client and SQLite cache against tolvan-devserver,
// edits and deletes some of those the server confirmed in between, and is killed with
// SIGKILL right after one of its sends; then a new controller on the same cache file,
// signed in with the same device, loads the chat. Every text of the burst must end either
// confirmed by the server (shown once, with the server's id and the server's text: an edit
// or a deletion the server took is never shown undone, neither for a text of this burst nor
// for one of an earlier round, which the cache's sync point has left behind) or failed with
// a retry (shown once);
// none twice, and nothing the server has may be missing from the cache the child left
// (write-ahead). A text that is neither in the cache nor on the server never left the
// process; when the process lived on for 20 ms or more after sending it, it was lost.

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
#include <set>
#include <string>
#include <vector>

namespace tolvan::test {

struct ResultadoDeRonda {
    uint32_t semilla = 0;
    int enviados = 0;                    // sendMessage calls made before the kill
    int matarTrasUs = 0;                 // the process lived this long after the last call
    bool ocupado = false;                // ... with the UI thread busy, not running the loop
    int ediciones = 0;                   // edits started before the kill
    int borrados = 0;                    // deletions for everyone started before the kill
    int enElServidor = 0;                // texts the server stored
    int enLaCache = 0;                   // texts the killed child's cache holds
    int confirmados = 0;                 // shown once as the server has them
    int fallidos = 0;                    // shown once as failed with a retry
    int nuncaSalieron = 0;               // neither stored nor sent
    int perdidos = 0;                    // ... though the process lived 1 ms or more after the send
    int revertidos = 0;                  // an edit or deletion the server took, shown undone
    std::vector<std::string> problemas;  // empty when the round holds
};

class RondasDeChoque {
public:
    static constexpr int kEnviosPorRonda = 40;
    // How long the process must live after a send for the text to count as lost when it
    // is neither stored nor sent: the store's worker commits well within it, also on a
    // machine busy with other work. The busy rounds keep the UI thread busy this long.
    static constexpr int64_t kVidaMinimaUs = 20'000;

    RondasDeChoque();
    ~RondasDeChoque();

    // Starts the dev server and signs in; false (with the reason) when it could not.
    bool preparar(std::string& error);
    // One round: its child's kill point and pauses come from the seed.
    ResultadoDeRonda ronda(int numero, uint32_t semilla);

private:
    struct Ronda;
    // A message of the round on the server.
    struct EnElServidor {
        std::string id;
        std::string texto;
        bool borrado = false;
    };
    using Copias = std::map<std::string, std::vector<Json>>;  // text of the burst -> the copies shown

    // The steps of a round, in order; a step that returns false ends it.
    void elegirPuntoDeMuerte(Ronda& actual);
    bool matarHijo(Ronda& actual);
    bool leerServidor(Ronda& actual);
    bool leerCache(Ronda& actual);
    bool abrirCliente(Ronda& actual);
    static void leerBitacora(Ronda& actual, const QByteArray& salida);
    static std::string claveDe(const Ronda& actual, const Json& m);
    static std::vector<Json> mostrados(const Ronda& actual);
    static Copias mostradosPorTexto(const Ronda& actual);
    static void revisarCopias(Ronda& actual, const Copias& copias);
    static void revisarConfirmados(Ronda& actual, const Copias& copias);
    static void revisarFallidos(Ronda& actual, const Copias& copias);
    static void contarLosQueNoSalieron(Ronda& actual);
    static void revisarCambiosDeAntes(Ronda& actual);
    // Whether the client's copy of a message (none when it is not loaded) shows the
    // server's: its text, or, deleted, not its old text.
    static bool comoEnElServidor(const Json* cliente, const Json& servidor);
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

#pragma once

// Older history of a chat, page by page: from the local store while its contiguous stretch
// covers the page, otherwise from the server, whose pages then extend that stretch.

#include "features/workspace/presentation/controllers/contexto_del_controlador.h"
#include "core/json.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace tolvan {

class CronologiaDelChat;
class LocalStore;

// Loads older messages of the held chats for the feed (scrolling up) and for jumps to a
// message that is not loaded yet (a pinned or starred one). Every step looks the chat up
// again after each wait, and holds nothing of the owner's state across one.
//
// One batch: the page's upper bound is the later of the oldest loaded message and the
// store's contiguous start, plus one millisecond when at most kPagina loaded messages share
// it (so that the rest of that millisecond comes along; the known ones are dropped), and it
// asks for kPagina plus that count. The store answers first when it knows its contiguous
// start; only an empty answer goes to the server. A server page shorter than asked means
// the history start was reached: the chat asks no more.
class PaginasAnteriores {
public:
    static constexpr int kPagina = 50;
    // Further batches one step may run while a batch only moves the contiguous start.
    static constexpr int kReintentos = 3;
    // Steps traerHastaMensaje runs at most.
    static constexpr int kPasos = 20;

    // What the pages need of their owner. Nothing returned here is kept across a wait.
    class Anfitrion {
    public:
        virtual ~Anfitrion() = default;
        // Older pages are brought in (a server keeps the workspace).
        virtual bool traePaginas() const = 0;
        // The loaded messages of the held chat, or nullptr when it is not held.
        virtual const CronologiaDelChat* mensajesDe(const QString& chatId) const = 0;
        virtual bool mensajeEnMemoria(const QString& chatId, const QString& messageId) const = 0;
        // The fine notification of one chat's messages.
        virtual void avisarMensajesDe(const QString& chatId) = 0;
        // The store, with the owner's queued writes already started (so that it answers
        // after them).
        virtual std::shared_ptr<LocalStore> almacen() = 0;
        // The server's page of the chat's messages created before `antesDe`, at most
        // `limite`, oldest first, without the keys only this device may set. The call holds
        // what it needs: it may outlive the owner.
        virtual QCoro::Task<JsonList> paginaDelServidor(QString chatId, int limite, int64_t antesDe) = 0;
        // Merges a batch into the chat; true when anything was added or changed.
        virtual bool fusionar(const QString& chatId, JsonList tanda, bool delDisco) = 0;
        // Stores a server page and lowers the chat's contiguous start to `inicio`; failures
        // are only logged.
        virtual QCoro::Task<void> guardarTandaSincronizada(QString chatId, JsonList tanda, int64_t inicio) = 0;
        // Stores a server page without waiting; failures are ignored.
        virtual void guardarSinEsperar(const QString& chatId, JsonList tanda) = 0;
        // The chat's newest page, or the load of it already under way.
        virtual QCoro::Task<void> cargarMensajes(QString chatId) = 0;
    };

    // The result of one batch: new or changed messages were merged (`agrego`); the server
    // page lowered the contiguous start although it brought nothing new (`avanzo`).
    struct Tanda {
        bool agrego = false;
        bool avanzo = false;
    };

    // The owner outlives the pages' work or destroys this object first.
    PaginasAnteriores(ContextoDelControlador& contexto, Anfitrion& anfitrion)
        : contexto_(contexto), anfitrion_(anfitrion) {}
    PaginasAnteriores(const PaginasAnteriores&) = delete;
    PaginasAnteriores& operator=(const PaginasAnteriores&) = delete;

    // One step of older history: a batch, and up to kReintentos more while a batch only
    // moved the contiguous start. True when messages were added. False at once while a
    // batch of that chat runs.
    QCoro::Task<bool> cargarAnteriores(QString chatId);
    QCoro::Task<bool> _cargarAnteriores(QString chatId, int intentos);
    // One batch.
    QCoro::Task<Tanda> _unaTandaAnterior(QString chatId);
    // Loads the chat, then up to kPasos steps of older history until the message is held;
    // whether it is held at the end.
    QCoro::Task<bool> traerHastaMensaje(QString chatId, QString messageId);

    bool cargandoAnteriores(const QString& chatId) const { return cargando_.count(chatId) > 0; }
    bool hayMasAnteriores(const QString& chatId) const { return sinMas_.count(chatId) == 0; }
    // The owner forgets a chat that vanished, or all of them when the held chats are replaced:
    // their history start is asked for again.
    void olvidar(const QString& chatId) { sinMas_.erase(chatId); }
    void olvidarTodos() { sinMas_.clear(); }

    // The messages of `tanda` whose id is not among the loaded ones, in order.
    static JsonList _sinLosQueYaEstan(const CronologiaDelChat& mensajes, JsonList tanda);

private:
    // The page a batch asks for: messages created before `cota`, at most `limite`.
    struct Pagina {
        int64_t cota = 0;
        int limite = kPagina;
    };
    // From the loaded messages and the contiguous start; nothing when no loaded message has
    // a time.
    static std::optional<Pagina> paginaPara(const CronologiaDelChat& mensajes, std::optional<int64_t> inicio);
    // What a batch brought: the new messages, where from, whether the server page came back
    // shorter than asked, and whether it moved the contiguous start.
    struct Traido {
        JsonList tanda;
        bool delDisco = false;
        bool corta = false;
        bool avanzo = false;
    };
    // The steps of a batch after it took its chat: the disk batch, else the server page,
    // written down. Nothing when the owner was disposed or this object died meanwhile.
    QCoro::Task<std::optional<Traido>> traerTanda(QString chatId);
    void terminar(const QString& chatId);

    ContextoDelControlador& contexto_;
    Anfitrion& anfitrion_;
    std::set<QString> cargando_;
    // The chats whose history start was reached.
    std::set<QString> sinMas_;
    // Tells a batch that resumes after this object is gone to touch nothing.
    std::shared_ptr<int> vida_ = std::make_shared<int>(0);
};

}  // namespace tolvan

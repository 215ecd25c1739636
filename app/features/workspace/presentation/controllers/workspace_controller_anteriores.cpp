// Older pages of a chat and jumps to a message not loaded yet: the controller's side of
// PaginasAnteriores, and the operations forwarded to it.

#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/controllers/contexto_del_controlador.h"
#include "features/workspace/presentation/controllers/mensajes/paginas_anteriores.h"

#include "features/workspace/data/local/local_store.h"
#include "features/workspace/data/acceso_al_servidor.h"

#include <nlohmann/json.hpp>

namespace tolvan {

namespace {

// Holds the server access itself, so that it may end after the controller.
QCoro::Task<JsonList> pedirPagina(std::shared_ptr<AccesoAlServidor> servidor, QString chatId, int limite,
                                  int64_t antesDe) {
    auto pedido = servidor->fetchMessages(std::move(chatId), limite, antesDe, std::nullopt);
    JsonList pagina = co_await pedido;
    // Each message is edited in place before the page is handed on, so callers of pedirPagina
    // never get one that skipped sinClavesLocales.
    for (auto& m : pagina) sinClavesLocales(m);
    co_return pagina;
}

}  // namespace

// Sits between PaginasAnteriores and the controller: paginas asks for what it needs through
// Anfitrion, and each override answers from the controller's private members, which a nested class
// may reach. The controller keeps it through the Enlace base.
class WorkspaceController::EnlaceDeAnteriores final : public Enlace, public PaginasAnteriores::Anfitrion {
public:
    // paginas receives *this while the object is still being built; c_ is already bound by then,
    // so a callback would find the controller.
    explicit EnlaceDeAnteriores(WorkspaceController& c) : c_(c), paginas(c.contexto(), *this) {}

    bool traePaginas() const override { return c_.conducta_.sincroniza; }
    const CronologiaDelChat* mensajesDe(const QString& chatId) const override { return c_.mensajesDe(chatId); }
    bool mensajeEnMemoria(const QString& chatId, const QString& messageId) const override {
        return c_._mensajeEnMemoria(chatId, messageId).has_value();
    }
    void avisarMensajesDe(const QString& chatId) override { c_._avisarMensajeDe(chatId); }
    std::shared_ptr<LocalStore> almacen() override {
        // guardarSinEsperar queues its writes in escrituras_, so the queue is emptied before the
        // store is handed out to be read.
        c_.escrituras_.vaciar();
        return c_.localStore_;
    }
    QCoro::Task<JsonList> paginaDelServidor(QString chatId, int limite, int64_t antesDe) override {
        // Only the shared pointer goes into the coroutine, not this object, so a request still
        // waiting for its reply does not touch c_.
        return pedirPagina(c_.servidor_, std::move(chatId), limite, antesDe);
    }
    bool fusionar(const QString& chatId, JsonList tanda, bool delDisco) override {
        return c_._fusionarMensajes(chatId, std::move(tanda), delDisco);
    }
    QCoro::Task<void> guardarTandaSincronizada(QString chatId, JsonList tanda, int64_t inicio) override {
        return c_._guardarTandaSincronizada(std::move(chatId), std::move(tanda), std::nullopt, inicio);
    }
    void guardarSinEsperar(const QString& chatId, JsonList tanda) override {
        // The lambda owns its copy of chatId and the moved batch because it may run after this
        // call has returned, when the caller's reference could be gone.
        c_.escrituras_.guardarSinEsperar(
            [chatId, tanda = std::move(tanda)](LocalStore& s) { return s.upsertMessages(chatId, tanda); });
    }
    QCoro::Task<void> cargarMensajes(QString chatId) override { return c_.loadMessages(std::move(chatId)); }

private:
    WorkspaceController& c_;

public:
    // Declared after the controller's reference it is built with.
    PaginasAnteriores paginas;
};

// Builds the link on first use, even when that is a const query such as hayMasAnteriores; later
// calls get the same object, so loads and queries share one state.
PaginasAnteriores& OperacionesDeAnteriores::paginasAnteriores() const {
    WorkspaceController& c = const_cast<WorkspaceController&>(controlador());
    if (!c.anteriores_) c.anteriores_.reset(new WorkspaceController::EnlaceDeAnteriores(c));
    // The cast is unchecked: anteriores_ must hold nothing but an EnlaceDeAnteriores.
    return static_cast<WorkspaceController::EnlaceDeAnteriores&>(*c.anteriores_).paginas;
}

QCoro::Task<bool> OperacionesDeAnteriores::cargarAnteriores(QString chatId) {
    return paginasAnteriores().cargarAnteriores(std::move(chatId));
}

QCoro::Task<bool> OperacionesDeAnteriores::traerHastaMensaje(QString chatId, QString messageId) {
    return paginasAnteriores().traerHastaMensaje(std::move(chatId), std::move(messageId));
}

bool OperacionesDeAnteriores::cargandoAnteriores(const QString& chatId) const {
    return paginasAnteriores().cargandoAnteriores(chatId);
}

bool OperacionesDeAnteriores::hayMasAnteriores(const QString& chatId) const {
    return paginasAnteriores().hayMasAnteriores(chatId);
}

// Valid only while this object is the base part of a WorkspaceController, since static_cast checks
// nothing at run time.
WorkspaceController& OperacionesDeAnteriores::controlador() { return static_cast<WorkspaceController&>(*this); }

const WorkspaceController& OperacionesDeAnteriores::controlador() const {
    return static_cast<const WorkspaceController&>(*this);
}

}  // namespace tolvan

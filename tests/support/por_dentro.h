#pragma once

// The workspace controller's inner steps, for tests and benchmarks. The controller names
// PorDentro its friend; each function here forwards to the step of the same name, so a
// test reads as it would against the step itself: dentro(c)._chatPorId(id).

#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/controllers/send/camino_de_envio.h"

#include <nlohmann/json.hpp>

#include <memory>

namespace tolvan::test {

class PorDentro {
public:
    explicit PorDentro(WorkspaceController& c) : c_(c) {}

    Json* _chatPorId(const QString& id) { return c_._chatPorId(id); }
    CronologiaDelChat* _mensajesParaCambiar(const QString& chatId) { return c_._mensajesParaCambiar(chatId); }
    // A task as the live events bring it.
    void _tareaActualizada(const QString& chatId, const Json& payload) { c_._tareaActualizada(chatId, payload); }
    const Json* _mensajeDelChat(const QString& chatId, const QString& id) const {
        return c_._mensajeDelChat(chatId, id);
    }
    void _initWebSocket() { c_._initWebSocket(); }
    // Whether the server offers per-state columns (set by the start-up load).
    bool& _columnasPorEstadoActivas() { return c_.columnasPorEstadoActivas_; }
    QCoro::Task<void> _resincronizarTrasReconectar() { return c_._resincronizarTrasReconectar(); }
    QCoro::Task<void> _traerNuevos(QString chatId, std::optional<int64_t> desde) {
        return c_._traerNuevos(std::move(chatId), desde);
    }
    bool _fusionarMensajes(const QString& chatId, JsonList tanda, bool delDisco) {
        return c_._fusionarMensajes(chatId, std::move(tanda), delDisco);
    }
    void _anotarConfirmado(const QString& tempId, const QString& serverId) {
        c_.envio_->anotarConfirmado(tempId, serverId);
    }
    void _sortChats() { c_._sortChats(); }
    std::optional<QString> _availabilityUserIdForChat(const Json& chat) const {
        return c_._availabilityUserIdForChat(chat);
    }
    std::optional<Json> _tomarRespuesta() { return c_._tomarRespuesta(); }
    void _devolverRespuesta(std::optional<Json> reply) { c_._devolverRespuesta(std::move(reply)); }
    QString _nuevoIdDeAdjunto() { return c_.envio_->ids.paraAdjunto(); }
    bool _tienePlazoDeEnvio(const QString& tempId) const { return c_.envio_->cola.tienePlazo(tempId); }
    QCoro::Task<void> _enviarAdjunto(std::shared_ptr<EnvioDeAdjunto> envio) {
        return c_.envio_->adjuntos.enviar(std::move(envio));
    }
    const std::set<QString>& _stickersAnimados() const { return c_._stickersAnimados(); }

    static std::vector<std::pair<QString, int64_t>> _recargasNuevas(const JsonList& viejos, const JsonList& nuevos) {
        return WorkspaceController::_recargasNuevas(viejos, nuevos);
    }
    static bool _igualProfundo(const Json& a, const Json& b) { return WorkspaceController::_igualProfundo(a, b); }

private:
    WorkspaceController& c_;
};

inline PorDentro dentro(WorkspaceController& c) { return PorDentro(c); }
inline PorDentro dentro(WorkspaceController* c) { return PorDentro(*c); }
inline PorDentro dentro(const std::unique_ptr<WorkspaceController>& c) { return PorDentro(*c); }

}  // namespace tolvan::test

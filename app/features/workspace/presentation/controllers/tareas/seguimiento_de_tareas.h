#pragma once

// The work log of a task: whether the user may log work on it, finding a task in any chat,
// and editing, deleting and paging through its history entries. Logging new work is the
// controller's registrarTrabajo.

#include "core/json.h"
#include "features/workspace/domain/models/entrada_de_historial.h"
#include "features/workspace/presentation/controllers/contexto_del_controlador.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tolvan {

class AccesoAlServidor;

class SeguimientoDeTareas {
public:
    class Anfitrion {
    public:
        virtual ~Anfitrion() = default;
        // The chat maps in list order; read at once, never across a co_await.
        virtual const std::vector<Json>& chatsEnLista() const = 0;
    };

    SeguimientoDeTareas(ContextoDeLaSesion& contexto, Anfitrion& anfitrion)
        : contexto_(contexto), anfitrion_(anfitrion) {}

    bool puedeRegistrarEnTarea(const QString& taskId) const;
    // A copy of the first task with that id, in chat order and then task order.
    std::optional<Json> tareaPorId(const QString& taskId) const;
    // Server errors reach the caller; without a server they fail with a Spanish text.
    QCoro::Task<EntradaDeHistorial> editarTrabajo(QString taskId, QString entryId, QString texto);
    QCoro::Task<void> borrarTrabajo(QString taskId, QString entryId);
    // The page of entries older than the cursor (the newest page without one); an empty
    // page without a server.
    QCoro::Task<PaginaDeHistorial> cargarHistorial(QString taskId, std::optional<int64_t> cursor);

private:
    ContextoDeLaSesion& contexto_;
    Anfitrion& anfitrion_;
};

}  // namespace tolvan

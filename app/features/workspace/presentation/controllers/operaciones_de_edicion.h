#pragma once

#include "core/json.h"
#include "features/workspace/presentation/controllers/mensajes/resultado_de_borrado.h"
#include <QStringList>
#include <exception>

#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace tolvan {

class EdicionYBorrado;
class Reenvios;
class WorkspaceController;

// The operations of WorkspaceController that change or remove messages of the open chat
// (edit, delete, report) and forward them. A base of the controller and of nothing else, so
// that its header lists them apart; each forwards to the controller's companions
// (workspace_controller_borrado.cpp).
class OperacionesDeEdicion {
public:
    bool puedoBorrarParaTodos(const Json& message) const;
    bool puedoEditar(const Json& message) const;
    bool puedoBorrarSeleccionParaTodos() const;
    QCoro::Task<std::optional<QString>> editMessage(QString messageId, QString text);
    QCoro::Task<std::optional<QString>> deleteMessage(QString messageId, bool paraTodos);
    static QString motivoDeBorradoFallido(std::exception_ptr error);
    QCoro::Task<ResultadoDeBorrado> eliminarVarios(bool paraTodos);
    QCoro::Task<std::optional<QString>> denunciarMensaje(QString messageId, QString reason, QString details);
    static Json forwardContent(const Json& message);
    // How many copies were queued (to each chat, for the selection); 0 when none was.
    int forwardMessageTo(const QString& chatId, const Json& message);
    int forwardSelectedToMany(const QStringList& chatIds);

protected:
    OperacionesDeEdicion() = default;
    ~OperacionesDeEdicion() = default;

private:
    WorkspaceController& controlador();
    const WorkspaceController& controlador() const;
    // The companions the operations forward to.
    EdicionYBorrado& edicionYBorrado() const;
    Reenvios& reenviosDeMensajes() const;
};

}  // namespace tolvan

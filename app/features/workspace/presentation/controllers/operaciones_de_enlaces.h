#pragma once

#include "core/json.h"
#include "features/workspace/domain/models/mensaje_destacado.h"

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace tolvan {

class EnlacesDeAcceso;
class WorkspaceController;

// The operations of WorkspaceController on access links and the lookups of sheets and views
// (receipts, favourite stickers, the starred list of held chats): a base of the controller and
// of nothing else. The links forward to lista/enlaces_de_acceso.h
// (workspace_controller_enlaces.cpp).
class OperacionesDeEnlaces {
public:
    // Access links; see EnlacesDeAcceso for how each reports a failure.
    QCoro::Task<std::optional<Json>> createSoloAccessLink(QString label, QString chatName);
    QCoro::Task<std::optional<Json>> cargarMisEnlaces();
    QCoro::Task<std::optional<Json>> createChatAccessLink(QString label);
    QCoro::Task<bool> revokeChatLink(QString linkId);
    QCoro::Task<std::optional<QString>> revocarEnlace(QString linkId);
    QCoro::Task<std::optional<QString>> reasignarEnlace(QString linkId, QString chatId);
    QCoro::Task<std::optional<QString>> rotarEnlace(QString linkId);
    QCoro::Task<std::optional<QString>> cancelarAcceso(QString claimId);
    QCoro::Task<JsonList> fetchAvailableAgents();
    // The per-person receipts of a message; fails without a server.
    QCoro::Task<Json> acusesDeMensaje(QString chatId, QString messageId);
    // Stickers: the favourites in collection order, a removal, the animated ones.
    QStringList stickersFavoritos() const;
    QCoro::Task<void> removeSticker(QString mediaUrl);
    bool esStickerAnimado(const QString& mediaUrl) const;
    // The starred list without the chats no longer held, and an entry's chat name.
    std::vector<MensajeDestacado> destacados() const;
    QString nombreDeChatDestacado(const MensajeDestacado& entrada) const;

protected:
    OperacionesDeEnlaces() = default;
    ~OperacionesDeEnlaces() = default;

private:
    WorkspaceController& controlador();
    const WorkspaceController& controlador() const;
    // The companions the operations forward to.
    EnlacesDeAcceso& enlacesDeAcceso() const;
};

}  // namespace tolvan

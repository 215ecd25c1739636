#pragma once

#include "core/json.h"
#include "features/workspace/domain/models/mensaje_destacado.h"
#include "features/workspace/domain/models/mensaje_fijado.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace tolvan {

class BusquedaEnElChat;
class AperturaDeChatDirecto;
class WorkspaceController;

// The operations of WorkspaceController on pins and stars, direct chats and the search of the
// open chat: a base of the controller and of nothing else, so that its header lists them
// apart. Each forwards to the controller's companions (workspace_controller_fijados.cpp).
class OperacionesDeFijados {
public:
    // Pins and stars (mensajes/fijados_y_destacados.h); answers: nothing, or a toast's text.
    static bool sePuedeFijar(const Json& message);
    bool puedoFijarMensajes(const Json& chat) const;
    std::optional<MensajeFijado> mensajeFijadoDe(const QString& chatId) const;
    QCoro::Task<std::optional<QString>> fijarMensaje(QString chatId, Json message, PlazoDeFijado plazo);
    QCoro::Task<std::optional<QString>> desfijarMensaje(QString chatId);
    QCoro::Task<std::optional<QString>> alternarDestacado(QString chatId, Json message);
    QCoro::Task<std::optional<QString>> quitarDestacado(QString chatId, QString messageId);
    // The starred list, newest star first, as the server gave it and the changes since.
    const std::vector<MensajeDestacado>& listaDeDestacados() const;
    bool destacadosListos() const;
    bool cargandoDestacados() const;
    QCoro::Task<void> cargarDestacados();
    // The direct chat with a person (mensajes/apertura_de_chat_directo.h).
    QCoro::Task<bool> openDirectChatWith(QString name, QString userId);
    const std::optional<QString>& errorDeChatDirecto() const;
    // The search of the open chat (mensajes/busqueda_en_el_chat.h).
    void openSearch();
    void updateSearch(const QString& text);
    void stepSearch(int step);
    std::optional<int> searchFocusedIndex() const;
    void closeSearch();
    bool messageSearchOpen() const;
    const QString& messageSearchQuery() const;
    const std::vector<int>& messageSearchHits() const;
    int messageSearchFocus() const;

protected:
    OperacionesDeFijados() = default;
    ~OperacionesDeFijados() = default;

private:
    WorkspaceController& controlador();
    const WorkspaceController& controlador() const;
    // The companions the operations forward to.
    BusquedaEnElChat& busquedaEnElChat() const;
    AperturaDeChatDirecto& aperturaDeChatDirecto() const;
};

}  // namespace tolvan

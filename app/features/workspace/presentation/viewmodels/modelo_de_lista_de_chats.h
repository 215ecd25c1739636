#pragma once

#include "features/workspace/domain/models/chat.h"
#include "features/workspace/presentation/viewmodels/modelo_de_filas_con_id.h"

#include <QHash>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace tolvan {

class WorkspaceController;

// The chat list as the controller shows it (its chatsVisiblesEnSitio(): pinned first, the filter
// and the search applied), one row per chat: an immutable `Chat` row (Chat::resumen, without
// tasks or messages), shared and rebuilt only when what the row shows changed (its
// FirmaDeFila or its tick). It follows the controller's `cambiado`, new messages
// (avisoDeCualquierMensaje) and receipts (avisoDeAcuses), reading the list again once per
// event-loop turn however many of them came in it. Who is typing is not part of a
// row: a row that shows it listens to avisoDeEscritura for its chat id.
class ModeloDeListaDeChats : public ModeloDeFilasConId {
    Q_OBJECT

public:
    // The row's `Chat`, as std::shared_ptr<const Chat>.
    static constexpr int kRolChat = Qt::UserRole + 2;

    // [lista] Which chats the rows are: the chat list's, or every archived chat in the
    // controller's order (the archived panel: no filter, no search).
    enum class Fuente { visibles, archivados };

    explicit ModeloDeListaDeChats(WorkspaceController& controlador, QObject* parent = nullptr);
    ModeloDeListaDeChats(WorkspaceController& controlador, Fuente fuente, QObject* parent = nullptr);
    ~ModeloDeListaDeChats() override;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The row's chat, or null outside the list.
    std::shared_ptr<const Chat> chatEn(int fila) const;
    // Reads the controller's list again; the rows that changed are signalled.
    void actualizar();

private:
    struct Entrada {
        FirmaDeFila firma;
        std::optional<MessageStatus> tilde;
        std::shared_ptr<const Chat> chat;
    };

    QPointer<WorkspaceController> controlador_;
    Fuente fuente_ = Fuente::visibles;
    // The last row built for each chat id in the list.
    QHash<QString, Entrada> entradas_;
};

}  // namespace tolvan

#pragma once

#include "features/workspace/domain/models/chat.h"
#include "features/workspace/presentation/viewmodels/modelo_de_filas_con_id.h"

#include <QColor>
#include <QHash>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace tolvan {

class WorkspaceController;

// What a row shows besides its chat snapshot: whether it is the open chat, the user's open
// tasks in it, the other person's availability ring and who is typing there.
struct ExtrasDeFila {
    bool isSelected = false;  // the open chat (the list shows it as selected only when wide)
    int milestoneCount = 0;
    std::optional<QColor> availabilityColor;
    std::optional<QString> typingLabel;

    bool operator==(const ExtrasDeFila&) const = default;
};

// The chat list as the controller shows it (its idsDeChatsVisibles(): pinned first, the filter
// and the search applied), one row per chat: an immutable `Chat` row (Chat::resumen, without
// tasks or messages), shared and rebuilt only when what the row shows changed (its
// FirmaDeFila or its tick). It follows the controller's `cambiado`, new messages
// (avisoDeCualquierMensaje) and receipts (avisoDeAcuses), reading the list again once per
// event-loop turn however many of them came in it. Beside each row it keeps the row's
// ExtrasDeFila, read when the list is read and kept current at once by the fine signals:
// someone typing changes that chat's row, a presence change the rows of that person's direct
// chats, opening a chat the rows that were and are open. Each such change is signalled by
// `extrasCambiados` with the row's chat id, the snapshot and `filasCambiadas` left alone (a
// list view repaints its whole viewport on any dataChanged; this lets it repaint one row).
class ModeloDeListaDeChats : public ModeloDeFilasConId {
    Q_OBJECT

public:
    // The row's `Chat`, as std::shared_ptr<const Chat>.
    static constexpr int kRolChat = Qt::UserRole + 2;
    // The row's ExtrasDeFila.
    static constexpr int kRolExtras = Qt::UserRole + 3;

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
    // What the row of that chat adds to its snapshot; nothing of it outside the list.
    ExtrasDeFila extrasDe(const QString& chatId) const;
    // Reads the controller's list again; the rows that changed are signalled.
    void actualizar();

Q_SIGNALS:
    // The extras of that chat's row changed (nothing: of any row). A presence event signals
    // the rows of its person even when their ring stays the same.
    void extrasCambiados(const std::optional<QString>& chatId);

private:
    struct Entrada {
        FirmaDeFila firma;
        std::optional<MessageStatus> tilde;
        std::shared_ptr<const Chat> chat;
        ExtrasDeFila extras;
        std::optional<QString> persona;  // whose presence rings the avatar
    };

    // The open chat's id, nothing while none is open.
    std::optional<QString> elegido() const;
    // Signals the row of that chat when `cambio` changed its extras, or `siempre`.
    template <typename Cambio>
    void cambiarExtras(const QString& chatId, Cambio cambio, bool siempre = false);
    void seguirAlElegido();
    void alEscribir(const std::optional<QString>& chatId);
    void alCambiarPresencia(const std::optional<QString>& userId);

    QPointer<WorkspaceController> controlador_;
    Fuente fuente_ = Fuente::visibles;
    // The last row built for each chat id in the list.
    QHash<QString, Entrada> entradas_;
    // The chat ids of each person with a direct chat in the list.
    QHash<QString, QStringList> chatsPorPersona_;
    std::optional<QString> elegido_;
};

}  // namespace tolvan

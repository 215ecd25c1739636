#pragma once

#include "features/workspace/domain/models/json_read.h"
#include "features/workspace/domain/models/message.h"
#include "features/workspace/presentation/viewmodels/modelo_de_filas_con_id.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>

#include <memory>
#include <optional>

namespace tolvan {

class WorkspaceController;

// The messages of one chat in the controller's order, one row per message: an immutable
// `Message` (Message::fromMap, or Message::respaldo for a map the full reader refuses),
// shared and rebuilt only when its map changed. It follows the narrow notifiers of its
// chat's messages (avisoDeMensajes) and receipts (avisoDeAcuses), ignoring other chats,
// and the controller's `cambiado` (edits, loads, sends), reading the chat again once per
// event-loop turn however many of them came in it.
class ModeloDelFeed : public ModeloDeFilasConId {
    Q_OBJECT

public:
    // The row's message, as std::shared_ptr<const Message>.
    static constexpr int kRolMensaje = Qt::UserRole + 2;
    // Whether the row's map was refused by the full reader (bool): its message is then the
    // fallback reading, and the feed shows the fallback bubble.
    static constexpr int kRolRespaldo = Qt::UserRole + 3;

    // What changed in the chat's messages, by id, as whoever changed them knows it.
    struct CambiosDeMensajes {
        QStringList insertadas;
        QStringList cambiadas;
        QStringList quitadas;
    };

    ModeloDelFeed(WorkspaceController& controlador, QString chatId, QObject* parent = nullptr);
    ~ModeloDelFeed() override;

    const QString& chatId() const { return chatId_; }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The row's message, or null outside the feed.
    std::shared_ptr<const Message> mensajeEn(int fila) const;
    // Whether the row's message is the fallback reading of a map the full reader refused.
    bool esRespaldo(int fila) const;

    // Reads the chat's messages again, comparing every map with the one its row was built
    // from.
    void recargar();
    // The same when the changed ids are known: only the maps of `cambios` are read again;
    // every other message keeps its row without its map being compared. The order still
    // comes from the chat.
    void aplicarCambios(const CambiosDeMensajes& cambios);

private:
    struct Entrada {
        // The map the row was built from (a copy: the controller's changes under it).
        JsonCompartido mapa;
        std::shared_ptr<const Message> mensaje;
        bool respaldo = false;
        // The update that last found it in the chat (a second copy of an id is skipped).
        uint64_t vista = 0;
    };

    void alAvisar(const std::optional<QString>& clave);
    // `porLeer`: the ids whose maps are read again; every one when absent.
    void actualizar(const QSet<QString>* porLeer);
    // An older page put before the first row: its rows are read and the others kept as they
    // are, without walking the chat. False (nothing done) when the chat is not exactly that.
    bool anteponer(const QStringList& insertadas);

    QPointer<WorkspaceController> controlador_;
    QString chatId_;
    QHash<QString, Entrada> entradas_;
    uint64_t actualizacion_ = 0;
    // Whether any row is a fallback reading (most chats have none: no lookup per row).
    bool algunRespaldo_ = false;
};

}  // namespace tolvan

#pragma once

#include "core/tabla_por_partes.h"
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
// shared and rebuilt only when its map changed. It follows what the controller's chat store
// says changed in its chat's messages (mensajesCambiados, mensajesReemplazados), ignoring
// other chats, and brings the rows there once per event-loop turn however many changes came
// in it: messages changed in place cost one map read each, whatever the chat's length;
// messages put in after the last row or before the first are read alone; any other change
// walks the chat, reading again only the named maps.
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
    // The shared message of the row with that id, or null when no row has it.
    std::shared_ptr<const Message> mensaje(const QString& id) const;
    // Whether the row's message is the fallback reading of a map the full reader refused.
    bool esRespaldo(int fila) const;

    // Reads the chat's messages again, comparing every map with the one its row was built
    // from.
    void recargar();
    // The same when the changed ids are known: only the maps of `cambios` are read again;
    // every other message keeps its row without its map being compared. The order comes
    // from the chat, which is walked only when rows come and go elsewhere than at its ends.
    void aplicarCambios(const CambiosDeMensajes& cambios);

    // How many message snapshots were built so far (for benchmarks).
    int instantaneasHechas() const { return instantaneasHechas_; }

private:
    struct Entrada {
        // The fingerprint of the map the row was built from (huellaDeJson): the controller
        // changes its maps in place, and a copy of each would double what a long chat holds.
        uint64_t huella = 0;
        std::shared_ptr<const Message> mensaje;
        bool respaldo = false;
        // The update that last found it in the chat (a second copy of an id is skipped).
        uint64_t vista = 0;
    };

    // The store's signals, kept until the turn ends.
    void alCambiarMensajes(const QString& chatId, const QStringList& insertadas, const QStringList& cambiadas,
                           const QStringList& quitadas);
    void aplicarPendientes();
    // `porLeer`: the ids whose maps are read again; every one when absent.
    void actualizar(const QSet<QString>* porLeer);
    // An older page put before the first row: its rows are read and the others kept as they
    // are, without walking the chat. False (nothing done) when the chat is not exactly that.
    bool anteponer(const QStringList& insertadas);
    // New messages after the last row, likewise.
    bool agregar(const QStringList& insertadas);
    // Messages changed in place: only their maps are read. False (nothing done) when one of
    // them has no row of its own.
    bool cambiarEnSuSitio(const QStringList& cambiadas);
    // Builds the entry's message from the map unless it has one built from an equal map.
    void leerSiCambio(Entrada& entrada, const Json& map);
    // The row of a map read now (its entry updated when the map changed).
    std::shared_ptr<const Message> leerEntrada(const QString& id, const Json& map, bool releer);

    QPointer<WorkspaceController> controlador_;
    QString chatId_;
    // By id, in parts that grow one at a time (see TablaPorPartes).
    TablaPorPartes<QString, Entrada> entradas_;
    uint64_t actualizacion_ = 0;
    // Whether any row is a fallback reading (most chats have none: no lookup per row).
    bool algunRespaldo_ = false;
    // What the store said since the last update; `todo`: the chat must be read whole.
    CambiosDeMensajes pendientes_;
    bool todo_ = false;
    int instantaneasHechas_ = 0;
};

}  // namespace tolvan

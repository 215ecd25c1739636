#pragma once

// The agent bridge: an outside companion program takes part in chats through plain files
// under the user's home. The companion names its links (link id, chat, credential) in
// ~/.config/tolvan-endpoint/links.json; the bridge copies each new message of a linked chat
// into the link's inbox file, acknowledges it as read for the link, publishes the linked
// chats, and every 800 ms turns new lines of each link's outbox file into typing signals
// and messages posted with the link's credential.
//
// The files hold private messages: the bridge's folders are made 0700 and its files 0600,
// and a links file that is not the user's own, or that others may write, is ignored.
// A link id becomes a file name, so only ids of [A-Za-z0-9_-]{1,64} are taken. Outbox
// offsets count bytes and stop at the last complete line; they are saved before a pass's
// commands run, and one pass runs at a time so that lines are posted in order.

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#ifndef Q_MOC_RUN
#include "core/clock.h"
#include "core/json.h"
#include "features/escritorio/lector_de_salida.h"

#include <qcoro/qcorotask.h>
#endif

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QNetworkAccessManager;

namespace tolvan {

class AgentBridge : public QObject {
    Q_OBJECT

public:
    struct Opciones {
        // The home folder; none: HOME, else USERPROFILE, from the environment.
        std::optional<QString> home;
        // The API server's base address (no trailing slash).
        QString apiBase;
        Clock* clock = nullptr;  // none: the system clock
    };

    static constexpr int64_t kIntervaloMs = 800;
    static constexpr int kTiempoDeConexionMs = 10000;

    explicit AgentBridge(Opciones opciones, QObject* parent = nullptr);
    ~AgentBridge() override;

    // The process-wide bridge, on the configured API server and the user's home.
    static AgentBridge& instance();

    // Prepares the folders and, when the links file names a link with a credential, starts
    // polling. Throws std::runtime_error when the folders cannot be made.
    QCoro::Task<void> start();
    // Hands one new message of a chat to the inboxes of the chat's links.
    QCoro::Task<void> onMessage(QString chatId, Json message);
    // One polling pass; does nothing while another pass is still running.
    QCoro::Task<void> _drainOutbox();

    bool iniciado() const { return iniciado_; }
    QString carpetaBase() const { return base_; }
    static bool esIdDeEnlaceValido(const QString& id);

Q_SIGNALS:
    // A polling pass ended (after its commands ran).
    void pasadaTerminada();

private:
    struct Lote {
        QString linkId;
        std::vector<Json> comandos;
    };

    std::optional<QString> _home() const;
    // The links file, parsed; nothing when it is missing, unreadable, or not the user's own
    // file (or others may write it).
    std::optional<Json> leerEnlaces(const QString& home);
    bool _loadCreds(const QString& home);
    void _publishManifest(const QString& home);
    void _loadOutboxOffsets();
    void _saveOutboxOffsets();
    QCoro::Task<void> _execute(QString linkId, Json command);
    QStringList _linksForChat(const QString& chatId);
    // The new complete lines of a link's outbox, advancing its offset; false when the file
    // could not be read or decoded (the pass stops there).
    bool tomarLineasNuevas(const QString& linkId, Lote& lote, bool& movido);
    std::optional<QString> credencialDe(const QString& linkId) const;
    // A link id from the links file, or nothing (logged once per id) when it is unusable.
    std::optional<QString> idDeEnlace(const Json& entrada);
    QCoro::Task<bool> publicar(QString credencial, QString ruta, std::optional<Json> cuerpo);

    Opciones opciones_;
    Clock& clock_;
    std::unique_ptr<QNetworkAccessManager> red_;
    bool iniciado_ = false;
    bool pasando_ = false;
    QString base_, inbox_, outbox_, archivoDeOffsets_;
    // Link id → credential, in the links file's order.
    std::vector<std::pair<QString, QString>> credenciales_;
    std::map<QString, qint64> offsets_;
    LectorDeSalida lector_;
    QSet<QString> idsRechazados_;
    bool enlacesAjenosAvisado_ = false;
    Timer temporizador_;
    std::shared_ptr<int> vida_ = std::make_shared<int>(0);
};

}  // namespace tolvan

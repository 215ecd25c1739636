#pragma once

// What the main screen does with the taps on voice notes, file cards and contact cards in
// the open chat's feed: play, pause and seek a note through the controller's chat-audio
// player, open a file (the PDF viewer, the image viewer or the system's application; a
// program or script only downloads), save it, and open a chat with a shared contact. It
// keeps the feed's playback snapshot in step with the controller and tells which rows to
// paint again while a file opens or downloads.

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QWidget;

namespace tolvan {

class Message;
class ModeloDelFeed;
class NotasDelFeed;
class WorkspaceController;

class AccionesDeArchivos : public QObject {
    Q_OBJECT
public:
    // `pantalla` shows the viewers and toasts; `notas` is the feed's snapshot. All three must
    // outlive this object or own it.
    AccionesDeArchivos(QWidget* pantalla, WorkspaceController& controller, NotasDelFeed& notas);

    // The feed's model of the open chat, whose messages the taps name (none: taps do nothing).
    void setModelo(const ModeloDelFeed* modelo);

    // Reads the controller's playback state into the feed's snapshot.
    void actualizarNotas();
    // How many times the ids of the playing, loading and paused notes were looked up.
    int lecturasDeIds() const { return lecturasDeIds_; }

Q_SIGNALS:
    // The row of that message shows something new (an opening or a download moved).
    void repintar(const QString& messageId);

public Q_SLOTS:
    // A tap on a zone of a bubble's content in the open chat (ChatFeed::toqueEnContenido).
    void tocar(const QString& messageId, const QString& accion, const QString& dato);

private:
    // The feed's message with that id, or null.
    std::shared_ptr<const Message> mensaje(const QString& messageId) const;
    // The message's position in the open chat and its length for the player.
    std::optional<std::pair<int, int>> notaDe(const QString& messageId) const;
    void alternarNota(const QString& messageId);
    void saltar(const QString& messageId, double fraccion);
    void abrirArchivo(const QString& messageId, bool enOtraApp);
    void descargar(const QString& messageId);
    // The fallback bubble of an unreadable message: the picture in the viewer, else saved.
    void abrirRespaldo(const QString& messageId);
    QCoro::Task<void> escribirle(QString nombre, QString userId);
    // Repaints the message's row while the address opens or downloads.
    void seguir(const QString& messageId, const QString& url);

    QPointer<QWidget> pantalla_;
    QPointer<WorkspaceController> controller_;
    QPointer<const ModeloDelFeed> modelo_;
    QPointer<NotasDelFeed> notas_;
    QSet<QString> seguidas_;
    // The last position of the note that played or was sought last, shown while it is paused.
    std::optional<std::pair<QString, double>> ultimaPosicion_;
    // The messages at the playing, loading and paused positions of the open chat. The player
    // reports its position ten times a second; they are looked up again only when one of the
    // positions or the chat changed, or the chat's messages did.
    struct IdsDeNotas {
        QString chat;
        std::optional<int> sonando, cargando, enPausa;
        std::optional<QString> idSonando, idCargando, idEnPausa;
    };
    std::optional<IdsDeNotas> ids_;
    int lecturasDeIds_ = 0;
};

}  // namespace tolvan

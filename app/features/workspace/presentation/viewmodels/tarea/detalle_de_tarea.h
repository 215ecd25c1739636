#pragma once

// The task page's view-model over the workspace controller: the controller's selected task
// fed into its edit session at every change, the page's typed snapshot of the rest
// (`FichaDeTicket`), the board's model for the state chips, and the task's resolution.
// The page's widgets bind to the session and to `ficha`; nothing here holds a widget.

#include "features/workspace/presentation/viewmodels/tarea/ficha_de_ticket.h"

#include <QObject>
#include <QPointer>
#include <QString>
#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers QCoro pulls in
#include <qcoro/qcorotask.h>
#endif

#include <functional>
#include <memory>
#include <optional>

namespace tolvan {

class AnfitrionDelControlador;
class ModeloDelTablero;
class SesionDeTarea;
class WorkspaceController;

class AudioDeAdjuntos;

class DetalleDeTarea : public QObject {
    Q_OBJECT
public:
    // `irAlChat`: what "Ir al chat" does, given by the opener; none hides it. The task must
    // be the controller's selected one.
    DetalleDeTarea(WorkspaceController& controller, QString taskId, std::function<void()> irAlChat = {},
                   QObject* parent = nullptr);
    ~DetalleDeTarea() override;

    // Nothing while the controller has no selected task (the page is then empty).
    const std::shared_ptr<SesionDeTarea>& sesion() const { return sesion_; }
    const FichaDeTicket& ficha() const { return ficha_; }
    bool vacia() const { return vacia_; }
    ModeloDelTablero& modelo() const { return *modelo_; }
    // The ticket's audio notes, played through the workspace's player (a chat note that
    // plays stops first).
    AudioDeAdjuntos& audio() const { return *audio_; }
    bool puedeIrAlChat() const;
    void irAlChat();

    // `onStatusChange` through the controller: nothing, or the error text.
    QCoro::Task<std::optional<QString>> resolver(std::optional<QString> resolution);
    // The title of the toast a failed resolution shows.
    static QString tituloDelFallo(const std::optional<QString>& resolution);

    // `responderPregunta` through the controller: true when it gave the updated question or
    // the new task.
    QCoro::Task<bool> responder(QString texto, bool crearTarea);
    // Another task of the board takes the page's place once the open details may be left.
    QCoro::Task<void> abrirOtra(QString taskId);
    const QString& taskId() const { return taskId_; }

    // Reads the controller's selected task again.
    void refrescar();

Q_SIGNALS:
    // `ficha` changed, the page became empty or filled, or another task took its place (a new
    // session).
    void fichaCambio();

private:
    void leerAdjuntos();

    QPointer<WorkspaceController> controller_;
    QString taskId_;
    std::function<void()> irAlChat_;
    std::shared_ptr<AnfitrionDelControlador> anfitrion_;
    std::shared_ptr<SesionDeTarea> sesion_;
    ModeloDelTablero* modelo_ = nullptr;
    AudioDeAdjuntos* audio_ = nullptr;
    FichaDeTicket ficha_;
    bool vacia_ = true;
};

}  // namespace tolvan

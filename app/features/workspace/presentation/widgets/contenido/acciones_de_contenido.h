#pragma once

// What the main screen does with the taps on poll and event content and with the creation
// screens: votes, the votes and attendance sheets, event answers, editing and cancelling an
// event, adding it to the calendar, and creating a poll or an event for the open chat. It
// turns the controller's error texts into error toasts.
//
// The chat pane connects the feed's tap signal to `tocar` and `pedirReaccion` to its emoji
// chooser; the attachment menu calls `crearEncuesta` and `crearEvento`.

#include "features/workspace/presentation/widgets/contenido/reglas_de_evento.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

namespace tolvan {

class WorkspaceController;

class AccionesDeContenido : public QObject {
    Q_OBJECT
public:
    // `pantalla` shows the sheets and toasts; both must outlive this object or take it as a
    // child.
    AccionesDeContenido(QWidget* pantalla, WorkspaceController& controller);

    QCoro::Task<void> votar(QString messageId, QString optionId);
    QCoro::Task<void> verVotos(QString messageId);
    QCoro::Task<void> verAsistencia(QString messageId);
    QCoro::Task<void> accionDeEvento(QString messageId, AccionDeEvento accion);
    void agregarAlCalendario(const QString& messageId);
    QCoro::Task<void> crearEncuesta();
    QCoro::Task<void> crearEvento();
    // The reactions panel of the message, anchored at `ancla` (window coordinates).
    QCoro::Task<void> verReacciones(QString messageId, QRectF ancla);

Q_SIGNALS:
    // The panel's add chip: the main screen opens its emoji chooser for the message.
    void pedirReaccion(const QString& messageId);

public Q_SLOTS:
    // A tap on a zone of a bubble's content in the open chat (ChatFeed::toqueEnContenido).
    void tocar(const QString& messageId, const QString& accion, const QString& dato);

private:
    void avisarError(const QString& texto, const QString& descripcion = {});
    QCoro::Task<void> editarEvento(QString messageId);
    QCoro::Task<void> cancelarEvento(QString messageId);

    QPointer<QWidget> pantalla_;
    QPointer<WorkspaceController> controller_;
};

}  // namespace tolvan

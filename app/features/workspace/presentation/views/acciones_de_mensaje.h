#pragma once

// The main screen's actions on one message of the open chat: the context menu at the pointer
// (or its reduced form for the selection bar), the reactions-only popup, and what each entry
// does: reacting, copying, stickers, replying, pinning and starring, selecting, forwarding,
// downloading, sharing, the message's info, editing, reporting and deleting. Every action that waits checks that
// the screen is still there before it goes on.

#include "core/ui/valor_observable.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

#include <optional>

class QWidget;

namespace tolvan {

class Message;
class MobileWorkspaceController;
class PopupDeMensaje;
class WorkspaceController;

class AccionesDeMensaje : public QObject {
    Q_OBJECT

public:
    AccionesDeMensaje(QWidget* vista, WorkspaceController& controller);

    // `_mensajeConMenu`: the message whose menu or reactions popup is open.
    ValorObservable<std::optional<QString>>& mensajeConMenu() { return _mensajeConMenu; }

    // Opens the menu for a message of the active chat at that point of the screen; nullptr
    // when the chat has no such message.
    PopupDeMensaje* _showContextNotificationMenu(const QPoint& global, const QString& messageId,
                                                 bool soloElResto = false);
    PopupDeMensaje* _mostrarSoloReacciones(const QPoint& global, const QString& messageId);

    // Whether the organisation has teams: the task entry of a group then reads "Tarea en este
    // grupo".
    void setEquiposHabilitados(bool habilitados) { equiposHabilitados_ = habilitados; }
    // The sections controller, whose teams "Pedir a otro equipo" asks; without it the entry
    // does nothing.
    void setSecciones(MobileWorkspaceController* secciones);
    // The feed's task island: empties the selection, then opens the message's task when it
    // is one already, else turns the message into a task.
    void crearTareaDeIsla(const QString& messageId);

    // Runs one entry of the menu for the message of that chat with that id, as the chat holds
    // it when the entry runs; nothing for a message that is gone meanwhile.
    QCoro::Task<void> elegir(QString valor, QString chatId, QString messageId);

    QCoro::Task<void> _fijarMensaje(QString chatId, QString messageId);
    QCoro::Task<void> _confirmarEliminar(QString chatId, QString messageId);
    QCoro::Task<void> _iniciarEdicion(QString chatId, QString messageId);
    void _shareMessage(const Message& message);
    // Forwards that message of the active chat, or the selection when none is given.
    QCoro::Task<void> _showForwardSheet(std::optional<QString> messageId);
    // Forwards the message of that chat with that id as the chat holds it now; nothing when it
    // is gone.
    QCoro::Task<void> reenviarMensaje(QString chatId, QString messageId);
    QCoro::Task<void> _crearStickerDeFoto(Message message);

Q_SIGNALS:
    // "Más emojis": the full picker for that message.
    void pedirReaccion(const QString& messageId);
    // After "Responder": the composer takes the keyboard focus.
    void enfocarCompositor();
    // "Ver tablero" of a task created here: the board of that group chat.
    void verTableroPedido(const QString& chatId);
    // "Abrir tarea": the main screen opens the task made from that message of the active chat.
    void tareaDeMensajePedida(const QString& messageId);

private:
    // Waits `ms` (0: the next turn of the loop); false when the screen went meanwhile.
    QCoro::Task<bool> esperar(int ms);
    QCoro::Task<void> alternarSticker(QString valor, QString url);
    QCoro::Task<void> alternarFijadoODestacado(QString valor, QString chatId, QString messageId);
    QCoro::Task<void> meEncargo(QString messageId);
    QCoro::Task<void> descargar(Message message);
    QCoro::Task<void> denunciar(Message message);
    // "milestone" and "share_milestone", after the menu is gone: the message's task when it
    // is one ("Abrir tarea"), else the message-to-task sheet.
    QCoro::Task<void> aTarea(QString valor, QString chatId, QString messageId);
    // "tarea_para_equipo": the request form after the menu is gone.
    QCoro::Task<void> pedirAOtroEquipo(QString messageId);
    // Forwards the message of that chat to the chosen chats, or the selection without one.
    QCoro::Task<void> reenviar(QString chatId, std::optional<QString> messageId);
    void toast(const QString& texto, bool error = false);

    QPointer<QWidget> vista_;
    WorkspaceController& controller_;
    ValorObservable<std::optional<QString>> _mensajeConMenu;
    bool equiposHabilitados_ = false;
    QPointer<MobileWorkspaceController> secciones_;
};

}  // namespace tolvan

/*
 * Carries out what the user picks in a message's menu. The popups' signals lead to a reaction or
 * to elegir, which finds the message and hands the chosen word to the matching coroutine; those
 * ask through dialogs, call the controller and report through the Toaster. Chat and message travel
 * as ids fixed when the menu opened, so changing chats later does not redirect the choice. The
 * view or this object can go while a coroutine is suspended, so coroutines that need members after
 * a wait take a QPointer, yo, beforehand and test it first.
 */
#include "features/workspace/presentation/views/acciones_de_mensaje.h"

#include "core/media/guardar_medio.h"
#include "core/media/nombres_de_archivo.h"
#include "core/ui/dialogos/bloqueo_y_denuncia.h"
#include "core/ui/dialogos/preguntar_si_descartar.h"
#include "core/ui/iconos/icono.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/controllers/bloqueo_del_workspace.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/widgets/dialogs/flujo_de_sticker.h"
#include "features/workspace/presentation/viewmodels/info_de_mensaje.h"
#include "features/workspace/presentation/viewmodels/mensaje_por_id.h"
#include "features/workspace/presentation/viewmodels/menu_de_mensaje.h"
#include "features/workspace/presentation/widgets/menu_de_mensaje/chat_picker_sheet.h"
#include "features/workspace/presentation/widgets/contenido/barra_de_mensaje_fijado.h"
#include "features/workspace/presentation/widgets/menu_de_mensaje/dialogos_de_mensaje.h"
#include "features/workspace/presentation/widgets/menu_de_mensaje/info_mensaje_sheet.h"
#include "features/workspace/presentation/widgets/menu_de_mensaje/popup_de_mensaje.h"
#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/flujos_de_mensaje_a_hito.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/pedidos_a_equipos.h"
#include "core/log.h"

#include <QClipboard>
#include <QGuiApplication>
#include <qcoro/qcorotimer.h>

#include <chrono>
#include <memory>

namespace tolvan {

// The view is also the QObject parent, so this object is destroyed with it and the coroutines' yo
// pointers turn null.
AccionesDeMensaje::AccionesDeMensaje(QWidget* vista, WorkspaceController& controller)
    : QObject(vista), vista_(vista), controller_(controller) {}

// Opens the menu for one message and returns without waiting for a choice, which arrives later
// through the popup's signals. Returns null when no menu can be built for that id or the view is
// gone; in that case no message is marked as having a menu.
PopupDeMensaje* AccionesDeMensaje::_showContextNotificationMenu(const QPoint& global, const QString& messageId,
                                                                bool soloElResto) {
    // Captured now and handed to elegir with the choice, because another chat may be active by the
    // time the user picks an entry.
    const QString chatId = controller_.activeChatId();
    const std::optional<MenuDeMensaje> hecho =
        menuDeMensajePorId(controller_, messageId, soloElResto, equiposHabilitados_);
    if (!hecho || !vista_) return nullptr;
    const MenuDeMensaje& menu = *hecho;
    _mensajeConMenu.fijar(messageId);
    auto* popup = new PopupDeMensaje(menu, soloElResto, false, vista_);
    // The popup deletes itself once closed, so a caller must not hold on to the returned pointer
    // past that.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    connect(popup, &PopupDeMensaje::reaccionElegida, this, [this, messageId](const QString& emoji) {
        if (!messageId.isEmpty()) controller_.reactToMessage(messageId, emoji);
    });
    connect(popup, &PopupDeMensaje::masEmojis, this, [this, messageId] {
        if (!messageId.isEmpty()) Q_EMIT pedirReaccion(messageId);
    });
    // Qt hides the popup before it reports the chosen entry.
    connect(popup, &PopupDeMensaje::entradaElegida, this, [this, messageId, chatId, soloElResto](const QString& valor) {
        // In this mode the selection is dropped before the action runs, so an entry such as
        // "select" starts from an empty selection.
        if (soloElResto) controller_.clearMessageSelection();
        elegir(valor, chatId, messageId);
    });
    // Hiding happens both after a choice and after a dismissal, so the mark is removed on either
    // path.
    connect(popup, &QMenu::aboutToHide, this, [this] { _mensajeConMenu.fijar(std::nullopt); });
    // At the pointer, kept 8 px inside the window.
    popup->abrirEnElPunto(global);
    return popup;
}

// Shows just the reactions. The menu is filled by hand with the id and the reactions flag, so
// unlike the full menu it does not look the message up and comes back null only when the view is
// gone.
PopupDeMensaje* AccionesDeMensaje::_mostrarSoloReacciones(const QPoint& global, const QString& messageId) {
    if (!vista_) return nullptr;
    MenuDeMensaje menu;
    menu.messageId = messageId;
    menu.reacciones = true;
    _mensajeConMenu.fijar(messageId);
    auto* popup = new PopupDeMensaje(menu, false, true, vista_);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    connect(popup, &PopupDeMensaje::reaccionElegida, this, [this, messageId](const QString& emoji) {
        if (!messageId.isEmpty()) controller_.reactToMessage(messageId, emoji);
    });
    connect(popup, &PopupDeMensaje::masEmojis, this, [this, messageId] {
        if (!messageId.isEmpty()) Q_EMIT pedirReaccion(messageId);
    });
    connect(popup, &QMenu::aboutToHide, this, [this] { _mensajeConMenu.fijar(std::nullopt); });
    // At the pointer, kept 8 px inside the window.
    popup->abrirEnElPunto(global);
    return popup;
}

// Suspends for ms milliseconds and tells whether it still makes sense to go on: true when both
// this object and its view outlived the wait. With 0 the coroutine still goes back to the event
// loop once, which lets a closing popup finish. Callers must stop on false before touching a
// member.
QCoro::Task<bool> AccionesDeMensaje::esperar(int ms) {
    QPointer<AccionesDeMensaje> yo(this);
    auto espera = QCoro::sleepFor(std::chrono::milliseconds(ms));
    co_await espera;
    co_return yo && yo->vista_;
}

void AccionesDeMensaje::toast(const QString& texto, bool error) {
    OpcionesDeToast o;
    o.error = error;
    // Where the view has no Toaster, the message is dropped silently.
    if (auto t = Toaster::maybeOf(vista_)) t->mostrar(texto, o);
}

// Runs the entry named by valor; a word that matches no branch does nothing. The arguments are
// taken by value because the popup's strings may be gone when the coroutine resumes.
QCoro::Task<void> AccionesDeMensaje::elegir(QString valor, QString chatId, QString id) {
    // The shared pointer keeps this message alive through the waits below, even if the chat drops
    // or replaces it meanwhile.
    const std::shared_ptr<const Message> m = mensajeDelChat(controller_, chatId, id);
    if (!m) co_return;
    const QString url = m->mediaUrl.value_or(QString());
    if (valor == QLatin1String("copy")) {
        QGuiApplication::clipboard()->setText(m->text);
        OpcionesDeToast o;
        o.icono = QIcon::fromTheme(QStringLiteral("edit-copy"));
        if (auto t = Toaster::maybeOf(vista_)) t->mostrar(QStringLiteral("Mensaje copiado"), o);
    } else if (valor == QLatin1String("sticker-favorito") || valor == QLatin1String("adopt-sticker")) {
        auto cambio = alternarSticker(valor, url);
        co_await cambio;
    } else if (valor == QLatin1String("reply")) {
        // The reply is set up at once; only the focus waits, so that the closing popup does not
        // take it back from the composer.
        responderMensaje(controller_, chatId, id);
        QPointer<AccionesDeMensaje> yo(this);
        auto espera = esperar(100);
        if (co_await espera && yo) Q_EMIT yo->enfocarCompositor();
    } else if (valor == QLatin1String("select")) {
        if (!id.isEmpty()) controller_.toggleMessageSelection(id);
    } else if (valor == QLatin1String("me_encargo")) {
        auto pedido = meEncargo(id);
        co_await pedido;
    } else if (valor == QLatin1String("fijar") || valor == QLatin1String("desfijar") ||
               valor == QLatin1String("destacar") || valor == QLatin1String("quitar_destacado")) {
        auto cambio = alternarFijadoODestacado(valor, chatId, id);
        co_await cambio;
    } else if (valor == QLatin1String("forward") || valor == QLatin1String("share") ||
               valor == QLatin1String("crear-sticker") || valor == QLatin1String("descargar")) {
        // Next frame: the popup is gone first.
        QPointer<AccionesDeMensaje> yo(this);
        auto espera = esperar(0);
        // A true result was computed when the wait ended, and yo is tested again here because this
        // coroutine resumes separately.
        if (!(co_await espera) || !yo) co_return;
        if (valor == QLatin1String("share")) {
            _shareMessage(*m);
            co_return;
        }
        // Both media actions receive their own copy of the message, while forwarding goes by ids
        // and looks the message up when it sends.
        auto accion = valor == QLatin1String("forward")         ? reenviar(chatId, id)
                      : valor == QLatin1String("crear-sticker") ? _crearStickerDeFoto(*m)
                                                                : descargar(*m);
        co_await accion;
    } else if (valor == QLatin1String("milestone") || valor == QLatin1String("share_milestone")) {
        auto flujo = aTarea(valor, chatId, id);
        co_await flujo;
    } else if (valor == QLatin1String("tarea_para_equipo")) {
        auto flujo = pedirAOtroEquipo(id);
        co_await flujo;
    } else if (valor == QLatin1String("info") || valor == QLatin1String("editar") ||
               valor == QLatin1String("denunciar") || valor == QLatin1String("eliminar")) {
        QPointer<AccionesDeMensaje> yo(this);
        auto espera = esperar(100);
        if (!(co_await espera) || !yo) co_return;
        if (valor == QLatin1String("info")) {
            // Looked up again after the wait, since the message may have left the chat in those
            // 100 ms.
            const std::optional<MensajeParaInfo> info = mensajeParaInfo(controller_, chatId, id);
            if (!info) co_return;
            auto hoja = mostrarInfoDeMensaje(vista_, controller_, *info);
            co_await hoja;
            co_return;
        }
        auto accion = valor == QLatin1String("editar")      ? _iniciarEdicion(chatId, id)
                      : valor == QLatin1String("denunciar") ? denunciar(*m)
                                                            : _confirmarEliminar(chatId, id);
        co_await accion;
    }
}

// Serves two entries. "milestone" opens the existing task when the message already has one and
// otherwise starts the conversion; "share_milestone" goes to the sharing flow whether or not a
// task exists.
QCoro::Task<void> AccionesDeMensaje::aTarea(QString valor, QString chatId, QString id) {
    QPointer<AccionesDeMensaje> yo(this);
    // What the menu offered: it was built a moment ago from the same controller.
    const bool abrir = valor == QLatin1String("milestone") && mensajeYaEsTarea(controller_, chatId, id);
    auto espera = esperar(100);
    if (!(co_await espera) || !yo) co_return;
    if (abrir) {
        // Opening is left to whoever listens to the signal; no creation flow starts on this path.
        if (!id.isEmpty()) Q_EMIT yo->tareaDeMensajePedida(id);
        co_return;
    }
    // The callback can outlive this object, because the flow keeps it until the user asks for the
    // board, so it holds the guarded pointer and does nothing once that is null.
    VerTableroDeGrupo verTablero = [yo](const QString& chatId) {
        if (yo) Q_EMIT yo->verTableroPedido(chatId);
    };
    auto flujo = valor == QLatin1String("milestone")
                     ? convertirMensajeEnHito(vista_, controller_, chatId, id, verTablero)
                     : compartirMensajeComoHito(vista_, controller_, chatId, id, verTablero);
    co_await flujo;
}

// Without a sections controller, pedirAOtroEquipo ends before showing anything.
void AccionesDeMensaje::setSecciones(MobileWorkspaceController* secciones) { secciones_ = secciones; }

QCoro::Task<void> AccionesDeMensaje::pedirAOtroEquipo(QString messageId) {
    QPointer<AccionesDeMensaje> yo(this);
    auto espera = esperar(100);
    // The sections controller is checked after the wait, not before, because the flow receives it
    // by reference and it must exist at that moment.
    if (!(co_await espera) || !yo || !yo->secciones_) co_return;
    VerTableroDeGrupo verTablero = [yo](const QString& chatId) {
        if (yo) Q_EMIT yo->verTableroPedido(chatId);
    };
    auto flujo = crearTareaDesdeMensaje(vista_, controller_, *secciones_, messageId, verTablero);
    co_await flujo;
}

// Counterpart of aTarea for a message of the active chat, outside the popup: there is no menu to
// wait for, so it acts immediately. The message must still be in that chat, and nothing is
// changed, not even the selection, when it is not.
void AccionesDeMensaje::crearTareaDeIsla(const QString& messageId) {
    const QString chatId = controller_.activeChatId();
    if (!mensajeDelChat(controller_, chatId, messageId) || !vista_) return;
    // Cleared before the branch, so the selection ends both when an existing task is opened and
    // when a new one is started.
    controller_.clearMessageSelection();
    if (mensajeYaEsTarea(controller_, chatId, messageId)) {
        Q_EMIT tareaDeMensajePedida(messageId);
        return;
    }
    QPointer<AccionesDeMensaje> yo(this);
    VerTableroDeGrupo verTablero = [yo](const QString& chatId) {
        if (yo) Q_EMIT yo->verTableroPedido(chatId);
    };
    // The flow is not awaited: a QCoro task starts running at the call and goes on after its
    // handle is destroyed, so this method can return while the dialogs are open.
    auto flujo = convertirMensajeEnHito(vista_, controller_, chatId, messageId, verTablero);
    Q_UNUSED(flujo);
}

// Handles the two sticker entries, which report differently: a changed favourite is silent on
// success, while an adoption shows a toast either way.
QCoro::Task<void> AccionesDeMensaje::alternarSticker(QString valor, QString url) {
    QPointer<AccionesDeMensaje> yo(this);
    if (valor == QLatin1String("sticker-favorito")) {
        // The new state is the opposite of the one read right here, not of the one the menu showed
        // when it opened.
        auto cambio = controller_.marcarStickerFavorito(url, !controller_.esStickerFavorito(url));
        const bool ok = co_await cambio;
        if (!ok && yo && yo->vista_) yo->toast(QStringLiteral("No se pudo cambiar el favorito"), true);
        co_return;
    }
    if (url.isEmpty()) co_return;
    auto adopcion = controller_.adoptSticker(url);
    const bool ok = co_await adopcion;
    if (!yo || !yo->vista_) co_return;
    if (ok) {
        yo->toast(QStringLiteral("Sticker agregado"));
    } else {
        yo->toast(QStringLiteral("No se pudo agregar ese sticker"), true);
    }
}

// Makes the user responsible for the message's task.
QCoro::Task<void> AccionesDeMensaje::meEncargo(QString messageId) {
    QPointer<AccionesDeMensaje> yo(this);
    // Taken first: the toast only needs the window.
    const std::optional<Toaster> toaster = Toaster::maybeOf(vista_);
    auto espera = esperar(100);
    if (!(co_await espera) || !yo) co_return;
    auto pedido = controller_.yoMeEncargo(messageId);
    const bool ok = co_await pedido;
    // The result is told as long as the window's Toaster is mounted, even if this object went
    // while the request was pending; that is why yo is not tested here.
    if (!toaster || !toaster->mounted()) co_return;
    OpcionesDeToast o;
    o.error = !ok;
    auto t = *toaster;
    t.mostrar(
        ok ? QStringLiteral("Sos responsable de esta tarea") : QStringLiteral("No se pudo: no se encontró la tarea"),
        o);
}

// Pinning leaves early because it has a dialog of its own. Unpinning and starring share the rest:
// each gives back an optional error text, and success is left without a toast.
QCoro::Task<void> AccionesDeMensaje::alternarFijadoODestacado(QString valor, QString chatId, QString messageId) {
    QPointer<AccionesDeMensaje> yo(this);
    auto espera = esperar(0);
    if (!(co_await espera) || !yo) co_return;
    if (valor == QLatin1String("fijar")) {
        auto fijar = _fijarMensaje(chatId, messageId);
        co_await fijar;
        co_return;
    }
    std::optional<QString> error;
    if (valor == QLatin1String("desfijar")) {
        // Unpinning names the chat alone, so the message id plays no part in it.
        auto pedido = controller_.desfijarMensaje(chatId);
        error = co_await pedido;
    } else {
        // Both starring words arrive here; the direction is not passed on, so it is settled by the
        // helper and not by the word chosen.
        auto pedido = alternarDestacado(controller_, chatId, messageId);
        error = co_await pedido;
    }
    if (!error || !yo || !yo->vista_) co_return;
    if (valor == QLatin1String("desfijar")) {
        OpcionesDeToast o;
        o.icono = icono("error", RanuraDeColor::peligro, yo->vista_);
        if (auto t = Toaster::maybeOf(yo->vista_)) t->mostrar(*error, o);
    } else {
        yo->toast(*error, true);
    }
}

QCoro::Task<void> AccionesDeMensaje::_fijarMensaje(QString chatId, QString messageId) {
    QPointer<AccionesDeMensaje> yo(this);
    // The message may have gone since the menu was shown; checking first avoids asking for a term
    // that could not be applied.
    if (!mensajeDelChat(controller_, chatId, messageId)) co_return;
    auto pregunta = elegirPlazoDeFijado(vista_);
    const std::optional<PlazoDeFijado> plazo = co_await pregunta;
    // No term means that the question was dismissed, and nothing is pinned.
    if (!plazo || !yo || !yo->vista_) co_return;
    auto pedido = fijarMensaje(controller_, chatId, messageId, *plazo);
    const std::optional<QString> error = co_await pedido;
    if (!error || !yo || !yo->vista_) co_return;
    OpcionesDeToast o;
    o.icono = icono("error", RanuraDeColor::peligro, yo->vista_);
    if (auto t = Toaster::maybeOf(yo->vista_)) t->mostrar(*error, o);
}

// ---- Deleting, editing, sharing, forwarding, stickers, downloads and reports ----

QCoro::Task<void> AccionesDeMensaje::_confirmarEliminar(QString chatId, QString id) {
    // Deletes in stages: an unsent message is just discarded; a sent one needs an answer on how to
    // delete it, and when it goes for everybody and has a task, a second answer on that task. Each
    // dialog is followed by a check that the view is still there.
    QPointer<AccionesDeMensaje> yo(this);
    if (!mensajeDelChat(controller_, chatId, id)) co_return;
    // An unsent message takes its own path, with a discard question and a local removal, and never
    // reaches deleteMessage.
    if (mensajeNoEnviado(controller_, chatId, id)) {
        auto pregunta = _confirmarDescartarNoEnviados(vista_, 1);
        const bool si = co_await pregunta;
        if (si && yo && yo->vista_) yo->controller_.quitarMensajeNoEnviado(id);
        co_return;
    }
    auto pregunta = preguntarComoEliminar(vista_, sePuedeBorrarParaTodos(controller_, chatId, id));
    const std::optional<QString> respuesta = co_await pregunta;
    // An empty answer cancels the deletion; of the others, "all" deletes for everybody and any
    // other text does not.
    if (!respuesta || !yo || !yo->vista_) co_return;
    const bool paraTodos = *respuesta == QLatin1String("all");
    // This default keeps the task. It stays in force when the message is deleted just for the user
    // or has no task, since the second question is then skipped.
    QString conTarea = QStringLiteral("mensaje");
    if (paraTodos) {
        if (const std::optional<TareaDelMensaje> tarea = tareaDelMensaje(controller_, id)) {
            auto segunda = preguntarSiEliminarLaTarea(vista_, tarea->titulo);
            conTarea = co_await segunda;
            if (!yo || !yo->vista_) co_return;
        }
    }
    // The message goes first and the task after it, so a failed deletion returns below with the
    // task still open.
    auto borrado = controller_.deleteMessage(id, paraTodos);
    const std::optional<QString> error = co_await borrado;
    if (!yo || !yo->vista_) co_return;
    if (error) {
        yo->toast(*error, true);
        co_return;
    }
    // Both are removed on the exact answer "ambos"; a different answer to the second question
    // leaves the task as it is.
    if (conTarea != QLatin1String("ambos")) co_return;
    // The task is looked up anew because it may have changed during the dialog and the deletion;
    // if none is found or it has no id, there is nothing to close.
    const std::optional<TareaDelMensaje> tarea = tareaDelMensaje(yo->controller_, id);
    const QString tareaId = tarea ? tarea->id : QString();
    if (tareaId.isEmpty()) co_return;
    // By now the message is already deleted, so a failure here is told as a partial result and
    // does not bring it back.
    auto cierre = avisarSiFalla(yo->vista_, yo->controller_.closeMilestone(tareaId, QStringLiteral("deleted")),
                                QStringLiteral("El mensaje se eliminó, pero la tarea no"));
    co_await cierre;
}

QCoro::Task<void> AccionesDeMensaje::_iniciarEdicion(QString chatId, QString messageId) {
    QPointer<AccionesDeMensaje> yo(this);
    const std::shared_ptr<const Message> m = mensajeDelChat(controller_, chatId, messageId);
    if (!m) co_return;
    // Kept as a copy of the text the dialog starts from, to tell a real edit from an untouched
    // one.
    const QString actual = m->text;
    auto dialogo = pedirTextoEditado(vista_, actual);
    const std::optional<QString> nuevo = co_await dialogo;
    // Cancelling, clearing the text or leaving it unchanged all end here without a request. Only
    // yo is needed to send; the view is tested later, for the toast.
    if (!nuevo || nuevo->isEmpty() || *nuevo == actual || !yo) co_return;
    auto edicion = controller_.editMessage(messageId, *nuevo);
    const std::optional<QString> error = co_await edicion;
    if (error && yo && yo->vista_) yo->toast(*error, true);
}

// Sharing here means copying the text to the clipboard. A message without text, such as a photo
// with no caption, changes nothing and shows no toast.
void AccionesDeMensaje::_shareMessage(const Message& m) {
    const QString texto = m.text;
    if (texto.isEmpty()) return;
    QGuiApplication::clipboard()->setText(texto);
    OpcionesDeToast o;
    o.icono = QIcon::fromTheme(QStringLiteral("edit-copy"));
    if (auto t = Toaster::maybeOf(vista_)) t->mostrar(QStringLiteral("Copiado para compartir"), o);
}

// Forwards from the active chat; without a message id the current selection is what gets
// forwarded.
QCoro::Task<void> AccionesDeMensaje::_showForwardSheet(std::optional<QString> messageId) {
    auto reenvio = reenviar(controller_.activeChatId(), std::move(messageId));
    co_await reenvio;
}

// Asks for the destinations and queues the copies. With an id in m it forwards that one message
// from chatId; without it, the controller forwards the selected messages and chatId is not used.
QCoro::Task<void> AccionesDeMensaje::reenviar(QString chatId, std::optional<QString> m) {
    QPointer<AccionesDeMensaje> yo(this);
    auto hoja = showChatPickerSheet(vista_, controller_, controller_.activeChatId());
    const std::optional<std::vector<ChatElegido>> elegidos = co_await hoja;
    // Closing the sheet and confirming it with no chat chosen are treated alike: nothing is sent
    // or reported.
    if (!elegidos || elegidos->empty() || !yo || !yo->vista_) co_return;
    // Only what was queued is reported: a chat that took no copy is not named.
    std::vector<ChatElegido> destinos;
    int cantidad = 0;
    if (m) {
        for (const ChatElegido& chat : *elegidos)
            if (reenviarMensajeA(controller_, chat.id, chatId, *m) > 0) destinos.push_back(chat);
        // Counts messages, not copies: one message accepted by 2 of 3 chosen chats gives 1, and
        // the toast reads "Reenviado a 2 chats".
        cantidad = destinos.empty() ? 0 : 1;
    } else {
        QStringList ids;
        for (const ChatElegido& chat : *elegidos) ids << chat.id;
        // For a selection the controller returns one total, so a positive count names all the
        // chosen chats as destinations.
        cantidad = controller_.forwardSelectedToMany(ids);
        if (cantidad > 0) destinos = *elegidos;
    }
    if (cantidad == 0) {
        toast(m ? QStringLiteral("No se pudo reenviar el mensaje") : QStringLiteral("No se pudo reenviar los mensajes"),
              true);
        co_return;
    }
    // A single destination is called by its name. With 3 messages sent to 2 chats the toast reads
    // "3 mensajes reenviados a 2 chats".
    const QString etiqueta =
        destinos.size() == 1 ? destinos.front().nombre : QStringLiteral("%1 chats").arg(destinos.size());
    toast(cantidad == 1 ? QStringLiteral("Reenviado a ") + etiqueta
                        : QStringLiteral("%1 mensajes reenviados a %2").arg(cantidad).arg(etiqueta));
}

// Entry for forwarding a given message without its menu; it opens no sheet when the message is no
// longer in that chat.
QCoro::Task<void> AccionesDeMensaje::reenviarMensaje(QString chatId, QString messageId) {
    if (!mensajeDelChat(controller_, chatId, messageId)) co_return;
    auto reenvio = reenviar(chatId, messageId);
    co_await reenvio;
}

// Gets the photo's bytes and opens the sticker editor with them. The message comes by value, so
// its bytes and address remain valid during the download.
QCoro::Task<void> AccionesDeMensaje::_crearStickerDeFoto(Message m) {
    QPointer<AccionesDeMensaje> yo(this);
    QByteArray bytes;
    // Bytes already held by the message are used as they are, which avoids a download.
    if (m.bytes) {
        bytes = *m.bytes;
    } else {
        try {
            auto bajada = bajarBytesDeMedia(m.mediaUrl.value_or(QString()));
            bytes = co_await bajada;
        } catch (const std::exception& e) {
            // The failure goes to the log only; bytes stays empty, and the check below turns that
            // into the same toast as an empty photo.
            logLine("stickers", QStringLiteral("no pude bajar la foto: ") + QString::fromUtf8(e.what()));
        }
    }
    if (!yo || !yo->vista_) co_return;
    if (bytes.isEmpty()) {
        yo->toast(QStringLiteral("No se pudo abrir la foto"), true);
        co_return;
    }
    auto editor = crearStickerConEditor(yo->vista_, bytes, &yo->controller_);
    co_await editor;
}

// The suggested name is worked out from the address, the type and the text before saving starts.
QCoro::Task<void> AccionesDeMensaje::descargar(Message m) {
    const QString url = m.mediaUrl.value_or(QString());
    const QString tipo = QString::fromUtf8(m.type.name());
    const QString nombre = nombreParaGuardar(url, tipo, m.text);
    // The last argument is false for the type "file" and true for the others.
    auto guardado = guardarMedio(vista_, nombre, url, tipo != QLatin1String("file"));
    co_await guardado;
}

QCoro::Task<void> AccionesDeMensaje::denunciar(Message m) {
    // The dialog receives this by reference, so the coroutine's shared pointer has to keep it
    // alive until the dialog has finished.
    auto operaciones = std::make_shared<BloqueoDelWorkspace>(controller_);
    MensajeADenunciar datos;
    // An empty id is left out, so the report does not carry an empty text as if it identified a
    // message.
    if (!m.id.isEmpty()) datos.id = m.id;
    datos.senderId = m.senderId;
    datos.sender = m.sender;
    auto dialogo = mostrarDenunciarMensaje(vista_, *operaciones, std::move(datos));
    co_await dialogo;
}

}  // namespace tolvan

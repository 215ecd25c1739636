/*
 * Creates the desktop services of the process, starts them one after another and connects a
 * workspace's signals to them. iniciarServiciosDeEscritorio fills the shared Servicios and
 * launches iniciarEnOrden, which brings up the tray, the agent bridge and the notifier, each
 * behind conGuarda. conectarServiciosDeEscritorio may run before or after that, because its
 * handlers look the notifier up at each signal and do without it while there is none.
 */
#include "features/escritorio/servicios_de_escritorio.h"

#include "core/log.h"
#include "features/auth/push/push_targets.h"
#include "features/escritorio/agent_bridge.h"
#include "features/escritorio/avisos_por_dbus.h"
#include "features/escritorio/bandeja_del_sistema.h"
#include "features/escritorio/desktop_notifier.h"
#include "features/escritorio/entorno_de_escritorio.h"
#include "features/escritorio/tray_service.h"
#include "features/escritorio/ventana_principal.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>
#include <nlohmann/json.hpp>

#include <exception>

namespace tolvan {
namespace {

// The raw pointers belong to the application object, their Qt parent; only `entorno` is owned
// here.
struct Servicios {
    VentanaDeQt* ventana = nullptr;
    BandejaDeQt* bandeja = nullptr;
    std::unique_ptr<EntornoDeEscritorio> entorno;
    AvisosPorDBus* avisos = nullptr;
    DesktopNotifier* notificador = nullptr;
    TrayService* tray = nullptr;
};

// Created on first use and never deleted, so its destructor does not run at exit, when the
// application has already taken its children with it.
Servicios& servicios() {
    static auto* s = new Servicios();
    return *s;
}

// A missing key or a value of another type gives a null string and does not throw: an id stored as
// the number 12 reads as empty.
QString texto(const Json& mapa, const char* clave) {
    const auto it = mapa.find(clave);
    return it != mapa.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// Starts one service, logging its failure with the prefix and letting the program go on.
QCoro::Task<void> conGuarda(const char* prefijo, QCoro::Task<void> inicio) {
    // A QCoro task starts running when it is created, so `inicio` is already under way here;
    // awaiting it is what rethrows its exception. `prefijo` is held as a bare pointer meanwhile,
    // so it must outlive the task, as a literal does.
    try {
        co_await inicio;
    } catch (const std::exception& e) {
        logLine("escritorio", QString::fromUtf8(prefijo) + QString::fromUtf8(e.what()));
    }
}

// Each task is created only after the previous one was awaited. Creating the three first would run
// them at the same time.
QCoro::Task<void> iniciarEnOrden() {
    Servicios& s = servicios();
    auto bandeja = conGuarda("Bandeja no disponible: ", s.tray->init());
    co_await bandeja;
    auto puente = conGuarda("Puente de agente no disponible: ", AgentBridge::instance().start());
    co_await puente;
    auto avisos = conGuarda("Notificaciones desktop no disponibles: ", s.notificador->init());
    co_await avisos;
}

}  // namespace

void iniciarServiciosDeEscritorio(QWidget* ventana) {
    Servicios& s = servicios();
    // A set window marks the work as done. A null one changes nothing, so a later call with a real
    // window still starts the services.
    if (s.ventana || !ventana) return;
    QObject* app = QCoreApplication::instance();
    s.ventana = new VentanaDeQt(ventana, app);
    s.bandeja = new BandejaDeQt(app);
    // Holds on to the window and the tray, so both have to be created before it.
    s.entorno = std::make_unique<EntornoDeEscritorio>(*s.ventana, *s.bandeja);
    s.avisos = new AvisosPorDBus(QDBusConnection::sessionBus(), app);
    s.notificador = new DesktopNotifier(
        DesktopNotifier::Opciones{s.avisos, s.entorno.get(), nullptr, QCoreApplication::applicationDirPath()}, app);
    QObject::connect(s.notificador, &DesktopNotifier::abrirDesdeAviso, app,
                     [](const QString& chatId, const QString& messageId) {
                         abrirDesdeAviso(chatId, messageId.isEmpty() ? std::nullopt : std::optional(messageId));
                     });
    QObject::connect(s.ventana, &VentanaPrincipal::enfocada, s.notificador, [] { servicios().notificador->clear(); });
    s.tray = new TrayService(TrayService::Opciones{s.bandeja, s.ventana, nullptr}, app);
    // Set before the start below, because the tray's init begins inside that call and may turn on
    // the interception whose first use shows the notice.
    s.tray->setNotificador(s.notificador);
    // The returned task is dropped on purpose of nothing but its result: the coroutine goes on to
    // its end without it.
    iniciarEnOrden();
}

DesktopNotifier* notificadorDeEscritorio() { return servicios().notificador; }

void conectarServiciosDeEscritorio(WorkspaceController& controller) {
    QPointer<WorkspaceController> vivo(&controller);
    QObject::connect(&controller, &WorkspaceController::alMensajeNuevo, &controller,
                     [vivo](const QString& chatId, const Json& message) {
                         // The bridge gets each message, including those for which the returns
                         // below skip the notifier.
                         AgentBridge::instance().onMessage(chatId, message);
                         DesktopNotifier* n = notificadorDeEscritorio();
                         if (!n || !vivo || !DesktopNotifier::avisaPorMensaje(message)) return;
                         QString titulo;
                         bool silenciado = false;
                         // A chat that is not in the list leaves the title empty and counts as not
                         // muted.
                         for (const Json& chat : vivo->chats()) {
                             if (texto(chat, "id") != chatId) continue;
                             titulo = texto(chat, "name");
                             // Only a JSON true mutes; a missing key, null or the string "true"
                             // does not.
                             silenciado = chat.value("isMuted", Json()) == Json(true);
                             break;
                         }
                         bool menciona = false;
                         const auto mentions = message.find("mentions");
                         // Without a known user id nothing can be a mention, and entries that are
                         // not strings are passed over.
                         if (vivo->myUserId() && mentions != message.end() && mentions->is_array()) {
                             for (const Json& m : *mentions)
                                 if (m.is_string() && QString::fromStdString(m.get<std::string>()) == *vivo->myUserId())
                                     menciona = true;
                         }
                         const QString id = texto(message, "id");
                         n->onIncoming(chatId, titulo, message.value("isMe", Json()) == Json(true), menciona,
                                       id.isEmpty() ? std::nullopt : std::optional(id), texto(message, "sender"),
                                       silenciado, texto(message, "text"));
                     });
    // Opening the chat here and reading it on another device end the same way. The notifier is
    // looked up at that moment, since it may not have existed when the signals were connected.
    const auto borrar = [](const QString& chatId) {
        if (DesktopNotifier* n = notificadorDeEscritorio()) n->borrarChat(chatId);
    };
    QObject::connect(&controller, &WorkspaceController::alAbrirChat, &controller, borrar);
    QObject::connect(&controller, &WorkspaceController::alLeerEnOtroLado, &controller, borrar);
}

}  // namespace tolvan

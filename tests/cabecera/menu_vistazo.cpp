// Shows one state of the message menu and the message info sheet in one theme, to look at it
// by eye:
//   menu_vistazo <state> <light|dark|high_contrast>
// States: menu (the menu of my message, with "Info del mensaje"), menu_equipos (the same in an
// organisation with teams: "Tarea en este grupo" and "Pedir a otro equipo"), info_ancha (the info as a
// dialog), info_final (the same scrolled to its end), info_angosta (as a bottom sheet),
// info_cargando, info_error and info_sin_destinatarios. The chat's feed is behind; the receipts come from a fake server
// with people who read it, have it delivered, wait for it and have no record. islas: a narrow
// feed with a message selected and its islands (quick reactions, mine among them, and the
// task).
// Prints the window's size on stdout once it is shown. Not a test; run it under Xvfb
// (scripts/screens).

#include "fakes.h"

#include "core/clock.h"
#include "core/net/websocket_client.h"
#include "core/ui/theme/app_theme.h"
#include "features/workspace/presentation/controllers/cronologia_del_chat.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/modelo_del_feed.h"
#include "features/workspace/presentation/widgets/feed/chat_feed.h"
#include "features/workspace/presentation/widgets/feed/islas_del_mensaje.h"
#include "features/workspace/presentation/viewmodels/menu_de_mensaje.h"
#include "features/workspace/presentation/widgets/menu_de_mensaje/info_mensaje_sheet.h"
#include "features/workspace/presentation/widgets/menu_de_mensaje/popup_de_mensaje.h"
#include "support/revision_de_iconos.h"

#include <QApplication>
#include <QDateTime>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <memory>

using namespace tolvan;
using namespace tolvan::test;

namespace {

const int64_t kAhora = QDateTime::currentMSecsSinceEpoch();
constexpr int64_t kMinuto = 60'000;

Json mensaje(const std::string& id, const char* autor, bool mio, int64_t hace, const char* texto) {
    return {{"id", id},       {"sender", autor}, {"senderId", mio ? "u-yo" : autor}, {"isMe", mio}, {"status", "read"},
            {"type", "user"}, {"text", texto},   {"createdAtMs", kAhora - hace}};
}

Json persona(const char* id, const char* nombre, const char* estado, int64_t leidoHace, int64_t entregadoHace) {
    Json p = {{"userId", id}, {"name", nombre}, {"avatarUrl", nullptr}};
    if (estado) p["status"] = estado;
    if (leidoHace >= 0) p["readAt"] = kAhora - leidoHace;
    if (entregadoHace >= 0) p["deliveredAt"] = kAhora - entregadoHace;
    return p;
}

Json acuses() {
    Json sinDatos = persona("u8", "Asistente de ventas", nullptr, -1, -1);
    sinDatos["isAgent"] = true;
    Json seFue = persona("u9", "Franco Gil", "delivered", -1, 50 * kMinuto);
    seFue["isMember"] = false;
    return {
        {"sentAt", kAhora - 52 * kMinuto},
        {"recipients",
         Json::array({
             persona("u1", "Ana Paz", "read", 12 * kMinuto, 51 * kMinuto),
             persona("u2", "Beto Vera", "read", 26 * 3'600'000LL, 50 * kMinuto),
             persona("u3", "Carla Ruiz con un nombre bastante largo para una fila", "read", 40 * kMinuto, 51 * kMinuto),
             persona("u4", "Diego Sosa", "delivered", -1, 45 * kMinuto),
             persona("u5", "Elena Díaz", "delivered", -1, 30 * kMinuto),
             persona("u6", "Gabriela Luna", "pending", -1, -1),
             persona("u7", "Hernán Ríos", "pending", -1, -1),
             sinDatos,
             seFue,
         })}};
}

Json chat() {
    Json mensajes = Json::array(
        {mensaje("m0", "Ana Paz", false, 70 * kMinuto, "Buen día, ¿arrancamos con el cierre del trimestre?"),
         mensaje("m1", "Yo", true, 52 * kMinuto,
                 "¿Pudieron revisar el presupuesto del trimestre? Lo necesito antes del viernes para mandarlo a "
                 "dirección."),
         mensaje("m2", "Beto Vera", false, 10 * kMinuto, "Lo miro esta tarde.")});
    return {{"id", "v"},
            {"name", "Equipo Producto"},
            {"isGroup", true},
            {"lastMessageAtMs", kAhora},
            {"messages", mensajes}};
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString estado = argc > 1 ? QString::fromUtf8(argv[1]) : QStringLiteral("info_ancha");
    const QString tema = argc > 2 ? QString::fromUtf8(argv[2]) : QStringLiteral("light");
    (tema == QLatin1String("dark")            ? AppTheme::dark()
     : tema == QLatin1String("high_contrast") ? AppTheme::altoContraste()
                                              : AppTheme::light())
        .aplicar(app);

    auto servidor = ServidorFalso::crear(Clock::system());
    servidor->me = {{"id", "u-yo"}, {"name", "Yo"}};
    servidor->chats = {chat()};
    servidor->mensajes[QStringLiteral("v")] = chat()["messages"].get<JsonList>();
    Compuerta nunca;  // the loading state never gets its answer
    if (estado == QLatin1String("info_cargando")) servidor->compuertasDeAcuses.push_back(&nunca);
    if (estado == QLatin1String("info_error")) servidor->fallar["fetchMessageReceipts"] = 0;
    servidor->acusesRespondidos.push_back(estado == QLatin1String("info_sin_destinatarios")
                                              ? Json{{"sentAt", kAhora - 52 * kMinuto}, {"recipients", Json::array()}}
                                              : acuses());
    WorkspaceController::Opciones o;
    o.servidor = servidor;
    o.localStore = std::make_shared<AlmacenFalso>();
    o.deviceToken = QStringLiteral("tok");
    o.fabricaDeSocket = [](const QString& address) {
        return std::make_unique<WebSocketClient>(address, Clock::system(),
                                                 [](const QString&) { return std::make_shared<CanalFalso>(); });
    };
    WorkspaceController c(std::move(o));
    auto carga = c.loadFromBackend();
    c.openChat(QStringLiteral("v"));

    QWidget window;
    window.setWindowTitle(QStringLiteral("Tolvan"));
    window.resize(estado == QLatin1String("info_angosta") ? 600 : estado == QLatin1String("islas") ? 420 : 1000, 900);
    auto* col = new QVBoxLayout(&window);
    col->setContentsMargins(0, 0, 0, 0);
    ModeloDelFeed modelo(c, QStringLiteral("v"));
    auto* feed = new ChatFeed(&window);
    feed->setEsGrupo(true);
    feed->setModelo(&modelo);
    col->addWidget(feed);
    window.move(0, 0);
    window.show();
    QTimer::singleShot(250, &window, [&] {
        feed->irAlFinal();
        const CronologiaDelChat* mensajes = c.mensajesDe(QStringLiteral("v"));
        const Json* m = mensajes ? mensajes->buscar("m1") : nullptr;
        if (!m) return;
        if (estado == QLatin1String("islas")) {
            feed->setSeleccionados({QStringLiteral("m2")});
            feed->setIslas(OpcionesDeIslas{QStringLiteral("m2"), false, true, QStringLiteral("❤️"), true, false});
            return;
        }
        if (estado == QLatin1String("menu") || estado == QLatin1String("menu_equipos")) {
            const bool equipos = estado == QLatin1String("menu_equipos");
            auto* popup = new PopupDeMensaje(menuDeMensaje(c, *m, false, equipos), false, false, &window);
            popup->popup(window.mapToGlobal(QPoint(430, 120)));
            return;
        }
        abrirInfoDeMensaje(&window, c, QStringLiteral("v"), MensajeParaInfo::deMapa(*m));
        if (estado != QLatin1String("info_final")) return;
        QTimer::singleShot(200, &window, [&window] {
            if (auto* area = window.findChild<QScrollArea*>(QStringLiteral("info-desplazable")))
                area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        });
    });
    QTimer::singleShot(800, &window, [&window] {
        std::printf("%dx%d\n", window.width(), window.height());
        std::fflush(stdout);
    });
    tolvan::test::revisarIconosSiSePide(1200);
    const int r = app.exec();
    c.dispose();
    return r;
}

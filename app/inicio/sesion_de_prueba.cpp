#include "inicio/sesion_de_prueba.h"

#if defined(TOLVAN_TEST_SEAMS)

#include "core/media/almacen_de_imagenes.h"
#include "core/media/media_cache.h"
#include "core/media/servidor_de_teselas.h"
#include "core/net/api_config.h"
#include "core/preferences.h"
#include "core/session/token_storage.h"
#include "core/ui/deferred/partes_diferidas.h"
#include "core/ui/navigation/navigator.h"
#include "core/ui/theme/theme_controller.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/views/workspace_view.h"
#include "features/workspace/presentation/widgets/feed/chat_feed.h"
#include "inicio/almacen_del_proceso.h"
#include "inicio/my_app.h"

#include <QAbstractButton>
#include <QDir>
#include <QEvent>
#include <nlohmann/json.hpp>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace tolvan {
namespace {

QString entorno(const char* nombre) { return qEnvironmentVariable(nombre); }

class TokensEnMemoria final : public TokenStorage {
public:
    QCoro::Task<std::optional<QString>> read(QString name) override {
        const auto it = valores_.constFind(name);
        if (it == valores_.constEnd()) co_return std::nullopt;
        co_return *it;
    }
    QCoro::Task<void> write(QString name, QString value) override {
        valores_.insert(name, value);
        co_return;
    }
    QCoro::Task<void> deleteAll() override {
        valores_.clear();
        co_return;
    }

private:
    QHash<QString, QString> valores_;
};

// Opens the chat once the list holds it; tries for a few seconds. "tablero:<id>" opens the
// group's board instead, and "panoramico:<id>" that board across the window.
void abrirChatCuandoEste(QWidget* root, const QString& pedido, int intentos) {
    auto* vista = root->findChild<WorkspaceView*>();
    const bool panoramico = pedido.startsWith(QLatin1String("panoramico:"));
    const bool tablero = panoramico || pedido.startsWith(QLatin1String("tablero:"));
    const QString chatId = tablero ? pedido.section(u':', 1) : pedido;
    if (vista) {
        for (const Json& chat : vista->controller().chats()) {
            if (QString::fromStdString(chat.value("id", std::string())) == chatId) {
                if (tablero) {
                    vista->_abrirTableroDeGrupo(chatId);
                    if (panoramico) vista->panoramico().fijar(true);
                    return;
                }
                vista->_handleChatSelected(chatId);
                // TOLVAN_PRUEBA_DESPLAZAR: how far above the newest message the feed shows,
                // once its messages are in.
                const double arriba = entorno("TOLVAN_PRUEBA_DESPLAZAR").toDouble();
                if (arriba > 0) {
                    QTimer::singleShot(1500, vista, [vista, arriba] {
                        if (auto* feed = vista->findChild<ChatFeed*>()) feed->desplazarA(arriba);
                    });
                }
                return;
            }
        }
    }
    if (intentos <= 0) return;
    QTimer::singleShot(100, root, [root, pedido, intentos] { abrirChatCuandoEste(root, pedido, intentos - 1); });
}

}  // namespace

bool hayArranqueDePrueba() { return !entorno("TOLVAN_PRUEBA_API").isEmpty(); }

TokenStorage& almacenDeTokensDePrueba() {
    static TokensEnMemoria tokens;
    return tokens;
}

void prepararArranqueDePrueba() {
    ApiConfig::setApiBaseForTesting(entorno("TOLVAN_PRUEBA_API"));
    // The dev server draws map tiles too.
    ServidorDeTeselas::setBaseParaPruebas(entorno("TOLVAN_PRUEBA_API") + QStringLiteral("/tiles"));
    const QString token = entorno("TOLVAN_PRUEBA_TOKEN");
    if (!token.isEmpty()) almacenDeTokensDePrueba().write(QStringLiteral("device_token"), token);
    const QString datos = entorno("TOLVAN_PRUEBA_DATOS");
    if (!datos.isEmpty()) {
        QDir().mkpath(datos);
        ajustesDelAlmacenDelProceso().carpeta = datos;
        MediaCache::carpetaRaiz() = datos + QStringLiteral("/cache");
        ajustesDeMediaCache().carpeta = datos + QStringLiteral("/media_cache");
        Preferences::setShared(std::make_unique<Preferences>(datos + QStringLiteral("/preferencias.ini")));
    }
    const QString tema = entorno("TOLVAN_PRUEBA_TEMA");
    if (tema == QLatin1String("dark")) {
        themeController().setTema(TemaTolvan::oscuro);
    } else if (tema == QLatin1String("high_contrast")) {
        themeController().setTema(TemaTolvan::altoContraste);
    } else if (tema == QLatin1String("light")) {
        themeController().setTema(TemaTolvan::claro);
    }
}

void aplicarEstadoDePrueba(QWidget* root) {
    const QStringList tamano = entorno("TOLVAN_PRUEBA_VENTANA").split(u'x');
    if (tamano.size() == 2) {
        // After the host has placed its window.
        const QRect caja(0, 0, tamano[0].toInt(), tamano[1].toInt());
        QTimer::singleShot(100, root, [root, caja] { root->window()->setGeometry(caja); });
    }
    const QString chat = entorno("TOLVAN_PRUEBA_CHAT");
    if (!chat.isEmpty()) abrirChatCuandoEste(root, chat, 80);
    // TOLVAN_PRUEBA_CLIC: the key of a button to click once the screen settled (a menu, a
    // picker).
    const QString clic = entorno("TOLVAN_PRUEBA_CLIC");
    if (!clic.isEmpty()) {
        QTimer::singleShot(2500, root, [root, clic] {
            if (auto* boton = root->window()->findChild<QAbstractButton*>(clic)) boton->click();
        });
    }
}

namespace {

// Prints the line when the window's first paint event with the program in it arrives, before
// it paints and before the work the program schedules after its first frame: the same point
// the benchmark's empty window reports.
class AvisoDePrimerCuadro final : public QObject {
public:
    explicit AvisoDePrimerCuadro(QWidget* root) : QObject(root->window()), root_(root) {
        root->window()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* observado, QEvent* evento) override {
        if (evento->type() == QEvent::Paint && root_ && root_->findChild<MyApp*>()) {
            observado->removeEventFilter(this);
            std::fputs("primer-cuadro\n", stdout);
            std::fflush(stdout);
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QWidget> root_;
};

}  // namespace

void avisarPrimerCuadroDePrueba(QWidget* root) {
    if (!qEnvironmentVariableIsSet("TOLVAN_PRUEBA_PRIMER_CUADRO")) return;
    new AvisoDePrimerCuadro(root);
}

}  // namespace tolvan

#endif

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
#include "features/workspace/presentation/controllers/cronologia_del_chat.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/views/workspace_view.h"
#include "features/workspace/presentation/widgets/feed/chat_feed.h"
#include "inicio/almacen_del_proceso.h"
#include "inicio/my_app.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <nlohmann/json.hpp>
#include <QHash>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <optional>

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

// When what TOLVAN_PRUEBA_CHAT opened settled (milliseconds since the seam started); none
// before: a chat once its feed holds its first page with the scroll offset, the selection and
// the message menu applied; a group's board once it had a moment to lay itself out.
QElapsedTimer& relojDeArranque() {
    static QElapsedTimer reloj;
    return reloj;
}
std::optional<qint64>& asentadoEn() {
    static std::optional<qint64> en;
    return en;
}

// TOLVAN_PRUEBA_SELECCION: message ids, separated by commas, selected once the feed shows
// the chat's messages.
void seleccionarDePrueba(WorkspaceView* vista) {
    const QStringList ids = entorno("TOLVAN_PRUEBA_SELECCION").split(u',', Qt::SkipEmptyParts);
    for (const QString& id : ids) vista->controller().toggleMessageSelection(id.trimmed());
}

// TOLVAN_PRUEBA_MENU: the id of a message whose context menu opens, as a right click on its
// bubble opens it. The row is scrolled into view first when it is not.
void abrirMenuDePrueba(WorkspaceView* vista, ChatFeed* feed) {
    const QString id = entorno("TOLVAN_PRUEBA_MENU");
    if (id.isEmpty()) return;
    const auto filaDe = [feed, &id]() -> std::optional<QRectF> {
        feed->construirVisibles();
        for (const ChatFeed::FilaVisible& f : feed->filasVisibles())
            if (f.id == id && feed->viewport()->rect().contains(f.rect.toAlignedRect())) return f.rect;
        return std::nullopt;
    };
    // Rows laid out on the way change the estimate: move until the row holds still in view.
    std::optional<QRectF> fila = filaDe();
    for (int i = 0; !fila && i < 4 && feed->mostrarEntero(id); ++i) fila = filaDe();
    if (!fila) return;
    const CronologiaDelChat* mensajes = vista->controller().mensajesDe(vista->controller().activeChatId());
    const Json* m = mensajes ? mensajes->buscar(id.toStdString()) : nullptr;
    const bool mio = m && m->value("isMe", false);
    const double x = mio ? fila->right() - 140 : fila->left() + 140;
    const QPoint donde = feed->viewport()->mapToGlobal(QPointF(x, fila->center().y()).toPoint());
    Q_EMIT feed->menuPedido(id, donde);
}

// Once the feed holds the chat's first page and had time to place it (the jump to the first
// unread message included): TOLVAN_PRUEBA_DESPLAZAR, how far above the newest message it
// shows; the selection; the message menu.
void asentarFeed(WorkspaceView* vista, int intentos) {
    auto* feed = vista->findChild<ChatFeed*>();
    if (!feed || feed->ids().isEmpty()) {
        if (intentos > 0) QTimer::singleShot(100, vista, [vista, intentos] { asentarFeed(vista, intentos - 1); });
        return;
    }
    QPointer<ChatFeed> vivo(feed);
    // Rows not laid out yet count with an estimate, and link previews and photos change
    // their rows' heights when they arrive: the offset is set again once those in view are
    // laid out, and again once what they fetch had time to come.
    const auto desplazar = [vivo] {
        const double arriba = entorno("TOLVAN_PRUEBA_DESPLAZAR").toDouble();
        for (int i = 0; vivo && arriba > 0 && i < 4; ++i) {
            vivo->desplazarA(arriba);
            vivo->construirVisibles();
        }
    };
    QTimer::singleShot(900, vista, desplazar);
    QTimer::singleShot(1500, vista, [vista, vivo, desplazar] {
        if (!vivo) return;
        desplazar();
        seleccionarDePrueba(vista);
        QTimer::singleShot(200, vista, [vista, vivo] {
            if (vivo) abrirMenuDePrueba(vista, vivo);
            asentadoEn() = relojDeArranque().elapsed();
        });
    });
}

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
                    // A board shows no feed: the clicks wait only for its first layout.
                    QTimer::singleShot(300, vista, [] { asentadoEn() = relojDeArranque().elapsed(); });
                    return;
                }
                vista->navegacion()._handleChatSelected(chatId);
                asentarFeed(vista, 50);
                return;
            }
        }
    }
    if (intentos <= 0) return;
    QTimer::singleShot(100, root, [root, pedido, intentos] { abrirChatCuandoEste(root, pedido, intentos - 1); });
}

// "zona:<action>:<message id>": a tap on that tap zone of the message's row in the feed
// shown (the video tile, a sticker), with the row brought into view first.
bool toqueEnZonaDePrueba(QWidget* root, const QString& clave) {
    const QStringList partes = clave.split(u':');
    if (partes.size() != 3) return false;
    for (ChatFeed* feed : root->window()->findChildren<ChatFeed*>()) {
        if (!feed->isVisible() || !feed->centrarEn(partes[2])) continue;
        // The row is laid out where it now shows once the feed painted.
        QTimer::singleShot(300, feed, [feed, accion = partes[1], id = partes[2]] {
            const std::optional<QRectF> zona = feed->zonaEn(id, accion, id);
            if (!zona) return;
            const QPointF punto = zona->center();
            for (const QEvent::Type tipo : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                QMouseEvent evento(tipo, punto, feed->viewport()->mapToGlobal(punto), Qt::LeftButton,
                                   tipo == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(feed->viewport(), &evento);
            }
        });
        return true;
    }
    return false;
}

// Clicks the button with that key; else triggers the entry with that key of an open menu (a
// menu entry that opens a dialog), closing the menu first as a click on it would.
bool clicDePrueba(QWidget* root, const QString& clave) {
    if (clave.startsWith(QLatin1String("zona:"))) return toqueEnZonaDePrueba(root, clave);
    // Keys shared by a narrow and a wide control (both built, one shown) take the one shown; a
    // control no one can see is never clicked (a hidden header's menu would show another
    // chat's entries).
    QAbstractButton* elegido = nullptr;
    for (auto* boton : root->window()->findChildren<QAbstractButton*>(clave)) {
        if (boton->isVisible()) {
            elegido = boton;
            break;
        }
    }
    if (elegido) {
        elegido->click();
        return true;
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* menu = qobject_cast<QMenu*>(w);
        if (!menu || !menu->isVisible()) continue;
        for (QAction* a : menu->actions()) {
            if (a->objectName() != clave) continue;
            menu->hide();
            a->trigger();
            return true;
        }
    }
    return false;
}

// The clicks wait for the screen to settle: 2.5 s after start, and, with a chat or a board to
// open, until it settled. Several keys, separated by commas, are clicked in turn (a menu's
// button, then one of its entries).
void clicCuandoSeAsiente(QWidget* root, QStringList claves, bool conChat, int intentos) {
    const bool listo = !conChat || (asentadoEn() && relojDeArranque().elapsed() >= *asentadoEn() + 300);
    if (!listo && intentos > 0) {
        QTimer::singleShot(
            100, root, [root, claves, conChat, intentos] { clicCuandoSeAsiente(root, claves, conChat, intentos - 1); });
        return;
    }
    if (claves.isEmpty()) return;
    clicDePrueba(root, claves.takeFirst().trimmed());
    if (!claves.isEmpty())
        QTimer::singleShot(400, root, [root, claves] { clicCuandoSeAsiente(root, claves, false, 0); });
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
    relojDeArranque().start();
    const QString chat = entorno("TOLVAN_PRUEBA_CHAT");
    if (!chat.isEmpty()) abrirChatCuandoEste(root, chat, 80);
    // TOLVAN_PRUEBA_CLIC: the key of a button to click once the screen settled (a menu, a
    // picker), of an entry of the menu open then, or "zona:<action>:<message id>" for a tap
    // on a zone of that message's row (the video tile).
    const QString clic = entorno("TOLVAN_PRUEBA_CLIC");
    if (!clic.isEmpty()) {
        const bool conChat = !chat.isEmpty();
        const QStringList claves = clic.split(u',', Qt::SkipEmptyParts);
        QTimer::singleShot(2500, root, [root, claves, conChat] { clicCuandoSeAsiente(root, claves, conChat, 60); });
    }
}

namespace {

// Prints the line once the window's first frame with the program in it has been painted
// whole and handed to the platform, before the work the program schedules after its first
// frame: the same point the benchmark's windows report. The frame events of the window the
// root view is shown in (an exposure or an update request) are handled here, so that the
// line can follow the painting they do; the root view's paint event tells a frame with the
// program in it. The root view is painted before its pages, so its paint event alone would
// leave the page's own drawing out.
class AvisoDePrimerCuadro final : public QObject {
public:
    explicit AvisoDePrimerCuadro(QWidget* root) : QObject(root), root_(root) {
        root->installEventFilter(this);
        seguirVentana();
    }

protected:
    bool eventFilter(QObject* observado, QEvent* evento) override {
        if (observado == root_) {
            // The host puts the root view in its window, which has its surface by the time
            // the view is shown in it.
            if (evento->type() == QEvent::Show) seguirVentana();
            if (evento->type() == QEvent::Paint && root_->findChild<MyApp*>()) pintado_ = true;
            return false;
        }
        if (observado == ventana_ && (evento->type() == QEvent::Expose || evento->type() == QEvent::UpdateRequest)) {
            static_cast<QObject*>(ventana_)->event(evento);
            if (pintado_) {
                std::fputs("primer-cuadro\n", stdout);
                std::fflush(stdout);
                ventana_->removeEventFilter(this);
                if (root_) root_->removeEventFilter(this);
                deleteLater();
            }
            return true;
        }
        return false;
    }

private:
    void seguirVentana() {
        QWindow* ventana = root_ ? root_->window()->windowHandle() : nullptr;
        if (!ventana || ventana == ventana_) return;
        if (ventana_) ventana_->removeEventFilter(this);
        ventana_ = ventana;
        ventana_->installEventFilter(this);
    }

    QPointer<QWidget> root_;
    QPointer<QWindow> ventana_;
    bool pintado_ = false;
};

}  // namespace

void avisarPrimerCuadroDePrueba(QWidget* root) {
    if (!qEnvironmentVariableIsSet("TOLVAN_PRUEBA_PRIMER_CUADRO")) return;
    // The first turn of the event loop after the application library started.
    QTimer::singleShot(0, root, [] {
        std::fputs("bucle\n", stdout);
        std::fflush(stdout);
    });
    new AvisoDePrimerCuadro(root);
}

}  // namespace tolvan

#endif

/*
 * Picks the page the window shows and builds the connected workspace with its data sources, audio
 * and desktop services. iniciar() pushes "/", which _route turns into the page made by _inicio
 * from the session's state. Deep links end in _irA, and signing out runs from the workspace's
 * onLogout callback through _logout back to the first page. The constructor shows no page, so
 * iniciar() has to follow it.
 */
#include "inicio/my_app.h"

#include "core/log.h"
#include "core/media/media_cache.h"

#include <nlohmann/json.hpp>
#include "core/session/session_store.h"
#include "core/ui/toast/toaster.h"
#include "core/ui/navigation/guardia_de_pila_vacia.h"
#include "core/ui/navigation/navigator.h"
#include "features/auth/links/deep_link_service.h"
#include "features/multimedia/services/modulo_de_audio.h"
#include "features/auth/links/destino_del_widget.h"
#include "features/auth/push/push_targets.h"
#include "features/auth/signin/activation_screen.h"
#include "features/auth/signin/auth_repository.h"
#include "features/auth/signin/pantalla_sin_sesion.h"
#include "features/workspace/data/workspace_repository.h"
#include "features/workspace/presentation/views/elegidor_de_escritorio.h"
#include "features/workspace/presentation/controllers/secciones/fuentes_de_secciones.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/views/workspace_view.h"
#include "inicio/almacen_del_proceso.h"
#include "inicio/limpieza_de_sesion.h"
#include "tolvan/plugins/deep_links.h"
// [escritorio] Desktop services.
#include "features/escritorio/servicios_de_escritorio.h"
#include "features/multimedia/services/fabrica_de_stickers.h"

#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace tolvan {
namespace {

// The sections' REST sources of one connected workspace; they live as long as its screen.
class FuentesDelWorkspace : public QObject {
public:
    FuentesDelWorkspace(WorkspaceRepository& repo, QObject* parent)
        : QObject(parent), secciones(repo.mobile()), miTablero(repo.miTablero()) {}
    SeccionesPorRest secciones;
    MiTableroPorRest miTablero;
};

}  // namespace

MyApp::MyApp(Servicios servicios, std::shared_ptr<DeepLinks> enlaces, QWidget* parent)
    : QWidget(parent), s_(servicios), deepLinks_(std::make_unique<DeepLinkService>(std::move(enlaces))) {
    setObjectName(QStringLiteral("app.raiz"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    navigator_ = new Navigator(this);
    navigator_->setObjectName(QStringLiteral("app.navegador"));
    navigator_->setGenerador([this](const AjustesDeRuta& a) { return _route(a); });
    // A stack that became empty starts over at the first page.
    new GuardiaDePilaVacia(*navigator_,
                           [this](Navigator& n) { volverAlInicio(&n, [this](QWidget* p) { return _inicio(p); }); });
    layout->addWidget(navigator_);
    setFocusProxy(navigator_);
}

// Defined here because unique_ptr needs the complete DeepLinkService to delete it, and the header
// only forward-declares it.
MyApp::~MyApp() {
    if (deepLinks_) deepLinks_->dispose();
}

// The first page goes in before links are followed, so a linked route lands on top of it and not
// on an empty stack.
void MyApp::iniciar() {
    navigator_->pushNamed(QStringLiteral("/"));
    _initDeepLinks();
    avisarSiLaSesionNoSeGuarda();
}

void MyApp::avisarSiLaSesionNoSeGuarda() {
    // The flag goes up only when the session is memory-only, so an earlier call does not use up
    // the one notice. It goes up before the timer fires, so two calls in the same turn queue one
    // toast.
    if (avisoSinLlavero_ || !s_.session.soloEnMemoria()) return;
    avisoSinLlavero_ = true;
    // After the page on top is laid out, so that the toast sits over it.
    QTimer::singleShot(0, this, [this] {
        OpcionesDeToast o;
        o.error = true;
        o.descripcion = QStringLiteral(
            "No hay un llavero del sistema donde guardarla: al cerrar Tolvan vas a tener que entrar de nuevo.");
        o.duracion = 8000;
        if (auto t = Toaster::maybeOf(this)) t->mostrar(QStringLiteral("Tu sesión no se va a guardar"), o);
    });
}

std::unique_ptr<Ruta> MyApp::_route(const AjustesDeRuta& ajustes) {
    if (ajustes.nombre.isEmpty() || ajustes.nombre == QLatin1String("/")) {
        return std::make_unique<RutaRaiz>([this](QWidget* p) { return _inicio(p); },
                                          AjustesDeRuta{QStringLiteral("/"), ajustes.argumentos});
    }
    // Only the path counts and empty parts are dropped: "/activar/AB12/" gives "activar" and
    // "AB12" and opens the activation page, while "/activar" gives one part and falls through to
    // nullptr.
    const QStringList segmentos = QUrl(ajustes.nombre).path().split(u'/', Qt::SkipEmptyParts);
    if (segmentos.size() == 2 && segmentos[0] == QLatin1String("activar")) {
        const QString code = segmentos[1];
        return std::make_unique<Ruta>(
            [this, code](QWidget* parent) -> QWidget* {
                return new ActivationScreen(
                    s_.auth, code, QString::fromLatin1(_deviceKind),
                    [this](QWidget* p) { return _connectedWorkspace(p); }, parent);
            },
            ajustes);
    }
    return nullptr;
}

// Reads the session on every call, so the same builder serves the start, an emptied stack and the
// return from a sign-out.
QWidget* MyApp::_inicio(QWidget* parent) {
    if (s_.session.isLoggedIn()) return _connectedWorkspace(parent);
    return new PantallaSinSesion(
        s_.auth, QString::fromLatin1(_deviceKind), [this](QWidget* p) { return _connectedWorkspace(p); }, parent);
}

QWidget* MyApp::_connectedWorkspace(QWidget* parent) {
    // A sign-in is where a storage without a keyring first shows (its first write).
    avisarSiLaSesionNoSeGuarda();
    WorkspaceController::Opciones o;
    o.repository = &s_.workspace;
    o.deviceToken = s_.session.token();
    o.localStore = localStore();
    o.velocidadDeAudio = s_.velocidadDeAudio;
    o.elegidorDeImagenes = ElegidorDeEscritorio::conLaCamara(parent);
    o.precargarMedio = [](const QString& url) { precargarMedio(url); };
    // Both open their players only when a note first plays or records.
    o.audio = crearServicioDeAudio();
    o.sonidoDeTransicion = crearSonidoDeTransicion();
    // [visores] Stickers are made by the background job.
    o.fabricaDeStickers = fabricaDeStickersEnSegundoPlano();
    auto* controller = new WorkspaceController(std::move(o));
    // [escritorio] New messages reach the agent bridge and the desktop notifier.
    conectarServiciosDeEscritorio(*controller);
    // Made without a parent because the view does not exist yet and its options need these
    // addresses; setParent below hands over ownership.
    auto* fuentes = new FuentesDelWorkspace(s_.workspace, nullptr);
    WorkspaceView::Opciones vista;
    vista.controller = controller;
    vista.ownsController = true;
    vista.secciones = &fuentes->secciones;
    vista.miTablero = &fuentes->miTablero;
    vista.preferencias = s_.preferencias;
    // MyApp may be gone when the callback runs, hence the guarded pointer. The controller
    // disconnects before the logout starts. The returned task is not awaited: a QCoro task starts
    // at once and carries on after being dropped.
    QPointer<MyApp> yo(this);
    vista.onLogout = [yo, controller] {
        controller->desconectar();
        if (yo) yo->_logout();
    };
    auto* view = new WorkspaceView(std::move(vista), parent);
    // The screen disposes the controller; both go with the screen, the sources after it.
    controller->setParent(view);
    fuentes->setParent(view);
    return view;
}

void MyApp::_initDeepLinks() {
    if (const auto inicial = deepLinks_->initialLink()) {
        if (const auto ruta = DeepLinkService::_routeFor(*inicial)) {
            // Followed once the first page is on screen.
            QTimer::singleShot(0, this, [this, r = *ruta] { _irA(r); });
        }
    }
    deepLinks_->listen([this](const QString& ruta) { _irA(ruta); });
}

// A widget destination is only stored, with no page pushed, and a chat route goes to
// abrirDesdeAviso. Whatever neither recognizes goes to the navigator, where _route knows "/" and
// "/activar/<code>".
void MyApp::_irA(const QString& route) {
    if (const auto destino = destinoDelWidgetDeRuta(route)) {
        pendingWidgetDestino().fijar(*destino);
        return;
    }
    if (const auto chatId = chatIdDeRuta(route)) {
        abrirDesdeAviso(*chatId);
        return;
    }
    if (navigator_) navigator_->pushNamed(route);
}

QCoro::Task<void> MyApp::_logout() {
    // The widget may die during the co_await, so yo is checked before any member is touched again.
    // The pending push targets do not depend on the widget and are cleared either way, so they
    // cannot carry over to the next account.
    QPointer<MyApp> yo(this);
    auto salida = s_.auth.logout();
    co_await salida;
    pendingPushChatId().fijar(std::nullopt);
    pendingPushMessageId().fijar(std::nullopt);
    if (!yo) co_return;
    // Returning to the first page comes before the erasing, because borrarDatosLocalesDeLaSesion
    // needs the old session's controller disposed. sesionCerrada goes last, so its listeners run
    // after both steps.
    volverAlInicio(navigator_, [this](QWidget* p) { return _inicio(p); });
    // The next account on this device must not find this one's chats or media.
    borrarDatosLocalesDeLaSesion();
    Q_EMIT sesionCerrada();
}

}  // namespace tolvan

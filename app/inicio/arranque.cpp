#include "inicio/arranque.h"

#include "core/archivos_privados.h"
#include "core/log.h"
#include "core/media/fuente_de_imagenes_de_red.h"
#include "core/media/almacen_de_imagenes.h"
#include "core/media/vistas_previas.h"
#include "core/net/api_config.h"
#include "core/session/device_timezone.h"
#include "features/auth/links/widget_estado.h"
#include "core/ui/deferred/partes_diferidas.h"
#include "core/ui/theme/aplicador_de_tema.h"
#include "core/ui/theme/theme_controller.h"
#include "features/workspace/data/demo/licencias_de_assets.h"
#include "inicio/almacen_del_proceso.h"
#include "core/ui/navigation/navigator.h"
#include "inicio/my_app.h"
// [escritorio] Desktop services.
#include "features/escritorio/servicios_de_escritorio.h"
// [escritorio] The window service and the program's own window frame.
#include "features/escritorio/acciones_de_ventana.h"
#include "features/escritorio/marco_de_ventana.h"
#include "features/escritorio/ventana_service.h"
#include "features/multimedia/services/modulo_de_audio.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>
#include <QWidget>

namespace tolvan {

ServiciosDelProceso::ServiciosDelProceso(TokenStorage& tokens, Preferences& preferencias)
    : session(tokens, puentesDeWidgets()),
      api(session),
      auth(api, session, Clock::system()),
      workspace(api),
      velocidadDeAudio(preferencias) {}

bool instalarTraduccionesDeQt() {
    static QTranslator* traductor = nullptr;
    if (traductor) return true;
    auto* t = new QTranslator(QCoreApplication::instance());
    if (!t->load(QLocale(QLocale::Spanish), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        logLine("app", "no están las traducciones de Qt (qtbase_es): sus diálogos quedan en inglés");
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    traductor = t;
    return true;
}

void vestirConElTemaGuardado(QApplication& app, QObject* dueno) {
    // The choice is loaded before the applier exists: loading does not notify, so an applier
    // made first would keep the theme it found.
    themeController().load();
    new AplicadorDeTema(themeController(), app, Clock::system(), {}, dueno);
}

void _despuesDelPrimerCuadro() {
    precargarBibliotecasDiferidas();
    precargarModuloDeAudio();
    localStore();
    if (!localStoreEsNoop()) MediaCache::precalentar();
    // [escritorio] The tray, the agent bridge and the desktop notifier start with the main
    // window (iniciarServiciosDeEscritorio, registered in arrancarAplicacion).
}

QCoro::Task<QPointer<MyApp>> arrancarAplicacion(ServiciosDelProceso& s, QWidget* root, OpcionesDeArranque o) {
    // Before anything about the account is written.
    crearSoloParaElUsuario();
    QPointer<QWidget> raiz(root);
    registrarLicenciasDeAssets();
    // [escritorio] The window is prepared and its saved bounds put back before it shows.
    iniciarVentanaDelPrograma(raiz, o.preferencias);
    try {
        auto carga = s.session.load();
        co_await carga;
    } catch (const std::exception& e) {
        logLine("auth", std::string("no se pudo leer la sesión guardada: ") + e.what());
    }
    FuenteDeImagenesDeRed::instalar();
    // Link previews go through the client, with the device's credential.
    VistasPrevias::pedir() = VistasPrevias::pedidoPorApi(s.api);
    ApiConfig::setMediaToken(s.session.token());
    if (s.session.isLoggedIn()) DeviceTimezone::report(s.api);
    if (!raiz) co_return QPointer<MyApp>();
    if (o.despuesDelPrimerCuadro) alPrimerCuadro(raiz->window(), &_despuesDelPrimerCuadro);
    // [escritorio] After the first frame: the tray, the agent bridge and the desktop notifier.
    // The window is asked for when they start: the host puts this view into its own window
    // after this start returns, and it is that window the tray hides and a notification
    // brings back.
    if (o.despuesDelPrimerCuadro) {
        alPrimerCuadro(raiz->window(), [vista = QPointer<QWidget>(raiz)] {
            if (vista) iniciarServiciosDeEscritorio(vista->window());
        });
    }
    MyApp::Servicios servicios{s.session, s.api, s.auth, s.workspace, &s.velocidadDeAudio, o.preferencias};
    auto* app = new MyApp(servicios, std::move(o.enlaces), raiz);
    if (!raiz->layout()) {
        auto* layout = new QVBoxLayout(raiz);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    // [escritorio] The root view inside the program's own window frame.
    auto* marco = new MarcoDeVentana(app, std::make_shared<AccionesDeVentanaQt>(raiz), nullptr, raiz);
    raiz->layout()->addWidget(marco);
    // The focus the host gives its view reaches the page on top (the code field of the
    // sign-in, the main screen).
    raiz->setFocusProxy(marco);
    if (raiz->parentWidget() || raiz->isVisible()) {
        app->iniciar();
    } else {
        // The host puts the view in its window right after this start returns, before the
        // event loop runs. The program's style sheet follows the window, so a first page
        // built before that move would be polished once more, whole, when it moves in.
        QTimer::singleShot(0, app, [app] { app->iniciar(); });
    }
    co_return QPointer<MyApp>(app);
}

}  // namespace tolvan

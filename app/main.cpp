// Entry point of the application library, called by the engine once Qt runs.

#include "core/archivos_privados.h"
#include "core/log.h"
#include "core/preferences.h"
#include "core/session/token_storage.h"
#include "core/ui/vistas/error_amable.h"
#include "features/auth/signin/tolvan_logo.h"
#include "inicio/almacen_del_proceso.h"
#include "core/ui/tactil/anillo_del_foco.h"
#include "inicio/arranque.h"
#include "core/ui/navigation/navigator.h"
#include "inicio/my_app.h"
#include "inicio/consulta_de_prueba.h"
#include "inicio/ordenes_de_prueba.h"
#include "inicio/sesion_de_prueba.h"
#include "tolvan/plugin_registry.h"
#include "tolvan/plugins/deep_links.h"
#include "features/workspace/presentation/widgets/dialogs/sticker_picker_sheet.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#define TOLVAN_APP_EXPORT extern "C" __attribute__((visibility("default")))

namespace tolvan {
namespace {

TokenStorage& almacenDeTokens() {
#if defined(TOLVAN_TEST_SEAMS)
    if (hayArranqueDePrueba()) return almacenDeTokensDePrueba();
#endif
    return TokenStorage::platform();
}

// Lives until the process ends.
ServiciosDelProceso& servicios() {
    static auto* s = new ServiciosDelProceso(almacenDeTokens(), Preferences::shared());
    return *s;
}

QCoro::Task<void> arrancar(QPointer<QWidget> root, std::shared_ptr<DeepLinks> enlaces) {
    OpcionesDeArranque opciones;
    opciones.enlaces = std::move(enlaces);
    auto inicio = arrancarAplicacion(servicios(), root, std::move(opciones));
    QPointer<MyApp> app = co_await inicio;
    if (!app) co_return;
#if defined(TOLVAN_TEST_SEAMS)
    if (hayArranqueDePrueba()) aplicarEstadoDePrueba(root);
#endif
    // Shutdown: the screens with their controllers, then the store, before the
    // application object (a store destroyed after it would lose its worker thread).
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, app, [app] {
        delete app.data();
        soltarLocalStore();
    });
}

}  // namespace
}  // namespace tolvan

TOLVAN_APP_EXPORT int tolvan_app_main(tolvan::EngineContext* context) {
    using namespace tolvan;
    // Before the session's storage and the preferences are opened.
    crearSoloParaElUsuario();
    QWidget* root = context ? context->rootView() : nullptr;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!root || !app) {
        logLine("app", "sin vista raíz");
        return 1;
    }
    root->setWindowTitle(QStringLiteral("Tolvan"));
    instalarTraduccionesDeQt();
    // The keyboard focus shows wherever Tab takes it.
    AnilloDelFoco::seguirAlFoco();
    instalarErrorAmable();
    TolvanLogo::setAssetsPath(context->assetsPath());
    StickerPickerSheet::setCarpetaDeRecursos(context->assetsPath());
#if defined(TOLVAN_TEST_SEAMS)
    if (hayArranqueDePrueba()) prepararArranqueDePrueba();
    avisarPrimerCuadroDePrueba(root);
    escucharOrdenesDePrueba(root);
    abrirConsultaDePrueba(root);
#endif
    vestirConElTemaGuardado(*app, root);
    arrancar(QPointer<QWidget>(root), context->plugins().get<DeepLinks>(kDeepLinksPluginName));
    return 0;
}

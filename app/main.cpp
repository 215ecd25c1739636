// Entry point of the application library, called by the engine once Qt runs.

#include "core/clock.h"
#include "core/log.h"
#include "core/media/fuente_de_imagenes_de_red.h"
#include "core/net/api_client.h"
#include "core/session/device_timezone.h"
#include "core/session/session_store.h"
#include "core/session/token_storage.h"
#include "core/ui/navigation/navigator.h"
#include "core/ui/theme/aplicador_de_tema.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_controller.h"
#include "features/auth/signin/activation_screen.h"
#include "features/auth/signin/auth_repository.h"
#include "features/auth/signin/pantalla_sin_sesion.h"
#include "features/auth/signin/tolvan_logo.h"
#include "tolvan/plugin_registry.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include <exception>

#define TOLVAN_APP_EXPORT extern "C" __attribute__((visibility("default")))

namespace tolvan {
namespace {

// The device kind of this program.
constexpr const char* kDeviceKind = "desktop";

// What lives for the whole process: the session, the one HTTP client and the sign-in
// calls over both.
struct Servicios {
    SessionStore session{TokenStorage::platform()};
    ApiClient api{session};
    AuthRepository auth{api, session, Clock::system()};
};

Servicios& servicios() {
    static Servicios* s = new Servicios;  // lives until the process ends
    return *s;
}

// Until the workspace screen exists: a page that says the session is open.
QWidget* sesionAbierta(QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("inicio.sesionAbierta"));
    page->setAutoFillBackground(true);
    page->setBackgroundRole(QPalette::Window);
    auto* layout = new QVBoxLayout(page);
    auto* title = new QLabel(QStringLiteral("Tolvan"), page);
    title->setFont(AppTheme::fuente(EstiloDeTexto::headlineMedium, title->font()));
    title->setAlignment(Qt::AlignCenter);
    auto* text = new QLabel(QStringLiteral("La sesión está abierta en este dispositivo."), page);
    text->setObjectName(QStringLiteral("inicio.mensaje"));
    text->setProperty("estilo", QStringLiteral("secundario"));
    text->setAlignment(Qt::AlignCenter);
    layout->addStretch(1);
    layout->addWidget(title);
    layout->addWidget(text);
    layout->addStretch(1);
    return page;
}

// The root page: the signed-in home with a session, else the page without a session.
QWidget* inicio(QWidget* parent) {
    Servicios& s = servicios();
    if (s.session.isLoggedIn()) return sesionAbierta(parent);
    return new PantallaSinSesion(s.auth, QString::fromLatin1(kDeviceKind), &sesionAbierta, parent);
}

// Named routes: "/" is the root page; "/activar/<code>" an activation page.
std::unique_ptr<Ruta> ruta(const AjustesDeRuta& ajustes) {
    if (ajustes.nombre.isEmpty() || ajustes.nombre == QLatin1String("/")) {
        return std::make_unique<RutaRaiz>(&inicio, AjustesDeRuta{QStringLiteral("/"), {}});
    }
    const QStringList segmentos = QUrl(ajustes.nombre).path().split(u'/', Qt::SkipEmptyParts);
    if (segmentos.size() == 2 && segmentos[0] == QLatin1String("activar")) {
        const QString code = segmentos[1];
        return std::make_unique<Ruta>(
            [code](QWidget* parent) -> QWidget* {
                return new ActivationScreen(servicios().auth, code, QString::fromLatin1(kDeviceKind), &sesionAbierta,
                                            parent);
            },
            ajustes);
    }
    return nullptr;
}

QCoro::Task<void> arrancar(QPointer<Navigator> navigator) {
    Servicios& s = servicios();
    try {
        co_await s.session.load();
    } catch (const std::exception& e) {
        logLine("auth", std::string("no se pudo leer la sesión guardada: ") + e.what());
    }
    if (s.session.isLoggedIn()) DeviceTimezone::report(s.api);
    if (navigator) navigator->pushNamed(QStringLiteral("/"));
}

}  // namespace
}  // namespace tolvan

TOLVAN_APP_EXPORT int tolvan_app_main(tolvan::EngineContext* context) {
    using namespace tolvan;
    QWidget* root = context ? context->rootView() : nullptr;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!root || !app) {
        logLine("app", "sin vista raíz");
        return 1;
    }
    root->setWindowTitle(QStringLiteral("Tolvan"));
    TolvanLogo::setAssetsPath(context->assetsPath());

    themeController().load();
    FuenteDeImagenesDeRed::instalar();
    new AplicadorDeTema(themeController(), *app, Clock::system(), {}, root);

    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* navigator = new Navigator(root);
    navigator->setObjectName(QStringLiteral("app.navegador"));
    navigator->setGenerador(&ruta);
    // A stack that became empty starts over at the root page.
    QObject::connect(navigator, &Navigator::pilaVacia, navigator, [navigator] { volverAlInicio(navigator, &inicio); });
    layout->addWidget(navigator);

    arrancar(QPointer<Navigator>(navigator));
    return 0;
}

// Shows one sign-in page in one theme against a dev server, to look at it by eye:
//   signin_vistazo welcome|new|returning|invalid|link|error light|dark|high_contrast
// Not a test; run it under Xvfb and take a screenshot.

#include "core/carpeta_de_partes.h"
#include "core/clock.h"
#include "core/json.h"
#include "core/net/api_client.h"
#include "core/net/api_config.h"
#include "core/session/session_store.h"
#include "core/ui/navigation/navigator.h"
#include "core/ui/theme/app_theme.h"
#include "devserver/devserver_process.h"
#include "features/auth/signin/activation_screen.h"
#include "features/auth/signin/auth_repository.h"
#include "features/auth/signin/link_device_screen.h"
#include "features/auth/signin/pantalla_sin_sesion.h"
#include "net/support/memory_token_storage.h"
#include "support/revision_de_iconos.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <nlohmann/json.hpp>

#include <cstdio>

using namespace tolvan;

// Starts its own dev server, prepares the state the chosen page needs, then stacks the pages on a
// navigator in a plain window and runs the event loop until it closes. The page without a session
// is always the root; the activation and link pages go on top of it. An unknown page name leaves
// just that root showing, and an unknown theme falls back to light.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    setCarpetaDePartes(QStringLiteral(TOLVAN_CARPETA_DE_PARTES));
    const QString page = argc > 1 ? QString::fromLatin1(argv[1]) : QStringLiteral("welcome");
    const QString theme = argc > 2 ? QString::fromLatin1(argv[2]) : QStringLiteral("light");
    (theme == QLatin1String("dark")            ? AppTheme::dark()
     : theme == QLatin1String("high_contrast") ? AppTheme::altoContraste()
                                               : AppTheme::light())
        .aplicar(app);

    test::DevServer server;
    if (!server.start()) {
        std::fprintf(stderr, "tolvan-devserver did not start\n");
        return 1;
    }
    // The base URL comes from the started server, so this has to follow start() and precede the
    // pages, whose requests go there.
    ApiConfig::setApiBaseForTesting(server.baseUrl());
    server.post(QStringLiteral("/__control/invitations"), Json{{"code", "NUEVA"}});
    // The failure is set up before the click on the QR button further down, because that click
    // opens the page that asks for the link.
    if (page == QLatin1String("error")) {
        const Json body = {{"error", "No pudimos crear el código. Probá en un rato."}};
        server.failNext(QStringLiteral("/api/devices/link/start"), 503, 1, &body);
    }

    test::MemoryTokenStorage storage;
    SessionStore session(storage);
    ApiClient api(session);
    AuthRepository auth(api, session, Clock::system());
    auto home = [](QWidget* parent) -> QWidget* { return new QWidget(parent); };

    // Declared after auth and the objects it uses, so the window and the navigator it owns are
    // destroyed first, while those still exist.
    QWidget window;
    window.setWindowTitle(QStringLiteral("Tolvan"));
    window.resize(1000, 900);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* navigator = new Navigator(&window);
    layout->addWidget(navigator);
    navigator->push(std::make_unique<RutaRaiz>([&](QWidget* parent) -> QWidget* {
        return new PantallaSinSesion(auth, QStringLiteral("desktop"), home, parent);
    }));
    // The code is copied into the page builder, so the builder doesn't depend on the parameter of
    // this call; auth and home are captured by reference and live until main returns.
    auto activation = [&](const QString& code) {
        navigator->push(std::make_unique<Ruta>([&, code](QWidget* parent) -> QWidget* {
            return new ActivationScreen(auth, code, QStringLiteral("desktop"), home, parent);
        }));
    };
    if (page == QLatin1String("new")) activation(QStringLiteral("NUEVA"));
    if (page == QLatin1String("returning")) activation(QStringLiteral("DEMO-2026"));
    if (page == QLatin1String("invalid")) activation(QStringLiteral("NO-EXISTE"));
    // Both pages are reached through the welcome page's own button, which the "desktop" kind
    // pushed above offers.
    if (page == QLatin1String("link") || page == QLatin1String("error")) {
        navigator->findChild<QPushButton*>(QStringLiteral("bienvenida.qr"))->click();
    }
    if (page == QLatin1String("new")) {
        // Show the error line too.
        QTimer::singleShot(800, [navigator] {
            // The timer fires once the event loop runs. The button is looked up at that moment, in
            // whichever page is then on top, and nothing is clicked if it isn't there.
            if (auto* b = navigator->actual()->pagina()->findChild<QPushButton*>(QStringLiteral("activacion.boton")))
                b->click();
        });
    }
    window.show();
    tolvan::test::revisarIconosSiSePide(1200);
    return app.exec();
}

/*
 * Puts the welcome page in a margin-free layout and decides whether it offers device linking. For
 * a device kind other than "mobile" it builds a callback that pushes the linking route; otherwise
 * the callback stays empty and the welcome page leaves out its QR button. The repository is
 * captured by reference throughout, so it must outlive these pages and routes.
 */
#include "features/auth/signin/pantalla_sin_sesion.h"

#include "core/ui/navigation/navigator.h"
#include "features/auth/signin/link_device_screen.h"
#include "features/auth/signin/welcome_screen.h"

#include <QPointer>
#include <QVBoxLayout>

namespace tolvan {

PantallaSinSesion::PantallaSinSesion(AuthRepository& repository, QString deviceKind, Ruta::Constructor homeBuilder,
                                     QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("sinSesion"));
    std::function<void()> linkDevice;
    if (deviceKind != QLatin1String("mobile")) {
        linkDevice = [this, &repository, deviceKind, homeBuilder] {
            Navigator* navigator = Navigator::of(this);
            if (!navigator) return;
            navigator->push(std::make_unique<Ruta>(
                [&repository, deviceKind, homeBuilder](QWidget* parent) -> QWidget* {
                    // "Tengo un link o código de invitación" goes back to the welcome page.
                    auto pagina = std::make_shared<QPointer<QWidget>>();
                    // The page's callback needs a pointer to the page, which does not exist until
                    // the constructor returns. Both share a slot that is filled just afterwards,
                    // and the QPointer in it turns null if the page is destroyed.
                    auto* page = new LinkDeviceScreen(
                        repository, deviceKind, homeBuilder,
                        [pagina] {
                            if (*pagina) cerrarSiSigueAbierta(*pagina);
                        },
                        parent);
                    *pagina = page;
                    return page;
                },
                AjustesDeRuta{QStringLiteral("/vincular"), {}}));
        };
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The moves come last because the linking callback above has already copied the home builder.
    bienvenida_ = new WelcomeScreen(repository, deviceKind, std::move(homeBuilder), std::move(linkDevice), this);
    layout->addWidget(bienvenida_);
    setFocusProxy(bienvenida_);
}

}  // namespace tolvan

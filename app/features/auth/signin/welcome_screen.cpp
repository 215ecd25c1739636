/*
 * Builds the welcome page and leads from it to activation or device linking. The Enter key and the
 * "Continuar" button share one slot, which extracts a code from the field and pushes the
 * activation route. The QR button exists only when the caller supplied a linking callback, and its
 * icon is redrawn when the palette changes.
 */
#include "features/auth/signin/welcome_screen.h"

#include "core/ui/navigation/navigator.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/auth/links/extraer_credencial.h"
#include "features/auth/signin/activation_screen.h"
#include "features/auth/signin/iconos_de_ingreso.h"
#include "features/auth/signin/tolvan_logo.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPainter>
#include <QVBoxLayout>

namespace tolvan {
namespace {

// The QR icon with room after it, so that the label does not touch it.
QIcon iconoDelBotonQr(const QColor& color) {
    // At a pixel ratio of 2, these 56 by 40 pixels form a 28 by 20 logical icon. The glyph is
    // requested at 20 and drawn at the left, which leaves 8 for the gap.
    QPixmap pix(28 * 2, 20 * 2);
    pix.setDevicePixelRatio(2);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.drawPixmap(0, 0, pixmapQr(color, 20));
    return QIcon(pix);
}

}  // namespace

WelcomeScreen::WelcomeScreen(AuthRepository& repository, QString deviceKind, Ruta::Constructor homeBuilder,
                             std::function<void()> linkDevice, QWidget* parent)
    : PaginaDeIngreso(parent),
      repository_(repository),
      deviceKind_(std::move(deviceKind)),
      homeBuilder_(std::move(homeBuilder)),
      linkDevice_(std::move(linkDevice)) {
    setObjectName(QStringLiteral("bienvenida"));
    QWidget* c = contenedor();
    QVBoxLayout* col = columna();

    col->addWidget(new TolvanLogo(88, c), 0, Qt::AlignHCenter);
    col->addSpacing(8);
    auto* title = titulo(QStringLiteral("Tolvan"), EstiloDeTexto::headlineMedium, c);
    title->setObjectName(QStringLiteral("bienvenida.titulo"));
    col->addWidget(title);
    col->addWidget(parrafo(QStringLiteral("Tolvan es una red por invitación. Para entrar, pegá el link o el "
                                          "código que te mandaron."),
                           c));
    col->addSpacing(12);

    campo_ = new QLineEdit(c);
    campo_->setObjectName(QStringLiteral("bienvenida.codigo"));
    campo_->setAccessibleName(QStringLiteral("Link o código de invitación"));
    campo_->setPlaceholderText(QStringLiteral("Pegá acá tu link o código de invitación"));
    campo_->setMinimumHeight(48);
    connect(campo_, &QLineEdit::returnPressed, this, &WelcomeScreen::continuar);
    col->addWidget(campo_);

    auto* seguir = boton(QStringLiteral("bienvenida.continuar"), QStringLiteral("Continuar"), "relleno", c);
    connect(seguir, &QPushButton::clicked, this, &WelcomeScreen::continuar);
    col->addWidget(seguir);

    // Tests the member, as the parameter was moved from in the initialiser list. Without a
    // callback qr_ stays null.
    if (linkDevice_) {
        qr_ = boton(QStringLiteral("bienvenida.qr"), QStringLiteral("Ya uso Tolvan en mi teléfono: entrar con QR"),
                    "texto", c);
        qr_->setIcon(iconoDelBotonQr(TolvanColorsX::colors(this).acento));
        // Matches the logical size of the pixmap, gap included; a smaller icon size would shrink
        // the glyph as well.
        qr_->setIconSize(QSize(28, 20));
        connect(qr_, &QPushButton::clicked, this, [this] {
            if (linkDevice_) linkDevice_();
        });
        col->addWidget(qr_);
    }
    // Focus given to the page lands in the field, so a code can be typed or pasted right away.
    setFocusProxy(campo_);
}

void WelcomeScreen::changeEvent(QEvent* event) {
    // The accent colour is painted into the pixmap, so a theme change needs a new icon. The null
    // check covers pages without the button and events that arrive before it is created.
    if (event->type() == QEvent::PaletteChange && qr_)
        qr_->setIcon(iconoDelBotonQr(TolvanColorsX::colors(this).acento));
    PaginaDeIngreso::changeEvent(event);
}

void WelcomeScreen::continuar() {
    const QString code = extraerCredencial(campo_->text());
    // Blank or unusable input leaves the page as it is, without a message.
    if (code.isEmpty()) return;
    Navigator* navigator = Navigator::of(this);
    if (!navigator) return;
    // The route's builder gets copies and the repository reference rather than this page's
    // pointer, so building the activation page does not depend on this one still existing. The
    // repository itself must outlive the route.
    AuthRepository& repository = repository_;
    const QString kind = deviceKind_;
    const Ruta::Constructor home = homeBuilder_;
    navigator->push(std::make_unique<Ruta>(
        [&repository, code, kind, home](QWidget* parent) -> QWidget* {
            return new ActivationScreen(repository, code, kind, home, parent);
        },
        AjustesDeRuta{QStringLiteral("/activar/") + code, {}}));
}

}  // namespace tolvan

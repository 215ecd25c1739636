/*
 * Shows a pairing code, waits for another device to approve it, and then replaces the navigation
 * stack with the home route. The first show launches LinkDeviceSteps::start, which ends the
 * previous wait, requests a pairing, arms a renewal timer and awaits the waiter. The run records
 * its progress in error_ and token_, and refrescar chooses the visible view from those two. Retry
 * and renewal enter through the same start. generacion_ separates overlapping runs: each start and
 * the destructor raise it, and a run that finds another number after a suspension stops.
 */
#include "features/auth/signin/link_device_screen.h"

#include "core/log.h"
#include "core/net/api_exception.h"
#include "core/ui/deferred/indicador_de_carga.h"
#include "core/ui/navigation/navigator.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/auth/signin/auth_repository.h"
#include "features/auth/signin/codigo_qr.h"
#include "features/auth/signin/iconos_de_ingreso.h"
#include "features/auth/signin/pairing_waiter.h"
#include "features/auth/signin/tolvan_logo.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace tolvan {
namespace {

const QString kErrorDeInicio = QStringLiteral("No se pudo iniciar la vinculación");

// Ends a wait without anyone waiting for it; the waiter lives until its socket closed.
QCoro::Task<void> cancelarSinEsperar(std::shared_ptr<PairingWaiter> waiter) {
    // No one awaits this task, so an exception would reach no handler and is dropped here.
    try {
        co_await waiter->cancel();
    } catch (...) {}
}

}  // namespace

// The asynchronous start of a pairing. Every step checks that the page still exists and
// that no later start replaced this one.
struct LinkDeviceSteps {
    static QCoro::Task<void> start(QPointer<LinkDeviceScreen> page, AuthRepository& repository) {
        // The first run gets 1 and a retry gets 2; when the first resumes it compares 1 with 2 and
        // leaves the page to the newer run.
        const uint64_t generacion = ++page->generacion_;
        // The stack test comes first, so generacion_ is read only for a page that passed it. The
        // captured variables live in this coroutine's frame and stay valid across its suspensions.
        auto vigente = [&] { return sigueEnSuPila(page) && page->generacion_ == generacion; };

        // Stopped before the first await, so the old renewal can't begin another run while the old
        // waiter is closing.
        page->renovacion_.cancel();
        // Taken out of the page before the await, so a newer start or the destructor running
        // meanwhile finds waiter_ empty and does not cancel the same waiter again.
        if (auto old = std::move(page->waiter_)) {
            page->waiter_.reset();
            try {
                co_await old->cancel();
            } catch (...) {}
            if (!vigente()) co_return;
        }
        page->error_.reset();
        page->token_.reset();
        page->refrescar();

        const QString kind = page->deviceKind_;
        try {
            const Pairing pairing = co_await repository.startPairing(kind);
            if (!vigente()) co_return;
            page->token_ = pairing.pairingToken;
            page->refrescar();

            const int64_t demora = LinkDeviceScreen::demoraDeRenovacion(pairing.expiresAt, repository.clock().now());
            // When this fires, start() raises the generation and cancels the wait below, so an
            // unused code is replaced by a fresh one without any action by the user.
            page->renovacion_ = repository.clock().singleShot(demora, [page] {
                if (sigueEnSuPila(page)) page->start();
            });

            auto waiter = repository.waitForPairing(pairing);
            // The page's copy lets a later start or the destructor cancel the wait. The local copy
            // keeps the waiter alive for this run after the page has given its own away.
            page->waiter_ = waiter;
            co_await waiter->future();
            if (!vigente()) co_return;
            // Without this, the timer could request a new pairing after this one had already
            // succeeded.
            page->renovacion_.cancel();
            page->alVincular();
        } catch (const EsperaCancelada&) {
            // Replaced by a newer pairing or the page closed: nothing to show.
        } catch (...) {
            // A run that was replaced must not put its failure over the newer run's code or
            // spinner.
            if (!vigente()) co_return;
            QString message = kErrorDeInicio;
            try {
                // Rethrown to sort the failure by type: an ApiException carries a message to show,
                // while other exceptions leave the general text on screen and put their details in
                // the log.
                throw;
            } catch (const ApiException& e) {
                message = e.message;
            } catch (const std::exception& e) {
                logLine("auth", std::string("falló la vinculación: ") + e.what());
            } catch (...) {}
            page->error_ = message;
            page->refrescar();
        }
    }
};

int64_t LinkDeviceScreen::demoraDeRenovacion(int64_t expiresAt, int64_t now) {
    // An expiry already past gives a negative difference, which is raised to the minimum, and a
    // distant one is cut to the maximum. With 120,000 ms left, the value before clamping is
    // 120,000 minus the margin. std::clamp requires that the minimum not exceed the maximum.
    return std::clamp(expiresAt - now - kMargenDeRenovacionMs, kRenovacionMinimaMs, kRenovacionMaximaMs);
}

// The title bar.
QWidget* LinkDeviceScreen::armarBarra() {
    auto* barra = new QWidget(this);
    barra->setObjectName(QStringLiteral("vincular.barra"));
    barra->setFixedHeight(56);
    auto* fila = new QHBoxLayout(barra);
    fila->setContentsMargins(20, 0, 20, 0);
    auto* tituloBarra = new QLabel(QStringLiteral("Vincular dispositivo"), barra);
    tituloBarra->setObjectName(QStringLiteral("vincular.tituloBarra"));
    tituloBarra->setFont(AppTheme::fuente(EstiloDeTexto::titleMedium, tituloBarra->font()));
    fila->addWidget(tituloBarra);
    fila->addStretch(1);
    return barra;
}

// The area under the texts: the error icon, the code with its wait, or the request's spinner.
QStackedWidget* LinkDeviceScreen::armarArea(QWidget* c) {
    // refrescar uses the views created here without testing them, so this has to run before the
    // constructor's first call to it.
    area_ = new QStackedWidget(c);
    area_->setObjectName(QStringLiteral("vincular.area"));

    areaError_ = new QWidget(area_);
    areaError_->setFixedHeight(240);
    auto* e = new QVBoxLayout(areaError_);
    iconoError_ = new QLabel(areaError_);
    iconoError_->setObjectName(QStringLiteral("vincular.iconoError"));
    e->addWidget(iconoError_, 0, Qt::AlignCenter);
    area_->addWidget(areaError_);

    areaCodigo_ = new QWidget(area_);
    auto* q = new QVBoxLayout(areaCodigo_);
    q->setContentsMargins(0, 0, 0, 0);
    q->setSpacing(14);
    codigo_ = new CodigoQr(areaCodigo_);
    q->addWidget(codigo_, 0, Qt::AlignHCenter);
    auto* espera = new QHBoxLayout;
    espera->setSpacing(8);
    espera->addStretch(1);
    auto* girando = new IndicadorDeCarga(areaCodigo_, Clock::system(), 16);
    espera->addWidget(girando, 0, Qt::AlignVCenter);
    auto* esperando = new QLabel(QStringLiteral("Esperando confirmación…"), areaCodigo_);
    esperando->setObjectName(QStringLiteral("vincular.esperando"));
    esperando->setProperty("estilo", QStringLiteral("secundario"));
    espera->addWidget(esperando, 0, Qt::AlignVCenter);
    espera->addStretch(1);
    q->addLayout(espera);
    area_->addWidget(areaCodigo_);

    areaPidiendo_ = new QWidget(area_);
    areaPidiendo_->setFixedHeight(240);
    auto* r = new QVBoxLayout(areaPidiendo_);
    auto* pidiendo = new IndicadorDeCarga(areaPidiendo_);
    pidiendo->setObjectName(QStringLiteral("vincular.pidiendo"));
    r->addWidget(pidiendo, 0, Qt::AlignCenter);
    area_->addWidget(areaPidiendo_);
    return area_;
}

LinkDeviceScreen::LinkDeviceScreen(AuthRepository& repository, QString deviceKind, Ruta::Constructor homeBuilder,
                                   std::function<void()> invitationAction, QWidget* parent)
    : QWidget(parent),
      repository_(repository),
      deviceKind_(std::move(deviceKind)),
      homeBuilder_(std::move(homeBuilder)),
      invitationAction_(std::move(invitationAction)) {
    setObjectName(QStringLiteral("vincular"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);

    raiz->addWidget(armarBarra());

    pagina_ = new PaginaDeIngreso(this);
    raiz->addWidget(pagina_, 1);
    QWidget* c = pagina_->contenedor();
    QVBoxLayout* col = pagina_->columna();

    col->addWidget(new TolvanLogo(64, c), 0, Qt::AlignHCenter);
    col->addSpacing(4);
    col->addWidget(PaginaDeIngreso::titulo(QStringLiteral("Escaneá este código con Tolvan en tu teléfono"),
                                           EstiloDeTexto::titleLarge, c));
    col->addWidget(PaginaDeIngreso::parrafo(
        QStringLiteral("Es para quien ya tiene su cuenta abierta en el teléfono. Abrí Tolvan allá, tocá el menú ⋮ "
                       "y elegí «Vincular dispositivo»."),
        c));
    col->addSpacing(8);

    col->addWidget(armarArea(c));

    errorLabel_ = PaginaDeIngreso::parrafo(QString(), c, "error");
    errorLabel_->setObjectName(QStringLiteral("vincular.error"));
    col->addWidget(errorLabel_);
    reintentar_ =
        PaginaDeIngreso::boton(QStringLiteral("vincular.reintentar"), QStringLiteral("Reintentar"), "texto", c);
    connect(reintentar_, &QPushButton::clicked, this, &LinkDeviceScreen::start);
    col->addWidget(reintentar_, 0, Qt::AlignHCenter);

    auto* invitacion = PaginaDeIngreso::boton(QStringLiteral("vincular.invitacion"),
                                              QStringLiteral("Tengo un link o código de invitación"), "texto", c);
    connect(invitacion, &QPushButton::clicked, this, [this] {
        // The action is optional; calling an empty std::function would throw.
        if (invitationAction_) invitationAction_();
    });
    col->addWidget(invitacion, 0, Qt::AlignHCenter);
    // Comes last because it touches the area's views, the error label and the retry button. With
    // neither error nor token yet, it selects the spinner.
    refrescar();
}

LinkDeviceScreen::~LinkDeviceScreen() {
    renovacion_.cancel();
    // Qt clears a QPointer only later, in a base class destructor, so a run resumed from here
    // could still see the page. Raising the number before the cancel makes its check fail.
    ++generacion_;
    if (waiter_) cancelarSinEsperar(std::move(waiter_));
}

void LinkDeviceScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A page can be shown again, for example after being hidden, and that must not discard the
    // code already on screen.
    if (iniciado_) return;
    iniciado_ = true;
    start();
}

void LinkDeviceScreen::changeEvent(QEvent* event) {
    // The error icon is a pixmap painted in a theme colour, so a palette change means drawing it
    // again. The event can arrive during construction; reintentar_ is the last widget refrescar
    // needs to be created, so once it is set the others exist too.
    if (event->type() == QEvent::PaletteChange && reintentar_) refrescar();
    QWidget::changeEvent(event);
}

// The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
// handle. The QPointer lets it notice that the page has gone.
void LinkDeviceScreen::start() { LinkDeviceSteps::start(QPointer<LinkDeviceScreen>(this), repository_); }

void LinkDeviceScreen::refrescar() {
    const TolvanColors c = TolvanColorsX::colors(this);
    iconoError_->setPixmap(pixmapQr(c.textoSecundario, 80));
    // The error wins over the token, because a wait that fails after the code appeared leaves
    // token_ set and the code must still give way to the message.
    if (error_) {
        area_->setCurrentWidget(areaError_);
    } else if (token_) {
        codigo_->setTexto(*token_);
        area_->setCurrentWidget(areaCodigo_);
    } else {
        area_->setCurrentWidget(areaPidiendo_);
    }
    // The area takes the height of the view it shows, not of the tallest one.
    for (QWidget* view : {areaError_, areaCodigo_, areaPidiendo_}) {
        const auto policy = view == area_->currentWidget() ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        view->setSizePolicy(policy, policy);
    }
    area_->updateGeometry();
    errorLabel_->setText(error_.value_or(QString()));
    errorLabel_->setVisible(error_.has_value());
    reintentar_->setVisible(error_.has_value());
}

void LinkDeviceScreen::alVincular() {
    Navigator* navigator = Navigator::of(this);
    if (!navigator) return;
    // The stack being replaced includes this page, so nothing after this call should rely on the
    // page still being there.
    navigator->pushAndRemoveAll(std::make_unique<RutaRaiz>(homeBuilder_, AjustesDeRuta{QStringLiteral("/"), {}}));
}

}  // namespace tolvan

/*
 * Validates an invitation code, collects a new member's profile and activates the account on this
 * device. The first show starts the validation, whose result arrives in alValidar and leads to the
 * invalid view or the form. Pressing the button or Enter runs activar, which checks the input and
 * starts the second request; that ends in alActivar, which opens the home route, or in
 * alFallarActivacion, which returns to the form. Stage changes pass through poner, which redraws
 * from the members, so those have to be set before it is called.
 */
#include "features/auth/signin/activation_screen.h"

#include "core/log.h"
#include "core/net/api_exception.h"
#include "core/ui/deferred/indicador_de_carga.h"
#include "core/ui/navigation/navigator.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/auth/signin/auth_repository.h"
#include "features/auth/signin/iconos_de_ingreso.h"
#include "features/auth/signin/tolvan_logo.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <exception>

namespace tolvan {
namespace {

// Fallback for an answer that calls the invitation invalid without giving a reason.
const QString kInvitacionCaducada = QStringLiteral("Esta invitación no existe o ya caducó.");
// Shown when something other than the server's answer went wrong (an answer without a
// session, a session that could not be stored).
const QString kErrorDeActivacion = QStringLiteral("No se pudo activar la cuenta. Probá de nuevo.");
const QString kErrorDeValidacion = QStringLiteral("No se pudo validar la invitación. Probá de nuevo.");

// The close mark on a red-tinted circle of the invalid view.
class MarcaInvalida : public QWidget {
public:
    explicit MarcaInvalida(QWidget* parent) : QWidget(parent) { setFixedSize(64, 64); }

protected:
    void paintEvent(QPaintEvent*) override {
        // Colors are read at each paint, so a repaint after a theme change picks up the new ones.
        const TolvanColors c = TolvanColorsX::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor tinte = c.rojo;
        tinte.setAlphaF(0.14);
        p.setPen(Qt::NoPen);
        p.setBrush(tinte);
        p.drawEllipse(rect());
        // Centers the 32-pixel mark in the 64-pixel circle: (64 - 32) / 2 = 16.
        p.drawPixmap(16, 16, pixmapCerrar(c.rojo, 32));
    }
};

QLineEdit* campo(const QString& key, const QString& label, const QString& hint, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(key);
    // The visible label is a separate QLabel, so the field carries the same words itself for
    // screen readers.
    edit->setAccessibleName(label);
    edit->setPlaceholderText(hint);
    edit->setMinimumHeight(48);
    return edit;
}

QLabel* etiquetaDeCampo(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(AppTheme::fuente(EstiloDeTexto::titleSmall, label->font()));
    return label;
}

QLabel* ayuda(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setProperty("estilo", QStringLiteral("secundario"));
    label->setFont(AppTheme::fuente(EstiloDeTexto::bodySmall, label->font()));
    return label;
}

// Rethrows the stored exception to sort it by type. An ApiException's message goes to the user as
// it is; anything else is logged and replaced by the generic text. The pointer must not be null,
// since rethrowing a null one is undefined.
QString mensajeDe(std::exception_ptr error, const QString& generico) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& e) {
        return e.message;
    } catch (const std::exception& e) {
        logLine("auth", std::string("falla sin respuesta del servidor: ") + e.what());
    } catch (...) {
        logLine("auth", "falla desconocida");
    }
    return generico;
}

}  // namespace

// The asynchronous steps of the page; each checks that the page still exists after
// every wait.
struct ActivationSteps {
    // The code is copied into the coroutine frame, but the repository is held by reference and has
    // to outlive the wait. The error is stored instead of handled in the catch block, so success
    // and failure share the page check that follows.
    static QCoro::Task<void> validar(QPointer<ActivationScreen> page, AuthRepository& repository, QString code) {
        InviteInfo info;
        std::exception_ptr error;
        try {
            info = co_await repository.checkInvite(code);
        } catch (...) {
            error = std::current_exception();
        }
        // Must come before the page is touched. When it fails, the result is dropped, whether good
        // or bad.
        if (!sigueEnSuPila(page)) co_return;
        if (error) {
            // A request that failed ends in the same view as a refused invitation, with the error
            // text as its reason.
            page->alValidar(false, false, std::nullopt, std::nullopt, mensajeDe(error, kErrorDeValidacion));
            co_return;
        }
        page->alValidar(info.valid, info.reaccess, info.displayName, info.username, info.error);
    }

    static QCoro::Task<void> activar(QPointer<ActivationScreen> page, AuthRepository& repository, QString code,
                                     QString kind, std::optional<QString> username, std::optional<QString> displayName,
                                     std::optional<QString> phone) {
        std::exception_ptr error;
        try {
            co_await repository.activate(code, kind, username, displayName, phone);
        } catch (...) {
            error = std::current_exception();
        }
        // If the page was left meanwhile, neither the error nor the move to the home route
        // happens, even when the activation itself went through.
        if (!sigueEnSuPila(page)) co_return;
        if (error) {
            page->alFallarActivacion(mensajeDe(error, kErrorDeActivacion));
        } else {
            page->alActivar();
        }
    }
};

const QRegularExpression& ActivationScreen::usernameRe() {
    // Anchored so that the whole name has to match; unanchored, "ana-b" would pass on its "ana"
    // part. Built once and shared by later calls.
    static const QRegularExpression re(QRegularExpression::anchoredPattern(QStringLiteral("[a-zA-Z0-9_]{2,32}")));
    return re;
}

QString ActivationScreen::textoDe(Stage stage) {
    switch (stage) {
        case Stage::loading:
            return QStringLiteral("_Stage.loading");
        case Stage::invalid:
            return QStringLiteral("_Stage.invalid");
        case Stage::form:
            return QStringLiteral("_Stage.form");
        case Stage::submitting:
            return QStringLiteral("_Stage.submitting");
    }
    return {};
}

ActivationScreen::ActivationScreen(AuthRepository& repository, QString code, QString deviceKind,
                                   Ruta::Constructor homeBuilder, QWidget* parent)
    : QWidget(parent),
      repository_(repository),
      code_(std::move(code)),
      deviceKind_(std::move(deviceKind)),
      homeBuilder_(std::move(homeBuilder)) {
    setObjectName(QStringLiteral("activacion"));
    vistas_ = new QStackedLayout(this);
    vistas_->setContentsMargins(0, 0, 0, 0);
    cargando_ = armarCargando();
    invalida_ = armarInvalida();
    formulario_ = armarFormulario();
    vistas_->addWidget(cargando_);
    vistas_->addWidget(invalida_);
    vistas_->addWidget(formulario_);
    // Has to follow the building of the three views, since poner switches between them.
    poner(Stage::loading);
}

ActivationScreen::~ActivationScreen() = default;

QWidget* ActivationScreen::armarCargando() {
    auto* page = new PaginaDeIngreso(this);
    QWidget* c = page->contenedor();
    auto* spinner = new IndicadorDeCarga(c);
    spinner->setObjectName(QStringLiteral("activacion.cargando"));
    page->columna()->addWidget(spinner, 0, Qt::AlignHCenter);
    page->columna()->addWidget(PaginaDeIngreso::parrafo(QStringLiteral("Validando invitación…"), c));
    return page;
}

QWidget* ActivationScreen::armarInvalida() {
    auto* page = new PaginaDeIngreso(this);
    QWidget* c = page->contenedor();
    QVBoxLayout* col = page->columna();
    col->addWidget(new MarcaInvalida(c), 0, Qt::AlignHCenter);
    col->addSpacing(4);
    auto* title = PaginaDeIngreso::titulo(QStringLiteral("Link no válido"), EstiloDeTexto::titleLarge, c);
    title->setObjectName(QStringLiteral("activacion.invalida"));
    col->addWidget(title);
    // Left empty here; poner fills in the reason when the invalid view is shown.
    motivo_ = PaginaDeIngreso::parrafo(QString(), c);
    motivo_->setObjectName(QStringLiteral("activacion.motivo"));
    col->addWidget(motivo_);
    col->addSpacing(8);
    otroLink_ = PaginaDeIngreso::boton(QStringLiteral("activacion.otroLink"), QStringLiteral("Probar con otro link"),
                                       "contorno", c);
    // The page is the connection's context object, so the lambda is not called once the page is
    // destroyed.
    connect(otroLink_, &QPushButton::clicked, this, [this] {
        if (Navigator* navigator = Navigator::of(this)) navigator->pop();
    });
    col->addWidget(otroLink_);
    return page;
}

// Builds one form for new and returning members. Title, subtitle and button text stay empty,
// because which of the two applies is known only after validation; poner writes them then.
QWidget* ActivationScreen::armarFormulario() {
    auto* page = new PaginaDeIngreso(this);
    QWidget* c = page->contenedor();
    QVBoxLayout* col = page->columna();
    col->addWidget(new TolvanLogo(72, c), 0, Qt::AlignHCenter);
    col->addSpacing(4);
    tituloForm_ = PaginaDeIngreso::titulo(QString(), EstiloDeTexto::headlineSmall, c);
    tituloForm_->setObjectName(QStringLiteral("activacion.titulo"));
    col->addWidget(tituloForm_);
    subtitulo_ = PaginaDeIngreso::parrafo(QString(), c);
    subtitulo_->setObjectName(QStringLiteral("activacion.subtitulo"));
    col->addWidget(subtitulo_);
    col->addSpacing(8);

    // Groups the profile fields in one widget, so that a single setVisible in poner hides them all
    // for a returning member.
    campos_ = new QWidget(c);
    auto* f = new QVBoxLayout(campos_);
    f->setContentsMargins(0, 0, 0, 0);
    f->setSpacing(6);
    f->addWidget(etiquetaDeCampo(QStringLiteral("Nombre para mostrar"), campos_));
    displayName_ = campo(QStringLiteral("activacion.nombre"), QStringLiteral("Nombre para mostrar"),
                         QStringLiteral("Tu nombre"), campos_);
    f->addWidget(displayName_);
    f->addSpacing(10);
    f->addWidget(etiquetaDeCampo(QStringLiteral("Nombre de usuario"), campos_));
    username_ = campo(QStringLiteral("activacion.usuario"), QStringLiteral("Nombre de usuario"),
                      QStringLiteral("usuario"), campos_);
    // The fixed "@" before the user name, inside the field.
    auto* arroba = new QLabel(QStringLiteral("@"), username_);
    arroba->setObjectName(QStringLiteral("activacion.arroba"));
    arroba->setProperty("estilo", QStringLiteral("secundario"));
    // Clicks on the sign fall through to the field beneath, which then takes the focus as usual.
    arroba->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* dentro = new QHBoxLayout(username_);
    dentro->setContentsMargins(17, 0, 0, 0);
    dentro->addWidget(arroba);
    dentro->addStretch(1);
    // Reserves the width of the sign plus 2 pixels, so typed text does not run under it. The sign
    // is not part of the field's text, so activar reads the bare user name.
    username_->setTextMargins(arroba->sizeHint().width() + 2, 0, 0, 0);
    f->addWidget(username_);
    f->addWidget(ayuda(QStringLiteral("Solo letras, números y guion bajo. Los demás te van a encontrar por este "
                                      "@usuario."),
                       campos_));
    f->addSpacing(10);
    f->addWidget(etiquetaDeCampo(QStringLiteral("Teléfono (opcional)"), campos_));
    phone_ = campo(QStringLiteral("activacion.telefono"), QStringLiteral("Teléfono (opcional)"),
                   QStringLiteral("+54 9 11 1234-5678"), campos_);
    // A hint for on-screen keyboards, not a filter: other characters can still be typed, and
    // activar does no more than trim the number.
    phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    f->addWidget(phone_);
    f->addWidget(ayuda(QStringLiteral("Si lo agregás, tus contactos te van a poder encontrar por tu número. Si lo "
                                      "dejás vacío, solo por @usuario."),
                       campos_));
    col->addWidget(campos_);
    col->addSpacing(4);

    errorLabel_ = PaginaDeIngreso::parrafo(QString(), c, "error");
    errorLabel_->setObjectName(QStringLiteral("activacion.error"));
    col->addWidget(errorLabel_);

    boton_ = PaginaDeIngreso::boton(QStringLiteral("activacion.boton"), QString(), "relleno", c);
    // A child of the button, so it turns in the place of the text that poner removes while
    // submitting.
    girando_ = new IndicadorDeCarga(boton_, Clock::system(), 18);
    girando_->setObjectName(QStringLiteral("activacion.enviando"));
    girando_->hide();
    auto* centro = new QHBoxLayout(boton_);
    centro->setContentsMargins(0, 0, 0, 0);
    centro->addWidget(girando_, 0, Qt::AlignCenter);
    connect(boton_, &QPushButton::clicked, this, &ActivationScreen::activar);
    col->addWidget(boton_);

    for (QLineEdit* edit : {displayName_, username_, phone_}) {
        connect(edit, &QLineEdit::returnPressed, this, &ActivationScreen::activar);
    }
    return page;
}

void ActivationScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A widget can be shown many times, but the invitation is validated once per page.
    if (iniciado_) return;
    iniciado_ = true;
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle. That is why the step holds the page through a QPointer.
    ActivationSteps::validar(QPointer<ActivationScreen>(this), repository_, code_);
}

void ActivationScreen::alValidar(bool valid, bool reaccess, const std::optional<QString>& displayName,
                                 const std::optional<QString>& username, const std::optional<QString>& reason) {
    if (!valid) {
        invalidReason_ = reason.value_or(kInvitacionCaducada);
        poner(Stage::invalid);
        return;
    }
    returning_ = reaccess;
    // Picks the name for the greeting: the display name if there is one, else the user name, so
    // "ana" is greeted as "@ana", else nothing.
    if (displayName) {
        returningName_ = *displayName;
    } else if (username) {
        returningName_ = QStringLiteral("@") + *username;
    } else {
        returningName_.clear();
    }
    // Fills in what the server already knows. A returning member does not see these fields, and
    // activar does not send them.
    if (displayName) displayName_->setText(*displayName);
    if (username) username_->setText(*username);
    poner(Stage::form);
}

void ActivationScreen::activar() {
    if (stage_ != Stage::form) return;  // ignored while submitting (and outside the form)
    // The old message goes away before the new checks, so a corrected form does not keep showing
    // it.
    error_.reset();
    mostrarError();
    const QString display = displayName_->text().trimmed();
    const QString user = username_->text().trimmed();
    const QString phone = phone_->text().trimmed();
    // A returning member has no visible fields to correct, so the checks are skipped.
    if (!returning_) {
        if (display.isEmpty()) {
            error_ = QStringLiteral("Escribí tu nombre para mostrar.");
            mostrarError();
            return;
        }
        // Runs on the trimmed text: " ana " passes as "ana", while "a" is too short and "ana-b"
        // has a character outside the set.
        if (!usernameRe().match(user).hasMatch()) {
            error_ = QStringLiteral("El usuario debe tener 2-32 caracteres: letras, números o guion bajo.");
            mostrarError();
            return;
        }
    }
    // Must come before the request starts. The coroutine runs at once up to its first real wait,
    // so an early failure could already have returned the page to the form, and a later change to
    // submitting would leave it stuck there.
    poner(Stage::submitting);
    // These stay absent for a returning member. For a new one the user and display names are set,
    // and an empty phone is passed as absent, not as empty text.
    std::optional<QString> u, d, ph;
    if (!returning_) {
        u = user;
        d = display;
        if (!phone.isEmpty()) ph = phone;
    }
    ActivationSteps::activar(QPointer<ActivationScreen>(this), repository_, code_, deviceKind_, u, d, ph);
}

void ActivationScreen::alFallarActivacion(const QString& message) {
    // Set before poner, which shows it along with the form. The typed values stay in the fields
    // for another try.
    error_ = message;
    poner(Stage::form);
}

void ActivationScreen::alActivar() {
    Navigator* navigator = Navigator::of(this);
    if (!navigator) return;
    // The desktop has no platform route history to report "/" to; the new root is "/".
    navigator->pushAndRemoveAll(std::make_unique<RutaRaiz>(homeBuilder_, AjustesDeRuta{QStringLiteral("/"), {}}));
}

void ActivationScreen::mostrarError() {
    errorLabel_->setText(error_.value_or(QString()));
    // Hidden when there is no error, so that the layout keeps no empty row for it.
    errorLabel_->setVisible(error_.has_value());
}

// Shows the view of a stage from the current members. Callers set invalidReason_, error_,
// returning_ and returningName_ first, as a change made afterwards would not appear until the next
// call.
void ActivationScreen::poner(Stage stage) {
    stage_ = stage;
    switch (stage) {
        case Stage::loading:
            vistas_->setCurrentWidget(cargando_);
            break;
        case Stage::invalid: {
            motivo_->setText(invalidReason_.value_or(QString()));
            Navigator* navigator = Navigator::of(this);
            // Offered only when there is a page to go back to; as the first page of the stack, or
            // outside a navigator, the button would do nothing.
            otroLink_->setVisible(navigator && navigator->canPop());
            vistas_->setCurrentWidget(invalida_);
            break;
        }
        case Stage::form:
        // Both stages share one view. They differ in what the button shows and in the focus step,
        // which is for the form alone.
        case Stage::submitting: {
            tituloForm_->setText(returning_ ? QStringLiteral("Hola de nuevo")
                                            : QStringLiteral("Te damos la bienvenida a Tolvan"));
            subtitulo_->setText(returning_ ? QStringLiteral("Vas a volver a entrar como ") + returningName_ +
                                                 QStringLiteral(" en este dispositivo.")
                                           : QStringLiteral("Completá tu perfil para activar tu cuenta."));
            campos_->setVisible(!returning_);
            const QString label = returning_ ? QStringLiteral("Entrar") : QStringLiteral("Activar mi cuenta");
            const bool enviando = stage == Stage::submitting;
            // Kept on the button as its accessible name, because the visible text is emptied while
            // the spinner turns.
            boton_->setAccessibleName(label);
            boton_->setText(enviando ? QString() : label);
            girando_->setColor(TolvanColorsX::colors(this).sobreAcento);
            girando_->setVisible(enviando);
            mostrarError();
            vistas_->setCurrentWidget(formulario_);
            // The keyboard starts where the form starts: the first field of a new member's
            // profile, or the button of a returning member (Enter presses it from anywhere in
            // the form, see keyPressEvent).
            if (stage == Stage::form) {
                QWidget* primero = returning_ ? static_cast<QWidget*>(boton_) : displayName_;
                // With the proxy, focus given to the page itself lands on this widget, even if the
                // page is not visible yet.
                setFocusProxy(primero);
                // Moves the focus only when nothing inside the page has it, so a failed activation
                // does not pull the cursor out of the field being edited.
                if (isVisible() && !(focusWidget() && isAncestorOf(focusWidget()) && focusWidget()->hasFocus()))
                    primero->setFocus(Qt::OtherFocusReason);
            }
            break;
        }
    }
}

void ActivationScreen::keyPressEvent(QKeyEvent* event) {
    // Receives Enter when the focused child leaves it unhandled. If the same key press already ran
    // activar through a field's returnPressed, the stage has moved to submitting and nothing is
    // sent twice.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && stage_ == Stage::form) {
        activar();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace tolvan

/*
 * Asks for a connection code, shows which program is behind it and lets the user approve or reject
 * it. The dialog has two steps, and solicitud_ decides which one is live: it is empty until _ver
 * has fetched the request, and construirSegundoPaso then replaces the first step. The three server
 * calls share ocupado_ as a lock against a second press, and refrescar turns that flag and error_
 * into the state of the widgets. An approved grant travels back to mostrar through a shared
 * optional, which stays empty on any other way out.
 */
#include "features/workspace/presentation/widgets/agentes/aprobar_conexion_dialog.h"

#include "core/net/api_exception.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/widgets/agentes/piezas_de_agentes.h"
#include "features/workspace/presentation/widgets/agentes_del_grupo/reglas_de_agentes.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tolvan {
namespace {

// The failure's message for the dialog: an ApiException's message, else a fixed text.
QString textoDeFallo(const std::exception_ptr& error) {
    try {
        // An exception_ptr can be sorted by type only by throwing it again. A null one must not be
        // rethrown, so it skips this line and falls through to the fixed text.
        if (error) std::rethrow_exception(error);
    } catch (const ApiException& e) {
        return e.message;
    } catch (...) {}
    return QStringLiteral("No se pudo conectar con el servidor.");
}

}  // namespace

// The title belongs to the dialog and not to a step, because the second step changes its text and
// keeps it in place. The first step has to be built before refrescar runs, as that method writes
// to its field, buttons and error line.
AprobarConexionDialog::AprobarConexionDialog(std::shared_ptr<AgentesRepository> repositorio,
                                             std::shared_ptr<std::optional<AccesoDelegado>> resultado, QWidget* parent)
    : QWidget(parent), repositorio_(std::move(repositorio)), resultado_(std::move(resultado)) {
    setObjectName(QStringLiteral("aprobar-una-conexion"));
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(24, 22, 24, 18);
    columna->setSpacing(14);
    titulo_ = agentes::texto(QStringLiteral("Aprobar una conexión"), 18, this, 800);
    titulo_->setObjectName(QStringLiteral("titulo-aprobar"));
    columna->addWidget(titulo_);
    construirPrimerPaso();
    columna->addWidget(primerPaso_);
    refrescar();
}

QCoro::Task<std::optional<AccesoDelegado>> AprobarConexionDialog::mostrar(
    QWidget* contexto, std::shared_ptr<AgentesRepository> repositorio) {
    // Shared by this coroutine and the dialog, so the value can still be read once the dialog is
    // gone. Only _aprobar writes it; cancelling, rejecting or closing the layer leaves it empty,
    // and the caller receives nullopt.
    auto resultado = std::make_shared<std::optional<AccesoDelegado>>();
    CapaModal::Opciones o;
    o.ancho = 420;
    o.clave = QStringLiteral("dialogo-aprobar-conexion");
    CapaModal* capa = CapaModal::abrir(contexto, o, [&](QWidget* tarjeta) -> QWidget* {
        return new AprobarConexionDialog(repositorio, resultado, tarjeta);
    });
    // A layer that could not be opened looks the same to the caller as a cancelled dialog.
    if (!capa) co_return std::nullopt;
    auto espera = capa->resultado();
    co_await espera;
    co_return *resultado;
}

// Builds the code step. Its widgets stay alive for the whole dialog, since campo_ is read again
// when the request is approved or rejected.
void AprobarConexionDialog::construirPrimerPaso() {
    primerPaso_ = new QWidget(this);
    auto* col = new QVBoxLayout(primerPaso_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    col->addWidget(
        agentes::texto(QStringLiteral("Si pegaste la dirección de Tolvan en Claude, ChatGPT u otro programa, "
                                      "se abrió una página con un código. Escribilo acá."),
                       14, primerPaso_, 400, agentes::Tinta::secundario));
    col->addSpacing(4);
    col->addWidget(agentes::texto(QStringLiteral("Código"), 12, primerPaso_, 600, agentes::Tinta::secundario));
    campo_ = new QLineEdit(primerPaso_);
    campo_->setObjectName(QStringLiteral("codigo-conexion"));
    campo_->setAccessibleName(QStringLiteral("Código"));
    campo_->setPlaceholderText(QStringLiteral("ABCD-1234"));
    campo_->setMaxLength(kLargoMaximoDeCodigo);
    // These hints steer input methods such as on-screen keyboards; what counts as a full code is
    // decided by codigoCompleto.
    campo_->setInputMethodHints(Qt::ImhUppercaseOnly | Qt::ImhNoPredictiveText);
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    // If the named font is not installed, Qt looks for another fixed-width one and not for a
    // proportional one.
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(20);
    mono.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    campo_->setFont(mono);
    // The theme's rule gives every field 14 px; this one is bigger.
    campo_->setStyleSheet(QStringLiteral("QLineEdit { font-size: 20px; }"));
    // An edit makes the last error out of date, so it is cleared, and refrescar decides anew
    // whether the code is complete enough for Continuar.
    connect(campo_, &QLineEdit::textChanged, this, [this] {
        error_.reset();
        refrescar();
    });
    // Enter reaches _ver even while Continuar is disabled, which is why _ver repeats the checks
    // itself.
    connect(campo_, &QLineEdit::returnPressed, this, [this] { _ver(); });
    col->addWidget(campo_);
    errorDelCampo_ = agentes::texto(QString(), 12, primerPaso_, 400, agentes::Tinta::peligro);
    errorDelCampo_->setObjectName(QStringLiteral("error-codigo"));
    // Caps a long server message at about three lines: with a line spacing of 15 px the limit is
    // 15 * 3 + 2 = 47 px.
    errorDelCampo_->setMaximumHeight(errorDelCampo_->fontMetrics().lineSpacing() * 3 + 2);
    col->addWidget(errorDelCampo_);
    auto* botones = new QHBoxLayout;
    botones->addStretch(1);
    cancelar_ = agentes::boton(QStringLiteral("Cancelar"), QStringLiteral("cancelar-conexion"), QStringLiteral("texto"),
                               primerPaso_);
    connect(cancelar_, &QPushButton::clicked, this, &AprobarConexionDialog::cerrar);
    continuar_ = agentes::boton(QStringLiteral("Continuar"), QStringLiteral("ver-conexion"), QStringLiteral("relleno"),
                                primerPaso_);
    connect(continuar_, &QPushButton::clicked, this, [this] { _ver(); });
    botones->addWidget(cancelar_);
    botones->addWidget(continuar_);
    col->addLayout(botones);
    // Focus is requested on the next turn of the event loop, after the constructor has returned
    // and the dialog has been placed in its layer. With campo_ as the timer's context, the call is
    // dropped if the field is destroyed first.
    QTimer::singleShot(0, campo_, [c = QPointer<QLineEdit>(campo_)] {
        if (c) c->setFocus(Qt::OtherFocusReason);
    });
}

// Needs solicitud_ to hold a value, as it is dereferenced at once. _ver calls it a single time,
// because its own guard refuses to run when a request is already loaded.
void AprobarConexionDialog::construirSegundoPaso() {
    const SolicitudDeConexion& s = *solicitud_;
    titulo_->setText(QStringLiteral("¿Conectar «") + s.nombre + QStringLiteral("»?"));
    segundoPaso_ = new QWidget(this);
    auto* col = new QVBoxLayout(segundoPaso_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    auto* cliente = new QWidget(segundoPaso_);
    cliente->setObjectName(QStringLiteral("cliente-conexion"));
    auto* fila = new QHBoxLayout(cliente);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(10);
    fila->addWidget(
        agentes::icono(NombreDeIcono("smart_toy"), agentes::colorDe(agentes::Tinta::acento, this), 22, cliente));
    // The name in semi-bold, then " · " and the host in the secondary colour, as one line.
    auto* nombre = new QLabel(cliente);
    nombre->setObjectName(QStringLiteral("cliente-conexion-texto"));
    nombre->setTextFormat(Qt::RichText);
    nombre->setWordWrap(true);
    // The name and the host come from the request and go into rich text, so both are escaped: a
    // name such as "<b>X</b>" shows its characters and does not turn bold.
    QString html =
        QStringLiteral("<span style=\"font-weight:600; font-size:15px\">%1</span>").arg(s.nombre.toHtmlEscaped());
    if (!s.host.isEmpty())
        html += QStringLiteral("<span style=\"color:%1; font-size:14px\"> · %2</span>")
                    .arg(agentes::colorDe(agentes::Tinta::secundario, this).name(), s.host.toHtmlEscaped());
    nombre->setText(html);
    // Screen readers get the same line as plain text, without the markup, and without the
    // separator when there is no host.
    nombre->setAccessibleName(s.host.isEmpty() ? s.nombre : s.nombre + QStringLiteral(" · ") + s.host);
    fila->addWidget(nombre, 1);
    col->addWidget(cliente);
    col->addWidget(agentes::texto(QStringLiteral("Va a poder LEER tu tablero: tus grupos y tareas. Tus chats, solo los "
                                                 "que le elijas después. Lo podés desconectar cuando quieras desde "
                                                 "\"Agentes\"."),
                                  14, segundoPaso_));
    casilla_ = new QCheckBox(QStringLiteral("Permitir que cree y modifique tareas"), segundoPaso_);
    casilla_->setObjectName(QStringLiteral("conexion-escritura"));
    // The box starts from escritura_ and not from what the program asked for. A request for
    // writing changes only the sentence underneath, so granting it remains the user's choice.
    casilla_->setChecked(escritura_);
    connect(casilla_, &QCheckBox::toggled, this, [this](bool valor) { escritura_ = valor; });
    col->addWidget(casilla_);
    auto* sub =
        agentes::texto(s.pideEscritura ? QStringLiteral("Lo pidió el programa. Cada cambio queda firmado con su "
                                                        "nombre. No borra tareas.")
                                       : QStringLiteral("Cada cambio queda firmado con su nombre. No borra tareas."),
                       12, segundoPaso_, 400, agentes::Tinta::secundario);
    sub->setContentsMargins(30, 0, 0, 0);
    col->addWidget(sub);
    col->addWidget(agentes::texto(QStringLiteral("Si no reconocés «") + s.nombre +
                                      QStringLiteral("» o no fuiste vos quien pidió conectar, tocá Rechazar."),
                                  13, segundoPaso_, 400, agentes::Tinta::secundario));
    errorDeLaSolicitud_ = agentes::texto(QString(), 13, segundoPaso_, 500, agentes::Tinta::peligro);
    errorDeLaSolicitud_->setObjectName(QStringLiteral("error-conexion"));
    col->addWidget(errorDeLaSolicitud_);
    auto* botones = new QHBoxLayout;
    botones->addStretch(1);
    rechazar_ = agentes::boton(QStringLiteral("Rechazar"), QStringLiteral("rechazar-conexion"), QStringLiteral("texto"),
                               segundoPaso_);
    connect(rechazar_, &QPushButton::clicked, this, [this] { _rechazar(); });
    aprobar_ = new BotonOcupado(QStringLiteral("Aprobar"), QStringLiteral("aprobar-conexion"),
                                QStringLiteral("relleno"), segundoPaso_);
    connect(aprobar_, &QPushButton::clicked, this, [this] { _aprobar(); });
    botones->addWidget(rechazar_);
    botones->addWidget(aprobar_);
    col->addLayout(botones);
    // Hidden and not deleted: _aprobar and _rechazar still take the code from its field.
    primerPaso_->hide();
    layout()->addWidget(segundoPaso_);
    // The focus starts on Rechazar, so a Space pressed without reading rejects the connection and
    // does not approve it.
    if (rechazar_) rechazar_->setFocus(Qt::OtherFocusReason);
}

// Brings the widgets in line with ocupado_, error_ and solicitud_; call it after changing one of
// them. The early return matters, because the second step's widgets do not exist until a request
// has been loaded.
void AprobarConexionDialog::refrescar() {
    if (!solicitud_) {
        campo_->setEnabled(!ocupado_);
        cancelar_->setEnabled(!ocupado_);
        continuar_->setEnabled(!ocupado_ && codigoCompleto(campo_->text()));
        errorDelCampo_->setText(error_.value_or(QString()));
        // The error label is hidden when there is no error, so it takes up no room in the layout.
        errorDelCampo_->setVisible(error_.has_value());
        return;
    }
    casilla_->setEnabled(!ocupado_);
    rechazar_->setEnabled(!ocupado_);
    aprobar_->setEnabled(!ocupado_);
    aprobar_->setOcupado(ocupado_);
    errorDeLaSolicitud_->setText(error_.value_or(QString()));
    errorDeLaSolicitud_->setVisible(error_.has_value());
}

// Closing the layer is what ends the wait in mostrar. Outside a layer this does nothing.
void AprobarConexionDialog::cerrar() {
    if (CapaModal* capa = CapaModal::de(this)) capa->cerrar();
}

// Ends a failed call: shows the message on the step the user is on and lifts the lock, so the same
// button can be tried again. The flag must be cleared before refrescar, or the controls would stay
// disabled.
void AprobarConexionDialog::ponerError(const std::exception_ptr& error) {
    error_ = textoDeFallo(error);
    ocupado_ = false;
    refrescar();
}

QCoro::Task<void> AprobarConexionDialog::_ver() {
    // Stops a second press during the request, an Enter after the request has loaded, and an Enter
    // on an incomplete code.
    if (ocupado_ || solicitud_ || !codigoCompleto(campo_->text())) co_return;
    QPointer<AprobarConexionDialog> vivo(this);
    auto repositorio = repositorio_;
    // Set before the first suspension, so a press that arrives while the request runs finds the
    // lock and returns.
    ocupado_ = true;
    refrescar();
    const QString codigo = campo_->text().trimmed();
    auto pedido = agentes::intentar(repositorio->verSolicitud(codigo));
    agentes::Intento<SolicitudDeConexion> r = co_await pedido;
    if (!vivo) co_return;
    if (r.error) {
        // The dialog stays on the first step with the typed code intact, ready to be corrected.
        ponerError(r.error);
        co_return;
    }
    // The request is stored first because both construirSegundoPaso and refrescar depend on it;
    // with solicitud_ empty, refrescar would update the first step.
    solicitud_ = std::move(r.valor);
    ocupado_ = false;
    error_.reset();
    construirSegundoPaso();
    refrescar();
}

QCoro::Task<void> AprobarConexionDialog::_aprobar() {
    // Approval needs a loaded request, so a code is not approved before the user has seen which
    // program it belongs to.
    if (ocupado_ || !solicitud_) co_return;
    QPointer<AprobarConexionDialog> vivo(this);
    auto repositorio = repositorio_;
    ocupado_ = true;
    refrescar();
    // The field has been disabled or hidden since _ver read it, so this is the same code whose
    // request is on screen.
    const QString codigo = campo_->text().trimmed();
    // Sends the box's state at the moment of the press; refrescar has just disabled the box, so it
    // cannot be toggled during the call.
    auto pedido = agentes::intentar(repositorio->aprobarConexion(codigo, escritura_));
    agentes::Intento<AccesoDelegado> r = co_await pedido;
    if (!vivo) co_return;
    if (r.error) {
        // A failed approval keeps the second step open with its message, and both buttons work
        // again.
        ponerError(r.error);
        co_return;
    }
    *resultado_ = std::move(r.valor);
    // Comes after the result is written, since mostrar reads it as soon as the layer has closed.
    cerrar();
}

QCoro::Task<void> AprobarConexionDialog::_rechazar() {
    // Rejecting takes the same lock as approving, so the two cannot run at once. resultado_ is not
    // touched, and the caller sees the same nullopt as after a cancel.
    if (ocupado_ || !solicitud_) co_return;
    QPointer<AprobarConexionDialog> vivo(this);
    auto repositorio = repositorio_;
    ocupado_ = true;
    refrescar();
    const QString codigo = campo_->text().trimmed();
    auto pedido = agentes::intentarSinRespuesta(repositorio->rechazarConexion(codigo));
    const agentes::Intento<bool> r = co_await pedido;
    const std::exception_ptr error = r.error;
    if (!vivo) co_return;
    // The dialog closes either way; a refused rejection says so, since the request is still
    // waiting on the server.
    std::optional<Toaster> toaster = Toaster::maybeOf(this);
    // The toaster was looked up first, through this widget's place in the window, which the dialog
    // may lose by closing.
    cerrar();
    // A successful rejection closes without a message; the toast is for failures and needs a
    // toaster to have been found.
    if (error && toaster) {
        OpcionesDeToast o;
        o.error = true;
        o.duracion = 6000;
        o.descripcion = agentes::mensajeDe(error);
        toaster->mostrar(QStringLiteral("No se pudo rechazar la conexión"), o);
    }
}

}  // namespace tolvan

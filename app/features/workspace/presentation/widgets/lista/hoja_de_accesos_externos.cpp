/*
 * Draws the external links of the active chat in a modal sheet and runs the two operations on
 * them, creating and revoking. A single body layout is emptied and refilled: `generando_` picks
 * list or form, and inside the form a filled `resultado_` picks the finished link over the name
 * field. Controller changes lead to a queued rebuild, which is skipped while the form is up. Both
 * operations are coroutines that can outlive the sheet, so they hold a `QPointer` to it and test
 * that after a wait before touching members.
 */
#include "features/workspace/presentation/widgets/lista/hoja_de_accesos_externos.h"

#include "core/ui/iconos/icono.h"
#include "core/ui/etiquetas/etiquetas_de_tiempo.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/menus/menu_adaptativo.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/toast/toaster.h"
#include "core/ui/vistas/punto_de_color.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/fuente_de_agentes.h"
#include "features/workspace/presentation/widgets/info/piezas_de_info.h"
#include "features/workspace/presentation/widgets/lista/acceso_externo.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tolvan {
namespace {

// The secondary flag comes before the weight here, while `piezas::etiqueta` takes them the other
// way round, so a call can't be moved from one to the other unchanged.
QLabel* etiquetaDeAccesos(const QString& t, int px, QWidget* padre, bool secundario = false, int peso = 400) {
    QLabel* l = piezas::etiqueta(t, px, padre, peso, secundario);
    l->setWordWrap(true);
    return l;
}

// `clave` becomes the object name and the visible text doubles as the accessible name, so changing
// the text also changes what a screen reader announces.
QPushButton* botonDeAccesos(const QString& t, const QString& clave, const QString& estilo, QWidget* padre) {
    auto* b = new QPushButton(t, padre);
    b->setObjectName(clave);
    b->setAccessibleName(t);
    b->setProperty("estilo", estilo);
    b->setMinimumHeight(44);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// The match is exact and case-sensitive; a link with any other status is handled as open and gets
// a revoke button.
bool linkCerrado(const EnlaceDeAcceso& link) { return link.status == QLatin1String("closed"); }

}  // namespace

// The order of the tests sets the priority: closed wins over online, so a link with status
// "closed" and `online` true still reads "Cerrado". The last-seen time is added only for an open,
// offline link that has one.
QString ExternalAccessSheet::subtituloDe(const EnlaceDeAcceso& link) {
    if (linkCerrado(link)) return QStringLiteral("Cerrado");
    if (link.online) return QStringLiteral("En línea");
    if (!link.lastSeenAt) return QStringLiteral("No está del otro lado");
    return QStringLiteral("No está del otro lado · últ. vez ") + clockLabel(*link.lastSeenAt);
}

ExternalAccessSheet::ExternalAccessSheet(WorkspaceController& controller, QWidget* parent)
    : QWidget(parent), controller_(&controller) {
    setObjectName(QStringLiteral("accesos-externos"));
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(20, 8, 20, 16);
    columna->setSpacing(8);
    auto* titulo = etiquetaDeAccesos(QStringLiteral("Accesos externos"), 17, this, false, 700);
    titulo->setAccessibleName(QStringLiteral("Accesos externos"));
    columna->addWidget(titulo);
    columna->addWidget(
        etiquetaDeAccesos(QStringLiteral("Conectá un asistente o una app externa a este chat. Cada acceso vale "
                                         "para este chat solamente y podés revocarlo cuando quieras."),
                          13, this, true));
    cuerpo_ = new QVBoxLayout;
    cuerpo_->setSpacing(6);
    columna->addLayout(cuerpo_);
    // `pendiente_` folds a burst of changes into one rebuild: if the signal fires three times
    // before the event loop runs, the first queues the call and the other two return. Queuing also
    // keeps the rebuild out of the controller's emit, and with `this` as context Qt drops the call
    // if the sheet is destroyed first.
    connect(&controller, &WorkspaceController::cambiado, this, [this] {
        if (pendiente_) return;
        pendiente_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before the test below, so that a rebuild skipped because of the form
                // doesn't block later ones. The skipped change isn't lost: leaving the form goes
                // through `setGenerando(false)`, which reads the links afresh.
                pendiente_ = false;
                // The form keeps its field while the links change under it.
                if (!generando_ && controller_ && !controller_->disposed()) reconstruir();
            },
            Qt::QueuedConnection);
    });
    reconstruir();
}

ExternalAccessSheet::~ExternalAccessSheet() = default;

// Dropping `resultado_` in both directions means that opening the form starts with the name field
// and not with the link made the time before. It must happen before the rebuild, which reads it.
void ExternalAccessSheet::setGenerando(bool generando) {
    generando_ = generando;
    resultado_.reset();
    reconstruir();
}

// `nombre_` and `generar_` belong to the body being emptied, so they are nulled with it; only the
// name form sets them again. `_generate` relies on this, taking a null `nombre_` to mean there is
// no form to read.
void ExternalAccessSheet::reconstruir() {
    piezas::vaciar(cuerpo_);
    nombre_ = nullptr;
    generar_ = nullptr;
    if (generando_) {
        construirFormulario();
    } else {
        construirLista();
    }
}

void ExternalAccessSheet::construirLista() {
    int filas = 0;
    if (controller_) {
        for (const EnlaceDeAcceso& link : enlacesDelChatActivo(*controller_)) {
            // Assistant links are skipped before the counter moves, so a chat that has only those
            // still shows the empty text and no stray divider.
            if (link.asistente()) continue;
            // The post-increment puts a divider before every row except the first: three rows get
            // two lines.
            if (filas++ > 0) {
                auto* linea = new QFrame(this);
                linea->setFrameShape(QFrame::HLine);
                linea->setProperty("estilo", QStringLiteral("divisor"));
                cuerpo_->addWidget(linea);
            }
            cuerpo_->addWidget(filaDeLink(link));
        }
    }
    // Also reached when the controller is gone, since the loop is then skipped and the count stays
    // 0.
    if (filas == 0) {
        auto* vacio = etiquetaDeAccesos(QStringLiteral("Este chat todavía no tiene accesos externos."), 13, this, true);
        vacio->setObjectName(QStringLiteral("accesos-vacio"));
        vacio->setAlignment(Qt::AlignCenter);
        cuerpo_->addWidget(vacio);
    }
    auto* generar = botonDeAccesos(QStringLiteral("Generar acceso externo"), QStringLiteral("accesos-generar"),
                                   QStringLiteral("relleno"), this);
    connect(generar, &QPushButton::clicked, this, [this] { setGenerando(true); });
    cuerpo_->addWidget(generar);
}

// Builds one row: state dot, title over subtitle, and a revoke button if the link is still open.
// The link's id is appended to the object names, which keeps the parts of different rows apart.
QWidget* ExternalAccessSheet::filaDeLink(const EnlaceDeAcceso& link) {
    const TolvanColors c = TolvanColorsX::colors(this);
    const QString id = link.id.value_or(QString());
    const QString titulo = link.label.value_or(QStringLiteral("Acceso"));
    const bool esCerrado = linkCerrado(link);
    const bool enLinea = link.online;
    // Closed is tested first here too, in step with `subtituloDe`. Open but offline takes the
    // secondary text colour at half its own alpha, so a fully opaque colour ends at 0.5.
    QColor punto = esCerrado ? c.divisor : enLinea ? c.acento : c.textoSecundario;
    if (!esCerrado && !enLinea) punto.setAlphaF(punto.alphaF() * 0.5);

    auto* fila = new QWidget(this);
    fila->setObjectName(QStringLiteral("acceso-") + id);
    auto* capa = new QHBoxLayout(fila);
    capa->setContentsMargins(0, 4, 0, 4);
    capa->setSpacing(12);
    capa->addWidget(new PuntoDeColor(punto, 10, fila), 0, Qt::AlignVCenter);
    auto* textos = new QVBoxLayout;
    textos->setSpacing(0);
    auto* nombre = etiquetaDeAccesos(titulo, 14, fila, esCerrado);
    if (esCerrado) {
        QFont f = nombre->font();
        f.setStrikeOut(true);
        nombre->setFont(f);
    }
    textos->addWidget(nombre);
    auto* sub = etiquetaDeAccesos(subtituloDe(link), 12, fila, true);
    sub->setObjectName(QStringLiteral("acceso-estado-") + id);
    textos->addWidget(sub);
    capa->addLayout(textos, 1);
    if (!esCerrado) {
        auto* quitar = new QToolButton(fila);
        quitar->setObjectName(QStringLiteral("acceso-revocar-") + id);
        quitar->setIcon(icono("link_off", RanuraDeColor::peligro, quitar));
        quitar->setIconSize(QSize(20, 20));
        quitar->setToolTip(QStringLiteral("Revocar acceso"));
        quitar->setAccessibleName(QStringLiteral("Revocar acceso"));
        quitar->setProperty("estilo", QStringLiteral("peligro"));
        quitar->setFixedSize(44, 44);
        // The id and title are captured by value because the click comes long after `link`, a
        // reference into the list being looped over, has ended.
        connect(quitar, &QToolButton::clicked, this, [this, id, titulo] { revocar(id, titulo); });
        capa->addWidget(quitar);
    }
    return fila;
}

// Has two faces, told apart by `resultado_`. With a result it shows the new link and returns
// early, leaving `nombre_` and `generar_` null; without one it builds the name field and its
// buttons.
void ExternalAccessSheet::construirFormulario() {
    if (resultado_) {
        auto* nombre = etiquetaDeAccesos(resultado_->label.value_or(QString()), 15, this, false, 700);
        nombre->setAlignment(Qt::AlignCenter);
        cuerpo_->addWidget(nombre);
        cuerpo_->addWidget(new HojaDeLinkGenerado(*resultado_, this));
        auto* listo =
            botonDeAccesos(QStringLiteral("Listo"), QStringLiteral("accesos-listo"), QStringLiteral("relleno"), this);
        // Leaving this way also discards `resultado_`, and the rebuilt list is read from the
        // controller.
        connect(listo, &QPushButton::clicked, this, [this] { setGenerando(false); });
        cuerpo_->addWidget(listo);
        return;
    }
    nombre_ = new QLineEdit(this);
    nombre_->setObjectName(QStringLiteral("accesos-nombre"));
    nombre_->setAccessibleName(QStringLiteral("Nombre del acceso"));
    nombre_->setPlaceholderText(QStringLiteral("¿Cómo se va a llamar este acceso?"));
    // Enter and the button both start `_generate`. The returned task is dropped on purpose: a
    // QCoro task starts at once and runs on without being awaited.
    connect(nombre_, &QLineEdit::returnPressed, this, [this] { _generate(); });
    cuerpo_->addWidget(nombre_);
    cuerpo_->addWidget(
        etiquetaDeAccesos(QStringLiteral("Ej: \"Claude de Ventas\", \"Bot de reportes\"…"), 12, this, true));
    auto* fila = new QHBoxLayout;
    auto* cancelar =
        botonDeAccesos(QStringLiteral("Cancelar"), QStringLiteral("accesos-cancelar"), QStringLiteral("texto"), this);
    cancelar->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; }").arg(TolvanColorsX::colors(this).textoSecundario.name()));
    connect(cancelar, &QPushButton::clicked, this, [this] { setGenerando(false); });
    fila->addWidget(cancelar);
    fila->addStretch(1);
    generar_ = botonDeAccesos(QStringLiteral("Generar acceso"), QStringLiteral("accesos-crear"),
                              QStringLiteral("relleno"), this);
    connect(generar_, &QPushButton::clicked, this, [this] { _generate(); });
    fila->addWidget(generar_);
    cuerpo_->addLayout(fila);
    nombre_->setFocus(Qt::OtherFocusReason);
}

QCoro::Task<void> ExternalAccessSheet::_generate() {
    // `ocupado_` stops a second creation when Enter is pressed again during the wait, as disabling
    // the button alone wouldn't cover the field.
    if (!nombre_ || ocupado_ || !controller_) co_return;
    // The name is trimmed before the test, so "   " counts as blank and nothing is sent, while "
    // Bot " is sent as "Bot".
    const QString nombre = nombre_->text().trimmed();
    if (nombre.isEmpty()) co_return;
    QPointer<ExternalAccessSheet> vivo(this);
    ocupado_ = true;
    generar_->setEnabled(false);
    generar_->setIcon(icono("more_horiz", RanuraDeColor::texto, generar_));
    generar_->setIconSize(QSize(20, 20));
    auto creacion = crearEnlaceDelChat(*controller_, nombre);
    std::optional<EnlaceDeAcceso> link = co_await creacion;
    // Must come before any member access: the sheet may have been closed and destroyed while the
    // creation was running.
    if (!vivo) co_return;
    ocupado_ = false;
    if (!link) {
        // Nothing came back: the form stays with the typed name.
        if (generar_) {
            generar_->setEnabled(true);
            generar_->setText(QStringLiteral("Generar acceso"));
        }
        co_return;
    }
    // The body is swapped by hand because `setGenerando` would reset the result just stored. The
    // result has to be set before `construirFormulario`, which chooses its face by it.
    resultado_ = std::move(link);
    piezas::vaciar(cuerpo_);
    nombre_ = nullptr;
    generar_ = nullptr;
    construirFormulario();
}

// Both strings are taken by value, so they live in the coroutine's frame and stay valid through
// the two waits, even if the row that started the call has been rebuilt.
QCoro::Task<void> ExternalAccessSheet::revocar(QString linkId, QString titulo) {
    QPointer<ExternalAccessSheet> vivo(this);
    OpcionesDeConfirmacion o;
    o.destructiva = true;
    o.claveConfirmar = QStringLiteral("confirmar-revocar");
    auto pregunta = confirmarAdaptativo(this, QStringLiteral("Revocar"),
                                        QStringLiteral("\"%1\" dejará de poder leer y escribir en este chat, en el "
                                                       "acto. El historial no se borra.")
                                            .arg(titulo),
                                        QStringLiteral("Revocar acceso"), o);
    const bool si = co_await pregunta;
    // `vivo` is tested before `controller_` because the latter is a member of the sheet and can't
    // be read once the sheet is gone.
    if (!si || !vivo || !controller_) co_return;
    // The controller reloads the links after a revocation; the sheet follows its change. A
    // refused one keeps the row as it was, and says so: the dialog promised the cut at once.
    auto revocacion = controller_->revokeChatLink(linkId);
    const bool revocado = co_await revocacion;
    // Success ends silently. The sheet is tested again because this second wait may have outlasted
    // it, and the toaster is looked up from it.
    if (revocado || !vivo) co_return;
    OpcionesDeToast error;
    error.error = true;
    error.duracion = 6000;
    if (auto t = Toaster::maybeOf(this)) t->mostrar(QStringLiteral("No se pudo revocar el acceso"), error);
}

QCoro::Task<void> showExternalAccessSheet(QWidget* contexto, WorkspaceController& controller) {
    // Started before the sheet exists and not awaited: the constructor draws the links the
    // controller holds at that moment, and later changes reach it through `cambiado`.
    controller.loadChatLinks();
    CapaModal::Opciones opciones;
    opciones.forma = CapaModal::Forma::hoja;
    opciones.asa = true;
    opciones.clave = QStringLiteral("hoja-accesos-externos");
    CapaModal* capa = CapaModal::abrir(contexto, opciones,
                                       [&](QWidget* tarjeta) { return new ExternalAccessSheet(controller, tarjeta); });
    // Without a layer there is nothing to wait for, so the task completes at once. Otherwise it
    // waits for the close and ignores the value, as this sheet has no answer to give.
    if (!capa) co_return;
    auto espera = capa->resultado();
    co_await espera;
}

}  // namespace tolvan

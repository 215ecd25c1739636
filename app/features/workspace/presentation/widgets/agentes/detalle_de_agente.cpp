/*
 * Shows one assistant's grant in a sheet and lets the user change it. The column of widgets is
 * rebuilt from three fields, the grant a_, the busy flag ocupado_ and the fresh link linkNuevo_,
 * so a change is shown by altering those and then calling reconstruir(). The methods that send a
 * request share one shape: refuse when busy, raise the flag, rebuild with the controls disabled,
 * wait, check that the widget still lives, then store the answer or report the error. Choosing
 * chats is handed to ElegirChatsPage, which does its own saving. Disconnecting is just signalled:
 * the sheet closes and mostrarYSeguir() runs the function its caller passed.
 */
#include "features/workspace/presentation/widgets/agentes/detalle_de_agente.h"

#include "core/ui/etiquetas/etiquetas_de_tiempo.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/menus/menu_adaptativo.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/agentes/elegir_chats_page.h"
#include "features/workspace/presentation/widgets/agentes/piezas_de_agentes.h"
#include "features/workspace/presentation/widgets/agentes_del_grupo/reglas_de_agentes.h"
#include "features/workspace/presentation/widgets/agentes/tarjeta_de_link.h"
#include "features/workspace/presentation/widgets/info/piezas_de_info.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvan {
namespace {}  // namespace

DetalleDeAgente::DetalleDeAgente(AccesoDelegado acceso, std::shared_ptr<AgentesRepository> repositorio, Clock& reloj,
                                 QWidget* parent)
    : QWidget(parent), a_(std::move(acceso)), repositorio_(std::move(repositorio)), reloj_(reloj) {
    setObjectName(QStringLiteral("detalle-de-agente"));
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    auto* contenido = new QWidget;
    // reconstruir() fills this layout and finds the parent for its widgets through
    // cuerpo_->parentWidget(), so the layout has to be installed on contenido before the first
    // call.
    cuerpo_ = new QVBoxLayout(contenido);
    cuerpo_->setContentsMargins(24, 4, 24, 24);
    cuerpo_->setSpacing(10);
    columna->addWidget(new DesplazableAjustado(contenido, this));
    reconstruir();
}

// The two functions are taken by value, so the coroutine's frame keeps them, and whatever they
// captured, until the step that uses them ends. The grant is copied into mostrar() because the
// disconnection still needs it afterwards.
QCoro::Task<void> DetalleDeAgente::mostrarYSeguir(QWidget* contexto, AccesoDelegado acceso,
                                                  std::shared_ptr<AgentesRepository> repositorio, Clock& reloj,
                                                  std::function<QCoro::Task<void>(AccesoDelegado)> desconectar,
                                                  std::function<QCoro::Task<void>()> recargar) {
    QPointer<QWidget> vivo(contexto);
    auto detalle = mostrar(contexto, acceso, std::move(repositorio), reloj);
    const bool desconectarPedido = co_await detalle;
    // The sheet can stay open for a long time and contexto may be destroyed meanwhile. Both
    // functions belong to the opener, so neither is run once it is gone.
    if (!vivo) co_return;
    if (desconectarPedido) {
        auto flujo = desconectar(std::move(acceso));
        co_await flujo;
        co_return;
    }
    auto recarga = recargar();
    co_await recarga;
}

// The answer travels as the layer's closing value: the detail emits desconectarPedido, the handler
// closes the layer with the string "desconectar", and the comparison at the end turns that into
// true. A close with another value, or with none, gives false.
QCoro::Task<bool> DetalleDeAgente::mostrar(QWidget* contexto, AccesoDelegado acceso,
                                           std::shared_ptr<AgentesRepository> repositorio, Clock& reloj) {
    CapaModal::Opciones o;
    o.forma = CapaModal::Forma::hoja;
    o.altoCompleto = true;
    o.asa = true;
    o.clave = QStringLiteral("hoja-detalle-de-agente");
    CapaModal* capa = CapaModal::abrir(contexto, o, [&](QWidget* tarjeta) -> QWidget* {
        auto* detalle = new DetalleDeAgente(acceso, repositorio, reloj, tarjeta);
        QObject::connect(detalle, &DetalleDeAgente::desconectarPedido, detalle, [detalle] {
            if (CapaModal* c = CapaModal::de(detalle)) c->cerrar(QStringLiteral("desconectar"));
        });
        return detalle;
    });
    // With no layer there was no choice, so this counts as "not disconnecting" and
    // mostrarYSeguir() goes on to reload.
    if (!capa) co_return false;
    auto espera = capa->resultado();
    const QVariant valor = co_await espera;
    co_return valor.toString() == QLatin1String("desconectar");
}

// Empties the column and builds it again from the current fields. No pointer to a row or control
// is kept in a member, so nothing is left pointing at the removed widgets. Call it after each
// change to a_, ocupado_ or linkNuevo_, since the controls read those values just once, while they
// are built.
void DetalleDeAgente::reconstruir() {
    agentes::vaciar(cuerpo_);
    QWidget* padre = cuerpo_->parentWidget();
    const QColor exito = agentes::colorDe(agentes::Tinta::exito, this);
    const QColor secundario = agentes::colorDe(agentes::Tinta::secundario, this);
    auto* cabecera = new QHBoxLayout;
    cabecera->setSpacing(10);
    cabecera->addWidget(agentes::icono(NombreDeIcono("smart_toy"), a_.activo() ? exito : secundario, 28, padre));
    auto* titulo = agentes::texto(a_.etiqueta, 19, padre, 800);
    titulo->setObjectName(QStringLiteral("detalle-etiqueta"));
    cabecera->addWidget(titulo, 1);
    cuerpo_->addLayout(cabecera);
    auto* estado = agentes::texto(a_.estadoLegible(), 13, padre, 400, agentes::Tinta::secundario);
    estado->setObjectName(QStringLiteral("detalle-estado"));
    cuerpo_->addWidget(estado);
    cuerpo_->addSpacing(6);
    cuerpo_->addWidget(agentes::tituloDeSeccion(QStringLiteral("Qué puede hacer"), padre));
    // This row is granted whatever a_ says, and the row about deleting tasks below is refused in
    // the same way; the rows between them follow the grant.
    cuerpo_->addWidget(filaDeCapacidad(true, QStringLiteral("Ver tus grupos y tareas"), {}, nullptr));
    // The switch exists just for a grant that can still be disconnected. Otherwise the pointer
    // stays null and the row shows its icon and text alone. It is created without a parent because
    // filaDeCapacidad() adopts it.
    Interruptor* escritura = nullptr;
    if (a_.desconectable()) {
        escritura = new Interruptor;
        escritura->setObjectName(QStringLiteral("switch-escritura"));
        escritura->setAccessibleName(QStringLiteral("Crear, mover y cerrar tareas"));
        escritura->setChecked(a_.puedeEscribir());
        escritura->setEnabled(!ocupado_);
        connect(escritura, &Interruptor::clicked, this, [this, escritura](bool valor) {
            // The switch shows the grant as the server last confirmed it.
            escritura->setChecked(!valor);
            // The switch is put back before this call because taking the permission away rebuilds
            // the column before the call returns: a QCoro task runs at once up to its first wait.
            // Nothing may use the switch after this line.
            _cambiarEscritura(valor);
        });
    }
    cuerpo_->addWidget(filaDeCapacidad(a_.puedeEscribir(), QStringLiteral("Crear, mover y cerrar tareas"),
                                       QStringLiteral("permiso-escritura"), escritura));
    if (a_.chatsDisponible) agregarChats(cuerpo_);
    cuerpo_->addWidget(filaDeCapacidad(false, QStringLiteral("Borrar tareas (nunca)"), {}, nullptr));
    cuerpo_->addSpacing(8);
    agregarFechas(cuerpo_);
    // Only an active grant that came from a link can renew it. After a renewal the card with the
    // new link takes the button's place and stays there for as long as this widget lives, since
    // linkNuevo_ is not cleared.
    if (a_.activo() && a_.origen == QLatin1String("link")) {
        cuerpo_->addSpacing(8);
        if (linkNuevo_) {
            cuerpo_->addWidget(new TarjetaDeLink(*linkNuevo_, padre));
        } else {
            auto* rotar = agentes::botonConIcono(
                QStringLiteral("Copiar el link otra vez"), QStringLiteral("rotar-link"), QStringLiteral("contorno"),
                NombreDeIcono("link"), agentes::colorDe(agentes::Tinta::texto, this), padre);
            rotar->setEnabled(!ocupado_);
            connect(rotar, &QPushButton::clicked, this, [this] { _rotarLink(); });
            cuerpo_->addWidget(rotar);
        }
    }
    if (a_.desconectable()) {
        const QColor peligro = agentes::colorDe(agentes::Tinta::peligro, this);
        auto* desconectar =
            agentes::botonConIcono(QStringLiteral("Desconectar"), QStringLiteral("desconectar-detalle"),
                                   QStringLiteral("contorno"), NombreDeIcono("link_off"), peligro, padre);
        desconectar->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(peligro.name()));
        // No request is sent from here. The signal reaches the handler set in mostrar(), which
        // closes the sheet with the answer.
        connect(desconectar, &QPushButton::clicked, this, &DetalleDeAgente::desconectarPedido);
        cuerpo_->addWidget(desconectar);
    }
    cuerpo_->addStretch(1);
}

// Builds a row with a check or a block icon, a text and an optional control at the end. The new
// row becomes the parent of control, so the caller must not delete it. A non-empty clave names the
// row and, with a suffix, its text: "permiso-chats" also gives "permiso-chats-texto". With an
// empty clave both stay unnamed.
QWidget* DetalleDeAgente::filaDeCapacidad(bool concedida, const QString& texto, const QString& clave,
                                          QWidget* control) {
    QWidget* padre = cuerpo_->parentWidget();
    auto* fila = new QWidget(padre);
    if (!clave.isEmpty()) fila->setObjectName(clave);
    fila->setProperty("concedida", concedida);
    fila->setMinimumHeight(44);
    auto* h = new QHBoxLayout(fila);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(10);
    h->addWidget(agentes::icono(concedida ? NombreDeIcono("check") : NombreDeIcono("block"),
                                agentes::colorDe(concedida ? agentes::Tinta::exito : agentes::Tinta::secundario, this),
                                20, fila));
    auto* t = agentes::texto(texto, 14, fila);
    t->setObjectName(clave.isEmpty() ? QString() : clave + QStringLiteral("-texto"));
    h->addWidget(t, 1);
    if (control) {
        control->setParent(fila);
        h->addWidget(control);
    }
    return fila;
}

QWidget* DetalleDeAgente::filaDeInterruptor(const QString& texto, const QString& clave, bool valor, int sangria,
                                            std::optional<bool> todos, std::optional<bool> directos) {
    QWidget* padre = cuerpo_->parentWidget();
    auto* fila = new QWidget(padre);
    fila->setMinimumHeight(44);
    auto* h = new QHBoxLayout(fila);
    h->setContentsMargins(sangria, 0, 0, 0);
    h->addWidget(agentes::texto(texto, 13, fila), 1);
    auto* interruptor = new Interruptor(fila);
    interruptor->setObjectName(clave);
    interruptor->setAccessibleName(texto);
    interruptor->setChecked(valor);
    interruptor->setEnabled(!ocupado_);
    connect(interruptor, &Interruptor::clicked, this, [this, interruptor, todos, directos](bool nuevo) {
        // The click has already flipped the switch, so it is flipped back and keeps showing the
        // confirmed value until an answer changes a_ and the column is rebuilt.
        interruptor->setChecked(!nuevo);
        _cambiarChats(todos ? std::optional<bool>(nuevo) : std::nullopt,
                      directos ? std::optional<bool>(nuevo) : std::nullopt);
    });
    h->addWidget(interruptor);
    return fila;
}

// Adds the chat rows from the general to the particular and stops at the first level that does not
// apply: the summary row, then the switch for all chats, then the one for direct chats with its
// note. The growing indents, 26 and then 42, show that each switch depends on the one above.
void DetalleDeAgente::agregarChats(QVBoxLayout* col) {
    QWidget* padre = cuerpo_->parentWidget();
    QPushButton* elegir = nullptr;
    // Picking chats one by one has no meaning while all of them are granted, so the button is left
    // out then. For a grant that is not active yet it is shown, but disabled and in the secondary
    // colour.
    if (a_.desconectable() && !a_.chatsTodos) {
        elegir =
            agentes::boton(QStringLiteral("Elegir"), QStringLiteral("elegir-chats"), QStringLiteral("texto"), padre);
        elegir->setEnabled(a_.activo());
        if (!a_.activo())
            elegir->setStyleSheet(QStringLiteral("QPushButton { color: %1; }")
                                      .arg(agentes::colorDe(agentes::Tinta::secundario, this).name()));
        connect(elegir, &QPushButton::clicked, this, [this] { _elegirChats(); });
    }
    // The row counts as granted with all chats or with at least one chosen: chatsTodos false and
    // chats 0 gives the block icon, while chats 3 gives the check.
    col->addWidget(
        filaDeCapacidad(a_.chatsTodos || a_.chats > 0, textoChats(a_), QStringLiteral("permiso-chats"), elegir));
    if (a_.pendiente()) {
        auto* nota = agentes::texto(QStringLiteral("Elegir chats: disponible cuando el asistente se conecte."), 12,
                                    padre, 400, agentes::Tinta::secundario);
        nota->setObjectName(QStringLiteral("chats-pendiente"));
        nota->setContentsMargins(30, 0, 0, 0);
        col->addWidget(nota);
    }
    if (!a_.activo() || !a_.chatsTodosDisponible) return;
    col->addWidget(filaDeInterruptor(QStringLiteral("Todos mis chats (también los nuevos)"),
                                     QStringLiteral("switch-todos"), a_.chatsTodos, 26, true, std::nullopt));
    // The switch for direct chats only refines "all my chats", so it appears once that one is on.
    if (!a_.chatsTodos) return;
    col->addWidget(filaDeInterruptor(QStringLiteral("Incluir chats de a dos"), QStringLiteral("switch-directos"),
                                     a_.chatsDirectos, 42, std::nullopt, true));
    auto* nota = agentes::texto(QStringLiteral("Quedan afuera los grupos que no permiten asistentes. Para sacarlo de "
                                               "un chat, hacelo desde la info del grupo."),
                                12, padre, 400, agentes::Tinta::secundario);
    nota->setObjectName(QStringLiteral("explicacion-todos"));
    nota->setContentsMargins(42, 0, 0, 0);
    col->addWidget(nota);
}

void DetalleDeAgente::agregarFechas(QVBoxLayout* col) {
    QWidget* padre = cuerpo_->parentWidget();
    const RelojLocal reloj = agentes::relojLocal(reloj_);
    auto* rejilla = new QGridLayout;
    rejilla->setHorizontalSpacing(0);
    rejilla->setVerticalSpacing(6);
    rejilla->setColumnMinimumWidth(0, 110);
    rejilla->setColumnStretch(1, 1);
    int fila = 0;
    // Each call adds one row to the grid and moves fila on, so the order of the calls is the order
    // on screen. The first three rows are always present; the one for the disconnection is added
    // just when the grant has that date.
    auto linea = [&](const QString& rotulo, const QString& valor, const QString& clave) {
        auto* r = agentes::texto(rotulo, 13, padre, 400, agentes::Tinta::secundario);
        r->setFixedWidth(110);
        rejilla->addWidget(r, fila, 0, Qt::AlignTop);
        auto* v = agentes::texto(valor, 13, padre);
        v->setObjectName(clave);
        rejilla->addWidget(v, fila, 1);
        ++fila;
    };
    linea(QStringLiteral("Creado"), momentoLabel(a_.creadoEn, QString(), reloj), QStringLiteral("fecha-creado"));
    linea(QStringLiteral("Conectado"), momentoLabel(a_.canjeadoEn, QStringLiteral("Todavía no usó el código"), reloj),
          QStringLiteral("fecha-conectado"));
    linea(QStringLiteral("Último uso"), momentoLabel(a_.ultimoUso, QStringLiteral("Nunca"), reloj),
          QStringLiteral("fecha-ultimo-uso"));
    if (a_.revocadoEn)
        linea(QStringLiteral("Desconectado"), momentoLabel(a_.revocadoEn, QString(), reloj),
              QStringLiteral("fecha-desconectado"));
    col->addLayout(rejilla);
}

// Giving the write permission asks for confirmation first; taking it away goes straight to the
// request. A call made while another change is under way is dropped.
QCoro::Task<void> DetalleDeAgente::_cambiarEscritura(bool valor) {
    if (ocupado_) co_return;
    QPointer<DetalleDeAgente> vivo(this);
    if (valor) {
        OpcionesDeConfirmacion o;
        o.claveConfirmar = QStringLiteral("confirmar-permitir");
        auto pregunta = confirmarAdaptativo(
            this, QStringLiteral("Permitir"),
            QStringLiteral(
                "Va a poder crear, mover y cerrar tareas en tus grupos, y escribir en los chats que le elijas, "
                "firmando con tu nombre y el suyo. Nunca borra tareas. Se lo podés sacar cuando quieras."),
            QStringLiteral("¿Permitir que «") + a_.etiqueta + QStringLiteral("» modifique tareas?"), o);
        const bool si = co_await pregunta;
        // The widget may have been destroyed while the question was open, so vivo is checked here
        // and again after the request, each time before a member is touched.
        if (!si || !vivo) co_return;
    }
    // The local copy keeps the repository alive until the request ends, even if this widget, and
    // its own pointer with it, goes away first.
    auto repositorio = repositorio_;
    ocupado_ = true;
    reconstruir();
    auto pedido = agentes::intentar(repositorio->cambiarPermiso(a_.id, valor));
    agentes::Intento<AccesoDelegado> r = co_await pedido;
    if (!vivo) co_return;
    // The flag is lowered before either rebuild below, because reconstruir() reads it to decide
    // whether the controls are enabled.
    ocupado_ = false;
    // On failure a_ has not been touched, so the rebuild shows the former permission with the
    // controls enabled again.
    if (r.error) {
        reconstruir();
        agentes::avisar(this, QStringLiteral("No se pudo cambiar el permiso: ") + agentes::mensajeDe(r.error));
        co_return;
    }
    a_ = std::move(*r.valor);
    reconstruir();
    agentes::avisar(
        this, valor ? QStringLiteral("Ahora puede modificar tareas") : QStringLiteral("Ahora solo lee tu tablero"));
}

// Sends the two settings as they come; a switch fills one and leaves the other empty. The server's
// answer replaces the whole grant, so the summary row and the dependent switch are rebuilt from
// the same data.
QCoro::Task<void> DetalleDeAgente::_cambiarChats(std::optional<bool> todos, std::optional<bool> directos) {
    if (ocupado_) co_return;
    QPointer<DetalleDeAgente> vivo(this);
    auto repositorio = repositorio_;
    ocupado_ = true;
    reconstruir();
    auto pedido = agentes::intentar(repositorio->cambiarChats(a_.id, todos, directos));
    agentes::Intento<AccesoDelegado> r = co_await pedido;
    if (!vivo) co_return;
    ocupado_ = false;
    if (r.error) {
        reconstruir();
        agentes::avisar(this, QStringLiteral("No se pudo guardar: ") + agentes::mensajeDe(r.error));
        co_return;
    }
    a_ = std::move(*r.valor);
    reconstruir();
    agentes::avisar(this, avisoDeCambioDeChats(todos, directos));
}

QCoro::Task<void> DetalleDeAgente::_elegirChats() {
    QPointer<DetalleDeAgente> vivo(this);
    auto pagina = ElegirChatsPage::abrir(this, a_, repositorio_, reloj_);
    const std::optional<int64_t> guardados = co_await pagina;
    // An empty result means that the page closed without saving. Zero is a real answer: the user
    // saved with no chat chosen.
    if (!guardados || !vivo) co_return;
    // The page has already saved the choice, so no request is made here and only the count in the
    // local grant is patched. With 5 saved the row shows the check; with 0 it goes back to the
    // block icon.
    AccesoDelegado::Cambios cambios;
    cambios.chats = *guardados;
    cambios.chatsDisponible = true;
    a_ = a_.copyWith(cambios);
    reconstruir();
    agentes::avisar(this, avisoDeChatsElegidos(*guardados));
}

// Renewing the link ends the previous one, so it asks first and the request goes out only after a
// yes.
QCoro::Task<void> DetalleDeAgente::_rotarLink() {
    if (ocupado_) co_return;
    QPointer<DetalleDeAgente> vivo(this);
    OpcionesDeConfirmacion o;
    o.claveConfirmar = QStringLiteral("confirmar-rotar-link");
    auto pregunta = confirmarAdaptativo(this, QStringLiteral("Hacer link nuevo"),
                                        QStringLiteral("El link anterior deja de funcionar. Vas a tener que pegar el "
                                                       "nuevo en tu asistente."),
                                        QStringLiteral("¿Hacer un link nuevo?"), o);
    const bool si = co_await pregunta;
    if (!si || !vivo) co_return;
    auto repositorio = repositorio_;
    ocupado_ = true;
    reconstruir();
    auto pedido = agentes::intentar(repositorio->rotarLink(a_.id));
    agentes::Intento<LinkDeAgente> r = co_await pedido;
    if (!vivo) co_return;
    ocupado_ = false;
    if (r.error) {
        reconstruir();
        agentes::avisar(this, QStringLiteral("No se pudo hacer el link nuevo: ") + agentes::mensajeDe(r.error));
        co_return;
    }
    agentes::copiarAlPortapapeles(r.valor->link);
    // The answer brings the grant along with the link. Both are stored before the rebuild, which
    // then finds linkNuevo_ set and shows the card instead of the button.
    a_ = r.valor->acceso;
    linkNuevo_ = r.valor->link;
    reconstruir();
    agentes::avisar(this, QStringLiteral("Link nuevo copiado"));
}

}  // namespace tolvan

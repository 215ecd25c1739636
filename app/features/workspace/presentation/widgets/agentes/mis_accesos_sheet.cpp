/*
 * Shows the user's own external links to chats, together with the claims still waiting to be
 * redeemed, and lets them cancel, re-mint, move or revoke each one. A load sets cargando_, fallo_
 * and datos_, and reconstruir() draws the whole body from those three, so the fields must be set
 * before it runs. Rows and their menu start coroutines that work on copies of the entry, because a
 * reload replaces both the data and the rows. Each request method holds a QPointer to the sheet
 * and checks it after a wait before touching the sheet again. Cancelling, moving and revoking
 * reload whether the request succeeded or failed, while re-minting reloads only after its
 * credential dialog has closed.
 */
#include "features/workspace/presentation/widgets/agentes/mis_accesos_sheet.h"

#include "core/ui/deferred/indicador_de_carga.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/menus/menu_adaptativo.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/viewmodels/fuente_de_agentes.h"
#include "features/workspace/presentation/widgets/agentes/piezas_de_agentes.h"
#include "features/workspace/presentation/widgets/agentes_del_grupo/reglas_de_agentes.h"
#include "features/workspace/presentation/widgets/info/piezas_de_info.h"
#include "core/ui/menus/menu_con_peligro.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tolvan {
namespace {

// "¿A qué chat?": the chat list's chats by name; the chosen one's id, or nothing.
QCoro::Task<std::optional<QString>> elegirChat(QWidget* contexto, std::vector<ChatDeLaLista> chats) {
    CapaModal::Opciones o;
    o.ancho = 368;
    o.clave = QStringLiteral("dialogo-a-que-chat");
    // The builder takes the chats by reference. They are a by-value parameter of the coroutine, so
    // they live in its frame until it finishes, including while it waits for the answer.
    CapaModal* capa = CapaModal::abrir(contexto, o, [&chats](QWidget* tarjeta) -> QWidget* {
        auto* w = new QWidget(tarjeta);
        auto* col = new QVBoxLayout(w);
        col->setContentsMargins(24, 20, 24, 12);
        col->setSpacing(10);
        col->addWidget(agentes::texto(QStringLiteral("¿A qué chat?"), 18, w, 800));
        // Created without a parent because QScrollArea::setWidget takes ownership of it below.
        auto* lista = new QWidget;
        auto* filas = new QVBoxLayout(lista);
        filas->setContentsMargins(0, 0, 0, 0);
        filas->setSpacing(0);
        for (const auto& chat : chats) {
            auto* b =
                agentes::boton(chat.nombre, QStringLiteral("elegir-chat-") + chat.id, QStringLiteral("texto"), lista);
            b->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 10px 12px; font-weight: 400; }"));
            // The id is copied into the handler, since the loop's reference is gone by the time
            // the user clicks. Closing the layer with that id is what carries the choice to the
            // coroutine waiting on resultado().
            QObject::connect(b, &QPushButton::clicked, w, [w, id = chat.id] {
                if (CapaModal* c = CapaModal::de(w)) c->cerrar(id);
            });
            filas->addWidget(b);
        }
        // The scroll area stretches its widget to fill the viewport; the stretch takes up the
        // spare height, so a list of two or three chats stays packed at the top.
        filas->addStretch(1);
        auto* scroll = new QScrollArea(w);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(lista);
        // Must come after setWidget, which turns the widget's background filling on; set earlier,
        // it would be undone.
        lista->setAutoFillBackground(false);
        // The width follows from the layer: 368 less the 24 margin on each side leaves 320.
        scroll->setFixedSize(320, 380);
        scroll->viewport()->setAutoFillBackground(false);
        col->addWidget(scroll);
        auto* cancelar = agentes::boton(QStringLiteral("Cancelar"), QStringLiteral("a-que-chat-cancelar"),
                                        QStringLiteral("texto"), w);
        // Closes without a value, so the waiting coroutine gets an invalid QVariant and returns
        // nothing, which the caller reads as "no chat chosen".
        QObject::connect(cancelar, &QPushButton::clicked, w, [w] {
            if (CapaModal* c = CapaModal::de(w)) c->cerrar();
        });
        col->addWidget(cancelar, 0, Qt::AlignRight);
        return w;
    });
    if (!capa) co_return std::nullopt;
    auto espera = capa->resultado();
    const QVariant valor = co_await espera;
    // Validity is tested before the conversion because an invalid QVariant would become an empty
    // string, and the caller would take that for a chosen id.
    if (!valor.isValid()) co_return std::nullopt;
    co_return valor.toString();
}

}  // namespace

// Shows a freshly minted credential and finishes once the dialog is closed. The caller learns
// nothing about whether it was copied; the notice for that is given here, after the dialog has
// gone.
QCoro::Task<void> _mostrarCredencial(QWidget* contexto, QString credencial) {
    CapaModal::Opciones o;
    o.ancho = 420;
    o.clave = QStringLiteral("dialogo-credencial");
    // The context widget may be destroyed while the dialog is open; the QPointer then turns null
    // instead of leaving a dangling pointer for the notice at the end.
    QPointer<QWidget> vista(contexto);
    // Shared between the copy button's handler and this coroutine: the handler sets it, and the
    // code after the wait reads it.
    auto copiada = std::make_shared<bool>(false);
    CapaModal* capa = CapaModal::abrir(contexto, o, [&](QWidget* tarjeta) -> QWidget* {
        auto* w = new QWidget(tarjeta);
        auto* col = new QVBoxLayout(w);
        col->setContentsMargins(24, 20, 24, 14);
        col->setSpacing(12);
        col->addWidget(agentes::texto(QStringLiteral("Credencial nueva"), 18, w, 800));
        col->addWidget(agentes::texto(QStringLiteral("Copiala ahora: no se puede volver a ver. La anterior ya dejó de "
                                                     "servir."),
                                      14, w, 400, agentes::Tinta::secundario));
        col->addWidget(new CajaMonoespaciada(credencial, QStringLiteral("credencial-nueva"), w));
        auto* botones = new QHBoxLayout;
        botones->addStretch(1);
        auto* copiar = agentes::botonConIcono(QStringLiteral("Copiar"), QStringLiteral("copiar-credencial"),
                                              QStringLiteral("texto"), NombreDeIcono("content_copy"),
                                              agentes::colorDe(agentes::Tinta::acento, tarjeta), w);
        auto* listo =
            agentes::boton(QStringLiteral("Listo"), QStringLiteral("credencial-listo"), QStringLiteral("relleno"), w);
        // The flag is set before the layer closes, because closing is what lets the waiting
        // coroutine go on and read it. The credential is captured by value, so the handler does
        // not depend on the coroutine's parameter.
        QObject::connect(copiar, &QPushButton::clicked, w, [w, credencial, copiada] {
            agentes::copiarAlPortapapeles(credencial);
            *copiada = true;
            if (CapaModal* c = CapaModal::de(w)) c->cerrar();
        });
        QObject::connect(listo, &QPushButton::clicked, w, [w] {
            if (CapaModal* c = CapaModal::de(w)) c->cerrar();
        });
        botones->addWidget(copiar);
        botones->addWidget(listo);
        col->addLayout(botones);
        return w;
    });
    if (!capa) co_return;
    // Only its buttons close it: the credential cannot be seen again.
    capa->setBloqueada(true);
    auto espera = capa->resultado();
    co_await espera;
    if (*copiada) agentes::avisar(vista, QStringLiteral("Credencial copiada"));
}

MisAccesosSheet::MisAccesosSheet(std::shared_ptr<FuenteDeAgentes> fuente, QWidget* parent)
    : QWidget(parent), fuente_(std::move(fuente)) {
    setObjectName(QStringLiteral("mis-accesos"));
    // It opens at 75 % of the window; its content scrolls inside.
    agentes::alturaSegunVentana(this, 0.75, 0.75);
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(20, 0, 20, 0);
    columna->setSpacing(6);
    auto* cabecera = new CabeceraDeHoja(QStringLiteral("Bots en un chat"), QStringLiteral("actualizar-accesos"), this);
    connect(cabecera, &CabeceraDeHoja::actualizar, this, [this] { _cargar(); });
    columna->addWidget(cabecera);
    columna->addWidget(
        agentes::texto(QStringLiteral("Los enlaces son tuyos: los ves y los revocás vos, sin depender de "
                                      "quién administre el chat."),
                       13, this, 400, agentes::Tinta::secundario));
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    contenido_ = new QWidget(scroll);
    contenido_->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    cuerpo_ = new QVBoxLayout(contenido_);
    cuerpo_->setContentsMargins(0, 6, 12, 20);
    cuerpo_->setSpacing(8);
    scroll->setWidget(contenido_);
    // Repeated on purpose after setWidget, which switches background filling back on for the
    // widget it receives.
    contenido_->setAutoFillBackground(false);
    columna->addWidget(scroll, 1);
    reconstruir();
    // The task is dropped, yet the load goes on: a QCoro task starts at the call and does not need
    // its handle to finish. It runs up to its first suspension here, so the loading indicator is
    // already in place when the constructor returns.
    _cargar();
}

// Opens the sheet in a full-height layer and finishes when that layer closes. If the layer cannot
// be opened it returns at once, with no sign to the caller.
QCoro::Task<void> MisAccesosSheet::mostrar(QWidget* contexto, std::shared_ptr<FuenteDeAgentes> fuente) {
    CapaModal::Opciones o;
    o.forma = CapaModal::Forma::hoja;
    o.altoCompleto = true;
    o.asa = true;
    o.radioDeHoja = 16;
    o.clave = QStringLiteral("hoja-mis-accesos");
    CapaModal* capa = CapaModal::abrir(
        contexto, o, [&](QWidget* tarjeta) -> QWidget* { return new MisAccesosSheet(fuente, tarjeta); });
    if (!capa) co_return;
    auto espera = capa->resultado();
    co_await espera;
}

// Rebuilds the body from the current state; it asks the server for nothing. The order of the
// checks matters: loading comes before failure, and failure before data, so old entries are not
// drawn while a reload is running.
void MisAccesosSheet::reconstruir() {
    agentes::vaciar(cuerpo_);
    if (cargando_) {
        cuerpo_->addWidget(new IndicadorDeCarga(contenido_), 0, Qt::AlignHCenter);
        cuerpo_->addStretch(1);
        return;
    }
    if (fallo_) {
        auto* caja = new QWidget(contenido_);
        caja->setObjectName(QStringLiteral("accesos-fallo"));
        auto* col = new QVBoxLayout(caja);
        col->setSpacing(6);
        col->addWidget(
            agentes::icono(NombreDeIcono("cloud_off"), agentes::colorDe(agentes::Tinta::secundario, this), 32, caja), 0,
            Qt::AlignHCenter);
        auto* t = agentes::texto(QStringLiteral("No pude traer tus accesos."), 14, caja, 600);
        t->setAlignment(Qt::AlignCenter);
        col->addWidget(t);
        auto* s = agentes::texto(QStringLiteral("Puede ser la conexión, o un server que todavía no tiene esta función. "
                                                "Tus enlaces siguen donde estaban."),
                                 13, caja, 400, agentes::Tinta::secundario);
        s->setAlignment(Qt::AlignCenter);
        col->addWidget(s);
        auto* reintentar = agentes::botonConIcono(QStringLiteral("Reintentar"), QStringLiteral("reintentar-accesos"),
                                                  QStringLiteral("texto"), NombreDeIcono("refresh"),
                                                  agentes::colorDe(agentes::Tinta::acento, this), caja);
        connect(reintentar, &QPushButton::clicked, this, [this] { _cargar(); });
        col->addWidget(reintentar, 0, Qt::AlignHCenter);
        cuerpo_->addWidget(caja);
        cuerpo_->addStretch(1);
        return;
    }
    // Stands in when datos_ holds nothing, so the code below needs no further checks. Both arms of
    // the conditional are lvalues, so the reference binds without copying the lists, and vacio
    // lives until the end of the function.
    const MisEnlaces vacio;
    const MisEnlaces& d = datos_ ? *datos_ : vacio;
    if (d.pendientes.empty() && d.links.empty()) {
        auto* t = agentes::texto(QStringLiteral("Todavía no acuñaste ningún acceso externo."), 14, contenido_, 400,
                                 agentes::Tinta::secundario);
        t->setObjectName(QStringLiteral("accesos-vacio"));
        t->setAlignment(Qt::AlignCenter);
        cuerpo_->addWidget(t);
        cuerpo_->addStretch(1);
        return;
    }
    // A section appears only when it has entries. With two pending claims and no links, the body
    // gets one title, two rows, the gap of 10 and the final stretch, and no "Enlaces" title.
    if (!d.pendientes.empty()) {
        auto* titulo = agentes::tituloDeSeccion(QStringLiteral("Esperando que los canjeen"), contenido_);
        titulo->setObjectName(QStringLiteral("titulo-pendientes"));
        cuerpo_->addWidget(titulo);
        for (const auto& r : d.pendientes) cuerpo_->addWidget(filaDePendiente(r, contenido_));
        cuerpo_->addSpacing(10);
    }
    if (!d.links.empty()) {
        auto* titulo = agentes::tituloDeSeccion(QStringLiteral("Enlaces"), contenido_);
        titulo->setObjectName(QStringLiteral("titulo-enlaces"));
        cuerpo_->addWidget(titulo);
        for (const auto& e : d.links) cuerpo_->addWidget(filaDeEnlace(e, contenido_));
    }
    cuerpo_->addStretch(1);
}

QWidget* MisAccesosSheet::filaDePendiente(const ReclamoPendiente& r, QWidget* padre) {
    auto* fila = new TarjetaConBorde(padre, 12);
    fila->setMinimumHeight(56);
    fila->setObjectName(QStringLiteral("pendiente-") + r.token);
    auto* h = new QHBoxLayout(fila);
    h->setContentsMargins(14, 8, 6, 8);
    h->setSpacing(12);
    h->addWidget(
        agentes::icono(NombreDeIcono("hourglass_empty"), agentes::colorDe(agentes::Tinta::secundario, this), 22, fila));
    auto* textos = new QVBoxLayout;
    textos->setSpacing(1);
    textos->addWidget(new TextoRecortado(r.label, 14, 600, fila));
    auto* linea = agentes::texto(lineaDePendiente(r), 12, fila, 400, agentes::Tinta::secundario);
    linea->setObjectName(QStringLiteral("linea-pendiente-") + r.token);
    textos->addWidget(linea);
    h->addLayout(textos, 1);
    auto* cancelar = agentes::boton(QStringLiteral("Cancelar"), QStringLiteral("cancelar-pendiente-") + r.token,
                                    QStringLiteral("texto"), fila);
    // The claim is captured by value: the reference passed in points into datos_, which the next
    // load replaces.
    connect(cancelar, &QPushButton::clicked, this, [this, r] { _cancelar(r); });
    h->addWidget(cancelar);
    return fila;
}

QWidget* MisAccesosSheet::filaDeEnlace(const EnlaceDeAcceso& e, QWidget* padre) {
    // A link may come without an id. Its row is still drawn, with object names that end in the
    // bare prefix, but re-minting, moving and revoking all return at once for it.
    const QString id = e.id.value_or(QString());
    const TolvanColors c = TolvanColorsX::colors(this);
    auto* fila = new TarjetaConBorde(padre, 12);
    fila->setMinimumHeight(56);
    fila->setObjectName(QStringLiteral("enlace-") + id);
    auto* h = new QHBoxLayout(fila);
    h->setContentsMargins(14, 8, 4, 8);
    h->setSpacing(12);
    // Being inactive wins over being online: a link with activo() false gets the secondary colour
    // even if online is true. Only active links are told apart, green when online and accent when
    // not. The icon depends on huerfano alone, independently of this colour.
    const QColor tinta = !e.activo() ? c.textoSecundario
                         : e.online  ? c.legible(c.verde, c.superficieAlta, 3)
                                     : c.legible(c.acento, c.superficieAlta, 3);
    h->addWidget(agentes::icono(e.huerfano ? NombreDeIcono("link_off") : NombreDeIcono("link"), tinta, 22, fila));
    auto* textos = new QVBoxLayout;
    textos->setSpacing(1);
    auto* titulo = agentes::texto(e.label.value_or(QString()), 14, fila, 600,
                                  e.activo() ? agentes::Tinta::texto : agentes::Tinta::secundario);
    textos->addWidget(titulo);
    auto* sub = agentes::texto(subtituloDeEnlace(e), 12, fila, 400, agentes::Tinta::secundario);
    sub->setObjectName(QStringLiteral("linea-enlace-") + id);
    textos->addWidget(sub);
    h->addLayout(textos, 1);
    auto* menu = agentes::botonDeIcono(NombreDeIcono("more_vert"), QStringLiteral("opciones-enlace-") + id,
                                       QStringLiteral("Opciones de ") + e.label.value_or(QString()), fila,
                                       agentes::colorDe(agentes::Tinta::secundario, this));
    // The link is copied because it must outlast datos_. The button pointer is used only during
    // the click, when the button that sent it still exists.
    connect(menu, &QToolButton::clicked, this, [this, e, menu] { abrirMenu(e, menu); });
    h->addWidget(menu);
    return fila;
}

// Offers the options opcionesDeEnlace gives for this link and starts the matching request.
void MisAccesosSheet::abrirMenu(const EnlaceDeAcceso& e, QWidget* ancla) {
    // Shown without waiting: a reload while it is open may replace the button.
    auto* menu = new MenuConPeligro(this);
    menu->setObjectName(QStringLiteral("menu-enlace-") + e.id.value_or(QString()));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const auto& o : opcionesDeEnlace(e))
        menu->agregar(o.rotulo, QStringLiteral("enlace-") + o.valor, o.valor, o.peligro);
    // The link is captured by value, since this function has returned by the time an option is
    // picked. Each action carries its option's value as data; a value other than these three does
    // nothing, so a new option needs its own branch here.
    connect(menu, &QMenu::triggered, this, [this, e](QAction* elegida) {
        const QString valor = elegida->data().toString();
        if (valor == QLatin1String("rotar")) _rotar(e);
        if (valor == QLatin1String("mover")) _mover(e);
        if (valor == QLatin1String("revocar")) _revocar(e);
    });
    // The anchor is turned into a rectangle in global coordinates right away, so the button is not
    // needed after this call.
    menu->abrirDentroDeLaVentana(QRect(ancla->mapToGlobal(QPoint(0, 0)), ancla->size()));
}

// ---- Requests ----

QCoro::Task<void> MisAccesosSheet::_cargar() {
    // The sheet can be destroyed during the wait. The QPointer reveals that afterwards, and the
    // local copy of the shared pointer keeps the source alive for the request even if the sheet
    // and its fuente_ are gone.
    QPointer<MisAccesosSheet> vivo(this);
    auto fuente = fuente_;
    cargando_ = true;
    fallo_ = false;
    reconstruir();
    auto carga = fuente->cargarMisEnlaces();
    std::optional<MisEnlaces> datos = co_await carga;
    if (!vivo) co_return;
    // No value means the load failed; an empty list is a success and leads to the "no accesses
    // yet" text. A failed reload also drops the earlier data, as datos_ takes the empty optional.
    fallo_ = !datos.has_value();
    datos_ = std::move(datos);
    // Cleared before the rebuild, which would otherwise draw the loading indicator again.
    cargando_ = false;
    reconstruir();
}

// Takes the claim by value, so it stays in the coroutine's frame across the waits.
QCoro::Task<void> MisAccesosSheet::_cancelar(ReclamoPendiente reclamo) {
    QPointer<MisAccesosSheet> vivo(this);
    auto fuente = fuente_;
    auto pedido = fuente->cancelarAcceso(reclamo.token);
    const std::optional<QString> fallo = co_await pedido;
    if (!vivo) co_return;
    // Here the optional carries the error text, so no value means success, the opposite of _cargar
    // and _rotar. The list is reloaded in both cases, to show what the server now holds.
    agentes::avisar(this,
                    fallo ? QString(QStringLiteral("No se pudo: ") + *fallo) : QStringLiteral("Acceso cancelado"));
    auto recarga = _cargar();
    co_await recarga;
}

QCoro::Task<void> MisAccesosSheet::_rotar(EnlaceDeAcceso enlace) {
    if (!enlace.id) co_return;
    QPointer<MisAccesosSheet> vivo(this);
    auto fuente = fuente_;
    auto pedido = fuente->rotarEnlace(*enlace.id);
    const std::optional<QString> credencial = co_await pedido;
    if (!vivo) co_return;
    // No value means failure here. The method stops without a reload, leaving the list as it was.
    if (!credencial) {
        agentes::avisar(this, QStringLiteral("No se pudo re-acuñar"));
        co_return;
    }
    // The dialog is awaited before the reload, so the list is refreshed only once the user has
    // dealt with the credential. The sheet may go away meanwhile, hence the second check.
    auto dialogo = _mostrarCredencial(this, *credencial);
    co_await dialogo;
    if (!vivo) co_return;
    auto recarga = _cargar();
    co_await recarga;
}

QCoro::Task<void> MisAccesosSheet::_mover(EnlaceDeAcceso enlace) {
    if (!enlace.id) co_return;
    QPointer<MisAccesosSheet> vivo(this);
    auto fuente = fuente_;
    auto eleccion = elegirChat(this, fuente->chats());
    const std::optional<QString> chatId = co_await eleccion;
    // Covers both ways of having nothing to do: the user picked no chat, or the sheet was
    // destroyed while the picker was open.
    if (!chatId || !vivo) co_return;
    auto pedido = fuente->reasignarEnlace(*enlace.id, *chatId);
    const std::optional<QString> fallo = co_await pedido;
    if (!vivo) co_return;
    agentes::avisar(this, fallo ? QString(QStringLiteral("No se pudo: ") + *fallo)
                                : QStringLiteral("Enlace reapuntado. El extremo se reconecta al chat nuevo."));
    auto recarga = _cargar();
    co_await recarga;
}

// Asks for confirmation before sending anything; a refusal leaves the link and the list untouched.
QCoro::Task<void> MisAccesosSheet::_revocar(EnlaceDeAcceso enlace) {
    if (!enlace.id) co_return;
    QPointer<MisAccesosSheet> vivo(this);
    OpcionesDeConfirmacion o;
    o.destructiva = true;
    o.claveConfirmar = QStringLiteral("confirmar-revocar-enlace");
    auto pregunta = confirmarAdaptativo(
        this, QStringLiteral("Revocar"),
        QStringLiteral(
            "El extremo se desconecta ahora y su credencial deja de servir. No se puede deshacer: para volver "
            "a usarlo hay que re-acuñar."),
        QStringLiteral("¿Revocar «") + enlace.label.value_or(QString()) + QStringLiteral("»?"), o);
    const bool si = co_await pregunta;
    if (!si || !vivo) co_return;
    // Read only after the check above, because fuente_ is a member and the sheet may have been
    // destroyed while the question was open.
    auto fuente = fuente_;
    auto pedido = fuente->revocarEnlace(*enlace.id);
    const std::optional<QString> fallo = co_await pedido;
    if (!vivo) co_return;
    agentes::avisar(this, fallo ? QString(QStringLiteral("No se pudo: ") + *fallo) : QStringLiteral("Enlace revocado"));
    auto recarga = _cargar();
    co_await recarga;
}

}  // namespace tolvan

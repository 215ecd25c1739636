/*
 * Shows a modal sheet with two sections, assistants and bots, that load and fail separately. The
 * constructor lays out the fixed widgets once, draws both lists in their waiting state and starts
 * three coroutines. A load stores its outcome in an optional list plus a failure flag, and a
 * rebuild method then redraws that section from those two members alone. The buttons open a
 * further sheet or dialog, wait for it and reload the list it may have changed. The sheet can be
 * destroyed while a coroutine is suspended, so the member coroutines test a QPointer after a wait
 * before they touch the sheet again.
 */
#include "features/workspace/presentation/widgets/agentes/agentes_sheet.h"

#include "core/ui/deferred/indicador_de_carga.h"
#include "core/ui/etiquetas/etiquetas_de_tiempo.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/menus/menu_adaptativo.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/viewmodels/fuente_de_agentes.h"
#include "features/workspace/presentation/widgets/agentes/aprobar_conexion_dialog.h"
#include "features/workspace/presentation/widgets/agentes/conectar_agente_sheet.h"
#include "core/ui/vistas/punto_de_color.h"
#include "features/workspace/presentation/widgets/agentes/detalle_de_agente.h"
#include "features/workspace/presentation/widgets/agentes/mis_accesos_sheet.h"
#include "features/workspace/presentation/widgets/agentes/piezas_de_agentes.h"
#include "features/workspace/presentation/widgets/agentes/pregunta_chats.h"
#include "features/workspace/presentation/widgets/agentes_del_grupo/reglas_de_agentes.h"
#include "features/workspace/presentation/widgets/info/piezas_de_info.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvan {
namespace {

// A card of the raised surface that opens something when tapped.
class TarjetaTocable : public QAbstractButton {
public:
    explicit TarjetaTocable(QWidget* padre) : QAbstractButton(padre) {
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the card when the pointer enters or leaves; paintEvent reads
        // underMouse() and would otherwise keep a stale background.
        setAttribute(Qt::WA_Hover);
        // Declares that the height depends on the width, in step with the two overrides below:
        // chips that wrap onto a second row make the card taller.
        QSizePolicy politica(QSizePolicy::Preferred, QSizePolicy::Preferred);
        politica.setHeightForWidth(true);
        setSizePolicy(politica);
    }
    // The size comes from the layout that tarjetaDe installs; 200 by 64 stands in until there is
    // one.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(200, 64); }
    bool hasHeightForWidth() const override { return layout() && layout()->hasHeightForWidth(); }
    // With no layout, -1 is Qt's answer for a height that does not depend on the width.
    int heightForWidth(int w) const override { return layout() ? layout()->totalHeightForWidth(w) : -1; }

protected:
    void paintEvent(QPaintEvent*) override {
        const TolvanColors c = TolvanColorsX::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(underMouse() ? c.superficieMasAlta : c.superficieAlta);
        p.setPen(QPen(hasFocus() ? c.acento : c.divisor, hasFocus() ? 2 : 1));
        // The 1 px inset leaves room for half of the 2 px focus pen, which is centred on the path.
        // On a card 100 px wide the left edge runs along x = 1 and the pen covers 0 to 2, so
        // nothing is clipped.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 14, 14);
    }
};

// The bot's square: its initial on the palette's blue at 18 %.
class CuadroDeBot : public QWidget {
public:
    CuadroDeBot(QString inicial, QWidget* padre) : QWidget(padre), inicial_(std::move(inicial)) {
        setFixedSize(36, 36);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const TolvanColors c = TolvanColorsX::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The transparency goes on a copy, because the letter drawn below starts again from the
        // opaque blue.
        QColor tinte = c.azul;
        tinte.setAlphaF(0.18f);
        p.setPen(Qt::NoPen);
        p.setBrush(tinte);
        p.drawRoundedRect(QRectF(rect()), 10, 10);
        QFont f = font();
        f.setPixelSize(16);
        f.setWeight(QFont::ExtraBold);
        p.setFont(f);
        p.setPen(c.legible(c.azul, c.superficie, 3));
        p.drawText(rect(), Qt::AlignCenter, inicial_);
    }

private:
    QString inicial_;
};

// Builds a section's heading row: icon, title, count and a stretch that keeps them to the left.
// The count label is handed back through `cuenta`, a reference to the caller's member pointer, so
// that the rebuild methods can change its text later. It starts blank, and the caller must add the
// returned row to a layout.
QHBoxLayout* cabeceraDeSeccion(NombreDeIcono icono, const QColor& color, const QString& titulo, QLabel*& cuenta,
                               const QString& claveCuenta, QWidget* padre) {
    auto* fila = new QHBoxLayout;
    fila->setSpacing(8);
    fila->addWidget(agentes::icono(icono, color, 22, padre));
    auto* t = agentes::texto(titulo, 16, padre, 800);
    t->setWordWrap(false);
    fila->addWidget(t);
    cuenta = agentes::texto(QString(), 13, padre, 700, agentes::Tinta::secundario);
    cuenta->setObjectName(claveCuenta);
    cuenta->setWordWrap(false);
    fila->addWidget(cuenta);
    fila->addStretch(1);
    return fila;
}

// The line that takes the place of a list that is empty or failed to load; `clave` becomes its
// object name and tells the two states apart.
QLabel* estadoDeSeccion(const QString& texto, const QString& clave, QWidget* padre) {
    auto* l = agentes::texto(texto, 13, padre, 400, agentes::Tinta::secundario);
    l->setObjectName(clave);
    return l;
}

}  // namespace

// Needs a non-null source and repository, since the loads dereference both without a test; mostrar
// checks this before it creates the sheet. The order of the body matters: construir creates the
// labels and list layouts that the rebuild methods write to, and the loads come last because they
// end in those same methods.
AgentesSheet::AgentesSheet(std::shared_ptr<FuenteDeAgentes> fuente, std::shared_ptr<AgentesRepository> repositorio,
                           Clock& reloj, QWidget* parent)
    : QWidget(parent), fuente_(std::move(fuente)), repositorio_(std::move(repositorio)), reloj_(reloj) {
    setObjectName(QStringLiteral("agentes"));
    // As high as it needs, at most 92 % of the window; the part below the title scrolls.
    agentes::alturaSegunVentana(this, 0, 0.92);
    construir();
    // Neither list has a value yet, so these two calls put a loading indicator in both sections
    // before a request has answered.
    reconstruirAsistentes();
    reconstruirBots();
    // The two lists and the probe start together and finish in any order.
    _cargarAsistentes();
    _cargarBots();
    _verAprobacion();
}

AgentesSheet::~AgentesSheet() = default;

QCoro::Task<void> AgentesSheet::mostrar(QWidget* contexto, std::shared_ptr<FuenteDeAgentes> fuente, Clock& reloj) {
    // A missing source and a source without a repository end the same way: the toast below and no
    // sheet.
    std::shared_ptr<AgentesRepository> repositorio = fuente ? fuente->repositorioDeAgentes() : nullptr;
    if (!repositorio) {
        OpcionesDeToast o;
        o.error = true;
        // The context may have no toaster; the call then ends without a message.
        if (auto t = Toaster::maybeOf(contexto)) t->mostrar(QStringLiteral("No hay conexión con el servidor"), o);
        co_return;
    }
    CapaModal::Opciones o;
    o.forma = CapaModal::Forma::hoja;
    o.altoCompleto = true;
    o.asa = true;
    o.radioDeHoja = 20;
    o.clave = QStringLiteral("hoja-agentes");
    // The layer supplies the card, which becomes the sheet's Qt parent, so the sheet is destroyed
    // along with it.
    CapaModal* capa = CapaModal::abrir(contexto, o, [&](QWidget* tarjeta) -> QWidget* {
        return new AgentesSheet(fuente, repositorio, reloj, tarjeta);
    });
    if (!capa) co_return;
    // The layer's result is dropped; the wait serves only to hold this coroutine until the sheet
    // has closed.
    auto espera = capa->resultado();
    co_await espera;
}

// Runs once, from the constructor. The title goes straight into the outer column and the rest into
// contenido_, which scrolls. Later changes touch just the two counts, the two list layouts and the
// visibility of the code button, so their pointers are kept as members.
void AgentesSheet::construir() {
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(20, 0, 20, 0);
    columna->setSpacing(6);
    auto* titulo = agentes::texto(QStringLiteral("Agentes"), 20, this, 800);
    titulo->setObjectName(QStringLiteral("titulo-agentes"));
    columna->addWidget(titulo);
    // Created without a parent; it is handed to DesplazableAjustado at the end of this method.
    contenido_ = new QWidget;
    auto* col = new QVBoxLayout(contenido_);
    col->setContentsMargins(0, 4, 12, 20);
    col->setSpacing(10);
    const TolvanColors c = TolvanColorsX::colors(parentWidget());
    col->addLayout(cabeceraDeSeccion(
        NombreDeIcono("smart_toy"), agentes::colorDe(agentes::Tinta::acento, parentWidget()),
        QStringLiteral("Mi asistente"), cuentaDeAsistentes_, QStringLiteral("cuenta-asistentes"), contenido_));
    col->addWidget(agentes::texto(descripcionDeAsistentes(fuente_ ? fuente_->nombrePropio() : QString()), 13,
                                  contenido_, 400, agentes::Tinta::secundario));
    // A permanent slot between the description and the guide button. Rebuilds empty and refill
    // this layout but never replace it, so the cards keep their place in the column.
    asistentesLista_ = new QVBoxLayout;
    asistentesLista_->setSpacing(8);
    col->addLayout(asistentesLista_);
    auto* guia = agentes::botonDeGuia(QStringLiteral("Cómo conectar Claude, ChatGPT, Cursor…"),
                                      QStringLiteral("guia-asistentes"), contenido_);
    col->addWidget(guia, 0, Qt::AlignLeft);
    auto* conectar = agentes::boton(QStringLiteral("Conectar mi asistente"), QStringLiteral("conectar-asistente"),
                                    QStringLiteral("relleno"), contenido_);
    connect(conectar, &QPushButton::clicked, this, [this] { _conectar(); });
    col->addWidget(conectar);
    tengoUnCodigo_ = agentes::boton(QStringLiteral("Tengo un código para aprobar"), QStringLiteral("tengo-un-codigo"),
                                    QStringLiteral("contorno"), contenido_);
    connect(tengoUnCodigo_, &QPushButton::clicked, this, [this] { _aprobar(); });
    // Stays hidden until _verAprobacion hears from the server that a connection can be approved by
    // code.
    tengoUnCodigo_->hide();
    col->addWidget(tengoUnCodigo_);
    col->addSpacing(6);
    col->addWidget(agentes::divisor(contenido_));
    col->addSpacing(6);
    col->addLayout(cabeceraDeSeccion(NombreDeIcono("forum"), c.legible(c.azul, c.superficie, 3),
                                     QStringLiteral("Bots en un chat"), cuentaDeBots_, QStringLiteral("cuenta-bots"),
                                     contenido_));
    col->addWidget(
        agentes::texto(QStringLiteral("Un servicio con nombre propio (n8n, un bot de reportes) que habla en un "
                                      "solo chat. Se suma desde el chat: info del grupo → Accesos externos."),
                       13, contenido_, 400, agentes::Tinta::secundario));
    botsLista_ = new QVBoxLayout;
    botsLista_->setSpacing(4);
    col->addLayout(botsLista_);
    auto* administrar = agentes::boton(QStringLiteral("Ver y administrar bots"), QStringLiteral("administrar-bots"),
                                       QStringLiteral("contorno"), contenido_);
    connect(administrar, &QPushButton::clicked, this, [this] { _administrarBots(); });
    col->addWidget(administrar);
    // Takes up spare height at the bottom, so a short list stays at the top and its rows are not
    // spread out.
    col->addStretch(1);
    columna->addWidget(new DesplazableAjustado(contenido_, this), 1);
}

// Redraws the assistants section from asistentes_ and asistentesFallaron_, without asking the
// server. It throws away the old cards and picks one of four states: failed, waiting, empty or
// filled. Change the two members first and call this afterwards.
void AgentesSheet::reconstruirAsistentes() {
    agentes::vaciar(asistentesLista_);
    // The count is blank while there is no list and also for an empty one; three assistants show
    // "3".
    const bool conCuenta = asistentes_ && !asistentes_->empty();
    cuentaDeAsistentes_->setText(conCuenta ? QString::number(asistentes_->size()) : QString());
    // The failure is tested first because a failed reload leaves the earlier list in place; with
    // the list tested first, the old cards would hide the failure.
    if (asistentesFallaron_) {
        asistentesLista_->addWidget(estadoDeSeccion(QStringLiteral("No se pudieron traer tus asistentes."),
                                                    QStringLiteral("asistentes-fallo"), contenido_));
    } else if (!asistentes_) {
        // No value and no failure means that the first load is still under way. An empty list is a
        // different state: the server answered and there was nothing to show.
        asistentesLista_->addWidget(new IndicadorDeCarga(contenido_), 0, Qt::AlignHCenter);
    } else if (asistentes_->empty()) {
        asistentesLista_->addWidget(estadoDeSeccion(QStringLiteral("Todavía no conectaste ninguno."),
                                                    QStringLiteral("asistentes-vacio"), contenido_));
    } else {
        for (const auto& a : *asistentes_) asistentesLista_->addWidget(tarjetaDe(a, contenido_));
    }
    // The number of cards has changed the preferred height, so the parent layout has to ask for it
    // again.
    updateGeometry();
}

// The same four states for the bots, taken from bots_ and botsFallaron_. The two sections share no
// state, so one can show its failure while the other shows its list.
void AgentesSheet::reconstruirBots() {
    agentes::vaciar(botsLista_);
    const bool conCuenta = bots_ && !bots_->empty();
    cuentaDeBots_->setText(conCuenta ? QString::number(bots_->size()) : QString());
    if (botsFallaron_) {
        botsLista_->addWidget(estadoDeSeccion(QStringLiteral("No se pudieron traer tus bots."),
                                              QStringLiteral("bots-fallo"), contenido_));
    } else if (!bots_) {
        botsLista_->addWidget(new IndicadorDeCarga(contenido_), 0, Qt::AlignHCenter);
    } else if (bots_->empty()) {
        botsLista_->addWidget(estadoDeSeccion(QStringLiteral("No tenés bots activos en ningún chat."),
                                              QStringLiteral("bots-vacio"), contenido_));
    } else {
        for (const auto& e : *bots_) botsLista_->addWidget(filaDe(e, contenido_));
    }
    updateGeometry();
}

// Builds the card of one assistant: status dot, name, last use and arrow on the first row, the
// permission chips below. The object names carry the grant's id, which keeps the parts of
// different cards distinct.
QWidget* AgentesSheet::tarjetaDe(const AccesoDelegado& a, QWidget* padre) {
    auto* tarjeta = new TarjetaTocable(padre);
    tarjeta->setObjectName(QStringLiteral("asistente-") + a.id);
    // The button has no text of its own, as its content is made of child widgets; without this a
    // screen reader would have no name to announce.
    tarjeta->setAccessibleName(a.etiqueta);
    auto* col = new QVBoxLayout(tarjeta);
    col->setContentsMargins(14, 10, 8, 12);
    col->setSpacing(8);
    auto* fila = new QHBoxLayout;
    fila->setSpacing(8);
    fila->addWidget(new PuntoDeColor(agentes::colorDe(agentes::Tinta::exito, this), 10, tarjeta));
    // The stretch of 1 gives the name the width left over by the other parts, which pushes the
    // usage text and the arrow to the right edge.
    fila->addWidget(new TextoRecortado(a.etiqueta, 15, 700, tarjeta), 1);
    auto* uso =
        agentes::texto(usoDeAsistente(a, agentes::relojLocal(reloj_)), 12, tarjeta, 400, agentes::Tinta::secundario);
    uso->setObjectName(QStringLiteral("uso-") + a.id);
    uso->setWordWrap(false);
    fila->addWidget(uso);
    auto* flecha =
        agentes::icono(NombreDeIcono("navigate_next"), agentes::colorDe(agentes::Tinta::secundario, this), 20, tarjeta);
    flecha->setObjectName(QStringLiteral("flecha-") + a.id);
    fila->addWidget(flecha);
    col->addLayout(fila);
    auto* chips = new FilaQueEnvuelve(6, tarjeta);
    chips->setObjectName(QStringLiteral("chips-") + a.id);
    // The board chip is always there, the second one says whether the grant may write, and the
    // chats chip appears only where chats are available. A read-only grant without chats gets
    // "Tablero" and "Solo lee"; a writing one with chats gets three chips.
    chips->agregar(new Chip(QStringLiteral("Tablero"), false));
    chips->agregar(a.puedeEscribir() ? new Chip(QStringLiteral("Modifica tareas"), true)
                                     : new Chip(QStringLiteral("Solo lee"), false));
    if (a.chatsDisponible) chips->agregar(new Chip(etiquetaChats(a), false));
    col->addWidget(chips);
    // The grant is captured by value: a reload replaces the vector it came from, and a reference
    // into that vector would dangle.
    connect(tarjeta, &QAbstractButton::clicked, this, [this, a] { _abrirDetalle(a); });
    return tarjeta;
}

// Builds one row for a bot: square with its initial, name over chat, and status. Unlike the
// assistant's card it opens nothing; bots are managed through the button below the list. A link
// without an id gets the bare object name "bot-".
QWidget* AgentesSheet::filaDe(const EnlaceDeAcceso& e, QWidget* padre) {
    auto* fila = new QWidget(padre);
    fila->setObjectName(QStringLiteral("bot-") + e.id.value_or(QString()));
    fila->setMinimumHeight(52);
    auto* h = new QHBoxLayout(fila);
    h->setContentsMargins(0, 4, 0, 4);
    h->setSpacing(12);
    const QString rotulo = rotuloDeBot(e);
    h->addWidget(new CuadroDeBot(inicialDe(rotulo), fila));
    auto* textos = new QVBoxLayout;
    textos->setSpacing(1);
    textos->addWidget(new TextoRecortado(rotulo, 14, 600, fila));
    auto* chat = agentes::texto(chatDeBot(e), 12, fila, 400, agentes::Tinta::secundario);
    chat->setWordWrap(false);
    textos->addWidget(chat);
    h->addLayout(textos, 1);
    // A bot that is not online still reads "Activo", since _cargarBots passes the links through
    // enlacesActivos before they reach this list.
    auto* estado = agentes::texto(e.online ? QStringLiteral("En línea") : QStringLiteral("Activo"), 12, fila, 600,
                                  e.online ? agentes::Tinta::exito : agentes::Tinta::secundario);
    estado->setWordWrap(false);
    h->addWidget(estado);
    return fila;
}

// ---- Loads ----

QCoro::Task<void> AgentesSheet::_cargarAsistentes() {
    // Fetches the assistants and redraws their section. It runs from the constructor and again
    // after the flows that may change a grant. The sheet can be closed during the request, and the
    // QPointer then reads null, so the method ends without touching members.
    QPointer<AgentesSheet> vivo(this);
    // The coroutine holds its own reference, so the repository outlives the sheet if that is
    // destroyed in the middle of the request.
    auto repositorio = repositorio_;
    // A failed request comes back as r.error and not as an exception here, which lets the liveness
    // test come before either outcome is handled.
    auto pedido = agentes::intentar(repositorio->listar());
    agentes::Intento<std::vector<AccesoDelegado>> r = co_await pedido;
    if (!vivo) co_return;
    if (r.error) {
        // The list shown before stays in memory; the section says the load failed.
        asistentesFallaron_ = true;
    } else {
        // Inactive grants are dropped before storing, so the count matches the cards: three
        // received with one inactive give two cards and "2".
        std::vector<AccesoDelegado> activos;
        for (auto& a : *r.valor)
            if (a.activo()) activos.push_back(std::move(a));
        // The list and the flag change together. If the flag stayed set after a good reload, the
        // rebuild would go on showing the failure. With no active grant left, the list is empty
        // but has a value, which gives the empty text and not the loading indicator.
        asistentes_ = std::move(activos);
        asistentesFallaron_ = false;
    }
    reconstruirAsistentes();
}

// The bots' counterpart of _cargarAsistentes. Here a failure arrives as an empty optional, so
// there is no error object to look at; bots_ then keeps its earlier content and the flag alone
// switches the section to its failure text.
QCoro::Task<void> AgentesSheet::_cargarBots() {
    QPointer<AgentesSheet> vivo(this);
    auto fuente = fuente_;
    auto carga = fuente->cargarMisEnlaces();
    const std::optional<MisEnlaces> datos = co_await carga;
    if (!vivo) co_return;
    if (!datos) {
        botsFallaron_ = true;
    } else {
        botsFallaron_ = false;
        bots_ = enlacesActivos(datos->links);
    }
    reconstruirBots();
}

// Asks once, from the constructor, whether approval by code is on offer. A negative answer changes
// nothing on screen, and once the button is shown no code here hides it again.
QCoro::Task<void> AgentesSheet::_verAprobacion() {
    QPointer<AgentesSheet> vivo(this);
    auto repositorio = repositorio_;
    auto sonda = repositorio->conexionPorUrlDisponible();
    const bool hay = co_await sonda;
    if (!vivo || !hay) co_return;
    aprobacionOfrecida_ = true;
    tengoUnCodigo_->show();
}

// ---- Actions ----

QCoro::Task<void> AgentesSheet::_conectar() {
    // The connect sheet reports no result, so the list is reloaded after it closes whether or not
    // an assistant was connected.
    QPointer<AgentesSheet> vivo(this);
    auto hoja = ConectarAgenteSheet::mostrar(this, fuente_, reloj_);
    co_await hoja;
    if (!vivo) co_return;
    auto recarga = _cargarAsistentes();
    co_await recarga;
}

QCoro::Task<void> AgentesSheet::_administrarBots() {
    // Follows the pattern of _conectar, but reloads the bots and leaves the assistants' section
    // alone.
    QPointer<AgentesSheet> vivo(this);
    auto hoja = MisAccesosSheet::mostrar(this, fuente_);
    co_await hoja;
    if (!vivo) co_return;
    auto recarga = _cargarBots();
    co_await recarga;
}

QCoro::Task<void> AgentesSheet::_aprobar() {
    // Goes through approval, reload, the question about chats and a second reload. An empty result
    // means that nothing was approved, and neither the question nor a reload follows.
    QPointer<AgentesSheet> vivo(this);
    auto dialogo = AprobarConexionDialog::mostrar(this, repositorio_);
    const std::optional<AccesoDelegado> acceso = co_await dialogo;
    if (!acceso || !vivo) co_return;
    // This first reload puts the new assistant's card on the sheet before the question about its
    // chats opens.
    auto recarga = _cargarAsistentes();
    co_await recarga;
    if (!vivo) co_return;
    auto pregunta = preguntarQueChats(this, *acceso, repositorio_, reloj_);
    co_await pregunta;
    if (!vivo) co_return;
    // Reloaded again because the answer may have changed which chats the assistant reads, and the
    // card's chip is built from the loaded grant.
    auto otra = _cargarAsistentes();
    co_await otra;
}

QCoro::Task<void> AgentesSheet::_abrirDetalle(AccesoDelegado acceso) {
    // Passes on the task of the detail view and does not suspend here itself. The two callbacks
    // let the detail ask for a disconnection or for a fresh list while both flows stay in this
    // class.
    return DetalleDeAgente::mostrarYSeguir(
        this, std::move(acceso), repositorio_, reloj_, [this](AccesoDelegado a) { return _desconectar(std::move(a)); },
        [this] { return _cargarAsistentes(); });
}

QCoro::Task<void> AgentesSheet::_desconectar(AccesoDelegado acceso) {
    // The grant is taken by value, so it lives in the coroutine's frame across the wait and does
    // not depend on the card that was tapped.
    QPointer<AgentesSheet> vivo(this);
    auto flujo = agentes::desconectarAcceso(this, repositorio_, acceso,
                                            QStringLiteral("Deja de poder usar tu tablero y tus chats ahora mismo. "
                                                           "Para volver, lo conectás de nuevo."));
    const std::optional<bool> desconectado = co_await flujo;
    // Only an empty result skips the reload; true and false both go on to it.
    if (!desconectado || !vivo) co_return;
    // Reloaded either way: a grant the server did not revoke keeps its card.
    auto recarga = _cargarAsistentes();
    co_await recarga;
}

}  // namespace tolvan

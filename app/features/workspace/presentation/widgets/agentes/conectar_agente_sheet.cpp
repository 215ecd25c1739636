/*
 * Builds the sheet where a user connects an assistant to their board by link, one-use code or
 * approval, and sees the grants already given. One name and one permission feed both the link and
 * the code; their requests lock the form through flags that refrescar turns into widget state.
 * Results are kept in members, and the matching reconstruir method redraws the link, the code or
 * the list from them. The user flows that change a grant end in _cargar, which fetches the list
 * again. The requests are coroutines on a widget that may be closed while they wait, so they check
 * a QPointer before touching members again.
 */
#include "features/workspace/presentation/widgets/agentes/conectar_agente_sheet.h"

#include "core/log.h"
#include "core/texto_de_error.h"
#include "core/ui/deferred/indicador_de_carga.h"
#include "core/ui/etiquetas/etiquetas_de_tiempo.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/menus/menu_adaptativo.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/viewmodels/fuente_de_agentes.h"
#include "features/workspace/presentation/widgets/agentes/aprobar_conexion_dialog.h"
#include "features/workspace/presentation/widgets/agentes/detalle_de_agente.h"
#include "features/workspace/presentation/widgets/agentes/piezas_de_agentes.h"
#include "features/workspace/presentation/widgets/agentes/pregunta_chats.h"
#include "features/workspace/presentation/widgets/agentes_del_grupo/reglas_de_agentes.h"
#include "features/workspace/presentation/widgets/agentes/tarjetas_de_conexion.h"
#include "features/workspace/presentation/widgets/info/piezas_de_info.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tolvan {
namespace {

// A tonal button: the accent's tint with the accent's ink.
void ponerTonal(QPushButton* b) {
    // The colours are read when this is called and written into the style text, so the widget
    // needs its place in the tree first, and a later palette change needs another call. HexArgb is
    // required for the two tints: plain name() drops the alpha and would paint the solid accent
    // instead of 14 % or 22 % of it.
    const TolvanColors c = TolvanColorsX::colors(b);
    QColor tinte = c.acento;
    tinte.setAlphaF(0.14f);
    QColor encima = c.acento;
    encima.setAlphaF(0.22f);
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 22px;"
                                    " padding: 12px 16px; font-weight: 600; }"
                                    "QPushButton:hover { background: %3; }"
                                    "QPushButton:disabled { color: %4; }")
                         .arg(tinte.name(QColor::HexArgb), c.legible(c.acento, c.superficie, 4.5).name(),
                              encima.name(QColor::HexArgb), c.textoSecundario.name()));
}

// A grant's row: tapping it opens the detail; a button at its end may disconnect it.
class FilaDeAcceso : public QAbstractButton {
public:
    explicit FilaDeAcceso(QWidget* padre) : QAbstractButton(padre) {
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(56);
        // Makes entering and leaving trigger a repaint; without it the underMouse() test in
        // paintEvent could leave a stale highlight.
        setAttribute(Qt::WA_Hover);
        // A button keeps at least its hint's width; a row gives it up to its window.
        QSizePolicy politica(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // The policy must announce that height depends on width. A long name or subtitle that
        // wraps in a narrow window then gets a taller row instead of being cut.
        politica.setHeightForWidth(true);
        setSizePolicy(politica);
    }
    // These three answers come from the layout that filaDe installs after construction. Until it
    // exists the row reports no height-for-width, -1 and a 200 by 56 hint, so a query made in
    // between doesn't dereference null.
    bool hasHeightForWidth() const override { return layout() && layout()->hasHeightForWidth(); }
    int heightForWidth(int w) const override { return layout() ? layout()->totalHeightForWidth(w) : -1; }
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(200, 56); }

protected:
    // Paints just the hover background and the focus ring; the icon, texts and button are child
    // widgets drawn on top. The ring is inset by 1 because a 2-pixel pen is centred on its path,
    // and half of it would otherwise fall outside the row and be clipped.
    void paintEvent(QPaintEvent*) override {
        const TolvanColors c = TolvanColorsX::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(c.superficieAlta);
            p.drawRoundedRect(QRectF(rect()), 12, 12);
        }
        if (hasFocus()) {
            p.setPen(QPen(c.acento, 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
        }
    }
};

// A segment of the permission selector: the first rounded on its left end, the last on its
// right one.
QPushButton* segmento(const QString& texto, const QString& clave, bool primero, QWidget* padre) {
    // The order inside the style matters: border-radius 0 comes first and the corner text in %6
    // later, so the two outer corners override the square default. The second segment has no left
    // border, because the first one's right border already draws the dividing line and two would
    // look double.
    auto* b = agentes::boton(texto, clave, QStringLiteral("segmento"), padre);
    b->setCheckable(true);
    const TolvanColors c = TolvanColorsX::colors(padre);
    QColor elegido = c.acento;
    elegido.setAlphaF(0.16f);
    const QString esquinas = primero ? QStringLiteral("border-top-left-radius: 22px; border-bottom-left-radius: 22px;")
                                     : QStringLiteral(
                                           "border-top-right-radius: 22px; border-bottom-right-radius: 22px;"
                                           " border-left: none;");
    b->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 0px; %6 color: %2;"
                                    " padding: 10px 14px; font-weight: 500; background: transparent; }"
                                    "QPushButton:checked { background: %3; color: %4; font-weight: 700; }"
                                    "QPushButton:disabled { color: %5; }")
                         .arg(c.divisor.name(), c.texto.name(), elegido.name(QColor::HexArgb),
                              c.legible(c.acento, c.superficie, 4.5).name(), c.textoSecundario.name(), esquinas));
    return b;
}

}  // namespace

// Order matters here. Both construir methods must run before refrescar, which uses the name field,
// the buttons and the approval box without null checks, and lista_ must exist before
// reconstruirLista. The requests come last, since _cargar redraws the list at once, before its
// first wait.
ConectarAgenteSheet::ConectarAgenteSheet(std::shared_ptr<AgentesRepository> repositorio, Clock& reloj, QWidget* parent)
    : QWidget(parent), repositorio_(std::move(repositorio)), reloj_(reloj) {
    setObjectName(QStringLiteral("conectar-agente"));
    // It opens at 80 % of the window; its content scrolls inside.
    agentes::alturaSegunVentana(this, 0.8, 0.8);
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(20, 0, 20, 0);
    columna->setSpacing(8);
    auto* cabecera =
        new CabeceraDeHoja(QStringLiteral("Conectar mi asistente"), QStringLiteral("actualizar-agentes"), this);
    // The returned task is dropped on purpose, here and in the other signal handlers: a QCoro task
    // starts on the call and runs to its end without anyone awaiting it.
    connect(cabecera, &CabeceraDeHoja::actualizar, this, [this] { _cargar(); });
    columna->addWidget(cabecera);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* contenido = new QWidget(scroll);
    contenido_ = contenido;
    contenido->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    auto* col = new QVBoxLayout(contenido);
    col->setContentsMargins(0, 0, 12, 24);
    col->setSpacing(12);
    col->addWidget(
        agentes::texto(QStringLiteral("Tu asistente (Claude, ChatGPT…) ve y maneja tu tablero y los chats que "
                                      "le elijas, firmando con tu nombre."),
                       14, contenido));
    col->addWidget(agentes::tituloDeSeccion(QStringLiteral("Con un link"), contenido));
    col->addWidget(construirFormulario(contenido));
    // An empty slot that holds the place between the form and the other ways to connect.
    // reconstruirLink fills it once a link exists, so the card appears right under the button that
    // made it.
    link_ = new QVBoxLayout;
    col->addLayout(link_);
    col->addWidget(construirOtrasFormas(contenido));
    col->addWidget(agentes::tituloDeSeccion(QStringLiteral("Agentes conectados"), contenido));
    lista_ = new QVBoxLayout;
    lista_->setSpacing(4);
    col->addLayout(lista_);
    col->addStretch(1);
    scroll->setWidget(contenido);
    // Repeated because QScrollArea::setWidget turns autoFillBackground on. Without this second
    // call the content would paint its own background over the sheet's.
    contenido->setAutoFillBackground(false);
    columna->addWidget(scroll, 1);
    refrescar();
    reconstruirLista();
    // The list and the probe start together; neither waits for the other.
    _cargar();
    _verConexionPorUrl();
}

ConectarAgenteSheet::~ConectarAgenteSheet() = default;

std::optional<QString> ConectarAgenteSheet::comandoClaudeCode(const QString& llave) {
    // The tolvan:: prefix is needed: inside this method the bare name finds the member itself,
    // which takes one argument, and hides the free function that takes the address and the key.
    return tolvan::comandoClaudeCode(agentes::direccionMcp(), llave);
}

QCoro::Task<void> ConectarAgenteSheet::mostrar(QWidget* contexto, std::shared_ptr<FuenteDeAgentes> fuente,
                                               Clock& reloj) {
    // A null source and a source without a repository end the same way: an error toast, if a
    // toaster is found, and no sheet. Past this point the repository is non-null, which the sheet
    // relies on, as it calls it without checking.
    std::shared_ptr<AgentesRepository> repositorio = fuente ? fuente->repositorioDeAgentes() : nullptr;
    if (!repositorio) {
        OpcionesDeToast o;
        o.error = true;
        if (auto t = Toaster::maybeOf(contexto)) t->mostrar(QStringLiteral("No hay conexión con el servidor"), o);
        co_return;
    }
    CapaModal::Opciones o;
    o.forma = CapaModal::Forma::hoja;
    o.altoCompleto = true;
    o.asa = true;
    o.clave = QStringLiteral("hoja-conectar-agente");
    // The builder captures locals by reference. They live in this coroutine's frame, which lasts
    // until the layer closes, because the wait below comes before the end. The clock is a
    // reference too, so the caller must keep it alive for the whole task.
    CapaModal* capa = CapaModal::abrir(contexto, o, [&](QWidget* tarjeta) -> QWidget* {
        return new ConectarAgenteSheet(repositorio, reloj, tarjeta);
    });
    if (!capa) co_return;
    auto espera = capa->resultado();
    co_await espera;
}

QWidget* ConectarAgenteSheet::construirFormulario(QWidget* padre) {
    auto* w = new QWidget(padre);
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    col->addWidget(agentes::texto(QStringLiteral("Nombre del asistente"), 12, w, 600, agentes::Tinta::secundario));
    nombre_ = new QLineEdit(w);
    nombre_->setObjectName(QStringLiteral("etiqueta-agente"));
    nombre_->setAccessibleName(QStringLiteral("Nombre del asistente"));
    nombre_->setPlaceholderText(QStringLiteral("Ej.: Claude de Soporte"));
    // The field itself enforces the limit, so the counter in refrescar can't pass it and no
    // separate "too long" message is needed.
    nombre_->setMaxLength(kLargoMaximoDeEtiqueta);
    connect(nombre_, &QLineEdit::textChanged, this, &ConectarAgenteSheet::refrescar);
    // Enter reaches _crearLink without going through the button, so a disabled button doesn't stop
    // it. The check at the top of _crearLink is what rejects an invalid name or a second request.
    connect(nombre_, &QLineEdit::returnPressed, this, [this] { _crearLink(); });
    col->addWidget(nombre_);
    contadorDeNombre_ = agentes::texto(QString(), 11, w, 400, agentes::Tinta::secundario);
    contadorDeNombre_->setObjectName(QStringLiteral("contador-etiqueta"));
    contadorDeNombre_->setAlignment(Qt::AlignRight);
    col->addWidget(contadorDeNombre_);
    auto* selector = new QWidget(w);
    selector->setObjectName(QStringLiteral("permiso-nuevo"));
    auto* fila = new QHBoxLayout(selector);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(0);
    soloLee_ = segmento(QStringLiteral("Solo lee"), QStringLiteral("permiso-solo-lee"), true, selector);
    modifica_ = segmento(QStringLiteral("Modifica tareas"), QStringLiteral("permiso-modifica"), false, selector);
    auto* grupo = new QButtonGroup(selector);
    // In an exclusive group Qt ignores setChecked(false) on the button that is checked. When
    // refrescar moves from read to write, the first call therefore does nothing, and checking
    // modifica_ is what releases soloLee_. The group never ends up with both marked.
    grupo->setExclusive(true);
    grupo->addButton(soloLee_);
    grupo->addButton(modifica_);
    connect(soloLee_, &QPushButton::clicked, this, [this] { ponerEscritura(false); });
    connect(modifica_, &QPushButton::clicked, this, [this] { ponerEscritura(true); });
    fila->addWidget(soloLee_, 1);
    fila->addWidget(modifica_, 1);
    col->addWidget(selector);
    explicacionDelPermiso_ = agentes::texto(QString(), 12, w, 400, agentes::Tinta::secundario);
    explicacionDelPermiso_->setObjectName(QStringLiteral("explicacion-permiso"));
    col->addWidget(explicacionDelPermiso_);
    col->addSpacing(4);
    crearLink_ =
        new BotonOcupado(QStringLiteral("Crear link"), QStringLiteral("crear-link"), QStringLiteral("relleno"), w);
    connect(crearLink_, &QPushButton::clicked, this, [this] { _crearLink(); });
    col->addWidget(crearLink_);
    return w;
}

QWidget* ConectarAgenteSheet::construirOtrasFormas(QWidget* padre) {
    // The section starts open if a code is already held, and folded otherwise. _generar unfolds it
    // explicitly, so a fresh code isn't left hidden.
    otrasFormas_ = new SeccionPlegable(QStringLiteral("Otras formas de conectar"),
                                       QStringLiteral("Con un código o aprobando una conexión"),
                                       QStringLiteral("otras-formas"), codigo_.has_value(), padre);
    QVBoxLayout* cuerpo = otrasFormas_->cuerpo();
    cuerpo->addWidget(
        agentes::texto(QStringLiteral("Con un código: para Claude Code u otro programa que te lo pida. Usa el "
                                      "nombre y el permiso de arriba, y vale una sola vez por 10 minutos."),
                       13, otrasFormas_));
    generar_ = new BotonOcupado(QStringLiteral("Generar código"), QStringLiteral("generar-codigo"),
                                QStringLiteral("texto"), otrasFormas_);
    ponerTonal(generar_);
    connect(generar_, &QPushButton::clicked, this, [this] { _generar(); });
    cuerpo->addWidget(generar_);
    codigoOLlave_ = new QVBoxLayout;
    cuerpo->addLayout(codigoOLlave_);
    aprobacion_ = new QWidget(otrasFormas_);
    aprobacion_->setObjectName(QStringLiteral("caja-aprobar"));
    const TolvanColors c = TolvanColorsX::colors(padre);
    // Lets a plain QWidget paint the border from its style sheet. The selector uses the object
    // name, so the labels and the button inside don't inherit the border; renaming the widget
    // means changing the selector as well.
    aprobacion_->setAttribute(Qt::WA_StyledBackground);
    aprobacion_->setStyleSheet(
        QStringLiteral("QWidget#caja-aprobar { border: 1px solid %1; border-radius: 14px; }").arg(c.divisor.name()));
    auto* caja = new QVBoxLayout(aprobacion_);
    caja->setContentsMargins(14, 12, 14, 12);
    caja->setSpacing(10);
    caja->addWidget(
        agentes::texto(QStringLiteral("¿Te muestra un código una página de Tolvan? Pasa al conectar Claude, "
                                      "ChatGPT u otro programa pegando la dirección de Tolvan."),
                       13, aprobacion_));
    auto* aprobar = agentes::boton(QStringLiteral("Aprobar una conexión"), QStringLiteral("abrir-aprobar-conexion"),
                                   QStringLiteral("texto"), aprobacion_);
    ponerTonal(aprobar);
    connect(aprobar, &QPushButton::clicked, this, [this] { _abrirAprobar(); });
    caja->addWidget(aprobar);
    // Hidden until _verConexionPorUrl reports that the server offers this way. From then on
    // refrescar decides its visibility from aprobacionOfrecida_.
    aprobacion_->hide();
    cuerpo->addWidget(aprobacion_);
    return otrasFormas_;
}

void ConectarAgenteSheet::ponerEscritura(bool escritura) {
    escritura_ = escritura;
    refrescar();
}

// Copies the flags and the typed name into the widgets and changes no state of its own, so it can
// be called after any change. It never writes to nombre_, which matters because textChanged calls
// it on each edit and writing there could loop. It doesn't rebuild the link, the code card or the
// list; those have their own methods.
void ConectarAgenteSheet::refrescar() {
    const bool valida = etiquetaValida(nombre_->text());
    // Either request locks the name and the permission, so what the user sees stays what was sent
    // until the answer arrives.
    const bool formularioLibre = !generando_ && !creandoLink_;
    nombre_->setEnabled(formularioLibre);
    contadorDeNombre_->setText(QStringLiteral("%1/%2").arg(nombre_->text().size()).arg(kLargoMaximoDeEtiqueta));
    soloLee_->setChecked(!escritura_);
    modifica_->setChecked(escritura_);
    soloLee_->setEnabled(formularioLibre);
    modifica_->setEnabled(formularioLibre);
    explicacionDelPermiso_->setText(escritura_
                                        ? QStringLiteral("Va a poder crear, mover y cerrar tareas en tus grupos, "
                                                         "firmadas con su nombre. No borra tareas.")
                                        : QStringLiteral("Ve tus grupos y tareas, pero no cambia nada."));
    crearLink_->setEnabled(valida && !creandoLink_);
    crearLink_->setOcupado(creandoLink_);
    generar_->setEnabled(valida && !generando_);
    generar_->setOcupado(generando_);
    aprobacion_->setVisible(aprobacionOfrecida_);
    if (tarjetaDeCodigo_) tarjetaDeCodigo_->setCanjeando(canjeando_);
}

void ConectarAgenteSheet::reconstruirLink() {
    agentes::vaciar(link_);
    if (linkCreado_) link_->addWidget(new TarjetaDeLinkCreado(*linkCreado_, contenido_));
}

void ConectarAgenteSheet::reconstruirCodigo() {
    agentes::vaciar(codigoOLlave_);
    // Cleared right after the slot is emptied and before the early returns. Otherwise alTic and
    // refrescar, which test this pointer, could reach a card that is no longer there.
    tarjetaDeCodigo_ = nullptr;
    if (!codigo_) return;
    // A key takes precedence over its code: once the exchange succeeds, the code card with its
    // countdown gives way to the key card. That is why _generar must clear llave_, or the old key
    // would cover the new code.
    if (llave_) {
        codigoOLlave_->addWidget(new TarjetaDeLlave(codigo_->acceso, *llave_, otrasFormas_));
        return;
    }
    tarjetaDeCodigo_ = new TarjetaDeCodigo(*codigo_, reloj_, otrasFormas_);
    connect(tarjetaDeCodigo_, &TarjetaDeCodigo::usarSinInstalar, this, [this] { _usarSinInstalar(); });
    tarjetaDeCodigo_->setCanjeando(canjeando_);
    codigoOLlave_->addWidget(tarjetaDeCodigo_);
}

void ConectarAgenteSheet::reconstruirLista() {
    agentes::vaciar(lista_);
    QWidget* padre = contenido_;
    // The states are tested in a fixed order: loading, failed, empty, rows. accesos_ keeps the
    // previous list during a reload and after a failure, so testing it first would show old rows
    // as if they were current.
    if (cargando_) {
        lista_->addWidget(new IndicadorDeCarga(padre), 0, Qt::AlignHCenter);
        return;
    }
    if (falloLaCarga_) {
        auto* caja = new QWidget(padre);
        caja->setObjectName(QStringLiteral("agentes-fallo"));
        auto* col = new QVBoxLayout(caja);
        col->setSpacing(6);
        col->addWidget(
            agentes::icono(NombreDeIcono("cloud_off"), agentes::colorDe(agentes::Tinta::secundario, this), 32, caja), 0,
            Qt::AlignHCenter);
        auto* t = agentes::texto(QStringLiteral("No pude traer tus agentes."), 14, caja, 600);
        t->setAlignment(Qt::AlignCenter);
        col->addWidget(t);
        auto* s =
            agentes::texto(QStringLiteral("Puede ser la conexión, o un server que todavía no tiene esta función."), 13,
                           caja, 400, agentes::Tinta::secundario);
        s->setAlignment(Qt::AlignCenter);
        col->addWidget(s);
        auto* reintentar = agentes::botonConIcono(QStringLiteral("Reintentar"), QStringLiteral("reintentar-agentes"),
                                                  QStringLiteral("texto"), NombreDeIcono("refresh"),
                                                  agentes::colorDe(agentes::Tinta::acento, this), caja);
        connect(reintentar, &QPushButton::clicked, this, [this] { _cargar(); });
        col->addWidget(reintentar, 0, Qt::AlignHCenter);
        lista_->addWidget(caja);
        return;
    }
    if (accesos_.empty()) {
        auto* vacio = agentes::texto(QStringLiteral("Todavía no conectaste ningún agente."), 14, padre, 400,
                                     agentes::Tinta::secundario);
        vacio->setObjectName(QStringLiteral("agentes-vacio"));
        lista_->addWidget(vacio);
        return;
    }
    // With two connected grants and three past ones this gives two rows and a folded "Historial
    // (3)". With none connected and three past, it shows the "ninguno conectado" text above that
    // same fold. With no past grants the fold is left out.
    const auto [conectados, historial] = separarHistorial(accesos_);
    if (conectados.empty()) {
        auto* ninguno = agentes::texto(QStringLiteral("No tenés agentes conectados ahora."), 14, padre, 400,
                                       agentes::Tinta::secundario);
        ninguno->setObjectName(QStringLiteral("agentes-ninguno-conectado"));
        lista_->addWidget(ninguno);
    }
    for (const auto& a : conectados) lista_->addWidget(filaDe(a, padre));
    if (historial.empty()) return;
    auto* seccion = new SeccionPlegable(QStringLiteral("Historial (%1)").arg(historial.size()),
                                        QStringLiteral("Desconectados y códigos que no se usaron"),
                                        QStringLiteral("historial-agentes"), false, padre);
    for (const auto& a : historial) seccion->cuerpo()->addWidget(filaDe(a, seccion));
    lista_->addWidget(seccion);
}

QWidget* ConectarAgenteSheet::filaDe(const AccesoDelegado& a, QWidget* padre) {
    auto* fila = new FilaDeAcceso(padre);
    fila->setObjectName(QStringLiteral("agente-") + a.id);
    fila->setAccessibleName(a.etiqueta);
    auto* h = new QHBoxLayout(fila);
    h->setContentsMargins(8, 6, 4, 6);
    h->setSpacing(12);
    // The active test comes first, then the pending one; whatever is neither gets the secondary
    // tint, which is how past grants look muted.
    const agentes::Tinta tinta = a.activo()      ? agentes::Tinta::exito
                                 : a.pendiente() ? agentes::Tinta::advertencia
                                                 : agentes::Tinta::secundario;
    h->addWidget(agentes::icono(NombreDeIcono("smart_toy"), agentes::colorDe(tinta, this), 24, fila));
    auto* textos = new QVBoxLayout;
    textos->setSpacing(2);
    auto* titulo = agentes::texto(a.etiqueta, 14, fila, 600,
                                  a.desconectable() ? agentes::Tinta::texto : agentes::Tinta::secundario);
    textos->addWidget(titulo);
    auto* sub =
        agentes::texto(subtituloDeAcceso(a, agentes::relojLocal(reloj_)), 12, fila, 400, agentes::Tinta::secundario);
    sub->setObjectName(QStringLiteral("subtitulo-") + a.id);
    textos->addWidget(sub);
    h->addLayout(textos, 1);
    if (a.desconectable()) {
        auto* desconectar = agentes::boton(QStringLiteral("Desconectar"), QStringLiteral("desconectar-") + a.id,
                                           QStringLiteral("texto"), fila);
        desconectar->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; }").arg(agentes::colorDe(agentes::Tinta::peligro, this).name()));
        // The grant is captured by value because a reload replaces accesos_. The coroutine takes
        // it by value too: its own _cargar removes this row, and the captured copy with it, while
        // the flow is still running.
        connect(desconectar, &QPushButton::clicked, this, [this, a] { _desconectar(a); });
        h->addWidget(desconectar);
    } else {
        h->addWidget(agentes::icono(NombreDeIcono("navigate_next"), agentes::colorDe(agentes::Tinta::secundario, this),
                                    20, fila));
    }
    // A press on the disconnect button is handled by that button and doesn't reach the row, so it
    // doesn't open the detail as well. A press on the plain texts or the icon does go through to
    // the row.
    connect(fila, &QAbstractButton::clicked, this, [this, a] { _abrirDetalle(a); });
    return fila;
}

bool ConectarAgenteSheet::cuentaActiva() const { return cuenta_.isActive(); }

void ConectarAgenteSheet::olvidarCodigo() {
    // Stops the countdown before the code goes, then drops code and key together, so
    // reconstruirCodigo finds neither and leaves the slot empty.
    cuenta_.cancel();
    codigo_.reset();
    llave_.reset();
    reconstruirCodigo();
}

void ConectarAgenteSheet::alTic(int64_t vencimiento) {
    // Ticks only redraw; the timer stops once the code it was started for expires.
    if (restanteMs(vencimiento, reloj_.now()) == 0) cuenta_.cancel();
    // Runs on the last tick too, after the cancel, so the card gets one final redraw once the time
    // is up. With 500 ms left a tick redraws and the timer goes on; the next one, a second later,
    // finds 0, stops it and redraws.
    if (tarjetaDeCodigo_) tarjetaDeCodigo_->actualizar();
}

// ---- Requests ----

QCoro::Task<void> ConectarAgenteSheet::_cargar() {
    // The pattern of the requests here: the QPointer turns null if the sheet is destroyed during a
    // wait, and the local shared_ptr keeps the repository alive for the call even then. After each
    // co_await, test vivo before using any member.
    QPointer<ConectarAgenteSheet> vivo(this);
    auto repositorio = repositorio_;
    cargando_ = true;
    falloLaCarga_ = false;
    reconstruirLista();
    auto pedido = agentes::intentar(repositorio->listar());
    agentes::Intento<std::vector<AccesoDelegado>> r = co_await pedido;
    // Logged before the check on vivo because it needs nothing from the sheet, so a failure is
    // recorded even if the user has already closed it.
    if (r.error) logLine("agentes", QStringLiteral("no pude traerlos: ") + textoDeError(r.error));
    if (!vivo) co_return;
    if (r.error) {
        falloLaCarga_ = true;
    } else {
        accesos_ = std::move(*r.valor);
    }
    cargando_ = false;
    reconstruirLista();
}

QCoro::Task<void> ConectarAgenteSheet::_verConexionPorUrl() {
    QPointer<ConectarAgenteSheet> vivo(this);
    auto repositorio = repositorio_;
    auto sonda = repositorio->conexionPorUrlDisponible();
    const bool hay = co_await sonda;
    // When the answer equals what is already shown there is nothing to redraw, so a server without
    // this feature leaves the sheet as it was built.
    if (!vivo || hay == aprobacionOfrecida_) co_return;
    aprobacionOfrecida_ = hay;
    refrescar();
}

QCoro::Task<void> ConectarAgenteSheet::_crearLink() {
    if (!etiquetaValida(nombre_->text()) || creandoLink_) co_return;
    QPointer<ConectarAgenteSheet> vivo(this);
    auto repositorio = repositorio_;
    creandoLink_ = true;
    refrescar();
    // The name and the permission are read here, before the wait, so the request carries the
    // values from the moment of the click.
    auto pedido = agentes::intentar(repositorio->crearConLink(etiquetaLimpia(nombre_->text()), escritura_));
    agentes::Intento<LinkDeAgente> r = co_await pedido;
    if (!vivo) co_return;
    creandoLink_ = false;
    // After a failure the name and the permission stay as they were, so the user can try again
    // without filling in the form a second time.
    if (r.error) {
        refrescar();
        agentes::avisar(this, QStringLiteral("No se pudo crear el link: ") + agentes::mensajeDe(r.error));
        co_return;
    }
    linkCreado_ = std::move(r.valor);
    // Permission goes back to read-only after each success, so write access has to be chosen again
    // for the next assistant. It is reset before clear(), whose textChanged already calls
    // refrescar; the explicit call below covers the case where the text didn't change.
    escritura_ = false;
    nombre_->clear();
    refrescar();
    reconstruirLink();
    auto recarga = _cargar();
    co_await recarga;
    if (!vivo) co_return;
    auto pregunta = _preguntarChats(linkCreado_->acceso);
    co_await pregunta;
}

QCoro::Task<void> ConectarAgenteSheet::_generar() {
    if (!etiquetaValida(nombre_->text()) || generando_) co_return;
    QPointer<ConectarAgenteSheet> vivo(this);
    auto repositorio = repositorio_;
    generando_ = true;
    refrescar();
    auto pedido = agentes::intentar(repositorio->crear(etiquetaLimpia(nombre_->text()), escritura_));
    agentes::Intento<CodigoDeAgente> r = co_await pedido;
    if (!vivo) co_return;
    generando_ = false;
    if (r.error) {
        refrescar();
        agentes::avisar(this, QStringLiteral("No se pudo generar el código: ") + agentes::mensajeDe(r.error));
        co_return;
    }
    // The old countdown is stopped before the code is replaced, since it carries the previous
    // code's expiry.
    cuenta_.cancel();
    codigo_ = std::move(r.valor);
    llave_.reset();
    escritura_ = false;
    nombre_->clear();
    refrescar();
    reconstruirCodigo();
    otrasFormas_->setExpandida(true);
    const int64_t vencimiento = codigo_->venceEn;
    // A code that arrives already expired gets no timer, just its card. One with 10 minutes left
    // has 600000 ms, so it ticks about 600 times. The expiry is captured by value, which ties the
    // timer to this code and not to whatever codigo_ holds later.
    if (restanteMs(vencimiento, reloj_.now()) > 0)
        cuenta_ = reloj_.repeating(1000, [this, vencimiento] { alTic(vencimiento); });
    auto recarga = _cargar();
    co_await recarga;
}

QCoro::Task<void> ConectarAgenteSheet::_usarSinInstalar() {
    if (canjeando_ || !codigo_ || llave_) co_return;
    QPointer<ConectarAgenteSheet> vivo(this);
    auto repositorio = repositorio_;
    // A copy, because the user can generate another code during the wait and codigo_ would then
    // hold a different one. If A is being exchanged and B replaces it, the ids differ below and
    // A's key isn't shown next to B.
    const CodigoDeAgente codigo = *codigo_;
    canjeando_ = true;
    refrescar();
    auto pedido = agentes::intentar(repositorio->canjear(codigo.codigo));
    agentes::Intento<QString> r = co_await pedido;
    if (!vivo) co_return;
    canjeando_ = false;
    if (r.error) {
        refrescar();
        agentes::avisar(this, QStringLiteral("No se pudo conectar: ") + agentes::mensajeDe(r.error));
        co_return;
    }
    cuenta_.cancel();
    // The key goes with the code it was exchanged for; a new code meanwhile drops it.
    if (codigo_ && codigo_->acceso.id == codigo.acceso.id) {
        llave_ = r.valor;
        reconstruirCodigo();
    }
    // Needed even when the key wasn't stored: the card of a newer code may still show the exchange
    // as running, and this passes it the lowered flag.
    refrescar();
    auto recarga = _cargar();
    co_await recarga;
    if (!vivo) co_return;
    std::optional<AccesoDelegado> acceso;
    for (const auto& a : accesos_)
        if (a.id == codigo.acceso.id) acceso = a;
    // The reload may have failed or not include the grant. The copy that came with the code still
    // has its old state, so it is marked active before asking about chats.
    if (!acceso) {
        AccesoDelegado::Cambios activo;
        activo.estado = QStringLiteral("activo");
        acceso = codigo.acceso.copyWith(activo);
    }
    auto pregunta = _preguntarChats(*acceso);
    co_await pregunta;
}

QCoro::Task<void> ConectarAgenteSheet::_abrirAprobar() {
    QPointer<ConectarAgenteSheet> vivo(this);
    auto dialogo = AprobarConexionDialog::mostrar(this, repositorio_);
    const std::optional<AccesoDelegado> acceso = co_await dialogo;
    // No grant means the user cancelled or rejected, so there is no notice and no reload.
    if (!acceso || !vivo) co_return;
    agentes::avisar(this, QStringLiteral("«") + acceso->etiqueta + QStringLiteral("» quedó conectado"));
    auto recarga = _cargar();
    co_await recarga;
    if (!vivo) co_return;
    auto pregunta = _preguntarChats(*acceso);
    co_await pregunta;
}

QCoro::Task<void> ConectarAgenteSheet::_preguntarChats(AccesoDelegado acceso) {
    // The callers get here after waiting on the network, when the sheet may exist but be hidden.
    // Asking then would put a question over a screen the user has left.
    if (!isVisible()) co_return;
    QPointer<ConectarAgenteSheet> vivo(this);
    auto pregunta = preguntarQueChats(this, std::move(acceso), repositorio_, reloj_);
    const std::optional<AccesoDelegado> actualizado = co_await pregunta;
    if (!actualizado || !vivo) co_return;
    auto recarga = _cargar();
    co_await recarga;
}

QCoro::Task<void> ConectarAgenteSheet::_desconectar(AccesoDelegado acceso) {
    QPointer<ConectarAgenteSheet> vivo(this);
    auto flujo = agentes::desconectarAcceso(
        this, repositorio_, acceso,
        QStringLiteral("Deja de poder ") +
            (acceso.puedeEscribir() ? QStringLiteral("leer y cambiar") : QStringLiteral("leer")) +
            QStringLiteral(
                " tu tablero ahora mismo. Para volver a conectarlo vas a tener que generar un código nuevo."));
    const std::optional<bool> desconectado = co_await flujo;
    // Three outcomes: no value ends here without a reload; false reloads the list but keeps the
    // code on show; true also forgets that code if it belongs to this grant.
    if (!desconectado || !vivo) co_return;
    // The code or key on show goes with its grant.
    if (*desconectado && codigo_ && codigo_->acceso.id == acceso.id) olvidarCodigo();
    auto recarga = _cargar();
    co_await recarga;
}

QCoro::Task<void> ConectarAgenteSheet::_abrirDetalle(AccesoDelegado acceso) {
    // Passes this sheet's own disconnect and reload as callbacks, so disconnecting from the detail
    // follows the same path as from the row, including forgetting the code on show. It isn't a
    // coroutine itself; it hands back the detail's task.
    return DetalleDeAgente::mostrarYSeguir(
        this, std::move(acceso), repositorio_, reloj_, [this](AccesoDelegado a) { return _desconectar(std::move(a)); },
        [this] { return _cargar(); });
}

}  // namespace tolvan

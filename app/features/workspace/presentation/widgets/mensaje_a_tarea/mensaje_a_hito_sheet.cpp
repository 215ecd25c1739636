/*
 * Shows the form that turns a message into a task and hands the finished data back to the caller.
 * mostrarMensajeAHito opens it as a dialog or a compact sheet and waits for the layer to close;
 * the form writes its answer into a shared optional, which stays empty unless creation succeeds.
 * Input goes into estado_ first, and refrescar then brings labels, buttons and sections in line
 * with it. Closing with changes goes through guardia_, which can ask first, while creating and
 * cancelling clear its flag beforehand.
 */
#include "features/workspace/presentation/widgets/mensaje_a_tarea/mensaje_a_hito_sheet.h"
#include "core/ui/controles/placa_redondeada.h"

#include "core/clock.h"
#include "core/ui/dialogos/preguntar_si_descartar.h"
#include "core/ui/dialogos/proteger_cambios_sin_guardar.h"
#include "core/ui/navigation/navigator.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/portapapeles/portapapeles.h"
#include "core/ui/selectores/custom_calendar_dialog.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/contenido/hoja_de_detalle.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/arrastre_de_filas.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/campo_de_hito.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/iconos_de_hito.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/opciones_de_hito.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/piezas_de_hito.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/vistas_del_pedido.h"

#include <QBoxLayout>
#include <QDateTime>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace tolvan {
namespace {

// Compared with the body's width less its side margins, not with the window's width.
constexpr int kAnchoDeDosColumnas = 720;
// At the narrowest two-column width, 720 less this 300 and the gap of 24 leaves 396 for the main
// column.
constexpr int kAnchoLateral = 300;

// A card of the wide form's main column.
class TarjetaDeHoja : public QWidget {
public:
    TarjetaDeHoja(const QString& clave, QColor fondo, QWidget* padre) : QWidget(padre), fondo_(fondo) {
        setObjectName(clave);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const TolvanColors c = TolvanColorsX::colors(this);
        QPainter p(this);
        // An invalid colour, which the subtask and photo cards pass as {}, leaves the card without
        // a fill; the side card passes a real one.
        pintarPlacaRedondeada(p, rect(), c.divisor, fondo_.isValid() ? QBrush(fondo_) : QBrush(Qt::NoBrush), 14);
    }

private:
    QColor fondo_;
};

// Lets the guard's lambda answer no with a plain return. Were the lambda itself a coroutine, its
// captures would stay in the lambda object and not in the coroutine's frame, and could be gone
// after a suspension.
QCoro::Task<bool> noSalir() { co_return false; }

// The widgets Tab stops at, in the order the layouts show them (a scroll area's content where
// the area is).
void enOrdenDeTab(QLayout* l, std::vector<QWidget*>& r) {
    // A widget without a layout passes null, which ends the recursion.
    if (!l) return;
    for (int i = 0; i < l->count(); ++i) {
        QLayoutItem* item = l->itemAt(i);
        if (QLayout* hijo = item->layout()) {
            enOrdenDeTab(hijo, r);
            continue;
        }
        QWidget* w = item->widget();
        // New children count as hidden until they are first shown, so isHidden() alone would drop
        // sections that were just added. With the explicit flag, the widgets skipped are those
        // hidden by a call, together with whatever is inside them.
        if (!w || (w->testAttribute(Qt::WA_WState_ExplicitShowHide) && w->isHidden())) continue;
        // This is a bit test: StrongFocus passes, while ClickFocus and NoFocus do not.
        if (w->focusPolicy() & Qt::TabFocus) r.push_back(w);
        if (auto* area = qobject_cast<QScrollArea*>(w)) {
            if (area->widget()) enOrdenDeTab(area->widget()->layout(), r);
        } else {
            enOrdenDeTab(w->layout(), r);
        }
    }
}

}  // namespace

// compacta_ is read from estado_ after hoja has been moved into it, so estado_ has to be declared
// before compacta_ in the class. The order in the body matters too: both frames find their
// container through the guard, and the first refrescar comes last because it uses widgets that the
// frames create.
MensajeAHitoSheet::MensajeAHitoSheet(ParametrosDeMensajeAHito hoja, std::shared_ptr<std::optional<DatosDeHito>> salida,
                                     QWidget* parent)
    : QWidget(parent), estado_(std::move(hoja)), salida_(std::move(salida)), compacta_(estado_.hoja().compacta) {
    setObjectName(QStringLiteral("mensaje-a-hito"));
    setAccessibleName(estado_.hoja().tituloDeHoja);
    // A click can give the focus to the sheet itself, yet Tab does not stop at it.
    setFocusPolicy(Qt::ClickFocus);
    auto* raiz = new QVBoxLayout(this);
    // The wide form keeps one pixel free all round for the border that paintEvent draws, which the
    // children would otherwise cover. The compact form draws no border and needs no margin.
    raiz->setContentsMargins(compacta_ ? 0 : 1, compacta_ ? 0 : 1, compacta_ ? 0 : 1, compacta_ ? 0 : 1);
    raiz->setSpacing(0);
    auto* marco = new QWidget(this);
    QPointer<MensajeAHitoSheet> yo(this);
    // The guard starts with no changes to protect, and refrescar keeps that flag up to date. Its
    // callback holds a weak pointer, so when asked after the sheet is gone it answers no without
    // touching it.
    guardia_ = new ProtegerCambiosSinGuardar(
        false,
        [yo]() -> QCoro::Task<bool> {
            if (!yo) return noSalir();
            return yo->_confirmarDescarte();
        },
        marco, this);
    raiz->addWidget(guardia_);
    if (compacta_) {
        construirCompacta();
    } else {
        construirAncha();
    }
    // Qt treats Return and Enter as separate keys, and Enter on the keypad can arrive with the
    // keypad modifier set, so these forms are listed with Control and again with Meta.
    for (const QKeySequence& atajo :
         {QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key_Return)),
          QKeySequence(QKeyCombination(Qt::MetaModifier, Qt::Key_Return)),
          QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key_Enter)),
          QKeySequence(QKeyCombination(Qt::MetaModifier, Qt::Key_Enter)),
          QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Enter)),
          QKeySequence(QKeyCombination(Qt::MetaModifier | Qt::KeypadModifier, Qt::Key_Enter))}) {
        auto* s = new QShortcut(atajo, this);
        // The shortcut works while the focus is on the sheet or on a widget inside it, and does
        // not react to the rest of the window.
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, &MensajeAHitoSheet::_crear);
    }
    if (!estado_.paraEquipo()) reconstruirFilasDeSubtareas();
    refrescar();
}

MensajeAHitoSheet::~MensajeAHitoSheet() = default;

// ---- The frames ----

// The wide frame, top to bottom: header, divider, the scrolling body with its two columns,
// divider, footer; long because it is one straight build of a fixed arrangement.
void MensajeAHitoSheet::construirAncha() {
    const TolvanColors c = TolvanColorsX::colors(parentWidget() ? parentWidget() : this);
    // Fetches back the container that the constructor gave to the guard. The search takes the
    // first direct child widget it meets, so the guard must not hold another one before it;
    // construirCompacta and ordenarTab depend on the same thing.
    QWidget* marco = guardia_->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    auto* v = new QVBoxLayout(marco);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    auto* cabecera = new QWidget(marco);
    auto* h = new QHBoxLayout(cabecera);
    h->setContentsMargins(24, 14, 12, 12);
    h->setSpacing(8);
    auto* icono = new QLabel(cabecera);
    const IconoDeHito deCabecera = estado_.paraEquipo() ? IconoDeHito::cajaConMas : IconoDeHito::bandera;
    icono->setPixmap(iconoDeHito(deCabecera, c.acento, 22).pixmap(22, 22));
    h->addWidget(icono, 0, Qt::AlignTop);
    auto* titulos = new QVBoxLayout;
    titulos->setSpacing(4);
    auto* titulo = rotuloDeHito(estado_.hoja().tituloDeHoja, 17, 700, false, cabecera);
    titulo->setObjectName(QStringLiteral("hito-titulo-de-hoja"));
    titulos->addWidget(titulo);
    ayuda_ = rotuloDeHito({}, 13, 400, true, cabecera);
    ayuda_->setObjectName(QStringLiteral("hito-ayuda"));
    titulos->addWidget(ayuda_);
    h->addLayout(titulos, 1);
    auto* cerrar = botonDeIconoDeHito(IconoDeHito::cerrar, c.textoSecundario, 22, QStringLiteral("hito-cerrar"),
                                      QStringLiteral("Cerrar"), cabecera);
    connect(cerrar, &QToolButton::clicked, this, &MensajeAHitoSheet::pedirCierre);
    h->addWidget(cerrar, 0, Qt::AlignTop);
    v->addWidget(cabecera);
    v->addWidget(lineaDeHito(marco));

    cuerpo_ = new QWidget;
    cuerpo_->setObjectName(QStringLiteral("hoja-cuerpo"));
    columnas_ = new QBoxLayout(QBoxLayout::LeftToRight, cuerpo_);
    columnas_->setContentsMargins(24, 20, 24, 20);
    columnas_->setSpacing(24);
    QWidget* principal = estado_.paraEquipo() ? columnaParaEquipo(cuerpo_) : new QWidget(cuerpo_);
    principal->setObjectName(QStringLiteral("hoja-principal"));
    // The column from columnaParaEquipo is not filled here; the ordinary one gets its fields,
    // subtasks and photos below.
    if (!estado_.paraEquipo()) {
        auto* pv = new QVBoxLayout(principal);
        pv->setContentsMargins(0, 0, 0, 0);
        pv->setSpacing(0);
        pv->addWidget(construirCampos(principal));
        pv->addSpacing(20);
        auto* tarjetaSubtareas = new TarjetaDeHoja(QStringLiteral("hoja-subtareas"), {}, principal);
        auto* ts = new QVBoxLayout(tarjetaSubtareas);
        ts->setContentsMargins(16, 14, 16, 10);
        ts->addWidget(construirSubtareas(tarjetaSubtareas));
        pv->addWidget(tarjetaSubtareas);
        pv->addSpacing(16);
        auto* tarjetaFotos = new TarjetaDeHoja(QStringLiteral("hoja-fotos"), {}, principal);
        auto* tf = new QVBoxLayout(tarjetaFotos);
        tf->setContentsMargins(16, 14, 16, 14);
        tf->setSpacing(8);
        etiquetaDeFotos_ = rotuloDeHito({}, 12, 600, true, tarjetaFotos);
        tf->addWidget(etiquetaDeFotos_);
        // Stays empty until the first refrescar, where reconstruirFotos puts the strip in.
        fotos_ = new QVBoxLayout;
        tf->addLayout(fotos_);
        pv->addWidget(tarjetaFotos);
        pv->addStretch(1);
    }
    columnas_->addWidget(principal, 1);
    lateral_ = new TarjetaDeHoja(QStringLiteral("hoja-lateral"), c.superficie, cuerpo_);
    secciones_ = new QVBoxLayout(lateral_);
    secciones_->setContentsMargins(16, 0, 16, 0);
    secciones_->setSpacing(0);
    columnas_->addWidget(lateral_, 0, Qt::AlignTop);
    // Tab walks through the main column before the side column.
    principal->setFocusPolicy(Qt::NoFocus);

    if (estado_.paraEquipo()) {
        // Without the help sentence the title stands alone, centred on the row: so does its icon.
        ayuda_->hide();
        h->setAlignment(icono, Qt::AlignVCenter);
    }
    const QWidget* ventana = parentWidget() ? parentWidget()->window() : nullptr;
    const double altoDeVentana = ventana ? ventana->height() : 860;
    // The height limit for the body follows the window: a height of 1000 gives 860 - 150 = 710 and
    // one of 600 gives 552 - 150 = 402. Below 398 the floor of 200 in the next statement takes
    // over.
    const double tope = std::min(860.0, altoDeVentana - 48) - 150;
    auto* area = new AreaConTope(cuerpo_, std::max(200.0, tope), marco);
    area->setObjectName(estado_.paraEquipo() ? QStringLiteral("hoja-tarea-para-equipo")
                                             : QStringLiteral("hoja-scroll"));
    // The body's width can change without the sheet being resized, for example when a scroll bar
    // appears, so eventFilter watches the body as well.
    cuerpo_->installEventFilter(this);
    v->addWidget(area, 1);
    v->addWidget(lineaDeHito(marco));

    auto* pie = new QWidget(marco);
    auto* ph = new QHBoxLayout(pie);
    ph->setContentsMargins(24, 12, 24, 12);
    ph->setSpacing(8);
    atajo_ = rotuloDeHito(QStringLiteral("Ctrl+Enter para crear"), 12.5, 400, true, pie);
    atajo_->setObjectName(QStringLiteral("hito-atajo"));
    atajo_->setWordWrap(false);
    // The hint's own width is ignored, so it gives way in a narrow footer and does not push the
    // buttons out.
    atajo_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    ph->addWidget(atajo_, 1);
    auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), pie);
    cancelar->setObjectName(QStringLiteral("hito-cancelar"));
    cancelar->setAccessibleName(QStringLiteral("Cancelar"));
    cancelar->setProperty("estilo", QStringLiteral("texto"));
    cancelar->setMinimumSize(64, 44);
    cancelar->setCursor(Qt::PointingHandCursor);
    connect(cancelar, &QPushButton::clicked, this, &MensajeAHitoSheet::cancelar);
    crear_ = new QPushButton(QStringLiteral("Crear tarea"), pie);
    crear_->setObjectName(QStringLiteral("hito-crear"));
    crear_->setAccessibleName(QStringLiteral("Crear tarea"));
    crear_->setProperty("estilo", QStringLiteral("relleno"));
    crear_->setMinimumSize(64, 44);
    crear_->setIconSize(QSize(18, 18));
    crear_->setCursor(Qt::PointingHandCursor);
    connect(crear_, &QPushButton::clicked, this, &MensajeAHitoSheet::_crear);
    // When disponerColumnas hides the hint, this expanding spacer takes the free width and keeps
    // the buttons on the right. While the hint is visible, its stretch of 1 wins over the 0 here.
    ph->addStretch(0);
    ph->addWidget(cancelar);
    ph->addWidget(crear_);
    v->addWidget(pie);
    // The dialog's width is known from the window's: the columns are set before it is placed.
    if (ventana) disponerColumnas(static_cast<int>(std::min(920.0, ventana->width() - 48.0)) - 2);
}

// The compact frame: handle, header, one scrolling column, the bottom bar.
void MensajeAHitoSheet::construirCompacta() {
    const TolvanColors c = TolvanColorsX::colors(parentWidget() ? parentWidget() : this);
    QWidget* marco = guardia_->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    auto* v = new QVBoxLayout(marco);
    v->setContentsMargins(0, 8, 0, 0);
    v->setSpacing(0);
    auto* asa = new QWidget(marco);
    asa->setFixedSize(32, 4);
    QColor colorDeAsa = c.textoSecundario;
    colorDeAsa.setAlphaF(0.4);
    asa->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(colorDeAsa.name(QColor::HexArgb)));
    v->addWidget(asa, 0, Qt::AlignHCenter);
    auto* cabecera = new QWidget(marco);
    auto* h = new QHBoxLayout(cabecera);
    h->setContentsMargins(16, 10, 16, 6);
    h->setSpacing(8);
    auto* icono = new QLabel(cabecera);
    icono->setPixmap(iconoDeHito(estado_.paraEquipo() ? IconoDeHito::cajaConMas : IconoDeHito::bandera, c.acento, 20)
                         .pixmap(20, 20));
    h->addWidget(icono);
    auto* titulo = rotuloDeHito(estado_.hoja().tituloDeHoja, 17, 700, false, cabecera);
    titulo->setObjectName(QStringLiteral("hito-titulo-de-hoja"));
    h->addWidget(titulo, 1);
    v->addWidget(cabecera);

    cuerpo_ = new QWidget;
    auto* col = new QVBoxLayout(cuerpo_);
    col->setContentsMargins(16, 4, 16, 12);
    col->setSpacing(0);
    ayuda_ = rotuloDeHito({}, 12.5, 400, true, cuerpo_);
    ayuda_->setObjectName(QStringLiteral("hito-ayuda"));
    col->addWidget(ayuda_);
    if (estado_.paraEquipo()) {
        ayuda_->hide();
        const TareaParaEquipo& t = *estado_.hoja().paraEquipo;
        if (t.citado) {
            col->addWidget(new MensajeCitadoVista(*t.citado, cuerpo_));
            col->addSpacing(8);
        }
        col->addWidget(construirCampos(cuerpo_));
        para_ = new QVBoxLayout;
        col->addLayout(para_);
        fecha_ = new QVBoxLayout;
        col->addLayout(fecha_);
        col->addSpacing(8);
        resumen_ = new QVBoxLayout;
        col->addLayout(resumen_);
    } else {
        // Destination, kind, assignees and date get empty layouts that hold their places in the
        // column. refrescar empties and refills them, which leaves the text fields in between,
        // with their cursor, untouched.
        destino_ = new QVBoxLayout;
        destino_->setSpacing(0);
        col->addLayout(destino_);
        col->addSpacing(8);
        col->addWidget(construirCampos(cuerpo_));
        col->addWidget(construirSubtareas(cuerpo_));
        tipo_ = new QVBoxLayout;
        col->addLayout(tipo_);
        responsables_ = new QVBoxLayout;
        col->addLayout(responsables_);
        fecha_ = new QVBoxLayout;
        col->addLayout(fecha_);
        auto* cajaFotos = new QWidget(cuerpo_);
        auto* cf = new QVBoxLayout(cajaFotos);
        cf->setContentsMargins(0, 8, 0, 0);
        cf->setSpacing(6);
        etiquetaDeFotos_ = rotuloDeHito({}, 12, 600, true, cajaFotos);
        cf->addWidget(etiquetaDeFotos_);
        fotos_ = new QVBoxLayout;
        cf->addLayout(fotos_);
        col->addWidget(cajaFotos);
    }
    const QWidget* ventana = parentWidget() ? parentWidget()->window() : nullptr;
    // Without a window a height of 800 is assumed, which gives 650. Heights under 350 end at the
    // floor of 200.
    const double tope = (ventana ? ventana->height() : 800) - 150;
    auto* area = new AreaConTope(cuerpo_, std::max(200.0, tope), marco);
    if (estado_.paraEquipo()) area->setObjectName(QStringLiteral("hoja-tarea-para-equipo"));
    v->addWidget(area, 1);

    v->addWidget(lineaDeHito(marco));
    auto* barra = new QWidget(marco);
    auto* bh = new QHBoxLayout(barra);
    bh->setContentsMargins(16, 8, 16, 8);
    bh->setSpacing(8);
    auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), barra);
    cancelar->setObjectName(QStringLiteral("hito-cancelar"));
    cancelar->setAccessibleName(QStringLiteral("Cancelar"));
    cancelar->setProperty("estilo", QStringLiteral("texto"));
    cancelar->setMinimumSize(64, 44);
    connect(cancelar, &QPushButton::clicked, this, &MensajeAHitoSheet::cancelar);
    bh->addWidget(cancelar);
    crear_ = new QPushButton(QStringLiteral("Crear tarea"), barra);
    crear_->setObjectName(QStringLiteral("hito-crear"));
    crear_->setAccessibleName(QStringLiteral("Crear tarea"));
    crear_->setProperty("estilo", QStringLiteral("relleno"));
    crear_->setMinimumSize(64, 44);
    crear_->setIconSize(QSize(18, 18));
    connect(crear_, &QPushButton::clicked, this, &MensajeAHitoSheet::_crear);
    if (estado_.paraEquipo()) {
        // "Crear tarea para …" names a team or a person: the bar's width decides, not the name.
        crear_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // The button's resize events reach eventFilter, which calls ajustarTextoDeCrear.
        crear_->installEventFilter(this);
    }
    bh->addWidget(crear_, 1);
    v->addWidget(barra);
}

// Builds the title and description fields for both frames. The texts from estado_ are put in
// before the change signals are connected; the other way round, filling a field could call
// refrescar while the frame is half built and crear_ does not exist yet.
QWidget* MensajeAHitoSheet::construirCampos(QWidget* padre) {
    auto* caja = new QWidget(padre);
    auto* v = new QVBoxLayout(caja);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(compacta_ ? 6 : 10);
    CampoDeHito::Forma ft;
    ft.lineasMaximas = 3;
    ft.maximo = 200;
    ft.px = compacta_ ? 15 : 18;
    ft.peso = compacta_ ? 400 : 600;
    titulo_ = new CampoDeHito(QStringLiteral("hito-titulo"), estado_.etiquetaDelTitulo(), {}, ft, caja);
    titulo_->setTexto(estado_._titulo);
    connect(titulo_, &CampoDeHito::textoCambiado, this, [this](const QString& t) {
        estado_._titulo = t;
        refrescar();
    });
    connect(titulo_, &CampoDeHito::terminado, this, [this] {
        // Ending the title moves on to the description. When a quoted message has taken the
        // description's place, there is nowhere to go and the focus is left alone.
        if (descripcion_->isVisibleTo(this)) descripcion_->editor()->setFocus();
    });
    v->addWidget(titulo_);
    CampoDeHito::Forma fd;
    fd.lineasMaximas = compacta_ ? 5 : 10;
    fd.maximo = 4000;
    fd.px = 14;
    fd.enterTermina = false;
    descripcion_ =
        new CampoDeHito(QStringLiteral("hito-descripcion"), {}, QStringLiteral("Contá qué hay que hacer."), fd, caja);
    descripcion_->setTexto(estado_._descripcion);
    descripcion_->editor()->setAccessibleName(QStringLiteral("Descripción"));
    connect(descripcion_, &CampoDeHito::textoCambiado, this, [this](const QString& t) {
        estado_._descripcion = t;
        refrescar();
    });
    // The returned task is dropped. QCoro starts it at once and lets it go on without an owner, so
    // pegarEnDescripcion has to check for itself that the sheet still exists.
    connect(descripcion_, &CampoDeHito::pegarPedido, this, [this] { pegarEnDescripcion(); });
    v->addWidget(descripcion_);
    // A request that quotes its message shows the message instead of a description.
    if (estado_.paraEquipo() && estado_.hoja().paraEquipo->citado) descripcion_->hide();
    return caja;
}

// Makes the subtask block around a row layout that starts empty and is filled by
// reconstruirFilasDeSubtareas. The field for a new subtask sits outside that layout, so replacing
// the rows does not disturb its text or focus.
QWidget* MensajeAHitoSheet::construirSubtareas(QWidget* padre) {
    const TolvanColors c = TolvanColorsX::colors(padre);
    auto* caja = new QWidget(padre);
    caja->setObjectName(QStringLiteral("nueva-subtareas"));
    auto* v = new QVBoxLayout(caja);
    v->setContentsMargins(0, compacta_ ? 8 : 0, 0, 0);
    v->setSpacing(0);
    etiquetaDeSubtareas_ = rotuloDeHito({}, 12, 600, true, caja);
    v->addWidget(etiquetaDeSubtareas_);
    if (!compacta_) v->addSpacing(8);
    filasDeSubtareas_ = new QVBoxLayout;
    filasDeSubtareas_->setSpacing(0);
    v->addLayout(filasDeSubtareas_);
    // A row dragged by its handle follows the pointer; dropped, it moves in the state.
    arrastre_ = new ArrastreDeFilas(filasDeSubtareas_, c.superficie, c.divisor, this);
    connect(arrastre_, &ArrastreDeFilas::soltada, this, [this](int desde, int hacia) {
        estado_._moverSubtarea(desde, hacia);
        // Remove buttons carry the index of their row, so after a move the rows have to be built
        // again and not just shifted.
        reconstruirFilasDeSubtareas();
        refrescar();
    });
    auto* nueva = new QWidget(caja);
    auto* h = new QHBoxLayout(nueva);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(4);
    auto* icono = new QLabel(nueva);
    icono->setFixedSize(28, 44);
    icono->setAlignment(Qt::AlignCenter);
    iconoNuevaSubtarea_ = icono;
    h->addWidget(icono);
    CampoDeHito::Forma f;
    f.maximo = 200;
    f.px = 14;
    nuevaSubtarea_ =
        new CampoDeHito(QStringLiteral("nueva-subtarea-campo"), {}, QStringLiteral("Agregar subtarea"), f, nueva);
    nuevaSubtarea_->editor()->setAccessibleName(QStringLiteral("Agregar subtarea"));
    connect(nuevaSubtarea_, &CampoDeHito::textoCambiado, this, [this](const QString& t) {
        estado_._nuevaSubtarea = t;
        refrescar();
    });
    // Serves both the end of the field and the button. A text that the state refuses stays in the
    // field, and in either case the focus returns there so that another subtask can be typed.
    const auto agregar = [this] {
        if (estado_._agregarSubtarea()) {
            nuevaSubtarea_->setTexto({});
            reconstruirFilasDeSubtareas();
            refrescar();
        }
        nuevaSubtarea_->editor()->setFocus();
    };
    connect(nuevaSubtarea_, &CampoDeHito::terminado, this, agregar);
    h->addWidget(nuevaSubtarea_, 1);
    auto* boton = botonDeIconoDeHito(IconoDeHito::enter, c.acento, 20, QStringLiteral("nueva-subtarea-agregar"),
                                     QStringLiteral("Agregar subtarea"), nueva);
    connect(boton, &QToolButton::clicked, this, agregar);
    agregarSubtarea_ = boton;
    h->addWidget(boton);
    v->addWidget(nueva);
    return caja;
}

// Replaces the rows with new ones made from estado_. It runs when subtasks are added, removed or
// moved, but not on typing, because it would take away the very field that holds the cursor.
void MensajeAHitoSheet::reconstruirFilasDeSubtareas() {
    vaciarDisposicion(filasDeSubtareas_);
    const TolvanColors c = TolvanColorsX::colors(this);
    QWidget* padre = filasDeSubtareas_->parentWidget();
    const int n = static_cast<int>(estado_._subtareas.size());
    for (int i = 0; i < n; ++i) {
        const SubtareaEnHoja& s = estado_._subtareas[static_cast<size_t>(i)];
        auto* fila = new QWidget(padre);
        // The row is named by the subtask's own number, while the controls inside are named by
        // position, which changes when rows are moved or removed.
        fila->setObjectName(QStringLiteral("nueva-subtarea-") + QString::number(s.numero));
        auto* h = new QHBoxLayout(fila);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(4);
        // A single subtask has nothing to be reordered with, so it gets a plain box in place of
        // the handle. Both measure 28 by 44, which keeps the texts aligned when a second row
        // appears.
        if (n > 1) {
            auto* asa = botonDeIconoDeHito(IconoDeHito::arrastre, c.textoSecundario, 18,
                                           QStringLiteral("nueva-subtarea-mover-") + QString::number(i),
                                           QStringLiteral("Arrastrá para reordenar"), fila);
            asa->setFixedSize(28, 44);
            asa->setCursor(Qt::OpenHandCursor);
            arrastre_->agregarAsa(asa, fila);
            h->addWidget(asa);
        } else {
            auto* casilla = new QLabel(fila);
            casilla->setFixedSize(28, 44);
            casilla->setAlignment(Qt::AlignCenter);
            casilla->setPixmap(iconoDeHito(IconoDeHito::casilla, c.textoSecundario, 18).pixmap(18, 18));
            casilla->setObjectName(QStringLiteral("nueva-subtarea-casilla"));
            h->addWidget(casilla);
        }
        CampoDeHito::Forma f;
        f.lineasMaximas = 3;
        f.maximo = 200;
        f.sinLinea = true;
        auto* campo = new CampoDeHito(QStringLiteral("nueva-subtarea-texto-") + QString::number(i), {}, {}, f, fila);
        campo->setTexto(s.texto);
        campo->editor()->setAccessibleName(QStringLiteral("Subtarea ") + QString::number(i + 1));
        // Edits find their subtask by number and not by position or by the reference s, which
        // would dangle once the vector changes.
        const int numero = s.numero;
        connect(campo, &CampoDeHito::textoCambiado, this, [this, numero](const QString& t) {
            for (SubtareaEnHoja& st : estado_._subtareas)
                if (st.numero == numero) st.texto = t;
            refrescar();
        });
        connect(campo, &CampoDeHito::terminado, this, [this] { nuevaSubtarea_->editor()->setFocus(); });
        h->addWidget(campo, 1);
        auto* quitar = botonDeIconoDeHito(IconoDeHito::cerrar, c.textoSecundario, 18,
                                          QStringLiteral("nueva-subtarea-quitar-") + QString::number(i),
                                          QStringLiteral("Quitar subtarea"), fila);
        // The captured index stays right because the sheet's own changes to the list are followed
        // by a rebuild of the rows.
        connect(quitar, &QToolButton::clicked, this, [this, i] {
            estado_._quitarSubtarea(i);
            reconstruirFilasDeSubtareas();
            refrescar();
        });
        h->addWidget(quitar);
        filasDeSubtareas_->addWidget(fila);
    }
}

namespace {

// Flattens the optional fields, so that a missing URL and an empty one look the same, and likewise
// for the bytes. quitarFoto compares photos in this form, so a field left out here can no longer
// tell two photos apart.
FotoVisible fotoVisible(const FotoDeHito& f) {
    FotoVisible v;
    v.type = f.type;
    v.name = f.name;
    v.mediaUrl = f.mediaUrl.value_or(QString());
    v.bytes = f.bytes.value_or(QByteArray());
    return v;
}

}  // namespace

void MensajeAHitoSheet::reconstruirFotos() {
    std::vector<FotoVisible> fotos;
    for (const FotoDeHito& f : estado_._fotos()) fotos.push_back(fotoVisible(f));
    // One strip for the sheet's life: an addition in flight keeps its pending thumbnail
    // through the sheet's refreshes.
    if (tira_) {
        tira_->ponerFotos(std::move(fotos));
        return;
    }
    tira_ = new TareaFotos(std::move(fotos), this, compacta_, fotos_->parentWidget());
    // The strip can rebuild its controls outside refrescar, and new widgets join the end of the
    // focus chain, so the Tab order is set again when it reports that.
    connect(tira_, &TareaFotos::construida, this, &MensajeAHitoSheet::ordenarTab);
    fotos_->addWidget(tira_);
}

// Nothing is awaited here: the photo is in the state and the answer is ready by the time the call
// returns.
QCoro::Task<bool> MensajeAHitoSheet::agregarFoto(QByteArray bytes, QString nombre, QString tipo) {
    estado_._agregarFoto(bytes, nombre, tipo);
    refrescar();
    co_return true;
}

QCoro::Task<bool> MensajeAHitoSheet::quitarFoto(FotoVisible foto) {
    // The photo arrives in its visible form, so the state's own entry is found by converting and
    // comparing. Of two equal photos the first one goes. The loop ends right after the removal and
    // so does not walk on through a list that has changed; without a match the answer is false.
    for (const FotoDeHito& f : estado_._fotos()) {
        if (!(fotoVisible(f) == foto)) continue;
        estado_._quitarFoto(f);
        refrescar();
        co_return true;
    }
    co_return false;
}

// ---- Following the state ----

void MensajeAHitoSheet::refrescar() {
    // A team request is refreshed apart, because its compact frame has no subtask or photo widgets
    // and the code below uses them unchecked.
    if (estado_.paraEquipo()) {
        refrescarParaEquipo();
        return;
    }
    const TolvanColors c = TolvanColorsX::colors(this);
    // Rows added or removed outside the sheet's own controls.
    if (filasDeSubtareas_->count() != static_cast<int>(estado_._subtareas.size())) reconstruirFilasDeSubtareas();
    ayuda_->setText(estado_.fraseDeAyuda());
    titulo_->setEtiqueta(estado_.etiquetaDelTitulo());
    etiquetaDeSubtareas_->setText(estado_.etiquetaDeSubtareas());
    etiquetaDeFotos_->setText(estado_.etiquetaDeFotos());
    const bool llenas = estado_.subtareasLlenas();
    nuevaSubtarea_->setHabilitado(!llenas);
    nuevaSubtarea_->setPista(llenas ? QStringLiteral("Hasta 50 subtareas") : QStringLiteral("Agregar subtarea"));
    static_cast<QLabel*>(iconoNuevaSubtarea_)
        ->setPixmap(iconoDeHito(IconoDeHito::agregar, llenas ? c.textoSecundario : c.acento, 20).pixmap(20, 20));
    // The button needs both room for another subtask and text that is not blank: three spaces are
    // trimmed to nothing and keep it hidden.
    agregarSubtarea_->setVisible(!llenas && !estado_._nuevaSubtarea.trimmed().isEmpty());
    crear_->setEnabled(estado_._sePuedeCrear());
    // Has to follow setEnabled, since the icon's colour is chosen from the button's current state.
    crear_->setIcon(
        iconoDeHito(IconoDeHito::banderaLlena, crear_->isEnabled() ? c.sobreAcento : c.textoSecundario, 18));
    guardia_->setHayCambios(estado_._hayCambios());
    reconstruirFotos();
    if (compacta_) {
        vaciarDisposicion(destino_);
        vaciarDisposicion(tipo_);
        vaciarDisposicion(responsables_);
        vaciarDisposicion(fecha_);
        QWidget* padre = cuerpo_;
        // There may be no destination section; its layout then simply stays empty.
        if (QWidget* d = seccionDeDestino(padre)) destino_->addWidget(d);
        tipo_->addWidget(seccionDeTipo(padre));
        responsables_->addWidget(seccionDeResponsables(padre));
        fecha_->addWidget(seccionDeFecha(padre));
        ordenarTab();
        return;
    }
    vaciarDisposicion(secciones_);
    std::vector<QWidget*> s;
    if (QWidget* d = seccionDeDestino(lateral_)) s.push_back(d);
    s.push_back(seccionDeTipo(lateral_));
    s.push_back(seccionDeResponsables(lateral_));
    s.push_back(seccionDeFecha(lateral_));
    // Lines go between sections and not after the last one: four sections get three lines, and
    // without a destination three sections get two.
    for (size_t i = 0; i < s.size(); ++i) {
        s[i]->setContentsMargins(0, 16, 0, 16);
        secciones_->addWidget(s[i]);
        if (i + 1 < s.size()) secciones_->addWidget(lineaDeHito(lateral_));
    }
    ordenarTab();
}

void MensajeAHitoSheet::ordenarTab() {
    // Rebuilt sections join the end of the focus chain: put the body (the main column, then the
    // side column) before the footer again.
    std::vector<QWidget*> orden;
    // The walk follows the container's layout from top to bottom, so the footer's buttons come out
    // last, and the loop then links each stop to the one before it. With fewer than two stops
    // nothing is linked.
    enOrdenDeTab(guardia_->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly)->layout(), orden);
    for (size_t i = 1; i < orden.size(); ++i) QWidget::setTabOrder(orden[i - 1], orden[i]);
}

void MensajeAHitoSheet::disponerColumnas() {
    // The compact form has no columns to arrange, and a body without a width says nothing about
    // which arrangement fits.
    if (!columnas_ || cuerpo_->width() <= 0) return;
    disponerColumnas(cuerpo_->width());
}

// Chooses one column or two from the body's width, where 48 is the sum of its side margins: 768
// leaves 720 and gives two columns, 767 gives one. It can run repeatedly, so both branches set
// everything that the other one changes.
void MensajeAHitoSheet::disponerColumnas(int anchoDelCuerpo) {
    const bool dos = anchoDelCuerpo - 48 >= kAnchoDeDosColumnas;
    columnas_->setDirection(dos ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    columnas_->setSpacing(dos ? 24 : 20);
    if (dos) {
        lateral_->setFixedWidth(kAnchoLateral);
    } else {
        // setFixedWidth sets the minimum and the maximum together, so both limits must be lifted
        // before the side card can spread over the full width.
        lateral_->setMinimumWidth(0);
        lateral_->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    // Side by side, the card keeps its own height at the top of the row; with the alignment
    // cleared it fills the cell it is given.
    columnas_->setAlignment(lateral_, dos ? Qt::AlignTop : Qt::Alignment());
    atajo_->setVisible(dos);
}

void MensajeAHitoSheet::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    disponerColumnas();
}

bool MensajeAHitoSheet::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && cuerpo_ && watched == cuerpo_) disponerColumnas();
    if (event->type() == QEvent::Resize && watched == crear_) ajustarTextoDeCrear();
    // Neither resize is consumed, so the body and the button still handle their own events.
    return QWidget::eventFilter(watched, event);
}

void MensajeAHitoSheet::paintEvent(QPaintEvent*) {
    if (compacta_) return;
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c.divisor, 1));
    p.setBrush(Qt::NoBrush);
    // The half pixel inset puts the centre of the one pixel line inside the widget: at a width of
    // 100 it runs from 0.5 to 99.5 and is not cut at the edge. The radius is the same 16 that
    // mostrarMensajeAHito gives the dialog.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

// ---- Actions ----

void MensajeAHitoSheet::_crear() {
    // The shortcuts reach this point even when the button is disabled, so the state decides again.
    // No value means that it refused, and the sheet stays open.
    std::optional<DatosDeHito> datos = estado_._crear();
    if (!datos) return;
    *salida_ = std::move(datos);
    // The answer is stored before the layer closes, because mostrarMensajeAHito reads it once its
    // wait ends. Clearing the flag keeps the guard from asking about changes that have just been
    // handed over.
    guardia_->setHayCambios(false);
    if (CapaModal* capa = CapaModal::de(this)) capa->cerrar(true);
}

// Leaves without a question even when there are changes, since the flag is cleared first. salida_
// is not written, so the caller receives no data.
void MensajeAHitoSheet::cancelar() {
    guardia_->setHayCambios(false);
    if (CapaModal* capa = CapaModal::de(this)) capa->cerrar();
}

// Unlike cancelar, this leaves the flag as it is and only attempts to leave, so unsaved changes
// can still bring up the question.
void MensajeAHitoSheet::pedirCierre() {
    if (CapaModal* capa = CapaModal::de(this)) capa->intentarSalir();
}

QCoro::Task<bool> MensajeAHitoSheet::_confirmarDescarte() {
    auto pregunta = preguntarSiDescartar(this, false);
    const DecisionAlSalir d = co_await pregunta;
    // Only an explicit decision to discard counts as yes; whatever else the question returns keeps
    // the form open.
    co_return d == DecisionAlSalir::descartar;
}

QCoro::Task<void> MensajeAHitoSheet::_elegirFecha() {
    QPointer<MensajeAHitoSheet> yo(this);
    auto calendario = mostrarCalendario(this, QDateTime::currentDateTime());
    const std::optional<QDateTime> elegida = co_await calendario;
    // The sheet may have been destroyed while the calendar was open, so members are reached
    // through yo from here on. Closing the calendar without a choice leaves the earlier date in
    // place.
    if (!yo || !elegida) co_return;
    // Today is read after the wait, in local time, so a calendar left open past midnight is
    // measured against the new day.
    const QDate hoy = QDateTime::fromMSecsSinceEpoch(Clock::system().now()).date();
    yo->estado_._fecha = fechaLimiteDeHito(elegida->date(), hoy);
    yo->refrescar();
}

void MensajeAHitoSheet::agregarImagen(const QByteArray& bytes, const QString& extension, const QString& tipo) {
    // The picture is handed to the strip and the state is not written here. Without a strip it is
    // dropped.
    if (tira_) tira_->agregar(bytes, extension, tipo);
}

QCoro::Task<void> MensajeAHitoSheet::pegarEnDescripcion() {
    QPointer<MensajeAHitoSheet> yo(this);
    auto lectura = leerImagenDelPortapapeles();
    const std::optional<ImagenPegada> imagen = co_await lectura;
    // After the wait the sheet or its strip may not exist, and the clipboard may have held no
    // picture; in these cases the paste ends without a message.
    if (!yo || !imagen || !yo->tira_) co_return;
    yo->agregarImagen(imagen->bytes, imagen->formato);
}

// ---- Opening ----

namespace {

// Takes the weak pointer by value so that it lives in the coroutine's own frame. A layer that is
// already gone gives an empty QVariant at once, where waiting for its result would not be
// possible.
QCoro::Task<QVariant> esperarCapa(QPointer<CapaModal> capa) {
    if (!capa) co_return QVariant();
    auto espera = capa->resultado();
    const QVariant v = co_await espera;
    co_return v;
}

}  // namespace

QCoro::Task<std::optional<DatosDeHito>> mostrarMensajeAHito(QWidget* contexto, ParametrosDeMensajeAHito hoja) {
    const QWidget* ventana = contexto->window();
    const bool dialogo = AppBreakpoints::isDesktop(ventana->width());
    // The frame is chosen once, from the window's width at opening. Later resizing rearranges the
    // columns of the wide frame but does not swap it for the compact one.
    hoja.compacta = !dialogo;
    const bool enfocarTitulo = dialogo || hoja.tituloSugerido.isEmpty();
    // Owned jointly by the sheet and this coroutine, so the answer can still be read after the
    // sheet has been destroyed.
    auto salida = std::make_shared<std::optional<DatosDeHito>>();
    const TolvanColors c = TolvanColorsX::colors(contexto);
    const CapaModal::Constructor construir = [hoja, salida](QWidget* tarjeta) -> QWidget* {
        return new MensajeAHitoSheet(hoja, salida, tarjeta);
    };
    // The sheet built by the layer, found by the result it writes to.
    MensajeAHitoSheet* abierta = nullptr;
    // Remembers the sheet while the layer builds it. The captures are references to locals of this
    // coroutine, and abierta is checked right after opening, so this relies on the layer calling
    // the builder while it opens and not later.
    const CapaModal::Constructor construirYRecordar = [&](QWidget* tarjeta) -> QWidget* {
        auto* w = static_cast<MensajeAHitoSheet*>(construir(tarjeta));
        abierta = w;
        return w;
    };
    QCoro::Task<QVariant> espera;
    if (dialogo) {
        CapaModal::Opciones o;
        o.forma = CapaModal::Forma::dialogo;
        // The same formula as at the end of construirAncha, which picks the columns before the
        // dialog is placed. Change both together, or the first arrangement will be made for the
        // wrong width.
        o.ancho = std::min(920.0, ventana->width() - 48.0);
        o.radio = 16;
        o.clave = QStringLiteral("hoja-mensaje-a-hito");
        o.fondo = c.superficie;
        // QCoro runs a task from the moment of the call, so the wait for the result has already
        // begun when the focus is set below.
        espera = esperarCapa(CapaModal::abrir(contexto, o, construirYRecordar));
    } else {
        espera = mostrarHojaProtegida(contexto, c.superficie, construirYRecordar);
    }
    if (abierta) {
        if (enfocarTitulo) {
            // The name comes from construirCampos, and the lookup needs the field's editor to
            // carry it. Renaming it there without changing it here leaves nothing to focus.
            abierta->findChild<QPlainTextEdit*>(QStringLiteral("hito-titulo"))->setFocus(Qt::PopupFocusReason);
        } else {
            // With a suggested title in the compact form the sheet itself takes the focus, so the
            // creation shortcuts work without a field being entered first.
            abierta->setFocus(Qt::PopupFocusReason);
        }
    }
    // The layer's own result is ignored. What counts is the shared optional, which has a value
    // only if _crear stored one before closing.
    co_await espera;
    co_return *salida;
}

}  // namespace tolvan

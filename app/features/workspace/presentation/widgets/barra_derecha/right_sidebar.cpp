/*
 * Turns the view-model's current snapshot into one visible page of a stack. The constructor builds
 * the list page, connects to the model and calls `seguirModelo`, which picks the page by mode and
 * makes the contact, group and details panels when first needed. A change inside some cards goes
 * through `seguirTarjetas` instead and touches just those rows. The list reports taps as row
 * numbers, which are looked up in the same snapshot: a task with an id opens its sheets here, one
 * without goes out by its position.
 */
#include "features/workspace/presentation/widgets/barra_derecha/right_sidebar.h"

#include "core/ui/controles/boton_de_contorno.h"
#include "core/ui/controles/user_avatar.h"
#include "core/ui/dialogos/preguntar_si_descartar.h"
#include "core/ui/iconos/icono.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/vistas/empty_state.h"
#include "features/escritorio/hueco_de_ventana.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/barra_derecha/modelo_de_barra_derecha.h"
#include "features/workspace/presentation/viewmodels/estado_de_pantalla_principal.h"
#include "features/workspace/presentation/viewmodels/modelo_del_tablero.h"
#include "features/workspace/presentation/viewmodels/tarea/detalle_de_tarea.h"
#include "features/workspace/presentation/widgets/barra_derecha/detalles_de_la_barra.h"
#include "features/workspace/presentation/widgets/barra_derecha/lista_de_tareas_de_la_barra.h"
#include "features/workspace/presentation/widgets/info/contact_info_sidebar.h"
#include "features/workspace/presentation/widgets/info/group_info_dialog.h"
#include "features/workspace/presentation/widgets/tableros/selector_de_estado.h"
#include "features/workspace/presentation/widgets/tareas/pagina_de_ticket.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tolvan {

namespace {

// A bar on the surface colour with a divider line under it.
class BarraConDivisor : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The divider fills the last pixel row: in a bar 60 high, y = 59. The colours are looked up at
    // each paint, so a new theme shows on the next repaint.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const TolvanColors c = TolvanColorsX::colors(this);
        p.fillRect(rect(), c.superficie);
        p.fillRect(QRect(0, height() - 1, width(), 1), c.divisor);
    }
};

QLabel* etiqueta(const QString& texto, int px, QFont::Weight peso, QWidget* padre) {
    auto* l = new QLabel(texto, padre);
    QFont f = l->font();
    f.setPixelSize(px);
    f.setWeight(peso);
    l->setFont(f);
    return l;
}

}  // namespace

// The order matters: `construirLista` must come before `seguirModelo`, which writes to the labels,
// avatar and list made there. `reconstruirPaneles` finds no panels yet and just leaves their
// pointers null. Without a `contexto` the sheets and toasts go over the sidebar itself.
RightSidebar::RightSidebar(WorkspaceController& controller, EstadoDePantallaPrincipal& estado, QWidget* contexto,
                           QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      estado_(estado),
      contexto_(contexto ? contexto : this),
      modelo_(new ModeloDeBarraDerecha(controller, estado, this)),
      tablero_(nullptr),
      paginas_(new QStackedWidget(this)) {
    setObjectName(QStringLiteral("right-sidebar"));
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->addWidget(paginas_);
    construirLista();
    reconstruirPaneles();
    connect(modelo_, &ModeloDeBarraDerecha::cambiado, this, &RightSidebar::seguirModelo);
    connect(modelo_, &ModeloDeBarraDerecha::tarjetasCambiadas, this, &RightSidebar::seguirTarjetas);
    seguirModelo();
}

RightSidebar::~RightSidebar() = default;

ModoDeBarraDerecha RightSidebar::modo() const { return modelo_->foto().modo; }

QWidget* RightSidebar::vista() const { return paginas_->currentWidget(); }

DetallesDeLaBarra* RightSidebar::detalles() const { return detalles_; }

// The panels are given the width class when they are built, so a change discards them instead of
// telling them. The same value returns early, which keeps the open panels as they are.
void RightSidebar::setEscritorio(bool escritorio) {
    if (escritorio == escritorio_) return;
    escritorio_ = escritorio;
    reconstruirPaneles();
    // The details panel's header follows the width: a new panel.
    if (detalles_) {
        paginas_->removeWidget(detalles_);
        detalles_->deleteLater();
        detalles_ = nullptr;
    }
    // Comes last, once `escritorio_` is new and the old panels are gone: the current mode's panel
    // is built again for the new width, and in list mode the header and group card are shown or
    // hidden.
    seguirModelo();
}

// ---- List mode ----

void RightSidebar::construirLista() {
    paginaDeLista_ = new QWidget(paginas_);
    paginaDeLista_->setObjectName(QStringLiteral("barra-derecha-lista"));
    auto* columna = new QVBoxLayout(paginaDeLista_);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    cabecera_ = construirCabecera(paginaDeLista_);
    columna->addWidget(cabecera_);
    tarjetaDelGrupo_ = construirTarjetaDelGrupo(paginaDeLista_);
    columna->addWidget(tarjetaDelGrupo_);
    tituloDeTareas_ = etiqueta(QString(), 12, QFont::Bold, paginaDeLista_);
    tituloDeTareas_->setObjectName(QStringLiteral("barra-derecha-titulo-de-tareas"));
    tituloDeTareas_->setContentsMargins(16, 12, 16, 8);
    tituloDeTareas_->setForegroundRole(QPalette::PlaceholderText);
    columna->addWidget(tituloDeTareas_);
    // A stack inside the list page swaps the cards for the empty message, so the header, group
    // card and title stay in place for both.
    cuerpoDeLista_ = new QStackedWidget(paginaDeLista_);
    lista_ = new ListaDeTareasDeLaBarra(cuerpoDeLista_);
    cuerpoDeLista_->addWidget(lista_);
    EmptyState::Datos vacio;
    vacio.titulo = QStringLiteral("Este grupo todavía no tiene tareas");
    vacio.mensaje = QStringLiteral("Creá una desde el tablero, o desde el menú de un mensaje del chat.");
    vacio.icono = QStringLiteral("flag");
    vacio.primaria = {QStringLiteral("Abrir el tablero"), [this] { Q_EMIT onOpenBoard(); },
                      QStringLiteral("view_kanban")};
    vacio_ = new EmptyState(vacio, cuerpoDeLista_);
    vacio_->setObjectName(QStringLiteral("vacio-sin-hitos"));
    cuerpoDeLista_->addWidget(vacio_);
    columna->addWidget(cuerpoDeLista_, 1);
    paginas_->addWidget(paginaDeLista_);
    connect(lista_, &ListaDeTareasDeLaBarra::tocada, this, &RightSidebar::tocarTarjeta);
    connect(lista_, &ListaDeTareasDeLaBarra::cambiarEstado, this, [this](int fila) {
        const auto& tareas = modelo_->foto().tareas;
        if (fila < 0 || std::size_t(fila) >= tareas.size() || tareas[std::size_t(fila)].id.isEmpty()) return;
        // The board model is made by the first sheet that needs it and then shared by the state
        // selector and the actions sheet; as a child of the sidebar it lasts as long as the
        // sidebar.
        if (!tablero_) tablero_ = new ModeloDelTablero(controller_, this);
        showMilestoneStateSelector(contexto_, *tablero_, tareas[std::size_t(fila)].id);
    });
    connect(lista_, &ListaDeTareasDeLaBarra::pulsadaLarga, this, [this](int fila) {
        const FotoDeBarraDerecha& foto = modelo_->foto();
        if (fila < 0 || std::size_t(fila) >= foto.tareas.size()) return;
        const TarjetaFlotante& t = foto.tareas[std::size_t(fila)];
        // The sheet acts on the task through the server, by its id: a task without one is
        // opened as a tap opens it, at its own position.
        if (t.id.isEmpty()) {
            tocarTarjeta(fila);
            return;
        }
        // This check must stay after the one for the id: a long press on a task without an id
        // opens it even for someone who cannot manage the group, while the actions sheet needs
        // that right.
        if (!foto.puedeGestionar) return;
        if (!tablero_) tablero_ = new ModeloDelTablero(controller_, this);
        showMilestoneActionsSheet(contexto_, *tablero_, t.id, t.titulo, false);
    });
}

QWidget* RightSidebar::construirCabecera(QWidget* padre) {
    auto* barra = new BarraConDivisor;
    barra->setFixedHeight(60);
    auto* fila = new QHBoxLayout(barra);
    // The bottom margin of 1 keeps the row off the divider painted there: 59 of the 60 pixels are
    // left for the buttons, which are at least 44 high.
    fila->setContentsMargins(16, 0, 8, 1);
    fila->setSpacing(4);
    auto* titulo = etiqueta(QStringLiteral("Tareas del grupo"), 17, QFont::Bold, barra);
    titulo->setObjectName(QStringLiteral("barra-derecha-titulo"));
    titulo->setMinimumWidth(40);
    // With `Ignored` the title's text width does not count in the layout, so a narrow sidebar cuts
    // the title down towards 40 px before the buttons lose room.
    titulo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    fila->addWidget(titulo, 1);
    auto* tablero = new QToolButton(barra);
    tablero->setObjectName(QStringLiteral("sidebar-open-board"));
    tablero->setText(QStringLiteral("Tablero"));
    tablero->setIcon(icono("view_kanban", RanuraDeColor::acento, tablero));
    tablero->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tablero->setToolTip(QStringLiteral("Tablero del grupo"));
    tablero->setAutoRaise(true);
    tablero->setMinimumHeight(44);
    tablero->setCursor(Qt::PointingHandCursor);
    connect(tablero, &QToolButton::clicked, this, &RightSidebar::onOpenBoard);
    fila->addWidget(tablero);
    auto* cerrar = new QToolButton(barra);
    cerrar->setObjectName(QStringLiteral("barra-derecha-cerrar"));
    cerrar->setIcon(icono("close", RanuraDeColor::textoSecundario, cerrar));
    cerrar->setToolTip(QStringLiteral("Cerrar"));
    cerrar->setAccessibleName(QStringLiteral("Cerrar"));
    cerrar->setAutoRaise(true);
    cerrar->setMinimumSize(44, 44);
    connect(cerrar, &QToolButton::clicked, this, &RightSidebar::onClose);
    fila->addWidget(cerrar);
    // Kept clear of the window's caption buttons.
    return new HuecoDeVentana(barra, padre);
}

QWidget* RightSidebar::construirTarjetaDelGrupo(QWidget* padre) {
    auto* tarjeta = new QWidget(padre);
    tarjeta->setObjectName(QStringLiteral("barra-derecha-grupo"));
    auto* columna = new QVBoxLayout(tarjeta);
    columna->setContentsMargins(16, 20, 16, 8);
    columna->setSpacing(6);
    DatosDeAvatar datos;
    datos.radius = 36;
    datos.icono = icono("group", RanuraDeColor::acento, tarjeta);
    avatar_ = new UserAvatar(datos, tarjeta);
    columna->addWidget(avatar_, 0, Qt::AlignHCenter);
    nombreDelGrupo_ = etiqueta(QString(), 17, QFont::Bold, tarjeta);
    nombreDelGrupo_->setAlignment(Qt::AlignHCenter);
    nombreDelGrupo_->setWordWrap(true);
    columna->addWidget(nombreDelGrupo_);
    miembros_ = etiqueta(QString(), 13, QFont::Normal, tarjeta);
    miembros_->setAlignment(Qt::AlignHCenter);
    miembros_->setForegroundRole(QPalette::PlaceholderText);
    columna->addWidget(miembros_);
    auto* info = new BotonDeContorno(NombreDeIcono("settings"), QStringLiteral("Info del grupo"), 44, tarjeta);
    info->setObjectName(QStringLiteral("barra-derecha-info-del-grupo"));
    connect(info, &QPushButton::clicked, this, [this] { estado_.openWorkspaceInfo(); });
    columna->addWidget(info, 0, Qt::AlignHCenter);
    return tarjeta;
}

// ---- Following the view-model ----

// The contact and group panels are made when their mode first shows: most sidebars show only
// the list, and every page of the stack is laid out for its size.
void RightSidebar::reconstruirPaneles() {
    for (QWidget* viejo : {static_cast<QWidget*>(contacto_), static_cast<QWidget*>(grupo_)}) {
        if (!viejo) continue;
        paginas_->removeWidget(viejo);
        // A widget without a parent is a window of its own, so it is hidden before it is detached.
        // The deletion waits for the event loop, so a panel whose own handler led here is not
        // destroyed while that handler runs.
        viejo->hide();
        viejo->setParent(nullptr);
        viejo->deleteLater();
    }
    contacto_ = nullptr;
    grupo_ = nullptr;
}

ContactInfoSidebar* RightSidebar::hacerPanelDeContacto() {
    if (!contacto_) {
        contacto_ = new ContactInfoSidebar(controller_, escritorio_, paginas_);
        connect(contacto_, &ContactInfoSidebar::onClose, this, &RightSidebar::onClose);
        paginas_->addWidget(contacto_);
    }
    return contacto_;
}

GroupInfoDialog* RightSidebar::hacerPanelDeGrupo() {
    if (!grupo_) {
        grupo_ = new GroupInfoDialog(controller_, escritorio_, escritorio_, paginas_);
        // Both ways out only close the info in the main screen's state; the page turns later, when
        // the model reports the new mode to `seguirModelo`.
        connect(grupo_, &GroupInfoDialog::onBack, this, [this] { estado_.closeWorkspaceInfo(); });
        connect(grupo_, &GroupInfoDialog::onOpenTasks, this, [this] { estado_.closeWorkspaceInfo(); });
        paginas_->addWidget(grupo_);
        // Its board, member and access actions are the host's.
        Q_EMIT panelDeGrupoHecho(grupo_);
    }
    return grupo_;
}

// Each mode but the list returns from the switch, so the list page is filled only while its mode
// is on; coming back fills it again from the whole snapshot, which makes up for the skipped
// updates.
void RightSidebar::seguirModelo() {
    const FotoDeBarraDerecha& foto = modelo_->foto();
    // Unlike the contact and group panels, which stay in the stack, the details panel is dropped
    // when its mode ends, and the next time the mode starts it gets a new one.
    if (foto.modo != ModoDeBarraDerecha::detalles && detalles_) {
        paginas_->removeWidget(detalles_);
        detalles_->hide();
        detalles_->deleteLater();
        detalles_ = nullptr;
    }
    switch (foto.modo) {
        case ModoDeBarraDerecha::contacto:
            paginas_->setCurrentWidget(hacerPanelDeContacto());
            return;
        case ModoDeBarraDerecha::info:
            paginas_->setCurrentWidget(hacerPanelDeGrupo());
            return;
        case ModoDeBarraDerecha::detalles:
            if (!detalles_) {
                detalles_ = new DetallesDeLaBarra(controller_, escritorio_, contexto_, paginas_);
                connect(detalles_, &DetallesDeLaBarra::onClose, this, &RightSidebar::onClose);
                paginas_->addWidget(detalles_);
            }
            paginas_->setCurrentWidget(detalles_);
            return;
        case ModoDeBarraDerecha::lista:
            break;
    }
    cabecera_->setVisible(escritorio_);
    tarjetaDelGrupo_->setVisible(escritorio_);
    // Starts from the avatar's own data and changes just the picture, so the radius of 36 and the
    // group icon set when it was built stay.
    DatosDeAvatar datos = avatar_->datos();
    datos.imageUrl = foto.fotoDelGrupo;
    avatar_->setDatos(datos);
    nombreDelGrupo_->setText(foto.nombreDelGrupo);
    miembros_->setText(foto.textoDeMiembros());
    tituloDeTareas_->setText(foto.tituloDeTareas());
    lista_->ponerTarjetas(foto.tareas, foto.etiquetas, foto.puedeGestionar);
    cuerpoDeLista_->setCurrentWidget(foto.tareas.empty() ? static_cast<QWidget*>(vacio_) : lista_);
    paginas_->setCurrentWidget(paginaDeLista_);
}

// Leaves the title, the member text and the empty message alone, so it fits changes within
// existing rows; when tasks are added or removed, the list must go through `seguirModelo`.
void RightSidebar::seguirTarjetas(const std::vector<int>& filas) {
    lista_->cambiarTarjetas(modelo_->foto().tareas, filas);
}

void RightSidebar::tocarTarjeta(int fila) {
    const auto& tareas = modelo_->foto().tareas;
    if (fila < 0 || std::size_t(fila) >= tareas.size()) return;
    const QString id = tareas[std::size_t(fila)].id;
    if (!id.isEmpty()) {
        showGroupTaskDetail(contexto_, controller_, id);
        return;
    }
    // With no id the position is what identifies the task: row 2 on a desktop goes out as (2,
    // true), on a narrow window as (2, false).
    Q_EMIT onSelectMilestone(fila, escritorio_);
}

// The id is read before the details close, while the task is still the selected one. The request
// is moved into `avisarSiFalla` together with the failure title for this outcome; without an id
// nothing is sent and the details just close.
void resolveSelectedMilestone(QWidget* context, WorkspaceController& controller, std::optional<QString> outcome) {
    if (const std::optional<QString> id = idDeLaTareaElegida(controller)) {
        auto pedido = controller.closeMilestone(*id, outcome);
        avisarSiFalla(context, std::move(pedido), DetalleDeTarea::tituloDelFallo(outcome));
    }
    controller.closeMilestoneDetails();
}

}  // namespace tolvan

/*
 * Shows the teams of a workspace as a list that opens a page per team, as that page, or as a list
 * and a detail side by side. The three views rebuild their content from the controller's state on
 * its cambiado signal and carry the scroll position over by hand. A detail lives only until the
 * next rebuild, so its signals go to the common base view, which passes them up or runs the visit
 * and the task request itself. What must outlast a detail sits in a shared MemoriaDeEquipos. The
 * people widget handed in is moved between trees, and has to leave an old tree before that tree is
 * deleted.
 */
#include "features/workspace/presentation/widgets/secciones/equipo_views.h"

#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"
#include "features/workspace/presentation/widgets/secciones/avisos_de_seccion.h"
#include "features/workspace/presentation/widgets/secciones/columna_de_equipos.h"
#include "features/workspace/presentation/widgets/secciones/equipo_detalle.h"
#include "features/workspace/presentation/widgets/secciones/piezas_de_equipos.h"
#include "features/workspace/presentation/widgets/secciones/reglas_de_equipos.h"

#include "core/ui/controles/tirar_para_actualizar.h"
#include "core/ui/iconos/icono.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/pedidos_a_equipos.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tolvan {

namespace {

// Makes a vertical scroll area with no frame or fill of its own. `clave` becomes the object name,
// and posicionDe finds the area of the previous build by that same name, so a rebuild must use the
// same key.
QScrollArea* desplazable(const QString& clave, QWidget* parent) {
    auto* area = new QScrollArea(parent);
    area->setObjectName(clave);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->viewport()->setAutoFillBackground(false);
    return area;
}

// The name of the control holding the keyboard focus inside `viejo`, if one does.
QString nombreDelFoco(const QWidget* viejo) {
    const QWidget* foco = QApplication::focusWidget();
    // isAncestorOf is strict, so focus on `viejo` itself counts as none. A focused control without
    // an object name also gives an empty string, which enfocarDeNuevo takes as nothing to restore.
    return viejo && foco && viejo->isAncestorOf(foco) ? foco->objectName() : QString();
}

// A view made again keeps the focus on the control of the same name: the old one goes away
// with the focus, which otherwise fell on the window itself (its ring around all of it).
void enfocarDeNuevo(QWidget* nuevo, const QString& nombre) {
    if (nombre.isEmpty()) return;
    // If the rebuilt view no longer has a control of that name, the focus is left where it is.
    if (QWidget* igual = nuevo->findChild<QWidget*>(nombre)) igual->setFocus(Qt::OtherFocusReason);
}

// Replaces `viejo` in `raiz` with `nuevo` (the old one goes on a later turn: one of its
// buttons may be the one being clicked).
void reemplazar(QVBoxLayout* raiz, QWidget*& viejo, QWidget* nuevo) {
    // Read before anything below: hiding the old view takes the focus away from it, and clearing
    // the names would leave nothing to look up.
    const QString foco = nombreDelFoco(viejo);
    if (viejo) {
        viejo->hide();
        // The old tree stays a child of the view until the event loop deletes it. With its names
        // cleared, a search by name from above finds the new widgets and not the ones on their way
        // out.
        viejo->setObjectName(QString());
        for (QWidget* w : viejo->findChildren<QWidget*>()) w->setObjectName(QString());
        viejo->deleteLater();
    }
    raiz->addWidget(nuevo, 1);
    // `viejo` is a reference to the caller's member, so this makes the new widget the one that the
    // next rebuild replaces.
    viejo = nuevo;
    enfocarDeNuevo(nuevo, foco);
}

// Scroll offset of the area named `clave` inside `contenido`, or 0 when there is no content yet or
// the last build had no such area, as after the view without teams.
int posicionDe(QWidget* contenido, const QString& clave) {
    auto* area = contenido ? contenido->findChild<QScrollArea*>(clave) : nullptr;
    return area ? area->verticalScrollBar()->value() : 0;
}

// The cards of a list of teams under their section title, in `area`; `alTocar` gets the
// team's id.
template <typename AlTocar>
void tarjetas(QVBoxLayout* lista, const QString& titulo, const std::vector<Equipo>& equipos,
              const MobileWorkspaceController& controller, const QString& elegido, QScrollArea* area, QWidget* parent,
              AlTocar alTocar) {
    // A group without teams adds nothing, not even its title.
    if (equipos.empty()) return;
    lista->addWidget(new _Seccion(titulo, static_cast<int>(equipos.size()), true, parent));
    auto* columna = new ColumnaDeEquipos(equipos, controller, elegido, area->viewport(), parent);
    QObject::connect(columna, &ColumnaDeEquipos::alTocar, parent, [alTocar](const QString& id) { alTocar(id); });
    // The column is told of each scroll step through `colocar`. As the column is the receiver, the
    // connection ends when a rebuild deletes it.
    QObject::connect(area->verticalScrollBar(), &QScrollBar::valueChanged, columna, &ColumnaDeEquipos::colocar);
    lista->addWidget(columna);
}

// Adds the tile of the user's own state at the top of a list. When `_MiEstado::de` gives no tile,
// the list gets no row and no margin for it.
void miEstado(QVBoxLayout* lista, const MobileWorkspaceController& controller, VistaDeEquipos* vista, QWidget* parent) {
    _MiEstado* tile = _MiEstado::de(controller, parent);
    if (!tile) return;
    // The tile goes along in the signal. It is the sender of the click, so the raw pointer
    // captured here is valid while the handler starts; a receiver that keeps it must allow for the
    // rebuild that deletes it.
    QObject::connect(tile, &QAbstractButton::clicked, vista, [vista, tile] { Q_EMIT vista->alCambiarMiEstado(tile); });
    auto* margen = new QHBoxLayout;
    margen->setContentsMargins(16, 12, 16, 0);
    margen->addWidget(tile);
    lista->addLayout(margen);
}

}  // namespace

// Starts with a memory of its own. EquipoPagina swaps it for the one of the view that opened it.
VistaDeEquipos::VistaDeEquipos(MobileWorkspaceController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller), memoria_(std::make_shared<MemoriaDeEquipos>()) {}

VistaDeEquipos::~VistaDeEquipos() = default;

// Has to be called for each new EquipoDetalle, since the connections die with the old one. Three
// signals are passed on unchanged; the visit and the task request run in this view.
void VistaDeEquipos::seguirDetalle(EquipoDetalle* detalle) {
    connect(detalle, &EquipoDetalle::onOpenChat, this, &VistaDeEquipos::onOpenChat);
    connect(detalle, &EquipoDetalle::onOpenGroupBoard, this, &VistaDeEquipos::onOpenGroupBoard);
    connect(detalle, &EquipoDetalle::onOpenPerson, this, &VistaDeEquipos::onOpenPerson);
    // The returned task is dropped on purpose: a QCoro task starts at once and goes on running
    // after its Task object is destroyed.
    connect(detalle, &EquipoDetalle::alEntrarDeVisita, this, [this](const QString& id) { _entrarDeVisita(id); });
    connect(detalle, &EquipoDetalle::alPedirTarea, this, &VistaDeEquipos::pedirTarea);
}

// `equipoId` is taken by value because the coroutine uses it after the suspension, when the string
// of the signal that started it may be gone.
QCoro::Task<void> VistaDeEquipos::_entrarDeVisita(QString equipoId) {
    // A reference of the coroutine's own, so the entry can be erased even if the view is destroyed
    // while the visit is being entered.
    const std::shared_ptr<MemoriaDeEquipos> memoria = memoria_;
    // A second request for the same team while the first is running is ignored; visits to
    // different teams do not block each other.
    if (memoria->visitasEnCurso.contains(equipoId)) co_return;
    memoria->visitasEnCurso.insert(equipoId);
    // Looked up now because it needs `this`, which may no longer exist after the wait.
    std::optional<Toaster> toaster = Toaster::maybeOf(this);
    QPointer<VistaDeEquipos> vivo(this);
    QPointer<MobileWorkspaceController> controller(&controller_);
    // The id is already in `visitasEnCurso` here, so a detail rebuilt while the visit is being
    // entered can see it.
    auto visita = controller_.visitar(equipoId);
    const std::optional<QString> chat = co_await visita;
    // Comes before the check of `vivo`: a page shares this memory with the view that opened it,
    // and an id left behind would make every later visit to that team return at the top.
    memoria->visitasEnCurso.erase(equipoId);
    if (!vivo) co_return;
    // The button is enabled again.
    vivo->reconstruir();
    if (chat) {
        // The receiver may close the page that holds this view, so nothing touches the view after
        // the signal.
        Q_EMIT vivo->onOpenChat(*chat);
        co_return;
    }
    if (!toaster) co_return;
    OpcionesDeToast opciones;
    opciones.error = true;
    // The controller may also have gone during the wait. Without it, or without an error text in
    // it, the fixed message below is shown.
    const std::optional<QString> error = controller ? controller->error() : std::nullopt;
    toaster->mostrar(error.value_or(QStringLiteral("No pudimos entrar de visita.")), opciones);
}

void VistaDeEquipos::pedirTarea(const QString& equipoId) {
    // The team is looked up again by id at the time of the click; if it has left the state,
    // nothing happens.
    const Equipo* equipo = _equipoPorId(controller_.equipos(), equipoId);
    if (!equipo) return;
    const std::optional<AvailabilityPerson> yo = controller_.me();
    // The callback can come after this view is destroyed, and then the chat is not opened.
    QPointer<VistaDeEquipos> vivo(this);
    auto pedido =
        pedirTareaAEquipo(this, controller_, *equipo, yo ? yo->name : QString(), [vivo](const QString& chatId) {
            if (vivo) Q_EMIT vivo->onOpenGroupBoard(chatId);
        });
}

// ---- EquipoInicio ----

EquipoInicio::EquipoInicio(MobileWorkspaceController& controller, QWidget* peopleGrid, QWidget* parent)
    : VistaDeEquipos(controller, parent), peopleGrid_(peopleGrid) {
    setObjectName(QStringLiteral("equipo-inicio-vista"));
    raiz_ = new QVBoxLayout(this);
    raiz_->setContentsMargins(0, 0, 0, 0);
    raiz_->setSpacing(0);
    // The view holds the grid as a child while no content tree or page shows it.
    if (peopleGrid_) peopleGrid_->setParent(this);
    connect(&controller_, &MobileWorkspaceController::cambiado, this, &EquipoInicio::reconstruir);
    reconstruir();
}

void EquipoInicio::reconstruir() {
    // Read first, because reemplazar clears the names of the old tree and the search would then
    // give 0.
    const int posicion = posicionDe(contenido_, QStringLiteral("equipo-inicio"));
    const EquiposEstado& estado = controller_.equipos();
    auto* nuevo = new QWidget(this);
    auto* v = new QVBoxLayout(nuevo);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    // The pull watches the whole home, the rows built later included, so it outlives each
    // rebuild; it goes while the home shows no list, unless a refresh of it is still running.
    if (!estado.equipos.empty() && !tirar_) {
        tirar_ = tirarParaActualizarSecciones(*this, controller_);
    } else if (estado.equipos.empty() && tirar_ && !tirar_->actualizando()) {
        delete tirar_.data();
    }
    if (estado.equipos.empty()) {
        auto* sin = new _SinEquipos(estado.soyAdmin, nuevo);
        connect(sin, &_SinEquipos::alAbrirPanel, this, &VistaDeEquipos::alAbrirPanel);
        v->addWidget(sin);
        // While the people page has the grid, a rebuild must not pull it out of that page; the
        // empty view fills the space with a stretch instead.
        if (peopleGrid_ && !personasPrestadas_) {
            // The grid may still sit in the previous content, for example when two rebuilds in a
            // row find no teams. Moving it to the new tree before reemplazar keeps it from being
            // deleted with the old one.
            peopleGrid_->setParent(nuevo);
            v->addWidget(peopleGrid_, 1);
            // QWidget::setParent hides the widget, so it has to be shown again after each move.
            peopleGrid_->show();
        } else {
            v->addStretch(1);
        }
        reemplazar(raiz_, contenido_, nuevo);
        return;
    }
    if (peopleGrid_ && !personasPrestadas_) {
        // Takes the grid back from a previous view without teams before that tree is scheduled for
        // deletion. With teams on screen the grid stays hidden and is reached through the button
        // at the end of the list.
        peopleGrid_->setParent(this);
        peopleGrid_->hide();
    }
    QScrollArea* area = desplazable(QStringLiteral("equipo-inicio"), nuevo);
    auto* cuerpo = new QWidget(area);
    auto* lista = new QVBoxLayout(cuerpo);
    lista->setContentsMargins(0, 0, 0, 16);
    lista->setSpacing(0);
    miEstado(lista, controller_, this, cuerpo);
    const std::vector<Equipo> mios = estado.mios();
    const std::vector<Equipo> otros = estado.otros();
    if (mios.empty()) lista->addWidget(new _SinEquipoPropio(cuerpo));
    const auto abrir = [this](const QString& id) { _abrirPagina(id); };
    tarjetas(lista, QStringLiteral("Tus equipos"), mios, controller_, QString(), area, cuerpo, abrir);
    // With no teams of the user's own there is nothing for these to be "other" than, so the title
    // changes.
    tarjetas(lista, mios.empty() ? QStringLiteral("Equipos de la organización") : QStringLiteral("Otros equipos"),
             otros, controller_, QString(), area, cuerpo, abrir);
    if (peopleGrid_) {
        // The count is part of the label: with 12 people the button reads "Ver todas las personas
        // (12)". It is refreshed by the rebuild on the next change of the controller.
        auto* todas = botonDeEquipos(
            QStringLiteral("Ver todas las personas (") + QString::number(controller_.people().size()) + u')', "people",
            false, QStringLiteral("equipo-ver-personas"), cuerpo);
        connect(todas, &QPushButton::clicked, this, &EquipoInicio::_abrirPersonas);
        auto* margen = new QHBoxLayout;
        margen->setContentsMargins(16, 8, 16, 0);
        margen->addWidget(todas);
        lista->addLayout(margen);
    }
    lista->addStretch(1);
    area->setWidget(cuerpo);
    v->addWidget(area, 1);
    reemplazar(raiz_, contenido_, nuevo);
    area->verticalScrollBar()->setValue(posicion);
}

// Opens the people grid as a full page by lending it the very widget of the home, and takes it
// back when the layer closes. Without a grid it does nothing.
void EquipoInicio::_abrirPersonas() {
    if (!peopleGrid_) return;
    CapaModal::Opciones o;
    o.forma = CapaModal::Forma::pagina;
    o.clave = QStringLiteral("equipo-personas-capa");
    o.fondo = TolvanColorsX::colors(this).fondo;
    // The lambdas below hold a guarded pointer, since the grid can be destroyed while the page is
    // open.
    QPointer<QWidget> grilla = peopleGrid_;
    CapaModal* capa = CapaModal::abrir(this, o, [this, grilla](QWidget* tarjeta) -> QWidget* {
        auto* pagina = new QWidget(tarjeta);
        pagina->setObjectName(QStringLiteral("equipo-personas"));
        auto* v = new QVBoxLayout(pagina);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        auto* barra = new QHBoxLayout;
        barra->setContentsMargins(8, 8, 16, 4);
        auto* volver = new QToolButton(pagina);
        volver->setObjectName(QStringLiteral("equipo-personas-volver"));
        volver->setIcon(icono("arrow_back", RanuraDeColor::texto, pagina));
        volver->setIconSize(QSize(24, 24));
        volver->setFixedSize(44, 44);
        volver->setAutoRaise(true);
        volver->setToolTip(QStringLiteral("Volver"));
        volver->setAccessibleName(QStringLiteral("Volver"));
        connect(volver, &QToolButton::clicked, pagina, [pagina] {
            if (CapaModal* c = CapaModal::de(pagina)) c->cerrar();
        });
        barra->addWidget(volver);
        barra->addWidget(
            etiquetaDeSeccion(QStringLiteral("Personas"), 18, QFont::Bold, TolvanColorsX::colors(this).texto, pagina),
            1);
        v->addLayout(barra);
        // The home's own grid, lent to the page while it is open.
        if (grilla) {
            // From here until the layer closes, reconstruir leaves the grid where it is, however
            // often the controller changes.
            personasPrestadas_ = true;
            grilla->setParent(pagina);
            v->addWidget(grilla, 1);
            grilla->show();
        }
        return pagina;
    });
    if (!capa) return;
    connect(capa, &CapaModal::cerrada, this, [this, grilla] {
        // Cleared before the rebuild below, which would otherwise still treat the grid as lent.
        personasPrestadas_ = false;
        if (!grilla) return;
        grilla->hide();
        // Brings the grid out of the page so that it does not go with it. The rebuild then places
        // it: in the content if the teams have run out meanwhile, hidden if there are some.
        grilla->setParent(this);
        reconstruir();
    });
}

// Asks for the team's tasks and opens its page in a layer. The page follows the controller by
// itself, so tasks that arrive later show up through its own rebuild.
void EquipoInicio::_abrirPagina(const QString& equipoId) {
    controller_.cargarTareasDeEquipo(equipoId);
    CapaModal::Opciones o;
    o.forma = CapaModal::Forma::pagina;
    o.clave = QStringLiteral("equipo-pagina-capa");
    o.fondo = TolvanColorsX::colors(this).fondo;
    MobileWorkspaceController* c = &controller_;
    CapaModal::abrir(this, o, [this, c, equipoId](QWidget* tarjeta) -> QWidget* {
        // The page shares this view's memory: the chosen tab, the lists already requested and a
        // visit still being entered are kept when the page is closed and opened again.
        auto* pagina = new EquipoPagina(equipoId, *c, tarjeta, memoria_);
        // Finds the layer from the page at the time of the call, so no pointer to the layer has to
        // be kept.
        const auto cerrar = [pagina] {
            if (CapaModal* capa = CapaModal::de(pagina)) capa->cerrar();
        };
        connect(pagina, &EquipoPagina::alVolver, pagina, cerrar);
        // Leaving the section closes the page first.
        connect(pagina, &VistaDeEquipos::onOpenChat, this, [this, cerrar](const QString& id) {
            cerrar();
            Q_EMIT onOpenChat(id);
        });
        // A member's screen opens above the page.
        connect(pagina, &VistaDeEquipos::onOpenPerson, this, &VistaDeEquipos::onOpenPerson);
        connect(pagina, &VistaDeEquipos::onOpenGroupBoard, this, [this, cerrar](const QString& id) {
            cerrar();
            Q_EMIT onOpenGroupBoard(id);
        });
        return pagina;
    });
}

// ---- EquipoPagina ----

EquipoPagina::EquipoPagina(QString equipoId, MobileWorkspaceController& controller, QWidget* parent,
                           std::shared_ptr<MemoriaDeEquipos> memoria)
    : VistaDeEquipos(controller, parent), equipoId_(std::move(equipoId)) {
    // Must come before the first rebuild, which hands the memory to the detail. With a null
    // argument the page keeps the one made by the base constructor.
    if (memoria) memoria_ = std::move(memoria);
    setObjectName(QStringLiteral("equipo-pagina-") + equipoId_);
    const TolvanColors c = TolvanColorsX::colors(parent ? parent : this);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* barra = new QHBoxLayout;
    barra->setContentsMargins(8, 8, 16, 4);
    auto* volver = new QToolButton(this);
    volver->setObjectName(QStringLiteral("equipo-pagina-volver"));
    volver->setIcon(icono("arrow_back", RanuraDeColor::texto, this));
    volver->setIconSize(QSize(24, 24));
    volver->setFixedSize(44, 44);
    volver->setAutoRaise(true);
    volver->setToolTip(QStringLiteral("Volver"));
    volver->setAccessibleName(QStringLiteral("Volver"));
    // The page does not close itself; it only reports the press, and whoever opened it decides.
    connect(volver, &QToolButton::clicked, this, &EquipoPagina::alVolver);
    barra->addWidget(volver);
    // Left empty here: reconstruir sets the team's name, and sets it again if it changes.
    titulo_ = etiquetaDeSeccion(QString(), 18, QFont::Bold, c.texto, this);
    titulo_->setObjectName(QStringLiteral("equipo-pagina-titulo"));
    barra->addWidget(titulo_, 1);
    v->addLayout(barra);
    cuerpo_ = desplazable(QStringLiteral("equipo-pagina-cuerpo"), this);
    v->addWidget(cuerpo_, 1);
    connect(&controller_, &MobileWorkspaceController::cambiado, this, &EquipoPagina::reconstruir);
    reconstruir();
}

// Unlike the other two views, the bar and the scroll area stay and only the widget inside the area
// is changed.
void EquipoPagina::reconstruir() {
    // Read while the old body is still in place, as the range of the bar depends on it.
    const int posicion = cuerpo_->verticalScrollBar()->value();
    const Equipo* equipo = _equipoPorId(controller_.equipos(), equipoId_);
    titulo_->setText(equipo ? equipo->nombre : QStringLiteral("Equipo"));
    // QScrollArea::setWidget deletes the previous widget at once, and the change may come from a
    // click on one of its buttons. Taking it out first hands over its ownership, so it can be
    // deleted on a later turn instead.
    QWidget* viejo = cuerpo_->takeWidget();
    const QString foco = nombreDelFoco(viejo);
    if (viejo) {
        viejo->hide();
        for (QWidget* w : viejo->findChildren<QWidget*>()) w->setObjectName(QString());
        viejo->deleteLater();
    }
    // The page stays open when its team is gone. As `equipoId_` is kept, a later change that
    // brings the team back shows its detail again.
    if (!equipo) {
        const TolvanColors c = TolvanColorsX::colors(this);
        auto* mensaje = new QWidget(cuerpo_);
        mensaje->setObjectName(QStringLiteral("equipo-ya-no-esta"));
        auto* m = new QVBoxLayout(mensaje);
        m->setContentsMargins(32, 48, 32, 32);
        m->setSpacing(8);
        m->addStretch(1);
        auto* icono40 = new QLabel(mensaje);
        icono40->setPixmap(icono("groups", RanuraDeColor::textoSecundario, mensaje).pixmap(40, 40));
        m->addWidget(icono40, 0, Qt::AlignHCenter);
        m->addWidget(etiquetaDeSeccion(QStringLiteral("Este equipo ya no está"), 16, QFont::Bold, c.texto, mensaje), 0,
                     Qt::AlignHCenter);
        auto* texto = etiquetaDeSeccion(QStringLiteral("Puede que lo hayan archivado. Volvé a la lista de equipos."),
                                        14, QFont::Normal, c.textoSecundario, mensaje);
        texto->setWordWrap(true);
        texto->setAlignment(Qt::AlignHCenter);
        m->addWidget(texto);
        m->addStretch(2);
        cuerpo_->setWidget(mensaje);
        return;
    }
    // The detail stores an Equipo of its own, so this pointer into the controller's state is not
    // needed beyond the constructor.
    auto* detalle = new EquipoDetalle(*equipo, controller_, memoria_, cuerpo_);
    seguirDetalle(detalle);
    cuerpo_->setWidget(detalle);
    // setValue clamps to the current range: with 400 saved and a new maximum of 250, the bar ends
    // at 250.
    cuerpo_->verticalScrollBar()->setValue(posicion);
    enfocarDeNuevo(detalle, foco);
}

// ---- EquipoEscritorio ----

EquipoEscritorio::EquipoEscritorio(MobileWorkspaceController& controller, QWidget* peoplePanel, QWidget* parent)
    : VistaDeEquipos(controller, parent), peoplePanel_(peoplePanel) {
    setObjectName(QStringLiteral("equipo-escritorio"));
    raiz_ = new QVBoxLayout(this);
    raiz_->setContentsMargins(0, 0, 0, 0);
    raiz_->setSpacing(0);
    // Held here as a child while hidden; the view without teams borrows it.
    if (peoplePanel_) peoplePanel_->setParent(this);
    connect(&controller_, &MobileWorkspaceController::cambiado, this, &EquipoEscritorio::reconstruir);
    reconstruir();
}

// The choice is stored first because the rebuild reads it back from the controller. The tasks are
// asked for last, so the team is already on screen when they come in.
void EquipoEscritorio::_elegir(const QString& equipoId) {
    controller_.setEquipoElegido(equipoId);
    reconstruir();
    controller_.cargarTareasDeEquipo(equipoId);
}

// Builds the left side. `elegido` is the id of the team shown on the right, passed in because the
// controller may not have it as its choice yet: the first team is shown before it is chosen.
QWidget* EquipoEscritorio::construirLista(const QString& elegido, QWidget* parent) {
    const EquiposEstado& estado = controller_.equipos();
    const TolvanColors c = TolvanColorsX::colors(this);
    // Built where it stays (the body in the viewport): moving a built tree to another
    // parent polishes every widget in it again under the program's style sheet.
    QScrollArea* area = desplazable(QStringLiteral("equipo-escritorio-lista"), parent);
    area->setFixedWidth(kAnchoDeLista);
    auto* cuerpo = new QWidget(area->viewport());
    auto* lista = new QVBoxLayout(cuerpo);
    lista->setContentsMargins(0, 12, 0, 16);
    lista->setSpacing(0);
    auto* resumen = etiquetaDeSeccion(resumenDeEquipos(static_cast<int>(estado.equipos.size()), controller_.people()),
                                      13, QFont::Normal, c.textoSecundario, cuerpo);
    resumen->setObjectName(QStringLiteral("equipo-escritorio-resumen"));
    resumen->setContentsMargins(20, 0, 20, 0);
    lista->addWidget(resumen);
    miEstado(lista, controller_, this, cuerpo);
    const std::vector<Equipo> mios = estado.mios();
    if (mios.empty()) lista->addWidget(new _SinEquipoPropio(cuerpo));
    const auto elegir = [this](const QString& id) { _elegir(id); };
    // Both groups get the same `elegido`, as the team shown may be in either of them.
    tarjetas(lista, QStringLiteral("Tus equipos"), mios, controller_, elegido, area, cuerpo, elegir);
    tarjetas(lista, mios.empty() ? QStringLiteral("Equipos de la organización") : QStringLiteral("Otros equipos"),
             estado.otros(), controller_, elegido, area, cuerpo, elegir);
    lista->addStretch(1);
    area->setWidget(cuerpo);
    return area;
}

// Builds list and detail anew from the controller's state, or the empty view with the people
// panel. Both scroll offsets are read from the old content and set on the new one.
void EquipoEscritorio::reconstruir() {
    const EquiposEstado& estado = controller_.equipos();
    auto* nuevo = new QWidget(this);
    if (estado.equipos.empty()) {
        auto* v = new QVBoxLayout(nuevo);
        v->setContentsMargins(0, 0, 0, 0);
        auto* sin = new _SinEquipos(estado.soyAdmin, nuevo);
        connect(sin, &_SinEquipos::alAbrirPanel, this, &VistaDeEquipos::alAbrirPanel);
        v->addWidget(sin);
        if (peoplePanel_) {
            // Moved into the new tree before reemplazar schedules the old one for deletion, which
            // may be where the panel is now.
            peoplePanel_->setParent(nuevo);
            v->addWidget(peoplePanel_, 1);
            peoplePanel_->show();
        } else {
            v->addStretch(1);
        }
        reemplazar(raiz_, contenido_, nuevo);
        return;
    }
    if (peoplePanel_) {
        // The same care when teams appear: the panel leaves the old content first, then waits
        // hidden under this view.
        peoplePanel_->setParent(this);
        peoplePanel_->hide();
    }
    // The chosen team: the controller's choice, or the first of mine and then of the others.
    std::vector<Equipo> todos = estado.mios();
    // `otros()` returns a temporary that lives as long as the loop, so moving its teams out leaves
    // the controller's state untouched.
    for (Equipo& e : estado.otros()) todos.push_back(std::move(e));
    const Equipo* elegido = _equipoPorId(estado, controller_.equipoElegido().value_or(QString()));
    // `front()` relies on `mios()` and `otros()` together giving at least one team whenever
    // `equipos` has one. If the chosen id is gone, the user has no teams and the others are C and
    // D, the view shows C.
    const Equipo equipo = elegido ? *elegido : todos.front();
    // True when nothing is chosen and when the chosen team no longer exists. The flag keeps
    // several rebuilds in a row from queuing more than one timer.
    if (controller_.equipoElegido() != equipo.id && !eleccionPendiente_) {
        // After this frame, once: the first team is chosen and its tasks asked for.
        eleccionPendiente_ = true;
        QPointer<EquipoEscritorio> vivo(this);
        // Choosing calls reconstruir, so doing it here would start a rebuild inside this one. The
        // id is copied into the lambda because `equipo` is a local.
        QTimer::singleShot(0, this, [vivo, id = equipo.id] {
            if (!vivo) return;
            vivo->eleccionPendiente_ = false;
            // A hidden view leaves the choice alone. The flag is already cleared, so a later
            // rebuild can queue it again.
            if (vivo->isVisible() && vivo->controller_.equipoElegido() != id) vivo->_elegir(id);
        });
    }
    // Both offsets have to be read before reemplazar clears the names in the old content. The
    // search is confined to `contenido_`, so it cannot hit the new areas, which are children of
    // `nuevo`.
    const int posicion = posicionDe(contenido_, QStringLiteral("equipo-escritorio-lista"));
    const int posicionDelDetalle = posicionDe(contenido_, QStringLiteral("equipo-escritorio-detalle"));
    auto* h = new QHBoxLayout(nuevo);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    QWidget* lista = construirLista(equipo.id, nuevo);
    h->addWidget(lista);
    auto* divisor = new QWidget(nuevo);
    divisor->setFixedWidth(1);
    // A plain QWidget paints its palette's Window colour only with this set; without it the
    // one-pixel line would not show.
    divisor->setAutoFillBackground(true);
    QPalette pal = divisor->palette();
    pal.setColor(QPalette::Window, TolvanColorsX::colors(this).divisor);
    divisor->setPalette(pal);
    h->addWidget(divisor);
    QScrollArea* derecha = desplazable(QStringLiteral("equipo-escritorio-detalle"), nuevo);
    auto* marco = new QWidget(derecha->viewport());
    auto* fila = new QHBoxLayout(marco);
    fila->setContentsMargins(0, 0, 0, 0);
    // Each new detail gets the same memory, so the chosen tab and a visit in progress carry over
    // from the one it replaces.
    auto* detalle = new EquipoDetalle(equipo, controller_, memoria_, marco);
    detalle->setMaximumWidth(kAnchoDeDetalle);
    seguirDetalle(detalle);
    // The top alignment keeps a short detail at its own height instead of stretching it over the
    // whole area.
    fila->addWidget(detalle, 1, Qt::AlignTop);
    fila->addStretch(0);
    derecha->setWidget(marco);
    h->addWidget(derecha, 1);
    reemplazar(raiz_, contenido_, nuevo);
    // The cast holds only as long as construirLista returns the scroll area itself and not a
    // widget around it.
    static_cast<QScrollArea*>(lista)->verticalScrollBar()->setValue(posicion);
    derecha->verticalScrollBar()->setValue(posicionDelDetalle);
}

}  // namespace tolvan

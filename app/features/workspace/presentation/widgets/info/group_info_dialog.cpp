/*
 * Shows a group's details as a scrolling column with an optional header above and a foot below.
 * `reconstruir` empties the body and the foot and fills them from one snapshot of the group, whose
 * permissions decide which controls exist. A change in the controller does not rebuild at once:
 * `programarReconstruccion` queues a single rebuild for later in the event loop. Controls either
 * emit a signal for the host, such as opening the tasks, or start one of the dialog's own flows.
 * Since the widgets are replaced on each rebuild, handlers copy the ids and texts they need.
 */
#include "features/workspace/presentation/widgets/info/group_info_dialog.h"

#include "core/ui/iconos/icono.h"
#include "core/ui/menus/menu_adaptativo.h"
#include "core/ui/menus/menu_con_peligro.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/fuente_de_agentes.h"
#include "features/workspace/presentation/widgets/agentes_del_grupo/agentes_del_grupo.h"
#include "features/workspace/presentation/widgets/dialogs/image_viewer_dialog.h"
#include "features/workspace/presentation/widgets/info/piezas_de_info.h"
#include "features/workspace/presentation/viewmodels/reglas_de_info.h"
#include "features/workspace/presentation/widgets/info/workspace_dialogs.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tolvan {

// Builds the parts that last: the header, the scroll area and the two layouts. What depends on the
// group is left to `reconstruir`, which runs once here and again after changes.
GroupInfoDialog::GroupInfoDialog(WorkspaceController& controller, bool showHeader, bool conTareas, QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      sacarAgente_(std::make_shared<SacarAgenteDelWorkspace>(controller)),
      showHeader_(showHeader),
      conTareas_(conTareas) {
    setObjectName(QStringLiteral("info-grupo"));
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    if (showHeader_) {
        auto* cabecera = new QWidget(this);
        cabecera->setFixedHeight(60);
        auto* fila = new QHBoxLayout(cabecera);
        fila->setContentsMargins(4, 0, 16, 0);
        auto* atras = piezas::botonDeIcono("arrow_back", QStringLiteral("info-volver"),
                                           QStringLiteral("Volver a las tareas"), cabecera);
        connect(atras, &QToolButton::clicked, this, [this] { Q_EMIT onBack(); });
        fila->addWidget(atras);
        fila->addWidget(piezas::etiqueta(QStringLiteral("Info del grupo"), 17, cabecera, 700), 1);
        columna->addWidget(cabecera);
    }
    auto* scroll = piezas::desplazable(this);
    auto* contenido = new QWidget(scroll);
    cuerpo_ = new QVBoxLayout(contenido);
    cuerpo_->setContentsMargins(20, 20, 20, 20);
    cuerpo_->setSpacing(12);
    scroll->setWidget(contenido);
    // `setWidget` switches the automatic fill on, so this line has to stay after it.
    contenido->setAutoFillBackground(false);  // the panel paints its own background
    columna->addWidget(scroll, 1);
    // Outside the scroll area, so what goes in here stays in view while the body moves.
    pie_ = new QVBoxLayout();
    pie_->setContentsMargins(0, 0, 0, 8);
    columna->addLayout(pie_);
    connect(&controller_, &WorkspaceController::cambiado, this, &GroupInfoDialog::programarReconstruccion);
    reconstruir();
}

void GroupInfoDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), TolvanColorsX::colors(this).superficie);
}

// After the turn: the change may come from a control of the body, which the rebuild replaces.
void GroupInfoDialog::programarReconstruccion() {
    // Several changes in one turn lead to one rebuild: the first queues it and the others find the
    // flag set.
    if (pendiente_) return;
    pendiente_ = true;
    // Queued with this dialog as context, so Qt drops the call if the dialog is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this, vivo = QPointer<WorkspaceController>(&controller_)] {
            // Cleared before the early return and before the rebuild, so a change that arrives
            // from here on can queue the next one.
            pendiente_ = false;
            // A controller that went (or ended its session) meanwhile is not read.
            if (!vivo || vivo->disposed()) return;
            reconstruir();
        },
        Qt::QueuedConnection);
}

// Builds everything again from the controller instead of patching single widgets, so a row cannot
// keep an old permission or name. State that must survive a rebuild belongs in the dialog, not in
// a widget made here.
void GroupInfoDialog::reconstruir() {
    piezas::vaciar(cuerpo_);
    piezas::vaciar(pie_);
    // The widget inside the scroll area, the parent of what goes in the body.
    QWidget* padre = cuerpo_->parentWidget();
    // One snapshot for the whole pass, so the parts agree with each other. It ends with this
    // method; handlers must copy from it and not refer to it.
    const FotoDelGrupo g = fotoDelGrupo(controller_);
    cuerpo_->addWidget(_groupAvatar(g, padre), 0, Qt::AlignHCenter);
    cuerpo_->addWidget(_nameRow(g, padre));
    cuerpo_->addWidget(_tareas(g, padre));
    if (g.permisos.filaDePolitica) {
        auto* politica = new Interruptor();
        politica->setObjectName(QStringLiteral("switch-politica"));
        politica->setAccessibleName(QStringLiteral("Solo administradores pueden editar el grupo"));
        politica->setChecked(g.soloAdmins);
        politica->setEnabled(g.permisos.politicaHabilitada);
        // Uses `clicked`, which `setChecked` does not emit, so showing the stored value never asks
        // for a change of policy.
        connect(politica, &Interruptor::clicked, this, [this](bool valor) { _cambiarPolitica(valor); });
        auto* fila =
            new FilaDeAccion("admin_panel_settings", QStringLiteral("Solo administradores pueden editar el grupo"),
                             padre, false, politica, 14);
        fila->setObjectName(QStringLiteral("fila-politica"));
        // The row is disabled along with its switch, since a click on the row is forwarded to the
        // switch.
        fila->setEnabled(g.permisos.politicaHabilitada);
        connect(fila, &FilaDeAccion::clicked, politica, &Interruptor::click);
        cuerpo_->addWidget(fila);
    }
    if (g.permisos.filaDeAsistentes) {
        auto* asistentes = new Interruptor();
        asistentes->setObjectName(QStringLiteral("switch-asistentes"));
        asistentes->setAccessibleName(QStringLiteral("Permitir asistentes de los miembros"));
        asistentes->setChecked(g.asistentes);
        connect(asistentes, &Interruptor::clicked, this, [this](bool valor) { _cambiarAsistentes(valor); });
        auto* fila = new FilaDeAccion("smart_toy",
                                      QStringLiteral("Permitir asistentes de los miembros\nClaude, ChatGPT u otros que "
                                                     "cada uno conecte"),
                                      padre, false, asistentes, 14);
        fila->setObjectName(QStringLiteral("fila-asistentes"));
        // The label is part of the target too: a click on it works the switch and goes through the
        // same handler.
        connect(fila, &FilaDeAccion::clicked, asistentes, &Interruptor::click);
        cuerpo_->addWidget(fila);
    }
    auto* cabecera = new QHBoxLayout();
    auto* cuenta = piezas::rotuloDeSeccion(QStringLiteral("%1 MIEMBROS").arg(g.miembros.size()), padre);
    cuenta->setObjectName(QStringLiteral("miembros-cuenta"));
    cabecera->addWidget(cuenta, 1);
    if (g.permisos.agregar) {
        auto* agregar = new QPushButton(QStringLiteral("Agregar"), padre);
        agregar->setIcon(icono("person_add", RanuraDeColor::acento, agregar));
        agregar->setIconSize(QSize(18, 18));
        agregar->setObjectName(QStringLiteral("grupo-agregar"));
        agregar->setProperty("estilo", QStringLiteral("texto"));
        agregar->setCursor(Qt::PointingHandCursor);
        connect(agregar, &QPushButton::clicked, this, [this] { _addMemberFlow(); });
        cabecera->addWidget(agregar);
    }
    cuerpo_->addLayout(cabecera);
    if (g.miembros.empty()) cuerpo_->addWidget(piezas::etiqueta(QStringLiteral("Sin miembros"), 13, padre, 400, true));
    for (const auto& m : g.miembros) cuerpo_->addWidget(_memberTile(m, padre));
    // The panel is new on each rebuild, but `sacarAgente_` is the same shared object each time,
    // held by the dialog.
    cuerpo_->addWidget(new AgentesDelGrupo(enlacesDelChatActivo(controller_), sacarAgente_, padre));
    // Narrow windows scroll the foot actions with the body; wide ones pin them below it.
    if (AppBreakpoints::isDesktop(this)) {
        // A line parts the pinned actions from the members that scroll under them.
        auto* linea = new QFrame(this);
        linea->setObjectName(QStringLiteral("info-pie-linea"));
        linea->setFixedHeight(1);
        linea->setStyleSheet(
            QStringLiteral("background: %1;").arg(TolvanColorsX::colors(this).divisor.name(QColor::HexArgb)));
        pie_->addWidget(linea);
        // Its parent is the dialog, because the foot lies outside the scrolled widget. It needs
        // side margins of its own, 12, while inside the body the margins of 20 are already there
        // and 0 is passed.
        pie_->addWidget(_footerActions(g, this, 12));
    } else {
        cuerpo_->addWidget(_footerActions(g, padre, 0));
    }
    // Takes the spare height, so a short group stays at the top instead of spreading its rows.
    cuerpo_->addStretch(1);
}

// Stacks three things in a fixed frame: the picture, an invisible button over it and, for those
// who may edit, a camera button. A tap on the picture opens the viewer if there is a photo, opens
// the photo menu if there is none and the user may edit, and otherwise does nothing.
QWidget* GroupInfoDialog::_groupAvatar(const FotoDelGrupo& g, QWidget* padre) {
    auto* marco = new QWidget(padre);
    marco->setFixedSize(100, 100);
    DatosDeAvatar datos;
    // A radius of 46 makes the picture 92 across, which leaves 4 on each side of the 100 frame.
    // The positions of 4 and the 92 by 92 button below come from this and change with it.
    datos.radius = 46;
    datos.imageUrl = piezas::direccionDeFoto(g.foto);
    datos.icono = icono("group", RanuraDeColor::acento, padre);
    auto* avatar = new UserAvatar(datos, marco);
    auto* toque = new QToolButton(marco);
    toque->setObjectName(QStringLiteral("grupo-foto"));
    toque->setAccessibleName(QStringLiteral("Foto del grupo"));
    toque->setGeometry(4, 4, 92, 92);
    toque->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    avatar->move(4, 4);
    avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Puts the tap area over the picture. The camera button is created later and so lies above
    // both, which keeps its corner for itself.
    toque->raise();
    if (datos.imageUrl) {
        // The address and the name are copied, because the snapshot is gone by the time of the
        // click.
        connect(toque, &QToolButton::clicked, this, [this, url = *datos.imageUrl, nombre = g.nombre] {
            DatosDelVisor visor;
            visor.mediaUrl = url;
            visor.name = nombre;
            ImageViewerDialog::mostrar(this, std::move(visor));
        });
    } else if (g.permisos.editarNombre) {
        connect(toque, &QToolButton::clicked, this, [this] { _groupAvatarMenu(); });
    }
    if (g.permisos.editarNombre) {
        const TolvanColors c = TolvanColorsX::colors(padre);
        auto* camara = new QToolButton(marco);
        camara->setObjectName(QStringLiteral("grupo-foto-menu"));
        camara->setIcon(icono("photo_camera", RanuraDeColor::texto, camara));
        camara->setIconSize(QSize(20, 20));
        camara->setToolTip(QStringLiteral("Cambiar la foto del grupo"));
        camara->setAccessibleName(QStringLiteral("Cambiar la foto del grupo"));
        // Ends at 64 + 32 = 96, the same right and bottom edge as the picture (4 + 92). The border
        // radius of 16 is half the size, which makes it round.
        camara->setGeometry(64, 64, 32, 32);
        camara->setCursor(Qt::PointingHandCursor);
        camara->setStyleSheet(
            QStringLiteral("QToolButton { border: none; border-radius: 16px; background: %1; color: %2; }")
                .arg(c.acento.name(QColor::HexRgb), c.sobreAcento.name(QColor::HexRgb)));
        connect(camara, &QToolButton::clicked, this, [this] { _groupAvatarMenu(); });
    }
    return marco;
}

QWidget* GroupInfoDialog::_nameRow(const FotoDelGrupo& g, QWidget* padre) {
    auto* w = new QWidget(padre);
    auto* fila = new QHBoxLayout(w);
    fila->setContentsMargins(0, 0, 0, 0);
    auto* textos = new QVBoxLayout();
    textos->setSpacing(4);
    textos->addWidget(piezas::rotuloDeSeccion(QStringLiteral("NOMBRE DEL GRUPO DE TRABAJO"), w));
    auto* nombre = piezas::etiqueta(g.nombre, 16, w);
    nombre->setObjectName(QStringLiteral("grupo-nombre"));
    nombre->setWordWrap(true);
    textos->addWidget(nombre);
    fila->addLayout(textos, 1);
    // Without the permission the pencil is left out, not disabled, and the name takes the full
    // width.
    if (g.permisos.editarNombre) {
        auto* editar =
            piezas::botonDeIcono("edit", QStringLiteral("grupo-editar-nombre"), QStringLiteral("Editar nombre"), w);
        connect(editar, &QToolButton::clicked, this, [this] { _editNameFlow(); });
        fila->addWidget(editar);
    }
    return w;
}

// The card with the ways into the tasks and the board. Both rows only emit signals; the host
// decides what to open.
QWidget* GroupInfoDialog::_tareas(const FotoDelGrupo& g, QWidget* padre) {
    auto* w = new QWidget(padre);
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    col->addWidget(piezas::rotuloDeSeccion(QStringLiteral("TAREAS"), w));
    auto* caja = new Tarjeta(w, 14);
    auto fila = [&](const QString& clave, NombreDeIcono glifo, const QString& titulo, const QString& sub) {
        // Title and subtitle travel as one text split by a line break; without a subtitle no break
        // is added, so no empty second line appears.
        auto* f = new FilaDeAccion(glifo, sub.isEmpty() ? titulo : titulo + QStringLiteral("\n") + sub, caja, false,
                                   new VistaDeIcono("chevron_right", 20, RanuraDeColor::textoSecundario), 14);
        f->setObjectName(clave);
        caja->filas()->addWidget(f);
        return f;
    };
    // The open-task count is shown once: under the tasks row when there is one, otherwise under
    // the board row.
    if (conTareas_) {
        auto* tareas = fila(QStringLiteral("info-tareas"), "flag", QStringLiteral("Tareas del grupo"),
                            textoDeAbiertas(g.tareasAbiertas, true));
        connect(tareas, &FilaDeAccion::clicked, this, [this] { Q_EMIT onOpenTasks(); });
    }
    auto* tablero = fila(QStringLiteral("info-tablero"), "view_kanban", QStringLiteral("Tablero del grupo"),
                         conTareas_ ? QString() : textoDeAbiertas(g.tareasAbiertas, false));
    connect(tablero, &FilaDeAccion::clicked, this, [this] { Q_EMIT onOpenBoard(); });
    col->addWidget(caja);
    return w;
}

// Makes a member's row: name, availability and photo in the person row, then the role tag and the
// options button added at its end. Tapping somebody else's row emits their id.
QWidget* GroupInfoDialog::_memberTile(const FilaDeMiembro& fila, QWidget* padre) {
    const Member& m = fila.miembro;
    const TolvanColors c = TolvanColorsX::colors(padre);
    FilaDePersona::Datos d;
    d.nombre = m.name + (fila.esYo ? QStringLiteral(" (vos)") : QString());
    // Without a known availability the subtitle stays empty.
    if (const auto disponibilidad = controller_.availabilityOf(m.id)) d.subtitulo = disponibilidad->name;
    d.foto = m.avatarUrl.value_or(QString());
    auto* tile = new FilaDePersona(d, padre);
    tile->setObjectName(QStringLiteral("miembro-") + m.id);
    // The own row is not tappable, but reads like the others (a disabled row would be grey).
    if (fila.esYo) {
        // Keeps the mouse off the row; the focus policy below does the same for the keyboard. Both
        // are needed for a row that looks enabled but does not react.
        tile->setAttribute(Qt::WA_TransparentForMouseEvents);
        tile->setFocusPolicy(Qt::NoFocus);
        tile->setCursor(Qt::ArrowCursor);
    }
    if (!fila.esYo) connect(tile, &FilaDePersona::clicked, this, [this, id = m.id] { Q_EMIT alTocarMiembro(id); });
    auto* extra = new QHBoxLayout();
    extra->setSpacing(6);
    // One tag at most: a member who is both shows "Responsable", because that is tested first.
    if (m.isResponsable || m.isAdmin) {
        auto* rol =
            piezas::etiqueta(m.isResponsable ? QStringLiteral("Responsable") : QStringLiteral("Admin"), 11, tile, 600);
        rol->setObjectName((m.isResponsable ? QStringLiteral("rol-responsable-") : QStringLiteral("rol-admin-")) +
                           m.id);
        QColor fondo = c.acento;
        // The tag's background is the accent at 15 %. It is written below as HexArgb, because the
        // short form would lose the alpha: 0.15 becomes 26 in hex, so the colour reads "#26" and
        // then the six digits.
        fondo.setAlphaF(0.15);
        rol->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 2px 8px;")
                               .arg(c.acento.name(QColor::HexRgb), fondo.name(QColor::HexArgb)));
        // Fixed in both directions, so the rounded background hugs the word instead of stretching
        // with the row.
        rol->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        extra->addWidget(rol, 0, Qt::AlignVCenter);
    }
    if (!fila.opciones.isEmpty()) {
        auto* opciones = piezas::botonDeIcono("more_vert", QStringLiteral("opciones-miembro-") + m.id,
                                              QStringLiteral("Opciones de ") + m.name, tile);
        // As wide as the empty place of a row without options, whatever the style sheet adds.
        opciones->setFixedSize(44, 44);
        // The member and the list of options are copied, so the menu shows what held when the row
        // was built.
        connect(opciones, &QToolButton::clicked, this, [this, opciones, m, lista = fila.opciones] {
            // Shown without waiting: a rebuild while it is open may replace the button.
            auto* menu = new MenuConPeligro(this);
            menu->setObjectName(QStringLiteral("menu-miembro-") + m.id);
            // The menu belongs to the dialog and not to the row, so it has to delete itself on
            // closing or menus would pile up with each opening.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            // Each entry appears only if its key is in the list. The same key travels as the
            // action's data and comes back in `triggered`, so the texts can change without
            // touching the handling.
            if (lista.contains(QStringLiteral("admin")))
                menu->agregar(m.isAdmin ? QStringLiteral("Quitar admin") : QStringLiteral("Hacer admin"),
                              QStringLiteral("miembro-admin"), QStringLiteral("admin"));
            if (lista.contains(QStringLiteral("remove")))
                menu->agregar(QStringLiteral("Quitar del grupo de trabajo"), QStringLiteral("miembro-quitar"),
                              QStringLiteral("remove"), true);
            // Only the id is taken along, so the choice is applied to that member even if the row
            // has been rebuilt meanwhile.
            connect(menu, &QMenu::triggered, this,
                    [this, id = m.id](QAction* elegida) { _opcionDeMiembro(id, elegida->data().toString()); });
            // The button's rectangle in screen coordinates, from which the menu takes its place.
            menu->abrirDentroDeLaVentana(QRect(opciones->mapToGlobal(QPoint(0, 0)), opciones->size()));
        });
        extra->addWidget(opciones);
    } else {
        // The options button's place stays, so that role tags line up in one column.
        auto* hueco = new QWidget(tile);
        // Has to match the fixed size of the options button above.
        hueco->setFixedSize(44, 44);
        extra->addWidget(hueco);
    }
    // The cast is not checked: it relies on the person row having a horizontal layout. If that
    // row's layout changes type, this line has to change with it.
    static_cast<QHBoxLayout*>(tile->layout())->addLayout(extra);
    return tile;
}

// Builds the closing actions as one widget, so the caller can place it in the foot or at the end
// of the body. `lateral` is the margin at both sides.
QWidget* GroupInfoDialog::_footerActions(const FotoDelGrupo& g, QWidget* padre, int lateral) {
    auto* w = new QWidget(padre);
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(lateral, 0, lateral, 0);
    col->setSpacing(0);
    // Adds a row and hands it back, so each action connects its own click. The rows appear in the
    // order of the calls.
    auto accion = [&](const QString& clave, NombreDeIcono glifo, const QString& texto, bool peligro) {
        auto* f = new FilaDeAccion(glifo, texto, w, peligro, nullptr, 13);
        f->setObjectName(clave);
        col->addWidget(f);
        return f;
    };
    // External access and deleting depend on permissions; the wallpaper and leaving are offered to
    // everybody.
    if (g.permisos.accesosExternos) {
        auto* accesos = accion(QStringLiteral("info-accesos"), "link", QStringLiteral("Accesos externos"), false);
        connect(accesos, &FilaDeAccion::clicked, this, [this] { Q_EMIT alAbrirAccesosExternos(); });
    }
    auto* fondo =
        accion(QStringLiteral("info-fondo"), "wallpaper", QStringLiteral("Fondo de este grupo de trabajo"), false);
    // The chat's id is copied, so the wallpaper is set for the group that this row was built for.
    connect(fondo, &FilaDeAccion::clicked, this, [this, id = g.chatId] {
        WorkspaceDialogs::showChatWallpaperSettings(this, controller_, QStringLiteral("chat"), id);
    });
    auto* salir = accion(QStringLiteral("info-salir"), "logout", QStringLiteral("Salir del grupo de trabajo"), true);
    connect(salir, &FilaDeAccion::clicked, this, [this] { _leaveFlow(); });
    if (g.permisos.eliminarGrupo) {
        auto* eliminar =
            accion(QStringLiteral("info-eliminar-grupo"), "delete", QStringLiteral("Eliminar grupo de trabajo"), true);
        connect(eliminar, &FilaDeAccion::clicked, this, [this] { _deleteFlow(); });
    }
    return w;
}

}  // namespace tolvan

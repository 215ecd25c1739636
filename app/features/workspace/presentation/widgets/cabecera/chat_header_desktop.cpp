/*
 * Lays out the chat's title and its buttons in one row and fills them from the active chat's data.
 * `actualizar` reads that data afresh and decides which buttons show; the setters keep their flags
 * in fields it consults, so a later refresh does not undo them. The search button goes straight to
 * the controller, while the other clicks leave as signals for the host.
 */
#include "features/workspace/presentation/widgets/cabecera/chat_header_desktop.h"

#include "core/ui/dialogos/contenido_de_alerta.h"
#include "core/ui/iconos/icono.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/escritorio/hueco_de_ventana.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/widgets/cabecera/partes_de_cabecera.h"
#include "features/workspace/presentation/widgets/info/piezas_de_info.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

namespace tolvan {

ChatHeaderDesktop::ChatHeaderDesktop(WorkspaceController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
    setObjectName(QStringLiteral("chat-header-desktop"));
    setFixedHeight(kAlto);
    auto* contenido = new QWidget;
    auto* fila = new QHBoxLayout(contenido);
    fila->setContentsMargins(16, 0, 16, 0);
    fila->setSpacing(4);
    titulo_ = new TituloDeCabecera(controller, 20, true, contenido);
    connect(titulo_, &TituloDeCabecera::tocado, this, &ChatHeaderDesktop::onTitleTap);
    // The stretch of 1 hands the spare width to the title, which pushes the buttons to the right
    // edge.
    fila->addWidget(titulo_, 1);

    tablero_ = new QPushButton(QStringLiteral("Tablero"), contenido);
    tablero_->setIcon(icono("view_kanban", RanuraDeColor::acento, tablero_));
    tablero_->setIconSize(QSize(18, 18));
    tablero_->setObjectName(QStringLiteral("chat-header-board"));
    tablero_->setAccessibleName(QStringLiteral("Tablero del grupo"));
    tablero_->setToolTip(QStringLiteral("Tablero del grupo"));
    tablero_->setProperty("estilo", QStringLiteral("texto"));
    tablero_->setMinimumHeight(44);
    tablero_->setCursor(Qt::PointingHandCursor);
    connect(tablero_, &QPushButton::clicked, this, &ChatHeaderDesktop::onBoard);
    fila->addWidget(tablero_);
    nuevaTarea_ = piezas::botonDeIcono("add_task", QStringLiteral("chat-header-nueva-tarea"),
                                       QStringLiteral("Nueva tarea"), contenido);
    connect(nuevaTarea_, &QToolButton::clicked, this, &ChatHeaderDesktop::onNewTask);
    fila->addWidget(nuevaTarea_);
    buscar_ = piezas::botonDeIcono("search", QStringLiteral("chat-header-buscar"), QStringLiteral("Buscar en el chat"),
                                   contenido);
    connect(buscar_, &QToolButton::clicked, this, [this] { controller_.openSearch(); });
    fila->addWidget(buscar_);
    info_ = piezas::botonDeIcono("info", QStringLiteral("chat.info"), QStringLiteral("Info del contacto"), contenido);
    connect(info_, &QToolButton::clicked, this, &ChatHeaderDesktop::onInfo);
    fila->addWidget(info_);

    // The content keeps clear of the window's caption buttons.
    auto* capa = new QHBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->addWidget(new HuecoDeVentana(contenido, this));
}

void ChatHeaderDesktop::actualizar() {
    const std::optional<DatosDeCabecera> datos = datosDeCabecera(controller_);
    // Without chat data nothing is touched, so the header keeps its last contents.
    if (!datos) return;
    titulo_->mostrar(*datos);
    // A flag alone shows nothing: the board also needs a group, and the new task a chat that is
    // not one. With both flags true, a group gets the board only and a direct chat the new task
    // only.
    tablero_->setVisible(tableroDisponible_ && datos->esGrupo);
    nuevaTarea_->setVisible(tareas_ && !datos->esGrupo);
    nuevaTarea_->setToolTip(datos->textoNuevaTarea);
    nuevaTarea_->setAccessibleName(datos->textoNuevaTarea);
    // One button serves both kinds of chat, so its icon, tooltip and accessible name have to
    // change together.
    const QString info = datos->esGrupo ? QStringLiteral("Tareas") : QStringLiteral("Info del contacto");
    info_->setIcon(icono(datos->esGrupo ? NombreDeIcono("outlined_flag") : NombreDeIcono("info_outline"),
                         RanuraDeColor::texto, info_));
    info_->setToolTip(info);
    info_->setAccessibleName(info);
    info_->setVisible(!hideInfo_);
    colorearBoton(tablero_, TolvanColorsX::colors(this).acento, false);
}

void ChatHeaderDesktop::setHideInfo(bool hideInfo) {
    hideInfo_ = hideInfo;
    // Applied at once, and kept in `hideInfo_` because `actualizar` sets this visibility again.
    info_->setVisible(!hideInfo_);
}

void ChatHeaderDesktop::setTareasDisponibles(bool nuevaTarea, bool tablero) {
    tareas_ = nuevaTarea;
    tableroDisponible_ = tablero;
    // Which button shows also depends on the kind of chat, so the visibility is worked out by a
    // full refresh instead of being set here.
    actualizar();
}

void ChatHeaderDesktop::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), TolvanColorsX::colors(this).superficie);
}

}  // namespace tolvan

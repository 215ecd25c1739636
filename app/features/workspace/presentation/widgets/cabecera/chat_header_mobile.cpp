/*
 * Shows the active chat in a compact row and puts further actions in a menu. `actualizar` stores
 * the chat's data in `datos_`, from which the buttons, the menu's entries and `elegir` all work.
 * Opening the menu refreshes that data first, builds the entries and passes the chosen one's value
 * to `elegir`, which either acts on the chat itself or emits a signal for the host.
 */
#include "features/workspace/presentation/widgets/cabecera/chat_header_mobile.h"

#include "core/ui/dialogos/bloqueo_y_denuncia.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/controllers/bloqueo_del_workspace.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/widgets/cabecera/partes_de_cabecera.h"
#include "features/workspace/presentation/widgets/info/piezas_de_info.h"
#include "core/ui/menus/menu_con_peligro.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QToolButton>

#include <memory>

namespace tolvan {

ChatHeaderMobile::ChatHeaderMobile(WorkspaceController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
    setObjectName(QStringLiteral("chat-header-mobile"));
    setFixedHeight(kAlto);
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(4, 0, 4, 0);
    fila->setSpacing(0);
    atras_ = piezas::botonDeIcono("arrow_back", QStringLiteral("chat.atras"), QStringLiteral("Atrás"), this);
    connect(atras_, &QToolButton::clicked, this, &ChatHeaderMobile::onBack);
    fila->addWidget(atras_);
    titulo_ = new TituloDeCabecera(controller, 19, false, this);
    connect(titulo_, &TituloDeCabecera::tocado, this, &ChatHeaderMobile::onTitleTap);
    fila->addWidget(titulo_, 1);
    nuevaTarea_ = piezas::botonDeIcono("add_task", QStringLiteral("chat-header-nueva-tarea"),
                                       QStringLiteral("Nueva tarea"), this);
    connect(nuevaTarea_, &QToolButton::clicked, this, &ChatHeaderMobile::onNewTask);
    fila->addWidget(nuevaTarea_);
    tablero_ = piezas::botonDeIcono("view_kanban", QStringLiteral("chat-header-board"),
                                    QStringLiteral("Tablero del grupo"), this);
    connect(tablero_, &QToolButton::clicked, this, &ChatHeaderMobile::onBoard);
    fila->addWidget(tablero_);
    menu_ = piezas::botonDeIcono("more_vert", QStringLiteral("chat-header-menu"), QStringLiteral("Más opciones"), this);
    menu_->setMinimumSize(48, 48);
    connect(menu_, &QToolButton::clicked, this, [this] { _menu(); });
    fila->addWidget(menu_);
}

void ChatHeaderMobile::actualizar() {
    // Stored before the check: with no chat data `datos_` is left empty, which also empties the
    // menu and makes `elegir` do nothing, while the title and buttons keep their last state.
    datos_ = datosDeCabecera(controller_);
    if (!datos_) return;
    titulo_->mostrar(*datos_);
    nuevaTarea_->setVisible(tareas_ && !datos_->esGrupo);
    nuevaTarea_->setToolTip(datos_->textoNuevaTarea);
    nuevaTarea_->setAccessibleName(datos_->textoNuevaTarea);
    tablero_->setVisible(tableroDisponible_ && datos_->esGrupo);
}

// Needs no refresh: the flag is read when the menu's entries are made, so it counts from the next
// opening.
void ChatHeaderMobile::setPuedeSeleccionar(bool puede) { puedeSeleccionar_ = puede; }

void ChatHeaderMobile::setTareasDisponibles(bool nuevaTarea, bool tablero) {
    tareas_ = nuevaTarea;
    tableroDisponible_ = tablero;
    actualizar();
}

std::vector<EntradaDeCabecera> ChatHeaderMobile::entradasDelMenu() const {
    if (!datos_) return {};
    // The blocked state is read when the menu opens; the muted one is the rebuild's.
    DatosDeCabecera d = *datos_;
    // A chat without a person counts as not blocked, and the controller is not asked about it. The
    // result goes into the copy `d`, leaving `datos_` as it was.
    d.bloqueado = d.personaId && controller_.estaBloqueado(d.personaId);
    // A group's task entry is its board; a direct chat's, a new task.
    return entradasDelMenuDeCabecera(d, puedeSeleccionar_, d.esGrupo ? tableroDisponible_ : tareas_);
}

QMenu* ChatHeaderMobile::_menu() {
    // Built for the chat open now, whatever the header last showed: the entries and what a
    // choice acts on come from the same data.
    actualizar();
    auto* menu = new MenuConPeligro(this);
    menu->setObjectName(QStringLiteral("chat-header-menu-lista"));
    menu->setAccessibleName(QStringLiteral("Más opciones"));
    // Each opening makes a new menu, so each one deletes itself on closing; the returned pointer
    // is good only until then.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const EntradaDeCabecera& e : entradasDelMenu()) {
        QAction* a = menu->agregar(e.etiqueta, QStringLiteral("chat-menu-") + e.valor, e.valor, e.peligro, e.icono);
        a->setIconText(e.etiqueta);
    }
    // The task returned by `elegir` is dropped: a QCoro task starts at once and runs on without
    // its handle.
    connect(menu, &QMenu::triggered, this, [this](QAction* a) { elegir(a->data().toString()); });
    // Under the button, its right edge on the button's, inside the window.
    const QSize tamano = menu->sizeHint();
    // The offset is negative when the menu is wider than its button: 48 - 200 = -152 puts the
    // menu's left edge 152 px left of the button's, and the right edges meet. The size hint is
    // taken after the entries are added, as they set the width.
    const QPoint esquina = menu_->mapToGlobal(QPoint(menu_->width() - tamano.width(), 0));
    menu->abrirDentroDeLaVentana(QRect(esquina, QSize(tamano.width(), menu_->height())));
    return menu;
}

QCoro::Task<void> ChatHeaderMobile::elegir(QString valor) {
    if (!datos_) co_return;
    // A copy, so that a refresh during a `co_await` cannot change the data the choice started
    // with. `valor` is taken by value for the same reason: the coroutine's frame keeps its own.
    const DatosDeCabecera d = *datos_;
    if (valor == QLatin1String("info")) {
        Q_EMIT onTitleTap();
    } else if (valor == QLatin1String("buscar")) {
        controller_.openSearch();
    } else if (valor == QLatin1String("silenciar")) {
        // The new state is the opposite of the stored one: a muted chat sends false.
        auto cambio = controller_.setActiveChatMuted(!d.silenciado);
        co_await cambio;
    } else if (valor == QLatin1String("tablero")) {
        Q_EMIT onBoard();
    } else if (valor == QLatin1String("copiar-link")) {
        copiarLinkDelChat(this, d.id);
    } else if (valor == QLatin1String("nueva-tarea")) {
        Q_EMIT onNewTask();
    } else if (valor == QLatin1String("seleccionar")) {
        Q_EMIT onSelect();
    } else if (valor == QLatin1String("bloquear") && d.personaId) {
        // Held in the coroutine's frame, so the object lasts until the await ends. Without a
        // person this branch is not entered and the choice does nothing.
        auto operaciones = std::make_shared<BloqueoDelWorkspace>(controller_);
        const QString nombre = d.nombre.isEmpty() ? QStringLiteral("esta persona") : d.nombre;
        auto alternar = alternarBloqueo(this, *operaciones, nombre, *d.personaId);
        co_await alternar;
    } else if (valor == QLatin1String("eliminar")) {
        Q_EMIT onDelete();
    }
}

void ChatHeaderMobile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), TolvanColorsX::colors(this).superficie);
}

}  // namespace tolvan

/*
 * Shows the contact of a chat in a side panel, with its photo, phone and chat actions. The
 * constructor builds the fixed frame, a header and a scrolling body, and `reconstruir` fills the
 * body from one `FichaDeContacto` read from the controller. A change in the controller queues a
 * single rebuild for a later turn, guarded by `pendiente_`. The controls write back through the
 * controller or open dialogs, and do not edit the panel's own texts.
 */
#include "features/workspace/presentation/widgets/info/contact_info_sidebar.h"

#include "core/ui/dialogos/bloqueo_y_denuncia.h"
#include "core/ui/iconos/vista_de_icono.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/controllers/bloqueo_del_workspace.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/widgets/dialogs/image_viewer_dialog.h"
#include "features/workspace/presentation/widgets/info/piezas_de_info.h"
#include "features/workspace/presentation/viewmodels/reglas_de_info.h"
#include "features/workspace/presentation/widgets/info/workspace_dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tolvan {

ContactInfoSidebar::ContactInfoSidebar(WorkspaceController& controller, bool conCabecera, QWidget* parent)
    : QWidget(parent), controller_(controller), conCabecera_(conCabecera) {
    setObjectName(QStringLiteral("info-contacto"));
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    cabecera_ = new QWidget(this);
    cabecera_->setFixedHeight(60);
    auto* fila = new QHBoxLayout(cabecera_);
    fila->setContentsMargins(20, 0, 8, 0);
    auto* titulo = piezas::etiqueta(QStringLiteral("Info del contacto"), 17, cabecera_, 700);
    fila->addWidget(titulo, 1);
    auto* cerrar = piezas::botonDeIcono("close", QStringLiteral("info-cerrar"), QStringLiteral("Cerrar"), cabecera_);
    connect(cerrar, &QToolButton::clicked, this, [this] { Q_EMIT onClose(); });
    fila->addWidget(cerrar);
    columna->addWidget(cabecera_);
    auto* scroll = piezas::desplazable(this);
    auto* contenido = new QWidget(scroll);
    cuerpo_ = new QVBoxLayout(contenido);
    cuerpo_->setContentsMargins(20, 24, 20, 24);
    cuerpo_->setSpacing(16);
    scroll->setWidget(contenido);
    contenido->setAutoFillBackground(false);  // the panel paints its own background
    columna->addWidget(scroll, 1);
    // After the turn: the change may come from a control of the body, which the rebuild
    // replaces.
    connect(&controller_, &WorkspaceController::cambiado, this, [this] {
        // Several changes in one turn share a rebuild: the first queues it and the rest return
        // here.
        if (pendiente_) return;
        pendiente_ = true;
        // With `this` as context the queued call is dropped if the panel is destroyed first.
        QMetaObject::invokeMethod(
            this,
            [this, vivo = QPointer<WorkspaceController>(&controller_)] {
                // Cleared before the rebuild and before the early return, so a change that arrives
                // later can queue again; left set, the panel would stop updating.
                pendiente_ = false;
                // A controller that went (or ended its session) meanwhile is not read.
                if (!vivo || vivo->disposed()) return;
                reconstruir();
            },
            Qt::QueuedConnection);
    });
    reconstruir();
}

void ContactInfoSidebar::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    p.fillRect(rect(), c.superficie);
    // The header leaves its last row to this line: with a height of 60 it is drawn at y = 59. A
    // hidden header gets no line.
    if (cabecera_->isVisible()) p.fillRect(QRect(0, cabecera_->height() - 1, width(), 1), c.divisor);
}

void ContactInfoSidebar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Crossing the desktop width must show or hide the header without waiting for the controller
    // to change; the body is left as it is.
    cabecera_->setVisible(conCabecera_ && AppBreakpoints::isDesktop(this));
}

// Long: one straight build of the contact's panel: the profile block, the phone and this chat's
// actions, top to bottom in the order it shows.
void ContactInfoSidebar::reconstruir() {
    // Checked again here because the constructor calls this before any resize event has arrived.
    cabecera_->setVisible(conCabecera_ && AppBreakpoints::isDesktop(this));
    piezas::vaciar(cuerpo_);
    // The layout's owner, the scrolled widget, becomes the parent of the new widgets, so they
    // scroll with the body and are destroyed with it.
    QWidget* padre = cuerpo_->parentWidget();
    // One snapshot serves the whole build. The slots below copy what they need from it, since it
    // is gone by the time they run.
    const FichaDeContacto f = fichaDeContacto(controller_);
    const TolvanColors c = TolvanColorsX::colors(this);

    // The profile block.
    DatosDeAvatar datos;
    datos.radius = 52;
    datos.imageUrl = piezas::direccionDeFoto(f.foto);
    auto* avatar = UserAvatar::fromName(f.nombre, datos, padre);
    avatar->setObjectName(QStringLiteral("contacto-avatar"));
    auto* botonAvatar = new QToolButton(padre);
    botonAvatar->setObjectName(QStringLiteral("contacto-foto"));
    botonAvatar->setAccessibleName(QStringLiteral("Foto de ") + f.nombre);
    botonAvatar->setAutoRaise(true);
    // A button has no size of its own for a child placed without a layout, so it takes the
    // avatar's.
    botonAvatar->setFixedSize(avatar->sizeHint());
    botonAvatar->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    avatar->setParent(botonAvatar);
    // The avatar covers the whole button; without this it would receive the clicks meant for the
    // button.
    avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Without a photo the button stays, but with no hand cursor and no action, as there is nothing
    // to enlarge.
    if (datos.imageUrl) {
        botonAvatar->setCursor(Qt::PointingHandCursor);
        connect(botonAvatar, &QToolButton::clicked, this, [this, url = *datos.imageUrl, nombre = f.nombre] {
            DatosDelVisor visor;
            visor.mediaUrl = url;
            visor.name = nombre;
            ImageViewerDialog::mostrar(this, std::move(visor));
        });
    }
    cuerpo_->addWidget(botonAvatar, 0, Qt::AlignHCenter);
    auto* nombre = piezas::etiqueta(f.nombre, 20, padre, 700);
    nombre->setObjectName(QStringLiteral("contacto-nombre"));
    nombre->setAlignment(Qt::AlignCenter);
    nombre->setWordWrap(true);
    cuerpo_->addWidget(nombre);
    // A contact without a username gets no label at all, rather than a lone "@".
    if (!f.usuario.isEmpty()) {
        auto* usuario = piezas::etiqueta(QStringLiteral("@") + f.usuario, 12, padre, 400, true);
        usuario->setObjectName(QStringLiteral("contacto-usuario"));
        usuario->setContentsMargins(12, 4, 12, 4);
        usuario->setStyleSheet(
            QStringLiteral("background: %1; border-radius: 11px;").arg(c.superficieAlta.name(QColor::HexArgb)));
        cuerpo_->addWidget(usuario, 0, Qt::AlignHCenter);
    }

    // The phone.
    auto* telefono = new Tarjeta(padre);
    auto* filaTel = new QHBoxLayout();
    filaTel->setContentsMargins(14, 8, 14, 8);
    filaTel->setSpacing(14);
    filaTel->addWidget(new VistaDeIcono("phone", 20, RanuraDeColor::textoSecundario, telefono));
    auto* textos = new QVBoxLayout();
    textos->setSpacing(2);
    textos->addWidget(piezas::etiqueta(QStringLiteral("Teléfono"), 12, telefono, 400, true));
    auto* numero = piezas::etiqueta(f.telefono.isEmpty() ? QStringLiteral("Sin número") : f.telefono, 15, telefono);
    numero->setObjectName(QStringLiteral("contacto-telefono"));
    // Lets the number be selected with the mouse and copied.
    numero->setTextInteractionFlags(Qt::TextSelectableByMouse);
    textos->addWidget(numero);
    filaTel->addLayout(textos, 1);
    telefono->filas()->addLayout(filaTel);
    cuerpo_->addWidget(telefono);

    // The actions of this chat.
    auto* acciones = new Tarjeta(padre);
    auto* silencio = new Interruptor();
    silencio->setObjectName(QStringLiteral("contacto-silenciar"));
    silencio->setAccessibleName(QStringLiteral("Silenciar notificaciones"));
    // Set before connecting `toggled`, so showing the stored state doesn't write it back to the
    // controller on each rebuild.
    silencio->setChecked(f.silenciado);
    // Acts on whichever chat is active at that moment, unlike the wallpaper row, which keeps the
    // id of the chat it was built for.
    connect(silencio, &Interruptor::toggled, this, [this](bool valor) { controller_.setActiveChatMuted(valor); });
    auto* filaSilencio =
        new FilaDeAccion("notifications_off", QStringLiteral("Silenciar notificaciones"), acciones, false, silencio);
    // A click on the row goes through the switch, so the change reaches the controller by the
    // single `toggled` path.
    connect(filaSilencio, &FilaDeAccion::clicked, silencio, &Interruptor::click);
    acciones->filas()->addWidget(filaSilencio);
    auto* fondo = new FilaDeAccion("wallpaper", QStringLiteral("Fondo de este chat"), acciones);
    fondo->setObjectName(QStringLiteral("contacto-fondo"));
    connect(fondo, &FilaDeAccion::clicked, this, [this, id = f.chatId] {
        WorkspaceDialogs::showChatWallpaperSettings(this, controller_, QStringLiteral("chat"), id);
    });
    acciones->filas()->addWidget(fondo);
    // `bloquear` holds the id of the user to block; when it is empty the row is left out, which
    // also makes the dereference in the slot valid.
    if (f.bloquear) {
        auto* bloqueo = new FilaDeAccion(
            f.bloqueado ? NombreDeIcono("lock_open") : NombreDeIcono("block"),
            (f.bloqueado ? QStringLiteral("Desbloquear a ") : QStringLiteral("Bloquear a ")) + f.nombre, acciones,
            !f.bloqueado);
        bloqueo->setObjectName(QStringLiteral("contacto-bloquear"));
        // The slot starts the coroutine and returns without waiting. The row's text changes when
        // the controller reports a change and the body is rebuilt.
        connect(bloqueo, &FilaDeAccion::clicked, this,
                [this, nombre = f.nombre, id = *f.bloquear] { alternarBloqueoDe(nombre, id); });
        acciones->filas()->addWidget(bloqueo);
    }
    cuerpo_->addWidget(acciones);
    cuerpo_->addStretch(1);
}

// Name and id are taken by value, so they live in the coroutine's frame: the row that started it
// may be replaced by a rebuild while this is suspended.
QCoro::Task<void> ContactInfoSidebar::alternarBloqueoDe(QString nombre, QString userId) {
    // `alternarBloqueo` gets a reference to this object, and the local pointer keeps it alive
    // until the wait ends.
    auto operaciones = std::make_shared<BloqueoDelWorkspace>(controller_);
    auto alternar = alternarBloqueo(this, *operaciones, nombre, userId);
    co_await alternar;
}

}  // namespace tolvan

// The actions of the narrow home bar: my status (with the "Mi estado" picker) and the
// floating new-chat button over the chat list.

#include "features/workspace/presentation/views/boton_de_mi_estado.h"
#include "features/workspace/presentation/views/selector_de_disponibilidad.h"
#include "features/workspace/presentation/views/workspace_view.h"

#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/estado_de_pantalla_principal.h"
#include "features/workspace/presentation/widgets/lista/lista_de_chats_view.h"

#include "core/ui/iconos/icono.h"
#include "core/ui/theme/tolvan_colors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QToolButton>

namespace tolvan {

namespace {
constexpr int kLadoDelBotonFlotante = 56;
constexpr int kMargenDelBotonFlotante = 16;
}  // namespace

void WorkspaceView::construirAccionesDeInicio(QHBoxLayout* cabecera) {
    estadoLista_ = new BotonDeMiEstado(barraDeLista_);
    connect(estadoLista_, &QAbstractButton::clicked, this, [this] { showAvailabilityPicker(estadoLista_, mobile()); });
    cabecera->addWidget(estadoLista_);
    cabecera->addWidget(menuLista_);
    cabecera->addSpacing(4);
    connect(_controller, &WorkspaceController::cambiado, this, [this] { actualizarAccionesDeInicio(); });
    connect(&_controller->avisoDePresencia, &AvisoFino::avisado, this, [this] { actualizarAccionesDeInicio(); });

    nuevoLista_ = new QToolButton(columnaLista_);
    nuevoLista_->setObjectName(QStringLiteral("lista.nuevo-chat"));
    nuevoLista_->setToolTip(QStringLiteral("Nuevo chat"));
    nuevoLista_->setAccessibleName(QStringLiteral("Nuevo chat"));
    nuevoLista_->setIcon(icono("add", RanuraDeColor::sobreAcento, nuevoLista_));
    nuevoLista_->setIconSize(QSize(26, 26));
    nuevoLista_->setCursor(Qt::PointingHandCursor);
    nuevoLista_->setFixedSize(kLadoDelBotonFlotante, kLadoDelBotonFlotante);
    nuevoLista_->setProperty("estilo", QStringLiteral("flotante"));
    // The narrow home opens the new-chat page; the side-by-side layout the sidebar's panel.
    connect(nuevoLista_, &QToolButton::clicked, this, [this] {
        if (disposicion_ == Disposicion::angosta) {
            _openNewChatScreen();
        } else {
            navegacion_->_irANuevoChat();
        }
    });
    nuevoLista_->hide();
    columnaLista_->installEventFilter(this);
}

void WorkspaceView::actualizarAccionesDeInicio() {
    if (!estadoLista_) return;
    const WorkspaceController& c = *_controller;
    DatosDeMiEstado datos;
    // The status section shows people's states itself: the button keeps only the avatar.
    if (navegacion_->workspaceSection() != 2) {
        if (const std::optional<AvailabilityOption> mio = c.myAvailability()) datos.nombreDelEstado = mio->name;
    }
    datos.avatar.imageUrl = c.profileAvatarFullUrl();
    datos.avatar.inicial = UserAvatar::inicialDe(c.profileName());
    datos.avatar.statusColor = c.myAvailabilityColor();
    estadoLista_->setDatos(std::move(datos));
    const bool conPanel = navegacion_->workspaceSection() == 0 && estado_->leftPanelMode() != QLatin1String("chats");
    estadoLista_->setVisible(!conPanel);

    const bool flotante = disposicion_ != Disposicion::ancha && navegacion_->workspaceSection() == 0 &&
                          estado_->leftPanelMode() == QLatin1String("chats");
    mostrarBotonFlotante(flotante);
}

void WorkspaceView::mostrarBotonFlotante(bool visible) {
    nuevoLista_->setVisible(visible);
    // The rows stop above the button's band, so it never covers a row's badge or time.
    if (lista_) lista_->reservarAlPie(visible ? kLadoDelBotonFlotante + 2 * kMargenDelBotonFlotante : 0);
    if (visible) colocarBotonFlotante();
}

void WorkspaceView::colocarBotonFlotante() {
    if (!nuevoLista_ || !nuevoLista_->isVisibleTo(columnaLista_)) return;
    // Above the bottom navigation, in the list's lower right corner.
    const QRect cuerpo = cuerpoLista_->geometry();
    nuevoLista_->move(cuerpo.right() + 1 - kMargenDelBotonFlotante - kLadoDelBotonFlotante,
                      cuerpo.bottom() + 1 - kMargenDelBotonFlotante - kLadoDelBotonFlotante);
    nuevoLista_->raise();
}

}  // namespace tolvan

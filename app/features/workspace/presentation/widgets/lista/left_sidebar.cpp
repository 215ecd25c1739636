/*
 * Builds the left column as a stack of pages, one per mode, and keeps the visible page in step
 * with the mode held by the screen state. Buttons, menu entries and panels do not switch pages
 * themselves: they write a mode into the state, its change signal reaches seguirAlModo, and that
 * looks the page up, lays a picture of the old one on top and switches. The chats page must be
 * built before the loop that wires both lists, because the loop needs its search field. Requests
 * that the column cannot meet itself leave it as signals.
 */
#include "features/workspace/presentation/widgets/lista/left_sidebar.h"

#include "core/ui/animaciones.h"
#include "core/ui/dialogos/preguntar_si_descartar.h"
#include "core/ui/iconos/icono.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/info/piezas_de_info.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/estado_de_pantalla_principal.h"
#include "features/workspace/presentation/widgets/lista/barra_de_filtros_de_chats.h"
#include "features/workspace/presentation/widgets/lista/lista_de_chats_view.h"
#include "features/workspace/presentation/widgets/lista/mensajes_destacados_panel.h"
#include "core/ui/menus/menu_con_peligro.h"
#include "features/workspace/presentation/widgets/lista/menu_de_chat.h"
#include "features/workspace/presentation/widgets/lista/panel_de_lista_de_chats.h"
#include "features/workspace/presentation/widgets/lista/panel_de_nuevo_chat.h"
#include "features/workspace/presentation/widgets/lista/paneles_de_ajustes.h"
#include "features/workspace/presentation/widgets/lista/textos_de_la_lista.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tolvan {
namespace {

// A 1-pixel line in the theme's divider colour.
class LineaDivisoria : public QWidget {
public:
    // The height is pinned, so a layout can stretch the line sideways but not thicken it.
    explicit LineaDivisoria(QWidget* padre) : QWidget(padre) { setFixedHeight(1); }

protected:
    // The colour is looked up at paint time rather than stored, so a repaint is enough to pick up
    // another theme.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), TolvanColorsX::colors(this).divisor);
    }
};

// The main menu's entries: value, icon, label, whether it is the dangerous one.
struct EntradaDelMenuPrincipal {
    // It serves as the entry's identity in elegirEnMenuPrincipal. For "profile", "destacados" and
    // "settings" it is also the mode written into the state, so it must equal a key of
    // paginaDeModo_.
    const char* valor;
    NombreDeIcono icono;
    // Read back as UTF-8, since labels hold accented letters; valor is read as Latin-1 and has to
    // stay plain ASCII.
    const char* etiqueta;
    bool peligro;
};

// The menu lists them in this order. A new entry also needs its branch in elegirEnMenuPrincipal,
// where an unknown value does nothing.
constexpr EntradaDelMenuPrincipal kMenuPrincipal[] = {
    {"new_group", "group_add", "Nuevo grupo de trabajo", false},
    {"profile", "person", "Perfil", false},
    {"destacados", "star", "Mensajes destacados", false},
    {"settings", "settings", "Configuración", false},
    {"agentes", "smart_toy", "Agentes", false},
    {"link_device", "qr_code", "Vincular dispositivo", false},
    {"logout", "logout", "Cerrar sesión", true},
};

}  // namespace

// ---- Header ----

CabeceraDePanel::CabeceraDePanel(const QString& titulo, bool conAtras, QWidget* parent) : QWidget(parent) {
    setFixedHeight(60);
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(conAtras ? 6 : 16, 8, 8, 8);
    fila->setSpacing(4);
    // Without conAtras the button is never made, so atras() returns null for such a header.
    if (conAtras) {
        atras_ = piezas::botonDeIcono("arrow_back", QStringLiteral("panel-atras"), QStringLiteral("Atrás"), this);
        connect(atras_, &QToolButton::clicked, this, &CabeceraDePanel::atrasPedido);
        fila->addWidget(atras_);
    }
    titulo_ = new QLabel(titulo, this);
    titulo_->setObjectName(QStringLiteral("panel-titulo"));
    QFont f = titulo_->font();
    f.setPixelSize(20);
    f.setWeight(QFont::ExtraBold);
    titulo_->setFont(f);
    // No minimum width and an ignored size hint let a long title be squeezed instead of forcing
    // the whole column wider. The stretch of 1 below then gives it all the room the buttons leave.
    titulo_->setMinimumWidth(0);
    titulo_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    fila->addWidget(titulo_, 1);
}

// Actions go after the stretching title, so they line up at the right edge in the order they are
// added. The layout also makes the header their parent, whatever parent they were created with.
void CabeceraDePanel::agregarAccion(QWidget* accion) { layout()->addWidget(accion); }

void CabeceraDePanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), TolvanColorsX::colors(this).superficie);
}

// ---- Cross-fade ----

FundidoDePaneles::FundidoDePaneles(QWidget* sobre, Clock& clock, QPixmap saliente, int64_t duracionMs)
    : QWidget(sobre->parentWidget()),
      clock_(clock),
      saliente_(std::move(saliente)),
      inicio_(clock.now()),
      duracion_(std::max<int64_t>(1, duracionMs)) {
    setObjectName(QStringLiteral("fundido-de-paneles"));
    // Clicks fall through the picture to the new panel, which can be used while the fade is still
    // running.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The overlay is a sibling of `sobre`, in the same parent's coordinates, so its geometry can
    // be copied as it is; it must then be raised to cover it.
    setGeometry(sobre->geometry());
    raise();
    show();
    cuadros_ = clock_.repeating(16, [this] {
        // Opacity comes from the elapsed time and not from a count of ticks, so late ticks make
        // the fade coarser but not longer. With a duration of 250, 100 ms in gives 1 - 100/250 =
        // 0.6, and from 250 on it stays at 0. duracion_ is at least 1, so a duration of 0 does not
        // divide by zero.
        opacidad_ = 1.0 - std::clamp(static_cast<double>(clock_.now() - inicio_) / duracion_, 0.0, 1.0);
        update();
        if (opacidad_ <= 0.0) {
            cuadros_.cancel();
            hide();
            // This runs inside the callback of cuadros_, a member of this widget, so deletion has
            // to wait for the event loop.
            deleteLater();
        }
    });
}

void FundidoDePaneles::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setOpacity(opacidad_);
    p.drawPixmap(0, 0, saliente_);
}

// ---- The sidebar ----

LeftSidebar::LeftSidebar(WorkspaceController& controller, EstadoDePantallaPrincipal& estado,
                         HoverChatListItem::FotoDeAvatar fotos, QWidget* parent)
    : QWidget(parent), controller_(&controller), estado_(&estado) {
    setObjectName(QStringLiteral("left_sidebar"));
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    paginas_ = new QStackedWidget(this);
    columna->addWidget(paginas_);

    // Besides returning the page, this sets chats_ and buscar_, which the wiring loop below uses.
    // `fotos` is passed as a copy because the archive's panel takes it too.
    paginaDeModo_.insert(QStringLiteral("chats"), construirChats(fotos));

    // paginas_ is the parent for a moment only: pagina() moves each panel into a page of its own.
    archivados_ = new PanelDeListaDeChats(controller, true, fotos, paginas_);
    paginaDeModo_.insert(QStringLiteral("archived"),
                         pagina(QStringLiteral("pagina-archived"), QStringLiteral("Archivados"), archivados_));

    nuevoChat_ = new PanelDeNuevoChat(controller, paginas_);
    // pagina() hands this header back so that a second handler can hang on its back button. Qt
    // calls slots in the order of connection, so volverALosChats, connected inside pagina(), runs
    // first and the search is emptied after it.
    CabeceraDePanel* cabeceraNuevo = nullptr;
    paginaDeModo_.insert(QStringLiteral("new_chat"), pagina(QStringLiteral("pagina-new_chat"),
                                                            QStringLiteral("Nuevo chat"), nuevoChat_, &cabeceraNuevo));
    // Going back from the new-chat panel empties its search.
    connect(cabeceraNuevo, &CabeceraDePanel::atrasPedido, this, [this] {
        if (controller_) controller_->setSearchContactQuery(QString());
        nuevoChat_->busqueda()->clear();
    });
    connect(nuevoChat_, &PanelDeNuevoChat::contactoElegido, this, &LeftSidebar::contactoElegido);
    connect(nuevoChat_, &PanelDeNuevoChat::chatPropioPedido, this, &LeftSidebar::chatPropioPedido);
    connect(nuevoChat_, &PanelDeNuevoChat::grupoPedido, this, &LeftSidebar::grupoPedido);
    connect(nuevoChat_, &PanelDeNuevoChat::contactoNuevoPedido, this, &LeftSidebar::contactoNuevoPedido);
    connect(nuevoChat_, &PanelDeNuevoChat::enlacePedido, this, &LeftSidebar::enlacePedido);

    ajustes_ = new PanelDeAjustes(controller, paginas_);
    paginaDeModo_.insert(QStringLiteral("settings"),
                         pagina(QStringLiteral("pagina-settings"), QStringLiteral("Configuración"), ajustes_));
    // The profile opens by way of the state, like any other mode, so the switch takes the usual
    // path through seguirAlModo.
    connect(ajustes_, &PanelDeAjustes::perfilPedido, this,
            [this] { estado_->setLeftPanelMode(QStringLiteral("profile")); });
    connect(ajustes_, &PanelDeAjustes::notificacionesPedidas, this, &LeftSidebar::notificacionesPedidas);
    connect(ajustes_, &PanelDeAjustes::temaPedido, this, &LeftSidebar::temaPedido);
    connect(ajustes_, &PanelDeAjustes::fondoPedido, this, &LeftSidebar::fondoPedido);
    connect(ajustes_, &PanelDeAjustes::ayudaPedida, this, &LeftSidebar::ayudaPedida);

    perfil_ = new PanelDePerfil(controller, paginas_);
    paginaDeModo_.insert(QStringLiteral("profile"),
                         pagina(QStringLiteral("pagina-profile"), QStringLiteral("Perfil"), perfil_));
    connect(perfil_, &PanelDePerfil::fotoPedida, this, &LeftSidebar::fotoPedida);
    connect(perfil_, &PanelDePerfil::sesionCerrada, this, &LeftSidebar::sesionCerrada);

    destacados_ = new MensajesDestacadosPanel(controller, paginas_);
    paginaDeModo_.insert(QStringLiteral("destacados"), pagina(QStringLiteral("pagina-destacados"),
                                                              QStringLiteral("Mensajes destacados"), destacados_));
    connect(destacados_, &MensajesDestacadosPanel::abrirPedido, this, &LeftSidebar::destacadoPedido);

    // Both lists get the same wiring, so a row in the archive answers input as one in the main
    // list does.
    for (PanelDeListaDeChats* panel : {chats_, archivados_}) {
        ListaDeChatsView* lista = panel->lista();
        connect(lista, &ListaDeChatsView::chatElegido, this, &LeftSidebar::chatElegido);
        connect(lista, &ListaDeChatsView::tableroPedido, this, &LeftSidebar::tableroPedido);
        // `_showChatActionsMenu`, for a copy of the row's chat taken now.
        connect(lista, &ListaDeChatsView::menuPedido, this, [this, panel](const QString& id, const QPoint& punto) {
            // The id is turned into a row only now, so a list reordered since the press still
            // gives the chat that was pressed.
            if (controller_)
                mostrarMenuDeChat(this, *controller_, punto, panel->modelo()->chatEn(panel->modelo()->filaDe(id)));
        });
        connect(panel, &PanelDeListaDeChats::modoPedido, this,
                [this](const QString& modo) { estado_->setLeftPanelMode(modo); });
        // The empty state's button goes with the empty list: the field takes the keyboard.
        connect(panel, &PanelDeListaDeChats::busquedaBorrada, buscar_, [this] {
            // Clearing emits textChanged, which empties the controller's chat query as well.
            buscar_->clear();
            // While the archive is on screen the field sits on a hidden page, and the focus is
            // left where it is.
            if (buscar_->isVisible()) buscar_->setFocus(Qt::OtherFocusReason);
        });
    }
    connect(&estado, &EstadoDePantallaPrincipal::cambiado, this, &LeftSidebar::seguirAlModo);
    // The signal tells of later changes only, so the first page is chosen by hand. modoMostrado_
    // is still empty here, which also keeps this first switch from fading.
    seguirAlModo();
}

std::optional<QString> LeftSidebar::panelTitle(const QString& modo) { return tituloDePanel(modo); }

// Wraps a panel in a page with a titled header on top and the panel filling the rest. The page
// joins the stack here, but entering it in paginaDeModo_ is left to the caller; without that entry
// seguirAlModo cannot find it.
QWidget* LeftSidebar::pagina(const QString& clave, const QString& titulo, QWidget* cuerpo, CabeceraDePanel** cabecera) {
    auto* p = new QWidget(paginas_);
    p->setObjectName(clave);
    auto* columna = new QVBoxLayout(p);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    auto* c = new CabeceraDePanel(titulo, true, p);
    // Back leads to the chat list whatever was open before: a profile reached from the settings
    // returns to the chats, not to the settings.
    connect(c, &CabeceraDePanel::atrasPedido, this, &LeftSidebar::volverALosChats);
    cabeceras_.append(c);
    columna->addWidget(c);
    cuerpo->setParent(p);
    columna->addWidget(cuerpo, 1);
    paginas_->addWidget(p);
    if (cabecera) *cabecera = c;
    return p;
}

// This page does not go through pagina(): it has no back button, and the search field and filters
// stand between its header and its list.
QWidget* LeftSidebar::construirChats(HoverChatListItem::FotoDeAvatar fotos) {
    auto* p = new QWidget(paginas_);
    p->setObjectName(QStringLiteral("pagina-chats"));
    auto* columna = new QVBoxLayout(p);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    auto* cabecera = new CabeceraDePanel(QStringLiteral("Chats"), false, p);
    auto* nuevo = piezas::botonDeIcono("edit", QStringLiteral("fab_new_chat"), QStringLiteral("Nuevo chat"), p);
    connect(nuevo, &QToolButton::clicked, this, [this] { estado_->setLeftPanelMode(QStringLiteral("new_chat")); });
    cabecera->agregarAccion(nuevo);
    auto* menu = piezas::botonDeIcono("more_vert", QStringLiteral("menu-principal"), QStringLiteral("Menú"), p);
    connect(menu, &QToolButton::clicked, this, [this, menu] { showMainMenu(menu); });
    cabecera->agregarAccion(menu);
    // As one of cabeceras_, this header is hidden by setAncha(false) together with the new-chat
    // and menu buttons it holds.
    cabeceras_.append(cabecera);
    columna->addWidget(cabecera);

    buscar_ = new QLineEdit(p);
    buscar_->setObjectName(QStringLiteral("buscar-chat"));
    buscar_->setAccessibleName(QStringLiteral("Buscar chat"));
    buscar_->setPlaceholderText(QStringLiteral("Buscar o empezar un nuevo chat…"));
    buscar_->setClearButtonEnabled(true);
    buscar_->setMinimumHeight(44);
    // setClearButtonEnabled creates the clear button's action as a child of the field, so the loop
    // finds it only after that call.
    for (QAction* borrar : buscar_->findChildren<QAction*>()) borrar->setToolTip(QStringLiteral("Borrar búsqueda"));
    // textChanged also fires for changes made by code, so any clear() of the field reaches the
    // controller without a further call.
    connect(buscar_, &QLineEdit::textChanged, this, [this](const QString& q) {
        if (controller_) controller_->setChatSearchQuery(q);
    });
    auto* margen = new QHBoxLayout;
    margen->setContentsMargins(12, 8, 12, 8);
    margen->addWidget(buscar_);
    columna->addLayout(margen);
    columna->addWidget(new BarraDeFiltrosDeChats(*controller_, p));
    columna->addWidget(new LineaDivisoria(p));
    chats_ = new PanelDeListaDeChats(*controller_, false, std::move(fotos), p);
    columna->addWidget(chats_, 1);
    // QStackedWidget makes the first page added the current one, so this page stands there until
    // seguirAlModo chooses.
    paginas_->addWidget(p);
    return p;
}

// Headers of pages that are not on screen are set too, so a later switch finds them right; showing
// a header inside a hidden page does not bring up that page.
void LeftSidebar::setAncha(bool ancha) {
    ancha_ = ancha;
    // as_const keeps the range loop from detaching the shared QList.
    for (CabeceraDePanel* c : std::as_const(cabeceras_)) c->setVisible(ancha);
    chats_->setAncha(ancha);
    archivados_->setAncha(ancha);
}

QWidget* LeftSidebar::panelMostrado() const { return paginas_->currentWidget(); }

void LeftSidebar::volverALosChats() {
    if (estado_) estado_->setLeftPanelMode(QStringLiteral("chats"));
}

// Safe to call when the mode has not changed: it then returns before touching the stack, so a
// change signal about something else starts no fade.
void LeftSidebar::seguirAlModo() {
    if (!estado_) return;
    const QString& modo = estado_->leftPanelMode();
    // A mode without a page falls back to the chat list. If the state holds such a mode while the
    // chats are already up, `clave` is "chats" and the next line returns.
    const QString clave = paginaDeModo_.contains(modo) ? modo : QStringLiteral("chats");
    if (clave == modoMostrado_) return;
    QWidget* nueva = paginaDeModo_.value(clave);
    // There is no fade for the first page, with animations off, while the stack is hidden, or once
    // the controller, whose clock drives the fade, is gone.
    const bool fundir = !modoMostrado_.isEmpty() && animacionesActivas() && paginas_->isVisible() && controller_;
    if (fundir) {
        // A switch in the middle of a fade drops the older overlay. fundido_ is a QPointer, so an
        // overlay that finished and deleted itself already reads as null here.
        if (fundido_) delete fundido_;
        // The picture must be taken before setCurrentWidget, while the leaving page is still the
        // current one. The overlay is no child of the stack, so a fade never ends up in the
        // picture.
        fundido_ = new FundidoDePaneles(paginas_, controller_->clock(), paginas_->grab(), kFundidoMs);
    }
    // Stored before the switch, so whatever the switch sets off, such as the new page's show
    // event, already reads the new mode.
    modoMostrado_ = clave;
    paginas_->setCurrentWidget(nueva);
    if (fundido_) fundido_->raise();
    // The new-chat panel is opened to look for someone: what is typed next goes into its
    // search, not to the button that opened it nor to the screen.
    if (clave == QLatin1String("new_chat") && nuevoChat_->busqueda()->isVisible())
        nuevoChat_->busqueda()->setFocus(Qt::OtherFocusReason);
}

// ---- Main menu ----

QMenu* LeftSidebar::showMainMenu(QWidget* ancla) {
    if (!ancla) return nullptr;
    auto* menu = new MenuConPeligro(this);
    menu->setObjectName(QStringLiteral("menu-principal-lista"));
    menu->setAccessibleName(QStringLiteral("Menú"));
    // The menu deletes itself on closing, so a caller that keeps the returned pointer should hold
    // it in a QPointer.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const auto& e : kMenuPrincipal) {
        const QString valor = QString::fromLatin1(e.valor);
        // vincular_ starts false and is read as the menu is built, so setVincularDispositivo
        // affects the next opening, not a menu already open.
        if (valor == QLatin1String("link_device") && !vincular_) continue;
        QAction* a =
            menu->agregar(QString::fromUtf8(e.etiqueta), QStringLiteral("menu-") + valor, valor, e.peligro, e.icono);
        // The starred messages carry the starred sign, not a star.
        if (valor == QLatin1String("destacados")) a->setProperty("florDestacado", true);
    }
    // The anchor can be destroyed while the menu is open, so the handler holds a guarded pointer
    // to it.
    QPointer<QWidget> anclaViva(ancla);
    connect(menu, &QMenu::triggered, this, [this, anclaViva](QAction* accion) {
        const QString valor = accion->data().toString();
        // "agentes" and "logout" act only while the anchor is still there.
        if (!anclaViva && (valor == QLatin1String("agentes") || valor == QLatin1String("logout"))) return;
        // The returned task is dropped: QCoro starts it at once and lets it run on to its end by
        // itself.
        elegirEnMenuPrincipal(valor);
    });
    // It drops below the anchor, from its left edge, kept 8 px inside the window.
    menu->abrirEnElPunto(ancla->mapToGlobal(QPoint(0, ancla->height())));
    return menu;
}

// `valor` is taken by value because the logout branch suspends, and the caller's string is gone by
// the time it resumes. The other branches finish within the call.
QCoro::Task<void> LeftSidebar::elegirEnMenuPrincipal(QString valor) {
    QPointer<LeftSidebar> yo(this);
    if (valor == QLatin1String("profile") || valor == QLatin1String("destacados") ||
        valor == QLatin1String("settings")) {
        if (estado_) estado_->setLeftPanelMode(valor);
        // Sent after the mode is set, so a listener that reads the state finds the new panel's
        // mode there.
        Q_EMIT panelElegidoEnElMenu(valor);
    } else if (valor == QLatin1String("new_group")) {
        Q_EMIT grupoPedido();
    } else if (valor == QLatin1String("agentes")) {
        Q_EMIT agentesPedidos();
    } else if (valor == QLatin1String("link_device")) {
        Q_EMIT vincularPedido();
    } else if (valor == QLatin1String("logout")) {
        auto pregunta =
            confirmarAccion(this, QStringLiteral("Cerrar sesión"),
                            QStringLiteral("Para volver a entrar en este dispositivo vas a necesitar el QR "
                                           "desde tu teléfono, un código de acceso o un link de invitación."),
                            QStringLiteral("¿Cerrar sesión?"));
        const bool confirmada = co_await pregunta;
        // The sidebar can be destroyed while the question is open. `yo` is tested first, because
        // emitting needs a living object.
        if (yo && confirmada) Q_EMIT sesionCerrada();
    }
}

}  // namespace tolvan

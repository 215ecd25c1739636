// The pieces of the main screen and where each layout puts them.

#include "core/media/almacen_de_imagenes.h"
#include "core/net/api_config.h"
#include "core/ui/menus/menu_adaptativo.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/toast/toaster.h"
#include "core/ui/dialogos/preguntar_si_descartar.h"
#include "core/ui/vistas/empty_state.h"
#include "core/ui/vistas/flor_destacado.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/estado_de_pantalla_principal.h"
#include "features/workspace/presentation/viewmodels/modelo_de_lista_de_chats.h"
#include "features/workspace/presentation/viewmodels/modelo_del_feed.h"
#include "features/workspace/presentation/widgets/feed/chat_feed.h"
#include "features/workspace/presentation/widgets/lista/textos_de_la_lista.h"
#include "features/workspace/presentation/views/deslizamiento_de_nivel.h"
#include "features/workspace/presentation/views/workspace_view.h"
#include "features/workspace/presentation/widgets/lista/acciones_del_perfil.h"
#include "features/workspace/presentation/widgets/lista/barra_de_filtros_de_chats.h"
#include "features/workspace/presentation/widgets/lista/lista_de_chats_view.h"
#include "features/workspace/presentation/widgets/lista/menu_de_chat.h"
#include "features/workspace/presentation/widgets/lista/panel_de_lista_de_chats.h"
#include "features/workspace/presentation/widgets/lista/panel_de_nuevo_chat.h"
#include "features/workspace/presentation/widgets/lista/paneles_de_ajustes.h"
#include "core/lectura_de_mapas.h"                                              // [info]
#include "features/workspace/presentation/widgets/info/contact_info_sidebar.h"  // [info]
#include "features/workspace/presentation/widgets/info/group_info_dialog.h"     // [info]

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace tolvan {
namespace {

// The starred-messages flower, outlined, as a 20-pixel menu icon.
QIcon iconoDeFlor(const QColor& color) {
    QPixmap pixmap(40, 40);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter pintor(&pixmap);
    pintarFlor(pintor, QRectF(0, 0, 20, 20), color, false);
    return QIcon(pixmap);
}

constexpr int kAnchoDivisor = 8;
constexpr int kAltoCabecera = 60;

// A vertical divider between two panes: a hairline in the middle of an 8 px grip that
// reports drag steps, the end of a drag and a double click.
class Divisor : public QWidget {
public:
    Divisor(const QString& clave, const QString& etiqueta, QWidget* parent) : QWidget(parent) {
        setObjectName(clave);
        setAccessibleName(etiqueta);
        setCursor(Qt::SplitHCursor);
    }
    std::function<void(double)> alArrastrar;
    std::function<void()> alSoltar;
    std::function<void()> alDobleClic;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(QRect(width() / 2, 0, 1, height()), TolvanColorsX::colors(this).divisor);
    }
    void mousePressEvent(QMouseEvent* e) override { ultimo_ = e->globalPosition().x(); }
    void mouseMoveEvent(QMouseEvent* e) override {
        const double x = e->globalPosition().x();
        if (alArrastrar) alArrastrar(x - ultimo_);
        ultimo_ = x;
    }
    void mouseReleaseEvent(QMouseEvent*) override {
        if (alSoltar) alSoltar();
    }
    void mouseDoubleClickEvent(QMouseEvent*) override {
        if (alDobleClic) alDobleClic();
    }

private:
    double ultimo_ = 0;
};

// A plain surface in one of the theme's slots.
class Superficie : public QWidget {
public:
    Superficie(QColor TolvanColors::*slot, QWidget* parent) : QWidget(parent), slot_(slot) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), TolvanColorsX::colors(this).*slot_);
    }

private:
    QColor TolvanColors::*slot_;
};

QToolButton* botonDeIcono(const QString& icono, const QString& clave, const QString& etiqueta, QWidget* padre) {
    auto* b = new QToolButton(padre);
    b->setText(icono);
    b->setObjectName(clave);
    b->setAccessibleName(etiqueta);
    b->setToolTip(etiqueta);
    b->setProperty("estilo", QStringLiteral("icono"));
    b->setMinimumSize(44, 44);
    QFont f = b->font();
    f.setPixelSize(20);
    b->setFont(f);
    return b;
}

QLabel* titulo(const QString& texto, int px, QWidget* padre) {
    auto* l = new QLabel(texto, padre);
    QFont f = l->font();
    f.setPixelSize(px);
    f.setWeight(QFont::ExtraBold);
    l->setFont(f);
    return l;
}

const char* const kSecciones[3][3] = {
    {"💬", "riel.chats", "Chats"},
    {"📋", "riel.mi-tablero", "Mi tablero"},
    {"👥", "riel.equipo", "Equipo"},
};

}  // namespace

void WorkspaceView::construirPiezas() {
    construirRiel();
    construirLista();
    auto* divisor =
        new Divisor(QStringLiteral("desktop-chat-list-resizer"), QStringLiteral("Ancho de la lista de chats"), this);
    divisor->alArrastrar = [this](double d) { arrastrarDivisorDeLista(d); };
    divisor->alSoltar = [this] { soltarDivisorDeLista(); };
    divisor->alDobleClic = [this] { reiniciarDivisorDeLista(); };
    divisorLista_ = divisor;
    construirChat();
    auto* derecho = new Divisor(QStringLiteral("desktop-right-panel-resizer"),
                                QStringLiteral("Ancho del panel de la derecha"), this);
    derecho->alArrastrar = [this](double d) { arrastrarDivisorDerecho(d); };
    divisorDerecho_ = derecho;
    construirPanelDerecho();
}

void WorkspaceView::construirRiel() {
    riel_ = new Superficie(&TolvanColors::superficie, this);
    riel_->setObjectName(QStringLiteral("riel"));
    auto* columna = new QVBoxLayout(riel_);
    columna->setContentsMargins(10, 12, 10, 12);
    columna->setSpacing(6);
    for (int s = 0; s < 3; ++s) {
        auto* b = botonDeIcono(QString::fromUtf8(kSecciones[s][0]), QString::fromLatin1(kSecciones[s][1]),
                               QString::fromUtf8(kSecciones[s][2]), riel_);
        b->setCheckable(true);
        connect(b, &QToolButton::clicked, this, [this, s] { _selectWorkspaceSection(s); });
        botonesDeSeccion_[s] = b;
        columna->addWidget(b, 0, Qt::AlignHCenter);
    }
    insigniaChats_ = new InsigniaDeNoLeidos(QString(), riel_);
    insigniaChats_->setObjectName(QStringLiteral("insignia-no-leidos"));
    insigniaChats_->setAttribute(Qt::WA_TransparentForMouseEvents);
    columna->addStretch(1);
}

void WorkspaceView::construirLista() {
    columnaLista_ = new Superficie(&TolvanColors::superficie, this);
    columnaLista_->setObjectName(QStringLiteral("chats_list"));
    auto* columna = new QVBoxLayout(columnaLista_);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    auto* cabecera = new QHBoxLayout;
    cabecera->setContentsMargins(16, 10, 8, 6);
    tituloLista_ = titulo(QStringLiteral("Chats"), 20, columnaLista_);
    tituloLista_->setObjectName(QStringLiteral("lista.titulo"));
    cabecera->addWidget(tituloLista_, 1);
    auto* nuevo =
        botonDeIcono(QStringLiteral("✎"), QStringLiteral("fab_new_chat"), QStringLiteral("Nuevo chat"), columnaLista_);
    connect(nuevo, &QToolButton::clicked, this, &WorkspaceView::_irANuevoChat);
    cabecera->addWidget(nuevo);
    auto* menu =
        botonDeIcono(QStringLiteral("⋮"), QStringLiteral("menu-principal"), QStringLiteral("Menú"), columnaLista_);
    connect(menu, &QToolButton::clicked, this, [this] { abrirMenuPrincipal(); });
    cabecera->addWidget(menu);
    columna->addLayout(cabecera);
    buscarChat_ = new QLineEdit(columnaLista_);
    buscarChat_->setObjectName(QStringLiteral("buscar-chat"));
    buscarChat_->setAccessibleName(QStringLiteral("Buscar chat"));
    buscarChat_->setPlaceholderText(QStringLiteral("Buscar o empezar un nuevo chat…"));
    buscarChat_->setClearButtonEnabled(true);
    buscarChat_->setMinimumHeight(36);
    buscarChat_->installEventFilter(this);
    connect(buscarChat_, &QLineEdit::textChanged, this,
            [this](const QString& q) { _controller->setChatSearchQuery(q); });
    auto* margenBuscar = new QHBoxLayout;
    margenBuscar->setContentsMargins(12, 0, 12, 8);
    margenBuscar->addWidget(buscarChat_);
    columna->addLayout(margenBuscar);
    // [lista] The filter bar under the search.
    columna->addWidget(new BarraDeFiltrosDeChats(*_controller, columnaLista_));

    cuerpoLista_ = new QStackedWidget(columnaLista_);
    // [lista] The chat list and the archived chats: virtual rows, their menu, the archived row.
    const auto fotos = [this](const QString& url) { return fotoDeAvatar(url); };
    panelChats_ = new PanelDeListaDeChats(*_controller, false, fotos, cuerpoLista_);
    panelArchivados_ = new PanelDeListaDeChats(*_controller, true, fotos, cuerpoLista_);
    lista_ = panelChats_->lista();
    modeloLista_ = panelChats_->modelo();
    // Rows come in after the screen was laid out: the open chat's row is chosen again.
    connect(modeloLista_, &ModeloDeFilasConId::filasCambiadas, this, &WorkspaceView::actualizarCabecera);
    for (PanelDeListaDeChats* panel : {panelChats_, panelArchivados_}) {
        connect(panel->lista(), &ListaDeChatsView::chatElegido, this, &WorkspaceView::_handleChatSelected);
        // The group's board comes with the board's screen; until then its badge opens the chat.
        connect(panel->lista(), &ListaDeChatsView::tableroPedido, this, &WorkspaceView::_handleChatSelected);
        connect(panel->lista(), &ListaDeChatsView::menuPedido, this,
                [this, panel](const QString& id, const QPoint& punto) {
                    mostrarMenuDeChat(this, *_controller, punto, panel->modelo()->chatEn(panel->modelo()->filaDe(id)));
                });
        connect(panel, &PanelDeListaDeChats::modoPedido, this,
                [this](const QString& modo) { estado_->setLeftPanelMode(modo); });
        connect(panel, &PanelDeListaDeChats::busquedaBorrada, buscarChat_, &QLineEdit::clear);
        cuerpoLista_->addWidget(panel);
    }
    // [lista] The settings and own profile panels.
    panelAjustes_ = new PanelDeAjustes(*_controller, cuerpoLista_);
    connect(panelAjustes_, &PanelDeAjustes::perfilPedido, this,
            [this] { estado_->setLeftPanelMode(QStringLiteral("profile")); });
    connect(panelAjustes_, &PanelDeAjustes::temaPedido, this, [this] { elegirTema(this); });
    for (auto senal :
         {&PanelDeAjustes::notificacionesPedidas, &PanelDeAjustes::fondoPedido, &PanelDeAjustes::ayudaPedida}) {
        connect(panelAjustes_, senal, this, [this] {
            if (auto t = Toaster::maybeOf(this)) t->mostrar(QStringLiteral("Esta opción todavía no está disponible."));
        });
    }
    cuerpoLista_->addWidget(panelAjustes_);
    panelPerfil_ = new PanelDePerfil(*_controller, cuerpoLista_);
    connect(panelPerfil_, &PanelDePerfil::fotoPedida, this, [this] { elegirFotoDePerfil(this, *_controller); });
    connect(panelPerfil_, &PanelDePerfil::sesionCerrada, this, [this] {
        if (onLogout_) onLogout_();
    });
    cuerpoLista_->addWidget(panelPerfil_);
    panelNuevoChat_ = new PanelDeNuevoChat(*_controller, cuerpoLista_);
    connect(panelNuevoChat_, &PanelDeNuevoChat::contactoElegido, this,
            [this](const QString& id, const QString& nombre) { abrirChatDeContacto(id, nombre); });
    connect(panelNuevoChat_, &PanelDeNuevoChat::chatPropioPedido, this, [this] {
        _controller->openSelfChat();
        estado_->setLeftPanelMode(QStringLiteral("chats"));
    });
    for (auto senal :
         {&PanelDeNuevoChat::grupoPedido, &PanelDeNuevoChat::contactoNuevoPedido, &PanelDeNuevoChat::enlacePedido}) {
        connect(panelNuevoChat_, senal, this, [this] {
            if (auto t = Toaster::maybeOf(this)) t->mostrar(QStringLiteral("Esta opción todavía no está disponible."));
        });
    }
    cuerpoLista_->addWidget(panelNuevoChat_);
    panelDeInicio_ = new EmptyState({}, cuerpoLista_);
    cuerpoLista_->addWidget(panelDeInicio_);
    columna->addWidget(cuerpoLista_, 1);

    navegacionInferior_ = new QWidget(columnaLista_);
    navegacionInferior_->setObjectName(QStringLiteral("navegacion-inferior"));
    auto* fila = new QHBoxLayout(navegacionInferior_);
    fila->setContentsMargins(8, 4, 8, 4);
    for (int s = 0; s < 3; ++s) {
        auto* b = new QPushButton(QString::fromUtf8(kSecciones[s][2]), navegacionInferior_);
        QFont f = b->font();
        f.setPixelSize(13);
        b->setFont(f);
        b->setMinimumWidth(0);
        b->setStyleSheet(QStringLiteral("padding: 4px 2px;"));
        b->setAccessibleName(QString::fromUtf8(kSecciones[s][2]));
        b->setObjectName(QStringLiteral("inferior.") + QString::fromLatin1(kSecciones[s][1]).mid(5));
        b->setProperty("estilo", QStringLiteral("texto"));
        b->setMinimumHeight(48);
        connect(b, &QPushButton::clicked, this, [this, s] { _selectWorkspaceSection(s); });
        fila->addWidget(b, 1);
    }
    columna->addWidget(navegacionInferior_);
}

void WorkspaceView::construirChat() {
    centro_ = new QStackedWidget(this);
    centro_->setObjectName(QStringLiteral("centro"));
    sinChat_ = new EmptyState({}, centro_);
    sinChat_->setObjectName(QStringLiteral("vacio-sin-chat-abierto"));
    centro_->addWidget(sinChat_);
    seccion_ = new EmptyState({}, centro_);
    seccion_->setObjectName(QStringLiteral("seccion-sin-vista"));
    centro_->addWidget(seccion_);

    columnaChat_ = new Superficie(&TolvanColors::fondo, centro_);
    columnaChat_->setObjectName(QStringLiteral("chat_feed"));
    auto* columna = new QVBoxLayout(columnaChat_);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    auto* cabecera = new Superficie(&TolvanColors::superficie, columnaChat_);
    cabecera->setObjectName(QStringLiteral("chat.cabecera"));
    cabecera->setFixedHeight(kAltoCabecera);
    auto* fila = new QHBoxLayout(cabecera);
    fila->setContentsMargins(8, 6, 8, 6);
    atrasChat_ = botonDeIcono(QStringLiteral("←"), QStringLiteral("chat.atras"), QStringLiteral("Atrás"), cabecera);
    connect(atrasChat_, &QToolButton::clicked, this, [this] { alApretarAtras(); });
    fila->addWidget(atrasChat_);
    auto* textos = new QVBoxLayout;
    textos->setSpacing(0);
    tituloChat_ = titulo(QString(), 16, cabecera);
    tituloChat_->setObjectName(QStringLiteral("chat.titulo"));
    subtituloChat_ = new QLabel(cabecera);
    subtituloChat_->setProperty("estilo", QStringLiteral("secundario"));
    textos->addWidget(tituloChat_);
    textos->addWidget(subtituloChat_);
    fila->addSpacing(8);
    fila->addLayout(textos, 1);
    botonInfo_ = botonDeIcono(QStringLiteral("ℹ️"), QStringLiteral("chat.info"), QStringLiteral("Info"), cabecera);
    connect(botonInfo_, &QToolButton::clicked, this, [this] {
        if (disposicion_ == Disposicion::ancha) {
            estado_->setShowRightSidebar(!estado_->showRightSidebar());
        } else {
            _navigateToMobileLevel(2);
        }
    });
    fila->addWidget(botonInfo_);
    columna->addWidget(cabecera);

    feed_ = new ChatFeed(columnaChat_);
    connect(feed_, &ChatFeed::citaNoEncontrada, this, [this] {
        OpcionesDeToast opciones;
        opciones.icono = style()->standardIcon(QStyle::SP_MessageBoxInformation);
        if (auto t = Toaster::maybeOf(this))
            t->mostrar(QStringLiteral("El mensaje citado no está en esta conversación"), opciones);
    });
    columna->addWidget(feed_, 1);

    auto* compositor = new Superficie(&TolvanColors::superficie, columnaChat_);
    compositor->setObjectName(QStringLiteral("compositor"));
    auto* filaCompositor = new QHBoxLayout(compositor);
    filaCompositor->setContentsMargins(12, 8, 12, 8);
    compositor_ = new QLineEdit(compositor);
    compositor_->setObjectName(QStringLiteral("compositor.texto"));
    compositor_->setAccessibleName(QStringLiteral("Mensaje"));
    compositor_->setPlaceholderText(QStringLiteral("Escribí un mensaje"));
    compositor_->setMinimumHeight(40);
    compositor_->installEventFilter(this);
    connect(compositor_, &QLineEdit::returnPressed, this, &WorkspaceView::enviar);
    filaCompositor->addWidget(compositor_, 1);
    enviar_ = new QPushButton(QStringLiteral("Enviar"), compositor);
    enviar_->setObjectName(QStringLiteral("compositor.enviar"));
    enviar_->setAccessibleName(QStringLiteral("Enviar"));
    enviar_->setProperty("estilo", QStringLiteral("relleno"));
    enviar_->setMinimumSize(44, 40);
    connect(enviar_, &QPushButton::clicked, this, &WorkspaceView::enviar);
    filaCompositor->addWidget(enviar_);
    columna->addWidget(compositor);
    centro_->addWidget(columnaChat_);
}

void WorkspaceView::construirPanelDerecho() {
    panelDerecho_ = new Superficie(&TolvanColors::superficie, this);
    panelDerecho_->setObjectName(QStringLiteral("right_panel_screen"));
    auto* columna = new QVBoxLayout(panelDerecho_);
    columna->setContentsMargins(0, 0, 0, 0);
    auto* fila = new QHBoxLayout;
    fila->setContentsMargins(8, 6, 8, 6);
    auto* cerrar = botonDeIcono(QStringLiteral("←"), QStringLiteral("panel-derecho.atras"), QStringLiteral("Atrás"),
                                panelDerecho_);
    connect(cerrar, &QToolButton::clicked, this, [this] {
        if (disposicion_ == Disposicion::ancha) {
            estado_->setShowRightSidebar(false);
        } else {
            alApretarAtras();
        }
    });
    fila->addWidget(cerrar);
    tituloPanelDerecho_ = titulo(QString(), 16, panelDerecho_);
    fila->addWidget(tituloPanelDerecho_, 1);
    columna->addLayout(fila);
    // [info] The open chat's information: the contact panel, or the group panel for a group.
    auto* info = new QStackedWidget(panelDerecho_);
    info->setObjectName(QStringLiteral("panel-derecho-info"));
    info->addWidget(new ContactInfoSidebar(*_controller, false, info));
    info->addWidget(new GroupInfoDialog(*_controller, false, false, info));
    auto mostrarInfo = [this, info] {
        info->setCurrentIndex(esVerdadero(_controller->activeChat(), "isGroup") ? 1 : 0);
    };
    connect(_controller, &WorkspaceController::cambiado, info, mostrarInfo);
    mostrarInfo();
    columna->addWidget(info, 1);
}

// ---- [lista] A contact of the new-chat panel ----

QCoro::Task<void> WorkspaceView::abrirChatDeContacto(QString id, QString nombre) {
    QPointer<WorkspaceView> yo(this);
    auto busqueda = chatDeContacto(*_controller, id, nombre);
    const std::optional<QString> chat = co_await busqueda;
    if (!yo) co_return;
    _controller->setSearchContactQuery(QString());
    estado_->setLeftPanelMode(QStringLiteral("chats"));
    if (chat) _handleChatSelected(*chat);
}

// ---- Main menu ----

QCoro::Task<void> WorkspaceView::abrirMenuPrincipal() {
    QPointer<WorkspaceView> yo(this);
    const TolvanColors colores = TolvanColorsX::colors(this);
    std::vector<AccionAdaptativa> acciones = {
        {QStringLiteral("new_group"), QStringLiteral("Nuevo grupo de trabajo"), {}, false},
        {QStringLiteral("profile"), QStringLiteral("Perfil"), {}, false},
        {QStringLiteral("destacados"), QStringLiteral("Mensajes destacados"), iconoDeFlor(colores.texto), false},
        {QStringLiteral("settings"), QStringLiteral("Configuración"), {}, false},
        {QStringLiteral("agentes"), QStringLiteral("Agentes"), {}, false},
        {QStringLiteral("logout"), QStringLiteral("Cerrar sesión"), {}, true},
    };
    auto eleccion = elegirAccionAdaptativa(this, std::move(acciones), QStringLiteral("Menú"));
    const std::optional<QVariant> elegida = co_await eleccion;
    if (!yo || !elegida) co_return;
    const QString accion = elegida->toString();
    if (accion == QLatin1String("logout")) {
        auto pregunta =
            confirmarAccion(this, QStringLiteral("Cerrar sesión"),
                            QStringLiteral("Para volver a entrar en este dispositivo vas a necesitar el QR "
                                           "desde tu teléfono, un código de acceso o un link de invitación."),
                            QStringLiteral("¿Cerrar sesión?"));
        const bool confirmada = co_await pregunta;
        if (yo && confirmada && onLogout_) onLogout_();
        co_return;
    }
    if (accion == QLatin1String("new_group") || accion == QLatin1String("agentes")) {
        if (auto t = Toaster::maybeOf(this)) t->mostrar(QStringLiteral("Esta opción todavía no está disponible."));
        co_return;
    }
    _workspaceSection = 0;
    estado_->setEnSeccionDeChats(true);
    estado_->setLeftPanelMode(accion);
}

// ---- Avatars ----

QPixmap WorkspaceView::fotoDeAvatar(const QString& url) {
    const auto it = avatares_.constFind(url);
    if (it != avatares_.constEnd()) return *it;
    avatares_.insert(url, QPixmap());  // asked once; stays empty when it cannot be had
    traerAvatar(url);
    return {};
}

QCoro::Task<void> WorkspaceView::traerAvatar(QString url) {
    QPointer<WorkspaceView> yo(this);
    const std::optional<QString> direccion = ApiConfig::mediaUrl(url);
    if (!direccion) co_return;
    auto pedido = MediaCache::iconos().obtener(*direccion);
    const std::optional<QByteArray> bytes = co_await pedido;
    if (!yo || !bytes) co_return;
    QPixmap foto;
    if (!foto.loadFromData(*bytes)) co_return;
    avatares_.insert(url, foto.scaled(88, 88, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    lista_->viewport()->update();
}

// ---- Layout ----

void WorkspaceView::pedirReconstruccion() {
    if (reconstruccionPedida_ || disposed_) return;
    reconstruccionPedida_ = true;
    QTimer::singleShot(0, this, [this] {
        reconstruccionPedida_ = false;
        reconstruir();
    });
}

void WorkspaceView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    reconstruir();
}

void WorkspaceView::reconstruir() {
    if (disposed_) return;
    ++reconstrucciones_;
    const double w = width();
    EntradaDeDisposicion entrada{w, _workspaceSection, estado_->leftPanelMode(), estado_->showChatOnMobile(),
                                 estado_->showRightPanelOnMobile()};
    disposicion_ = disposicionPara(entrada);
    estado_->setIsDesktopLayout(AppBreakpoints::isDesktop(w));
    estado_->setEnSeccionDeChats(_workspaceSection == 0);
    _mobileLevel = nivelAngosto(estado_->showChatOnMobile(), estado_->showRightPanelOnMobile());
    // A narrow level change slides: the page shown so far is kept as a picture first.
    const bool deslizar =
        disposicion_ == Disposicion::angosta && nivelMostrado_ >= 0 && nivelMostrado_ != _mobileLevel && isVisible();
    QPixmap saliente;
    if (deslizar) {
        for (auto* previo : findChildren<DeslizamientoDeNivel*>(QString(), Qt::FindDirectChildrenOnly)) delete previo;
        saliente = grab();
    }
    for (QWidget* pieza :
         {riel_, columnaLista_, divisorLista_, static_cast<QWidget*>(centro_), divisorDerecho_, panelDerecho_}) {
        pieza->hide();
    }
    actualizarCabecera();
    actualizarCentro();
    actualizarNoLeidos();
    const QRect area = rect();
    switch (disposicion_) {
        case Disposicion::ancha:
            colocarAncha(area);
            break;
        case Disposicion::tableta:
            colocarTableta(area);
            break;
        case Disposicion::angosta:
            colocarAngosta(area);
            break;
    }
    if (deslizar && !saliente.isNull())
        new DeslizamientoDeNivel(this, _controller->clock(), saliente, grab(), _avanzando);
    nivelMostrado_ = disposicion_ == Disposicion::angosta ? _mobileLevel : -1;
    Q_EMIT reconstruida();
}

void WorkspaceView::colocarAncha(const QRect& area) {
    const int riel = static_cast<int>(_navigationWidth);
    riel_->setGeometry(area.left(), area.top(), riel, area.height());
    riel_->show();
    for (int s = 0; s < 3; ++s) botonesDeSeccion_[s]->setChecked(s == _workspaceSection);
    navegacionInferior_->hide();
    tituloLista_->setText(QStringLiteral("Chats"));
    atrasChat_->hide();
    int x = area.left() + riel;
    if (_workspaceSection != 0) {
        centro_->setGeometry(x, area.top(), area.right() + 1 - x, area.height());
        centro_->show();
        return;
    }
    const double w = area.width() - riel - kAnchoDivisor;
    const AnchosDelPanelDeChats anchos = anchosDelPanelDeChats(w, _anchoListaChats, _anchoPanelDerecho);
    const int lista = static_cast<int>(anchos.lista);
    columnaLista_->setGeometry(x, area.top(), lista, area.height());
    columnaLista_->show();
    x += lista;
    divisorLista_->setGeometry(x, area.top(), kAnchoDivisor, area.height());
    divisorLista_->show();
    x += kAnchoDivisor;
    const EstadoDeNavegacion e = estadoDeNavegacion();
    const bool panel = estado_->showRightSidebar() && !estado_->showBoard() && e.chatAbierto && anchos.panelDerechoCabe;
    int fin = area.right() + 1;
    if (panel) {
        const int ancho = static_cast<int>(_anchoPanelDerecho);
        panelDerecho_->setGeometry(fin - ancho, area.top(), ancho, area.height());
        panelDerecho_->show();
        fin -= ancho;
        divisorDerecho_->setGeometry(fin - kAnchoDivisor, area.top(), kAnchoDivisor, area.height());
        divisorDerecho_->show();
        fin -= kAnchoDivisor;
    }
    centro_->setGeometry(x, area.top(), fin - x, area.height());
    centro_->show();
}

void WorkspaceView::colocarTableta(const QRect& area) {
    const int lista = static_cast<int>(anchoListaTablet(area.width()));
    navegacionInferior_->show();
    tituloLista_->setText(QStringLiteral("Tolvan"));
    atrasChat_->hide();
    columnaLista_->setGeometry(area.left(), area.top(), lista, area.height());
    columnaLista_->show();
    divisorLista_->setGeometry(area.left() + lista, area.top(), 1, area.height());
    divisorLista_->show();
    centro_->setGeometry(area.left() + lista + 1, area.top(), area.width() - lista - 1, area.height());
    centro_->show();
}

void WorkspaceView::colocarAngosta(const QRect& area) {
    tituloLista_->setText(_workspaceSection == 2   ? QStringLiteral("Estado")
                          : _workspaceSection == 1 ? QStringLiteral("Mi tablero")
                                                   : QStringLiteral("Tolvan"));
    atrasChat_->show();
    QWidget* pagina = columnaLista_;
    if (_mobileLevel == 1) {
        pagina = centro_;
    } else if (_mobileLevel == 2) {
        pagina = panelDerecho_;
    }
    navegacionInferior_->setVisible(estado_->leftPanelMode() == QLatin1String("chats"));
    if (pagina == columnaLista_ && _workspaceSection != 0) {
        // A section other than chats shows its page above the bottom navigation.
        cuerpoLista_->setCurrentWidget(panelDeInicio_);
    }
    pagina->setGeometry(area);
    pagina->show();
}

void WorkspaceView::actualizarCentro() {
    const WorkspaceController& c = *_controller;
    const bool hayChats = !c.chats().empty();
    const QString modo = estado_->leftPanelMode();
    panelChats_->setAncha(AppBreakpoints::isDesktop(width()));
    panelArchivados_->setAncha(AppBreakpoints::isDesktop(width()));
    if (modo == QLatin1String("chats")) {
        cuerpoLista_->setCurrentWidget(panelChats_);
    } else if (modo == QLatin1String("archived")) {
        cuerpoLista_->setCurrentWidget(panelArchivados_);
    } else if (modo == QLatin1String("settings")) {
        cuerpoLista_->setCurrentWidget(panelAjustes_);
    } else if (modo == QLatin1String("profile")) {
        cuerpoLista_->setCurrentWidget(panelPerfil_);
    } else if (modo == QLatin1String("new_chat")) {
        cuerpoLista_->setCurrentWidget(panelNuevoChat_);
    } else {
        static const QHash<QString, QString> kTitulos = {
            {QStringLiteral("profile"), QStringLiteral("Perfil")},
            {QStringLiteral("settings"), QStringLiteral("Configuración")},
            {QStringLiteral("new_chat"), QStringLiteral("Nuevo chat")},
            {QStringLiteral("archived"), QStringLiteral("Archivados")},
            {QStringLiteral("destacados"), QStringLiteral("Mensajes destacados")},
        };
        panelDeInicio_->setDatos(
            {kTitulos.value(modo, modo),
             QStringLiteral("Esta vista todavía no está disponible."),
             QString(),
             {QStringLiteral("Volver a los chats"), [this] { estado_->setLeftPanelMode(QStringLiteral("chats")); }},
             {},
             true});
        cuerpoLista_->setCurrentWidget(panelDeInicio_);
    }
    if (_workspaceSection != 0) {
        const QString nombre = _workspaceSection == 1 ? QStringLiteral("Mi tablero") : QStringLiteral("Equipo");
        seccion_->setDatos({nombre,
                            QStringLiteral("Esta sección todavía no está disponible en esta versión."),
                            QString::fromUtf8(kSecciones[_workspaceSection][0]),
                            {QStringLiteral("Volver a los chats"), [this] { _selectWorkspaceSection(0); }},
                            {},
                            false});
        if (disposicion_ == Disposicion::angosta) {
            panelDeInicio_->setDatos(seccion_->datos());
        }
        centro_->setCurrentWidget(seccion_);
        return;
    }
    const bool abierto =
        !c.chatCerrado() && hayChats && (disposicion_ == Disposicion::ancha || estado_->showChatOnMobile());
    if (abierto) {
        centro_->setCurrentWidget(columnaChat_);
        return;
    }
    auto nuevo = [this] { _irANuevoChat(); };
    if (!hayChats) {
        sinChat_->setDatos({QStringLiteral("Todavía no tenés chats"),
                            QStringLiteral("Escribile a un contacto o creá un grupo de trabajo. Tus conversaciones "
                                           "van a aparecer a la izquierda."),
                            QStringLiteral("💬"),
                            {QStringLiteral("Nuevo chat"), nuevo},
                            {},
                            false});
    } else {
        sinChat_->setDatos({QStringLiteral("Elegí un chat para empezar"),
                            QStringLiteral("Tus conversaciones están en la lista de la izquierda. Con Esc cerrás el "
                                           "chat abierto."),
                            QStringLiteral("💬"),
                            {QStringLiteral("Nuevo chat"), nuevo},
                            {},
                            false});
    }
    centro_->setCurrentWidget(sinChat_);
}

void WorkspaceView::actualizarCabecera() {
    // The open chat's row shows as chosen.
    const int fila = _controller->chatCerrado() ? -1 : modeloLista_->filaDe(_controller->activeChatId());
    const QModelIndex actual = fila >= 0 ? modeloLista_->index(fila) : QModelIndex();
    if (lista_->currentIndex() != actual) lista_->setCurrentIndex(actual);
    if (!actual.isValid()) lista_->clearSelection();
    const Json& chat = _controller->activeChat();
    if (!chat.is_object()) return;
    const bool grupo = chat.value("isGroup", false);
    tituloChat_->setText(QString::fromStdString(chat.value("name", std::string())));
    QString subtitulo;
    if (grupo) {
        const auto miembros = chat.find("members");
        const int n = miembros != chat.end() && miembros->is_array() ? static_cast<int>(miembros->size()) : 0;
        subtitulo = n > 0 ? QStringLiteral("Grupo · %1 miembros").arg(n) : QStringLiteral("Grupo");
    } else {
        subtitulo = QStringLiteral("Chat directo");
    }
    subtituloChat_->setText(subtitulo);
    tituloPanelDerecho_->setText(grupo ? QStringLiteral("Info del grupo") : QStringLiteral("Info del contacto"));
}

void WorkspaceView::actualizarNoLeidos() {
    const int n = _controller->chatsSinLeerParaAvisar();
    if (n == ultimosNoLeidos_) return;
    ultimosNoLeidos_ = n;
    insigniaChats_->setCantidad(n);
    if (botonesDeSeccion_[0]) {
        const QRect b = botonesDeSeccion_[0]->geometry();
        insigniaChats_->setGeometry(b.left() + 8, b.top() - 4, 48, 34);
        insigniaChats_->raise();
    }
}

}  // namespace tolvan

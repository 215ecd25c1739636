#include "features/workspace/presentation/views/columna_de_la_lista.h"

#include "core/ui/foco/tecla_que_escribe.h"
#include "core/media/almacen_de_imagenes.h"
#include "core/net/api_config.h"
#include "core/ui/iconos/icono.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/estado_de_pantalla_principal.h"
#include "features/workspace/presentation/viewmodels/modelo_de_lista_de_chats.h"
#include "features/workspace/presentation/views/boton_de_mi_estado.h"
#include "features/workspace/presentation/views/mobile_home_navigation.h"
#include "features/workspace/presentation/views/navegacion_de_pantalla.h"
#include "features/workspace/presentation/views/piezas_de_la_pantalla.h"
#include "features/workspace/presentation/views/selector_de_disponibilidad.h"
#include "features/workspace/presentation/widgets/lista/left_sidebar.h"
#include "features/workspace/presentation/widgets/lista/lista_de_chats_view.h"
#include "features/workspace/presentation/widgets/lista/panel_de_lista_de_chats.h"
#include "features/workspace/presentation/widgets/secciones/mobile_workspace_home.h"

#include <QAbstractItemModel>
#include <QByteArray>
#include <QEvent>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QModelIndex>
#include <QPoint>
#include <QPointer>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <utility>

namespace tolvan {

namespace {
constexpr int kLadoDelBotonFlotante = 56;
constexpr int kMargenDelBotonFlotante = 16;
// How long after a search is cleared its rows may still come back to the list's place.
constexpr int kPlazoDeLaVueltaMs = 2000;
}  // namespace

ColumnaDeLaLista::ColumnaDeLaLista(WorkspaceController& controller, EstadoDePantallaPrincipal& estado,
                                   NavegacionDePantalla& navegacion, AnfitrionDeLaColumna& anfitrion, QWidget& pantalla)
    : QObject(&pantalla), controller_(controller), estado_(estado), navegacion_(navegacion), anfitrion_(anfitrion) {
    columna_ = new pantalla::Superficie(&TolvanColors::superficie, &pantalla);
    columna_->setObjectName(QStringLiteral("chats_list"));
    auto* columna = new QVBoxLayout(columna_);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    // [lista] The bar above the sidebar on windows that are not wide: the screen's title, or
    // the panel's title with its back button, and the new-chat and menu buttons.
    barra_ = new QWidget(columna_);
    barra_->setObjectName(QStringLiteral("lista.barra"));
    auto* cabecera = new QHBoxLayout(barra_);
    cabecera->setContentsMargins(8, 8, 8, 6);
    atras_ = pantalla::botonDeIcono("arrow_back", QStringLiteral("lista.atras"), QStringLiteral("Atrás"), barra_);
    connect(atras_, &QToolButton::clicked, this, &ColumnaDeLaLista::panelDeInicioCerrado);
    cabecera->addWidget(atras_);
    titulo_ = pantalla::titulo(QStringLiteral("Chats"), 20, barra_);
    titulo_->setObjectName(QStringLiteral("lista.titulo"));
    cabecera->addWidget(titulo_, 1);
    menu_ = pantalla::botonDeIcono("more_vert", QStringLiteral("lista.menu"), QStringLiteral("Menú"), barra_);
    connect(menu_, &QToolButton::clicked, this, [this] { sidebar_->showMainMenu(menu_); });
    // My status, the menu, then a small gap; the new-chat button floats over the list.
    construirAccionesDeInicio(cabecera);
    // The floating button follows the column's size, and Escape reaches the screen's chain
    // (the screen's event filter).
    columna_->installEventFilter(&pantalla);
    columna->addWidget(barra_);

    cuerpo_ = new QStackedWidget(columna_);
    // [lista] The left sidebar: the chat list and the panels that take its place.
    sidebar_ = new LeftSidebar(
        controller_, estado_, [this](const QString& url) { return fotoDeAvatar(url); }, cuerpo_);
    buscarChat_ = sidebar_->searchController();
    buscarChat_->installEventFilter(&pantalla);
    buscarChat_->installEventFilter(this);
    lista_ = sidebar_->panelDeChats()->lista();
    lista_->installEventFilter(this);
    modelo_ = sidebar_->panelDeChats()->modelo();
    connect(modelo_, &ModeloDeFilasConId::filasCambiadas, this, &ColumnaDeLaLista::filasCambiadas);
    seguirFilasQuitadas();
    connect(buscarChat_, &QLineEdit::textChanged, this, &ColumnaDeLaLista::seguirLaBusqueda);
    // After the screen has chosen the open chat's row again for the same change.
    connect(modelo_, &ModeloDeFilasConId::filasCambiadas, this,
            [this](const QStringList& insertadas) { volverTrasLaBusqueda(insertadas); });
    cuerpo_->addWidget(sidebar_);
    inicioDeSeccion_ = new MobileWorkspaceHome(cuerpo_);
    cuerpo_->addWidget(inicioDeSeccion_);
    columna->addWidget(cuerpo_, 1);

    navegacionInferior_ = new MobileHomeNavigation(columna_);
    connect(navegacionInferior_, &MobileHomeNavigation::onSeccion, this,
            [this](int s) { navegacion_._selectWorkspaceSection(s); });
    columna->addWidget(navegacionInferior_);
}

void ColumnaDeLaLista::seguirFilasQuitadas() {
    // The list's own rule moves the keyboard's row to the one above a removed one (before any
    // other listener hears of the removal); the row that takes its place, the next one, is
    // where the user goes on. The row left is known for the rest of the loop's turn.
    connect(lista_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex&, const QModelIndex& previa) {
                filaPrevia_ = previa.row();
                QTimer::singleShot(0, this, [this] { filaPrevia_ = -1; });
            });
    connect(modelo_, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex&, int desde, int hasta) {
        filaQuitada_ = filaPrevia_ >= desde && filaPrevia_ <= hasta ? desde : -1;
    });
    connect(modelo_, &QAbstractItemModel::rowsRemoved, this, [this] {
        const int fila = std::min(filaQuitada_, modelo_->rowCount() - 1);
        filaQuitada_ = -1;
        if (fila >= 0) lista_->selectionModel()->setCurrentIndex(modelo_->index(fila), QItemSelectionModel::NoUpdate);
    });
}

bool ColumnaDeLaLista::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == lista_ && evento->type() == QEvent::KeyPress &&
        escribirEnLaBusqueda(*static_cast<QKeyEvent*>(evento)))
        return true;
    if (objeto == buscarChat_ && evento->type() == QEvent::KeyPress && bajarALosResultados(*static_cast<QKeyEvent*>(evento)))
        return true;
    return QObject::eventFilter(objeto, evento);
}

bool ColumnaDeLaLista::bajarALosResultados(const QKeyEvent& tecla) {
    if (tecla.key() != Qt::Key_Down || (tecla.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    if (!lista_->isVisible() || modelo_->rowCount() == 0) return false;
    const QModelIndex primera = modelo_->index(0);
    lista_->selectionModel()->setCurrentIndex(primera, QItemSelectionModel::NoUpdate);
    lista_->scrollTo(primera, QAbstractItemView::EnsureVisible);
    lista_->setFocus(Qt::OtherFocusReason);
    return true;
}

bool ColumnaDeLaLista::escribirEnLaBusqueda(const QKeyEvent& tecla) {
    // Space stays the list's own key (it opens the current row), as do the shortcuts.
    const QString texto = textoQueEscribe(tecla);
    if (texto.isEmpty()) return false;
    if (!buscarChat_->isVisible() || !buscarChat_->isEnabled()) return false;
    buscarChat_->setFocus(Qt::OtherFocusReason);
    buscarChat_->end(false);
    buscarChat_->insert(texto);
    return true;
}

void ColumnaDeLaLista::seguirLaBusqueda(const QString& texto) {
    if (!buscando_ && !texto.isEmpty()) {
        // The rows are still those from before the search (the model follows a turn later).
        buscando_ = true;
        vuelta_.reset();
        const QModelIndex arriba = lista_->indexAt(QPoint(0, 0));
        arribaAntesDeBuscar_ = lista_->idEn(arriba);
        desplazamientoAntesDeBuscar_ = arriba.isValid() ? -lista_->visualRect(arriba).top() : 0;
        return;
    }
    if (!buscando_ || !texto.isEmpty()) return;
    buscando_ = false;
    // The list still holds the search's rows, and their current row.
    const int numero = ++numeroDeVuelta_;
    vuelta_ = Vuelta{arribaAntesDeBuscar_, desplazamientoAntesDeBuscar_, lista_->idEn(lista_->currentIndex())};
    // The rows come back within a turn or two. When none do (the search had matched every
    // chat) the list stays as it is, and a chat arriving later must not move it.
    QTimer::singleShot(kPlazoDeLaVueltaMs, this, [this, numero] {
        if (numero == numeroDeVuelta_) vuelta_.reset();
    });
}

void ColumnaDeLaLista::volverTrasLaBusqueda(const QStringList& insertadas) {
    // The first change after the search was cleared that inserts rows brings them back; a
    // change of rows' contents alone (a new message, a presence) leaves the place kept.
    if (!vuelta_ || insertadas.isEmpty()) return;
    const std::optional<Vuelta> vuelta = std::exchange(vuelta_, std::nullopt);
    const int filaDeArriba = vuelta->arriba.isEmpty() ? -1 : modelo_->filaDe(vuelta->arriba);
    if (filaDeArriba >= 0) {
        lista_->scrollTo(modelo_->index(filaDeArriba), QAbstractItemView::PositionAtTop);
        QScrollBar* barra = lista_->verticalScrollBar();
        barra->setValue(barra->value() + vuelta->desplazamiento);
    } else {
        lista_->scrollToTop();
    }
    // The open chat's row, or else the row the search left current.
    int filaActual = controller_.chatCerrado() ? -1 : modelo_->filaDe(controller_.activeChatId());
    if (filaActual < 0 && !vuelta->actual.isEmpty()) filaActual = modelo_->filaDe(vuelta->actual);
    if (filaActual < 0) return;
    const QModelIndex indice = modelo_->index(filaActual);
    lista_->selectionModel()->setCurrentIndex(indice, QItemSelectionModel::NoUpdate);
    lista_->scrollTo(indice, QAbstractItemView::EnsureVisible);
}

void ColumnaDeLaLista::construirAccionesDeInicio(QHBoxLayout* cabecera) {
    miEstado_ = new BotonDeMiEstado(barra_);
    connect(miEstado_, &QAbstractButton::clicked, this,
            [this] { showAvailabilityPicker(miEstado_, anfitrion_.mobile()); });
    cabecera->addWidget(miEstado_);
    cabecera->addWidget(menu_);
    cabecera->addSpacing(4);
    connect(&controller_, &WorkspaceController::cambiado, this, [this] { actualizarAccionesDeInicio(); });
    connect(&controller_.avisoDePresencia, &AvisoFino::avisado, this, [this] { actualizarAccionesDeInicio(); });

    nuevo_ = new QToolButton(columna_);
    nuevo_->setObjectName(QStringLiteral("lista.nuevo-chat"));
    nuevo_->setToolTip(QStringLiteral("Nuevo chat"));
    nuevo_->setAccessibleName(QStringLiteral("Nuevo chat"));
    nuevo_->setIcon(icono("add", RanuraDeColor::sobreAcento, nuevo_));
    nuevo_->setIconSize(QSize(26, 26));
    nuevo_->setCursor(Qt::PointingHandCursor);
    nuevo_->setFixedSize(kLadoDelBotonFlotante, kLadoDelBotonFlotante);
    nuevo_->setProperty("estilo", QStringLiteral("flotante"));
    connect(nuevo_, &QToolButton::clicked, this, &ColumnaDeLaLista::nuevoChatPedido);
    nuevo_->hide();
}

void ColumnaDeLaLista::mostrarSidebar(bool ancha) {
    sidebar_->setAncha(ancha);
    cuerpo_->setCurrentWidget(sidebar_);
}

void ColumnaDeLaLista::mostrarInicioDeSeccion() { cuerpo_->setCurrentWidget(inicioDeSeccion_); }

void ColumnaDeLaLista::actualizarBarra(const QString& tituloDeInicio) {
    // In the chats section a panel other than the list shows its title and a back button.
    const std::optional<QString> panel =
        navegacion_.workspaceSection() == 0 ? LeftSidebar::panelTitle(estado_.leftPanelMode()) : std::nullopt;
    titulo_->setText(panel.value_or(tituloDeInicio));
    atras_->setVisible(panel.has_value());
    menu_->setVisible(!panel);
    barra_->show();
    actualizarAccionesDeInicio();
}

void ColumnaDeLaLista::quitarBarras() {
    navegacionInferior_->hide();
    barra_->hide();
    mostrarBotonFlotante(false);
}

void ColumnaDeLaLista::actualizarAccionesDeInicio() {
    if (!miEstado_) return;
    const WorkspaceController& c = controller_;
    DatosDeMiEstado datos;
    // The status section shows people's states itself: the button keeps only the avatar.
    if (navegacion_.workspaceSection() != 2) {
        if (const std::optional<AvailabilityOption> mio = c.myAvailability()) datos.nombreDelEstado = mio->name;
    }
    datos.avatar.imageUrl = c.profileAvatarFullUrl();
    datos.avatar.inicial = UserAvatar::inicialDe(c.profileName());
    datos.avatar.statusColor = c.myAvailabilityColor();
    miEstado_->setDatos(std::move(datos));
    const bool conPanel = navegacion_.workspaceSection() == 0 && estado_.leftPanelMode() != QLatin1String("chats");
    miEstado_->setVisible(!conPanel);

    const bool flotante = anfitrion_.disposicionEnUso() != Disposicion::ancha && navegacion_.workspaceSection() == 0 &&
                          estado_.leftPanelMode() == QLatin1String("chats");
    mostrarBotonFlotante(flotante);
}

void ColumnaDeLaLista::mostrarBotonFlotante(bool visible) {
    nuevo_->setVisible(visible);
    // The rows stop above the button's band, so it never covers a row's badge or time.
    if (lista_) lista_->reservarAlPie(visible ? kLadoDelBotonFlotante + 2 * kMargenDelBotonFlotante : 0);
    if (visible) colocarBotonFlotante();
}

void ColumnaDeLaLista::colocarBotonFlotante() {
    if (!nuevo_ || !nuevo_->isVisibleTo(columna_)) return;
    // Above the bottom navigation, in the list's lower right corner.
    const QRect cuerpo = cuerpo_->geometry();
    nuevo_->move(cuerpo.right() + 1 - kMargenDelBotonFlotante - kLadoDelBotonFlotante,
                 cuerpo.bottom() + 1 - kMargenDelBotonFlotante - kLadoDelBotonFlotante);
    nuevo_->raise();
}

bool ColumnaDeLaLista::enfocarNuevoChat() {
    QList<QWidget*> destinos{nuevo_};
    for (QToolButton* b : sidebar_->findChildren<QToolButton*>(QStringLiteral("fab_new_chat"))) destinos << b;
    destinos << buscarChat_;
    for (QWidget* destino : destinos) {
        if (destino && destino->isVisible() && destino->isEnabled()) {
            destino->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return false;
}

void ColumnaDeLaLista::marcarChatAbierto() {
    const int fila = controller_.chatCerrado() ? -1 : modelo_->filaDe(controller_.activeChatId());
    const QModelIndex actual = fila >= 0 ? modelo_->index(fila) : QModelIndex();
    if (actual.isValid() && lista_->currentIndex() != actual) lista_->setCurrentIndex(actual);
    if (!actual.isValid()) lista_->clearSelection();
}

bool ColumnaDeLaLista::enfocarFilaDe(const QString& chatId) {
    const int fila = modelo_->filaDe(chatId);
    if (fila >= 0 && lista_->isVisible()) {
        lista_->selectionModel()->setCurrentIndex(modelo_->index(fila), QItemSelectionModel::NoUpdate);
        lista_->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (!buscarChat_->isVisible()) return false;
    buscarChat_->setFocus(Qt::OtherFocusReason);
    return true;
}

bool ColumnaDeLaLista::enfocarFilaActual() {
    if (!lista_->isVisible() || !lista_->currentIndex().isValid()) return false;
    lista_->setFocus(Qt::OtherFocusReason);
    return true;
}

void ColumnaDeLaLista::setNoLeidos(int n) { navegacionInferior_->setNoLeidos(n); }

void ColumnaDeLaLista::seguirEquiposEnLaBarra() {
    if (inferiorSigueEquipos_) return;
    inferiorSigueEquipos_ = true;
    MobileWorkspaceController& secciones = anfitrion_.mobile();
    connect(&secciones, &MobileWorkspaceController::tieneEquiposCambio, navegacionInferior_,
            &MobileHomeNavigation::setTieneEquipos);
    navegacionInferior_->setTieneEquipos(secciones.tieneEquipos());
}

void ColumnaDeLaLista::soltarModelo() {
    delete modelo_;
    modelo_ = nullptr;
}

// ---- Avatars ----

QPixmap ColumnaDeLaLista::fotoDeAvatar(const QString& url) {
    const auto it = avatares_.constFind(url);
    if (it != avatares_.constEnd()) return *it;
    avatares_.insert(url, QPixmap());  // asked once; stays empty when it cannot be had
    traerAvatar(url);
    return {};
}

QCoro::Task<void> ColumnaDeLaLista::traerAvatar(QString url) {
    QPointer<ColumnaDeLaLista> yo(this);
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

}  // namespace tolvan

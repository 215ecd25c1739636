/*
 * Puts the workspace screen in front of a test server and drives it with mouse and key events, so
 * that a test can compare what the feed, the chat list, the cache and the server hold. A screen
 * comes from crearPantalla, as a window of its own, or from crearEnNavegador, inside a Navigator;
 * either way `vista` is a borrowed pointer that the helpers search for widgets. abrirChat has to
 * come before the helpers that need a feed or a composer. Waits are bounded, and a helper that
 * finds nothing answers with null, false or an empty value.
 */
#include "support/pantalla_con_servidor.h"

#include "core/ui/navigation/navigator.h"
#include "core/ui/navigation/ruta.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/toast/toast_view.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/controllers/cronologia_del_chat.h"
#include "features/workspace/presentation/viewmodels/modelo_de_lista_de_chats.h"
#include "features/workspace/presentation/viewmodels/modelo_del_feed.h"
#include "features/workspace/presentation/views/workspace_view.h"
#include "features/workspace/presentation/widgets/composer/campo_de_mensaje.h"
#include "features/workspace/presentation/widgets/composer/chat_input_area.h"
#include "features/workspace/presentation/widgets/composer/compositor_del_chat.h"
#include "features/workspace/presentation/widgets/feed/chat_feed.h"
#include "features/workspace/presentation/widgets/lista/lista_de_chats_view.h"
#include "features/workspace/presentation/widgets/menu_de_mensaje/popup_de_mensaje.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPointingDevice>
#include <QPushButton>
#include <QTest>

#include <nlohmann/json.hpp>

namespace tolvan::test {

PantallaConServidorDePrueba::PantallaConServidorDePrueba() = default;
PantallaConServidorDePrueba::~PantallaConServidorDePrueba() = default;

// A fatal failure in the base class returns from its own function only, so it is asked for here
// before going on.
void PantallaConServidorDePrueba::SetUp() {
    ConServidorDePrueba::SetUp();
    if (HasFatalFailure()) return;
    // Dressed as the program dresses itself at start: its style, palette and style sheet
    // give the controls the sizes a user sees.
    AppTheme::light().aplicar(*qApp);
    // Made once per test and handed to each screen, so a second screen in the same test starts
    // from what the first one stored.
    preferencias = std::make_unique<Preferences>(dir.filePath(QStringLiteral("prefs.ini")));
}

void PantallaConServidorDePrueba::TearDown() {
    // Dialogs and popups a story left open go with the screen.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->inherits("QMenu")) w->close();
    // Either of these may own the view, and both may be empty. `vista` is cleared with them so
    // that it does not point to a destroyed widget.
    vistaSola_.reset();
    navegador.reset();
    vista = nullptr;
    // Objects given to deleteLater() would otherwise wait for an event loop; they are deleted
    // here, before the base class takes down what it set up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ConServidorDePrueba::TearDown();
}

// The assertions below leave this function but not its caller: whoever calls it checks
// HasFatalFailure() before using the screen, as pantallaEnChat does.
void PantallaConServidorDePrueba::crearPantalla(int ancho) {
    WorkspaceController::Opciones opcionesDelControlador = opciones();
    opcionesDelControlador.elegidorDeImagenes = elegidorDeImagenes;
    c = std::make_unique<WorkspaceController>(std::move(opcionesDelControlador));
    WorkspaceView::Opciones o;
    o.controller = c.get();
    o.preferencias = preferencias.get();
    o.secciones = fuenteDeSecciones;
    o.miTablero = fuenteDeMiTablero;
    vistaSola_ = std::make_unique<WorkspaceView>(o);
    vista = vistaSola_.get();
    vista->resize(ancho, 800);
    vista->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(vista));
    vista->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(vista));
    // A shown window is not enough: the chats must be loaded and the connection up before a test
    // acts on them.
    ASSERT_TRUE(waitUntil([&] { return c->chatsCargados() && c->conectado(); }, 10000));
}

// Closes the screen in the middle of a test, for instance to create another one. The view holds a
// plain pointer to the controller, so the view and its deferred deletions go first, and the
// controller is disposed of afterwards.
void PantallaConServidorDePrueba::cerrarPantalla() {
    vistaSola_.reset();
    vista = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (c) c->dispose();
    c.reset();
    if (almacen) runTask(almacen->loadChats());  // the last writes of dispose() finish
}

// Unlike crearPantalla, loads the controller before there is a view, and does not wait for the
// window to be exposed or active.
void PantallaConServidorDePrueba::crearEnNavegador(int ancho) {
    c = std::make_unique<WorkspaceController>(opciones());
    cargar(*c);
    navegador = std::make_unique<Navigator>();
    navegador->resize(ancho, 800);
    WorkspaceView::Opciones o;
    o.controller = c.get();
    o.preferencias = preferencias.get();
    o.secciones = fuenteDeSecciones;
    o.miTablero = fuenteDeMiTablero;
    // `o` is captured by value because the route keeps this function, which may run after the
    // local is gone. `vista` gets its value when the function runs, and the parent it receives
    // owns the view.
    navegador->push(std::make_unique<RutaRaiz>([this, o](QWidget* parent) -> QWidget* {
        vista = new WorkspaceView(o, parent);
        return vista;
    }));
    navegador->show();
    QCoreApplication::processEvents();
}

void PantallaConServidorDePrueba::pantallaEnChat(const QString& chatId) {
    if (HasFatalFailure()) return;
    crearPantalla();
    if (HasFatalFailure()) return;
    abrirChat(chatId);
}

// Opens a chat by clicking its row, then waits for its messages. The chat needs at least one row
// in the feed: an empty one runs into the last wait's limit and fails the test.
void PantallaConServidorDePrueba::abrirChat(const QString& chatId) {
    ListaDeChatsView* lista = nullptr;
    QModelIndex fila;
    ASSERT_TRUE(waitUntil(
        [&] {
            // The search starts afresh in each round, so the index used for the click belongs to
            // the model as it was in the round that succeeded.
            for (ListaDeChatsView* l : vista->findChildren<ListaDeChatsView*>()) {
                if (!l->isVisible() || !l->model()) continue;
                for (int r = 0; r < l->model()->rowCount(); ++r) {
                    const QModelIndex i = l->model()->index(r, 0);
                    if (l->idEn(i) == chatId) {
                        lista = l;
                        fila = i;
                        return true;
                    }
                }
            }
            return false;
        },
        5000))
        << "the chat list has no row for chat " << chatId.toStdString();
    // visualRect() gives viewport coordinates, and for a row scrolled out of view its centre would
    // fall outside the viewport that gets the click.
    lista->scrollTo(fila);
    QTest::mouseClick(lista->viewport(), Qt::LeftButton, Qt::NoModifier, lista->visualRect(fila).center());
    ASSERT_TRUE(waitUntil([&] { return c->activeChatId() == chatId; }, 3000));
    ASSERT_TRUE(waitUntil(
        [&] {
            const CronologiaDelChat* mensajes = c->mensajesDe(chatId);
            return feed() && feed()->isVisible() && mensajes && c->mensajesCargados().count(chatId) > 0 &&
                   feed()->modelo() && feed()->modelo()->rowCount() > 0;
        },
        10000));
    QCoreApplication::processEvents();
}

ChatFeed* PantallaConServidorDePrueba::feed() const { return vista ? vista->findChild<ChatFeed*>() : nullptr; }

CompositorDelChat* PantallaConServidorDePrueba::compositor() const {
    return vista ? vista->findChild<CompositorDelChat*>() : nullptr;
}

CampoDeMensaje* PantallaConServidorDePrueba::campo() const {
    return compositor() ? compositor()->area()->campo() : nullptr;
}

// Types the text, sends it with Return and answers the server's id once that message is in the
// feed too, or an empty string when there is no composer or the 10 s run out. The text should be
// new to the chat: the id is looked up by text, so an earlier equal message would satisfy the wait
// at once.
QString PantallaConServidorDePrueba::enviarTexto(const QString& texto) {
    CampoDeMensaje* f = campo();
    if (!f) return {};
    compositor()->enfocar();
    escribir(f, texto);
    QTest::keyClick(f, Qt::Key_Return);
    QString id;
    // The assignment inside the condition keeps the id of the latest round, which the line after
    // the wait checks once more.
    waitUntil([&] { return !(id = idEnElServidor(c->activeChatId(), texto)).isEmpty() && enElFeed(id); }, 10000);
    return enElFeed(id) ? id : QString();
}

// A status other than 200 is recorded as a non-fatal failure and gives an empty array, so callers
// can loop over the answer without checking it.
Json PantallaConServidorDePrueba::mensajesDelServidor(const QString& chatId) {
    const auto r =
        server.get(QStringLiteral("/api/chats/") + chatId + QStringLiteral("/messages?limit=500"), session.token);
    EXPECT_EQ(r.status, 200) << r.body.toStdString();
    if (r.status != 200) return Json::array();
    const Json cuerpo = r.json();
    // The body may be the list itself or an object carrying it under "messages".
    return cuerpo.is_array() ? cuerpo : cuerpo.value("messages", Json::array());
}

Json PantallaConServidorDePrueba::mensajeDelServidor(const QString& chatId, const QString& id) {
    for (const Json& m : mensajesDelServidor(chatId))
        if (m.value("id", std::string()) == id.toStdString()) return m;
    return Json::object();
}

// The loop does not stop at a match: among equal texts, the last in the server's order wins.
QString PantallaConServidorDePrueba::idEnElServidor(const QString& chatId, const QString& texto) {
    QString id;
    for (const Json& m : mensajesDelServidor(chatId))
        if (m.value("text", std::string()) == texto.toStdString())
            id = QString::fromStdString(m.value("id", std::string()));
    return id;
}

std::shared_ptr<const Message> PantallaConServidorDePrueba::enElFeed(const QString& id) const {
    ModeloDelFeed* modelo = feed() ? feed()->modelo() : nullptr;
    if (!modelo) return nullptr;
    // Goes from the last row upwards; a row may have no message, hence the null check.
    for (int fila = modelo->rowCount() - 1; fila >= 0; --fila) {
        auto m = modelo->mensajeEn(fila);
        if (m && m->id == id) return m;
    }
    return nullptr;
}

std::shared_ptr<const Chat> PantallaConServidorDePrueba::enLaLista(const QString& chatId) const {
    if (!vista) return nullptr;
    for (ListaDeChatsView* l : vista->findChildren<ListaDeChatsView*>()) {
        // Hidden lists, and lists with another kind of model, leave `modelo` null and the inner
        // loop does not run.
        auto* modelo = l->isVisible() ? qobject_cast<ModeloDeListaDeChats*>(l->model()) : nullptr;
        for (int fila = 0; modelo && fila < modelo->rowCount(); ++fila)
            if (auto chat = modelo->chatEn(fila); chat && chat->id == chatId) return chat;
    }
    return nullptr;
}

std::optional<Json> PantallaConServidorDePrueba::enLaCache(const QString& chatId, const QString& id) {
    const JsonList guardados = runTask(almacen->loadMessages(chatId, 200));
    for (const Json& m : guardados)
        if (m.value("id", std::string()) == id.toStdString()) return m;
    return std::nullopt;
}

QString PantallaConServidorDePrueba::toast() {
    return Toaster::enPantalla() ? Toaster::enPantalla()->texto() : QString();
}

// Finds a widget by object name in whichever visible window has it, dialogs and popups included.
// Hidden ones with the same name are passed over.
QWidget* PantallaConServidorDePrueba::visible(const QString& clave) {
    for (QWidget* raiz : QApplication::topLevelWidgets()) {
        if (!raiz->isVisible()) continue;
        if (raiz->objectName() == clave) return raiz;
        for (QWidget* w : raiz->findChildren<QWidget*>(clave))
            if (w->isVisible()) return w;
    }
    return nullptr;
}

void PantallaConServidorDePrueba::escribir(QWidget* w, const QString& texto) {
    for (const QChar ch : texto) {
        // Printable ASCII goes as real key clicks; the rest goes as text with no known key. In
        // "año", 'a' and 'o' are clicks and 'ñ' (0xF1) is sent as text.
        if (ch.unicode() >= 0x20 && ch.unicode() < 0x7F)
            QTest::keyClick(w, ch.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

void PantallaConServidorDePrueba::dobleClic(QWidget* w, QPoint donde) {
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, donde);
    // QTest spaces every release from the next press by the double-click interval; the
    // platform's double click comes within it.
    QMouseEvent suelta(QEvent::MouseButtonRelease, donde, w->mapToGlobal(donde), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier, QPointingDevice::primaryPointingDevice());
    // Stamps the release one millisecond after the press, 1001 after 1000, and leaves QTest's
    // clock there for the double click that follows.
    suelta.setTimestamp(++QTest::lastMouseTimestamp);
    QApplication::sendEvent(w, &suelta);
    QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, donde);
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, donde);
}

// True means that the click was sent, not that it had an effect. The pointer is guarded because
// the widget may be deleted during the wait or by the click itself.
bool PantallaConServidorDePrueba::clic(QWidget* w) {
    QPointer<QWidget> objetivo = w;
    // As a person would, waits a moment for a button that is about to light up.
    waitUntil([&] { return objetivo && objetivo->isVisible() && objetivo->isEnabled(); }, 2000);
    if (!objetivo || !objetivo->isVisible() || !objetivo->isEnabled()) return false;
    QTest::mouseClick(objetivo, Qt::LeftButton, Qt::NoModifier, objetivo->rect().center());
    QCoreApplication::processEvents();
    return true;
}

// Whether the card's visible buttons are at least as wide as their size hint, lie inside the card
// and do not overlap. A card without visible buttons answers false, so an empty card does not
// pass.
bool PantallaConServidorDePrueba::botonesEnteros(const QWidget* tarjeta) {
    if (!tarjeta) return false;
    std::vector<QRect> ocupados;
    for (const QPushButton* b : tarjeta->findChildren<QPushButton*>()) {
        if (!b->isVisible()) continue;
        const QRect r(b->mapTo(tarjeta, QPoint(0, 0)), b->size());
        if (b->width() < b->sizeHint().width() || !tarjeta->rect().contains(r)) return false;
        // Sharing an edge is no overlap: a button 100 px wide at x = 0 and another at x = 100 do
        // not intersect.
        for (const QRect& otro : ocupados)
            if (otro.intersects(r)) return false;
        ocupados.push_back(r);
    }
    return !ocupados.empty();
}

std::optional<QPoint> PantallaConServidorDePrueba::centroDeFila(const QString& id) {
    ChatFeed* f = feed();
    if (!f || f->posicionDe(id) < 0) return std::nullopt;
    // Rows are measured as they come into view: a few rounds settle the heights around it.
    for (int i = 0; i < 4; ++i) {
        f->centrarEn(id);
        f->construirVisibles();
        QCoreApplication::processEvents();
    }
    for (const ChatFeed::FilaVisible& fila : f->filasVisibles()) {
        if (fila.id != id) continue;
        // Takes the centre of the visible part, since the row's own centre may be out of view. A
        // row from y = -300 to 100 has its centre at -100, but the visible part, 0 to 100, gives
        // 50.
        const QRectF enVista = fila.rect.intersected(QRectF(f->viewport()->rect()));
        if (enVista.isEmpty()) return std::nullopt;
        return enVista.center().toPoint();
    }
    return std::nullopt;
}

// Answers the open popup, or null when the row cannot be brought into view or no popup shows
// within 2 s.
PopupDeMensaje* PantallaConServidorDePrueba::clicDerechoEn(const QString& id) {
    const std::optional<QPoint> donde = centroDeFila(id);
    if (!donde) return nullptr;
    ChatFeed* f = feed();
    auto abierto = [&]() -> PopupDeMensaje* {
        for (PopupDeMensaje* p : vista->findChildren<PopupDeMensaje*>())
            if (p->isVisible()) return p;
        return nullptr;
    };
    // A right click on the row; the context-menu event the window system sends with it when
    // the click alone did not bring one.
    QTest::mouseClick(f->viewport(), Qt::RightButton, Qt::NoModifier, *donde);
    QCoreApplication::processEvents();
    // Sent only when needed: a second request on top of an open popup could disturb it.
    if (!abierto()) {
        QContextMenuEvent e(QContextMenuEvent::Mouse, *donde, f->viewport()->mapToGlobal(*donde));
        QApplication::sendEvent(f->viewport(), &e);
    }
    PopupDeMensaje* menu = nullptr;
    waitUntil([&] { return (menu = abierto()) != nullptr; }, 2000);
    return menu;
}

// Picks an entry by object name or by its data. The first match decides: if it is disabled or has
// no area, the answer is false and later entries are not tried.
bool PantallaConServidorDePrueba::elegirEntrada(PopupDeMensaje* menu, const QString& claveOValor) {
    if (!menu) return false;
    for (QAction* a : menu->actions()) {
        if (a->objectName() != claveOValor && a->data().toString() != claveOValor) continue;
        const QRect r = menu->actionGeometry(a);
        if (r.isEmpty() || !a->isEnabled()) return false;
        // Taken before the click, because choosing an entry may close and destroy the popup, and
        // its parent could not be asked for afterwards.
        QPointer<QWidget> ventana = menu->parentWidget() ? menu->parentWidget()->window() : nullptr;
        QPointer<PopupDeMensaje> popup = menu;
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, r.center());
        // A desktop gives the activation back to the window under a popup that closed; the
        // offscreen platform leaves none active.
        waitUntil([&] { return !popup || !popup->isVisible(); }, 1000);
        QCoreApplication::processEvents();
        if (ventana && !QApplication::activeWindow()) ventana->activateWindow();
        return true;
    }
    return false;
}

}  // namespace tolvan::test

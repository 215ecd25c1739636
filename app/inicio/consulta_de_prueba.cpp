/*
 * Answers questions about what is on screen over a local socket, in builds with
 * `TOLVAN_TEST_SEAMS`. Each request is one line of JSON and gets one line back. `ConsultaDePrueba`
 * cuts the input into lines, `responder` picks a description by the field `que`, and the functions
 * above it read the live widgets and models to build it. Boxes are given in global screen
 * coordinates. It runs on the event loop of the interface and opens only when an environment
 * variable gives the socket's path.
 */
#include "inicio/consulta_de_prueba.h"

#if defined(TOLVAN_TEST_SEAMS)

#include "core/json.h"
#include "core/log.h"
#include "core/ui/theme/theme_controller.h"
#include "core/ui/toast/toast_view.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/domain/models/chat.h"
#include "features/workspace/domain/models/message.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/modelo_de_lista_de_chats.h"
#include "features/workspace/presentation/viewmodels/modelo_del_feed.h"
#include "features/workspace/presentation/views/workspace_view.h"
#include "features/workspace/presentation/widgets/barra_derecha/lista_de_tareas_de_la_barra.h"
#include "features/workspace/presentation/widgets/barra_derecha/right_sidebar.h"
#include "features/workspace/presentation/widgets/feed/chat_feed.h"
#include "features/workspace/presentation/widgets/lista/lista_de_chats_view.h"
#include "features/workspace/presentation/widgets/tableros/columna_del_tablero.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QWidget>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <vector>

namespace tolvan {
namespace {

std::string u8(const QString& s) { return s.toStdString(); }

// Adds the four fields to an object that may already hold others, in Qt's logical pixels.
void ponerCaja(Json& j, const QRect& r) {
    j["x"] = r.x();
    j["y"] = r.y();
    j["ancho"] = r.width();
    j["alto"] = r.height();
}

// Measured from the widget's own origin, so for a window the frame drawn by the system is left
// out.
QRect cajaGlobal(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

// What a person reads in the control: the text of a field, a button or a label.
QString textoDe(const QWidget* w) {
    // `QPlainTextEdit` and `QTextEdit` are unrelated classes, so each needs its own cast. Button
    // and label texts come as they were set, with any mnemonic ampersand or markup still in them;
    // other kinds of control give an empty text.
    if (const auto* l = qobject_cast<const QLineEdit*>(w)) return l->text();
    if (const auto* p = qobject_cast<const QPlainTextEdit*>(w)) return p->toPlainText();
    if (const auto* t = qobject_cast<const QTextEdit*>(w)) return t->toPlainText();
    if (const auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
    if (const auto* e = qobject_cast<const QLabel*>(w)) return e->text();
    return {};
}

bool esDeTexto(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QTextEdit*>(w);
}

Json describirWidget(const QWidget* w) {
    Json j = Json::object();
    j["hay"] = true;
    j["clave"] = u8(w->objectName());
    j["nombre"] = u8(w->accessibleName());
    j["descripcion"] = u8(w->accessibleDescription());
    j["clase"] = w->metaObject()->className();
    j["visible"] = w->isVisible();
    j["habilitado"] = w->isEnabled();
    j["foco"] = w->hasFocus();
    j["texto"] = u8(textoDe(w));
    j["deTexto"] = esDeTexto(w);
    // Only buttons carry `marcado`, so its absence means another kind of control, while false may
    // also be a button that cannot be checked.
    if (const auto* b = qobject_cast<const QAbstractButton*>(w)) j["marcado"] = b->isChecked();
    ponerCaja(j, cajaGlobal(w));
    return j;
}

// The entries of the menus on screen: by key or by value.
Json buscarEntrada(const QString& clave) {
    // An open menu is a window of its own, so the top-level widgets are the place to find it. Its
    // entries are actions and not widgets, which is why the fields are filled in by hand and the
    // box comes from the menu.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* menu = qobject_cast<QMenu*>(w);
        if (!menu || !menu->isVisible()) continue;
        for (QAction* a : menu->actions()) {
            if (a->objectName() != clave && a->data().toString() != clave) continue;
            const QRect r = menu->actionGeometry(a);
            // An action that is hidden in the menu has no area; it is passed over and the search
            // goes on.
            if (r.isEmpty()) continue;
            Json j = Json::object();
            j["hay"] = true;
            j["clave"] = u8(a->objectName());
            j["clase"] = "QAction";
            j["visible"] = true;
            j["habilitado"] = a->isEnabled();
            j["foco"] = menu->activeAction() == a;
            j["texto"] = u8(a->text());
            j["deTexto"] = false;
            ponerCaja(j, QRect(menu->mapToGlobal(r.topLeft()), r.size()));
            return j;
        }
    }
    return Json{{"hay", false}};
}

// A shown control with that key or accessible name (a shown one first); then a menu entry.
Json buscarWidget(const QString& clave) {
    // The first hidden match is only the last resort, after the shown controls and the open menus.
    // The caller can thus tell a control that exists but is hidden (`hay` true, `visible` false)
    // from one that does not exist (`hay` false).
    const QWidget* oculto = nullptr;
    for (QWidget* raiz : QApplication::topLevelWidgets()) {
        QList<QWidget*> todos = raiz->findChildren<QWidget*>();
        // `findChildren` leaves out the widget it is called on, so the window itself is added to
        // be findable too.
        todos.prepend(raiz);
        for (QWidget* w : todos) {
            if (w->objectName() != clave && w->accessibleName() != clave) continue;
            if (w->isVisible() && raiz->isVisible()) return describirWidget(w);
            if (!oculto) oculto = w;
        }
    }
    Json entrada = buscarEntrada(clave);
    if (entrada.value("hay", false) || !oculto) return entrada;
    return describirWidget(oculto);
}

// The keys of the shown controls that begin with the prefix, top to bottom.
Json buscarClaves(const QString& prefijo) {
    QList<QWidget*> hallados;
    for (QWidget* raiz : QApplication::topLevelWidgets()) {
        if (!raiz->isVisible()) continue;
        for (QWidget* w : raiz->findChildren<QWidget*>())
            if (w->isVisible() && w->objectName().startsWith(prefijo)) hallados.append(w);
    }
    // Only the height on screen counts; the stable sort leaves controls at the same height in the
    // order they were found, which need not be left to right.
    std::stable_sort(hallados.begin(), hallados.end(), [](QWidget* a, QWidget* b) {
        return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y();
    });
    Json claves = Json::array();
    for (QWidget* w : hallados) claves.push_back(u8(w->objectName()));
    return Json{{"claves", std::move(claves)}};
}

// The focus ring the program draws over a control while the user works with the keyboard.
bool anilloVisibleSobre(const QWidget* foco) {
    const QRect caja = cajaGlobal(foco);
    for (QWidget* raiz : QApplication::topLevelWidgets()) {
        for (QWidget* anillo : raiz->findChildren<QWidget*>()) {
            const QString clave = anillo->objectName();
            if (clave != QLatin1String("anillo-de-foco") && clave != QLatin1String("anillo-del-foco")) continue;
            // The ring is a separate widget whose box need not match the control's, so any overlap
            // counts.
            if (anillo->isVisible() && cajaGlobal(anillo).intersects(caja)) return true;
        }
    }
    return false;
}

Json describirFoco() {
    QWidget* foco = QApplication::focusWidget();
    if (!foco) return Json{{"hay", false}};
    Json j = describirWidget(foco);
    Json cadena = Json::array();
    // Goes from the nearest parent outwards and skips those without a key. It does not stop at a
    // window's edge: from a dialog it goes on into the widget that owns it.
    for (QWidget* w = foco->parentWidget(); w; w = w->parentWidget())
        if (!w->objectName().isEmpty()) cadena.push_back(u8(w->objectName()));
    j["cadena"] = std::move(cadena);
    j["anillo"] = anilloVisibleSobre(foco);
    return j;
}

// The window is looked up at each request, since the root view may be moved into another one after
// start-up.
QWidget* ventanaDe(QWidget* root) { return root ? root->window() : nullptr; }

Json describirVentana(QWidget* root) {
    QWidget* v = ventanaDe(root);
    if (!v) return Json{{"hay", false}};
    Json j = Json::object();
    j["hay"] = true;
    // Asking for the id creates the native window if there is none yet.
    j["id"] = static_cast<qulonglong>(v->winId());
    j["titulo"] = u8(v->windowTitle());
    j["visible"] = v->isVisible();
    j["minimizada"] = v->isMinimized();
    j["maximizada"] = v->isMaximized();
    j["activa"] = v->isActiveWindow();
    ponerCaja(j, QRect(v->mapToGlobal(QPoint(0, 0)), v->size()));
    return j;
}

// A visible view in any window wins. Failing that, the one under `root` is returned even if
// hidden, so callers that need it on screen must check, and null means there is none there either.
WorkspaceView* vistaDe(QWidget* root) {
    for (QWidget* raiz : QApplication::topLevelWidgets())
        if (auto* vista = raiz->findChild<WorkspaceView*>(); vista && vista->isVisible()) return vista;
    return root ? root->findChild<WorkspaceView*>() : nullptr;
}

Json describirFeed(QWidget* root) {
    Json j = Json::object();
    WorkspaceView* vista = vistaDe(root);
    // First the controller's active chat; when a feed with a model is visible its own chat
    // replaces it, so that the id matches the rows below. Without such a feed the rows stay an
    // empty list.
    j["chat"] = vista ? u8(vista->controller().activeChatId()) : std::string();
    Json filas = Json::array();
    ChatFeed* feed = vista ? vista->findChild<ChatFeed*>() : nullptr;
    if (feed && feed->isVisible() && feed->modelo()) {
        j["chat"] = u8(feed->modelo()->chatId());
        for (const ChatFeed::FilaVisible& f : feed->filasVisibles()) {
            Json fila = Json::object();
            fila["id"] = u8(f.id);
            fila["accesible"] = u8(feed->textoAccesible(f.posicion));
            // A row for which the model gives no message carries only its id, its accessible text
            // and its box.
            if (auto m = feed->modelo()->mensajeEn(f.posicion)) {
                fila["texto"] = u8(m->text);
                fila["tipo"] = std::string(m->type.name());
                fila["editado"] = m->edited.value_or(false);
                fila["eliminado"] = m->deleted.value_or(false);
                fila["estado"] = m->status ? std::string(m->status->name()) : std::string();
                fila["reacciones"] = m->reactions ? *m->reactions : Json::object();
                if (m->contact()) {
                    fila["contacto"] = {{"nombre", u8(m->contact()->name)},
                                        {"usuario", u8(m->contact()->username.value_or(QString()))}};
                }
            }
            const QPoint arriba = feed->viewport()->mapToGlobal(f.rect.topLeft().toPoint());
            ponerCaja(fila, QRect(arriba, f.rect.size().toSize()));
            filas.push_back(std::move(fila));
        }
    }
    j["filas"] = std::move(filas);
    return j;
}

Json describirLista() {
    Json filas = Json::array();
    for (QWidget* raiz : QApplication::topLevelWidgets()) {
        for (ListaDeChatsView* lista : raiz->findChildren<ListaDeChatsView*>()) {
            if (!lista->isVisible() || !lista->model()) continue;
            // With a model of another type the cast gives null, and the rows are still listed but
            // without `nombre`.
            auto* modelo = qobject_cast<ModeloDeListaDeChats*>(lista->model());
            for (int fila = 0; fila < lista->model()->rowCount(); ++fila) {
                const QModelIndex i = lista->model()->index(fila, 0);
                const QRect r = lista->visualRect(i);
                // `visualRect` is relative to the viewport, so it is compared with the viewport's
                // rectangle. A row 60 px high that starts at -20 still shows 40 px: it is listed,
                // and its box begins above the visible area.
                if (!r.intersects(lista->viewport()->rect())) continue;
                Json j = Json::object();
                j["id"] = u8(lista->idEn(i));
                j["actual"] = lista->currentIndex() == i;
                if (modelo) {
                    if (auto chat = modelo->chatEn(fila)) j["nombre"] = u8(chat->name);
                }
                ponerCaja(j, QRect(lista->viewport()->mapToGlobal(r.topLeft()), r.size()));
                filas.push_back(std::move(j));
            }
        }
    }
    return Json{{"filas", std::move(filas)}};
}

// The board's columns on screen, left to right, each with the cards that show in it (painted,
// not widgets: their boxes come from the column).
Json describirTablero(QWidget* root) {
    std::vector<const CuerpoDeColumna*> cuerpos;
    for (const CuerpoDeColumna* c : root->findChildren<CuerpoDeColumna*>())
        if (c->isVisible()) cuerpos.push_back(c);
    // The search returns the columns in the order of the widget tree, which need not be their
    // order on screen, so they are sorted by their left edge.
    std::sort(cuerpos.begin(), cuerpos.end(), [](const CuerpoDeColumna* a, const CuerpoDeColumna* b) {
        return a->mapToGlobal(QPoint(0, 0)).x() < b->mapToGlobal(QPoint(0, 0)).x();
    });
    Json columnas = Json::array();
    for (const CuerpoDeColumna* c : cuerpos) {
        Json tarjetas = Json::array();
        const int conFoco = c->indiceConFoco();
        // A negative index means that no card has the focus. The upper bound is checked as well,
        // and the empty key that results marks none of the named cards.
        const QString claveConFoco = conFoco >= 0 && conFoco < int(c->filas().size()) ? c->filas()[std::size_t(conFoco)].clave : QString();
        for (const QString& clave : c->clavesVisibles()) {
            const auto caja = c->cajaDe(clave);
            // A card for which the column gives no box has no place on screen to report, so it is
            // left out.
            if (!caja) continue;
            const QRect r = caja->toRect();
            Json t{{"clave", u8(clave)}, {"foco", clave == claveConFoco}};
            // Without its data the card is still reported, with its key, focus and box only.
            if (const auto tarjeta = c->tarjeta(clave)) {
                t["titulo"] = u8(tarjeta->datos.title);
                t["subtareas"] = tarjeta->datos.subtasksTotal;
                t["estado"] = u8(tarjeta->workflow.name());
            }
            ponerCaja(t, QRect(c->viewport()->mapToGlobal(r.topLeft()), r.size()));
            tarjetas.push_back(std::move(t));
        }
        Json columna{{"clave", u8(c->clave())}, {"tarjetas", std::move(tarjetas)}};
        ponerCaja(columna, cajaGlobal(c));
        columnas.push_back(std::move(columna));
    }
    return Json{{"columnas", std::move(columnas)}};
}

// The right sidebar on screen: its mode and the task cards in view (painted, not widgets:
// their boxes come from the list), top to bottom.
Json describirBarra(QWidget* root) {
    WorkspaceView* vista = vistaDe(root);
    RightSidebar* barra = nullptr;
    // The loop does not stop at the first match: with several visible sidebars the last one found
    // is described.
    if (vista)
        for (RightSidebar* b : vista->findChildren<RightSidebar*>())
            if (b->isVisible()) barra = b;
    if (!barra) return Json{{"hay", false}};
    // Indexed by the numeric value of the mode, so the names must follow the order of that
    // enumeration. A new mode needs its name here, or the index would run past the end.
    static const char* const kModos[] = {"contacto", "info", "detalles", "lista"};
    Json j{{"hay", true}, {"modo", kModos[int(barra->modo())]}};
    Json tarjetas = Json::array();
    ListaDeTareasDeLaBarra* lista = barra->lista();
    if (lista && lista->isVisible()) {
        for (int fila : lista->filasVisibles()) {
            const auto caja = lista->cajaDe(fila);
            if (!caja) continue;
            // Cut to the viewport, unlike the rows of the feed, so the centre of a half-shown
            // card's box lies on the part that can be seen.
            const QRect r = caja->toRect().intersected(lista->viewport()->rect());
            Json t{{"id", u8(lista->tarjeta(fila).id)}, {"titulo", u8(lista->tarjeta(fila).titulo)}};
            ponerCaja(t, QRect(lista->viewport()->mapToGlobal(r.topLeft()), r.size()));
            tarjetas.push_back(std::move(t));
        }
    }
    j["tarjetas"] = std::move(tarjetas);
    return j;
}

Json describirPantalla(QWidget* root) {
    Json j = Json::object();
    j["toast"] = Toaster::enPantalla() ? u8(Toaster::enPantalla()->texto()) : std::string();
    j["tema"] = u8(claveDe(themeController().tema()));
    j["fondo"] = u8(QApplication::palette().color(QPalette::Window).name());
    WorkspaceView* vista = vistaDe(root);
    // True as soon as a workspace view exists, even a hidden one under `root`, because `vistaDe`
    // falls back to it.
    j["conectado"] = vista != nullptr;
    return j;
}

// For example `{"que":"claves","prefijo":"mapa-"}` lists the shown controls whose key begins with
// `mapa-`. A missing `que` reads as an empty string and ends in the error at the bottom; a field
// of the wrong type throws, and `leer` turns that into an error answer.
Json responder(QWidget* root, const Json& pedido) {
    const std::string que = pedido.value("que", std::string());
    if (que == "ventana") return describirVentana(root);
    if (que == "widget") return buscarWidget(QString::fromStdString(pedido.value("clave", std::string())));
    if (que == "claves") return buscarClaves(QString::fromStdString(pedido.value("prefijo", std::string())));
    if (que == "foco") return describirFoco();
    if (que == "feed") return describirFeed(root);
    if (que == "lista") return describirLista();
    if (que == "pantalla") return describirPantalla(root);
    if (que == "tablero") return describirTablero(root);
    if (que == "barra") return describirBarra(root);
    return Json{{"error", "pedido desconocido: " + que}};
}

class ConsultaDePrueba final : public QObject {
public:
    ConsultaDePrueba(QWidget* root, const QString& ruta) : QObject(root), root_(root) {
        // On Unix a run that crashed leaves its socket file behind, and `listen` would then fail
        // because the address is taken; removing it first avoids that.
        QLocalServer::removeServer(ruta);
        if (!servidor_.listen(ruta)) {
            logLine("prueba", QStringLiteral("no se pudo abrir la consulta en ") + ruta);
            return;
        }
        connect(&servidor_, &QLocalServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, so the queue is emptied until
            // it gives null.
            while (QLocalSocket* s = servidor_.nextPendingConnection()) {
                connect(s, &QLocalSocket::readyRead, this, [this, s] { leer(s); });
                // The server owns its sockets until it is destroyed; without this, every closed
                // connection would stay in memory until then.
                connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }

private:
    void leer(QLocalSocket* s) {
        // Data may arrive as half a line or as several at once. An unfinished line stays in the
        // socket's buffer until the next signal, and complete ones are answered in the order they
        // came.
        while (s->canReadLine()) {
            const QByteArray linea = s->readLine().trimmed();
            Json respuesta;
            Json numero;
            try {
                const Json pedido = Json::parse(linea.toStdString());
                // Read before the request is carried out, so an error thrown by `responder` still
                // goes back with its number. A line that is not valid JSON never gets this far and
                // is answered with a null `n`.
                numero = pedido.value("n", Json());
                respuesta = responder(root_, pedido);
            } catch (const std::exception& e) {
                respuesta = Json{{"error", e.what()}};
            }
            // The answer carries the request's number, so that a late one is told apart.
            respuesta["n"] = numero;
            // The JSON is written without line breaks, and those inside texts are escaped, so the
            // final one marks the end of the answer.
            s->write(QByteArray::fromStdString(respuesta.dump()) + '\n');
        }
    }

    QPointer<QWidget> root_;
    QLocalServer servidor_;
};

}  // namespace

void abrirConsultaDePrueba(QWidget* root) {
    const QString ruta = qEnvironmentVariable("TOLVAN_PRUEBA_CONSULTA");
    if (ruta.isEmpty() || !root) return;
    // The root view owns the object as its parent: nobody deletes it by hand, and the server
    // closes when the view is destroyed. If the socket could not be opened, the object stays idle
    // after logging it.
    new ConsultaDePrueba(root, ruta);
}

}  // namespace tolvan

#endif

#pragma once

// The main screen signed in to tolvan-devserver on loopback, for tests of what a user does on
// it: the real WorkspaceController with the real REST client and socket, the SQLite cache in
// a temporary folder, and the WorkspaceView shown offscreen, alone in its window or as the
// root page of a navigator. Besides the set-up it reads the three places a flow leaves its
// mark (the server, the feed's typed rows and the cache) and reaches what the user would
// click: a row of the chat list, a row of the feed, a widget by its key.

#include "controllers/con_servidor.h"

#include "core/preferences.h"
#include "features/workspace/domain/models/chat.h"
#include "features/workspace/domain/models/message.h"

#include <QPoint>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <ostream>

// gtest prints texts as text.
inline void PrintTo(const QString& texto, std::ostream* os) { *os << '"' << texto.toStdString() << '"'; }

namespace tolvan {
class CampoDeMensaje;
class ChatFeed;
class CompositorDelChat;
class ElegidorDeImagenes;
class FuenteDeMiTablero;
class FuenteDeSecciones;
class Navigator;
class PopupDeMensaje;
class WorkspaceView;
}  // namespace tolvan

namespace tolvan::test {

class PantallaConServidorDePrueba : public ConServidorDePrueba {
protected:
    PantallaConServidorDePrueba();
    ~PantallaConServidorDePrueba() override;
    void SetUp() override;
    void TearDown() override;

    // The controller and the main screen, alone in a window `ancho` wide, shown and active;
    // waits for the screen's first load and the socket.
    void crearPantalla(int ancho = 1366);
    // Closes the screen and disposes of its controller, as quitting the program does (the
    // cache and the preferences stay): a crearPantalla after it is the program's next start.
    void cerrarPantalla();
    // The controller, loaded first, and the main screen as the root page of a navigator, as
    // the root view puts it.
    void crearEnNavegador(int ancho = 1366);

    // Opens the chat with a click on its row of the chat list, and waits until the feed
    // shows its messages.
    void abrirChat(const QString& chatId);
    // A flow's start in one chat, after SetUp: the screen, then that chat open; nothing once
    // a step before failed.
    void pantallaEnChat(const QString& chatId);
    ChatFeed* feed() const;
    CompositorDelChat* compositor() const;
    CampoDeMensaje* campo() const;
    // Types the text in the composer and presses Enter; answers the server's id of the
    // message once the feed shows it under that id (empty when it did not get there).
    QString enviarTexto(const QString& texto);

    // The chat's messages as the server keeps them (the newest 500), and one of them (an
    // empty object when it has none with that id).
    Json mensajesDelServidor(const QString& chatId);
    Json mensajeDelServidor(const QString& chatId, const QString& id);
    // The id of the server's newest message of the chat whose text is `texto`; empty when
    // there is none.
    QString idEnElServidor(const QString& chatId, const QString& texto);
    // The typed row of the feed for that message id, when the feed shows one.
    std::shared_ptr<const Message> enElFeed(const QString& id) const;
    // The typed row of the chat list for that chat, when the list shows one.
    std::shared_ptr<const Chat> enLaLista(const QString& chatId) const;
    // The cached copy of a message (the newest 200 of the chat), when the cache holds one.
    std::optional<Json> enLaCache(const QString& chatId, const QString& id);

    // The text of the toast on screen, or empty.
    static QString toast();
    // A visible widget with that key anywhere on screen (the screen, its overlays, dialogs
    // and popups), waited for up to `ms`; nullptr when none showed.
    template <typename T = QWidget>
    static T* esperarVisible(const QString& clave, int ms = 3000) {
        T* encontrado = nullptr;
        waitUntil([&] { return (encontrado = qobject_cast<T*>(visible(clave))) != nullptr; }, ms);
        return encontrado;
    }
    static QWidget* visible(const QString& clave);
    // Types the text into the widget one key at a time, letters beyond ASCII included.
    static void escribir(QWidget* w, const QString& texto);
    // A double click with the left button as the window system hands it to a widget: press,
    // release, the double-click event in place of the second press, release.
    static void dobleClic(QWidget* w, QPoint donde);
    // A left click in the middle of the widget once it is shown and enabled (waiting a moment
    // for that); false when there is none to click.
    static bool clic(QWidget* w);

    // Whether every button of a dialog card shows its whole label: as wide as it asks to be,
    // inside the card, and clear of the other buttons.
    static bool botonesEnteros(const QWidget* tarjeta);

    // Brings a message's row into view and answers its centre in the feed's viewport (none
    // when the feed does not show the message).
    std::optional<QPoint> centroDeFila(const QString& id);
    // A right click on the message's row; the menu that opens for it.
    PopupDeMensaje* clicDerechoEn(const QString& id);
    // Chooses the entry of an open message menu with that key or value, as a click does; the
    // window under the menu then has the activation back, as on a desktop.
    static bool elegirEntrada(PopupDeMensaje* menu, const QString& claveOValor);

    std::unique_ptr<Preferences> preferencias;
    // Set before crearPantalla or crearEnNavegador: the screen's sections (people, teams) come from it.
    FuenteDeSecciones* fuenteDeSecciones = nullptr;
    // Set before crearPantalla or crearEnNavegador: My board's columns come from it (none: no
    // personal board).
    FuenteDeMiTablero* fuenteDeMiTablero = nullptr;
    // Set before crearPantalla: where the controller's pictures come from (none: no picker).
    std::shared_ptr<ElegidorDeImagenes> elegidorDeImagenes;
    std::unique_ptr<Navigator> navegador;
    WorkspaceView* vista = nullptr;

private:
    std::unique_ptr<WorkspaceView> vistaSola_;
};

}  // namespace tolvan::test

#pragma once

// The fixture of the end-to-end flows: tolvan-devserver with its demo workspace, and up to
// two people, each with a desktop of their own (EscritorioReal) and the real program on it
// (ProgramaReal). Each step of a flow is timed (Paso) and the times are printed, so that a
// run tells how long each road took.

#include "devserver/devserver_process.h"
#include "recorridos/escritorio_real.h"
#include "recorridos/programa_real.h"

#include <QElapsedTimer>
#include <QRect>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tolvan::test {

// Waits until `listo` holds on the other person's screen and prints how long it took. What
// the other sees comes pushed over its socket within milliseconds; a reload or a poll takes
// far longer. The bound (3 s) tells the two apart with room for a loaded machine.
bool loVe(const char* que, const std::function<bool()>& listo);

// A text field of a widget's or the focus's description ("" when absent).
std::string leer(const Json& j, const char* clave);
// A widget's box on the screen, from its description.
QRect caja(const Json& w);

// Presses the key (Tab unless told) until the keyboard is on the control with that key, at
// most `veces` presses; whether it got there.
bool tabularHasta(ProgramaReal& p, EscritorioReal& e, const std::string& clave, const char* tecla = "Tab",
                  int veces = 40);

class Recorrido : public ::testing::Test {
protected:
    Recorrido() = default;
    // A flow on another of the server's workspaces (its seed).
    explicit Recorrido(DevServer::Options opciones) : servidor(std::move(opciones)) {}

    struct Persona {
        std::unique_ptr<EscritorioReal> escritorio;
        std::unique_ptr<ProgramaReal> programa;
        DevServer::Session sesion;
        QString datos;
    };

    void SetUp() override;
    void TearDown() override;

    // A person on a desktop of their own, with the program started: signed in with a fresh
    // device token of the invitation, or signed out when `invitacion` is empty.
    Persona& abrir(const QString& invitacion, QSize ventana = QSize(1366, 820), const QString& tema = {});
    // The same, signed in with `invitacion`, once the program's chat list shows; null (with
    // the failure reported) when its desktop or program did not start or the list did not
    // come within 10 s.
    Persona* abrirConLaLista(const QString& invitacion, QSize ventana = QSize(1366, 820));
    // Starts that person's program again on the same data folder (a new start of the same
    // installation); `token` keeps the same sign-in.
    bool reiniciar(Persona& p, QSize ventana = QSize(1366, 820));

    // The frames the server received from the program's sockets ({"userId", "frame"}), and
    // the first one since the test began whose frame holds `pedazo` (a JSON object whose keys
    // and values it contains, nested); waited for up to `limiteMs`. Null when none came.
    Json frameRecibido(const Json& pedazo, int limiteMs = 5000);
    // The same for the REST requests ({"method", "path", "body"}): method and a path suffix.
    Json pedidoRecibido(const std::string& metodo, const std::string& finDeRuta, int limiteMs = 5000);

    // Prints a step's time when it ends ("[recorrido] name: N ms").
    class Paso {
    public:
        explicit Paso(const char* nombre);
        ~Paso();

    private:
        const char* nombre_;
        QElapsedTimer reloj_;
    };

    DevServer servidor;
    std::vector<std::unique_ptr<Persona>> personas;

private:
    QTemporaryDir carpeta_;
};

}  // namespace tolvan::test

#pragma once

// The real program (build/bin/tolvan, a test build) on an EscritorioReal, with a home and a
// data folder of its own, pointed at a tolvan-devserver through the start seam
// (TOLVAN_PRUEBA_*). The test asks it what a person would see through its query channel
// (app/inicio/consulta_de_prueba.h) and acts on it only with real input: a click goes to the
// middle of the control the program says is there.

#include "core/json.h"

#include <QPoint>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class QLocalSocket;
class QProcess;

namespace tolvan::test {

class EscritorioReal;

// Runs the test's event loop (the desktop's services answer on it) until `listo` holds or
// the time is up; whether it held.
bool hastaQue(const std::function<bool()>& listo, int limiteMs = 5000);

class ProgramaReal {
public:
    struct Opciones {
        QString api;    // the dev server's address
        QString token;  // a device token: the program starts signed in; empty: signed out
        // The folder of its local store, caches and preferences, which a restart keeps; and
        // of its home, its runtime folder and its log.
        QString datos;
        QString tema;              // "light", "dark", "high_contrast"; empty: the saved choice
        QSize ventana{1366, 820};  // the window's size at start; empty: the program's own
    };

    ProgramaReal(EscritorioReal& escritorio, Opciones opciones);
    ~ProgramaReal();  // ends the program if it still runs
    ProgramaReal(const ProgramaReal&) = delete;
    ProgramaReal& operator=(const ProgramaReal&) = delete;

    // Starts it and waits until its window is shown and its query channel answers.
    bool iniciar(int limiteMs = 30000);
    bool corriendo() const;
    // Waits for the program to end by itself; its exit code, or -1 when it still runs or
    // ended by a signal.
    int esperarFin(int limiteMs);
    void terminar();
    // How it ended: "código N", "señal" (a crash), or "corriendo".
    QString comoTermino() const;
    // The last lines the program wrote (its log), for a failure's message.
    QString registro(int lineas = 40) const;

    // ---- What the program says it shows ----
    Json consultar(const Json& pedido);
    Json widget(const QString& clave);
    // The control once it is shown (up to `limiteMs`); {"hay": false} when it did not show.
    Json esperarWidget(const QString& clave, int limiteMs = 5000);
    // The keys of the shown controls that begin with the prefix, top to bottom.
    QStringList claves(const QString& prefijo);
    Json foco();
    Json ventana();
    Json feed();
    Json lista();
    Json pantalla();
    // The board's columns on screen ({"clave", box, "tarjetas": [{"clave", "titulo", "subtareas",
    // "estado", "foco" (the keyboard's card), box}]}), left to right.
    Json tablero();
    // The card's box on screen, of the column that shows it ({"hay": false} when none does).
    Json tarjetaDelTablero(const QString& clave);
    // The right sidebar ({"hay", "modo": "lista"|"detalles"|"info"|"contacto", "tarjetas":
    // [{"id", "titulo", box}]}, the cards in view top to bottom).
    Json barra();
    // The row of the feed in view for that message id ({"hay": false} when none).
    Json filaDelFeed(const QString& id);
    // The id of the newest message in view whose text is `texto` (empty: none).
    QString idEnElFeed(const QString& texto);

    // ---- Real input on it ----
    // Clicks the middle of the shown control with that key (waiting up to `limiteMs` for it).
    bool clicEn(const QString& clave, int boton = 1, int veces = 1, int limiteMs = 5000);
    // Clicks a point of the row of a message in view: `dx` from its left edge (negative:
    // from its right edge), at its vertical middle.
    bool clicEnFila(const QString& id, int dx, int boton = 1, int veces = 1);
    // Clicks the row of the chat list for that chat.
    bool clicEnChat(const QString& chatId);
    // Gives its window the focus through the window manager.
    bool activar();
    qulonglong idDeVentana();
    EscritorioReal& escritorio() { return escritorio_; }

private:
    EscritorioReal& escritorio_;
    Opciones opciones_;
    QString rutaDeConsulta_;
    QString rutaDelRegistro_;
    std::unique_ptr<QProcess> proceso_;
    std::unique_ptr<QLocalSocket> consulta_;
    int pedidos_ = 0;
};

}  // namespace tolvan::test

#pragma once

// A desktop of its own for an end-to-end test: an X server (Xvfb, on the display number it
// picks itself), a window manager (openbox), a session D-Bus with a notification service
// and a tray host of the test's own (ServiciosDeEscritorioFalsos), and real input through
// XTest (xdotool without a target window: the keys and clicks reach whatever window has the
// focus or lies under the pointer, as a person's would). Everything it starts stops with it.

#include <QImage>
#include <QPoint>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

class QProcess;

namespace tolvan::test {

class ServiciosDeEscritorioFalsos;

class EscritorioReal {
public:
    explicit EscritorioReal(QSize pantalla = QSize(1600, 1000));
    ~EscritorioReal();
    EscritorioReal(const EscritorioReal&) = delete;
    EscritorioReal& operator=(const EscritorioReal&) = delete;

    // Starts the X server, the window manager and the bus with its services; false (see
    // error()) when one did not come up.
    bool iniciar();
    const QString& error() const { return error_; }

    // DISPLAY and DBUS_SESSION_BUS_ADDRESS of this desktop over the given environment.
    QProcessEnvironment entorno(QProcessEnvironment base) const;
    const QString& display() const { return display_; }
    ServiciosDeEscritorioFalsos& servicios() { return *servicios_; }

    // ---- Real input (XTest) ----
    // Types the text one key at a time, `pausaMs` between keys.
    bool teclear(const QString& texto, int pausaMs = 25);
    // Presses a key or a chord as xdotool names them: "Return", "Tab", "ctrl+f", "alt+F4".
    bool tecla(const QString& combinacion);
    void moverA(QPoint global);
    // Moves the pointer there and clicks: 1 left, 3 right; `veces` 2 for a double click.
    bool clic(QPoint global, int boton = 1, int veces = 1);
    // Presses the left button at `desde`, moves to `hasta` in `pasos` steps (`pausaMs` apart,
    // as a hand does, so the program sees a drag and not a jump) and releases it there.
    bool arrastrar(QPoint desde, QPoint hasta, int pasos = 12, int pausaMs = 30);
    // Turns the mouse wheel over that point: `pasos` notches down (up when negative).
    bool rueda(QPoint donde, int pasos);
    // Asks the window manager to give that window the focus, and waits until it has.
    bool activar(qulonglong ventana);
    // Asks the window manager to minimise the window, as its title bar's button would.
    bool minimizar(qulonglong ventana);
    // Asks the window manager for that size of the window, as dragging its edge would.
    bool tamanoDeVentana(qulonglong ventana, QSize tamano);

    // ---- What the X server says ----
    // The window's WM_STATE as the window manager set it: "Normal", "Iconic", "Withdrawn" or
    // empty when it has none.
    QString estadoDeVentana(qulonglong ventana);
    // The window that has the X input focus (0 when none).
    qulonglong ventanaConFoco();
    // A picture of the screen (of that region when given).
    QImage captura(QRect region = {});

private:
    bool correr(const QString& programa, const QStringList& argumentos, QString* salida = nullptr,
                int limiteMs = 10000);
    bool iniciarX();
    bool iniciarGestor();
    bool iniciarBus();

    QSize pantalla_;
    QString display_;
    QString bus_;
    qint64 pidDelBus_ = 0;
    std::unique_ptr<QProcess> x_;
    std::unique_ptr<QProcess> gestor_;
    std::unique_ptr<ServiciosDeEscritorioFalsos> servicios_;
    QString nombreDeConexion_;
    QString error_;
};

}  // namespace tolvan::test

#pragma once

// The frame the program draws in place of the system title bar: a caption strip across
// the top with the three caption buttons at its right end, a drag band over the top of
// the window (a press and a small move starts the platform's move loop, a double click
// maximises or restores, a right click opens the window menu) and a thin strip along the
// top edge that resizes the window upwards. The content sits below the caption strip.
// Views inside the frame read its data with _DatosDelMarco::of.

#include "features/escritorio/acciones_de_ventana.h"
#include "features/escritorio/geometria_del_marco.h"

#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <memory>
#include <optional>

class QWindow;

namespace tolvan {

class BotonesDeVentana;
class Clock;
class MarcoDeVentana;

enum class EstiloDeMarco { macos, windows };

// What the frame tells the views inside it.
struct _DatosDelMarco {
    // This program always draws the caption buttons on the right.
    EstiloDeMarco estilo = EstiloDeMarco::windows;
    // The caption controls in window coordinates; empty in full screen.
    QRectF controles;
    // How far the content starts below the window's top edge: the controls' bottom, or 0.
    double margenSuperior = 0;

    // The data of the nearest frame above the widget; none outside a frame.
    static std::optional<_DatosDelMarco> of(const QWidget* widget);
    bool operator==(const _DatosDelMarco&) const = default;
};

// The frame's pointer observer: it sees every mouse event of the window before the views
// do, without taking part in their own handling, and asks the window actions for a move,
// a maximise toggle or the window menu by the drag rules.
class _DetectorDeArrastre : public QObject {
    Q_OBJECT

public:
    _DetectorDeArrastre(MarcoDeVentana& marco, AccionesDeVentana& acciones, Clock& clock, bool menuConClicDerecho);
    // Observes the window's events (again after the platform window was made anew).
    void observar(QWindow* ventana);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    MarcoDeVentana& marco_;
    AccionesDeVentana& acciones_;
    Clock& clock_;
    SeguimientoDeArrastre seguimiento_;
    QPointer<QWindow> ventana_;
};

// The top resize strip: an 8 px top-left corner, the top edge and an 8 px top-right corner,
// each with its resize cursor; a primary press starts resizing from that edge.
class _BordeSuperior : public QWidget {
    Q_OBJECT

public:
    _BordeSuperior(AccionesDeVentana& acciones, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* zonas_[3] = {};
};

class MarcoDeVentana : public QWidget {
    Q_OBJECT

public:
    // `clock`: none, the system clock (double clicks are timed on it).
    MarcoDeVentana(QWidget* contenido, std::shared_ptr<AccionesDeVentana> acciones, Clock* clock = nullptr,
                   QWidget* parent = nullptr);
    ~MarcoDeVentana() override;

    const _DatosDelMarco& datos() const { return datos_; }
    // None once the content was deleted (the root view may go before its frame).
    QWidget* contenido() const { return contenido_; }
    bool maximizada() const { return maximizada_; }
    bool pantallaCompleta() const { return pantallaCompleta_; }
    bool enfocada() const { return enfocada_; }
    // The drag band: 56 below the top inset.
    double altoDeLaBanda() const { return kBandaSobreElMargen + datos_.margenSuperior; }

    // Reads the window's state again and lays the frame out when it changed.
    void _leerEstado();

Q_SIGNALS:
    // The published data changed (full screen entered or left, the window resized).
    void datosCambiados();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void seguirVentana();
    void colocar();

    std::shared_ptr<AccionesDeVentana> acciones_;
    QPointer<QWidget> contenido_;
    BotonesDeVentana* botones_;
    _BordeSuperior* borde_;
    std::unique_ptr<_DetectorDeArrastre> detector_;
    QPointer<QWidget> ventanaSeguida_;
    _DatosDelMarco datos_;
    bool maximizada_ = false;
    bool pantallaCompleta_ = false;
    bool enfocada_ = true;
};

}  // namespace tolvan

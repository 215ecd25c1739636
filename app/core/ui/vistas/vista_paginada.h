#pragma once

// `VistaPaginada`: a horizontally paged view. Its pages stand side by side, each a fraction
// of the view's width (so that the next one peeks in when the fraction is below 1), the
// first at the view's left edge. The user turns pages by dragging anywhere over them with
// the mouse or a finger (a press that moves sideways more than it moves up or down), with a
// sideways wheel or trackpad, or with the arrow keys; the view then settles on the nearest
// page, or on the next one in the direction of a quick flick. Code turns pages with
// `animarA` (a timed curve) or `saltarA` (at once); every animation jumps to its end when
// animations are off (reduced motion).
//
// It reports where it is as a page position (0 = page 0 at the left edge, 1.5 = halfway
// between pages 1 and 2) on every move, and the page it settles on once it comes to rest.

#include <QEasingCurve>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers clock.h pulls in
#include "core/clock.h"
#endif

#include <cstdint>
#include <optional>
#include <vector>

namespace tolvan {

// A widget inside the pages that takes sideways moves for itself in some directions (a row
// swiped to move its task): a press on it that moves sideways toward such a direction does
// not turn pages.
class ReclamoHorizontal {
public:
    virtual ~ReclamoHorizontal() = default;
    // `dx`: how far the press moved sideways (positive toward the right).
    virtual bool reclamaHorizontal(int dx) const = 0;
};

class VistaPaginada : public QWidget {
    Q_OBJECT

public:
    // A press must move this far sideways (logical pixels) before it turns pages.
    static constexpr int kUmbralDeArrastre = 10;
    // A release faster than this (px/s) goes on to the next page in its direction.
    static constexpr double kVelocidadDeSalto = 400;
    static constexpr int kMsDeAsentado = 260;
    // A wheel or trackpad that stops for this long lets the view settle.
    static constexpr int kMsDeReposoDeRueda = 140;

    // `reloj`: the system's when none; it must outlive the view.
    explicit VistaPaginada(QWidget* parent = nullptr, Clock* reloj = nullptr);
    ~VistaPaginada() override;

    // The pages, in order; the view takes them and deletes the previous ones that are not
    // among them. The current page is kept, or the last one when it is gone.
    void setPaginas(const std::vector<QWidget*>& paginas);
    int cantidad() const { return int(paginas_.size()); }
    QWidget* pagina(int i) const;

    // The page's width as a fraction of the view's, clamped to 0.1..1. A new fraction keeps
    // the current page where it is (at once, no animation).
    void setFraccion(double fraccion);
    double fraccion() const { return fraccion_; }
    double anchoDePagina() const;

    // The page the view is on or heading to.
    int paginaActual() const { return actual_; }
    // Where the view is now, in pages (see above).
    double posicion() const;
    bool animando() const { return animacion_.has_value(); }
    bool arrastrando() const { return arrastre_.has_value() && arrastre_->activo; }

    // Turns to page `i` (clamped) along `curva` in `ms`; at once when animations are off.
    void animarA(int i, int ms = kMsDeAsentado, QEasingCurve curva = QEasingCurve(QEasingCurve::OutCubic));
    void saltarA(int i);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The position moved (see posicion()).
    void posicionCambiada(double posicion);
    // The view came to rest on page `i`, another than the one it rested on before.
    void paginaCambiada(int i);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    struct Arrastre {
        QPoint inicio;  // global
        QPoint ultimo;  // global
        double desdeDesplazamiento = 0;
        QPointer<QWidget> presionado;  // the widget that took the press
        bool activo = false;           // past the threshold: the view owns the press
        int64_t ultimoMs = 0;
        double velocidad = 0;  // px/s, positive toward the right
    };
    struct Animacion {
        double desde = 0;
        double hasta = 0;
        int64_t inicioMs = 0;
        int ms = 0;
        QEasingCurve curva;
    };

    double maximo() const;
    double desplazamientoDe(int i) const;
    void fijarDesplazamiento(double x);
    void colocar();
    void vigilar(QObject* objeto);
    void alPresionar(QPoint global, QWidget* presionado);
    bool alMover(QPoint global, Qt::MouseButtons botones);
    bool alSoltar();
    void asentar(double velocidad);
    void alTic();
    void terminar(int i);

    Clock& reloj_;
    std::vector<QPointer<QWidget>> paginas_;
    double fraccion_ = 1.0;
    double desplazamiento_ = 0;  // px: the left edge of page 0 is at -desplazamiento_
    int actual_ = 0;
    int asentada_ = 0;
    std::optional<Arrastre> arrastre_;
    std::optional<Animacion> animacion_;
    Timer tic_;
    Timer reposoDeRueda_;
    bool soltandoAlPresionado_ = false;
};

}  // namespace tolvan

#pragma once

// Small helpers that make the interface usable with a finger, a keyboard and a mouse:
// - AreaTactil widens a small control's hit area to 44 × 44 without changing its layout;
//   LienzoTactil lets such an area take presses where its zone sticks out of its parent.
// - FocoDeTeclado tracks, for the whole process, whether the user works with the keyboard;
//   AnilloDeFoco draws a focus ring around a control only then.
// - seleccionableConMouse makes a label's text selectable with the mouse and copyable with
//   Ctrl+C; abrirMenuConClicDerecho opens a menu on a right press.

#include "core/ui/valor_observable.h"

#include <QLabel>
#include <QPoint>
#include <QPointer>
#include <QRectF>
#include <QSize>
#include <QWidget>

#include <functional>
#include <optional>

namespace tolvan {

// The least side of a hit area, in logical pixels.
inline constexpr int kLadoMinimoDeToque = 44;

// The zone of an area around a child box of the size, in the child's coordinates: centred
// on the box, at least 44 high, and at least 44 wide unless only the height widens.
QRectF zonaDeToque(QSize caja, bool soloVertical);

// Where a press at `p` (in the child's coordinates) reaches the child: `p` itself inside
// the box; inside the zone (left and top inclusive, right and bottom exclusive) the nearest
// point of the box; none elsewhere.
std::optional<QPoint> puntoEnElArea(QPoint p, QSize caja, bool soloVertical);

// A region (a message bubble, a row) whose areas may take presses beyond their parents:
// an area with `desborda` registers with the nearest canvas above it.
class LienzoTactil final : public QObject {
public:
    explicit LienzoTactil(QWidget* lienzo);
    QWidget* widget() const { return lienzo_; }
    // The canvas of the widget or of its nearest ancestor that has one; none without.
    static LienzoTactil* de(const QWidget* widget);

private:
    QPointer<QWidget> lienzo_;
};

// The widened hit area of one control; lives as long as the control. A press that lands in
// the zone but outside the control's box reaches the control at the nearest point of its
// edge, so its own handlers (a button's click) fire. Without `desborda` the zone is cut to
// the control's parent; with it, to the nearest LienzoTactil. Where zones overlap, the area
// made first takes the press.
class AreaTactil final : public QObject {
public:
    static AreaTactil* instalar(QWidget* control, bool soloVertical = false, bool desborda = false);

    QWidget* control() const { return control_; }
    bool soloVertical() const { return soloVertical_; }
    bool desborda() const { return desborda_; }
    // The widget that bounds the zone: the parent, or the nearest canvas with `desborda`.
    QWidget* limite() const;

    ~AreaTactil() override;

private:
    AreaTactil(QWidget* control, bool soloVertical, bool desborda);

    QPointer<QWidget> control_;
    bool soloVertical_;
    bool desborda_;
};

// Whether the user is working with the keyboard: a key press turns it on, a pointer press
// (mouse, touch, pen) turns it off. It listens to the application only while subscribed.
class FocoDeTeclado {
public:
    static void suscribir();
    static void desuscribir();
    static ValorObservable<bool>& conTeclado();
    static int suscriptores();
};

// A 2-pixel ring in the theme's accent colour, with the given corner radius, over a control
// while one of its widgets holds the focus and the user works with the keyboard. The ring
// ("anillo-de-foco") lets pointers through.
class AnilloDeFoco final : public QWidget {
public:
    static AnilloDeFoco* instalar(QWidget* control, int radio);
    ~AnilloDeFoco() override;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void paintEvent(QPaintEvent* evento) override;

private:
    AnilloDeFoco(QWidget* control, int radio);
    void actualizar();

    QPointer<QWidget> control_;
    int radio_;
};

// The label's text becomes selectable with the mouse, without a context menu; Ctrl+C (or
// Meta+C) copies the selection as plain text, and with nothing selected the key goes on.
QLabel* seleccionableConMouse(QLabel* etiqueta);

// Calls `menu` with the pointer's position in the window's coordinates on every press that
// includes the right button; other presses go on untouched.
QWidget* abrirMenuConClicDerecho(QWidget* widget, std::function<void(QPoint enVentana)> menu);

}  // namespace tolvan

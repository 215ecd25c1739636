#pragma once

// The open menu of `BotonMasConOpciones`: a layer over the whole window holding, from the
// bottom up, the veil, the option pills and the caption, and the copy of the button at the
// button's place, each its own child widget. The layer refuses to be left by the usual ways
// out (Escape, the back key or mouse button, a click outside the options): each asks the
// button to close the menu with its animation instead.

#include "features/workspace/presentation/widgets/secciones/boton_mas_con_opciones.h"

#include <QAbstractButton>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace tolvan {

// The veil: the picture of the window taken when the menu opened, blurred more as the veil
// value `v` grows (a picture blurred once, faded in over the sharp one: a Gaussian of
// standard deviation up to 3), tinted black at 0.45 × v. It paints all of its area and takes
// every click.
class _Velo final : public QWidget {
    Q_OBJECT

public:
    // Blurring a picture takes longer than this (milliseconds): the veil goes without blur.
    static constexpr qint64 kMsMaximosDeDesenfoque = 8;

    explicit _Velo(QWidget* parent);

    // The window as it was; `desenfocar` false (reduced motion) keeps it sharp.
    void setFoto(QPixmap foto, bool desenfocar);
    void setValor(double valor);
    double valor() const { return valor_; }
    bool desenfocado() const { return !borrosa_.isNull(); }

    // The picture blurred as the veil shows it at full strength.
    static QImage desenfocar(const QImage& foto);

Q_SIGNALS:
    void tocado();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPixmap foto_;
    QPixmap borrosa_;
    double valor_ = 0.0;
};

// A menu item rising into place: faded by its opacity, scaled by 0.7 + 0.3 × m about its
// bottom-right corner and moved down by (1 − m) × its rise, m its movement value (which the
// overshoot takes above 1). `caja` is its place once risen; the widget reaches a little past
// it, for the growth and the shadow.
class _ElementoNaciente : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int kHolgura = 12;

    explicit _ElementoNaciente(QWidget* parent);

    void setCaja(const QRectF& caja);
    const QRectF& caja() const { return caja_; }
    void setSubida(double subida) { subida_ = subida; }
    void setAvance(double movimiento, double opacidad);
    double movimiento() const { return movimiento_; }
    double opacidad() const { return opacidad_; }
    // The item's size once risen.
    virtual QSizeF tamano() const = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    // Paints the item in `caja` (in this widget's coordinates), transformed already.
    virtual void pintar(QPainter& p, const QRectF& caja) = 0;
    virtual double escalaPropia() const { return 1.0; }
    // The item's box in this widget's coordinates, before the transform.
    QRectF cajaLocal() const;

private:
    void colocar();

    QRectF caja_;
    QPointF desfase_;  // where the box starts within its pixel, after the margin
    double subida_ = 0.0;
    double movimiento_ = 0.0;
    double opacidad_ = 0.0;
};

// One option as a large pill: a badge with its icon, the title over the subtitle.
class _Pildora final : public _ElementoNaciente {
    Q_OBJECT

public:
    static constexpr double kAltoMinimo = 56;

    _Pildora(const OpcionDelBotonMas& opcion, double ancho, Clock& reloj, QWidget* parent);
    // The pill's size for its texts at its width.
    QSizeF tamano() const override;

protected:
    void pintar(QPainter& p, const QRectF& caja) override;
    double escalaPropia() const override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    OpcionDelBotonMas opcion_;
    double ancho_;
    AnimacionDeAvance presion_;
};

// The caption chip above the options.
class _Rotulo final : public _ElementoNaciente {
    Q_OBJECT

public:
    _Rotulo(QString texto, QWidget* parent);
    QSizeF tamano() const override;

protected:
    void pintar(QPainter& p, const QRectF& caja) override;

private:
    QString texto_;
};

class _RutaDelMenu final : public QWidget {
    Q_OBJECT

public:
    // Over the window of `boton`; `foto` is that window as it was. The layer lays out the
    // menu for the button's place and keeps it there while the window changes size.
    _RutaDelMenu(BotonMasConOpciones& boton, const MenuDelBotonMas& menu, QPixmap foto, bool desenfocar);

    _Velo* velo() const { return velo_; }
    _BotonCircular* copia() const { return copia_; }
    QWidget* columna() const { return columna_; }
    const std::vector<_ElementoNaciente*>& elementos() const { return elementos_; }
    // Takes one frame of the menu animation: the veil, the copy and every item.
    void avanzar(double velo, double giro, const std::vector<std::pair<double, double>>& elementos);
    // Gives the first option the keyboard focus.
    void enfocar();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void colocar();
    void cerrar();

    QPointer<BotonMasConOpciones> boton_;
    _Velo* velo_;
    // Holds the menu's key, its items' place and its tab order; it paints nothing.
    QWidget* columna_;
    std::vector<_ElementoNaciente*> elementos_;
    _BotonCircular* copia_;
};

}  // namespace tolvan

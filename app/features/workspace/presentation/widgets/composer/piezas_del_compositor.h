#pragma once

// The painted pieces of the composer: the round send/microphone button with its touch
// gestures, the rounded input box, the small round buttons of the recording bars and the
// lock hint.

#include "features/workspace/presentation/widgets/composer/iconos_del_compositor.h"
#include "features/workspace/presentation/widgets/composer/reglas_del_compositor.h"

#include <QAbstractButton>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QTimer>
#include <QWidget>

class QVariantAnimation;

namespace tolvan {

// The round button: a filled circle of radius 28 in the accent colour (red while a
// cancelled recording runs), 1.2 times larger while recording, with the microphone or the
// paper plane. Its hit area is the 56 by 56 square at its centre; the widget is larger so
// that the grown circle is not cut.
class BotonRedondo : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kLado = 68;
    static constexpr int kArea = 56;
    static constexpr int kPresionLargaMs = 400;

    explicit BotonRedondo(QWidget* parent = nullptr);

    void setModo(ModoDelBoton modo, bool grabando, bool cancelada, bool desktopMode);
    ModoDelBoton modo() const { return modo_; }
    double escala() const { return escala_; }
    QColor colorDelCirculo() const;
    QSize sizeHint() const override { return {kLado, kLado}; }

Q_SIGNALS:
    // Touch mode: a press held on the microphone, its moves (offset from where it started),
    // its release and its cancellation.
    void presionLargaEmpezada();
    void presionLargaMovida(QPointF desplazamiento);
    void presionLargaTerminada();
    void presionLargaCancelada();

protected:
    bool hitButton(const QPoint& pos) const override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void irAEscala(double escala);

    ModoDelBoton modo_ = ModoDelBoton::microfono;
    bool grabando_ = false;
    bool cancelada_ = false;
    bool desktopMode_ = true;
    double escala_ = 1;
    QVariantAnimation* animacion_ = nullptr;
    QTimer presion_;
    bool enPresionLarga_ = false;
    QPointF inicio_;
};

// The rounded box around the text row or the recording row: radius 28, at least 56 tall,
// the surface colour with a 1 px border (accent while recording, divider otherwise).
class CajaDeEntrada : public QWidget {
    Q_OBJECT
public:
    explicit CajaDeEntrada(QWidget* parent = nullptr);
    void setGrabando(bool grabando);
    bool grabando() const { return grabando_; }
    // The part of the box painted in its fill colour alone, clear of the outline and of its
    // antialiased edge, in the box's coordinates.
    QPainterPath soloRelleno() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF contorno() const;
    double radio() const;
    bool grabando_ = false;
};

// A 44 by 44 button with a filled circle of radius 20 in the accent colour and an icon in
// the on-accent colour (the stop button of the locked bar, the send button of the preview).
class BotonCircular : public QAbstractButton {
    Q_OBJECT
public:
    BotonCircular(IconoDelCompositor icono, int ladoIcono, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {44, 44}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    IconoDelCompositor icono_;
    int ladoIcono_;
};

// A flat button with only an icon, drawn in a colour slot chosen by the caller.
class BotonDeIconoDelCompositor : public QAbstractButton {
    Q_OBJECT
public:
    BotonDeIconoDelCompositor(IconoDelCompositor icono, int ladoIcono, QColor (*color)(const QWidget*),
                              QWidget* parent);
    void setLadoIcono(int lado);
    QSize sizeHint() const override { return {44, 44}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    IconoDelCompositor icono_;
    int ladoIcono_;
    QColor (*color_)(const QWidget*);
    bool encima_ = false;
};

// Touch mode: the lock above the button while recording; it closes past the threshold.
class PistaDeCandado : public QWidget {
    Q_OBJECT
public:
    explicit PistaDeCandado(QWidget* parent = nullptr);
    void setRespuesta(const RespuestaAlArrastre& respuesta);
    const RespuestaAlArrastre& respuesta() const { return respuesta_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    RespuestaAlArrastre respuesta_;
};

// Colour slots as functions, for BotonDeIconoDelCompositor.
QColor colorTextoSecundario(const QWidget* w);
QColor colorAcento(const QWidget* w);
QColor colorRojo(const QWidget* w);

}  // namespace tolvan

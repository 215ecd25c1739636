#pragma once

// The crop-and-rotate editor of the photo composer: the picture turned and fitted, a crop
// rectangle with corner and edge handles, quarter turns, a reset, a fine-rotation wheel and
// a save button enabled only when the setting differs from the one it opened with.

#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers below
#include "core/media/ajuste_de_imagen.h"
#else
namespace tolvan {
class AjusteDeImagen;
}
#endif

#include <QImage>
#include <QWidget>

class QPushButton;
class QToolButton;

namespace tolvan {

class RuletaDeGiro : public QWidget {
    Q_OBJECT
public:
    static constexpr double kPixelesPorGrado = 5.759586531581287;

    explicit RuletaDeGiro(QWidget* parent = nullptr);
    void setGrados(double grados);
    double grados() const { return grados_; }
    // Clamps to ±45, snaps |v| < 0.6 to 0, and reports only a change.
    void _cambiar(double grados);
    QSize sizeHint() const override { return {380, 110}; }

Q_SIGNALS:
    void alCambiar(double grados);

protected:
    void paintEvent(QPaintEvent* evento) override;
    void mousePressEvent(QMouseEvent* evento) override;
    void mouseMoveEvent(QMouseEvent* evento) override;
    void mouseDoubleClickEvent(QMouseEvent* evento) override;

private:
    double grados_ = 0;
    double ultimaX_ = 0;
};

class RecortarImagenView : public QWidget {
    Q_OBJECT
public:
    enum class Agarre { ninguno, mover, sup, inf, izq, der, supIzq, supDer, infIzq, infDer };

    RecortarImagenView(QByteArray bytes, AjusteDeImagen ajuste, QWidget* parent = nullptr);

    const AjusteDeImagen& ajuste() const { return ajuste_; }
    bool _hayCambios() const { return !ajuste_.mismoQue(inicial_); }
    double escala() const { return escala_; }
    // The canvas box in this view's coordinates.
    QRectF cajaDelLienzo() const;
    QRectF _rectEnPantalla() const;
    Agarre _queSeAgarra(QPointF punto) const;
    void empezarArrastre(QPointF enCaja);
    void _arrastrar(QPointF desplazamiento);
    void terminarArrastre() { agarre_ = Agarre::ninguno; }

Q_SIGNALS:
    void alGuardar(const tolvan::AjusteDeImagen& ajuste);
    void alCancelar();

protected:
    void paintEvent(QPaintEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;
    void mousePressEvent(QMouseEvent* evento) override;
    void mouseMoveEvent(QMouseEvent* evento) override;
    void mouseReleaseEvent(QMouseEvent* evento) override;

private:
    void poner(const AjusteDeImagen& ajuste);
    void ubicar();

    QImage imagen_;
    AjusteDeImagen inicial_;
    AjusteDeImagen ajuste_;
    Agarre agarre_ = Agarre::ninguno;
    double escala_ = 1;
    QPointF ultimo_;
    QToolButton* cancelar_;
    QPushButton* restablecer_;
    QToolButton* girar_;
    QToolButton* listo_;
    RuletaDeGiro* ruleta_;
};

}  // namespace tolvan

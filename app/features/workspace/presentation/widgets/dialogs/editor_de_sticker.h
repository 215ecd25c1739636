#pragma once

// The full-window page where the user chooses which square of a picture becomes a sticker:
// the picture covers a fixed square frame and is panned and zoomed under it (1 to 8 times,
// never leaving part of the square uncovered). "Crear sticker" answers the square as
// fractions of the picture; closing from the bar answers nothing.

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QTransform>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

namespace tolvan {

// The editor's geometry, free of widgets.
struct GeometriaDeSticker {
    static constexpr double kZoomMaximo = 8;
    static constexpr double kLadoMinimo = 160;
    static constexpr double kLadoMaximo = 440;

    // Side of the square frame for a body of this size: min(ancho, alto − 120) − 32,
    // clamped to 160..440.
    static double ladoDelCuadro(double ancho, double alto);
    // The picture's size laid out so that at zoom 1 it covers a square of this side.
    static QSizeF tamanoMostrado(QSize imagen, double lado);
    // The translation that centres the picture, laid out at `mostrado`, at zoom 1.
    static QTransform centrada(QSizeF mostrado, double lado);
    // The transformation with its zoom clamped to 1..8 and its translation keeping the
    // square covered.
    static QTransform limitada(const QTransform& t, QSizeF mostrado, double lado);
    // The square under the frame as fractions of the picture: left, top, right and bottom
    // of the answer are those of the square.
    static QRectF recorte(const QTransform& t, QSizeF mostrado, double lado);
};

class EditorDeSticker : public QWidget {
    Q_OBJECT
public:
    // Shown over the whole of `ventana`; starts reading the picture at once.
    EditorDeSticker(QByteArray bytes, QWidget* ventana);
    ~EditorDeSticker() override;

    // The picture's pixel size once read; none before (or after a failure).
    std::optional<QSize> tamano() const { return _tamano; }
    bool animado() const { return _animado; }
    bool error() const { return _error; }
    double lado() const { return _lado; }
    const QTransform& transformacion() const { return _transformacion; }
    // The frame in this widget's coordinates (empty while reading or after a failure).
    QRectF cuadro() const;

    // The square under the frame, in fractions of the picture.
    QRectF _recorteActual() const;
    // Pans by a distance in logical pixels, and zooms by a factor around a point of the
    // frame; both are clamped as the view allows.
    void desplazar(QPointF distancia);
    void ampliar(double factor, QPointF enCuadro);
    // Closes with the chosen square, or with nothing.
    void crear();
    void cerrar();

Q_SIGNALS:
    // Once: the chosen square (fractions of the picture), or nothing when closed.
    void terminado(std::optional<QRectF> recorte);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void paintEvent(QPaintEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;
    void mousePressEvent(QMouseEvent* evento) override;
    void mouseMoveEvent(QMouseEvent* evento) override;
    void mouseReleaseEvent(QMouseEvent* evento) override;
    void wheelEvent(QWheelEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    void _leerTamanio();
    void alLeer(QImage primerCuadro, bool animado);
    void ubicar();
    void terminarCon(std::optional<QRectF> recorte);
    void pintarCuadro(QPainter& p, const QRectF& cuadro) const;

    QByteArray bytes_;
    QImage imagen_;
    std::optional<QSize> _tamano;
    bool _animado = false;
    bool _error = false;
    double _lado = 0;
    QSizeF _tamanoMostrado;
    bool _iniciado = false;
    QTransform _transformacion;
    bool terminado_ = false;
    bool arrastrando_ = false;
    QPointF ultimo_;

    QWidget* barra_ = nullptr;
    QToolButton* cerrar_ = nullptr;
    QLabel* titulo_ = nullptr;
    QLabel* pastilla_ = nullptr;
    QLabel* pista_ = nullptr;
    QLabel* mensaje_ = nullptr;
    QPushButton* crear_ = nullptr;
};

// Opens the editor over the window of `contexto`.
EditorDeSticker* mostrarEditorDeSticker(QWidget* contexto, const QByteArray& bytes);

}  // namespace tolvan

#pragma once

// The full-window image viewer: one picture or a gallery to page through, on a dark
// backdrop, with zoom and pan, a double tap that zooms about the tapped point, a swipe that
// pages, a click on the backdrop that closes, and copying and saving the picture.

#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers below
#include "core/clock.h"
#endif
#include "core/media/gestos_del_visor.h"

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QTransform>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QToolButton;
class QVariantAnimation;

namespace tolvan {

class CargadorDeImagen;

struct ImagenDeGaleria {
    QString id;
    std::optional<QString> titulo;
    std::optional<QByteArray> bytes;
    std::optional<QString> mediaUrl;
    std::optional<QString> cacheKey;
};

struct DatosDelVisor {
    std::optional<QString> path;
    std::optional<QByteArray> bytes;
    std::optional<QString> mediaUrl;
    std::optional<QString> cacheKey;
    QString name;
    std::vector<ImagenDeGaleria> galeria;
    std::optional<QString> idInicial;
};

class ImageViewerDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAnimacionMs = 180;
    // A press held this long on the picture opens the context menu.
    static constexpr int kPulsacionLargaMs = 500;
    static constexpr double kEscalaMaxima = 5;

    // Opens the viewer over the whole window of `contexto` and gives it the focus.
    static ImageViewerDialog* mostrar(QWidget* contexto, DatosDelVisor datos, Clock& clock = Clock::system());

    ImageViewerDialog(DatosDelVisor datos, QWidget* ventana, Clock& clock = Clock::system());
    ~ImageViewerDialog() override;

    int indice() const { return galeria_.indice(); }
    const QTransform& transformacion() const { return transformacion_; }
    QString titulo() const;
    // The picture shown (null while loading or after a failure) and the error text shown.
    const QImage& imagen() const { return imagen_; }
    bool conError() const { return error_; }
    bool cierrePendiente() const { return cierre_.isActive(); }

    void _pasar(int direccion);
    void _cerrar();
    void _copiar();
    void _descargar();
    void _menu(QPoint posicionGlobal);

Q_SIGNALS:
    void cerrado();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void paintEvent(QPaintEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    void mousePressEvent(QMouseEvent* evento) override;
    void mouseDoubleClickEvent(QMouseEvent* evento) override;
    void mouseMoveEvent(QMouseEvent* evento) override;
    void mouseReleaseEvent(QMouseEvent* evento) override;
    void wheelEvent(QWheelEvent* evento) override;

private:
    const ImagenDeGaleria* _actual() const;
    std::optional<QString> _urlActual() const;
    std::optional<QByteArray> bytesActuales() const;
    QString leyenda() const;
    void armarControles();
    void ubicarControles();
    void actualizarControles();
    void cargarActual();
    void alLlegarMiniatura(const QImage& imagen);
    void alLlegarImagen(const QImage& imagen);
    void alFallarImagen();
    QRectF rectDeImagen() const;
    void presionar(QMouseEvent* evento);
    void _animarHacia(const QTransform& destino);
    void fijarTransformacion(const QTransform& matriz);
    void zoomEn(QPointF punto, double factor);

    DatosDelVisor datos_;
    GaleriaDelVisor galeria_;
    QTransform transformacion_;
    QVariantAnimation* animacion_;
    QTransform desde_;
    QTransform hasta_;

    // Gesture bookkeeping of the one mouse pointer.
    bool arrastrando_ = false;
    QPointF inicioDelGesto_;
    QPointF ultimoDelGesto_;
    QPointF ultimoPan_;
    ClicEnElFondo clic_;
    Clock& clock_;
    Timer cierre_;
    Timer pulsacion_;
    QPointF presionEn_;

    QImage imagen_;
    bool error_ = false;
    bool conMiniatura_ = false;
    bool enFotosDeBurbuja_ = false;
    double opacidad_ = 1;
    QVariantAnimation* fundido_;
    CargadorDeImagen* cargadorMiniatura_;
    CargadorDeImagen* cargador_;

    QWidget* banda_ = nullptr;
    QLabel* leyenda_ = nullptr;
    QToolButton* anterior_ = nullptr;
    QToolButton* siguiente_ = nullptr;
    QToolButton* cerrar_ = nullptr;
    QWidget* botones_ = nullptr;
    QPushButton* copiar_ = nullptr;
    QPushButton* descargar_ = nullptr;
    QWidget* iconoDescarga_ = nullptr;
    QWidget* indicador_ = nullptr;
};

}  // namespace tolvan

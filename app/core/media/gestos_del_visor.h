#pragma once

// The gesture rules of the image viewer, apart from its widgets: paging through a gallery,
// the swipe that pages, the double tap that zooms about the tapped point, and the click on
// the backdrop that closes (and must not be the first tap of a double tap).

#include <QPointF>
#include <QString>
#include <QStringList>
#include <QTransform>
#include <QtGlobal>

namespace tolvan {

// Which gallery item is shown: -1 is single-image mode (no item matched the first id).
class GaleriaDelVisor {
public:
    GaleriaDelVisor(const QStringList& ids, const QString& idInicial);

    int indice() const { return indice_; }
    bool hayAnterior() const { return indice_ > 0; }
    bool haySiguiente() const { return indice_ >= 0 && indice_ < total_ - 1; }
    // Moves by +1 or -1 when that item exists; false otherwise.
    bool pasar(int direccion);

private:
    int indice_ = -1;
    int total_ = 0;
};

inline constexpr double kEscalaSinZoom = 1.01;
inline constexpr double kEscalaDeDobleToque = 2.5;
inline constexpr double kSwipeMinimo = 60;

// The largest scale factor of the transformation on any axis.
double escalaDe(const QTransform& matriz);
inline bool sinZoom(const QTransform& matriz) { return escalaDe(matriz) <= kEscalaSinZoom; }

// Scale 2.5 about the tapped point, so that the point stays where it is.
QTransform matrizDeDobleToque(QPointF punto);

// The page a finished pan/zoom gesture turns: +1 for a swipe left, -1 for a swipe right, 0
// for none (more than one pointer, a zoomed picture, too short or mostly vertical).
int paginaDelGesto(QPointF inicio, QPointF ultimo, int maxPunteros, const QTransform& matriz);

// Raw pointer bookkeeping of the backdrop: a quick, still, single, primary click outside the
// picture is a click (the viewer then closes 300 ms later, unless a second press comes).
class ClicEnElFondo {
public:
    static constexpr double kMovimientoMaximo = 18;
    static constexpr qint64 kDuracionMaximaUs = 500'000;
    static constexpr int kEsperaDeCierreMs = 300;

    // `cierrePendiente`: a close timer was running (the caller cancels it).
    void presionar(QPointF posicion, qint64 tiempoUs, bool primario, bool sobreLaImagen, bool cierrePendiente);
    void mover(QPointF posicion);
    // True when the release completes a click on the backdrop.
    bool soltar(qint64 tiempoUs);
    void cancelar();

private:
    int punteros_ = 0;
    bool candidato_ = false;
    bool sobreLaImagen_ = false;
    QPointF posicion_;
    qint64 tiempoUs_ = 0;
};

}  // namespace tolvan

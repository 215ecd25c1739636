/*
 * Turns pointer positions, counts and times into viewer decisions: which item to show, how to
 * zoom, and whether a press and release closed the viewer.
 */
#include "core/media/gestos_del_visor.h"

#include <algorithm>
#include <cmath>

namespace tolvan {

GaleriaDelVisor::GaleriaDelVisor(const QStringList& ids, const QString& idInicial)
    : indice_(static_cast<int>(ids.indexOf(idInicial))), total_(static_cast<int>(ids.size())) {
    // A null QString compares equal to an empty one, so without this a null first id could match
    // an empty entry in the list.
    if (idInicial.isNull()) indice_ = -1;
}

bool GaleriaDelVisor::pasar(int direccion) {
    if (direccion >= 0 ? !haySiguiente() : !hayAnterior()) return false;
    indice_ += direccion;
    return true;
}

double escalaDe(const QTransform& matriz) {
    return std::max(std::hypot(matriz.m11(), matriz.m12()), std::hypot(matriz.m21(), matriz.m22()));
}

QTransform matrizDeDobleToque(QPointF punto) {
    // A tap at x = 100 gives an offset of -150, and 100 * 2.5 - 150 is 100 again.
    const double desplazamiento = 1 - kEscalaDeDobleToque;
    return QTransform(kEscalaDeDobleToque, 0, 0, kEscalaDeDobleToque, desplazamiento * punto.x(),
                      desplazamiento * punto.y());
}

int paginaDelGesto(QPointF inicio, QPointF ultimo, int maxPunteros, const QTransform& matriz) {
    if (maxPunteros != 1 || !sinZoom(matriz)) return 0;
    const QPointF d = ultimo - inicio;
    if (std::abs(d.x()) < kSwipeMinimo || std::abs(d.x()) <= std::abs(d.y())) return 0;
    return d.x() < 0 ? +1 : -1;
}

void ClicEnElFondo::presionar(QPointF posicion, qint64 tiempoUs, bool primario, bool sobreLaImagen,
                              bool cierrePendiente) {
    // Set here and not cleared by a later press, so one finger on the picture rules out the click
    // until a release or cancel.
    if (sobreLaImagen) sobreLaImagen_ = true;
    ++punteros_;
    candidato_ = punteros_ == 1 && !cierrePendiente && primario;
    posicion_ = posicion;
    tiempoUs_ = tiempoUs;
}

void ClicEnElFondo::mover(QPointF posicion) {
    const QPointF d = posicion - posicion_;
    if (std::hypot(d.x(), d.y()) > kMovimientoMaximo) candidato_ = false;
}

bool ClicEnElFondo::soltar(qint64 tiempoUs) {
    punteros_ = std::max(0, punteros_ - 1);
    const bool clic = candidato_ && !sobreLaImagen_ && punteros_ == 0 && tiempoUs - tiempoUs_ < kDuracionMaximaUs;
    // With two pointers down, the first release clears the candidate, so the second release is not
    // taken for a click.
    candidato_ = false;
    sobreLaImagen_ = false;
    return clic;
}

void ClicEnElFondo::cancelar() {
    punteros_ = std::max(0, punteros_ - 1);
    candidato_ = false;
    sobreLaImagen_ = false;
}

}  // namespace tolvan

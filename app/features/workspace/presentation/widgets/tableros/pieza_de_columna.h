#pragma once

// A column of the board of states dragged sideways within its state: the arithmetic of where
// it would land (pure, so that it can be checked by table), the order the state shows while
// it is dragged or while its new order is being saved, and the floating piece that follows
// the pointer and then flies into its slot.

#include "features/workspace/domain/models/task_workflow.h"

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

class QPainter;
class QRegion;

namespace tolvan {

// Where the piece is drawn and the slot it would land in.
struct UbicacionDePieza {
    double x = 0;  // the piece's left edge, kept from 35 % left of its group to 65 % right of it
    int destino = 0;
    bool fuera = false;  // its centre is more than 16 px outside its group
    bool operator==(const UbicacionDePieza&) const = default;
};

// With the pointer at `punteroX`, held `agarre` px right of the piece's left edge, a group at
// `grupoX` `grupoAncho` wide of `columnas` columns `ancho` wide (8 apart). All x are global.
UbicacionDePieza ubicarPieza(double punteroX, double agarre, double grupoX, double grupoAncho, double ancho,
                             int columnas);
// The piece's height limit: its slot's height, at most 0.6 of the screen's, at least 160.
double altoMaximoDePieza(double altoDeRanura, double altoDePantalla);
// The order a state shows: the board's, or the order being saved when it still names exactly
// the board's columns; with `arrastrada` (not empty) taken out and put at `destino`.
QStringList ordenMostrado(const QStringList& delTablero, const QStringList* pendiente, const QString& arrastrada,
                          int destino);
// "Se ordena dentro de Activa. Para pasarla a otro estado: ⋮ › Pasar a…"
QString avisoDePiezaFuera(TaskWorkflow estado);

// The floating piece: a picture of the column, lifted (3 % larger, 6 % transparent, a soft
// shadow) while it is dragged and settling as it lands. Deaf to the pointer.
class PiezaDeColumna : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMargen = 24;  // room for the shadow around the column
    static constexpr int kAterrizajeMs = 180;

    // `contenido`: the column as it shows, already clipped to the height limit; `ancho`: the
    // column's width.
    PiezaDeColumna(QPixmap contenido, double ancho, QWidget* ventana);
    // The piece's column's left edge and top, in the window's coordinates.
    void ubicar(QPointF esquina);
    QPointF esquina() const { return esquina_; }
    // 0 while dragged, up to 1 when landed.
    void setAterrizaje(double t);
    double aterrizaje() const { return t_; }
    int repintados() const { return repintados_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void dibujar(QPainter& p) const;

    QPixmap contenido_;
    double ancho_;
    QPointF esquina_;
    double t_ = 0;
    int repintados_ = 0;
    // The piece as last drawn, at the landing progress `imagenT_`.
    QImage imagen_;
    double imagenT_ = -1;
};

// What lies under a dragged piece, as one still picture laid just under the piece: while it
// shows, a move of the piece paints this picture and the piece, and nothing beneath them. It
// pictures `raiz` (the window's child that holds what it covers); its owner pictures again
// what changes under it. Deaf to the pointer.
class FondoDePieza : public QWidget {
    Q_OBJECT

public:
    FondoDePieza(QWidget* raiz, QWidget* ventana);
    // Pictures `caja` (window coordinates) as it shows now and covers it.
    void tomar(QRect caja);
    // Pictures again what `region` (window coordinates) holds now.
    void refrescar(const QRegion& region);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void copiar(const QRegion& enLaVentana);

    QPointer<QWidget> raiz_;
    QPixmap cuadro_;
};

}  // namespace tolvan

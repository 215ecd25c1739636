/*
 * Stands in for the real window actions by appending a Spanish word to hechas for each request, in
 * call order. The three flags feed the state queries and change only when a test sets them, so
 * alternarMaximizado() leaves maximizada as it was.
 */
#pragma once

// Window actions that record what the frame asked for, over a window state the test sets.

#include "features/escritorio/acciones_de_ventana.h"

#include <QStringList>

namespace tolvan {

class AccionesFalsas : public AccionesDeVentana {
public:
    QStringList hechas;
    bool maximizada = false;
    bool completa = false;
    bool enfocada = true;

    void arrastrar() override { hechas << QStringLiteral("arrastrar"); }
    void alternarMaximizado() override { hechas << QStringLiteral("alternar"); }
    void menuDeVentana(QPoint) override { hechas << QStringLiteral("menu"); }
    void cerrar() override { hechas << QStringLiteral("cerrar"); }
    void minimizar() override { hechas << QStringLiteral("minimizar"); }
    void redimensionar(Qt::Edges borde) override {
        // Names are gathered in a fixed order, so Qt::TopEdge | Qt::LeftEdge is recorded as
        // "redimensionar izquierda+arriba" however the flags were combined.
        QStringList lados;
        if (borde & Qt::LeftEdge) lados << QStringLiteral("izquierda");
        if (borde & Qt::TopEdge) lados << QStringLiteral("arriba");
        if (borde & Qt::RightEdge) lados << QStringLiteral("derecha");
        hechas << QStringLiteral("redimensionar ") + lados.join(u'+');
    }
    bool estaMaximizada() override { return maximizada; }
    bool estaEnPantallaCompleta() override { return completa; }
    bool estaEnfocada() override { return enfocada; }
};

}  // namespace tolvan

// The drag verdict for points of a real widget tree: the text field, a hand-cursor button,
// plain background, areas marked as not dragging and an integrated header.

#include "features/escritorio/camino_de_arrastre.h"

#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace tolvan {
namespace {

TEST(CaminoBajoElPunto, VeredictosEnUnaVentana) {
    QWidget ventana;
    ventana.resize(800, 600);
    auto* campo = new QLineEdit(&ventana);
    campo->setGeometry(10, 10, 200, 30);
    auto* boton = new QPushButton(QStringLiteral("Abrir"), &ventana);
    boton->setGeometry(300, 10, 80, 30);
    boton->setCursor(Qt::PointingHandCursor);
    auto* bloqueada = new QWidget(&ventana);
    bloqueada->setGeometry(400, 0, 100, 80);
    SinArrastreDeVentana(bloqueada);
    auto* bajoFranja = new QWidget(&ventana);
    bajoFranja->setGeometry(500, 0, 100, 80);
    SinArrastreDeVentana(bajoFranja, true);
    auto* cabecera = new QWidget(&ventana);
    cabecera->setGeometry(0, 100, 800, 300);
    MarcoIntegrado(cabecera);
    auto* dentro = new QPushButton(QStringLiteral("x"), cabecera);
    dentro->setGeometry(700, 0, 40, 40);
    dentro->setCursor(Qt::PointingHandCursor);

    struct Caso {
        const char* nombre;
        QPoint punto;
        double banda;
        ArrastreEnPunto esperado;
    } casos[] = {
        {"campo de texto", {20, 20}, 86, ArrastreEnPunto::no},
        {"botón con mano", {310, 20}, 86, ArrastreEnPunto::tocable},
        {"fondo", {250, 20}, 86, ArrastreEnPunto::fondo},
        {"fondo bajo la banda", {250, 90}, 86, ArrastreEnPunto::no},
        {"área sin arrastre", {410, 10}, 86, ArrastreEnPunto::no},
        {"sin arrastre bajo la franja, arriba", {510, 10}, 86, ArrastreEnPunto::fondo},
        {"sin arrastre bajo la franja, abajo", {510, 40}, 86, ArrastreEnPunto::no},
        // In the integrated header the band is 60 whatever the frame's: 110 px is out of it.
        {"cabecera integrada, a 110", {100, 110}, 200, ArrastreEnPunto::no},
    };
    for (const auto& c : casos)
        EXPECT_EQ(arrastreEnPunto(caminoBajoElPunto(&ventana, c.punto), c.punto.y(), c.banda, 30), c.esperado)
            << c.nombre;
    // Inside the integrated header the band is 60: its button at y 110 is out of it.
    EXPECT_EQ(arrastreEnPunto(caminoBajoElPunto(&ventana, {710, 110}), 110, 200, 30), ArrastreEnPunto::no);
    // 50 px from the top the same button lies within the header's 60 band: it drags after
    // a larger move.
    EXPECT_EQ(arrastreEnPunto(caminoBajoElPunto(&ventana, {710, 110}), 50, 200, 30), ArrastreEnPunto::tocable);
}

}  // namespace
}  // namespace tolvan

// The caption buttons: their keys and labels, the maximise/restore swap, the actions they
// call, and the close button's red only while the pointer is on it.

#include "features/escritorio/botones_de_ventana.h"
#include "acciones_falsas.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace tolvan {
namespace {

// Drives the three caption buttons with hand-made events and checks what they call on
// AccionesFalsas, which records each action by name. This helper sends a press and a release at
// the widget's centre directly to it, so no window has to be on screen. The other tests build
// their own events where the pointer's path matters: entering and leaving for the close button's
// colour, and a release outside the button.
void clic(QWidget* w) {
    const QPointF centro(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent apretar(QEvent::MouseButtonPress, centro, w->mapToGlobal(centro), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &apretar);
    QMouseEvent soltar(QEvent::MouseButtonRelease, centro, w->mapToGlobal(centro), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
    QApplication::sendEvent(w, &soltar);
}

TEST(BotonesDeVentana, ClavesEtiquetasYAcciones) {
    AccionesFalsas acciones;
    BotonesDeVentana botones(acciones);
    EXPECT_EQ(botones.objectName(), QStringLiteral("botones-de-ventana"));
    // Three buttons of 40 by 30 side by side make 120 by 30.
    EXPECT_EQ(botones.size(), QSize(120, 30));
    struct Caso {
        const char* clave;
        const char* etiqueta;
        const char* accion;
    } casos[] = {{"ventana-minimizar", "Minimizar", "minimizar"},
                 {"ventana-maximizar", "Maximizar", "alternar"},
                 {"ventana-cerrar", "Cerrar", "cerrar"}};
    for (const auto& c : casos) {
        auto* b = botones.findChild<_BotonDeVentana*>(QString::fromLatin1(c.clave));
        ASSERT_NE(b, nullptr) << c.clave;
        EXPECT_EQ(b->accessibleName(), QString::fromLatin1(c.etiqueta));
        EXPECT_EQ(b->size(), QSize(40, 30));
        // Emptied before each click, so the comparison also proves that one click calls exactly
        // one action.
        acciones.hechas.clear();
        clic(b);
        EXPECT_EQ(acciones.hechas, QStringList{QString::fromLatin1(c.accion)}) << c.clave;
    }
    // The first argument switches the middle button between maximise and restore. It is the same
    // widget under the same key, so the pointer found here remains good for the second call.
    botones.setEstado(true, true);
    auto* maximizar = botones.findChild<_BotonDeVentana*>(QStringLiteral("ventana-maximizar"));
    EXPECT_EQ(maximizar->tipo(), _TipoDeBoton::restaurar);
    EXPECT_EQ(maximizar->accessibleName(), QStringLiteral("Restaurar"));
    botones.setEstado(false, true);
    EXPECT_EQ(maximizar->accessibleName(), QStringLiteral("Maximizar"));
}

TEST(BotonesDeVentana, ElRojoDeCerrarSoloConElPunteroEncima) {
    AccionesFalsas acciones;
    BotonesDeVentana botones(acciones);
    auto* cerrar = botones.findChild<_BotonDeVentana*>(QStringLiteral("ventana-cerrar"));
    // Each call draws the button afresh, so it sees the colour left by the latest event. The point
    // near the corner shows the background.
    const auto esquina = [&] { return cerrar->grab().toImage().pixelColor(2, 2); };
    EXPECT_NE(esquina(), QColor::fromRgba(0xFFC42B1C));
    // Sent by hand, as no real pointer moves during the test; the matching Leave below must bring
    // the old colour back.
    QEnterEvent entra(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(cerrar, &entra);
    EXPECT_EQ(esquina(), QColor::fromRgba(0xFFC42B1C));
    QEvent sale(QEvent::Leave);
    QApplication::sendEvent(cerrar, &sale);
    EXPECT_NE(esquina(), QColor::fromRgba(0xFFC42B1C));
}

TEST(BotonesDeVentana, SoltarFueraDelBotonNoHaceNada) {
    AccionesFalsas acciones;
    BotonesDeVentana botones(acciones);
    auto* cerrar = botones.findChild<_BotonDeVentana*>(QStringLiteral("ventana-cerrar"));
    // Positions are relative to the button, which is 40 wide: x = 60 is 20 px past its right edge.
    // The release still goes to the button, as Qt does for the widget that got the press.
    const QPointF dentro(10, 10), fuera(60, 10);
    QMouseEvent apretar(QEvent::MouseButtonPress, dentro, dentro, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(cerrar, &apretar);
    QMouseEvent soltar(QEvent::MouseButtonRelease, fuera, fuera, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(cerrar, &soltar);
    EXPECT_TRUE(acciones.hechas.isEmpty());
}

}  // namespace
}  // namespace tolvan

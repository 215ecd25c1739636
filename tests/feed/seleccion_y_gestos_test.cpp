// The rules of selection mode and of a row's gestures, as pure functions: where the islands
// stand beside a selected message, which quick reactions they offer and how they appear;
// the swipe that answers a message; the hover buttons' places; the clipboard text of copied
// messages and the bar's spoken count; the to-bottom counter when an older page comes in.

#include "features/workspace/presentation/widgets/feed/barra_de_seleccion.h"
#include "features/workspace/presentation/widgets/feed/extras_del_feed.h"
#include "features/workspace/presentation/widgets/feed/gestos_de_fila.h"
#include "features/workspace/presentation/widgets/feed/islas_del_mensaje.h"

#include <QApplication>
#include <QFont>
#include <gtest/gtest.h>

namespace tolvan {
namespace {

// The islands keep 4 px from the row and 12 px from its side. For my row at y 300, x is 400 - 12 -
// 200 = 188 and y is 300 - 4 - 52 = 244. A row at y 50 leaves -6 above, so they go below, at 50 +
// 60 + 4 = 114. A row 150 wide would give x = -62, which is held at 0.
TEST(UbicarIslas, ArribaAbajoSobreLaFilaOFuera) {
    const QRectF visor(0, 0, 400, 600);
    const QSizeF islas(200, 52);
    struct Caso {
        const char* nombre;
        bool derecha;
        QRectF fila;
        bool ubicada;
        QPointF lugar;
        // False both below the row and over its visible part; only a place above the row sets it.
        bool arriba;
    } casos[] = {
        {"mío con sitio arriba: 12 px del borde derecho", true, {0, 300, 400, 60}, true, {188, 244}, true},
        {"ajeno: 12 px del borde izquierdo", false, {0, 300, 400, 60}, true, {12, 244}, true},
        {"justo 4 + 52 px arriba", false, {0, 56, 400, 60}, true, {12, 0}, true},
        {"sin sitio arriba: debajo", false, {0, 50, 400, 60}, true, {12, 114}, false},
        {"ni arriba ni abajo: sobre la parte visible", false, {0, 20, 400, 560}, true, {12, 24}, false},
        {"fila cortada arriba: sobre su parte visible", false, {0, -500, 400, 1080}, true, {12, 4}, false},
        {"fila fuera de la lista", false, {0, 620, 400, 60}, false, {}, false},
        {"islas más anchas que la lista: pegadas a su izquierda", true, {0, 300, 150, 60}, true, {0, 244}, true},
    };
    for (const Caso& c : casos) {
        const auto r = FilaSeleccionable::ubicarIslas(c.derecha, c.fila, islas, visor);
        // An assert, since the lines below dereference r; a row outside the list gives no value,
        // and its place and side are then not compared.
        ASSERT_EQ(r.has_value(), c.ubicada) << c.nombre;
        if (!r) continue;
        EXPECT_EQ(r->first, c.lugar) << c.nombre;
        EXPECT_EQ(r->second, c.arriba) << c.nombre;
    }
}

// No reaction, or one already among the quick ones, leaves the list as it is; another emoji takes
// the third place, so the row stays three long.
TEST(ReaccionesRapidas, QueOfreceYComoSeLeen) {
    const QString fiesta = QStringLiteral("🎉"), corazon = QStringLiteral("❤️");
    EXPECT_EQ(FilaDeReaccionesRapidas::paraMostrar(std::nullopt), FilaDeReaccionesRapidas::rapidas());
    EXPECT_EQ(FilaDeReaccionesRapidas::paraMostrar(QString()), FilaDeReaccionesRapidas::rapidas());
    EXPECT_EQ(FilaDeReaccionesRapidas::paraMostrar(corazon), FilaDeReaccionesRapidas::rapidas());
    EXPECT_EQ(FilaDeReaccionesRapidas::paraMostrar(fiesta), (QStringList{QStringLiteral("👍"), corazon, fiesta}));
    EXPECT_EQ(FilaDeReaccionesRapidas::etiquetaDe(fiesta, true), QStringLiteral("Quitar tu reacción 🎉"));
    EXPECT_EQ(FilaDeReaccionesRapidas::etiquetaDe(fiesta, false), QStringLiteral("Reaccionar con 🎉"));
}

TEST(Aparece, IntervalosDeLaAnimacion) {
    // The task island runs over 0..0.75 of the row's animation, the reactions over 0.25..1.
    EXPECT_EQ(Aparece::en(0, 0, 0.75, true).opacidad, 0);
    EXPECT_EQ(Aparece::en(0.25, 0.25, 1, true).opacidad, 0);
    EXPECT_DOUBLE_EQ(Aparece::en(0.75, 0, 0.75, true).opacidad, 1);
    // The reactions are at (0.75 - 0.25) / 0.75, two thirds of their interval, when the task
    // island has finished. Only the bound is checked, which leaves the easing curve free.
    EXPECT_LT(Aparece::en(0.75, 0.25, 1, true).opacidad, 1);
    const Aparece inicio = Aparece::en(0, 0, 1, true);
    EXPECT_DOUBLE_EQ(inicio.desplazamientoY, 6) << "arriba: empieza 6 px más cerca de la burbuja";
    // The sign flips below the row: y grows downwards, so -6 also starts the islands nearer the
    // bubble.
    EXPECT_DOUBLE_EQ(Aparece::en(0, 0, 1, false).desplazamientoY, -6);
    EXPECT_DOUBLE_EQ(inicio.escala, 0.92);
    const Aparece fin = Aparece::en(1, 0, 1, false);
    EXPECT_DOUBLE_EQ(fin.desplazamientoY, 0);
    EXPECT_DOUBLE_EQ(fin.escala, 1);
}

TEST(IslaDeTarea, RotuloYAncho) {
    EXPECT_EQ(IslaDeTarea::rotulo(true), QStringLiteral("Abrir tarea"));
    EXPECT_EQ(IslaDeTarea::etiquetaAccesible(false), QStringLiteral("Crear una tarea con este mensaje"));
    // The method is handed a default font below, so the widths agree only if it measures in 14 px
    // bold by itself. The text's width is rounded up before the fixed 58 px are added.
    QFont f;
    f.setPixelSize(14);
    f.setBold(true);
    const double texto = std::ceil(QFontMetricsF(f).horizontalAdvance(QStringLiteral("Crear tarea")));
    EXPECT_EQ(IslaDeTarea::anchoConRotulo(QFont(), false), texto + 58);
}

TEST(IslasDelMensaje, LaTareaPierdeSuRotuloCuandoNoEntra) {
    IslasDelMensaje islas(nullptr);
    OpcionesDeIslas o;
    o.id = QStringLiteral("m1");
    o.reacciones = true;
    o.tarea = true;
    o.yaEsTarea = true;
    islas.setOpciones(o, 400);
    EXPECT_TRUE(islas.conRotulo());
    // The same widget is narrowed from 400 to 230 px: the label goes and the tooltip still carries
    // its words.
    islas.setOpciones(o, 230);
    EXPECT_FALSE(islas.conRotulo());
    EXPECT_EQ(islas.findChild<QAbstractButton*>(QStringLiteral("isla-tarea"))->toolTip(),
              QStringLiteral("Abrir tarea"));
    // Only the task island: the label shows whenever it fits in the whole width.
    o.reacciones = false;
    // Still 230 px, the width that dropped the label above: the room the reactions took is what
    // made the difference.
    islas.setOpciones(o, 230);
    EXPECT_TRUE(islas.conRotulo());
    // My reaction 🎉: offered third, checked, read for removal.
    o.reacciones = true;
    o.miReaccion = QStringLiteral("🎉");
    islas.setOpciones(o, 400);
    // The object name carries the emoji, so finding the button already shows that this reaction is
    // offered.
    auto* mia = islas.findChild<QAbstractButton*>(QStringLiteral("reaccion-rapida-🎉"));
    ASSERT_NE(mia, nullptr);
    EXPECT_TRUE(mia->isChecked());
    EXPECT_EQ(mia->accessibleName(), QStringLiteral("Quitar tu reacción 🎉"));
}

// The offset adds up the steps, stays within 0..72, and is judged where it stands on release: 70
// then -30 ends at 40 and does not answer, though it had passed the threshold. A first step that
// is mostly vertical settles the gesture, so the 80 px to the right after it move nothing.
TEST(DeslizarParaResponder, SoloPasandoElUmbral) {
    struct Caso {
        const char* nombre;
        std::vector<QPointF> pasos;  // movements after the press
        double maximo;               // the largest offset seen
        bool responde;
    } casos[] = {
        {"60 px a la derecha", {{20, 1}, {20, 0}, {20, 0}}, 60, true},
        {"50 px vuelve sin responder", {{25, 0}, {25, 0}}, 50, false},
        {"200 px: la fila se mueve solo 72", {{100, 0}, {100, 0}}, 72, true},
        {"hacia la izquierda no se mueve", {{-40, 0}, {-20, 0}}, 0, false},
        {"un arrastre vertical no es un deslizamiento", {{2, 30}, {80, 0}}, 0, false},
        {"ida y vuelta por debajo del umbral", {{70, 0}, {-30, 0}}, 70, false},
    };
    for (const Caso& c : casos) {
        DeslizarParaResponder d;
        d.empezar(QStringLiteral("m1"));
        double maximo = 0;
        for (const QPointF& paso : c.pasos) {
            d.mover(paso.x(), paso.y());
            // Taken after each step, because the peak can be higher than the final offset and
            // release clears it.
            maximo = std::max(maximo, d.desplazamiento());
        }
        EXPECT_DOUBLE_EQ(maximo, c.maximo) << c.nombre;
        // Release gives the answer and resets the offset in one call, so the peak is compared from
        // the copy kept above.
        EXPECT_EQ(d.soltar(), c.responde) << c.nombre;
        EXPECT_EQ(d.desplazamiento(), 0) << c.nombre << ": vuelve a 0";
    }
    DeslizarParaResponder d;
    d.empezar(QStringLiteral("m1"));
    d.mover(26, 0);
    EXPECT_TRUE(d.conDistintivo());
    // The badge fades in with the offset: half at 26 px, and held at 1 by 26 + 40 = 66.
    EXPECT_DOUBLE_EQ(d.opacidadDelDistintivo(), 0.5);
    d.mover(40, 0);
    EXPECT_DOUBLE_EQ(d.opacidadDelDistintivo(), 1);
}

// The react button is centred on the bubble's height, 50 + (80 - 28) / 2 = 76, and touches its
// outer side: x is 100 - 28 = 72 for mine and 300, the right edge, for another's. The options
// button lies inside, at 300 - 4 - 28 = 268.
TEST(AccionesConMouse, JuntoALaBurbujaYSobreElla) {
    const QRectF burbuja(100, 50, 200, 80);
    const auto mia = AccionesConMouse::de(burbuja, true);
    EXPECT_EQ(mia.reaccionar, QRectF(72, 76, 28, 28)) << "a la izquierda de mi burbuja";
    EXPECT_EQ(mia.opciones, QRectF(268, 56, 28, 28)) << "6 px desde arriba, 4 px del borde derecho";
    EXPECT_EQ(AccionesConMouse::de(burbuja, false).reaccionar, QRectF(300, 76, 28, 28));
}

// A single message is copied without time or author; from two on, each gets a line with both. A
// blank part is left out along with its brackets or colon, and the author's name is trimmed.
TEST(TextoParaCopiar, UnoOVariosMensajes) {
    struct Caso {
        const char* nombre;
        std::vector<MensajeParaCopiar> mensajes;
        QString esperado;
    } casos[] = {
        {"uno: su texto solo", {{"10:41", "Soporte", "Listo"}}, QStringLiteral("Listo")},
        {"dos, el segundo sin hora",
         {{"10:41", "Soporte", "Listo"}, {"", "Soporte", "Va"}},
         QStringLiteral("[10:41] Soporte: Listo\nSoporte: Va")},
        {"sin hora ni autor", {{" ", "", "a"}, {"9:00", " Ana ", "b"}}, QStringLiteral("a\n[9:00] Ana: b")},
    };
    for (const Caso& c : casos) EXPECT_EQ(textoParaCopiar(c.mensajes), c.esperado) << c.nombre;
    EXPECT_EQ(BarraDeSeleccion::etiquetaDe(1), QStringLiteral("1 mensaje seleccionado"));
    EXPECT_EQ(BarraDeSeleccion::etiquetaDe(3), QStringLiteral("3 mensajes seleccionados"));
}

TEST(BarraDeSeleccion, MuestraSoloLasAccionesOfrecidas) {
    BarraDeSeleccion barra;
    BarraDeSeleccion::Configuracion c;
    c.cantidad = 3;
    c.destacar = true;
    c.todosDestacados = true;
    barra.setConfiguracion(c);
    auto visible = [&barra](const char* clave) {
        auto* w = barra.findChild<QWidget*>(QString::fromLatin1(clave));
        // The bar is never shown here, so isVisible() would be false for all its children;
        // isHidden() tells only whether a widget was hidden explicitly. A button that does not
        // exist counts as not offered.
        return w && !w->isHidden();
    };
    EXPECT_TRUE(visible("seleccion-salir"));
    EXPECT_TRUE(visible("seleccion-eliminar"));
    EXPECT_TRUE(visible("seleccion-destacar"));
    EXPECT_FALSE(visible("seleccion-responder"));
    EXPECT_FALSE(visible("seleccion-copiar"));
    EXPECT_FALSE(visible("seleccion-mas"));
    EXPECT_TRUE(visible("seleccion-hueco-de-ventana")) << "forma de escritorio";
    EXPECT_EQ(barra.findChild<QWidget*>(QStringLiteral("seleccion-destacar"))->toolTip(),
              QStringLiteral("Quitar destacado"));
    EXPECT_EQ(barra.findChild<QWidget*>(QStringLiteral("seleccion-cantidad"))->accessibleName(),
              QStringLiteral("3 mensajes seleccionados"));
    EXPECT_EQ(barra.height(), 60);
    // The same bar is configured again, so the change to the phone form has to undo the desktop
    // height and hide the window gap.
    c.enTelefono = true;
    barra.setConfiguracion(c);
    EXPECT_EQ(barra.height(), 56);
    EXPECT_FALSE(visible("seleccion-hueco-de-ventana"));
}

TEST(BotonAlFondo, UnaPaginaAnteriorNoSeCuentaComoNueva) {
    EstadoDelBotonAlFondo e;
    e.alCambiarEntradas(100, 0);
    e.alDesplazar(900);
    ASSERT_TRUE(e.visible());
    // The older page is announced before the new total arrives: growth from 100 to 150 is then
    // covered by those 50 and counts nothing, while the next entry, 151, counts as one.
    e.alAnteponer(50);
    e.alCambiarEntradas(150, 0);
    EXPECT_EQ(e.contador(), 0);
    e.alCambiarEntradas(151, 0);
    EXPECT_EQ(e.contador(), 1);
}

}  // namespace
}  // namespace tolvan

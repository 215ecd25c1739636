// The small shared views of the main screen: the empty state and the unread badge.

#include "core/ui/iconos/icono.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/vistas/empty_state.h"
#include "core/ui/vistas/flor_destacado.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace tolvan {
namespace {

// Builds small widgets directly, without showing them, and checks them through their Qt children.
// The empty state is made from a plain data struct, and the tests count or search its buttons,
// labels and icon widgets to see what that data produced. The unread badge is tested only through
// its static text function, so no badge is created. No state passes from one test to another.
TEST(EmptyState, MuestraSoloLasAccionesCompletas) {
    int elegidas = 0;
    auto contar = [&] { ++elegidas; };
    struct Caso {
        const char* nombre;
        EmptyState::Accion primaria;
        bool compacto;
        int botones;
        const char* icono;  // the icon the button draws before its label
    };
    // A button needs both a label and a callback: lacking either gives 0 buttons. A missing icon
    // name and an unknown one both fall back to "add".
    const Caso casos[] = {
        {"con etiqueta y acción", {QStringLiteral("Nuevo chat"), contar}, false, 1, "add"},
        {"con su icono", {QStringLiteral("Abrir"), contar, QStringLiteral("view_kanban")}, false, 1, "view_kanban"},
        {"icono desconocido", {QStringLiteral("Abrir"), contar, QStringLiteral("no-existe")}, false, 1, "add"},
        {"sin acción", {QStringLiteral("Nuevo chat"), nullptr}, false, 0, ""},
        {"sin etiqueta", {QString(), contar}, false, 0, ""},
        {"compacta", {QStringLiteral("Volver"), contar, QStringLiteral("arrow_back")}, true, 1, "arrow_back"},
    };
    for (const auto& c : casos) {
        EmptyState vista({QStringLiteral("Título"),
                          QStringLiteral("Mensaje"),
                          QStringLiteral("chat_bubble_outline"),
                          c.primaria,
                          {},
                          c.compacto,
                          {}});
        const auto botones = vista.findChildren<QPushButton*>();
        // Must stop the test on a mismatch, since front() on an empty list below would be
        // undefined.
        ASSERT_EQ(botones.size(), c.botones) << c.nombre;
        if (!c.botones) continue;
        EXPECT_EQ(botones.front()->text(), c.primaria.etiqueta) << c.nombre;
        const std::optional<NombreDeIcono> icono = nombreDeIcono(botones.front()->icon());
        ASSERT_TRUE(icono) << c.nombre;
        EXPECT_EQ(icono->nombre(), c.icono) << c.nombre;
        botones.front()->click();
    }
    // Four of the six cases have a button, and each is clicked once, so 4 shows that every click
    // reached its own callback exactly once.
    EXPECT_EQ(elegidas, 4);
}

TEST(EmptyState, LaFormaCompactaNoMuestraElIcono) {
    EmptyState compacta({QStringLiteral("Título"), {}, QStringLiteral("chat_bubble_outline"), {}, {}, true, {}});
    EmptyState completa({QStringLiteral("Título"), {}, QStringLiteral("chat_bubble_outline"), {}, {}, false, {}});
    // The icon is the one child that is neither a label nor a button nor the column.
    auto otros = [](const EmptyState& v) {
        int n = 0;
        for (QWidget* w : v.findChildren<QWidget*>()) {
            // The layout test leaves out the container that holds the column; without it the full
            // form would count more than its icon.
            if (!qobject_cast<QLabel*>(w) && !qobject_cast<QPushButton*>(w) && !w->layout()) ++n;
        }
        return n;
    };
    EXPECT_EQ(otros(compacta), 0);
    EXPECT_EQ(otros(completa), 1);

    // An icon view takes the icon's size and the accent colour, and only in the full form.
    EmptyState::Datos conFlor{QStringLiteral("Sin destacados"), {}, {}, {}, {}, false, {}};
    // Declared before the view because the callback holds a reference to it.
    std::vector<std::pair<int, QColor>> pedidas;
    conFlor.vistaDeIcono = [&](QWidget* padre, int tamano, const QColor& color) {
        pedidas.emplace_back(tamano, color);
        return new FlorDestacado(padre, tamano, color, true);
    };
    EmptyState conVista(conFlor);
    ASSERT_EQ(pedidas.size(), 1u);
    EXPECT_EQ(pedidas.front().first, 34);
    // The expected accent is looked up from the view itself, so the check holds under whichever
    // theme is active.
    EXPECT_EQ(pedidas.front().second, TolvanColorsX::colors(&conVista).acento);
    ASSERT_NE(conVista.findChild<FlorDestacado*>(), nullptr);
    conFlor.compacto = true;
    EmptyState compactaConVista(conFlor);
    EXPECT_EQ(compactaConVista.findChild<FlorDestacado*>(), nullptr);
}

TEST(EmptyState, CambiarLosDatosNoDejaRestosDeLosAnteriores) {
    EmptyState vista(
        {QStringLiteral("Primero"), QStringLiteral("uno"), QStringLiteral("chat_bubble_outline"), {}, {}, false, {}});
    vista.setDatos(
        {QStringLiteral("Segundo"), QStringLiteral("dos"), QStringLiteral("chat_bubble_outline"), {}, {}, false, {}});
    QStringList textos;
    // Read with no event loop turn after setDatos, so old labels merely queued with deleteLater
    // would still be found here and fail the comparison.
    for (QLabel* l : vista.findChildren<QLabel*>()) textos << l->text();
    EXPECT_EQ(textos, (QStringList{QStringLiteral("Segundo"), QStringLiteral("dos")}));
}

TEST(InsigniaDeNoLeidos, TextoDelContador) {
    // Covers both sides of each limit: 0 gives no text and 1 gives "1"; 99 is still exact and 100
    // becomes "99+".
    const std::pair<int, const char*> casos[] = {{-1, ""}, {0, ""}, {1, "1"}, {99, "99"}, {100, "99+"}, {5000, "99+"}};
    for (const auto& [n, texto] : casos) EXPECT_EQ(InsigniaDeNoLeidos::textoDe(n), QString::fromUtf8(texto)) << n;
}

}  // namespace
}  // namespace tolvan

// The footer of a task message shows where the task sits: its state's icon and name in the
// state's colour (or "Eliminada" in the danger colour) and its column; a task message whose
// place is unknown keeps its "Tarea" label.

#include "features/workspace/presentation/widgets/feed/pintor_de_fila.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>

namespace tolvan::test {
namespace {

Json mensajeDeTarea(std::optional<Json> lugar) {
    Json m = {{"id", "m"},     {"text", "Revisar el contrato"}, {"sender", "Ana"},
              {"isMe", false}, {"isMilestone", true},           {"createdAtMs", 1'700'000'000'000}};
    if (lugar) m["milestoneEstado"] = *lugar;
    return m;
}

// How many pixels of the bubble's lowest 22 px are within a few steps of `color`.
int pixelesDelColorEnElPie(const Json& mapa, const QColor& color, const TolvanColors& colores) {
    const std::vector<MensajeDelFeed> ms{{std::make_shared<const Message>(Message::fromMap(mapa)), false}};
    const auto plan = ReglasDelFeed::planear(ms, std::nullopt, std::nullopt, QTimeZone::utc());
    ContextoDeFila ctx;
    ctx.colores = colores;
    ctx.base.setPixelSize(14);
    const auto d = PintorDeFila::disponer(ms, 0, plan[0], 800, ctx);
    QImage lienzo(800, static_cast<int>(d->alto) + 1, QImage::Format_ARGB32);
    lienzo.fill(colores.superficie);
    QPainter p(&lienzo);
    for (const auto& paso : d->pasos) paso(p);
    p.end();
    int n = 0;
    const QRect pie = d->burbuja.toRect().adjusted(3, 0, -3, -3);
    for (int y = pie.bottom() - 22; y <= pie.bottom(); ++y)
        for (int x = pie.left(); x <= pie.right(); ++x) {
            const QColor v = lienzo.pixelColor(x, y);
            if (std::abs(v.red() - color.red()) + std::abs(v.green() - color.green()) +
                    std::abs(v.blue() - color.blue()) <=
                24)
                ++n;
        }
    return n;
}

TEST(LugarEnElPie, TheStateInItsColourOrTheTaskLabel) {
    const Json realizada = {{"workflowState", "completed"}, {"columna", {{"id", "c1"}, {"nombre", "Archivo"}}}};
    const Json activa = {{"workflowState", "active"}, {"columna", {{"id", "base:active"}, {"base", true}}}};
    const Json eliminada = {{"workflowState", "active"},
                            {"cerrada", true},
                            {"resolucion", "deleted"},
                            {"columna", {{"id", "c1"}, {"nombre", "Archivo"}}}};
    // The task bubble's border and its "Tarea" label are in the accent colour: the states
    // looked for are those of other colours.
    for (const TolvanColors* tema : {&TolvanColors::light(), &TolvanColors::dark()}) {
        const TolvanColors& c = *tema;
        const QColor verde = c.legible(c.exito, c.burbuja, 4.5);
        const QColor azul = c.legible(c.azul, c.burbuja, 4.5);
        const struct {
            const char* que;
            std::optional<Json> lugar;
            QColor presente;
            QColor ausente;
        } casos[] = {
            {"completed", realizada, verde, azul},
            {"active", activa, azul, verde},
            {"deleted", eliminada, c.peligro, azul},
        };
        for (const auto& caso : casos) {
            const Json m = mensajeDeTarea(caso.lugar);
            EXPECT_GT(pixelesDelColorEnElPie(m, caso.presente, c), 4) << caso.que;
            EXPECT_EQ(pixelesDelColorEnElPie(m, caso.ausente, c), 0) << caso.que;
        }
        // Without a place the footer paints no state's colour.
        const Json sinLugar = mensajeDeTarea(std::nullopt);
        EXPECT_EQ(pixelesDelColorEnElPie(sinLugar, verde, c), 0);
        EXPECT_EQ(pixelesDelColorEnElPie(sinLugar, azul, c), 0);
    }
}

}  // namespace
}  // namespace tolvan::test

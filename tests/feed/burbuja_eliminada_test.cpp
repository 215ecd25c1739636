// A deleted message's shell shows its sentence and its time, nothing of what the message was:
// no "editado", no star, no tick.

#include "features/workspace/domain/models/message.h"
#include "features/workspace/presentation/widgets/feed/pintor_de_fila.h"

#include <QImage>
#include <QPainter>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <vector>

namespace tolvan::test {
namespace {

// The row of one own message at 800 px in the light theme, painted.
QImage pintar(Json m) {
    m["id"] = "m";
    m["sender"] = "Yo";
    m["isMe"] = true;
    m["createdAtMs"] = 1'700'000'000'000;
    const std::vector<MensajeDelFeed> ms{{std::make_shared<const Message>(Message::fromMap(m)), false}};
    const auto plan = ReglasDelFeed::planear(ms, std::nullopt, std::nullopt, QTimeZone::utc());
    ContextoDeFila ctx;
    ctx.colores = TolvanColors::light();
    ctx.base.setPixelSize(14);
    const auto d = PintorDeFila::disponer(ms, 0, plan[0], 800, ctx);
    QImage imagen(800, static_cast<int>(std::ceil(d->alto)), QImage::Format_ARGB32_Premultiplied);
    imagen.fill(Qt::white);
    QPainter p(&imagen);
    for (const auto& paso : d->pasos) paso(p);
    return imagen;
}

TEST(BurbujaEliminada, SoloLaFraseYLaHora) {
    const QImage sola = pintar({{"text", ""}, {"deleted", true}, {"status", "read"}});
    const Json marcas[] = {{{"edited", true}}, {{"starred", true}}, {{"edited", true}, {"starred", true}}};
    for (const Json& extra : marcas) {
        Json m = {{"text", ""}, {"deleted", true}, {"status", "read"}};
        m.update(extra);
        EXPECT_EQ(pintar(m), sola) << extra.dump();
    }
    // A message that stands shows its marks: the comparison can tell them.
    EXPECT_NE(pintar({{"text", "hola"}, {"edited", true}}), pintar({{"text", "hola"}}));
    EXPECT_NE(pintar({{"text", "hola"}, {"starred", true}}), pintar({{"text", "hola"}}));
}

}  // namespace
}  // namespace tolvan::test

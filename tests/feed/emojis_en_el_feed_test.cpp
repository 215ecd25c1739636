// Emoji in the feed come out in colour, as a user sees them: the row of a message is laid out
// and painted, and the coloured pixels inside its bubble are counted.

#include "features/workspace/domain/models/message.h"
#include "features/workspace/presentation/widgets/feed/cache_de_formato.h"
#include "features/workspace/presentation/widgets/feed/pintor_de_fila.h"
#include "support/pixeles_en_color.h"

#include <QImage>
#include <QPainter>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <vector>

namespace tolvan::test {
namespace {

struct FilaPintada {
    QImage imagen;
    QRect burbuja;
};

// The row of one message of someone else with `texto`, or quoting a message with it, in
// the light theme at 800 px.
FilaPintada pintarFila(const QString& texto, bool comoCita = false, CacheDeFormato* cache = nullptr) {
    Json m = {{"id", "t"},
              {"text", comoCita ? "Sí" : texto.toStdString()},
              {"sender", "Ana"},
              {"senderId", "u-ana"},
              {"createdAtMs", 1'700'000'000'000}};
    if (comoCita) m["replyTo"] = {{"id", "r"}, {"sender", "Beto"}, {"text", texto.toStdString()}, {"type", "user"}};
    const std::vector<MensajeDelFeed> ms{{std::make_shared<const Message>(Message::fromMap(m)), false}};
    const auto plan = ReglasDelFeed::planear(ms, std::nullopt, std::nullopt, QTimeZone::utc());
    ContextoDeFila ctx;
    ctx.colores = TolvanColors::light();
    ctx.base.setPixelSize(14);
    ctx.formato = cache;
    const auto d = PintorDeFila::disponer(ms, 0, plan[0], 800, ctx);
    FilaPintada r{QImage(800, static_cast<int>(std::ceil(d->alto)), QImage::Format_ARGB32_Premultiplied),
                  d->burbuja.toAlignedRect()};
    r.imagen.fill(Qt::white);
    QPainter p(&r.imagen);
    for (const auto& paso : d->pasos) paso(p);
    return r;
}

int colorEnLaBurbuja(const FilaPintada& f) { return pixelesEnColor(f.imagen, f.burbuja); }

TEST(EmojisEnElFeed, LasCarasDeUnMensajeSalenEnColor) {
    // The light theme's bubble of others is neutral: only the emoji can bring colour.
    struct Caso {
        const char* texto;
        bool enColor;
    };
    const std::vector<Caso> casos = {
        {"Hola 😀", true},
        {"😂 al principio", true},
        {"Gracias ❤️", true},
        {"**Negrita con cara 😀** y _cursiva ☺️_", true},
        {"`código 😍`", true},
        {"Sin emoji: 0123 # * © ™ ↔", false},
        {"Sin selector quedan de texto: ☺ ❤", false},
        {"**Negrita** _cursiva_ `código`", false},
    };
    for (const Caso& c : casos) {
        const int color = colorEnLaBurbuja(pintarFila(QString::fromUtf8(c.texto)));
        if (c.enColor)
            EXPECT_GT(color, 60) << c.texto;
        else
            EXPECT_EQ(color, 0) << c.texto;
    }
}

TEST(EmojisEnElFeed, LaCitaDeUnaRespuestaTambien) {
    // The quote's bar and sender are in the accent colour: the face adds to them.
    const int sinCara = colorEnLaBurbuja(pintarFila(QStringLiteral("¿Vamos? :)"), true));
    EXPECT_GT(colorEnLaBurbuja(pintarFila(QStringLiteral("¿Vamos? 😀"), true)), sinCara + 60);
}

TEST(EmojisEnElFeed, ConLaCacheDelFeedElColorNoCambiaYSeFormateaUnaVez) {
    CacheDeFormato cache;
    const QString texto = QStringLiteral("Listo 😀😂 mañana ☺️");
    const int primera = colorEnLaBurbuja(pintarFila(texto, false, &cache));
    EXPECT_GT(primera, 60);
    EXPECT_EQ(colorEnLaBurbuja(pintarFila(texto, false, &cache)), primera);
    EXPECT_EQ(cache.formateados(), 1);
}

}  // namespace
}  // namespace tolvan::test

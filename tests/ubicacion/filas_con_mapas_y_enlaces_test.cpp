// Location cards and link previews in the feed's rows: the card's size and tap zones inside
// its bubble, the preview's loading card, card and nothing, and the feed asking once per
// address and laying its rows out again when the answer comes.

#include "core/media/vistas_previas.h"
#include "features/workspace/presentation/viewmodels/modelo_del_feed.h"
#include "features/workspace/presentation/widgets/feed/chat_feed.h"
#include "features/workspace/presentation/widgets/feed/chat_message_bubble.h"
#include "features/workspace/presentation/widgets/feed/pintor_de_fila.h"
#include "features/workspace/presentation/widgets/feed/vista_previa_de_enlace.h"
#include "features/workspace/presentation/widgets/ubicacion/acciones_de_mapas_y_enlaces.h"
#include "features/workspace/presentation/widgets/ubicacion/burbuja_de_ubicacion.h"

#include "controller_fixture.h"

#include <QFontMetricsF>
#include <QImage>
#include <QSignalSpy>
#include <QTimer>
#include <qcoro/qcorotimer.h>

#include <map>

namespace tolvan::test {
namespace {

// Lays out one message as a row of its own: a list of one is planned and its only entry is handed
// to PintorDeFila. Planning in UTC keeps the machine's time zone out of the result, and the light
// colours and the 14 px font have to match those a test uses for its expected sizes.
std::shared_ptr<const DisposicionDeFila> fila(const Json& m, double ancho = 800) {
    const std::vector<MensajeDelFeed> ms{{std::make_shared<const Message>(Message::fromMap(m)), false}};
    const auto plan = ReglasDelFeed::planear(ms, std::nullopt, std::nullopt, QTimeZone::utc());
    ContextoDeFila ctx;
    ctx.colores = TolvanColors::light();
    ctx.base.setPixelSize(14);
    return PintorDeFila::disponer(ms, 0, plan[0], ancho, ctx);
}

// Gives the first zone with that action, or null. The pointer leads into d.zonas, so it lasts only
// as long as the layout; on a temporary from fila() it is good until the end of that expression.
const ZonaDeToque* zona(const DisposicionDeFila& d, const char* accion) {
    for (const auto& z : d.zonas)
        if (z.accion == QLatin1String(accion)) return &z;
    return nullptr;
}

TEST(FilaDeUbicacion, TheCardTakesTheBubblesWidthUpTo280) {
    Json m = {{"id", "u1"},
              {"type", "location"},
              {"text", "Ubicación: Plaza"},
              {"createdAtMs", 1'700'000'000'000},
              {"location", {{"lat", -34.6}, {"lng", -58.4}, {"accuracy", 20}, {"address", "Plaza"}}}};
    QFont base;
    base.setPixelSize(14);
    for (const double ancho : {800.0, 300.0}) {
        const auto d = fila(m, ancho);
        const ZonaDeToque* tarjeta = zona(*d, kAccionAbrirUbicacion);
        ASSERT_NE(tarjeta, nullptr) << ancho;
        // Rows of 800 and 300 px leave 760 and 260 for the bubble's limit, and the card's width
        // follows from that limit and its own maximum.
        const double am = ChatMessageBubble::anchoMaximo(ancho - 40, 1280, false);
        const double esperado = ChatMessageBubble::anchoDeTarjeta(am, BurbujaDeUbicacion::kAnchoMaximo);
        EXPECT_EQ(tarjeta->rect.width(), esperado) << ancho;
        // The height depends on the font and the width, so this entry repeats the ones the row was
        // laid out with.
        const BurbujaDeUbicacion::Entrada e{*Ubicacion::fromMap(m["location"]), esperado, TolvanColors::light(), base};
        EXPECT_EQ(tarjeta->rect.height(), BurbujaDeUbicacion::tamano(e).height()) << ancho;
        EXPECT_GT(d->alto, tarjeta->rect.bottom()) << "the footer closes the bubble under the card";
        EXPECT_NE(zona(*d, kAccionVerLicenciaDelMapa), nullptr);
    }
    // The expected widths above come from the same constants as the code and would move with them;
    // the literal 280 holds the real figure.
    EXPECT_EQ(zona(*fila(m, 800), kAccionAbrirUbicacion)->rect.width(), 280);
}

// Replaces the function that fetches previews with one that counts the requests per address and
// chooses its answer from the address: "nada" gives no preview, "foto" adds a picture, any other
// gives a title alone, and fallar makes it throw. The previews are static state, so they are
// cleared before and after each test.
class VistasPreviasEnElFeed : public ControladorTest {
protected:
    void SetUp() override {
        VistasPrevias::olvidar();
        // A coroutine lambda reads its captures from the stored function object, not from its own
        // frame, so that object must stay in place until the running requests end. The address is
        // taken by value for the same reason: it has to outlive the caller's string.
        VistasPrevias::pedir() = [this](QString url) -> QCoro::Task<std::optional<Json>> {
            // Counted before the wait, so a request shows up while it is still pending.
            ++pedidos[url];
            QTimer espera;
            espera.setSingleShot(true);
            // The 5 ms pause keeps the answer from coming inside the call that asked, which is
            // what makes the loading state visible to a test.
            espera.start(5);
            co_await espera;
            // Read after the wait, so the value at the time of the answer decides, not the one at
            // the time of the request.
            if (fallar) throw std::runtime_error("sin conexión");
            if (url.contains("nada")) co_return std::nullopt;
            Json mapa = {{"url", url.toStdString()}, {"titulo", "Guía de despliegue"}};
            if (url.contains("foto"))
                mapa.update(Json{{"imagen", "https://ej.test/a.png"}, {"proporcion", proporcion}});
            co_return mapa;
        };
    }
    void TearDown() override {
        // The function holds this fixture's pointer and must not stay behind once the fixture is
        // gone.
        VistasPrevias::pedir() = nullptr;
        VistasPrevias::olvidar();
    }
    // Reading the state afterwards is itself a request when nothing is remembered for the address.
    // If the wait runs out, the state is still the loading one and the caller's check fails.
    VistaPreviaDeEnlace::Vista esperarRespuesta(const QString& url) {
        waitUntil([&] { return !AvisoDeVistasPrevias::instancia().pidiendo(url); }, 3000);
        return VistaPreviaDeEnlace::estadoDe(url);
    }
    std::map<QString, int> pedidos;
    bool fallar = false;
    double proporcion = 1.0;
};

TEST_F(VistasPreviasEnElFeed, LoadingThenCardOrNothingAndFailuresAskAgainLater) {
    const QString url = QStringLiteral("https://www.ej.test/guia");
    const auto primera = VistaPreviaDeEnlace::estadoDe(url);
    EXPECT_EQ(primera.estado, VistaPreviaDeEnlace::Estado::cargando);
    // A second reading joins the request under way; the count of 1 below confirms it.
    EXPECT_EQ(VistaPreviaDeEnlace::estadoDe(url).estado, VistaPreviaDeEnlace::Estado::cargando);
    const auto lista = esperarRespuesta(url);
    EXPECT_EQ(lista.estado, VistaPreviaDeEnlace::Estado::tarjeta);
    EXPECT_EQ(pedidos[url], 1);
    ASSERT_TRUE(lista.vista.has_value());
    // Without "dominio" the site line shows the link's own host, without "www.".
    EXPECT_EQ(VistaPreviaDeEnlace::dominioDe(url), QStringLiteral("ej.test"));
    EXPECT_EQ(VistaPreviaDeEnlace::formaDe(*lista.vista), VistaPreviaDeEnlace::Forma::sinImagen);

    const QString nada = QStringLiteral("https://nada.test/");
    VistaPreviaDeEnlace::estadoDe(nada);
    // Having no preview is an answer too and is remembered: this reads the state again and the
    // count stays at 1.
    EXPECT_EQ(esperarRespuesta(nada).estado, VistaPreviaDeEnlace::Estado::nada);
    EXPECT_EQ(pedidos[nada], 1);

    // A failure: the rows laid out while it is told show nothing and do not ask again; a row
    // laid out afterwards asks anew.
    fallar = true;
    const QString rota = QStringLiteral("https://rota.test/");
    VistaPreviaDeEnlace::estadoDe(rota);
    // Empty until the notice arrives, so the wait below can tell "not told yet" from any state.
    std::optional<VistaPreviaDeEnlace::Estado> alAvisar;
    auto conexion =
        QObject::connect(&AvisoDeVistasPrevias::instancia(), &AvisoDeVistasPrevias::respondida, [&](const QString& u) {
            // Asking from inside the notice does what a row laid out in response to it would do.
            if (u == rota) alAvisar = VistaPreviaDeEnlace::estadoDe(rota).estado;
        });
    ASSERT_TRUE(waitUntil([&] { return alAvisar.has_value(); }, 3000));
    // The same address fails once more below, and that notice would run the slot again.
    QObject::disconnect(conexion);
    EXPECT_EQ(*alAvisar, VistaPreviaDeEnlace::Estado::nada);
    EXPECT_EQ(pedidos[rota], 1);
    // Once the pending events have run the failure no longer holds, so the next reading makes
    // request number two.
    QCoreApplication::processEvents();
    EXPECT_EQ(VistaPreviaDeEnlace::estadoDe(rota).estado, VistaPreviaDeEnlace::Estado::cargando);
    // The second request has to end before TearDown() takes its function away.
    ASSERT_TRUE(waitUntil([&] { return !AvisoDeVistasPrevias::instancia().pidiendo(rota); }, 3000));
    EXPECT_EQ(pedidos[rota], 2);
}

TEST_F(VistasPreviasEnElFeed, AnAddressPastTheLast300IsAskedAgain) {
    const QString primera = QStringLiteral("https://ej.test/0");
    VistaPreviaDeEnlace::estadoDe(primera);
    ASSERT_EQ(esperarRespuesta(primera).estado, VistaPreviaDeEnlace::Estado::tarjeta);
    // With address 0 these make 301 answers, one more than are kept. Each one is waited for before
    // the next, so the order of arrival is certain and 0 is the oldest.
    for (int i = 1; i <= 300; ++i) runTask(VistasPrevias::de(QStringLiteral("https://ej.test/%1").arg(i)));
    // The 301st answer pushed the first out: its bubbles load and ask again.
    EXPECT_EQ(VistaPreviaDeEnlace::estadoDe(primera).estado, VistaPreviaDeEnlace::Estado::cargando);
    EXPECT_EQ(esperarRespuesta(primera).estado, VistaPreviaDeEnlace::Estado::tarjeta);
    EXPECT_EQ(pedidos[primera], 2);
    // The newest address is still remembered, even after the first one came back in, so its count
    // stays at 1.
    EXPECT_EQ(VistaPreviaDeEnlace::estadoDe(QStringLiteral("https://ej.test/300")).estado,
              VistaPreviaDeEnlace::Estado::tarjeta);
    EXPECT_EQ(pedidos[QStringLiteral("https://ej.test/300")], 1);
}

TEST_F(VistasPreviasEnElFeed, TheCardsShapeFollowsThePicturesProportion) {
    struct Caso {
        std::optional<double> proporcion;
        VistaPreviaDeEnlace::Forma forma;
    };
    // The change lies between 1.29 and 1.3, and 1.3 already belongs to the cover. A picture of
    // unknown proportion gets the cover as well.
    const Caso casos[] = {{1.0, VistaPreviaDeEnlace::Forma::miniatura},
                          {1.29, VistaPreviaDeEnlace::Forma::miniatura},
                          {1.3, VistaPreviaDeEnlace::Forma::portada},
                          {1.9, VistaPreviaDeEnlace::Forma::portada},
                          {std::nullopt, VistaPreviaDeEnlace::Forma::portada}};
    QFont base;
    base.setPixelSize(14);
    for (const Caso& c : casos) {
        VistaPrevia v;
        v.url = QStringLiteral("https://ej.test/foto");
        v.titulo = QStringLiteral("Guía");
        v.imagen = QStringLiteral("https://ej.test/a.png");
        v.proporcion = c.proporcion;
        EXPECT_EQ(VistaPreviaDeEnlace::formaDe(v), c.forma);
        // The 500 px on offer exceed the maximum, so it is the maximum that sets the width.
        const VistaPreviaDeEnlace::Entrada e{
            {VistaPreviaDeEnlace::Estado::tarjeta, v.url, v}, 500, TolvanColors::light(), base, 1};
        const QSizeF t = VistaPreviaDeEnlace::tamano(e);
        EXPECT_EQ(t.width(), VistaPreviaDeEnlace::kAnchoMaximo) << "at most 360 px wide";
        // A thumbnail card is at least as high as its picture. A cover card must be higher than
        // the picture alone, since the text adds to it.
        if (c.forma == VistaPreviaDeEnlace::Forma::miniatura)
            EXPECT_GE(t.height(), VistaPreviaDeEnlace::kLadoDeMiniatura);
        else
            EXPECT_GT(t.height(), std::round(360 / VistaPreviaDeEnlace::kProporcionDePortada));
    }
    // Nothing known and nothing to show take no room; the loading card is one line high.
    const VistaPreviaDeEnlace::Entrada nada{{}, 500, TolvanColors::light(), base, 1};
    EXPECT_TRUE(VistaPreviaDeEnlace::tamano(nada).isEmpty());
    VistaPreviaDeEnlace::Entrada cargando = nada;
    cargando.vista = {VistaPreviaDeEnlace::Estado::cargando, QStringLiteral("https://ej.test/x"), std::nullopt};
    // 10 px inside, the 14 px ring beside the one-line domain, 10 px inside.
    QFont doce = base;
    doce.setPixelSize(12);
    // The taller of ring and text decides: a line of 16 px gives 20 + 16 = 36, one of 13 px gives
    // 20 + 14 = 34.
    EXPECT_EQ(VistaPreviaDeEnlace::tamano(cargando),
              QSizeF(360, 20 + std::max(14.0, std::ceil(QFontMetricsF(doce).height()))));
}

TEST_F(VistasPreviasEnElFeed, TheFeedAsksOncePerAddressAndGrowsItsRowsWhenAnswered) {
    Json a = {{"id", "a"}, {"name", "Ana"}, {"isGroup", false}, {"lastMessageAtMs", 300}};
    Json mensajes = Json::array();
    // Of six messages a minute apart, numbers 2 and 4 carry the same link and have a plain one
    // between them.
    for (int i = 0; i < 6; ++i) {
        Json m = msg("m" + std::to_string(i), 1'700'000'000'000 + i * 60'000LL);
        if (i == 2 || i == 4) m["text"] = "Miren https://ej.test/guia por favor";
        mensajes.push_back(m);
    }
    a["messages"] = mensajes;
    conChats({a});
    ModeloDelFeed modelo(*c, QStringLiteral("a"));
    ChatFeed feed;
    feed.resize(800, 900);
    // Rendering into an image makes the feed paint without ever being shown.
    auto pintar = [&] {
        QImage lienzo(feed.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        feed.viewport()->render(&lienzo);
    };
    feed.setModelo(&modelo);
    pintar();
    // The request's timer needs the event loop, which has not run since, so this height still has
    // both loading cards.
    const double conCargando = feed.altoTotal();
    EXPECT_EQ(pedidos[QStringLiteral("https://ej.test/guia")], 1);
    // Connected before the loop runs again, so the notice cannot be missed.
    QSignalSpy respondida(&AvisoDeVistasPrevias::instancia(), &AvisoDeVistasPrevias::respondida);
    ASSERT_TRUE(waitUntil(
        [&] { return !AvisoDeVistasPrevias::instancia().pidiendo(QStringLiteral("https://ej.test/guia")); }, 3000));
    EXPECT_EQ(respondida.size(), 1);
    pintar();
    EXPECT_EQ(pedidos[QStringLiteral("https://ej.test/guia")], 1) << "two bubbles, one request";
    // Each of the two rows traded its loading card for the taller card with a title.
    EXPECT_GT(feed.altoTotal(), conCargando);
    // One more paint without a new answer must leave the height as it is.
    const double conTarjeta = feed.altoTotal();
    pintar();
    EXPECT_EQ(feed.altoTotal(), conTarjeta);
}

}  // namespace
}  // namespace tolvan::test

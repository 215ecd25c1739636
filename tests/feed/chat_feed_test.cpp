// The virtual feed over the feed view-model of a controller: it lays out only the rows near
// the viewport, makes no widget per message, keeps the reader's place when pages come in
// above and messages below, and repaints only the row of a message changed in place.

#include "features/workspace/presentation/viewmodels/modelo_del_feed.h"
#include "features/workspace/presentation/widgets/feed/chat_feed.h"

#include "controller_fixture.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/tolvan_colors.h"

#include <QImage>
#include <QApplication>
#include <QPaintEvent>
#include <QBuffer>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

namespace tolvan::test {
namespace {

class FeedVirtual : public ControladorTest {
protected:
    void abrir(int cantidad) {
        Json a = {{"id", "a"}, {"name", "Ana"}, {"isGroup", true}, {"lastMessageAtMs", 300}};
        Json mensajes = Json::array();
        for (int i = 0; i < cantidad; ++i)
            mensajes.push_back(msg("m" + std::to_string(i + 1000), 1'700'000'000'000 + i * 60'000LL,
                                   {{"senderId", i % 2 ? "u1" : "u2"}, {"sender", i % 2 ? "Ana" : "Beto"}}));
        a["messages"] = mensajes;
        conChats({a});
        modelo = std::make_unique<ModeloDelFeed>(*c, QStringLiteral("a"));
        feed = std::make_unique<ChatFeed>();
        feed->resize(800, 600);
        feed->setModelo(modelo.get());
        pintar();
    }
    void pintar() {
        QImage lienzo(feed->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        feed->viewport()->render(&lienzo);
    }
    // Puts `cuantos` messages before the oldest, as an older page does.
    void anteponer(int cuantos) {
        ModeloDelFeed::CambiosDeMensajes cambios;
        for (int i = 0; i < cuantos; ++i) {
            const std::string id = "viejo" + std::to_string(i);
            dentro(c)._mensajesParaCambiar("a")->insertarEn(0, msg(id, 1'600'000'000'000 - i * 60'000LL));
            cambios.insertadas << QString::fromStdString(id);
        }
        modelo->aplicarCambios(cambios);
    }

    std::unique_ptr<ModeloDelFeed> modelo;
    std::unique_ptr<ChatFeed> feed;
};

TEST_F(FeedVirtual, AbrirUnChatLargoDisponeSoloLoVisible) {
    abrir(3000);
    ASSERT_EQ(modelo->rowCount(), 3000);
    const auto e = feed->estadisticas();
    EXPECT_GT(e.filasPintadas, 3);
    EXPECT_LT(e.disposicionesHechas, 60);
    EXPECT_EQ(feed->desdeAbajo(), 0) << "abre anclado en el mensaje más nuevo";
    // No widget per message: the feed's children are its scroll area's own.
    EXPECT_LT(feed->findChildren<QWidget*>().size(), 10);
    // Scrolling to the oldest keeps few layouts alive.
    while (true) {
        const double antes = feed->desdeAbajo();
        feed->desplazarA(antes + 500);
        pintar();
        if (feed->desdeAbajo() <= antes) break;
    }
    EXPECT_LE(feed->estadisticas().maxDisposicionesVivas, 64);
    EXPECT_GE(feed->estadisticas().disposicionesHechas, 2900) << "llegó al principio";
}

TEST_F(FeedVirtual, UnaPaginaAnteriorOUnMensajeNuevoNoMuevenLaLectura) {
    abrir(400);
    feed->desplazarA(3000);
    pintar();
    const double lectura = feed->desdeAbajo();
    ASSERT_GT(lectura, 0);
    anteponer(50);
    pintar();
    EXPECT_EQ(modelo->rowCount(), 450);
    EXPECT_EQ(feed->desdeAbajo(), lectura);
    // A new message below while reading above: the place stays, so the distance to the
    // bottom grows by the new row.
    frame(nuevo("a", msg("nuevo", 1'800'000'000'000)));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    pintar();
    ASSERT_EQ(modelo->rowCount(), 451);
    EXPECT_GT(feed->desdeAbajo(), lectura);
    // At the bottom a new message keeps the feed at the bottom.
    feed->irAlFinal();
    pintar();
    frame(nuevo("a", msg("otro", 1'800'000'100'000)));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    pintar();
    EXPECT_EQ(feed->desdeAbajo(), 0);
}

TEST_F(FeedVirtual, SaltarAUnaFilaNoConstruidaLaAlcanzaYLaResalta) {
    abrir(3000);
    ASSERT_FALSE(feed->construidos().contains(QStringLiteral("m1010")));
    FeedNavigator& nav = feed->navegador();
    ASSERT_TRUE(nav.irA(QStringLiteral("m1010"), feed->ids(), true, 40));
    EXPECT_GT(nav.pasos(), 0);
    EXPECT_LE(nav.pasos(), FeedNavigator::kPasosMaximos);
    EXPECT_TRUE(feed->construidos().contains(QStringLiteral("m1010")));
    EXPECT_EQ(nav.resaltado(), QStringLiteral("m1010"));
    // The highlight ends after its duration.
    QSignalSpy fin(&nav, &FeedNavigator::cambiado);
    ASSERT_TRUE(fin.wait(1000));
    EXPECT_TRUE(nav.resaltado().isEmpty());

    // Back to a recent message, without highlight: centred, nothing lit.
    ASSERT_TRUE(nav.irA(QStringLiteral("m3990"), feed->ids(), false, 1600, false));
    EXPECT_TRUE(feed->construidos().contains(QStringLiteral("m3990")));
    EXPECT_TRUE(nav.resaltado().isEmpty());
}

TEST_F(FeedVirtual, UnSaltoImposibleTerminaEnFalsoSinMoverse) {
    abrir(500);
    FeedNavigator& nav = feed->navegador();
    const double antes = feed->desdeAbajo();
    EXPECT_FALSE(nav.irA(QStringLiteral("no-existe"), feed->ids()));
    EXPECT_EQ(feed->desdeAbajo(), antes);
    // A message newer than everything the feed holds: the feed is already at its end.
    QStringList ids = feed->ids();
    ids << QStringLiteral("fantasma");
    EXPECT_FALSE(nav.irA(QStringLiteral("fantasma"), ids));
    EXPECT_EQ(nav.pasos(), 0);
    EXPECT_EQ(feed->desdeAbajo(), antes);
    // Showing an already visible row does not move the feed.
    EXPECT_TRUE(nav.mostrar(QStringLiteral("m1499"), feed->ids(), false));
    EXPECT_EQ(feed->desdeAbajo(), antes);
}

// The height of the row of one message of the given text, laid out at 800 px.
double altoDeTexto(const QString& texto, const QSet<QString>* abiertos = nullptr) {
    const Json m = {{"id", "t"}, {"text", texto.toStdString()}, {"createdAtMs", 1'700'000'000'000}};
    const std::vector<MensajeDelFeed> ms{{std::make_shared<const Message>(Message::fromMap(m)), false}};
    const auto plan = ReglasDelFeed::planear(ms, std::nullopt, std::nullopt, QTimeZone::utc());
    ContextoDeFila ctx;
    ctx.colores = TolvanColors::light();
    ctx.base.setPixelSize(14);
    ctx.abiertos = abiertos;
    return PintorDeFila::disponer(ms, 0, plan[0], 800, ctx)->alto;
}

// A change of theme while the chat is open repaints its bubbles in the new colours (the rows'
// layouts kept the old ones: light bubbles stayed on the dark wallpaper).
TEST_F(FeedVirtual, UnCambioDeTemaPintaLasBurbujasConLosColoresNuevos) {
    AppTheme::light().aplicar(*qApp);
    abrir(6);
    auto cuantos = [&](const QColor& color) {
        QImage lienzo(feed->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        feed->viewport()->render(&lienzo);
        int n = 0;
        for (int y = 0; y < lienzo.height(); ++y)
            for (int x = 0; x < lienzo.width(); ++x)
                if (lienzo.pixelColor(x, y).rgb() == color.rgb()) ++n;
        return n;
    };
    const TolvanColors claro = TolvanColors::light();
    ASSERT_GT(cuantos(claro.burbuja), 500);
    AppTheme::dark().aplicar(*qApp);
    QCoreApplication::processEvents();
    EXPECT_EQ(cuantos(claro.burbuja), 0);
    EXPECT_GT(cuantos(TolvanColors::dark().burbuja), 500);
    // High contrast outlines its bubbles in white, the light bubbles' fill: only its own fill
    // is counted.
    AppTheme::altoContraste().aplicar(*qApp);
    QCoreApplication::processEvents();
    EXPECT_GT(cuantos(AppTheme::altoContraste().colors().burbuja), 500);
    AppTheme::light().aplicar(*qApp);
}

TEST(PintorDeFila, LosSaltosDeLineaSonRenglonesYUnTextoLargoSePliega) {
    const double uno = altoDeTexto(QStringLiteral("hola"));
    EXPECT_GT(altoDeTexto(QStringLiteral("hola\nchau")), uno + 10);
    QString largo;
    for (int i = 0; i < 30; ++i) largo += QStringLiteral("renglón %1\n").arg(i);
    const double plegado = altoDeTexto(largo);
    const QSet<QString> abiertos{QStringLiteral("t")};
    const double abierto = altoDeTexto(largo, &abiertos);
    EXPECT_GT(abierto, plegado + 100) << "plegado a 20 renglones con «Leer más»";
    EXPECT_GT(plegado, altoDeTexto(QStringLiteral("a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\nl\nm\nn\no\np\nq\nr\ns")));
}

}  // namespace
}  // namespace tolvan::test

namespace tolvan::test {
namespace {

void presionarEn(QWidget* w, QPointF pos, quint64 ms, Qt::MouseButton boton = Qt::LeftButton) {
    QMouseEvent e(QEvent::MouseButtonPress, pos, w->mapToGlobal(pos), boton, boton, Qt::NoModifier);
    e.setTimestamp(ms);
    QApplication::sendEvent(w, &e);
}

TEST_F(FeedVirtual, ElBotonAlFondoApareceAlSubirYVuelveAlMensajeMasNuevo) {
    abrir(300);
    feed->show();
    feed->setNoLeidos(std::nullopt, 5);
    BotonAlFondo* boton = feed->botonAlFondo();
    EXPECT_FALSE(boton->isVisible());
    feed->desplazarA(450);
    ASSERT_TRUE(boton->isVisible());
    EXPECT_EQ(boton->estado().contador(), 5);
    // 16 from the right and 12 from the bottom of the list.
    const QRect lista = feed->viewport()->geometry();
    EXPECT_EQ(boton->geometry().left() + 44, lista.right() + 1 - 16);
    EXPECT_EQ(boton->geometry().bottom() + 1, lista.bottom() + 1 - 12);
    QTest::mouseClick(boton, Qt::LeftButton, {}, QPoint(22, 30));
    ASSERT_TRUE(waitUntil([&] { return feed->desdeAbajo() == 0; }, 2000));
    EXPECT_FALSE(boton->isVisible());
}

TEST_F(FeedVirtual, LaBurbujaDeEscrituraVaBajoElMensajeMasNuevoYSoloEnGruposLlevaNombre) {
    abrir(40);
    feed->show();
    EXPECT_TRUE(feed->cajaDeEscritura().isEmpty());
    feed->setEsGrupo(false);
    feed->setEscritura(QStringLiteral("Ana está escribiendo…"));
    const QRectF directo = feed->cajaDeEscritura();
    ASSERT_FALSE(directo.isEmpty());
    // At the bottom, above the list's lower space, left-aligned 20 px in.
    EXPECT_EQ(directo.left(), 20);
    EXPECT_NEAR(directo.bottom(), feed->viewport()->height() - ChatFeed::kEspacioAbajo - 4, 0.5);
    feed->setEsGrupo(true);
    const QRectF grupo = feed->cajaDeEscritura();
    EXPECT_GT(grupo.width(), directo.width() + 40) << "en grupos, el nombre va antes de los puntos";
    // Read from above, the rows in view stay put when the bubble comes and goes.
    feed->desplazarA(500);
    const double desde = feed->desdeAbajo();
    feed->setEscritura(std::nullopt);
    EXPECT_TRUE(feed->cajaDeEscritura().isEmpty());
    EXPECT_NEAR(desde - feed->desdeAbajo(), grupo.height() + 8, 0.5);
}

TEST_F(FeedVirtual, ElSpinnerDeAnterioresAgrandaSoloLoDeArriba) {
    abrir(40);
    const double alto = feed->altoTotal();
    const double desde = feed->desdeAbajo();
    feed->setCargandoAnteriores(true);
    EXPECT_NEAR(feed->altoTotal() - alto, 44, 0.5);
    EXPECT_EQ(feed->desdeAbajo(), desde);
    feed->setCargandoAnteriores(false);
    EXPECT_NEAR(feed->altoTotal(), alto, 0.5);
}

TEST_F(FeedVirtual, UnDobleClicEnUnMensajeLoResponde) {
    abrir(40);
    feed->show();
    QSignalSpy respuestas(feed.get(), &ChatFeed::responderA);
    const QPointF punto(200, feed->viewport()->height() - 30);
    for (quint64 ms : {1000, 1200}) presionarEn(feed->viewport(), punto, ms);
    ASSERT_EQ(respuestas.size(), 1);
    EXPECT_EQ(respuestas.at(0).at(0).toString(), QStringLiteral("m1039"));
    // Too slow, or with the right button: nothing.
    for (auto [ms, boton] : std::vector<std::pair<quint64, Qt::MouseButton>>{
             {5000, Qt::LeftButton}, {5400, Qt::LeftButton}, {5500, Qt::RightButton}})
        presionarEn(feed->viewport(), punto, ms, boton);
    EXPECT_EQ(respuestas.size(), 1);
}

}  // namespace
}  // namespace tolvan::test

namespace tolvan::test {
namespace {

// Pixels of that pure colour, every second one in each direction.
int pixelesDe(const QImage& imagen, QColor color) {
    int n = 0;
    for (int y = 0; y < imagen.height(); y += 2)
        for (int x = 0; x < imagen.width(); x += 2) {
            const QColor c = imagen.pixelColor(x, y);
            if (std::abs(c.red() - color.red()) < 30 && std::abs(c.green() - color.green()) < 30 &&
                std::abs(c.blue() - color.blue()) < 30)
                ++n;
        }
    return n;
}

TEST_F(FeedVirtual, UnaFotoOUnStickerSeDecodificanEnSegundoPlanoYAparecen) {
    // The newest message becomes a picture being sent (its bytes in the chat's timeline until
    // the upload ends): how many red pixels show once it is decoded, or -1.
    auto pixelesDelMedioEnviado = [this](const char* tipo, QColor color) {
        QImage roja(1200, 800, QImage::Format_RGB32);
        roja.fill(color);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        roja.save(&buffer, "PNG");
        const std::string id = std::string("f-") + tipo;
        Json medio = ControladorTest::msg(id, 1'700'000'000'000, {{"type", tipo}, {"isMe", true}});
        medio["bytes"] = Json::binary(std::vector<std::uint8_t>(png.cbegin(), png.cend()));
        dentro(c)._mensajesParaCambiar("a")->insertarEn(c->mensajesDe("a")->size(), medio);
        ModeloDelFeed::CambiosDeMensajes cambios;
        cambios.insertadas << QString::fromStdString(id);
        modelo->aplicarCambios(cambios);
        QImage lienzo(feed->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        lienzo.fill(Qt::white);
        feed->viewport()->render(&lienzo);
        // The first frame shows nothing of it: nothing was decoded on the UI thread.
        if (pixelesDe(lienzo, color) != 0) return -1;
        int rojos = 0;
        waitUntil(
            [&] {
                lienzo.fill(Qt::white);
                feed->viewport()->render(&lienzo);
                rojos = pixelesDe(lienzo, color);
                return rojos > 100;
            },
            5000);
        return rojos;
    };
    struct Caso {
        const char* tipo;
        QColor color;
        int anchoMaximo, altoMaximo;
    } casos[] = {{"image", QColor(255, 0, 0), 330, 400}, {"sticker", QColor(0, 0, 255), 90, 90}};
    for (const Caso& caso : casos) {
        abrir(1);
        const int vistos = pixelesDelMedioEnviado(caso.tipo, caso.color);
        EXPECT_GT(vistos, 100) << caso.tipo;
        // Sampled every second pixel: the box's limits, not the 1200 × 800 source.
        EXPECT_LE(vistos, (caso.anchoMaximo / 2 + 1) * (caso.altoMaximo / 2 + 1)) << caso.tipo;
    }

    // A click on the photo asks to open it; a click beside it does not.
    abrir(1);
    pixelesDelMedioEnviado("image", QColor(255, 0, 0));
    QImage lienzo(feed->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    lienzo.fill(Qt::white);
    feed->viewport()->render(&lienzo);
    QPoint enLaFoto(-1, -1);
    for (int y = 0; y < lienzo.height() && enLaFoto.x() < 0; y += 4)
        for (int x = 0; x < lienzo.width(); x += 4)
            if (lienzo.pixelColor(x, y) == QColor(255, 0, 0)) {
                enLaFoto = QPoint(x + 20, y + 20);
                break;
            }
    ASSERT_GE(enLaFoto.x(), 0);
    QSignalSpy toques(feed.get(), &ChatFeed::toqueEnContenido);
    QTest::mouseClick(feed->viewport(), Qt::LeftButton, {}, QPoint(feed->viewport()->width() / 2, 5));
    EXPECT_EQ(toques.size(), 0);
    QTest::mouseClick(feed->viewport(), Qt::LeftButton, {}, enLaFoto);
    ASSERT_EQ(toques.size(), 1);
    EXPECT_EQ(toques.at(0).at(0).toString(), QStringLiteral("f-image"));
    EXPECT_EQ(toques.at(0).at(1).toString(), QString::fromLatin1(kAccionAbrirFoto));
}

}  // namespace
}  // namespace tolvan::test

namespace tolvan::test {
namespace {

// Hundreds of new messages at once (a flood brings thousands a turn) are added below the
// newest row without planning every row of the chat again.
TEST_F(FeedVirtual, UnaTandaGrandeDeMensajesNuevosSeAgregaSinReleerElChat) {
    abrir(400);
    const int recargas = feed->estadisticas().recargas;
    ModeloDelFeed::CambiosDeMensajes cambios;
    for (int i = 0; i < 300; ++i) {
        const std::string id = "nuevo" + std::to_string(i);
        dentro(c)._mensajesParaCambiar("a")->agregar(msg(id, 1'800'000'000'000 + i * 1000LL));
        cambios.insertadas << QString::fromStdString(id);
    }
    modelo->aplicarCambios(cambios);
    pintar();
    QStringList esperados;
    for (const Json& m : *c->mensajesDe("a")) esperados << QString::fromStdString(m.value("id", ""));
    EXPECT_EQ(feed->ids(), esperados);
    EXPECT_EQ(feed->estadisticas().recargas, recargas);
    EXPECT_EQ(feed->desdeAbajo(), 0) << "sigue en el mensaje más nuevo";
}

TEST_F(FeedVirtual, UnaPaginaQueNoEsSoloUnaPaginaReleeTodoElChat) {
    abrir(30);
    // Two older messages come in while one in the middle goes without being reported.
    dentro(c)._mensajesParaCambiar("a")->quitarEn(10);
    anteponer(2);
    QStringList esperados;
    for (const Json& m : *c->mensajesDe("a")) esperados << QString::fromStdString(m.value("id", ""));
    EXPECT_EQ(modelo->ids(), esperados);
    EXPECT_EQ(feed->ids(), esperados);
}

// Every region the feed's viewport paints.
class Pinturas : public QObject {
public:
    explicit Pinturas(QWidget* w) { w->installEventFilter(this); }
    QRegion pintado;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) pintado += static_cast<QPaintEvent*>(e)->region();
        return false;
    }
};

// The row of a message in view, in viewport coordinates (empty when out of view).
QRectF filaDe(ChatFeed& feed, const QString& id) {
    for (const auto& f : feed.filasVisibles())
        if (f.id == id) return f.rect;
    return {};
}

void editar(CanalFalso& canal, const std::string& id, int64_t t, const std::string& texto) {
    canal.recibir(Json{{"type", "message.updated"},
                       {"chatId", "a"},
                       {"payload", ControladorTest::msg(id, t, {{"text", texto}, {"edited", true}})}});
}

TEST_F(FeedVirtual, UnMensajeCambiadoEnSuSitioRepintaSoloSuFila) {
    abrir(400);
    feed->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(feed.get()));
    QCoreApplication::processEvents();
    const QString id = QStringLiteral("m1397");
    const QRectF fila = filaDe(*feed, id);
    ASSERT_FALSE(fila.isEmpty());
    const int hechas = feed->estadisticas().disposicionesHechas;
    Pinturas pinturas(feed->viewport());
    // The same length of text: the row keeps its height.
    editar(*canal, "m1397", 1'700'000'000'000 + 397 * 60'000LL, "t m1398");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    QCoreApplication::processEvents();
    ASSERT_FALSE(pinturas.pintado.isEmpty());
    EXPECT_TRUE(fila.toAlignedRect().contains(pinturas.pintado.boundingRect())) << pinturas.pintado.boundingRect().y();
    EXPECT_EQ(feed->estadisticas().filasPintadas, 1);
    EXPECT_EQ(feed->estadisticas().disposicionesHechas - hechas, 1) << "only the changed row is laid out again";
    EXPECT_EQ(filaDe(*feed, id), fila);
}

// Read from above, a message in view grows: the bottom row of the view stays where it was,
// the grown row shows whole, and the rows above it make room.
TEST_F(FeedVirtual, UnMensajeQueCreceEnLaVistaDejaQuietaLaFilaDeAbajo) {
    abrir(400);
    feed->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(feed.get()));
    feed->desplazarA(2000);
    QCoreApplication::processEvents();
    const auto visibles = feed->filasVisibles();
    ASSERT_GT(visibles.size(), 4u);
    const auto abajo = visibles.front();
    const auto medio = visibles[visibles.size() / 2];
    std::string largo;
    for (int i = 0; i < 12; ++i) largo += "renglón\n";
    const int p = medio.posicion;
    editar(*canal, "m" + std::to_string(1000 + p), 1'700'000'000'000 + p * 60'000LL, largo);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(filaDe(*feed, abajo.id), abajo.rect);
    const QRectF crecida = filaDe(*feed, medio.id);
    EXPECT_GT(crecida.height(), medio.rect.height() + 100);
    EXPECT_EQ(crecida.bottom(), medio.rect.bottom()) << "the rows below it stay";
}

}  // namespace
}  // namespace tolvan::test

/*
 * Checks colour choice and avatar painting, partly by exact values and partly by reading pixels
 * back from widgets painted off screen. The colour tests recompute hashes and contrasts and run
 * over the light, dark and high-contrast palettes. The avatar tests feed widgets from an in-memory
 * picture source that answers after a short timer, so they can look at the fallback before the
 * reply, the picture after it, and a widget deleted in between. Painted images and shadows are
 * shared between widgets that look alike, so several tests paint variants one after another at one
 * size, where a wrongly shared image would show.
 */
#include "core/ui/colores/colores_de_autor.h"
#include "core/ui/colores/fondo_de_chat.h"
#include "core/ui/colores/relleno_de_encabezado.h"
#include "core/ui/controles/avatar_svg.h"
#include "core/ui/controles/foto_sobre_respaldo.h"
#include "core/ui/controles/fuente_de_imagenes.h"
#include "core/ui/controles/placa_redondeada.h"
#include "core/ui/controles/user_avatar.h"
#include "core/ui/deferred/biblioteca_diferida.h"
#include "core/ui/deferred/carga_diferida.h"
#include "core/ui/deferred/partes_diferidas.h"
#include "core/ui/theme/tolvan_colors.h"
#include "support/hilos_del_conjunto.h"
#include "support/run_task.h"

#include <QImage>
#include <QMap>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <qcoro/qcorotimer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

namespace tolvan {
namespace {

// ---- Colour helpers ----

TEST(ColoresDeAutor, IndiceEsElHashDelTexto) {
    // The hash starts at 7, takes h * 31 + unit modulo 1000003 for each UTF-16 unit, and the
    // result modulo 8 is the index. For "abc" it goes 314, 9832, 304891, and 304891 % 8 = 3. An
    // empty key never enters the loop and keeps the seed, 7.
    struct Caso {
        QString clave;
        int indice;
    };
    const std::vector<Caso> casos = {
        {QStringLiteral("abc"), 3},
        {QString(), 7},
        {QStringLiteral("a"), (7 * 31 + 97) % 8},
    };
    for (const Caso& c : casos) EXPECT_EQ(ColoresDeAutor::indice(c.clave), c.indice) << c.clave.toStdString();
    // These two entries tie the index to a visible colour: reordering the palette would leave the
    // hash cases passing but change the colour of "abc" and of the empty key.
    EXPECT_EQ(ColoresDeAutor::kPaleta[3], 0xFF53F745u);
    EXPECT_EQ(ColoresDeAutor::kPaleta[7], 0xFF9B6BF2u);
    // Case matters once the hash has wrapped (short keys differ by multiples of 32).
    EXPECT_EQ(ColoresDeAutor::indice(QStringLiteral("Juan Pérez")), 5);
    EXPECT_EQ(ColoresDeAutor::indice(QStringLiteral("juan pérez")), 2);
    // A long key stays bounded: the reference takes the modulus at every step.
    QString larga(100000, QChar(u'\xFFFF'));
    // This repeats the hash with the modulus inside the loop. Multiplying by 31 for 100000 units
    // and reducing only at the end would overflow even 64 bits.
    int64_t h = 7;
    for (int i = 0; i < larga.size(); ++i) h = (h * 31 + 0xFFFF) % 1000003;
    EXPECT_EQ(ColoresDeAutor::indice(larga), static_cast<int>(h % 8));
}

// The colour returned for a key is the palette entry adapted to the theme, so the check is on its
// contrast with that theme's bubble. 4.5 is the floor for text; the icons in the next test need
// only 3.
TEST(ColoresDeAutor, SonLegiblesSobreLaBurbujaDeCadaPaleta) {
    for (const TolvanColors* paleta : {&TolvanColors::light(), &TolvanColors::dark(), &TolvanColors::highContrast()}) {
        for (const QString& clave : {QStringLiteral("abc"), QString(), QStringLiteral("u1"), QStringLiteral("u2"),
                                     QStringLiteral("u3"), QStringLiteral("u4"), QStringLiteral("u5")}) {
            EXPECT_GE(TolvanColors::contrast(ColoresDeAutor::de(*paleta, clave), paleta->burbuja), 4.5);
        }
    }
    // On the light palette's white bubble every author colour is darkened.
    for (int i = 0; i < 8; ++i) {
        // There is no way to ask for a colour by index, so this counts up through decimal strings
        // until one hashes to i. Single digits already reach all eight: "0" gives (217 + 48) % 8 =
        // 1, and so on up to "6" with 7, while "7" wraps to 0.
        int64_t clave = 0;
        QString texto;
        do texto = QString::number(clave++);
        while (ColoresDeAutor::indice(texto) != i);
        // The raw palette entry must not come back unchanged. Together with the contrast check
        // above, this shows that the adaptation really takes place for each of the eight.
        EXPECT_NE(ColoresDeAutor::de(TolvanColors::light(), texto).rgba(), ColoresDeAutor::kPaleta[i]) << i;
    }
}

// Icons are held to 3 against the surface they sit on. The overdue colour is measured at the
// stricter 4.5, and against the raised surface instead.
TEST(ColoresDeAdjuntar, CadaIconoEsLegibleSobreLaSuperficie) {
    for (const TolvanColors* c : {&TolvanColors::light(), &TolvanColors::dark(), &TolvanColors::highContrast()}) {
        for (const QColor color : {ColoresDeAdjuntar::adjuntarDocumento(*c), ColoresDeAdjuntar::adjuntarFotos(*c),
                                   ColoresDeAdjuntar::adjuntarCamara(*c), ColoresDeAdjuntar::adjuntarAudio(*c),
                                   ColoresDeAdjuntar::adjuntarUbicacion(*c), ColoresDeAdjuntar::adjuntarContacto(*c),
                                   ColoresDeAdjuntar::adjuntarEncuesta(*c), ColoresDeAdjuntar::adjuntarEvento(*c),
                                   ColoresDeAdjuntar::adjuntarSticker(*c)}) {
            EXPECT_GE(TolvanColors::contrast(color, c->superficie), 3.0);
        }
        EXPECT_GE(TolvanColors::contrast(ColoresDeEstado::vencida(*c), c->superficieAlta), 4.5);
    }
}

// The green for a completed state differs by theme: the dark palette takes the bright one, which
// is also author colour 3, and the light palette a darker one. Pending and active come straight
// from fields of the palette.
TEST(WorkflowColor, SigueLaPaleta) {
    EXPECT_EQ(workflowColor(TolvanColors::light(), QStringLiteral("completed")).rgba(), 0xFF288822u);
    EXPECT_EQ(workflowColor(TolvanColors::dark(), QStringLiteral("completed")).rgba(), 0xFF53F745u);
    EXPECT_EQ(workflowColor(TolvanColors::dark(), QStringLiteral("pending")), TolvanColors::dark().naranja);
    EXPECT_EQ(workflowColor(TolvanColors::dark(), QStringLiteral("active")), TolvanColors::dark().azul);
}

// The fill starts as the given colour made opaque. If the ink first chosen for it does not reach
// 4.5, the fill moves away from that ink, lighter under dark ink and darker under light ink, until
// it does.
TEST(RellenoDeEncabezado, EsOpacoYLegibleCaminandoEnUnSentido) {
    struct Caso {
        QRgb color;
    };
    // The second colour has alpha 0x40, which checks that transparency is dropped; the two
    // neighbouring mid greys, 7F and 80, lie where neither ink has much to spare.
    const std::vector<Caso> casos = {{0xFF808080}, {0x40FFAA00}, {0xFF3A7BD5}, {0xFF7F7F7F},
                                     {0xFF1FA67A}, {0xFFFFFFFF}, {0xFF000000}, {0xFFE91E63}};
    for (const Caso& caso : casos) {
        QColor opaco = QColor::fromRgba(caso.color);
        opaco.setAlpha(255);
        const QColor primeraTinta = TolvanColors::inkOn(opaco);
        const auto par = RellenoDeEncabezado::de(QColor::fromRgba(caso.color));
        EXPECT_EQ(par.relleno.alpha(), 255) << std::hex << caso.color;
        // The ink is chosen again for the final fill and must match. A walk that crossed to the
        // side where the other ink wins would return a pair that disagrees with inkOn.
        EXPECT_EQ(par.tinta, TolvanColors::inkOn(par.relleno));
        EXPECT_GE(TolvanColors::contrast(par.tinta, par.relleno), 4.5) << std::hex << caso.color;
        if (TolvanColors::contrast(primeraTinta, opaco) >= 4.5) {
            EXPECT_EQ(par.relleno, opaco);
        } else if (primeraTinta.rgba() == 0xFF14200Fu) {
            EXPECT_GT(par.relleno.lightnessF(), opaco.lightnessF()) << std::hex << caso.color;
        } else {
            EXPECT_LT(par.relleno.lightnessF(), opaco.lightnessF()) << std::hex << caso.color;
        }
    }
}

TEST(FondoDeChat, CadaBrilloTieneSuColorYUnaImagenQueSeEnvia) {
    struct Caso {
        bool oscuro;
        QRgb base;
    };
    for (const Caso c : {Caso{true, 0xFF0E1613}, Caso{false, 0xFFEFEAE2}}) {
        const FondoDeChat fondo = FondoDeChat::predeterminado(c.oscuro);
        EXPECT_EQ(fondo.base.rgba(), c.base);
        EXPECT_EQ(fondo.escala, 2);
        EXPECT_EQ(fondo.opacidad, 0.4);
        // The macro must expand to a string literal, since it is joined to "/" at compile time.
        // QImage stays null when the file is missing or cannot be decoded, so this covers both the
        // path and the picture.
        const QImage imagen(QStringLiteral(TOLVAN_CARPETA_DE_LA_APP "/") + fondo.imagen);
        EXPECT_FALSE(imagen.isNull()) << fondo.imagen.toStdString();
    }
    EXPECT_NE(FondoDeChat::predeterminado(true).imagen, FondoDeChat::predeterminado(false).imagen);
}

// ---- Avatars ----

TEST(UserAvatar, IsSvgMiraSoloLaRuta) {
    // Only the path decides, ignoring case. A query or fragment ending in .svg does not count, a
    // query ending in .png does not hide an .svg path, and a last segment "svg" without a dot is
    // not an extension.
    struct Caso {
        const char* url;
        bool svg;
    };
    const std::vector<Caso> casos = {
        {"https://h/a/cara.svg", true},
        {"https://h/a/CARA.SVG?v=3&x=.png", true},
        {"https://h/a/foto.png#dibujo.svg", false},
        {"https://h/a/foto.png?archivo=x.svg", false},
        {"/uploads/x.Svg", true},
        {"https://h/a/svg", false},
        {"", false},
    };
    for (const Caso& c : casos) EXPECT_EQ(UserAvatar::_isSvg(QString::fromUtf8(c.url)), c.svg) << c.url;
}

// This hash is separate from the author one: it starts at 0, wraps at 2^31 and is reduced modulo
// 7. "A" is 65, and 65 % 7 = 2; an empty text stays at 0. "B" and "Zo" both land on 3, so
// different texts may share a gradient.
TEST(UserAvatar, GradientForEsElHashDelTexto) {
    struct Caso {
        QString texto;
        int par;
    };
    const std::vector<Caso> casos = {{QStringLiteral("A"), 2},
                                     {QString(), 0},
                                     {QStringLiteral("B"), 66 % 7},
                                     {QStringLiteral("Zo"), (90 * 31 + 111) % 7}};
    for (const Caso& c : casos) EXPECT_EQ(UserAvatar::_gradientFor(c.texto), c.par) << c.texto.toStdString();
    // The hash wraps at 2^31: 7 units of 0xFFFF overflow 32 bits without it.
    QString largo(7, QChar(u'\xFFFF'));
    int64_t h = 0;
    for (int i = 0; i < 7; ++i) h = (h * 31 + 0xFFFF) % (int64_t{1} << 31);
    EXPECT_EQ(UserAvatar::_gradientFor(largo), static_cast<int>(h % 7));
}

// The name is trimmed, its first visible character is taken whole and upper-cased, and a blank
// name gives "?". The family case is three emoji held together by joiners; cutting at one code
// unit or code point would leave a broken piece.
TEST(UserAvatar, InicialDelNombre) {
    struct Caso {
        QString nombre;
        QString inicial;
    };
    const std::vector<Caso> casos = {
        {QStringLiteral("  ana"), QStringLiteral("A")},
        {QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467 familia"),
         QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467")},
        {QStringLiteral("   "), QStringLiteral("?")},
        {QStringLiteral("élida"), QStringLiteral("É")},
    };
    for (const Caso& c : casos) EXPECT_EQ(UserAvatar::inicialDe(c.nombre), c.inicial);
}

TEST(UserAvatar, TintaPropiaSoloSiContrasta) {
    DatosDeAvatar datos;
    datos.inicial = QStringLiteral("A");
    const QColor superficie = TolvanColors::light().superficie;
    // Pair 2 (pink to blue) has a mid-tone midpoint: a near-identical ink is replaced.
    datos.foregroundColor = QColor::fromRgba(0xFFA070F7);
    const auto sinContraste = UserAvatar::coloresDeRespaldo(datos, superficie);
    EXPECT_TRUE(sinContraste.tinta.rgba() == 0xFF14200Fu || sinContraste.tinta.rgba() == 0xFFFFFFFFu);
    datos.foregroundColor = QColor(Qt::black);
    EXPECT_EQ(UserAvatar::coloresDeRespaldo(datos, superficie).tinta, QColor(Qt::black));
    // A background of its own replaces the gradient, so both ends become the same colour, and the
    // ink is judged against that colour instead of the gradient.
    datos.backgroundColor = QColor::fromRgba(0xFF102030);
    const auto fijo = UserAvatar::coloresDeRespaldo(datos, superficie);
    EXPECT_EQ(fijo.primero, fijo.segundo);
    EXPECT_EQ(fijo.tinta.rgba(), 0xFFFFFFFFu);  // black on navy does not reach 3
}

// Serves pictures from memory, asynchronously on the next turn of the event loop.
class FuenteEnMemoria : public FuenteDeImagenes {
public:
    // Replies for imagen(), by exact address. An address that is not listed yields a null image,
    // which is how the tests play a failed download.
    QMap<QString, QImage> imagenes;
    QMap<QString, QByteArray> archivos;
    // Pictures that can be had without waiting. They are kept apart from imagenes so that a test
    // decides whether a widget finds its photo at once or has to ask for it.
    QMap<QString, QImage> yaEnMemoria;
    // Address and side of each imagen() call, noted before the first suspension, so a test sees a
    // request as soon as it is made. Calls to bytes() are not noted.
    std::vector<std::pair<QString, int>> pedidos;
    // Counts the replies of imagen() once their wait is over, letting a test know that an answer
    // came even when no widget is left to show it.
    int entregadas = 0;

    QImage enMemoria(const QString& url, int) const override { return yaEnMemoria.value(url); }
    // The address is taken by value because the coroutine reads it after suspending, when a
    // reference might have gone stale. The timer lives in the coroutine's frame for the same
    // reason. The code after the wait uses members, so the source must outlive its pending
    // replies.
    QCoro::Task<QImage> imagen(QString url, int lado) override {
        pedidos.emplace_back(url, lado);
        QTimer espera;
        espera.setSingleShot(true);
        espera.start(1);
        co_await espera;
        ++entregadas;
        co_return imagenes.value(url);
    }
    QCoro::Task<QByteArray> bytes(QString url) override {
        QTimer espera;
        espera.setSingleShot(true);
        espera.start(1);
        co_await espera;
        co_return archivos.value(url);
    }
};

// One flat colour, so scaling and cropping cannot alter what the centre pixel shows.
QImage lleno(QColor color) {
    QImage img(64, 64, QImage::Format_ARGB32);
    img.fill(color);
    return img;
}

// The condition never holds, so the wait runs its full time while events are processed. It serves
// the checks that something does not happen, which have no condition to wait for.
void pasar(int ms) {
    test::waitUntil([] { return false; }, ms);
}

// Grabbing renders the widget without needing it on screen. Image pixels are addressed with widget
// coordinates here and in the tests below, which holds at a device pixel ratio of 1.
QColor centroDe(QWidget& w) { return w.grab().toImage().pixelColor(w.width() / 2, w.height() / 2); }

TEST(UserAvatar, LaFotoCubreElRespaldoYUnFalloLoDevuelve) {
    FuenteEnMemoria fuente;
    fuente.imagenes[QStringLiteral("https://h/foto.png")] = lleno(QColor(Qt::red));
    DatosDeAvatar datos;
    datos.inicial = QStringLiteral("A");
    datos.imageUrl = QStringLiteral("https://h/foto.png");
    UserAvatar avatar(datos, nullptr, &fuente);
    // The kind of content follows from the address alone, before any picture has arrived; until
    // then the fallback is what gets painted.
    EXPECT_EQ(avatar.contenido(), UserAvatar::Contenido::foto);
    EXPECT_FALSE(avatar.fotoVisible());
    const QColor antes = centroDe(avatar);
    EXPECT_NE(antes, QColor(Qt::red));
    ASSERT_TRUE(test::waitUntil([&] { return avatar.fotoVisible(); }));
    EXPECT_EQ(centroDe(avatar), QColor(Qt::red));
    ASSERT_EQ(fuente.pedidos.size(), 1u);
    EXPECT_EQ(fuente.pedidos[0].second, 40);

    // Another address that fails: the loaded flag is cleared on the change, the fallback shows.
    datos.imageUrl = QStringLiteral("https://h/rota.png");
    avatar.setDatos(datos);
    EXPECT_FALSE(avatar.fotoVisible());
    test::waitUntil([&] { return fuente.pedidos.size() == 2; });
    // The source answers after 1 ms, so 30 ms leaves time for the null image to arrive and be
    // handled before checking that the fallback stayed.
    pasar(30);
    EXPECT_FALSE(avatar.fotoVisible());
    EXPECT_EQ(centroDe(avatar), antes);
}

TEST(UserAvatar, UnaFotoEnMemoriaSeVeEnElActo) {
    FuenteEnMemoria fuente;
    fuente.yaEnMemoria[QStringLiteral("https://h/f.jpg")] = lleno(QColor(Qt::blue));
    DatosDeAvatar datos;
    datos.imageUrl = QStringLiteral("https://h/f.jpg");
    UserAvatar avatar(datos, nullptr, &fuente);
    EXPECT_TRUE(avatar.fotoVisible());
    // A hit in memory must make no request at all: the photo shows straight from the constructor,
    // with no turn of the event loop and no flash of the fallback.
    EXPECT_TRUE(fuente.pedidos.empty());
    EXPECT_EQ(centroDe(avatar), QColor(Qt::blue));
}

TEST(UserAvatar, UnAvatarDestruidoIgnoraLaRespuesta) {
    FuenteEnMemoria fuente;
    fuente.imagenes[QStringLiteral("https://h/f.png")] = lleno(QColor(Qt::red));
    DatosDeAvatar datos;
    datos.imageUrl = QStringLiteral("https://h/f.png");
    auto* avatar = new UserAvatar(datos, nullptr, &fuente);
    // The request starts in the constructor, so a reply is pending when the avatar is deleted.
    ASSERT_EQ(fuente.pedidos.size(), 1u);
    delete avatar;
    // The answer arrives for a dead avatar and must touch nothing (a use after free shows
    // under the sanitizer build).
    ASSERT_TRUE(test::waitUntil([&] { return fuente.entregadas == 1; }));
    // The count goes up just before the reply is handed over, so a few more turns let whatever
    // follows from it run while the source still exists.
    pasar(10);
}

TEST(UserAvatar, ElAnilloNoCambiaElTamano) {
    DatosDeAvatar datos;
    datos.inicial = QStringLiteral("B");
    datos.radius = 24;
    UserAvatar sin(datos);
    datos.statusColor = QColor(Qt::green);
    UserAvatar con(datos);
    EXPECT_EQ(sin.size(), QSize(48, 48));
    EXPECT_EQ(con.size(), QSize(48, 48));
    // The ring is taken from inside the avatar's box: with radius 24 the box is 48 wide, ring and
    // gap use 6 on each side, and the disc keeps 48 - 12 = 36.
    EXPECT_EQ(UserAvatar::areaInterior(24, true), QRectF(6, 6, 36, 36));
    // The ring is painted at the edge, the fallback only inside it.
    const QImage img = con.grab().toImage();
    EXPECT_GT(img.pixelColor(24, 1).alpha(), 0);
    EXPECT_EQ(img.pixelColor(24, 4).alpha(), 0);
}

TEST(UserAvatar, ElDiscoConInicialEchaSombraHaciaAbajo) {
    struct Caso {
        const char* nombre;
        bool inicial;
        bool anillo;
        QPoint abajo;   // beside the disc, below its middle
        QPoint arriba;  // the mirror point above the middle
        bool sombra;
    };
    // Radius 20 without a ring: the corners outside the disc; radius 24 with a ring: the gap
    // between the disc (6 … 42) and the ring.
    for (const Caso c :
         {Caso{"inicial", true, false, {6, 36}, {6, 3}, true}, Caso{"icono", false, false, {6, 36}, {6, 3}, false},
          Caso{"anillo", true, true, {24, 44}, {24, 4}, true}}) {
        // With radius 20 the disc's centre is (20, 20). The middle of pixel (6, 36) is 13.5 and
        // 16.5 away from it, about 21.3 in all, so it lies outside the disc and any colour there
        // comes from the shadow. Pixel (6, 3) is equally far above.
        DatosDeAvatar datos;
        if (c.inicial) datos.inicial = QStringLiteral("R");
        datos.radius = c.anillo ? 24 : 20;
        if (c.anillo) datos.statusColor = QColor(Qt::green);
        UserAvatar avatar(datos);
        const QImage img = avatar.grab().toImage();
        const QColor abajo = img.pixelColor(c.abajo);
        const QColor arriba = img.pixelColor(c.arriba);
        if (!c.sombra) {
            // Without an initial the avatar shows the icon, which casts no shadow: the pixel must
            // be fully transparent, not merely faint.
            EXPECT_EQ(abajo.alpha(), 0) << c.nombre;
            continue;
        }
        // Lowered: darker below than above; in the gradient's second colour (R's pair ends
        // in yellow: red and green well over blue).
        EXPECT_GT(abajo.alpha(), 20) << c.nombre;
        EXPECT_GT(abajo.alpha(), arriba.alpha() + 10) << c.nombre;
        // "R" is 82, and 82 % 7 = 5. Pinning that pair's second colour keeps the channel checks
        // below meaningful: if the gradients were reordered, this line would fail first and say
        // why.
        const auto [primero, segundo] = UserAvatar::parDeGradiente(UserAvatar::_gradientFor(QStringLiteral("R")));
        EXPECT_EQ(segundo, QColor::fromRgba(0xFFFDF52A)) << c.nombre;
        EXPECT_GT(abajo.green(), abajo.blue() + 100) << c.nombre;
        EXPECT_GT(abajo.red(), abajo.blue() + 100) << c.nombre;
    }
}

TEST(UserAvatar, LosDiscosDeUnTamanoEchanCadaUnoLaSombraDeSuColor) {
    // Shadows are shared between avatars of one size: each still casts its own colour, in
    // whatever order they are made.
    QString azul;
    // Looks for a letter whose gradient ends in a clear blue, to set against R's yellow.
    // Twenty-six consecutive codes modulo 7 reach all the pairs, so the search fails only if no
    // gradient ends that way.
    for (char l = 'A'; l <= 'Z' && azul.isEmpty(); ++l) {
        const QString letra(QChar::fromLatin1(l));
        const QColor segundo = UserAvatar::parDeGradiente(UserAvatar::_gradientFor(letra)).second;
        if (segundo.blue() > segundo.red() + 100) azul = letra;
    }
    ASSERT_FALSE(azul.isEmpty());
    // Alternating twice matters: the second avatar would show R's shadow if sharing went by size
    // alone, and the last two check that returning to a colour already made finds the right one.
    for (const QString& letra : {QStringLiteral("R"), azul, QStringLiteral("R"), azul}) {
        DatosDeAvatar datos;
        datos.inicial = letra;
        datos.radius = 20;
        UserAvatar avatar(datos);
        const QColor abajo = avatar.grab().toImage().pixelColor(6, 36);
        ASSERT_GT(abajo.alpha(), 20) << letra.toStdString();
        if (letra == azul)
            EXPECT_GT(abajo.blue(), abajo.red() + 50) << letra.toStdString();
        else
            EXPECT_GT(abajo.red(), abajo.blue() + 100) << letra.toStdString();
    }
}

TEST(UserAvatar, UnAvatarQueSeVeDistintoNoTomaLaImagenDeOtro) {
    // Avatars that look alike share one painted image: every difference in what shows gets
    // its own, and the same data paints the same again.
    const auto imagenDe = [](const DatosDeAvatar& d) {
        // A new avatar each time, so an image can be reused only through what avatars share, not
        // through the widget's own state.
        UserAvatar a(d);
        return a.grab().toImage();
    };
    DatosDeAvatar base;
    base.inicial = QStringLiteral("B");
    base.radius = 20;
    base.statusColor = QColor(Qt::green);
    const QImage primera = imagenDe(base);
    struct Caso {
        const char* nombre;
        std::function<void(DatosDeAvatar&)> cambio;
    };
    // Each row changes one field that affects the painting. If the shared image were looked up
    // without that field, the row would get the base picture back and fail under its own name. A
    // new visible field in DatosDeAvatar deserves a row here.
    const Caso casos[] = {
        {"otra inicial", [](DatosDeAvatar& d) { d.inicial = QStringLiteral("Q"); }},
        {"otro anillo", [](DatosDeAvatar& d) { d.statusColor = QColor(Qt::red); }},
        {"sin anillo", [](DatosDeAvatar& d) { d.statusColor.reset(); }},
        {"anillo más fino", [](DatosDeAvatar& d) { d.anchoDeAnillo = 1.5; }},
        {"menos espacio", [](DatosDeAvatar& d) { d.espacioDeAnillo = 1; }},
        {"fondo propio", [](DatosDeAvatar& d) { d.backgroundColor = QColor(Qt::darkBlue); }},
    };
    for (const Caso& c : casos) {
        DatosDeAvatar d = base;
        c.cambio(d);
        EXPECT_NE(imagenDe(d), primera) << c.nombre;
    }
    // The base is painted again after all the variants, so a variant stored in its place would
    // show.
    EXPECT_EQ(imagenDe(base), primera);
}

// ---- Plates ----

TEST(PlacaGuardada, PintaLoMismoQueLaPlacaYCadaColorLaSuya) {
    // Painted one after another at one size, so that plates sharing an image by mistake
    // would show here.
    struct Caso {
        QColor borde;
        QColor fondo;
    };
    // The plate is painted at (4, 5) and ends at 124 by 45, inside the 130 × 50 image. The offset
    // shows that a stored plate lands where it is asked for and not at the origin.
    const QRect caja(0, 0, 120, 40);
    // Neighbouring cases differ in one colour at a time, first the fill and then the border, and
    // the last repeats the first to check that its plate is still the right one.
    for (const Caso& c :
         {Caso{Qt::gray, Qt::white}, Caso{Qt::gray, Qt::yellow}, Caso{Qt::red, Qt::white}, Caso{Qt::gray, Qt::white}}) {
        QImage directa(130, 50, QImage::Format_ARGB32_Premultiplied);
        directa.fill(Qt::transparent);
        QImage guardada = directa;
        {
            // The inner block ends the painter before the image is compared; painting must be
            // finished by then.
            QPainter p(&directa);
            pintarPlacaRedondeada(p, caja.translated(4, 5), c.borde, c.fondo, 14);
        }
        {
            QPainter p(&guardada);
            pintarPlacaGuardada(p, caja.translated(4, 5), c.borde, c.fondo, 14, 1);
        }
        EXPECT_EQ(guardada, directa) << c.borde.name().toStdString() << " " << c.fondo.name().toStdString();
    }
}

TEST(UserAvatar, UnSvgSeDibujaConLaParteDiferida) {
    // The drawing of an SVG lives in a part loaded on demand, so the folder to load it from has to
    // be set before an avatar needs it.
    setCarpetaDePartes(QStringLiteral(TOLVAN_CARPETA_DE_PARTES));
    FuenteEnMemoria fuente;
    const QString url = QStringLiteral("https://h/caras/X.SVG?v=2");
    // Stored under the full address, query included, because the source looks it up exactly. Upper
    // case and the query also take the avatar through the extension rule tested above.
    fuente.archivos[url] =
        "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect width='10' height='10' "
        "fill='#00ff00'/></svg>";
    DatosDeAvatar datos;
    datos.inicial = QStringLiteral("A");
    datos.imageUrl = url;
    UserAvatar avatar(datos, nullptr, &fuente);
    EXPECT_EQ(avatar.contenido(), UserAvatar::Contenido::svg);
    avatar.show();
    auto* svg = avatar.findChild<AvatarSvg*>();
    ASSERT_NE(svg, nullptr);
    // The AvatarSvg child is there at once, but the drawing inside it appears later, once the part
    // is loaded and the file has been read. It is found by object name and asked for its validity,
    // with a generous limit for the loading.
    ASSERT_TRUE(test::waitUntil(
        [&] {
            auto* dibujo = avatar.findChild<QWidget*>(QStringLiteral("avatar-svg-dibujo"));
            return dibujo && dibujo->property("svgValido").toBool();
        },
        5000));
    EXPECT_EQ(centroDe(avatar), QColor(0, 255, 0));
}

// The photo is scaled and cut round once for the widget's size; the next paints copy it, with
// no scaling handed to Qt's thread pool, and show what scaling it through the clip shows.
TEST(FotoSobreRespaldo, LaFotoRedondaSeHaceUnaVezYSePintaIgual) {
    // A portrait picture with a varying pattern: a crop that is off, a stretch or a different
    // scaling changes pixels, which a flat colour would hide.
    QImage grande(300, 400, QImage::Format_RGB32);
    for (int y = 0; y < grande.height(); ++y)
        for (int x = 0; x < grande.width(); ++x) grande.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    FuenteEnMemoria fuente;
    fuente.yaEnMemoria[QStringLiteral("http://s/a.png")] = grande;
    const QColor fondo(0x20, 0x30, 0x40);
    FotoSobreRespaldo foto(&fuente, fondo);
    foto.resize(48, 48);
    foto.setFoto(QStringLiteral("http://s/a.png"), 48);
    ASSERT_TRUE(foto.cargada());
    const QColor detras(0xEE, 0xEE, 0xEE);
    const auto pintar = [&] {
        QImage imagen(foto.size(), QImage::Format_RGB32);
        imagen.fill(detras);
        foto.render(&imagen);
        return imagen;
    };
    // The first paint may scale the photo and is thrown away; only the paint after it is measured.
    pintar();
    // The pool's thread count is taken between the two paints. If the second one handed scaling to
    // the pool, the count afterwards would differ.
    const int otros = test::soltarElConjunto();
    const QImage imagen = pintar();
    EXPECT_EQ(test::hilosDelConjunto(), otros) << "the photo was scaled again, in the thread pool";
    QImage directa(foto.size(), QImage::Format_RGB32);
    directa.fill(detras);
    {
        QPainter p(&directa);
        // The reference needs the same smoothing as the widget, or the comparison would measure
        // the scaling method and not the stored copy.
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF area(0, 0, 48, 48);
        QPainterPath circulo;
        circulo.addEllipse(area);
        p.setClipPath(circulo);
        p.fillRect(area, fondo);
        // The centred square of the portrait photo: (400 - 300) / 2 = 50 rows are left out at the
        // top and as many at the bottom.
        p.drawImage(area, grande, QRectF(0, 50, 300, 300));
    }
    int mayorDentro = 0, mayorEnElBorde = 0;
    for (int y = 0; y < imagen.height(); ++y)
        for (int x = 0; x < imagen.width(); ++x) {
            const QRgb a = imagen.pixel(x, y), b = directa.pixel(x, y);
            const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                    std::abs(qBlue(a) - qBlue(b))});
            // Distance from the pixel's middle to the disc's centre at (24, 24). The disc's radius
            // is 24, so stopping at 22 keeps the blended rim out of the strict group: pixel (1,
            // 24) is 22.5 away and counts as edge. The corners outside the disc count as edge too.
            const double r = std::hypot(x + 0.5 - 24, y + 0.5 - 24);
            (r < 22 ? mayorDentro : mayorEnElBorde) = std::max(r < 22 ? mayorDentro : mayorEnElBorde, d);
        }
    EXPECT_EQ(mayorDentro, 0);
    // Blending the cut photo rounds the edge's pixels once more: two steps of a channel at most.
    EXPECT_LE(mayorEnElBorde, 2);
    EXPECT_NE(imagen.pixelColor(24, 24), detras) << "no photo painted";
}

}  // namespace
}  // namespace tolvan

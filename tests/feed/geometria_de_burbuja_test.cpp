// The bubble's geometry: widths, corners, picture boxes, the text-with-time layout and the
// bubble column, and the flags that choose a bubble's parts.

#include "features/workspace/presentation/widgets/feed/chat_message_bubble.h"
#include "features/workspace/presentation/widgets/partes_de_burbuja/columna_de_burbuja.h"
#include "features/workspace/presentation/widgets/feed/texto_con_hora.h"

#include "core/json.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace tolvan {
namespace {

// Stands for a row with no width limit; the width cases below expect it to fall back to the second
// argument, not to pass infinity on.
constexpr double kInf = std::numeric_limits<double>::infinity();

// The expected widths take 0.75 of the row up to 700 and 0.72 beyond it, with a ceiling of 760. So
// 700 gives 525 while 701 gives 504.72, and 1200 gives 760 where the plain share would be 864.
TEST(AnchoMaximo, SigueLaReglaDeAnchos) {
    struct Caso {
        double entrante;
        bool conBoton;
        double esperado;
    };
    // The second argument, 1000, replaces an incoming width that is infinite or not a number,
    // hence 1000 * 0.72 in both of those cases. The button costs 36 at a width of 600: 600 * 0.75
    // is 450 and the case expects 414.
    const Caso casos[] = {
        {1000, false, 720},   {1200, false, 760}, {700, false, 525},         {600, true, 414},
        {701, false, 504.72}, {400, false, 300},  {kInf, true, 1000 * 0.72}, {std::nan(""), false, 1000 * 0.72},
    };
    for (const Caso& c : casos) {
        // A tolerance is needed because products such as 701 * 0.72 have no exact binary value.
        EXPECT_NEAR(ChatMessageBubble::anchoMaximo(c.entrante, 1000, c.conBoton), c.esperado, 1e-9)
            << "W=" << c.entrante << " boton=" << c.conBoton;
    }
    // The side button is never placed beside an unbounded row.
    EXPECT_TRUE(ChatMessageBubble::ponerBotonAlCostado(600, true));
    EXPECT_FALSE(ChatMessageBubble::ponerBotonAlCostado(kInf, true));
    EXPECT_FALSE(ChatMessageBubble::ponerBotonAlCostado(600, false));
}

// Bytes in hand settle the answer before the address is looked at, which is why the same pdf
// address gives true with bytes and false without. A missing or empty address without bytes is not
// a picture.
TEST(PareceImagen, DecidePorLaExtensionDelUltimoSegmento) {
    struct Caso {
        std::optional<QString> url;
        bool bytes;
        bool esperado;
    };
    // With an address alone, the text after the last dot of the last segment decides, whatever its
    // case. No dot there counts as a picture, and the dot in "/carpeta.v2/" does not matter
    // because it belongs to an earlier segment. A trailing dot leaves an empty extension, and a
    // query stays part of it ("png?v=2"), so both give false.
    const Caso casos[] = {
        {std::nullopt, true, true},
        {std::nullopt, false, false},
        {QString(), false, false},
        {QStringLiteral("/uploads/abc"), false, true},
        {QStringLiteral("/uploads/foto.JPG"), false, true},
        {QStringLiteral("/uploads/foto.webp"), false, true},
        {QStringLiteral("/uploads/informe.pdf"), false, false},
        {QStringLiteral("/uploads/informe.pdf"), true, true},
        {QStringLiteral("/uploads/foto.png?v=2"), false, false},
        {QStringLiteral("/carpeta.v2/sinpunto"), false, true},
        {QStringLiteral("/uploads/foto."), false, false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ChatMessageBubble::pareceImagen(c.url, c.bytes), c.esperado)
            << c.url.value_or("<none>").toStdString();
}

// The two limits are checked from both sides: 1000 units are still short and 1001 are long, 19
// line breaks are short and 20 are long. Either limit is enough by itself, as the strings made of
// line breaks are only 19 and 20 units long.
TEST(EsTextoLargo, MilUnidadesOVeinteSaltos) {
    EXPECT_FALSE(ChatMessageBubble::esTextoLargo(QString(1000, QLatin1Char('a'))));
    EXPECT_TRUE(ChatMessageBubble::esTextoLargo(QString(1001, QLatin1Char('a'))));
    EXPECT_FALSE(ChatMessageBubble::esTextoLargo(QString(19, QLatin1Char('\n'))));
    EXPECT_TRUE(ChatMessageBubble::esTextoLargo(QString(20, QLatin1Char('\n'))));
    // Code units, not characters: 501 emoji are 1002 units.
    QString emojis;
    // Each emoji is a surrogate pair in the UTF-16 that QString holds, so a count of characters
    // would give 501 and call this text short.
    for (int i = 0; i < 501; ++i) emojis += QString::fromUtf8("😀");
    EXPECT_TRUE(ChatMessageBubble::esTextoLargo(emojis));
}

TEST(Esquinas, LaDelRemitenteSeAfilaAlEmpezarLaTanda) {
    using E = ChatMessageBubble::Esquinas;
    // The first argument picks which of the first two radii may shrink to 6, and the second tells
    // whether it does. The parentheses around the braced value are required: without them the
    // macro would read its commas as separators between arguments.
    EXPECT_EQ(ChatMessageBubble::esquinas(true, true), (E{18, 6, 18, 18}));
    EXPECT_EQ(ChatMessageBubble::esquinas(true, false), (E{18, 18, 18, 18}));
    EXPECT_EQ(ChatMessageBubble::esquinas(false, true), (E{6, 18, 18, 18}));
    EXPECT_EQ(ChatMessageBubble::esquinas(false, false), (E{18, 18, 18, 18}));
}

// Checks the limits of each box: a sticker's side stops at 90, and a card takes its wished width
// unless the room minus 24 is less. With 200 of room and 280 wished that gives 176; with 10 of
// room the result stops at 0 instead of going negative.
TEST(Medidas, StickerTarjetasEImagenes) {
    EXPECT_EQ(ChatMessageBubble::ladoDeSticker(80), 80);
    EXPECT_EQ(ChatMessageBubble::ladoDeSticker(500), 90);
    EXPECT_EQ(ChatMessageBubble::anchoDeTarjeta(720, 300), 300);
    EXPECT_EQ(ChatMessageBubble::anchoDeTarjeta(200, 280), 176);
    EXPECT_EQ(ChatMessageBubble::anchoDeTarjeta(10, 280), 0);

    // The ratio is width over height. A third would make a 330 wide picture 990 high, so the
    // height is cut to 400 while the width stays at 330.
    EXPECT_EQ(ChatMessageBubble::cajaDeImagen(330, 1000.0 / 3000.0), QSizeF(330, 400));
    EXPECT_EQ(ChatMessageBubble::cajaDeImagen(330, 3.0), QSizeF(330, 110));
    const QSizeF angosta = ChatMessageBubble::cajaDeImagen(200, 3.0);
    EXPECT_EQ(angosta.width(), 200);
    EXPECT_NEAR(angosta.height(), 66.67, 0.01);
    // Without a ratio the box is square, and the width of 500 is first cut to 330.
    EXPECT_EQ(ChatMessageBubble::cajaDeImagen(500, std::nullopt), QSizeF(330, 330));
}

// The footer fits beside the text when the end of the last line, a gap of 6 and the footer's width
// add up to no more than the maximum. 254 + 6 + 40 is exactly 300 and fits; 255 gives 301 and the
// footer goes below, adding its 14 to the height.
TEST(TextoConHora, LaHoraVaAlLadoSoloSiCabe) {
    struct Caso {
        const char* nombre;
        QSizeF texto;
        // Where the last line ends, which can be short of the text's full width. Without a value
        // the full width is used, so 100 + 6 + 40 gives 146; a NaN makes the footer go below.
        std::optional<double> fin;
        QSizeF hora;
        double max;
        bool alLado;
        QSizeF tamano;
    };
    const Caso casos[] = {
        {"una palabra", {30, 20}, 30, {40, 14}, 300, true, {76, 20}},
        {"no cabe", {280, 60}, 260, {40, 14}, 300, false, {280, 74}},
        {"justo cabe", {254, 40}, 254, {40, 14}, 300, true, {300, 40}},
        {"un punto de más", {255, 40}, 255, {40, 14}, 300, false, {255, 54}},
        {"sin renglón usa el ancho", {100, 20}, std::nullopt, {40, 14}, 300, true, {146, 20}},
        {"fin no numérico", {100, 20}, std::nan(""), {40, 14}, 300, false, {100, 34}},
        {"hora más ancha que el texto", {10, 20}, 10, {45, 14}, 50, false, {45, 34}},
    };
    for (const Caso& c : casos) {
        // The layout takes text, footer and line end in that order, while the cases list the line
        // end before the footer.
        const auto r = TextoConHora::layout(Restricciones::sueltas(c.max), {c.texto, c.hora, c.fin});
        EXPECT_EQ(r.horaAlLado, c.alLado) << c.nombre;
        EXPECT_EQ(r.tamano, c.tamano) << c.nombre;
        EXPECT_EQ(r.posicionTexto, QPointF(0, 0)) << c.nombre;
        // The footer always sits in the bottom-right corner of the final size.
        EXPECT_EQ(r.posicionHora, QPointF(c.tamano.width() - c.hora.width(), c.tamano.height() - c.hora.height()))
            << c.nombre;
    }
    // Dry layout is the stacked form even where the real one puts the footer beside.
    EXPECT_EQ(TextoConHora::dryLayout(Restricciones::sueltas(300), {30, 20}, {40, 14}), QSizeF(40, 34));
    // The size is constrained to the incoming constraints.
    const auto tope = TextoConHora::layout({0, 300, 0, 30}, {{280, 60}, {40, 14}, 260});
    // 260 + 6 + 40 is 306, over 300, so the footer goes below; the stacked height of 74 is then
    // cut to the maximum of 30.
    EXPECT_EQ(tope.tamano, QSizeF(280, 30));
    // The widest form is text, gap and footer in one line; the narrowest, checked next, is the
    // wider of the two pieces, as they can be stacked.
    EXPECT_EQ(TextoConHora::anchoMaximo(100, 40), 146);
    EXPECT_EQ(TextoConHora::anchoMinimo(30, 40), 40);
}

// A part of a bubble that wraps like text: as wide as it can up to `natural`.
ColumnaDeBurbuja::Hijo parte(double natural, double alto, bool estirar = false,
                             std::vector<double>* anchosPedidos = nullptr) {
    // The pointer is captured by value, so the vector it points to must live until the layout has
    // run. Each measurement records the minimum width it was given, which shows how often and how
    // tightly a part was measured.
    return {[=](const Restricciones& c) {
                if (anchosPedidos) anchosPedidos->push_back(c.minAncho);
                return QSizeF(std::clamp(natural, c.minAncho, c.maxAncho), alto);
            },
            estirar};
}

// The column is as wide as its widest part, within the constraints, and as high as the sum of its
// parts. Parts marked to stretch are brought to that width, which is known only after a first
// measurement.
TEST(ColumnaDeBurbuja, TomaElAnchoDeLaParteMasAncha) {
    std::vector<double> pedidos;
    const auto corta =
        ColumnaDeBurbuja::layout(Restricciones::sueltas(300), {parte(120, 30, true, &pedidos), parte(200, 40)});
    EXPECT_EQ(corta.tamano, QSizeF(200, 70));
    EXPECT_EQ(corta.tamanos[0], QSizeF(200, 30)) << "la cita se estira al ancho de la columna";
    // The first request is loose, with a minimum of 0; the second carries the column's width of
    // 200 as its minimum and so turns the 120 wide part into one of 200.
    EXPECT_EQ(pedidos, (std::vector<double>{0, 200})) << "lo estirado se mide dos veces";
    EXPECT_EQ(corta.posiciones[1], QPointF(0, 30));

    // Here the stretched part is itself the widest, so the column takes 280 and the plain part
    // beside it in the list is left at 200.
    const auto larga = ColumnaDeBurbuja::layout(Restricciones::sueltas(300), {parte(280, 30, true), parte(200, 40)});
    EXPECT_EQ(larga.tamano, QSizeF(280, 70));
    EXPECT_EQ(larga.tamanos[1], QSizeF(200, 40)) << "el texto conserva su ancho";

    const auto tope = ColumnaDeBurbuja::layout(Restricciones::sueltas(300), {parte(500, 10, true), parte(50, 10)});
    EXPECT_EQ(tope.tamano, QSizeF(300, 20));

    // With no parts the result is the minimum of the constraints, 40 by 12, not zero.
    const auto vacia = ColumnaDeBurbuja::layout({40, 300, 12, 100}, {});
    EXPECT_EQ(vacia.tamano, QSizeF(40, 12));
    EXPECT_EQ(ColumnaDeBurbuja::dryLayout(Restricciones::sueltas(300), {parte(120, 30, true), parte(200, 40)}),
              corta.tamano);
    EXPECT_EQ(ColumnaDeBurbuja::anchoIntrinseco({10, 50, 20}), 50);
    EXPECT_EQ(ColumnaDeBurbuja::altoIntrinseco({10, 50, 20}), 80);
}

// Goes through the same Message::fromMap as the other cases built from maps, so the flags are
// tested on what the reader makes of the JSON.
Message leer(const char* json) { return Message::fromMap(parseJson(json)); }

TEST(BanderasDeBurbuja, EligenLasPartesDelMensaje) {
    using B = ChatMessageBubble::Banderas;
    struct Caso {
        const char* nombre;
        const char* mapa;
        // A pointer to a member lets one table check a different flag in each row; the other flags
        // of that row are not looked at.
        bool B::*bandera;
        bool esperado;
    };
    // A text of two spaces counts as no text for the poll. A link in the text takes the footer
    // away from its side. The failure cases depend on isMe: the same failed text has a side button
    // when mine and none when it is another's.
    const Caso casos[] = {
        {"encuesta sin datos y sin texto", R"({"id":"1","type":"poll","text":"  "})", &B::sinContenido, true},
        {"encuesta sin datos con texto", R"({"id":"1","type":"poll","text":"hola"})", &B::horaAlLado, true},
        {"texto con enlace", R"({"id":"1","text":"mirá https://x.org ya"})", &B::horaAlLado, false},
        {"texto simple", R"({"id":"1","text":"hola"})", &B::horaAlLado, true},
        {"imagen pdf", R"({"id":"1","type":"image","mediaUrl":"/u/a.pdf"})", &B::pareceImagen, false},
        {"imagen sin punto", R"({"id":"1","type":"image","mediaUrl":"/u/abc"})", &B::pareceImagen, true},
        {"foto con pie", R"({"id":"1","type":"image","mediaUrl":"/u/a.png","text":"playa"})", &B::horaAlLado, true},
        {"texto fallido cancelado", R"({"id":"1","isMe":true,"status":"failed","falloCodigo":"cancelado"})",
         &B::conBotonAlCostado, false},
        {"texto fallido", R"({"id":"1","isMe":true,"status":"failed","text":"x"})", &B::conBotonAlCostado, true},
        {"texto fallido no es medio", R"({"id":"1","isMe":true,"status":"failed","text":"x"})", &B::noSalio, false},
        {"foto fallida", R"({"id":"1","type":"image","isMe":true,"status":"failed"})", &B::noSalio, true},
        {"foto sin fuente", R"({"id":"1","type":"image","isMe":true,"status":"failed","falloCodigo":"sin_fuente"})",
         &B::puedeReintentar, false},
        {"contacto fallido sin registro", R"({"id":"1","type":"contact","isMe":true,"status":"failed"})", &B::noSalio,
         false},
        {"ajeno fallido", R"({"id":"1","status":"failed","text":"x"})", &B::conBotonAlCostado, false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ChatMessageBubble::banderasDe(leer(c.mapa)).*c.bandera, c.esperado) << c.nombre;
}

// The shell is chosen in order: a system message stays a notice even when deleted, and a deleted
// sticker becomes the deleted shell before its type counts.
TEST(BanderasDeBurbuja, CascaraYHolgura) {
    using C = ChatMessageBubble::Cascara;
    EXPECT_EQ(ChatMessageBubble::cascaraDe(leer(R"({"type":"system","deleted":true})")), C::aviso);
    EXPECT_EQ(ChatMessageBubble::cascaraDe(leer(R"({"type":"sticker","deleted":true})")), C::eliminado);
    EXPECT_EQ(ChatMessageBubble::cascaraDe(leer(R"({"type":"sticker"})")), C::sticker);
    EXPECT_EQ(ChatMessageBubble::cascaraDe(leer(R"({"type":"file"})")), C::burbuja);
    // A bare JSON member without outer braces, so that it can be spliced into a text message and a
    // sticker. The first then needs 8 of slack below it, the second none.
    const char* reacciones = R"("reactions":[{"emoji":"👍","userId":"u1"}])";
    EXPECT_EQ(ChatMessageBubble::holguraInferior(leer((std::string(R"({"text":"a",)") + reacciones + "}").c_str())), 8);
    EXPECT_EQ(
        ChatMessageBubble::holguraInferior(leer((std::string(R"({"type":"sticker",)") + reacciones + "}").c_str())), 0);
    EXPECT_EQ(ChatMessageBubble::holguraInferior(leer(R"({"text":"a"})")), 0);
}

}  // namespace
}  // namespace tolvan

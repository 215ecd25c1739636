// The send-status pieces and the fallback views: what each shows for a message's progress,
// failure and type.

#include "features/workspace/presentation/widgets/partes_de_burbuja/burbuja_de_respaldo.h"
#include "features/workspace/presentation/widgets/feed/estado_de_envio.h"

#include "core/json.h"
#include "core/ui/etiquetas/etiquetas_de_tiempo.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tolvan {
namespace {

// The colour checks below read the same palette that is handed to the code under test, so they pin
// which palette field is used, or how two colours relate, and not fixed colour values.
const TolvanColors& tema() { return TolvanColors::light(); }

TEST(CirculoDeSubida, ArcoYValorAccesible) {
    struct Caso {
        double progreso;
        bool indeterminado;
        const char* valor;
    };
    // Only a progress strictly between 0 and 1 counts as measurable. The ends 0 and 1 and the
    // out-of-range 1.7 and -1 give an indeterminate circle with an empty accessible value. The
    // percentage is rounded: 0.375 is 37.5 and reads 38, while 0.004 reads 0 and is still
    // determinate.
    const Caso casos[] = {
        {0, true, ""},  {0.375, false, "38 % subido"}, {0.004, false, "0 % subido"}, {1, true, ""}, {1.7, true, ""},
        {-1, true, ""},
    };
    for (const Caso& c : casos) {
        const auto v = CirculoDeSubida::vista(c.progreso, false, tema());
        EXPECT_EQ(v.indeterminado, c.indeterminado) << c.progreso;
        EXPECT_EQ(v.valorAccesible, QString::fromUtf8(c.valor)) << c.progreso;
        EXPECT_EQ(v.etiqueta, QStringLiteral("Cancelar envío"));
        EXPECT_EQ(v.clave, QStringLiteral("cancelar-envio"));
    }
    // The fraction keeps the exact progress; only the spoken percentage is rounded to 38.
    EXPECT_DOUBLE_EQ(CirculoDeSubida::vista(0.375, false, tema()).fraccion, 0.375);
    // The second argument picks the colour: the text colour when true, the accent when false.
    EXPECT_EQ(CirculoDeSubida::vista(0.5, true, tema()).color, tema().texto);
    EXPECT_EQ(CirculoDeSubida::vista(0.5, false, tema()).color, tema().acento);

    // The arc is drawn: at 0.375 the ring's right side (a quarter turn from the top,
    // clockwise) carries the accent, its left side only the faint track.
    QImage img(64, 64, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels. White gives both samples a known light background.
    img.fill(Qt::white);
    {
        // The inner block destroys the painter, which ends the drawing before the pixels are read.
        QPainter p(&img);
        CirculoDeSubida::pintar(p, QRectF(0, 0, 64, 64), CirculoDeSubida::vista(0.375, false, tema()), false, tema());
    }
    // 0.375 of a turn is 135 degrees, so the arc passes the 90 degree point on the right and stops
    // well before 270 on the left. Columns 58 and 5 mirror each other, each 5.5 px from its edge
    // at the pixel's centre, so both samples fall on the same part of the ring.
    const QColor derecha = img.pixelColor(58, 32);
    const QColor izquierda = img.pixelColor(5, 32);
    EXPECT_LT(derecha.lightness(), izquierda.lightness());
}

// The code is dereferenced straight away, so callers must pass one that CodigoDeFallo::desde
// recognises.
FalloDeEnvio fallo(const char* codigo, const char* texto, std::optional<QString> detalle = std::nullopt) {
    return FalloDeEnvio(*CodigoDeFallo::desde(codigo), QString::fromUtf8(texto), std::move(detalle));
}

TEST(AvisoDeEnvioFallido, SegunElCodigo) {
    struct Caso {
        const char* nombre;
        std::optional<FalloDeEnvio> fallo;
        bool cancelado;
        const char* etiqueta;
        QStringList claves;
        QStringList dialogo;
    };
    // QStringList equality also compares order, so these lists fix the order in which the actions
    // are offered, not just which ones exist.
    const QStringList ambas{QStringLiteral("reintentar-envio"), QStringLiteral("quitar-envio")};
    const QStringList soloQuitar{QStringLiteral("quitar-envio")};
    const QStringList dialogoCompleto{QStringLiteral("Quitar"), QStringLiteral("Reintentar"), QStringLiteral("Cerrar")};
    // A missing failure record falls back to a generic reason. A cancelled send shows its own text
    // without the "No se envió:" prefix and can still be retried. Of these cases only muy_grande
    // loses the retry, both in the notice and in the dialog.
    const Caso casos[] = {
        {"sin registro", std::nullopt, false, "No se envió: No se pudo enviar", ambas, dialogoCompleto},
        {"cancelado", fallo("cancelado", "Cancelaste el envío"), true, "Cancelaste el envío", ambas, dialogoCompleto},
        {"muy grande",
         fallo("muy_grande", "Supera el máximo"),
         false,
         "No se envió: Supera el máximo",
         soloQuitar,
         {QStringLiteral("Quitar"), QStringLiteral("Cerrar")}},
        {"sin conexión", fallo("sin_conexion", "Sin conexión"), false, "No se envió: Sin conexión", ambas,
         dialogoCompleto},
    };
    for (const Caso& c : casos) {
        const auto v = AvisoDeEnvioFallido::vista(c.fallo, tema());
        EXPECT_EQ(v.cancelado, c.cancelado) << c.nombre;
        EXPECT_EQ(v.etiquetaAccesible, QString::fromUtf8(c.etiqueta)) << c.nombre;
        QStringList claves;
        for (const auto& a : v.acciones) claves << a.clave;
        EXPECT_EQ(claves, c.claves) << c.nombre;
        // A cancelled send uses the secondary text colour. The others use the danger colour after
        // legible has fitted it to the own-message bubble, so comparing with plain peligro could
        // fail.
        EXPECT_EQ(v.color,
                  c.cancelado ? tema().textoSecundario : tema().legible(tema().peligro, tema().burbujaPropia, 4.5))
            << c.nombre;
        EXPECT_EQ(AvisoDeEnvioFallido::detalle(c.fallo).acciones, c.dialogo) << c.nombre;
    }
    // The title follows the code, not the text: "x" appears nowhere in it.
    EXPECT_EQ(AvisoDeEnvioFallido::detalle(fallo("cancelado", "x")).titulo, QStringLiteral("Envío cancelado"));
    EXPECT_EQ(AvisoDeEnvioFallido::detalle(std::nullopt).titulo, QStringLiteral("No se pudo enviar"));
    // Without a detail the optional stays empty instead of holding an empty string.
    EXPECT_FALSE(AvisoDeEnvioFallido::detalle(fallo("servidor", "x")).detalle.has_value());
    EXPECT_EQ(AvisoDeEnvioFallido::detalle(fallo("servidor", "x", QStringLiteral("Probá más tarde"))).detalle,
              QStringLiteral("Probá más tarde"));
}

TEST(BotonesYTilde, TextosYEtiquetas) {
    EXPECT_EQ(BotonReintentarAlCostado::vista(true).tooltip, QStringLiteral("Reintentar"));
    EXPECT_EQ(BotonReintentarAlCostado::vista(true).etiqueta, QStringLiteral("Reintentar envío"));
    // With false the button explains the failure instead of offering a retry, and its icon changes
    // to the exclamation mark.
    EXPECT_EQ(BotonReintentarAlCostado::vista(false).tooltip, QStringLiteral("Por qué no se envió"));
    EXPECT_EQ(BotonReintentarAlCostado::vista(false).icono, IconoDeEnvio::exclamacion);

    struct Caso {
        std::optional<MessageStatus> estado;
        bool reintento;
        IconoDeEnvio icono;
        const char* etiqueta;
        bool tocable;
    };
    // A message with no status is shown as sent. The retry flag alone does not make the tick
    // tappable: pending with true stays inert, and only failed with true responds and changes its
    // label.
    const Caso casos[] = {
        {MessageStatus::pending, true, IconoDeEnvio::reloj, "Enviando", false},
        {std::nullopt, false, IconoDeEnvio::unaMarca, "Enviado", false},
        {MessageStatus::sent, false, IconoDeEnvio::unaMarca, "Enviado", false},
        {MessageStatus::delivered, false, IconoDeEnvio::dosMarcas, "Entregado", false},
        {MessageStatus::read, false, IconoDeEnvio::dosMarcas, "Leído", false},
        {MessageStatus::failed, false, IconoDeEnvio::error, "No se envió", false},
        {MessageStatus::failed, true, IconoDeEnvio::error, "No se envió. Tocá para reintentar", true},
    };
    for (const Caso& c : casos) {
        const auto v = MessageStatusTick::vista(c.estado, c.reintento, tema());
        EXPECT_EQ(v.icono, c.icono) << c.etiqueta;
        EXPECT_EQ(v.etiqueta, QString::fromUtf8(c.etiqueta));
        EXPECT_EQ(v.tocable, c.tocable) << c.etiqueta;
    }
    const auto leido = MessageStatusTick::vista(MessageStatus::read, false, tema());
    // This sets a minimum contrast, so the read colour may change as long as it stays
    // distinguishable on the own-message bubble.
    EXPECT_GE(TolvanColors::contrast(leido.color, tema().burbujaPropia), 2.2);
    EXPECT_EQ(MessageStatusTick::cancelado(tema()).etiqueta, QStringLiteral("Envío cancelado"));
}

TEST(BurbujaDeRespaldo, TituloYLineaSegunTipoYDireccion) {
    struct Caso {
        const char* mapa;
        std::optional<QString> direccion;
        const char* titulo;
        const char* linea;
        bool abreVisor;
    };
    // The sender joins the title only for other people's messages, so the audio with isMe drops
    // "Yo". With an address, the image opens the viewer and the video only offers the download.
    // The last case passes an optional that holds an empty string, which must behave like no
    // address at all.
    const Caso casos[] = {
        {R"({"id":"v1","type":"video","sender":"Ana","time":"9:05"})", QStringLiteral("http://s/u/v.mp4"),
         "Video · Ana", "Tocá para descargar · 9:05", false},
        {R"({"id":"i1","type":"image","sender":"Ana"})", QStringLiteral("http://s/u/i.png"), "Foto · Ana",
         "Tocá para ver o descargar", true},
        {R"({"id":"x","type":"audio","isMe":true,"sender":"Yo"})", std::nullopt, "Audio",
         "No se pudo mostrar este mensaje", false},
        {R"({"id":"x","type":"rara"})", QString(), "Mensaje", "No se pudo mostrar este mensaje", false},
    };
    for (const Caso& c : casos) {
        const auto v = BurbujaDeRespaldo::vista(Message::respaldo(parseJson(c.mapa)), c.direccion);
        EXPECT_EQ(v.titulo, QString::fromUtf8(c.titulo)) << c.mapa;
        EXPECT_EQ(v.linea, QString::fromUtf8(c.linea)) << c.mapa;
        // Both nullopt and an empty string must come out as no address.
        EXPECT_EQ(v.direccion.has_value(), c.direccion && !c.direccion->isEmpty()) << c.mapa;
        EXPECT_EQ(v.abreVisor, c.abreVisor) << c.mapa;
        EXPECT_EQ(v.clave, QStringLiteral("burbuja-de-respaldo"));
    }
    // A map without a time text shows the clock of its creation time, as every bubble does.
    const int64_t creado = 1'700'000'000'000;
    // The createdAtMs inside the JSON must stay equal to creado, because the expected line is
    // built from that constant.
    const auto sinHora = BurbujaDeRespaldo::vista(
        Message::respaldo(parseJson(R"({"id":"f1","type":"file","createdAtMs":1700000000000})")),
        QStringLiteral("http://s/u/f.pdf"));
    // Both sides of the next check call clockLabel, so it holds in whatever time zone the test
    // runs. It would also hold if the label were empty, which this line rules out.
    EXPECT_FALSE(clockLabel(creado).isEmpty());
    EXPECT_EQ(sinHora.linea, QStringLiteral("Tocá para descargar · ") + clockLabel(creado));
    // Even with no address or sender, the viewer title has a default and the cache key is built
    // from the message id: i1 gives msg_i1.
    const auto foto = BurbujaDeRespaldo::vista(Message::respaldo(parseJson(R"({"id":"i1","type":"image"})")), {});
    EXPECT_EQ(foto.tituloDelVisor, QStringLiteral("Imagen"));
    EXPECT_EQ(foto.claveDeCache, QStringLiteral("msg_i1"));
    // This view needs only the message type, and its accessible label is the title followed by the
    // explanation.
    const auto contenido = ContenidoDeRespaldo::vista(MessageType::poll);
    EXPECT_EQ(contenido.titulo, QStringLiteral("Encuesta"));
    EXPECT_EQ(contenido.etiquetaAccesible, QStringLiteral("Encuesta. Este mensaje no se puede mostrar"));
}

}  // namespace
}  // namespace tolvan

// Socket frames as the server writes them, each handed to the handler of its type.

#include "features/workspace/data/live/decodificador_de_eventos.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace tolvan {
namespace {

// Writes down every call it gets, as "handler chatId tempId"; a handler answers `guardar`.
class ReceptorQueAnota final : public ReceptorDeEventos {
public:
    // Handlers, change notices and saves share one list, so a test checks their order as well as
    // their number.
    std::vector<std::string> llamadas;
    // Compact JSON of the latest event handed to a handler. Each handler call overwrites it, and
    // it stays empty while no handler has run.
    std::string payloadVisto;
    // One answer serves all the handlers. With true, `despachar` is expected to go on to
    // `guardarChat` when the event names a chat. With false, that call must not come.
    bool guardar = true;

    void cambioDelServidor() override { llamadas.push_back("cambio"); }
    void guardarChat(const QString& chatId) override { llamadas.push_back("guardar " + chatId.toStdString()); }

// Each use defines one override whose recorded name is the method's own name, taken with
// `#nombre`, so the expected texts below must spell the methods exactly. `override` makes the
// build fail if a handler is renamed or its signature changes in the interface.
#define ANOTA(nombre)                             \
    bool nombre(const EventoEnVivo& e) override { \
        anotar(#nombre, e);                       \
        return guardar;                           \
    }
    ANOTA(mensajeNuevo)
    ANOTA(mensajeActualizado)
    ANOTA(mensajeRechazado)
    ANOTA(acuseDeEstado)
    ANOTA(acuse)
    ANOTA(leidoEnOtroLado)
    ANOTA(escritura)
    ANOTA(presencia)
    ANOTA(disponibilidad)
    ANOTA(chatActualizado)
    ANOTA(chatQuitado)
    ANOTA(chatFijado)
    ANOTA(mensajeFijado)
    ANOTA(archivoOMarca)
    ANOTA(destacado)
    ANOTA(filtrosActualizados)
    ANOTA(tareaActualizada)
    ANOTA(etiqueta)
    ANOTA(tableroReordenado)
    ANOTA(columnasDelTablero)
    ANOTA(presenciaDeEnlace)
    ANOTA(enlaceCerrado)
    ANOTA(otroTipo)
#undef ANOTA

private:
    // An absent id is written as "-", which keeps the three fields in place and tells a missing id
    // from an empty one. A typing event for c1 without a temp id becomes "escritura c1 -".
    void anotar(const char* nombre, const EventoEnVivo& e) {
        std::string linea = nombre;
        linea += " " + e.chatId().value_or(QStringLiteral("-")).toStdString();
        linea += " " + e.clientTempId().value_or(QStringLiteral("-")).toStdString();
        llamadas.push_back(linea);
        // `dump()` without arguments adds no spaces or line breaks, so tests can compare the text
        // exactly. A null payload would be noted as "null".
        payloadVisto = e.payload().dump();
    }
};

// The separator goes in only once `r` holds text: "cambio" and "otroTipo - -" give "cambio |
// otroTipo - -". An empty list gives an empty string, which is what the table expects for a
// dropped frame.
std::string unir(const std::vector<std::string>& partes) {
    std::string r;
    for (const auto& p : partes) r += (r.empty() ? "" : " | ") + p;
    return r;
}

// One row of the table: the raw text of a frame and the joined calls it must cause. An empty
// `llamadas` means that the receiver must not be called at all.
struct Caso {
    const char* frame;
    const char* llamadas;
};

class DecodificadorDeEventosTest : public ::testing::TestWithParam<Caso> {};

// Each row gets its own receiver with `guardar` left at true. Comparing the whole joined sequence
// makes an extra, missing or misplaced call fail, and the frame is printed to show which row it
// was.
TEST_P(DecodificadorDeEventosTest, CadaFrameLlegaASuManejador) {
    ReceptorQueAnota r;
    DecodificadorDeEventos::despachar(QString::fromUtf8(GetParam().frame), r);
    EXPECT_EQ(unir(r.llamadas), GetParam().llamadas) << GetParam().frame;
}

// In these rows a change notice comes before the handler, and the save comes last, only for events
// that carry a chat id. When adding a type, decide whether it needs "cambio": chat.updated has it,
// chat.pinned does not. Some types share a handler, such as message.delivered and message.read.
// The chat.updated row with a numeric chatId shows that the notice is sent before the envelope is
// found invalid, so it stands alone there.
INSTANTIATE_TEST_SUITE_P(
    FramesDelServidor, DecodificadorDeEventosTest,
    ::testing::Values(
        Caso{R"({"type":"message.new","chatId":"c1","clientTempId":"1700000000000","payload":{"id":"m1"}})",
             "mensajeNuevo c1 1700000000000 | guardar c1"},
        Caso{R"({"type":"message.updated","chatId":"c1","payload":{"id":"m1","text":"editado"}})",
             "mensajeActualizado c1 - | guardar c1"},
        Caso{R"({"type":"message.rejected","chatId":"c1","clientTempId":"17","payload":{"code":"bloqueado"}})",
             "mensajeRechazado c1 17 | guardar c1"},
        Caso{R"({"type":"message.delivered","chatId":"c1","payload":{"messageIds":["m1"]}})",
             "acuseDeEstado c1 - | guardar c1"},
        Caso{R"({"type":"message.read","chatId":"c1","payload":{"messageIds":["m1"]}})",
             "acuseDeEstado c1 - | guardar c1"},
        Caso{R"({"type":"message.receipt","chatId":"c1","payload":{}})", "acuse c1 - | guardar c1"},
        Caso{R"({"type":"read.sync","chatId":"c1"})", "leidoEnOtroLado c1 - | guardar c1"},
        Caso{R"({"type":"typing","chatId":"c1","payload":{"userId":"u2","isTyping":true}})",
             "escritura c1 - | guardar c1"},
        // Presence names no chat: nothing to write through.
        Caso{R"({"type":"presence","payload":{"userId":"u2","online":true}})", "presencia - -"},
        Caso{R"({"type":"availability.updated","payload":{"userId":"u2"}})", "cambio | disponibilidad - -"},
        Caso{R"({"type":"chat.updated","chatId":"c1","payload":{"name":"Nuevo"}})",
             "cambio | chatActualizado c1 - | guardar c1"},
        Caso{R"({"type":"chat.removed","chatId":"c1"})", "cambio | chatQuitado c1 - | guardar c1"},
        Caso{R"({"type":"chat.pinned","chatId":"c1","payload":{"pinnedAt":5}})", "chatFijado c1 - | guardar c1"},
        Caso{R"({"type":"chat.pinned_message","chatId":"c1","payload":{}})", "mensajeFijado c1 - | guardar c1"},
        Caso{R"({"type":"chat.archived","chatId":"c1","payload":{"archived":true}})",
             "archivoOMarca c1 - | guardar c1"},
        Caso{R"({"type":"chat.marked_unread","chatId":"c1","payload":{}})", "archivoOMarca c1 - | guardar c1"},
        Caso{R"({"type":"message.starred","payload":{"messageId":"m1"}})", "destacado - -"},
        Caso{R"({"type":"chat_filters.updated"})", "filtrosActualizados - -"},
        Caso{R"({"type":"milestone.updated","chatId":"c1","payload":{"id":"t1"}})",
             "cambio | tareaActualizada c1 - | guardar c1"},
        Caso{R"({"type":"label.updated","chatId":"c1","payload":{"id":"l1"}})", "etiqueta c1 - | guardar c1"},
        Caso{R"({"type":"label.deleted","chatId":"c1","payload":{"id":"l1"}})", "etiqueta c1 - | guardar c1"},
        Caso{R"({"type":"board.reordered","chatId":"c1","payload":{"columnKeys":["a"]}})",
             "tableroReordenado c1 - | guardar c1"},
        Caso{R"({"type":"tablero.columnas","chatId":"c1","payload":{"estados":[]}})",
             "columnasDelTablero c1 - | guardar c1"},
        Caso{R"({"type":"link.presence","chatId":"c1","payload":{"linkId":"k"}})",
             "presenciaDeEnlace c1 - | guardar c1"},
        Caso{R"({"type":"link.closed","chatId":"c1","payload":{"id":"k"}})", "enlaceCerrado c1 - | guardar c1"},
        // Types that only tell screens to fetch again.
        Caso{R"({"type":"equipos.updated"})", "cambio | otroTipo - -"},
        Caso{R"({"type":"member.removed","chatId":"c1"})", "cambio | otroTipo c1 - | guardar c1"},
        Caso{R"({"type":"availability.options.updated"})", "cambio | otroTipo - -"},
        Caso{R"({"type":"mi_tablero.updated"})", "cambio | otroTipo - -"},
        Caso{R"({"type":"pedido.actualizado"})", "cambio | otroTipo - -"},
        // Unknown types and frames without a type reach the catch-all handler.
        Caso{R"({"type":"algo.nuevo","chatId":"c1"})", "otroTipo c1 - | guardar c1"},
        Caso{R"({"chatId":"c1"})", "otroTipo c1 - | guardar c1"},
        // Malformed envelopes are dropped; a counted type is still counted.
        Caso{R"({"type":7,"chatId":"c1"})", ""}, Caso{R"({"type":"message.new","chatId":12,"payload":{}})", ""},
        Caso{R"({"type":"chat.updated","chatId":12,"payload":{}})", "cambio"},
        Caso{R"({"type":"message.new","chatId":"c1","clientTempId":5,"payload":{}})", ""},
        Caso{R"(["message.new"])", ""}, Caso{R"("hola")", ""}, Caso{"{no es json", ""}, Caso{"", ""}));

TEST(DecodificadorDeEventos, ElManejadorVeLaCargaYDecideSiSeGuarda) {
    ReceptorQueAnota r;
    // The same type with `guardar` at true gives "mensajeActualizado c1 - | guardar c1" in the
    // table, so the missing second call below comes from the handler's answer alone.
    r.guardar = false;
    DecodificadorDeEventos::despachar(
        QStringLiteral(R"({"type":"message.updated","chatId":"c1","payload":{"id":"m1","text":"ñandú"}})"), r);
    EXPECT_EQ(unir(r.llamadas), "mensajeActualizado c1 -");
    // The accented letters must survive the trip from QString to JSON and back to text. `dump()`
    // leaves non-ASCII characters as UTF-8 instead of escaping them, so the literal can be
    // compared directly.
    EXPECT_EQ(r.payloadVisto, R"({"id":"m1","text":"ñandú"})");

    // A frame without a payload gives its handler a null payload, not an object.
    const auto sinCarga = EventoEnVivo::decodificar(R"({"type":"typing","chatId":"c1"})");
    // This has to be an ASSERT, since the lines below dereference the optional.
    ASSERT_TRUE(sinCarga);
    EXPECT_TRUE(sinCarga->payload().is_null());
    EXPECT_FALSE(sinCarga->payloadEsObjeto());
}

}  // namespace
}  // namespace tolvan

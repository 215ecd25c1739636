// Every reader of the message records against hostile maps: each key of a sane map
// replaced in turn by values of the wrong kind, NaN and huge numbers, blank texts, broken
// UTF-16, deep nesting. Nothing may crash; each reader reads what it can or fails the way
// its record says, and what it gives back is well formed.

#include "features/workspace/domain/models/asistencia_de_evento.h"
#include "features/workspace/domain/models/chat.h"
#include "features/workspace/domain/models/contacto_compartido.h"
#include "features/workspace/domain/models/encuesta.h"
#include "features/workspace/domain/models/evento.h"
#include "features/workspace/domain/models/fallo_de_envio.h"
#include "features/workspace/domain/models/json_read.h"
#include "features/workspace/domain/models/message.h"
#include "features/workspace/domain/models/reacciones_de_mensaje.h"
#include "features/workspace/domain/models/text_helpers.h"
#include "features/workspace/domain/models/ubicacion.h"
#include "features/workspace/domain/models/vista_previa.h"

#include "core/clock.h"
#include "message_test_util.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

using tolvan::Json;

namespace {

// The name goes into the failure message, where values such as broken text or deep nesting would
// be unreadable.
struct Hostil {
    const char* name;
    Json value;
};

// Wraps an empty list in the given number of one-key maps, from the inside out. Each round moves
// the value built so far into the next map, so building it needs no recursion.
Json anidado(int niveles) {
    Json v = Json::array();
    for (int i = 0; i < niveles; ++i) v = Json::object({{"x", std::move(v)}});
    return v;
}

const std::vector<Hostil>& hostiles() {
    // Besides wrong kinds, the values reach the edges of number conversion: NaN, both infinities,
    // 1e300 and the largest unsigned value do not fit a signed 64-bit integer. One broken text is
    // split into two literals because its hex escape would otherwise take in the following "b" as
    // another digit.
    static const std::vector<Hostil> valores{
        {"null", nullptr},
        {"true", true},
        {"false", false},
        {"zero", 0},
        {"negative", -1},
        {"nan", std::nan("")},
        {"inf", std::numeric_limits<double>::infinity()},
        {"negInf", -std::numeric_limits<double>::infinity()},
        {"huge", 1e300},
        {"maxUnsigned", std::numeric_limits<uint64_t>::max()},
        {"minInt", std::numeric_limits<int64_t>::min()},
        {"fraction", 0.5},
        {"empty", ""},
        {"blank", " \t\n "},
        {"nanText", "NaN"},
        {"numericText", " 42 "},
        {"loneSurrogate",
         "a\xED\xA0\x80"
         "b"},
        {"loneLowFirst", "\xED\xB8\x80x"},
        {"invalidUtf8", "\xFF\xFE"},
        {"emptyList", Json::array()},
        {"emptyMap", Json::object()},
        {"listOfJunk", Json::array({nullptr, 1, "x", Json::array(), Json::object({{"userId", 5}})})},
        {"deep", anidado(1000)},
        {"binary", Json::binary({1, 2, 3})},
    };
    return valores;
}

// A sane map with every key the reader looks at.
struct Lector {
    // Becomes the end of the test's name, so it has to be unique among the readers and made of
    // letters, digits or underscores.
    const char* name;
    // Also the source of the keys to attack: a key left out of this map is never replaced or
    // removed by the test.
    Json sano;
    // Runs the reader on a map and checks what it gave; must not throw anything unexpected.
    std::function<void(const Json&, const std::string& where)> leer;
    // GoogleTest finds this by argument lookup and prints the name in place of the raw bytes of
    // the struct.
    friend void PrintTo(const Lector& l, std::ostream* os) { *os << l.name; }
};

// No lone surrogates left in a display text.
void bienFormado(const QString& text, const std::string& where) { EXPECT_EQ(tolvan::sanearUtf16(text), text) << where; }

// An absent text is fine; only one that is present has to be well formed.
void bienFormado(const std::optional<QString>& text, const std::string& where) {
    if (text) bienFormado(*text, where);
}

// A fixed time, equal to the start of the sane events, so that relative dates and timestamps don't
// vary between runs.
const tolvan::ManualClock& reloj() {
    static const tolvan::ManualClock clock{1'700'000'000'000};
    return clock;
}

// Checks both ways of reading a message. respaldo runs outside the try block because it has to
// give a message for any value at all, while fromMap may refuse a few. A message that was read
// must then survive being written, reread and passed to the reaction grouping.
void leerMensaje(const Json& map, const std::string& where) {
    const tolvan::Message r = tolvan::Message::respaldo(map);
    bienFormado(r.sender, where);
    bienFormado(r.time, where);
    tolvan::Message m;
    try {
        m = tolvan::Message::fromMap(map);
    } catch (const tolvan::ErrorDeLectura&) {
        // Only a quoted message, a task place or a reaction too deeply nested to copy.
        EXPECT_TRUE(where.find("replyTo") != std::string::npos || where.find("milestoneEstado") != std::string::npos ||
                    where.find("reactions") != std::string::npos)
            << where;
        return;
    }
    for (const QString* t : {&m.sender, &m.text, &m.time}) bienFormado(*t, where);
    bienFormado(m.senderUsername, where);
    bienFormado(m.size, where);
    // The measures are useful only as a pair: if one is unreadable, the other has to be dropped
    // too, and neither may be zero or negative.
    EXPECT_EQ(m.width.has_value(), m.height.has_value()) << where;
    if (m.width) {
        EXPECT_GT(*m.width, 0) << where;
        EXPECT_GT(*m.height, 0) << where;
    }
    // NaN and the infinities have no JSON form, so they must not get past the reader.
    if (m.uploadProgress) {
        EXPECT_TRUE(std::isfinite(*m.uploadProgress)) << where;
    }
    if (m.location()) {
        EXPECT_TRUE(m.location()->valida()) << where;
    }
    const Json out = m.toMap();
    EXPECT_NO_THROW(tolvan::encodeJson(out)) << where;
    // Compares the written maps, not the input: hostile values may be dropped or cleaned on the
    // first reading, but a second one must change nothing more.
    EXPECT_EQ(tolvan::Message::fromMap(out).toMap(), out) << where;
    // These two take the raw map, so they meet the hostile values without the cleaning done by
    // fromMap.
    EXPECT_NO_THROW(tolvan::etiquetaDeMensaje(map)) << where;
    EXPECT_NO_THROW(tolvan::fraseDeFalloDe(map)) << where;
    const auto reacciones = tolvan::ReaccionesDeMensaje::desde(m.reactionsList(), m.myReaction, QStringLiteral("u1"));
    // A group has at least one reaction and no fewer than the people it lists, whatever count was
    // sent: a count of -1 with two people has to come out as 2 or more.
    for (const auto& g : reacciones.grupos()) EXPECT_GE(g.count, std::max<int64_t>(1, g.personas.size())) << where;
}

// The whole body is inside the try block, so ErrorDeLectura ends the check quietly; any other
// exception still fails the test.
void leerEncuesta(const Json& map, const std::string& where) {
    try {
        const tolvan::Encuesta e = tolvan::Encuesta::fromMap(map);
        bienFormado(e.question, where);
        for (const auto& o : e.options) bienFormado(o.text, where);
        EXPECT_NO_THROW(tolvan::encodeJson(e.toMap())) << where;
        // Unlike a message, a poll is compared as an object, so each field covered by its equality
        // has to survive the trip.
        EXPECT_EQ(tolvan::Encuesta::fromMap(e.toMap()), e) << where;
        for (const auto& o : e.options) {
            // Taps each option in turn on the same unchanged poll, then applies the resulting
            // selection as a vote.
            const auto sel = e.seleccionAlTocar(o.id);
            EXPECT_NO_THROW(e.conMiSeleccion(sel, std::nullopt, QStringLiteral("u1"), QStringLiteral("Yo"), reloj()));
            // Has to hold even when the voter total is zero, negative or smaller than an option's
            // own count.
            EXPECT_LE(e.porcentaje(o), 100) << where;
        }
    } catch (const tolvan::ErrorDeLectura&) {
        // A wrong kind fails the whole poll, as documented.
    }
}

void leerEvento(const Json& map, const std::string& where) {
    const auto e = tolvan::Evento::fromMap(map);
    // Having no event is an accepted answer to a bad map; the rules below bind only an event that
    // was given back.
    if (!e) return;
    bienFormado(e->title, where);
    bienFormado(e->place, where);
    // A blank title such as " \t\n " has to reject the event or be replaced; it can't be kept.
    EXPECT_FALSE(e->title.trimmed().isEmpty()) << where;
    EXPECT_TRUE(e->startsAt.isValid()) << where;
    EXPECT_NO_THROW(tolvan::encodeJson(e->toMap())) << where;
    const QString ics = e->aIcs(QStringLiteral("m1"), reloj());
    // Calendar lines end in CR LF. If the pairs are as many as the LFs and as many as the CRs,
    // neither character stands alone, so a line break inside a title or place can't start a
    // calendar line of its own.
    EXPECT_EQ(ics.count(QStringLiteral("\r\n")), ics.count(QLatin1Char('\n'))) << where;
    EXPECT_EQ(ics.count(QStringLiteral("\r\n")), ics.count(QLatin1Char('\r'))) << where;
    EXPECT_FALSE(e->fechaRelativa(reloj()).isEmpty()) << where;
}

// This reader has no way to refuse: any value gives an attendance, at worst an empty one, and an
// exception fails the test.
void leerAsistencia(const Json& map, const std::string& where) {
    const auto a = tolvan::AsistenciaDeEvento::fromMap(map);
    for (const auto* lista : {&a.going, &a.notGoing, &a.maybe, &a.pending}) {
        for (const auto& p : *lista) {
            // People without an id have to be dropped, as with the null, the number and the empty
            // list in "listOfJunk".
            EXPECT_FALSE(p.userId.isEmpty()) << where;
            bienFormado(p.name, where);
        }
    }
    EXPECT_NO_THROW(tolvan::encodeJson(a.toMap())) << where;
    // There is a summary to show even when nobody has answered.
    EXPECT_FALSE(a.resumen().isEmpty()) << where;
    EXPECT_NO_THROW(a.conMiRespuesta(tolvan::RespuestaDeAsistencia::voy, std::nullopt, QStringLiteral("u1"),
                                     QStringLiteral("Yo"), reloj()));
}

void leerUbicacion(const Json& map, const std::string& where) {
    const auto u = tolvan::Ubicacion::fromMap(map);
    // Coordinates that can't be used give no location at all, so the checks below start from a
    // real one.
    if (!u) return;
    EXPECT_TRUE(u->valida()) << where;
    bienFormado(u->address, where);
    if (u->address) {
        // The limit counts UTF-16 units, as QString does, so a character outside the basic plane
        // takes two.
        EXPECT_LE(u->address->size(), 300) << where;
    }
    EXPECT_NO_THROW(tolvan::encodeJson(u->aPayload())) << where;
    // The text form has to be readable by its own parser, for extreme coordinates too.
    EXPECT_TRUE(tolvan::Ubicacion::desdeTexto(tolvan::textoDeUbicacion(*u)).has_value()) << where;
}

void leerContacto(const Json& map, const std::string& where) {
    const auto c = tolvan::ContactoCompartido::fromMap(map);
    // A contact is given back for any value, so a missing or blank name needs a substitute.
    EXPECT_FALSE(c.name.isEmpty()) << where;
    bienFormado(c.name, where);
    bienFormado(c.phone, where);
    // Ids are kept as sent (not cleaned), so compare once written: the map is stable.
    EXPECT_EQ(tolvan::ContactoCompartido::fromMap(c.toMap()).toMap(), c.toMap()) << where;
}

void leerReacciones(const Json& map, const std::string& where) {
    // The same entry twice makes the reader deal with a repeated emoji as well as with the bad
    // value.
    const Json lista = Json::array({map, map});
    const auto r = tolvan::ReaccionesDeMensaje::desde(lista, QStringLiteral("👍"), QStringLiteral("u1"));
    for (const auto& g : r.grupos()) {
        EXPECT_GE(g.count, std::max<int64_t>(1, g.personas.size())) << where;
        EXPECT_FALSE(g.emoji.isEmpty()) << where;
    }
    // Adding up huge counts must not overflow into a negative total.
    EXPECT_GE(r.total(), 0) << where;
    // Works on the raw list, so it has to cope with entries that the grouped reading would have
    // cleaned or dropped.
    const Json tocado =
        tolvan::ReaccionesDeMensaje::conMiToque(lista, QStringLiteral("👍"), std::nullopt, QStringLiteral("u1"),
                                                QStringLiteral("Yo"), QStringLiteral("👍"), reloj());
    EXPECT_TRUE(tocado.is_array()) << where;
    EXPECT_NO_THROW(tolvan::ReaccionesDeMensaje::sinLasDe(lista, {QStringLiteral("u1")})) << where;
}

void leerChat(const Json& map, const std::string& where) {
    const auto c = tolvan::Chat::resumen(map);
    bienFormado(c.name, where);
    bienFormado(c.lastMessage, where);
    EXPECT_NO_THROW(tolvan::Chat::firmaDeFila(map)) << where;
    // The preview functions change the map they are given. All three run on one copy, so the later
    // ones also meet what the earlier ones left behind.
    Json copia = map;
    EXPECT_NO_THROW(tolvan::anotarTildeDeVistaPrevia(copia)) << where;
    // The id "m" is the sane chat's last message, so the deletion and the edit apply to the
    // preview unless the hostile value breaks that match.
    const Json borrado = {{"id", "m"}, {"deleted", true}, {"isMe", true}};
    const Json editado = {{"id", "m"}, {"edited", true}, {"text", "nuevo"}};
    EXPECT_NO_THROW(tolvan::aplicarBorradoAVistaPrevia(copia, borrado)) << where;
    EXPECT_NO_THROW(tolvan::aplicarEdicionAVistaPrevia(copia, editado)) << where;
    EXPECT_NO_THROW(tolvan::encodeJson(c.toMap())) << where;
}

// The test swaps top-level keys only. That is why the poll, contact, event and location inside the
// message have rows of their own, where their inner keys are attacked one by one.
const std::vector<Lector>& lectores() {
    static const std::vector<Lector> todos{
        {"message", Json::parse(R"({"id": "m", "sender": "Ana", "text": "hola", "type": "image", "time": "10:00",
            "createdAtMs": 1700000000000, "isMe": true, "senderId": "u1", "senderUsername": "ana",
            "isExternal": false, "mediaUrl": "/u/x.jpg", "uploadProgress": 0.5, "duration": 3, "size": "1 KB",
            "width": 10, "height": 20, "deleted": false, "edited": true, "forwarded": false, "starred": true,
            "isMilestone": true, "milestoneClosed": false, "milestoneEstado": {"id": "t"}, "status": "read",
            "falloCodigo": "servidor", "falloTexto": "x", "falloDetalle": "y",
            "reactions": [{"emoji": "👍", "count": 2, "userIds": ["u1"]}], "myReaction": "👍",
            "replyTo": {"id": "m0"}, "mentions": ["u2"],
            "poll": {"question": "q", "options": [{"id": "a", "text": "A"}]},
            "contact": {"userId": "u3", "name": "Ana"},
            "event": {"title": "Cena", "startsAt": 1700000000000},
            "location": {"lat": 1, "lng": 2}})"),
         leerMensaje},
        {"poll", Json::parse(R"({"question": "q", "multiple": true, "hideVoters": false, "closesAtMs": 5,
            "closed": false, "options": [{"id": "a", "text": "A", "count": 1,
            "voters": [{"userId": "u", "name": "U", "avatarUrl": "x", "votedAtMs": 1}]}],
            "myVotes": ["a"], "totalVoters": 1})"),
         leerEncuesta},
        {"pollOption", Json::parse(R"({"options": [{"id": "a", "text": "A", "count": 1, "voters": []}]})"),
         leerEncuesta},
        {"event", Json::parse(R"({"title": "Cena", "startsAt": 1700000000000, "allDay": false, "place": "Club",
            "description": "d", "cancelled": false, "attendance": {"mine": "yes"}})"),
         leerEvento},
        {"attendance", Json::parse(R"({"counts": {"going": 1}, "going": [{"userId": "u", "name": "U",
            "avatarUrl": "a", "atMs": 1}], "notGoing": [], "maybe": [], "pending": [], "mine": "no"})"),
         leerAsistencia},
        {"location", Json::parse(R"({"lat": -34.6, "lng": -58.4, "accuracy": 5, "address": "Casa"})"), leerUbicacion},
        {"contact", Json::parse(R"({"userId": "u", "name": "Ana", "username": "ana", "avatarUrl": "a",
            "phone": "1", "isMe": false, "available": true})"),
         leerContacto},
        {"reaction", Json::parse(R"({"emoji": "👍", "count": 2, "userIds": ["u1", "u2"],
            "users": [{"userId": "u1", "name": "Yo", "avatarUrl": "a", "atMs": 1}], "firstAtMs": 1})"),
         leerReacciones},
        {"chat", Json::parse(R"({"id": "c", "name": "Chat", "isGroup": true, "avatarUrl": "a", "unreadCount": 1,
            "markedUnread": false, "isMuted": false, "pinnedAt": 1, "archivedAt": 2, "equipoColor": "#fff",
            "visita": false, "lastMessage": "hola", "lastMessageTime": "10:00", "lastMessageAtMs": 5,
            "lastMessageId": "m", "lastMessageIsMine": true, "lastMessageStatus": "read", "isBroadcast": false,
            "messages": [{"id": "m", "isMe": true, "status": "read", "createdAtMs": 5}]})"),
         leerChat},
    };
    return todos;
}

class MapasHostiles : public ::testing::TestWithParam<Lector> {};

TEST_P(MapasHostiles, EveryKeyWithEveryHostileValue) {
    const Lector& lector = GetParam();
    // The untouched map goes first: if it fails, the failures after it say little about the
    // hostile values.
    lector.leer(lector.sano, "sano");
    for (auto it = lector.sano.begin(); it != lector.sano.end(); ++it) {
        for (const auto& h : hostiles()) {
            // A fresh copy each time, so exactly one key is wrong and the label names the cause.
            // The location map, with 4 keys and 24 values, is read 1 + 4 × 25 = 101 times,
            // counting the missing keys.
            Json map = lector.sano;
            map[it.key()] = h.value;
            lector.leer(map, it.key() + "=" + h.name);
        }
        Json sinClave = lector.sano;
        // A missing key is tried apart from a null one, since a reader may treat them differently.
        sinClave.erase(it.key());
        lector.leer(sinClave, it.key() + " missing");
    }
}

TEST_P(MapasHostiles, WholeValueIsNotAMap) {
    const Lector& lector = GetParam();
    // The label holds no key name, so leerMensaje accepts no failure here, not even for the deeply
    // nested value.
    for (const auto& h : hostiles()) lector.leer(h.value, std::string("whole=") + h.name);
}

// Names each case after its reader, as in EveryKeyWithEveryHostileValue/poll, instead of by its
// position.
INSTANTIATE_TEST_SUITE_P(Readers, MapasHostiles, ::testing::ValuesIn(lectores()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

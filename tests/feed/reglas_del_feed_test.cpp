// The feed's row decisions: author runs, day separators, the unread divider, collapsed
// notice runs, gaps, fallback rows and row keys, and the range worked out again when one
// message changes or new ones come after the newest.

#include "features/workspace/presentation/widgets/feed/reglas_del_feed.h"

#include "core/json.h"
#include "core/ui/etiquetas/etiquetas_de_tiempo.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <random>
#include <string>

namespace tolvan {
namespace {

// The LL suffix makes the product 64 bits wide from its first factor. It is a span of 24 hours,
// which matches a calendar day in UTC but not on the days when a zone changes its clock.
constexpr int64_t kDia = 24LL * 3600 * 1000;
// 2024-03-05 10:00 UTC.
constexpr int64_t kLunes = 1709632800000LL;

// Throws when the map can't be read, as Message::fromMap does; unreadable messages are therefore
// built with Message::respaldo instead.
std::shared_ptr<const Message> msg(Json m) { return std::make_shared<const Message>(Message::fromMap(m)); }

// A message of `autor` ("yo" is mine), of a type, at a time.
MensajeDelFeed de(const char* id, const char* autor, int64_t ms, const char* tipo = "user") {
    Json m = {{"id", id}, {"type", tipo}, {"text", "x"}, {"createdAtMs", ms}};
    // My messages carry no senderId or name, so what joins them in a run is isMe. The others get
    // the same text as id and name.
    if (std::string(autor) == "yo")
        m["isMe"] = true;
    else
        m["senderId"] = autor, m["sender"] = autor;
    return {msg(m), false};
}

// The plain form of a notice: type "system" and not deleted, which is what can be gathered in a
// block.
MensajeDelFeed aviso(const char* id, int64_t ms) { return de(id, "sys", ms, "system"); }

// Fixes the zone to UTC so that day limits don't depend on the machine; the test of local days
// calls the real function with its own zones.
std::vector<ReglasDelFeed::Fila> planear(const std::vector<MensajeDelFeed>& ms,
                                         std::optional<QString> primerNoLeido = std::nullopt,
                                         std::optional<int> busqueda = std::nullopt) {
    return ReglasDelFeed::planear(ms, primerNoLeido, busqueda, QTimeZone::utc());
}

// The checks go from strongest to weakest: no previous message, a system message on either side,
// mine against another's, then the senderId and at last the name. Two of mine stay together even
// with different ids, and equal ids win over different names.
TEST(EmpiezaTanda, ReglasEnOrden) {
    struct Caso {
        const char* nombre;
        Json anterior;  // null: none
        Json actual;
        bool esperado;
    };
    const Caso casos[] = {
        {"sin anterior", nullptr, {{"senderId", "a"}}, true},
        {"anterior de sistema", {{"type", "system"}, {"senderId", "a"}}, {{"senderId", "a"}}, true},
        {"actual de sistema", {{"senderId", "a"}}, {{"type", "system"}, {"senderId", "a"}}, true},
        {"mío y ajeno", {{"isMe", true}}, {{"senderId", "a"}}, true},
        {"ambos míos con distinto senderId",
         {{"isMe", true}, {"senderId", "a"}},
         {{"isMe", true}, {"senderId", "b"}},
         false},
        {"mismo senderId distinto nombre",
         {{"senderId", "a"}, {"sender", "Ana"}},
         {{"senderId", "a"}, {"sender", "Ana M"}},
         false},
        {"distinto senderId", {{"senderId", "a"}}, {{"senderId", "b"}}, true},
        {"sin senderId decide el nombre", {{"sender", "Ana"}}, {{"sender", "Ana"}}, false},
        {"sin senderId, nombres distintos", {{"sender", "Ana"}}, {{"sender", "Beto"}}, true},
        {"isMe falso cuenta como ajeno", {{"isMe", false}, {"sender", "Ana"}}, {{"sender", "Ana"}}, false},
    };
    for (const Caso& c : casos) {
        const Message actual = Message::fromMap(c.actual);
        // A null map stands for no previous message, which the rule receives as a null pointer; it
        // is not read as an empty message.
        if (c.anterior.is_null()) {
            EXPECT_EQ(ReglasDelFeed::empiezaTanda(nullptr, actual), c.esperado) << c.nombre;
        } else {
            const Message anterior = Message::fromMap(c.anterior);
            EXPECT_EQ(ReglasDelFeed::empiezaTanda(&anterior, actual), c.esperado) << c.nombre;
        }
    }
}

// Message 4 has the author of message 3 but falls on the next day, so it starts a run and gets a
// separator. Message 6 follows a notice and starts one too, although "ana" wrote the last message
// before it.
TEST(PlanDelFeed, TandasHuecosYSeparadoresDeDia) {
    const std::vector<MensajeDelFeed> ms{
        de("1", "yo", kLunes),         de("2", "yo", kLunes + 60000), de("3", "ana", kLunes + 120000),
        de("4", "ana", kLunes + kDia), aviso("5", kLunes + kDia + 1), de("6", "ana", kLunes + kDia + 2),
    };
    const auto filas = planear(ms);
    ASSERT_EQ(filas.size(), 6u);
    const bool separador[] = {true, false, false, true, false, false};
    const bool primera[] = {true, false, true, true, true, true};
    // The gap is 8 where a run starts, 2 inside a run and 0 for the notice.
    const int hueco[] = {8, 2, 8, 8, 0, 8};
    for (size_t p = 0; p < 6; ++p) {
        EXPECT_EQ(filas[p].separadorDeDia, separador[p]) << p;
        EXPECT_EQ(filas[p].primeraDeTanda, primera[p]) << p;
        EXPECT_EQ(filas[p].hueco, hueco[p]) << p;
        EXPECT_EQ(filas[p].forma, ReglasDelFeed::Forma::mensaje) << p;
    }
    // The first row starts a run and has a band offset of 6; the second continues it and has 0.
    EXPECT_EQ(filas[0].desplazamientoDeBanda(), 6);
    EXPECT_EQ(filas[1].desplazamientoDeBanda(), 0);
    EXPECT_EQ(filas[4].espacioArriba(), 0);
}

// A message without a time can't be placed on a day, so it gets no separator. The next one has
// nothing to be compared with and gets its own, although it comes just a second after the first
// message, on the same day.
TEST(PlanDelFeed, SinHoraNoHaySeparadorYElSiguienteLoTiene) {
    const std::vector<MensajeDelFeed> ms{
        de("1", "ana", kLunes), {msg({{"id", "2"}, {"senderId", "ana"}}), false}, de("3", "ana", kLunes + 1000)};
    const auto filas = planear(ms);
    EXPECT_TRUE(filas[0].separadorDeDia);
    EXPECT_FALSE(filas[1].separadorDeDia);
    EXPECT_TRUE(filas[2].separadorDeDia);
    EXPECT_TRUE(filas[2].primeraDeTanda) << "un corte empieza tanda";
}

TEST(PlanDelFeed, DivisorDeNoLeidosCortaTandasYAvisos) {
    const std::vector<MensajeDelFeed> ms{de("1", "ana", kLunes), de("2", "ana", kLunes + 1), aviso("3", kLunes + 2),
                                         aviso("4", kLunes + 3)};
    // The divider goes above message 2, and breaks the run that it would otherwise share with
    // message 1.
    auto filas = planear(ms, QStringLiteral("2"));
    EXPECT_TRUE(filas[1].divisorNoLeidos);
    EXPECT_TRUE(filas[1].primeraDeTanda);
    // The divider now falls between the two notices. Each is left alone, and a single notice is
    // drawn as an ordinary row.
    filas = planear(ms, QStringLiteral("4"));
    EXPECT_EQ(filas[2].forma, ReglasDelFeed::Forma::mensaje) << "el divisor parte la tanda de avisos";
    EXPECT_EQ(filas[3].forma, ReglasDelFeed::Forma::mensaje);
    EXPECT_EQ(ReglasDelFeed::textoDeNoLeidos(1), QStringLiteral("1 mensaje no leído"));
    // The singular is used for exactly 1, so zero takes the plural.
    EXPECT_EQ(ReglasDelFeed::textoDeNoLeidos(0), QStringLiteral("0 mensajes no leídos"));
    EXPECT_EQ(ReglasDelFeed::textoDeNoLeidos(7), QStringLiteral("7 mensajes no leídos"));
}

TEST(PlanDelFeed, TresAvisosSeJuntanYUnCambioDeDiaLosParte) {
    using F = ReglasDelFeed::Forma;
    {
        const auto filas = planear({de("0", "ana", kLunes), aviso("1", kLunes + 1), aviso("2", kLunes + 2),
                                    aviso("3", kLunes + 3), de("4", "ana", kLunes + 4)});
        // The first notice of the run carries the block and its range, both ends included, and the
        // rest become empty rows. The plan therefore keeps one row per message, and row 4 is still
        // message 4.
        EXPECT_EQ(filas[1].forma, F::avisos);
        EXPECT_EQ(filas[1].desde, 1);
        EXPECT_EQ(filas[1].hasta, 3);
        EXPECT_FALSE(filas[1].abierto);
        EXPECT_EQ(filas[2].forma, F::vacia);
        EXPECT_EQ(filas[3].forma, F::vacia);
        EXPECT_EQ(filas[4].forma, F::mensaje);
    }
    {
        // Two notices are enough for a block: the range ends at 1 because the third falls on the
        // next day and stays by itself.
        const auto filas = planear({aviso("1", kLunes), aviso("2", kLunes + 1), aviso("3", kLunes + kDia)});
        EXPECT_EQ(filas[0].forma, F::avisos);
        EXPECT_EQ(filas[0].hasta, 1);
        EXPECT_EQ(filas[1].forma, F::vacia);
        EXPECT_EQ(filas[2].forma, F::mensaje) << "un aviso solo es una fila común";
        EXPECT_TRUE(filas[2].separadorDeDia);
    }
    {
        // A deleted notice is not a notice and splits the run.
        std::vector<MensajeDelFeed> ms{aviso("1", kLunes), aviso("2", kLunes + 1), aviso("3", kLunes + 2)};
        // Its type is still "system", but being deleted takes it out of the block, so the notices
        // on its sides are left as single rows.
        ms[1].mensaje = msg({{"id", "2"}, {"type", "system"}, {"deleted", true}, {"createdAtMs", kLunes + 1}});
        const auto filas = planear(ms);
        EXPECT_EQ(filas[0].forma, F::mensaje);
        EXPECT_EQ(filas[2].forma, F::mensaje);
    }
    {
        // The search result is at position 2, an empty row inside the block. What opens is the
        // block's first row, at position 0, which draws for the whole range.
        const auto filas =
            planear({aviso("1", kLunes), aviso("2", kLunes + 1), aviso("3", kLunes + 2)}, std::nullopt, 2);
        EXPECT_TRUE(filas[0].abierto) << "el resultado de búsqueda abre el bloque";
    }
}

// A reading that failed takes its own kind of row and doesn't disturb its neighbours: the message
// before it stays common and the two notices after it still form a block.
TEST(PlanDelFeed, UnMapaIlegibleEsRespaldoYElRestoSigue) {
    // A reply nested beyond the reader's depth limit makes Message::fromMap throw.
    Json hondo = Json::object();
    // Wraps the object in itself 200 times, which is past the depth that the reader accepts.
    for (int i = 0; i < 200; ++i) hondo = Json{{"a", hondo}};
    const Json roto = {{"id", "2"}, {"type", "user"}, {"replyTo", hondo}, {"createdAtMs", kLunes + 1}};
    // Proves the premise first: if this map could be read, the rest of the test would say nothing
    // about fallbacks.
    EXPECT_ANY_THROW(Message::fromMap(roto));
    std::vector<MensajeDelFeed> ms{de("1", "ana", kLunes),
                                   {std::make_shared<const Message>(Message::respaldo(roto)), true},
                                   aviso("3", kLunes + 2),
                                   aviso("4", kLunes + 3)};
    const auto filas = planear(ms);
    EXPECT_EQ(filas[1].forma, ReglasDelFeed::Forma::respaldo);
    EXPECT_EQ(filas[0].forma, ReglasDelFeed::Forma::mensaje);
    EXPECT_EQ(filas[2].forma, ReglasDelFeed::Forma::avisos);
    // The fallback reading still keeps the id of the map that could not be read in full.
    EXPECT_EQ(ms[1].mensaje->id, QStringLiteral("2"));
}

TEST(PlanDelFeed, LosDiasSonLocalesTambienAlCambiarLaHora) {
    // Every 37 minutes over the spring and autumn changes of Madrid and Santiago de Chile:
    // a separator exactly where two neighbours fall on different local days.
    for (const char* nombre : {"Europe/Madrid", "America/Santiago"}) {
        const QTimeZone zona(nombre);
        ASSERT_TRUE(zona.isValid()) << nombre;
        // Each start lies 48 hours before the moment of interest. 250 steps of 37 minutes cover
        // 9250 minutes, about 6.4 days, so the list passes that moment with several midnights on
        // both sides.
        for (const int64_t inicio : {1711839600000LL - 2 * kDia, 1729980000000LL - 2 * kDia, 1712458800000LL - 2 * kDia,
                                     1725764400000LL - 2 * kDia}) {
            std::vector<MensajeDelFeed> ms;
            // The repeated id is harmless here, because the separators depend on the times.
            for (int i = 0; i < 250; ++i) ms.push_back(de("x", "ana", inicio + i * 37LL * 60000));
            const auto filas = ReglasDelFeed::planear(ms, std::nullopt, std::nullopt, zona);
            // Starts at 1 because the comparison needs a previous message.
            for (size_t p = 1; p < ms.size(); ++p) {
                EXPECT_EQ(filas[p].separadorDeDia,
                          !sameLocalDay(*ms[p - 1].mensaje->createdAtMs, *ms[p].mensaje->createdAtMs, zona))
                    << nombre << " " << *ms[p].mensaje->createdAtMs;
            }
        }
    }
}

// An id that appears more than once has no position, not even that of its first appearance, and
// neither has an empty id.
TEST(PlanDelFeed, SoloLosIdsUnicosTienenClave) {
    // The id "a" comes three times, not two, to catch an index that drops it at the second sight
    // and takes it back at the third.
    const auto pos = ReglasDelFeed::posicionesUnicas({de("a", "ana", 1), de("b", "ana", 2), de("a", "ana", 3),
                                                      de("", "ana", 4), de("c", "ana", 5), de("a", "ana", 6)});
    EXPECT_EQ(pos.size(), 2);
    EXPECT_EQ(pos.value(QStringLiteral("b"), -1), 1);
    EXPECT_EQ(pos.value(QStringLiteral("c"), -1), 4);
    EXPECT_FALSE(pos.contains(QStringLiteral("a")));
}

// A message of a random kind among those the decisions tell apart: authors (mine, two
// others), notices (some deleted), fallback readings, reactions, days, no time.
MensajeDelFeed alAzar(std::mt19937& azar, int i) {
    // The caller's number goes into the id, so ids stay distinct as long as the numbers do.
    const std::string id = "m" + std::to_string(i);
    // Four days and fifty seconds give few enough values for neighbours to share a day often, and
    // they are not in order of time, so a day can also go backwards.
    const int64_t ms = kLunes + static_cast<int64_t>(azar() % 4) * kDia + static_cast<int64_t>(azar() % 50) * 1000;
    // Three of the nine outcomes are notices, so that runs of them, the decision that reaches
    // furthest along the list, come up often.
    switch (azar() % 9) {
        case 0:
        case 1:
        case 2:
            return aviso(id.c_str(), ms);
        case 3: {
            Json m = {{"id", id}, {"type", "system"}, {"deleted", true}, {"createdAtMs", ms}};
            return {msg(m), false};
        }
        case 4:
            // The map is of type "system" but the flag marks it as a fallback, so it must not join
            // a block of notices.
            return {std::make_shared<const Message>(Message::respaldo(Json{{"id", id}, {"type", "system"}})), true};
        case 5: {
            Json m = {{"id", id}, {"text", "x"}, {"senderId", "ana"}, {"createdAtMs", ms}};
            // Reactions can change the slack below a row, which is among the decisions compared.
            m["reactions"] = Json::array({Json{{"emoji", "👍"}, {"count", 2}}});
            return {msg(m), false};
        }
        case 6:
            // Has no time, so it affects the separator of the message after it as well as its own.
            return {msg({{"id", id}, {"text", "x"}, {"senderId", "beto"}}), false};
        case 7:
            return de(id.c_str(), "yo", ms);
        default:
            return de(id.c_str(), "ana", ms);
    }
}

// Compares the decisions field by field; one that is left out here could differ between the two
// plans without failing the test.
bool mismasDecisiones(const ReglasDelFeed::Fila& a, const ReglasDelFeed::Fila& b) {
    return a.forma == b.forma && a.separadorDeDia == b.separadorDeDia && a.divisorNoLeidos == b.divisorNoLeidos &&
           a.primeraDeTanda == b.primeraDeTanda && a.hueco == b.hueco && a.desde == b.desde && a.hasta == b.hasta &&
           a.abierto == b.abierto && a.holgura == b.holgura;
}

// One message replaced by another of any kind: the whole plan of the new list is the old
// plan with only tramoAfectado's range worked out again by planearTramo; and the same for
// new messages after the newest.
TEST(PlanDelFeed, ElTramoAfectadoReplaneadoDaElPlanEntero) {
    // A fixed seed repeats the same lists on each run, so the round number printed on failure is
    // enough to find the case again.
    std::mt19937 azar(11);
    for (int vuelta = 0; vuelta < 400; ++vuelta) {
        // Between 1 and 14 messages: the list is never empty, which the remainders by n below
        // depend on.
        const int n = 1 + static_cast<int>(azar() % 14);
        std::vector<MensajeDelFeed> ms;
        for (int i = 0; i < n; ++i) ms.push_back(alAzar(azar, i));
        // In about a third of the rounds the divider sits on one of the first messages, chosen by
        // id. If that message is replaced later, its id is gone from the list and so is the
        // divider.
        const std::optional<QString> noLeido =
            azar() % 3 == 0 ? std::optional<QString>(QStringLiteral("m%1").arg(azar() % n)) : std::nullopt;
        const std::optional<int> foco =
            azar() % 3 == 0 ? std::optional<int>(static_cast<int>(azar() % n)) : std::nullopt;
        // The old plan has to be made before the list changes, as it supplies the rows outside the
        // affected range.
        std::vector<ReglasDelFeed::Fila> plan = planear(ms, noLeido, foco);
        const bool agregar = azar() % 4 == 0;
        int desde = 0;
        int hasta = 0;
        if (agregar) {
            const int antes = n;
            // Adds one to three messages. Their numbers start at 101, clear of the 0 to 13 already
            // used, so no id is repeated.
            for (int k = 1 + static_cast<int>(azar() % 3); k > 0; --k) ms.push_back(alAzar(azar, 100 + k));
            // The range can begin before the first new message, since a new notice may join the
            // run that ended the old list. Its end is set to the last row, so that the new
            // messages are covered too.
            desde = ReglasDelFeed::tramoAfectado(ms, antes).first;
            hasta = static_cast<int>(ms.size()) - 1;
            // The added rows hold default values until the range is copied over them below.
            plan.resize(ms.size());
        } else {
            const int p = static_cast<int>(azar() % n);
            MensajeDelFeed otro = alAzar(azar, 200);
            ms[static_cast<size_t>(p)] = otro;
            std::tie(desde, hasta) = ReglasDelFeed::tramoAfectado(ms, p);
            // The changed row must lie inside its own range, or its old decisions would stay in
            // the plan.
            ASSERT_LE(desde, p);
            ASSERT_GE(hasta, p);
        }
        const auto tramo = ReglasDelFeed::planearTramo(ms, desde, hasta, noLeido, foco, QTimeZone::utc());
        // Checked before the copy, which indexes the partial plan by position in the range.
        ASSERT_EQ(static_cast<int>(tramo.size()), hasta - desde + 1);
        // The partial plan counts from zero while the full one counts by message: with a range of
        // 3 to 5, tramo[0] goes to plan[3] and tramo[2] to plan[5].
        for (int r = desde; r <= hasta; ++r) plan[static_cast<size_t>(r)] = tramo[static_cast<size_t>(r - desde)];
        // The reference is a plan of the changed list made from nothing. Rows outside the range
        // are compared too, which catches a range that came out too short.
        const auto entero = planear(ms, noLeido, foco);
        for (size_t r = 0; r < ms.size(); ++r)
            ASSERT_TRUE(mismasDecisiones(plan[r], entero[r]))
                << "vuelta " << vuelta << ", fila " << r << " de " << ms.size() << ", tramo " << desde << ".." << hasta;
    }
}

}  // namespace
}  // namespace tolvan

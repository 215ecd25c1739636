// Reading a page of 1,000 message maps from JSON text into Message views and writing them
// back, as the chat feed and the cache do on every page. Reports messages per second.

#include "core/json.h"
#include "features/workspace/domain/models/message.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

using tolvan::Json;

// Both the fixture's length and the factor in the mensajes/s counters, so the rates stay true when
// it changes.
constexpr int kPagina = 1000;

// A page as a busy group chat sends it: mostly text, with replies, reactions, media,
// polls, events, locations and contact cards mixed in.
// Long on purpose: the fixture spells out every kind of message in one place.
std::string pagina() {
    Json page = Json::array();
    // Each field depends on i alone, so the text is identical on every run and timings compare
    // like with like.
    for (int i = 0; i < kPagina; ++i) {
        const std::string id = "m" + std::to_string(i);
        // Sender, senderId, isMe and status all turn on i % 3, so a message from u1 is also isMe
        // and "read". The minutes run from 10 to 59, which keeps them at two digits: i = 49 gives
        // "10:59", i = 50 gives "10:10" again.
        Json m = {
            {"id", id},
            {"sender", i % 3 == 0 ? "Ana Pérez" : "Beto Núñez"},
            {"senderId", i % 3 == 0 ? "u1" : "u2"},
            {"text", "Mensaje número " + std::to_string(i) + ": ¿llegás a las 10? Traigo café ☕ y facturas 🥐"},
            {"type", "user"},
            {"time", "10:" + std::to_string(10 + i % 50)},
            {"createdAtMs", 1'700'000'000'000 + i * 1000},
            {"isMe", i % 3 == 0},
            {"status", i % 3 == 0 ? "read" : "delivered"}};
        if (i % 4 == 0) {
            // A reply quotes the message just before it: m8 answers m7. For i = 0 the id is "m-1",
            // which no message in the page has.
            m["replyTo"] = {{"id", "m" + std::to_string(i - 1)},
                            {"sender", "Beto Núñez"},
                            {"text", "¿Quién trae el proyector?"},
                            {"type", "user"}};
        }
        if (i % 5 == 0) {
            // The two entries differ in shape: one lists bare userIds with a firstAtMs, the other
            // lists users as objects with a name and time.
            m["reactions"] = Json::array(
                {{{"emoji", "👍"}, {"count", 3}, {"userIds", {"u1", "u2", "u3"}}, {"firstAtMs", 1'700'000'000'500}},
                 {{"emoji", "😂"},
                  {"count", 1},
                  {"users", {{{"userId", "u4"}, {"name", "Caro"}, {"atMs", 1'700'000'000'900}}}}}});
            // Agrees with the entry above, where u1, the sender of the isMe messages, is among the
            // userIds.
            m["myReaction"] = "👍";
        }
        // 7 shares no factor with 20, so mentions fall on every kind of message in turn. Braces
        // around plain strings make a JSON array here; nlohmann makes an object only when every
        // element is a pair led by a string.
        if (i % 7 == 0) m["mentions"] = {"u2", "u3"};
        // Remainders 1 to 7 replace the type and text set above; 0 and 8 to 19 stay plain text. In
        // 1,000 messages that gives 50 of each special kind and 650 of text.
        switch (i % 20) {
            case 1:
                m["type"] = "image";
                m["text"] = "Foto del pizarrón";
                m["mediaUrl"] = "/uploads/" + id + ".jpg";
                m["width"] = 1280;
                m["height"] = 960;
                break;
            case 2:
                m["type"] = "file";
                m["text"] = "presupuesto-2025.pdf";
                m["mediaUrl"] = "/uploads/" + id + ".pdf";
                m["size"] = "1,4 MB";
                break;
            case 3:
                m["type"] = "audio";
                m["text"] = "";
                m["mediaUrl"] = "/uploads/" + id + ".m4a";
                m["duration"] = 42;
                break;
            case 4:
                m["type"] = "poll";
                m["text"] = "¿Dónde almorzamos?";
                // The counts add up: 2 votes for a and 1 for b make totalVoters 3. One voter
                // carries votedAtMs and the others do not, and closesAtMs is an explicit null.
                m["poll"] = {
                    {"question", "¿Dónde almorzamos?"},
                    {"multiple", false},
                    {"hideVoters", false},
                    {"closesAtMs", nullptr},
                    {"closed", false},
                    {"options",
                     Json::array({{{"id", "a"},
                                   {"text", "Parrilla"},
                                   {"count", 2},
                                   {"voters", Json::array({{{"userId", "u1"}, {"name", "Ana"}, {"votedAtMs", 1}},
                                                           {{"userId", "u2"}, {"name", "Beto"}}})}},
                                  {{"id", "b"},
                                   {"text", "Sushi"},
                                   {"count", 1},
                                   {"voters", Json::array({{{"userId", "u3"}, {"name", "Caro"}}})}}})},
                    {"myVotes", {"a"}},
                    {"totalVoters", 3}};
                break;
            case 5:
                m["type"] = "event";
                m["text"] = "Evento: Planificación · 5 Mar 2025, 9:30 · Sala 2";
                // startsAt is 12:30 UTC on 5 March 2025, which is the 9:30 of the text at UTC-3.
                m["event"] = {{"title", "Planificación"},
                              {"startsAt", 1'741'177'800'000},
                              {"place", "Sala 2"},
                              {"attendance",
                               {{"counts", {{"going", 2}, {"notGoing", 0}, {"maybe", 1}, {"pending", 4}}},
                                {"going", Json::array({{{"userId", "u1"}, {"name", "Ana"}, {"atMs", 5}}})},
                                {"maybe", Json::array()},
                                {"mine", "yes"}}}};
                break;
            case 6:
                m["type"] = "location";
                m["text"] =
                    "Ubicación: Oficina "
                    "https://www.openstreetmap.org/?mlat=-34.6037&mlon=-58.3816#map=17/-34.6037/-58.3816";
                m["location"] = {{"lat", -34.6037}, {"lng", -58.3816}, {"accuracy", 12}, {"address", "Oficina"}};
                break;
            case 7:
                m["type"] = "contact";
                m["text"] = "Contacto: Dani";
                m["contact"] = {
                    {"userId", "u9"}, {"name", "Dani"}, {"username", "dani"}, {"isMe", false}, {"available", true}};
                break;
            default:
                break;
        }
        // Moving avoids a deep copy of the map; m is made afresh on the next pass.
        page.push_back(std::move(m));
    }
    return tolvan::encodeJson(page);
}

void BM_LeerPagina(benchmark::State& state) {
    // Built before the loop, so making the fixture is not timed.
    const std::string texto = pagina();
    for (auto _ : state) {
        const Json page = tolvan::parseJson(texto);
        std::vector<tolvan::Message> vistas;
        // Reserving keeps the vector's regrowth out of the measurement.
        vistas.reserve(page.size());
        for (const Json& m : page) vistas.push_back(tolvan::Message::fromMap(m));
        benchmark::DoNotOptimize(vistas.data());
    }
    // kIsRate divides by the measured time: 10 passes in 0.5 s give 20,000 messages per second.
    // Without UseRealTime that is CPU time, not wall time.
    state.counters["mensajes/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kPagina, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LeerPagina)->Unit(benchmark::kMillisecond);

void BM_LeerYEscribirPagina(benchmark::State& state) {
    const std::string texto = pagina();
    for (auto _ : state) {
        const Json page = tolvan::parseJson(texto);
        Json salida = Json::array();
        // Each Message lives only for its own conversion, with no vector of views as in
        // BM_LeerPagina, so the difference between the two figures is not purely the cost of
        // writing.
        for (const Json& m : page) salida.push_back(tolvan::Message::fromMap(m).toMap());
        const std::string escrito = tolvan::encodeJson(salida);
        benchmark::DoNotOptimize(escrito.data());
    }
    state.counters["mensajes/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kPagina, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LeerYEscribirPagina)->Unit(benchmark::kMillisecond);

}  // namespace

// Defines main, so it has to stand outside the unnamed namespace. The BENCHMARK lines have
// registered their functions during static initialization, before it runs.
BENCHMARK_MAIN();

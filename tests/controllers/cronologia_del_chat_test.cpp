// The timeline of one chat against a plain JSON list that takes the same changes: order,
// positions, lookups by id and by temporary id, the chronological insertion point, and the
// ids each change names.

#include "features/workspace/presentation/controllers/cronologia_del_chat.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace tolvan {
namespace {

Json msg(const std::string& id, std::optional<int64_t> t, Json extra = Json::object()) {
    Json m = {{"id", id}, {"text", "t " + id}};
    if (t) m["createdAtMs"] = *t;
    for (auto it = extra.begin(); it != extra.end(); ++it) m[it.key()] = it.value();
    return m;
}

// The plain list's answers, as the controller gave them before it had a timeline.
std::optional<size_t> primeraPosicion(const Json& lista, const std::string& id) {
    for (size_t i = 0; i < lista.size(); ++i) {
        const Json& m = lista[i];
        if (m.is_object() && m.contains("id") && m["id"].is_string() && m["id"] == id) return i;
    }
    return std::nullopt;
}

// Everything the timeline answers must be what the list answers.
void comparar(const CronologiaDelChat& c, const Json& lista, const std::vector<std::string>& ids) {
    ASSERT_EQ(c.size(), lista.size());
    EXPECT_EQ(c.comoLista(), lista);
    size_t i = 0;
    for (const Json& m : c) EXPECT_EQ(m, lista[i++]);
    i = lista.size();
    for (auto it = c.rbegin(); it != c.rend(); ++it) EXPECT_EQ(*it, lista[--i]);
    for (size_t j = 0; j < lista.size(); ++j) EXPECT_EQ(c.en(j), lista[j]) << j;
    EXPECT_EQ(c.ultimo() ? *c.ultimo() : Json(), lista.empty() ? Json() : lista.back());
    for (const auto& id : ids) EXPECT_EQ(c.posicionDe(id), primeraPosicion(lista, id)) << id;
    for (int64_t t : {-1, 0, 5, 10, 15, 20, 25, 40})
        EXPECT_EQ(c.posicionCronologica(t), WorkspaceController::posicionCronologica(lista, t)) << t;
    EXPECT_EQ(c.posicionCronologica(std::nullopt), lista.size());
    std::vector<size_t> sinConfirmar;
    for (size_t j = 0; j < lista.size(); ++j) {
        const Json& m = lista[j];
        if (m.is_object() && (m.value("status", Json()) == "pending" || m.value("status", Json()) == "failed"))
            sinConfirmar.push_back(j);
    }
    EXPECT_EQ(c.posicionesSinConfirmar(), sinConfirmar);
}

// A random message of every kind the insertion rule tells apart: timed, pending (with or
// without a time), failed, without a time, and not a map at all. Times repeat, so that ties
// keep arrival order.
Json mensajeAlAzar(std::mt19937& azar, int n) {
    const std::string id = "m" + std::to_string(azar() % 40);
    const int64_t t = static_cast<int64_t>(azar() % 30);
    switch (azar() % 10) {
        case 0:
            return msg(id, t, {{"status", "pending"}, {"isMe", true}});
        case 1:
            return msg(id, std::nullopt, {{"status", "pending"}});
        case 2:
            return msg(id, t, {{"status", "failed"}});
        case 3:
            return msg(id, std::nullopt);
        case 4:
            return n % 2 ? Json(7) : Json(nullptr);
        default:
            return msg(id, t, {{"status", "sent"}});
    }
}

// What a reader that only reads again the messages a signal names believes each id holds:
// after every signal it must know what the timeline holds.
class Seguidor {
public:
    explicit Seguidor(CronologiaDelChat& c) : c_(c) {
        QObject::connect(
            &c, &CronologiaDelChat::mensajesCambiados,
            [this](const QStringList& insertadas, const QStringList& cambiadas, const QStringList& quitadas) {
                for (const QStringList* lista : {&insertadas, &cambiadas, &quitadas})
                    for (const QString& id : *lista) releer(id);
            });
        QObject::connect(&c, &CronologiaDelChat::mensajesReemplazados, [this] { leerTodo(); });
        leerTodo();
    }

    const std::map<QString, Json>& creido() const { return creido_; }

    // The first message of each id that the timeline holds now.
    static std::map<QString, Json> verdad(const CronologiaDelChat& c) {
        std::map<QString, Json> r;
        for (const Json& m : c)
            if (const QString id = CronologiaDelChat::idDe(m); !id.isEmpty()) r.emplace(id, m);
        return r;
    }

private:
    void releer(const QString& id) {
        if (const Json* m = c_.buscarPorClave(id.toStdString()))
            creido_[id] = *m;
        else
            creido_.erase(id);
    }
    void leerTodo() { creido_ = verdad(c_); }

    CronologiaDelChat& c_;
    std::map<QString, Json> creido_;
};

TEST(CronologiaDelChat, EveryChangeKeepsOrderPositionsAndIndexesAsAPlainList) {
    std::vector<std::string> ids;
    for (int i = 0; i < 40; ++i) ids.push_back("m" + std::to_string(i));
    for (unsigned semilla : {1u, 2u, 3u}) {
        std::mt19937 azar(semilla);
        CronologiaDelChat c;
        Seguidor seguidor(c);
        Json lista = Json::array();
        for (int paso = 0; paso < 400; ++paso) {
            const Json m = mensajeAlAzar(azar, paso);
            const size_t n = lista.size();
            const int operacion = static_cast<int>(azar() % 7);
            if (operacion == 0 || n == 0) {
                c.agregar(m);
                lista.push_back(m);
            } else if (operacion == 1) {
                std::optional<int64_t> t;
                if (m.is_object() && m.contains("createdAtMs")) t = m["createdAtMs"].get<int64_t>();
                const size_t esperada = WorkspaceController::posicionCronologica(lista, t);
                EXPECT_EQ(c.insertarPorTiempo(m), esperada);
                lista.insert(lista.begin() + static_cast<long>(esperada), m);
            } else if (operacion == 2) {
                const size_t i = azar() % (n + 1);
                c.insertarEn(i, m);
                lista.insert(lista.begin() + static_cast<long>(i), m);
            } else if (operacion == 3) {
                const size_t i = azar() % n;
                c.reemplazarEn(i, m);
                lista[i] = m;
            } else if (operacion == 4) {
                // Changes in place that move the message's key: a send that fails, a new
                // time, a new id.
                const size_t i = azar() % n;
                auto cambio = [&](Json& x) {
                    if (!x.is_object()) return;
                    x["status"] = azar() % 2 ? "failed" : "sent";
                    x["createdAtMs"] = static_cast<int64_t>(azar() % 30);
                    x["id"] = ids[azar() % ids.size()];
                };
                std::mt19937 copia = azar;
                c.cambiarEn(i, cambio);
                azar = copia;
                cambio(lista[i]);
            } else {
                const size_t i = azar() % n;
                c.quitarEn(i);
                lista.erase(lista.begin() + static_cast<long>(i));
            }
            if (paso % 20 == 0) comparar(c, lista, ids);
            // No change goes unnamed: the reader of the named ids knows every message.
            ASSERT_EQ(seguidor.creido(), Seguidor::verdad(c)) << "paso " << paso << ", operación " << operacion;
            if (testing::Test::HasFailure()) return;
        }
        comparar(c, lista, ids);
        // A whole list builds the same timeline as the steps did.
        const CronologiaDelChat deUnaVez(lista);
        comparar(deUnaVez, lista, ids);
    }
}

struct Avisos {
    explicit Avisos(CronologiaDelChat& c) {
        QObject::connect(&c, &CronologiaDelChat::mensajesCambiados,
                         [this](const QStringList& i, const QStringList& ca, const QStringList& q) {
                             cambios.push_back({i, ca, q});
                         });
        QObject::connect(&c, &CronologiaDelChat::mensajesReemplazados, [this] { ++reemplazos; });
    }
    std::vector<std::vector<QStringList>> cambios;
    int reemplazos = 0;
};

struct CasoDeAviso {
    const char* nombre;
    std::function<void(CronologiaDelChat&)> cambio;
    // The one `mensajesCambiados` expected (inserted, changed, removed); none when empty.
    std::vector<QStringList> esperado;
    int reemplazos = 0;
};

// Each change names the messages it touched, once, and only those; a message without an id
// is not named, and another id than text is named by its text.
TEST(CronologiaDelChat, EachChangeNamesTheMessagesItTouched) {
    const std::vector<CasoDeAviso> casos = {
        {"agregar", [](CronologiaDelChat& c) { c.agregar(msg("n", 40)); }, {{"n"}, {}, {}}},
        {"insertar por tiempo", [](CronologiaDelChat& c) { c.insertarPorTiempo(msg("n", 15)); }, {{"n"}, {}, {}}},
        {"insertar en", [](CronologiaDelChat& c) { c.insertarEn(0, msg("n", 1)); }, {{"n"}, {}, {}}},
        {"sin id",
         [](CronologiaDelChat& c) {
             c.agregar(Json{{"text", "x"}});
         },
         {}},
        {"id de número",
         [](CronologiaDelChat& c) {
             c.agregar(Json{{"id", 5}});
         },
         {{"5"}, {}, {}}},
        {"reemplazar",
         [](CronologiaDelChat& c) {
             c.reemplazarEn(1, msg("b", 20, {{"text", "otro"}}));
         },
         {{}, {"b"}, {}}},
        {"cambiar", [](CronologiaDelChat& c) { c.cambiarEn(2, [](Json& m) { m["text"] = "otro"; }); }, {{}, {"c"}, {}}},
        {"cambiar el id",
         [](CronologiaDelChat& c) { c.cambiarEn(0, [](Json& m) { m["id"] = "z"; }); },
         {{"z"}, {}, {"a"}}},
        {"reemplazar por uno sin id",
         [](CronologiaDelChat& c) {
             c.reemplazarEn(0, Json{{"text", "x"}});
         },
         {{}, {}, {"a"}}},
        {"quitar", [](CronologiaDelChat& c) { c.quitarEn(1); }, {{}, {}, {"b"}}},
        {"quedarse con el último", [](CronologiaDelChat& c) { c.quedarseConLosUltimos(1); }, {{}, {}, {"a", "b"}}},
        {"quedarse con todos", [](CronologiaDelChat& c) { c.quedarseConLosUltimos(3); }, {}},
        {"reemplazar todo", [](CronologiaDelChat& c) { c.reemplazarTodo(Json::array({msg("x", 1)})); }, {}, 1},
        {"vaciar", [](CronologiaDelChat& c) { c.vaciar(); }, {}, 1},
    };
    for (const CasoDeAviso& caso : casos) {
        CronologiaDelChat c(Json::array({msg("a", 10), msg("b", 20), msg("c", 30)}));
        Avisos avisos(c);
        caso.cambio(c);
        if (caso.esperado.empty())
            EXPECT_TRUE(avisos.cambios.empty()) << caso.nombre;
        else
            EXPECT_EQ(avisos.cambios, std::vector<std::vector<QStringList>>{caso.esperado}) << caso.nombre;
        EXPECT_EQ(avisos.reemplazos, caso.reemplazos) << caso.nombre;
    }
}

// A change that throws half-way still names the message it left changed.
TEST(CronologiaDelChat, AChangeThatThrowsStillNamesTheMessage) {
    CronologiaDelChat c(Json::array({msg("a", 1), msg("b", 2)}));
    Avisos avisos(c);
    EXPECT_ANY_THROW(c.cambiarEn(1, [](Json& m) {
        m["text"] = "a medias";
        throw std::runtime_error("a medias");
    }));
    EXPECT_EQ(avisos.cambios, (std::vector<std::vector<QStringList>>{{{}, {"b"}, {}}}));
}

TEST(CronologiaDelChat, KeepingTheNewestDropsTheOthersFromTheIndexes) {
    CronologiaDelChat c;
    for (int i = 0; i < 100; ++i)
        c.agregar(msg("m" + std::to_string(i), i, {{"clientTempId", "t" + std::to_string(i)}}));
    EXPECT_EQ(c.quedarseConLosUltimos(30), 70u);
    ASSERT_EQ(c.size(), 30u);
    EXPECT_EQ(c.en(0)["id"], "m70");
    EXPECT_FALSE(c.posicionDe("m69"));
    EXPECT_FALSE(c.reemplazoAlTemporal("t69"));
    EXPECT_EQ(c.posicionDe("m70"), 0u);
    EXPECT_TRUE(c.reemplazoAlTemporal("t70"));
    EXPECT_EQ(c.posicionCronologica(69), 0u);
    EXPECT_EQ(c.quedarseConLosUltimos(40), 0u);
    EXPECT_EQ(c.size(), 30u);
}

// A confirmed send: the server's copy replaces the temporary one and names the temporary id
// it replaced; the temporary id then finds nothing and the replacement is known.
TEST(CronologiaDelChat, TheServersCopyAnswersForTheTemporaryIdItReplaced) {
    CronologiaDelChat c(Json::array({msg("s1", 10), msg("1700", std::nullopt, {{"status", "pending"}})}));
    const auto temporal = c.posicionDe("1700");
    ASSERT_EQ(temporal, 1u);
    EXPECT_FALSE(c.reemplazoAlTemporal("1700"));
    c.reemplazarEn(*temporal, msg("s2", 20, {{"clientTempId", "1700"}}));
    EXPECT_FALSE(c.posicionDe("1700"));
    EXPECT_EQ(c.posicionDe("s2"), 1u);
    EXPECT_TRUE(c.reemplazoAlTemporal("1700"));
    EXPECT_TRUE(c.posicionesSinConfirmar().empty());
    c.quitarEn(1);
    EXPECT_FALSE(c.reemplazoAlTemporal("1700"));
    EXPECT_FALSE(c.posicionDe("s2"));
}

struct CasoDeClave {
    const char* lista;
    const char* clave;
    std::optional<size_t> comoTexto;        // posicionDe
    std::optional<size_t> deCualquierTipo;  // posicionDeClave
};

void PrintTo(const CasoDeClave& caso, std::ostream* os) { *os << caso.lista << " / " << caso.clave; }

class ClavesDeId : public ::testing::TestWithParam<CasoDeClave> {};

// Ids of other kinds are found by their JSON text only where any kind is asked for; a
// repeated id finds its first message.
TEST_P(ClavesDeId, FindsTheFirstMessageWithTheId) {
    const CronologiaDelChat c(parseJson(GetParam().lista));
    EXPECT_EQ(c.posicionDe(GetParam().clave), GetParam().comoTexto);
    EXPECT_EQ(c.posicionDeClave(GetParam().clave), GetParam().deCualquierTipo);
}

INSTANTIATE_TEST_SUITE_P(Casos, ClavesDeId,
                         ::testing::Values(CasoDeClave{R"([{"id":"a"},{"id":5},{"id":"5"}])", "5", 2, 1},
                                           CasoDeClave{R"([{"id":"a"},{"id":"b"},{"id":"a"}])", "a", 0, 0},
                                           CasoDeClave{R"([{"id":null},7,{"id":"x"}])", "null", std::nullopt,
                                                       std::nullopt},
                                           CasoDeClave{R"([{"id":1.5}])", "1.5", std::nullopt, 0}),
                         [](const auto& info) { return "caso" + std::to_string(info.index); });

TEST(CronologiaDelChat, AMessageKeepsItsAddressWhileHeld) {
    CronologiaDelChat c;
    for (int i = 0; i < 50; ++i) c.agregar(msg("m" + std::to_string(i), i * 10));
    const Json* m25 = c.buscar("m25");
    ASSERT_NE(m25, nullptr);
    for (int i = 0; i < 50; ++i) c.insertarPorTiempo(msg("n" + std::to_string(i), i * 10 + 5));
    c.quitarEn(0);
    c.cambiarEn(*c.posicionDe("m25"), [](Json& m) { m["text"] = "cambiado"; });
    EXPECT_EQ(c.buscar("m25"), m25);
    EXPECT_EQ((*m25)["text"], "cambiado");
    EXPECT_EQ(c.posicionDe("m25"), 49u);
}

TEST(CronologiaDelChat, AChangeThatThrowsStillIndexesTheMessage) {
    CronologiaDelChat c(Json::array({msg("a", 1), msg("b", 2)}));
    EXPECT_ANY_THROW(c.cambiarEn(0, [](Json& m) {
        m["id"] = "z";
        throw std::runtime_error("a medias");
    }));
    EXPECT_EQ(c.posicionDe("z"), 0u);
    EXPECT_FALSE(c.posicionDe("a"));
}

}  // namespace
}  // namespace tolvan

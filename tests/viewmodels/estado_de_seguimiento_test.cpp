// The follow-up's state over a fake server side: the merged list with registered, edited,
// logged, paged and deleted entries, the "more" decision, the edit rule, and answers that
// come back after the follow-up moved to another task.

#include "features/workspace/presentation/viewmodels/tarea/estado_de_seguimiento.h"

#include "seguimiento/acceso_falso.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>

namespace tolvan {
namespace {

using prueba::AccesoFalso;
using prueba::entrada;
using prueba::entradaMapa;

QStringList ids(const std::vector<EntradaDeHistorial>& entradas) {
    QStringList r;
    for (const auto& e : entradas) r << e.id;
    return r;
}

class Seguimiento : public ::testing::Test {
protected:
    void SetUp() override {
        acceso.tareas["A"] = {{"id", "A"},
                              {"activityTotal", 12},
                              {"activityLog", Json::array({entradaMapa("a1", 300), entradaMapa("a2", 200)})}};
        acceso.tareas["B"] = {{"id", "B"}, {"activityLog", Json::array({entradaMapa("b1", 500)})}};
    }
    AccesoFalso acceso;
    EstadoDeSeguimiento estado{acceso, Json{{"id", "A"}}};
};

// What merging keeps: an entry registered here and delivered again in the log shows once;
// an edit keeps its text against an older copy; a deleted entry stays hidden; pages join.
TEST_F(Seguimiento, UnaListaConLoRegistradoEditadoDelLogPaginadoYBorrado) {
    estado.registrar(QStringLiteral("nuevo"), {}, {});
    AccesoFalso::responder(acceso.registro, std::optional(entrada("r1", 400, "nuevo")));
    EXPECT_EQ(estado.ultimaRegistrada(), QStringLiteral("r1"));
    EXPECT_EQ(ids(estado.entradas()), (QStringList{"r1", "a1", "a2"}));

    estado.verAnteriores();
    EXPECT_EQ(acceso.pedidos.back(), QStringLiteral("historial A 200"));  // the oldest shown
    AccesoFalso::responder(acceso.pagina, std::optional(PaginaDeHistorial{{entrada("p1", 100)}, false}));
    EXPECT_EQ(ids(estado.entradas()), (QStringList{"r1", "a1", "a2", "p1"}));
    EXPECT_FALSE(estado.hayMas());  // the page decides now, not activityTotal

    estado.editar(entrada("a1", 300, "viejo"), QStringLiteral("corregido"));
    AccesoFalso::responder(acceso.edicion, std::optional(entrada("a1", 300, "corregido", 50)));
    // The server delivers the entry again, as it was before the edit, and the registered
    // one in the log.
    acceso.tareas["A"]["activityLog"] =
        Json::array({entradaMapa("r1", 400, "nuevo"), entradaMapa("a1", 300, "viejo"), entradaMapa("a2", 200)});
    const auto juntas = estado.entradas();
    ASSERT_EQ(ids(juntas), (QStringList{"r1", "a1", "a2", "p1"}));
    EXPECT_EQ(juntas[1].text, QStringLiteral("corregido"));

    estado.borrar(entrada("a2", 200));
    AccesoFalso::responder(acceso.borrado, true);
    EXPECT_EQ(ids(estado.entradas()), (QStringList{"r1", "a1", "p1"}));
}

TEST_F(Seguimiento, CuandoHayMasYQuienEdita) {
    EXPECT_TRUE(estado.hayMas());  // 12 in total, 2 in the log
    acceso.tareas["A"].erase("activityTotal");
    EXPECT_FALSE(estado.hayMas());
    acceso.tareas["A"]["activityTotal"] = 12;
    acceso.conCapacidad = false;
    EXPECT_FALSE(estado.hayMas());
    EXPECT_FALSE(estado.conFormulario(true));
    acceso.conCapacidad = true;
    EXPECT_TRUE(estado.conFormulario(true));
    EXPECT_FALSE(estado.conFormulario(false));
    acceso.tareas["A"]["closed"] = true;
    EXPECT_FALSE(estado.conFormulario(true));

    const auto mia = EntradaDeHistorial::desdeMapa(entradaMapa("m", 1, "", std::nullopt, "trabajo", "u-yo"));
    const auto ajena = EntradaDeHistorial::desdeMapa(entradaMapa("o", 1, "", std::nullopt, "trabajo", "u-otro"));
    const auto evento = EntradaDeHistorial::desdeMapa(entradaMapa("e", 1, "", std::nullopt, "evento", "u-yo"));
    EXPECT_TRUE(estado.puedeEditar(mia));
    EXPECT_FALSE(estado.puedeEditar(ajena));
    EXPECT_FALSE(estado.puedeEditar(evento));
    acceso.conCapacidad = false;
    EXPECT_FALSE(estado.puedeEditar(mia));
}

// Task A's page answered after the switch to B leaves B's history as it was; so do a
// registration, an edit and a delete asked for A. The loading flag still ends.
TEST_F(Seguimiento, LasRespuestasDeOtraTareaNoTocanLaQueSeMuestra) {
    estado.verAnteriores();
    estado.registrar(QStringLiteral("en A"), {}, {});
    estado.editar(entrada("a1", 300), QStringLiteral("A editada"));
    estado.borrar(entrada("a2", 200));
    EXPECT_TRUE(estado.cargandoAnteriores());

    estado.ponerTarea(Json{{"id", "B"}});
    const QStringList deB = ids(estado.entradas());
    ASSERT_EQ(deB, QStringList{"b1"});
    EXPECT_FALSE(estado.hayMas());

    AccesoFalso::responder(acceso.pagina, std::optional(PaginaDeHistorial{{entrada("pA", 100)}, true}));
    AccesoFalso::responder(acceso.registro, std::optional(entrada("rA", 900, "en A")));
    AccesoFalso::responder(acceso.edicion, std::optional(entrada("b1", 500, "pisada", 99)));
    AccesoFalso::responder(acceso.borrado, true);

    EXPECT_EQ(ids(estado.entradas()), deB);
    EXPECT_EQ(estado.entradas()[0].text, QString());
    EXPECT_FALSE(estado.hayMas());
    EXPECT_FALSE(estado.ultimaRegistrada());
    EXPECT_FALSE(estado.cargandoAnteriores());
}

// One older page at a time; a failed one is reported, changes nothing and can be asked
// again. Without any creation time the request has no cursor.
TEST_F(Seguimiento, UnaPaginaALaVezYSuFalla) {
    acceso.tareas["A"]["activityLog"] = Json::array({entradaMapa("s1", std::nullopt)});
    QSignalSpy fallos(&estado, &EstadoDeSeguimiento::fallo);
    estado.verAnteriores();
    estado.verAnteriores();
    ASSERT_EQ(acceso.pedidos.size(), 1u);
    EXPECT_EQ(acceso.pedidos[0], QStringLiteral("historial A -"));
    AccesoFalso::responder(acceso.pagina, std::optional<PaginaDeHistorial>());
    ASSERT_EQ(fallos.count(), 1);
    EXPECT_EQ(fallos.at(0).at(0).toString(), QStringLiteral("No se pudo traer el historial anterior"));
    EXPECT_EQ(fallos.at(0).at(1).toString(), QStringLiteral("Revisá la conexión e intentá de nuevo."));
    EXPECT_FALSE(estado.cargandoAnteriores());
    EXPECT_TRUE(estado.hayMas());  // unchanged: activityTotal still says so
    estado.verAnteriores();
    EXPECT_EQ(acceso.pedidos.size(), 2u);
    AccesoFalso::responder(acceso.pagina, std::optional(PaginaDeHistorial{{}, false}));
}

TEST_F(Seguimiento, UnaEdicionOUnBorradoQueFallanAvisanYDevuelvenFalso) {
    QSignalSpy fallos(&estado, &EstadoDeSeguimiento::fallo);
    std::optional<bool> editado, borrado;
    auto editar = [&]() -> QCoro::Task<void> {
        auto t = estado.editar(entrada("a1", 300), QStringLiteral("x"));
        editado = co_await t;
    };
    auto borrar = [&]() -> QCoro::Task<void> {
        auto t = estado.borrar(entrada("a2", 200));
        borrado = co_await t;
    };
    editar();
    borrar();
    AccesoFalso::responder(acceso.edicion, std::optional<EntradaDeHistorial>());
    AccesoFalso::responder(acceso.borrado, false);
    EXPECT_EQ(editado, false);
    EXPECT_EQ(borrado, false);
    ASSERT_EQ(fallos.count(), 2);
    EXPECT_EQ(fallos.at(0).at(0).toString(), QStringLiteral("No se pudo guardar el cambio"));
    EXPECT_EQ(fallos.at(0).at(1).toString(),
              QStringLiteral("No se pudo registrar. Revisá la conexión e intentá de nuevo."));
    EXPECT_EQ(fallos.at(1).at(0).toString(), QStringLiteral("No se pudo borrar la entrada"));
    EXPECT_EQ(ids(estado.entradas()), (QStringList{"a1", "a2"}));
}

// An edit answered without an entry keeps the old entry with the new text, marked edited.
TEST_F(Seguimiento, UnaEdicionSinEntradaDeVueltaGuardaElTextoNuevo) {
    estado.editar(entrada("a1", 300, "viejo"), QStringLiteral("nuevo"));
    EntradaDeHistorial vacia;
    vacia.id = QString();
    AccesoFalso::responder(acceso.edicion, std::optional(vacia));
    const auto e = estado.entradas();
    ASSERT_EQ(ids(e), (QStringList{"a1", "a2"}));
    EXPECT_EQ(e[0].text, QStringLiteral("nuevo"));
    EXPECT_TRUE(e[0].editedAt);
}

}  // namespace
}  // namespace tolvan

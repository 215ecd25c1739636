// The board's view-model over a demo group: its columns and cards, that a change rebuilds
// only the cards whose task changed and names the columns it touched, and that each way of
// moving a task (a drop on a column, a state or label chosen in the selector) ends as the
// design says, with the moved mark only when the task changed its place; and that, left to
// follow the controller, it looks only at the task maps the controller names, yet sees
// every other change of the chat. And the card table snapshots share: a copy written to
// leaves the table it came from as it was.

#include "tablero/grupo_de_prueba.h"

#include "features/workspace/presentation/viewmodels/marcas_de_movimiento.h"
#include "features/workspace/presentation/viewmodels/modelo_del_tablero.h"
#include "features/workspace/presentation/widgets/tableros/movimiento_de_tareas.h"
#include "support/por_dentro.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace tolvan::test {
namespace {

std::shared_ptr<const TarjetaDelTablero> tarjetaDePrueba(const QString& clave) {
    auto t = std::make_shared<TarjetaDelTablero>();
    t->id = t->clave = clave;
    return t;
}

// Every key of the table by what iterating it met, so that a key met twice or missed shows.
std::map<QString, int> vistasAlRecorrer(const TablaDeTarjetas& tabla) {
    std::map<QString, int> r;
    for (auto it = tabla.constBegin(); it != tabla.constEnd(); ++it) {
        ++r[it.key()];
        EXPECT_EQ(it.value()->clave, it.key());
    }
    return r;
}

TEST(TablaDeTarjetas, UnaCopiaEscritaDejaComoEstabaLaTablaDeLaQueSalio) {
    TablaDeTarjetas tabla;
    EXPECT_TRUE(tabla.isEmpty());
    EXPECT_TRUE(vistasAlRecorrer(tabla).empty());
    for (int i = 0; i < 500; ++i) tabla.insert(QStringLiteral("t%1").arg(i), tarjetaDePrueba(QStringLiteral("t%1").arg(i)));
    ASSERT_EQ(tabla.size(), 500);

    TablaDeTarjetas copia = tabla;
    const auto t7 = tabla.value(QStringLiteral("t7"));
    copia.insert(QStringLiteral("t7"), tarjetaDePrueba(QStringLiteral("t7")));  // the same key again
    copia.insert(QStringLiteral("nueva"), tarjetaDePrueba(QStringLiteral("nueva")));
    copia.remove(QStringLiteral("t8"));
    copia.remove(QStringLiteral("no-está"));

    EXPECT_EQ(tabla.size(), 500);
    EXPECT_EQ(tabla.value(QStringLiteral("t7")), t7);
    EXPECT_TRUE(tabla.contains(QStringLiteral("t8")));
    EXPECT_FALSE(tabla.contains(QStringLiteral("nueva")));
    EXPECT_EQ(copia.size(), 500);
    EXPECT_NE(copia.value(QStringLiteral("t7")), t7);
    EXPECT_FALSE(copia.contains(QStringLiteral("t8")));
    EXPECT_EQ(copia.value(QStringLiteral("t8")), nullptr);
    EXPECT_EQ(copia.value(QStringLiteral("t9")), tabla.value(QStringLiteral("t9")));

    const std::map<QString, int> vistas = vistasAlRecorrer(copia);
    EXPECT_EQ(vistas.size(), 500u);
    for (const auto& [clave, veces] : vistas) EXPECT_EQ(veces, 1) << clave.toStdString();
    EXPECT_EQ(vistas.count(QStringLiteral("nueva")), 1u);
    EXPECT_EQ(vistas.count(QStringLiteral("t8")), 0u);
}

class ModeloDelTableroTest : public ::testing::Test {
protected:
    void SetUp() override {
        modelo = std::make_unique<ModeloDelTablero>(*demo.c);
        ASSERT_EQ(modelo->foto()->chatId, QStringLiteral("g"));
    }
    QStringList enColumna(const char* clave) const {
        const auto foto = modelo->foto();
        const int i = foto->indiceDeColumna(QString::fromLatin1(clave));
        return i < 0 ? QStringList{QStringLiteral("(no está)")} : foto->columnas[std::size_t(i)].tarjetas;
    }
    // Moves through the board's own road and reads the board again.
    bool mover(const char* id, MovimientoDeTarjeta m, std::optional<QStringList> orden = std::nullopt) {
        const bool r = runTask(moveMilestoneWithNotice(std::nullopt, modelo.get(), QString::fromLatin1(id), m, orden));
        modelo->actualizar();
        return r;
    }

    ControladorDeMuestra demo;
    std::unique_ptr<ModeloDelTablero> modelo;
};

TEST_F(ModeloDelTableroTest, ColumnasYTarjetas) {
    const auto foto = modelo->foto();
    EXPECT_EQ(foto->titulo, QStringLiteral("Tablero de Equipo de prueba"));
    EXPECT_EQ(foto->clavesDeColumnas(),
              (QStringList{"status:pending", "status:active", "status:completed", "label:l1", "label:l2"}));
    EXPECT_EQ(enColumna("status:pending"), (QStringList{"p1", "p2"}));
    EXPECT_EQ(enColumna("status:completed"), QStringList{"c1"});
    EXPECT_EQ(enColumna("label:l1"), (QStringList{"r1", "r2"}));
    EXPECT_TRUE(enColumna("label:l2").isEmpty());
    EXPECT_EQ(foto->columnas[3].titulo, QStringLiteral("Revisión"));
    EXPECT_EQ(foto->columnas[3].color, QStringLiteral("#45ACF7"));
    EXPECT_EQ(foto->tarjeta(QStringLiteral("r2"))->workflow, TaskWorkflow::active);
    EXPECT_EQ(modelo->tarjetasConstruidas(), 8);
}

TEST_F(ModeloDelTableroTest, UnCambioReconstruyeSoloSuTarjeta) {
    QSignalSpy cambios(modelo.get(), &ModeloDelTablero::cambiado);
    const auto antes = modelo->foto();
    ASSERT_TRUE(mover("a1", {TaskWorkflow::pending, std::nullopt, true}, QStringList{"p1", "a1", "p2"}));
    ASSERT_EQ(cambios.count(), 1);
    const auto cambio = cambios.takeFirst().at(0).value<CambioDelTablero>();
    EXPECT_FALSE(cambio.columnas);
    EXPECT_EQ(cambio.columnasConCambios, (QSet<QString>{"status:pending", "status:active"}));
    // a1's state and p2's position changed: two cards rebuilt; the others are the same objects.
    EXPECT_EQ(cambio.tarjetas, (QSet<QString>{"a1"}));
    EXPECT_EQ(modelo->foto()->tarjeta(QStringLiteral("a2")), antes->tarjeta(QStringLiteral("a2")));
    EXPECT_NE(modelo->foto()->tarjeta(QStringLiteral("a1")), antes->tarjeta(QStringLiteral("a1")));
    EXPECT_EQ(enColumna("status:pending"), (QStringList{"p1", "a1", "p2"}));
    // Nothing changed: no signal at all.
    modelo->actualizar();
    EXPECT_EQ(cambios.count(), 0);
}

TEST_F(ModeloDelTableroTest, UnaEtiquetaNuevaCambiaLasColumnas) {
    QSignalSpy cambios(modelo.get(), &ModeloDelTablero::cambiado);
    const std::optional<QString> id = runTask(modelo->crearEtiqueta(QStringLiteral("QA"), QStringLiteral("#53F745")));
    ASSERT_TRUE(id);
    modelo->actualizar();
    ASSERT_EQ(cambios.count(), 1);
    EXPECT_TRUE(cambios.takeFirst().at(0).value<CambioDelTablero>().columnas);
    EXPECT_EQ(modelo->foto()->clavesDeColumnas().last(), QStringLiteral("label:") + *id);
    EXPECT_EQ(modelo->tarjetasConstruidas(), 0);
}

TEST_F(ModeloDelTableroTest, LaTablaDeMovimientos) {
    using M = MovimientoDeTarjeta;
    struct Caso {
        const char* nombre;
        const char* tarea;
        M movimiento;
        const char* columna;  // where it ends
        TaskWorkflow estado;  // the state it ends in
    };
    const Caso casos[] = {
        {"a una columna de estado: toma el estado y pierde la etiqueta",
         "r2",
         {TaskWorkflow::pending, {}, true},
         "status:pending",
         TaskWorkflow::pending},
        {"a una columna de etiqueta: toma la etiqueta y guarda el estado",
         "p1",
         {{}, QStringLiteral("l2"), false},
         "label:l2",
         TaskWorkflow::pending},
        {"una realizada a una etiqueta: vuelve a activa",
         "c1",
         {{}, QStringLiteral("l2"), false},
         "label:l2",
         TaskWorkflow::active},
        {"un estado del selector: la etiqueta queda",
         "r1",
         {TaskWorkflow::active, {}, false},
         "label:l1",
         TaskWorkflow::active},
        {"a realizada desde el selector: la etiqueta se va",
         "r1",
         {TaskWorkflow::completed, {}, false},
         "status:completed",
         TaskWorkflow::completed},
        {"\"Sin columna propia\": se va la etiqueta, queda el estado",
         "r2",
         {{}, {}, true},
         "status:active",
         TaskWorkflow::active},
    };
    for (const Caso& c : casos) {
        ControladorDeMuestra otro;
        ModeloDelTablero m(*otro.c);
        const QString id = QString::fromLatin1(c.tarea);
        ASSERT_TRUE(runTask(moveMilestoneWithNotice(std::nullopt, &m, id, c.movimiento))) << c.nombre;
        m.actualizar();
        const auto foto = m.foto();
        const int i = foto->columnaDe(id);
        ASSERT_GE(i, 0) << c.nombre;
        EXPECT_EQ(foto->columnas[std::size_t(i)].columna.key(), QString::fromLatin1(c.columna)) << c.nombre;
        EXPECT_EQ(foto->tarjeta(id)->workflow, c.estado) << c.nombre;
        // It changed its place: its next card pulses.
        EXPECT_TRUE(TaskMovedPulse::_takeTaskMoved(id, otro.reloj)) << c.nombre;
    }
}

TEST_F(ModeloDelTableroTest, SoltarEnSuLugarMandaElOrdenSinPulso) {
    clearTaskMoved(QStringLiteral("a2"));
    ASSERT_TRUE(mover("a2", {TaskWorkflow::active, {}, true}, QStringList{"a1", "a2", "a3"}));
    EXPECT_EQ(enColumna("status:active"), (QStringList{"a1", "a2", "a3"}));
    EXPECT_FALSE(TaskMovedPulse::_takeTaskMoved(QStringLiteral("a2"), demo.reloj));
    // Without an order a move that changes nothing does nothing.
    QSignalSpy cambios(modelo.get(), &ModeloDelTablero::cambiado);
    EXPECT_TRUE(mover("a2", {TaskWorkflow::active, {}, true}));
    EXPECT_EQ(cambios.count(), 0);
    // A task the group does not have: false.
    EXPECT_FALSE(mover("nada", {TaskWorkflow::active, {}, true}));
}

// What the model shows, card by card, to compare two readings.
QStringList contenido(const FotoDelTablero& f) {
    QStringList r;
    for (const auto& col : f.columnas) {
        r.push_back(col.columna.key() + QStringLiteral(" ") + col.titulo);
        for (const QString& clave : col.tarjetas) {
            const auto t = f.tarjeta(clave);
            r.push_back(QStringLiteral("  ") + clave + QStringLiteral(" ") +
                        (t ? t->datos.title + QString::number(int(t->workflow)) : QStringLiteral("(sin tarjeta)")));
        }
    }
    return r;
}

TEST_F(ModeloDelTableroTest, SoloMiraLasTareasQueElControladorNombra) {
    struct Caso {
        const char* nombre;
        std::function<void()> cambiar;
        int mapas;  // task maps the reading looks at (8: all of them)
    };
    auto mapaDe = [&](const char* id) {
        for (const Json& t : demo.c->activeChat()["milestones"])
            if (t.value("id", "") == id) return t;
        return Json();
    };
    const Caso casos[] = {
        {"un evento en vivo de una tarea que el chat tiene",
         [&] {
             Json t = mapaDe("a2");
             t["title"] = "Cambiada en vivo";
             t["workflowState"] = "pending";
             dentro(*demo.c)._tareaActualizada(QStringLiteral("g"), t);
         },
         1},
        {"un movimiento con el orden de la columna: la tarea y las que cambian de puesto",
         [&] {
             runTask(modelo->mover(QStringLiteral("a1"), {TaskWorkflow::pending, {}, true}, QStringList{"p1", "a1"}));
         },
         2},
        {"un evento en vivo de una tarea nueva: la lista cambia",
         [&] { dentro(*demo.c)._tareaActualizada(QStringLiteral("g"), tareaDePrueba("n1", "active", "l2", 0)); }, 9},
        {"una etiqueta renombrada: todo el chat",
         [&] { runTask(modelo->renombrarEtiqueta(QStringLiteral("l1"), QStringLiteral("QA"))); }, 9},
        {"una tarea escrita por otro camino",
         [&] {
             for (Json& t : (*dentro(*demo.c)._chatPorId(QStringLiteral("g")))["milestones"])
                 if (t.value("id", "") == "p2") t["title"] = "Por otro camino";
         },
         9},
    };
    for (const Caso& c : casos) {
        c.cambiar();
        // Left to follow the controller: no reading asked for.
        for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
        EXPECT_EQ(modelo->mapasLeidos(), c.mapas) << c.nombre;
        // What it shows is what a model that reads everything shows.
        ModeloDelTablero nuevo(*demo.c);
        EXPECT_EQ(contenido(*modelo->foto()), contenido(*nuevo.foto())) << c.nombre;
    }
    const auto foto = modelo->foto();
    EXPECT_EQ(foto->tarjeta(QStringLiteral("a2"))->datos.title, QStringLiteral("Cambiada en vivo"));
    EXPECT_EQ(foto->tarjeta(QStringLiteral("p2"))->datos.title, QStringLiteral("Por otro camino"));
    EXPECT_EQ(foto->columnas[std::size_t(foto->indiceDeColumna(QStringLiteral("label:l1")))].titulo,
              QStringLiteral("QA"));
}

TEST_F(ModeloDelTableroTest, GroupBoardTitle) {
    EXPECT_EQ(groupBoardTitle(QStringLiteral("  Ventas  ")), QStringLiteral("Tablero de Ventas"));
    EXPECT_EQ(groupBoardTitle(QStringLiteral("   ")), QStringLiteral("Tablero del grupo"));
    EXPECT_EQ(groupBoardTitle(std::nullopt), QStringLiteral("Tablero del grupo"));
}

}  // namespace
}  // namespace tolvan::test

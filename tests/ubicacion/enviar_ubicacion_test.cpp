// The location sheet over a source whose answers the test gives: its blocks, the problem
// actions, retries that drop stale answers, the address line and what "Enviar ubicación"
// sends.

#include "core/media/almacen_de_imagenes.h"
#include "core/media/resultado_compartido.h"
#include "core/media/servidor_de_teselas.h"
#include "core/ui/menus/capa_modal.h"
#include "features/workspace/presentation/widgets/ubicacion/enviar_ubicacion.h"
#include "features/workspace/presentation/widgets/ubicacion/mapa_de_ubicacion.h"
#include "support/run_task.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <deque>

namespace tolvan::test {
namespace {

// A source whose every answer waits until the test gives it.
class FuenteDePrueba : public FuenteDeUbicacion {
public:
    // What a test left unanswered is answered on the way out, so no waiting coroutine is
    // left suspended (the system's source always answers, at the latest on its timeout).
    ~FuenteDePrueba() override {
        // The loop runs over every request, those a test has already answered included, so it
        // relies on a second completar() having no effect.
        for (auto& r : pedidos) r.completar(ResultadoDeUbicacion::con(ProblemaDeUbicacion::tiempoAgotado));
        for (auto& r : direcciones) r.completar(std::nullopt);
    }
    // Copies of a ResultadoCompartido share one result: the test completes the copy kept in
    // pedidos, and that resumes this coroutine, which waits on its own copy. The request is stored
    // before the wait, so a test can count it as soon as the sheet has asked.
    QCoro::Task<ResultadoDeUbicacion> obtener() override {
        ResultadoCompartido<ResultadoDeUbicacion> r;
        pedidos.push_back(r);
        auto espera = r.esperar();
        co_return co_await espera;
    }
    // Waits like obtener(), in its own list. The point asked about is not kept, so a test pairs an
    // answer with its lookup by position in direcciones. nullopt means that no address was found.
    QCoro::Task<std::optional<QString>> direccionDe(Ubicacion) override {
        ResultadoCompartido<std::optional<QString>> r;
        direcciones.push_back(r);
        auto espera = r.esperar();
        co_return co_await espera;
    }
    // Only notes the problem and ends at once; whatever the sheet shows afterwards is its own
    // doing.
    QCoro::Task<void> resolver(ProblemaDeUbicacion problema) override {
        resueltos.push_back(problema);
        co_return;
    }

    // Nothing is taken out of these lists, so the size is the number of calls so far and index n
    // is the call number n + 1, answered or not.
    std::vector<ResultadoCompartido<ResultadoDeUbicacion>> pedidos;
    std::vector<ResultadoCompartido<std::optional<QString>>> direcciones;
    std::vector<ProblemaDeUbicacion> resueltos;
};

// The maps of the sheet ask a loopback port that refuses them, and store into a temporary
// folder: no test reaches the network or the user's cache.
class SinRedDeTeselas {
public:
    // These settings are static and so reach the maps the sheet creates by itself. The object
    // therefore has to exist before any sheet does.
    SinRedDeTeselas() {
        ServidorDeTeselas::setBaseParaPruebas(QStringLiteral("http://127.0.0.1:9/tiles"));
        MediaCache::carpetaRaiz() = carpeta_.path();
        MediaCache::reiniciar();
    }
    ~SinRedDeTeselas() {
        // The refused tiles finish before their store goes.
        waitUntil([] { return MediaCache::teselas().buscando() == 0; }, 5000);
        // Runs the events the last tiles left queued while their store still exists.
        QApplication::processEvents();
        MediaCache::reiniciar();
        MediaCache::carpetaRaiz().clear();
        ServidorDeTeselas::setBaseParaPruebas(QString());
    }

private:
    // Members go after the destructor's body, so the folder is still on disk while the last tiles
    // finish.
    QTemporaryDir carpeta_;
};

// The address stays unset, so an address in a point that was sent can only have come from
// direccionDe().
Ubicacion ubicacionEn(double lat, double lng, std::optional<double> precision = std::nullopt) {
    Ubicacion u;
    u.lat = lat;
    u.lng = lng;
    u.accuracy = precision;
    return u;
}

// Each test starts with the sheet shown and its first search already waiting in pedidos[0]. From
// there the pattern is to complete a request by index, call asentar(), and then look the widgets
// up by their object names.
class HojaDeUbicacion : public ::testing::Test {
protected:
    void SetUp() override {
        hoja = std::make_unique<EnviarUbicacion>(fuente);
        hoja->resize(400, 600);
        hoja->show();
    }
    // processEvents() alone leaves deleteLater() pending when no event loop is running. Without
    // the second call a block the sheet has discarded could still be found by name, and the checks
    // for its absence would fail.
    void asentar() {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Searches at any depth and gives null when the name is missing or belongs to another type.
    // The default T suits checks that only ask whether something is there.
    template <typename T = QWidget>
    T* hijo(const QString& clave) const {
        return hoja->findChild<T*>(clave);
    }
    // A missing label reads as an empty text, so a comparison fails with a message instead of
    // dereferencing null.
    QString direccion() const {
        auto* l = hijo<QLabel>(QStringLiteral("ubicacion-direccion"));
        return l ? l->text() : QString();
    }

    // The order matters because members are destroyed in reverse: first the sheet, then the
    // source, which answers what is still waiting, and last the tile guard, which waits for the
    // maps' tiles.
    SinRedDeTeselas sinRed;
    FuenteDePrueba fuente;
    std::unique_ptr<EnviarUbicacion> hoja;
};

TEST_F(HojaDeUbicacion, LocationOffShowsItsActionAndStaysUntilRetry) {
    ASSERT_EQ(fuente.pedidos.size(), 1u);
    EXPECT_TRUE(hoja->buscando());
    EXPECT_NE(hijo(QStringLiteral("ubicacion-buscando")), nullptr);
    fuente.pedidos[0].completar(ResultadoDeUbicacion::con(ProblemaDeUbicacion::gpsApagado));
    asentar();
    EXPECT_EQ(hijo(QStringLiteral("ubicacion-buscando")), nullptr);
    ASSERT_NE(hijo(QStringLiteral("ubicacion-problema-gpsApagado")), nullptr);
    auto* resolver = hijo<QAbstractButton>(QStringLiteral("ubicacion-resolver"));
    ASSERT_NE(resolver, nullptr);
    EXPECT_EQ(resolver->text(), QStringLiteral("Activar ubicación"));
    // The click reaches the source's resolver() and nothing else: the problem block stays and no
    // second request appears.
    QTest::mouseClick(resolver, Qt::LeftButton);
    asentar();
    EXPECT_EQ(fuente.resueltos, std::vector{ProblemaDeUbicacion::gpsApagado});
    EXPECT_NE(hijo(QStringLiteral("ubicacion-problema-gpsApagado")), nullptr) << "opening settings does not search";
    EXPECT_EQ(fuente.pedidos.size(), 1u);

    QTest::mouseClick(hijo<QAbstractButton>(QStringLiteral("ubicacion-reintentar")), Qt::LeftButton);
    asentar();
    ASSERT_EQ(fuente.pedidos.size(), 2u);
    EXPECT_NE(hijo(QStringLiteral("ubicacion-buscando")), nullptr);
    // The second request is the one that counts now, and a point for it replaces the searching
    // block with the map.
    fuente.pedidos[1].completar(ResultadoDeUbicacion::con(ubicacionEn(-34.6, -58.4, 12)));
    asentar();
    EXPECT_NE(hijo<MapaDeUbicacion>(QStringLiteral("mapa-de-ubicacion")), nullptr);
}

TEST_F(HojaDeUbicacion, EachProblemShowsItsSentenceAndOnlyTwoHaveAnAction) {
    struct Caso {
        ProblemaDeUbicacion problema;
        const char* clave;
        const char* accion;  // none: nullptr
    };
    const Caso casos[] = {
        {ProblemaDeUbicacion::permisoNegado, "ubicacion-problema-permisoNegado", nullptr},
        {ProblemaDeUbicacion::permisoNegadoParaSiempre, "ubicacion-problema-permisoNegadoParaSiempre", "Abrir ajustes"},
        {ProblemaDeUbicacion::gpsApagado, "ubicacion-problema-gpsApagado", "Activar ubicación"},
        {ProblemaDeUbicacion::tiempoAgotado, "ubicacion-problema-tiempoAgotado", nullptr},
        {ProblemaDeUbicacion::error, "ubicacion-problema-error", nullptr},
    };
    // One sheet goes through all the cases: the retry at the end of a pass creates the request
    // that the next pass answers through back(). Five passes after the initial search make six
    // requests, and the last is left to the source's destructor.
    for (const Caso& c : casos) {
        fuente.pedidos.back().completar(ResultadoDeUbicacion::con(c.problema));
        asentar();
        EXPECT_NE(hijo(QString::fromLatin1(c.clave)), nullptr) << c.clave;
        auto* frase = hijo<QLabel>(QStringLiteral("ubicacion-frase"));
        ASSERT_NE(frase, nullptr);
        EXPECT_EQ(frase->text(), EnviarUbicacion::frase(c.problema));
        auto* resolver = hijo<QAbstractButton>(QStringLiteral("ubicacion-resolver"));
        // Compares presence in both directions, so an unexpected button fails as much as a missing
        // one.
        EXPECT_EQ(resolver != nullptr, c.accion != nullptr) << c.clave;
        if (resolver) {
            EXPECT_EQ(resolver->text(), QString::fromUtf8(c.accion));
        }
        QTest::mouseClick(hijo<QAbstractButton>(QStringLiteral("ubicacion-reintentar")), Qt::LeftButton);
        asentar();
    }
    // The loop compares the label with frase() itself, which would also pass with a wrong
    // sentence; this fixes the wording of one of them.
    EXPECT_EQ(EnviarUbicacion::frase(ProblemaDeUbicacion::error),
              QStringLiteral("No pudimos obtener tu ubicación. Probá de nuevo."));
}

TEST_F(HojaDeUbicacion, AnEarlierSearchAnsweringLateChangesNothing) {
    fuente.pedidos[0].completar(ResultadoDeUbicacion::con(ubicacionEn(1, 2)));
    asentar();
    ASSERT_EQ(fuente.direcciones.size(), 1u);
    EXPECT_EQ(direccion(), QStringLiteral("Buscando la dirección…"));
    // "Volver a buscar" while the address is looked up, then once more while searching.
    QTest::mouseClick(hijo<QAbstractButton>(QStringLiteral("ubicacion-reintentar")), Qt::LeftButton);
    asentar();
    hoja->buscar();
    asentar();
    ASSERT_EQ(fuente.pedidos.size(), 3u);
    // Both late answers belong to replaced searches: an address for the first point and a time-out
    // for the second request. The third search must go on as if neither had come.
    fuente.direcciones[0].completar(QStringLiteral("Calle vieja 1"));
    fuente.pedidos[1].completar(ResultadoDeUbicacion::con(ProblemaDeUbicacion::tiempoAgotado));
    asentar();
    EXPECT_TRUE(hoja->buscando());
    EXPECT_FALSE(hoja->problema().has_value());
    EXPECT_FALSE(hoja->ubicacion().has_value());
    fuente.pedidos[2].completar(ResultadoDeUbicacion::con(ubicacionEn(3, 4)));
    asentar();
    ASSERT_TRUE(hoja->ubicacion().has_value());
    // The latitude tells the searches apart: 1 would be the first point, 3 is the third.
    EXPECT_EQ(hoja->ubicacion()->lat, 3);
    // Without accuracy: only the coordinates.
    auto* coordenadas = hijo<QLabel>(QStringLiteral("ubicacion-coordenadas"));
    ASSERT_NE(coordenadas, nullptr);
    EXPECT_EQ(coordenadas->text(), QStringLiteral("3, 4"));
}

TEST_F(HojaDeUbicacion, SendsThePointWithTheAddressOnlyWhenOneWasFound) {
    QSignalSpy enviados(hoja.get(), &EnviarUbicacion::alEnviar);
    fuente.pedidos[0].completar(ResultadoDeUbicacion::con(ubicacionEn(-34.6, -58.4, 35.4)));
    asentar();
    auto* coordenadas = hijo<QLabel>(QStringLiteral("ubicacion-coordenadas"));
    ASSERT_NE(coordenadas, nullptr);
    // The accuracy is rounded only for display: 35.4 reads "35 m", while the point that is sent
    // keeps 35.4, as checked at the end.
    EXPECT_EQ(coordenadas->text(), QStringLiteral("-34.6, -58.4 · Precisión: 35 m"));
    // The button works while the address is still looked up.
    QTest::mouseClick(hijo<QAbstractButton>(QStringLiteral("ubicacion-enviar")), Qt::LeftButton);
    ASSERT_EQ(enviados.size(), 1);
    EXPECT_FALSE(enviados[0][0].value<Ubicacion>().address.has_value());

    // Without an address the line falls back to "Tu ubicación actual".
    fuente.direcciones[0].completar(std::nullopt);
    asentar();
    EXPECT_EQ(direccion(), QStringLiteral("Tu ubicación actual"));

    // The sheet stays open after sending, since closing it is the work of
    // mostrarEnviarUbicacion(). A new search can follow, and its request is there as soon as
    // buscar() returns.
    hoja->buscar();
    fuente.pedidos[1].completar(ResultadoDeUbicacion::con(ubicacionEn(-34.6, -58.4, 35.4)));
    asentar();
    // The spaces around the address are trimmed both in the line shown and in the point sent.
    fuente.direcciones[1].completar(QStringLiteral("  Av. Corrientes 1234  "));
    asentar();
    EXPECT_EQ(direccion(), QStringLiteral("Av. Corrientes 1234"));
    QTest::mouseClick(hijo<QAbstractButton>(QStringLiteral("ubicacion-enviar")), Qt::LeftButton);
    ASSERT_EQ(enviados.size(), 2);
    const Ubicacion enviada = enviados[1][0].value<Ubicacion>();
    EXPECT_EQ(enviada.address, QStringLiteral("Av. Corrientes 1234"));
    EXPECT_EQ(enviada.accuracy, 35.4);
}

TEST(MostrarEnviarUbicacion, ClosingTheSheetCompletesWithNothing) {
    SinRedDeTeselas sinRed;
    QWidget ventana;
    ventana.resize(500, 700);
    ventana.show();
    FuenteDePrueba fuente;
    // The task starts running at the call and stays suspended while the sheet is open. Waiting for
    // it here would block, because the lines that close the sheet come later.
    auto tarea = mostrarEnviarUbicacion(&ventana, &fuente);
    QApplication::processEvents();
    auto* capa = ventana.findChild<CapaModal*>();
    ASSERT_NE(capa, nullptr);
    capa->cerrar();
    // Nobody answered the search, so the result depends on the closing alone.
    EXPECT_EQ(runTask(std::move(tarea)), std::nullopt);
}

TEST(MostrarEnviarUbicacion, SendingClosesTheSheetWithThePoint) {
    SinRedDeTeselas sinRed;
    QWidget ventana;
    ventana.resize(500, 700);
    ventana.show();
    FuenteDePrueba fuente;
    auto tarea = mostrarEnviarUbicacion(&ventana, &fuente);
    QApplication::processEvents();
    ASSERT_EQ(fuente.pedidos.size(), 1u);
    fuente.pedidos[0].completar(ResultadoDeUbicacion::con(ubicacionEn(5, 6, 20)));
    QApplication::processEvents();
    auto* enviar = ventana.findChild<QAbstractButton*>(QStringLiteral("ubicacion-enviar"));
    ASSERT_NE(enviar, nullptr);
    // The address lookup is still unanswered here, so sending does not wait for it. The click also
    // closes the sheet, which is what lets the task below finish.
    enviar->click();
    const std::optional<Ubicacion> u = runTask(std::move(tarea));
    ASSERT_TRUE(u.has_value());
    EXPECT_EQ(u->lat, 5);
    EXPECT_EQ(u->lng, 6);
}

}  // namespace
}  // namespace tolvan::test

// The system location source: positions replayed from NMEA files through Qt's NMEA source,
// and every error of a positioning source mapped to one of the five problems.

#include "core/log.h"
#include "features/workspace/presentation/widgets/ubicacion/fuente_de_ubicacion.h"
#include "support/run_task.h"

#include <QFile>
#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>
#include <QNmeaPositionInfoSource>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace tolvan::test {
namespace {

QString datos(const char* nombre) { return QStringLiteral(TOLVAN_DATOS_DE_UBICACION "/") + QString::fromUtf8(nombre); }

// Qt's NMEA source replaying a file as if it were a receiver.
FuenteDeUbicacionDelSistema::CrearFuente desdeNmea(const char* archivo, double errorDeRango = 10) {
    // Gives back a factory, not a source. It runs later, when the location source wants a
    // receiver, so it keeps its own copy of the path and the range error.
    return [ruta = datos(archivo), errorDeRango](QObject* padre) -> QGeoPositionInfoSource* {
        auto* fuente = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode, padre);
        // The file belongs to the NMEA source and that one to padre, so both go with the parent.
        auto* dispositivo = new QFile(ruta, fuente);
        // A file that cannot be opened gives null, which the location source takes for a missing
        // positioning service: a wrong path therefore shows up as gpsApagado and not as a
        // time-out.
        if (!dispositivo->open(QIODevice::ReadOnly)) return nullptr;
        fuente->setDevice(dispositivo);
        // Qt reports an accuracy only when it has this figure to multiply the file's HDOP by.
        fuente->setUserEquivalentRangeError(errorDeRango);
        return fuente;
    };
}

// A positioning source that answers every request with one error.
class FuenteQueFalla : public QGeoPositionInfoSource {
public:
    FuenteQueFalla(Error error, QObject* padre) : QGeoPositionInfoSource(padre), error_(error) {}
    // An invalid position, so no earlier fix can stand in for the failed request.
    QGeoPositionInfo lastKnownPosition(bool) const override { return {}; }
    PositioningMethods supportedPositioningMethods() const override { return AllPositioningMethods; }
    int minimumUpdateInterval() const override { return 0; }
    Error error() const override { return error_; }
    void startUpdates() override {}
    void stopUpdates() override {}
    // The time limit is ignored. The error comes on the next turn of the event loop, as a real
    // source's would, once the caller has returned from its request; with this as context it is
    // dropped if the source is destroyed first.
    void requestUpdate(int) override {
        QTimer::singleShot(0, this, [this] { Q_EMIT errorOccurred(error_); });
    }

private:
    Error error_;
};

// Collects the log lines of each test, so that what is logged can be checked along with the
// result.
class FuenteDeUbicacionTest : public ::testing::Test {
protected:
    void SetUp() override {
        setLogSink([this](const std::string& l) { logs.push_back(l); });
    }
    // The sink writes into this fixture's logs and has to go before they do.
    void TearDown() override { setLogSink({}); }
    // Looks for a fragment inside each line, so whatever surrounds the text in the log does not
    // matter.
    bool registrado(const std::string& texto) const {
        for (const auto& l : logs)
            if (l.find(texto) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> logs;
};

TEST_F(FuenteDeUbicacionTest, AReplayedFixGivesThePointAndItsAccuracy) {
    FuenteDeUbicacionDelSistema fuente(desdeNmea("posicion.nmea"), 5000);
    const ResultadoDeUbicacion r = runTask(fuente.obtener());
    ASSERT_TRUE(r.ubicacion.has_value());
    EXPECT_FALSE(r.problema.has_value());
    // A tolerance of 1e-4 degrees is about 11 m of latitude, wide enough for the conversion from
    // NMEA's degrees and minutes.
    EXPECT_NEAR(r.ubicacion->lat, -34.6037, 1e-4);
    EXPECT_NEAR(r.ubicacion->lng, -58.3816, 1e-4);
    // Qt's 95 % figure: twice HDOP 1.2 × a range error of 10 m.
    ASSERT_TRUE(r.ubicacion->accuracy.has_value());
    EXPECT_NEAR(*r.ubicacion->accuracy, 24, 1e-6);
    EXPECT_FALSE(r.ubicacion->address.has_value());
}

TEST_F(FuenteDeUbicacionTest, NoFixWithinTheLimitIsATimeOut) {
    // The limit is in milliseconds; a short one keeps the test from waiting long for a fix that
    // does not come.
    FuenteDeUbicacionDelSistema fuente(desdeNmea("sin_senal.nmea"), 400);
    const ResultadoDeUbicacion r = runTask(fuente.obtener());
    EXPECT_EQ(r.problema, ProblemaDeUbicacion::tiempoAgotado);
    EXPECT_FALSE(r.ubicacion.has_value());
}

TEST_F(FuenteDeUbicacionTest, WithoutAPositioningServiceTheLocationIsOff) {
    // A null source is how a machine without positioning looks to this class, and it counts as a
    // location that is switched off.
    FuenteDeUbicacionDelSistema fuente([](QObject*) -> QGeoPositionInfoSource* { return nullptr; });
    EXPECT_EQ(runTask(fuente.obtener()).problema, ProblemaDeUbicacion::gpsApagado);
}

TEST_F(FuenteDeUbicacionTest, SourceErrorsBecomeProblems) {
    struct Caso {
        QGeoPositionInfoSource::Error error;
        ProblemaDeUbicacion problema;
        bool registra;
    };
    const Caso casos[] = {
        {QGeoPositionInfoSource::AccessError, ProblemaDeUbicacion::permisoNegado, false},
        {QGeoPositionInfoSource::ClosedError, ProblemaDeUbicacion::gpsApagado, false},
        {QGeoPositionInfoSource::UpdateTimeoutError, ProblemaDeUbicacion::tiempoAgotado, false},
        {QGeoPositionInfoSource::UnknownSourceError, ProblemaDeUbicacion::error, true},
    };
    for (const Caso& c : casos) {
        // Each case must be judged by its own lines, whatever the order of the table.
        logs.clear();
        // The mapping is checked twice: here by itself, and below through a whole request, which
        // also proves that the source's error signal is heard.
        EXPECT_EQ(FuenteDeUbicacionDelSistema::problemaDe(c.error), c.problema);
        FuenteDeUbicacionDelSistema fuente(
            [e = c.error](QObject* padre) -> QGeoPositionInfoSource* { return new FuenteQueFalla(e, padre); });
        const ResultadoDeUbicacion r = runTask(fuente.obtener());
        EXPECT_EQ(r.problema, c.problema) << static_cast<int>(c.error);
        EXPECT_FALSE(r.ubicacion.has_value());
        // Checked in both directions: the three errors with a problem of their own must stay out
        // of the log, and the unknown one must be in it.
        EXPECT_EQ(registrado("[ubicacion] no se pudo obtener: "), c.registra) << static_cast<int>(c.error);
    }
}

TEST_F(FuenteDeUbicacionTest, OnlyAFinitePositiveAccuracyIsKeptAndOnlyValidPointsPass) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Caso {
        double lat, lng;
        std::optional<double> precision;
        std::optional<double> esperada;
        bool valida;
    };
    // An accuracy of 0, -3, NaN or infinity is dropped but its point is kept. A bad coordinate
    // spoils the whole result even with a good accuracy: NaN is no latitude, and 95 lies beyond
    // 90.
    const Caso casos[] = {
        {-34.6, -58.4, 12, 12, true},
        {-34.6, -58.4, 0, std::nullopt, true},
        {-34.6, -58.4, -3, std::nullopt, true},
        {-34.6, -58.4, nan, std::nullopt, true},
        {-34.6, -58.4, inf, std::nullopt, true},
        {-34.6, -58.4, std::nullopt, std::nullopt, true},
        {nan, -58.4, 12, std::nullopt, false},
        {95, -58.4, 12, std::nullopt, false},
    };
    for (const Caso& c : casos) {
        QGeoPositionInfo info(QGeoCoordinate(c.lat, c.lng), QDateTime::currentDateTimeUtc());
        // Without a value the attribute stays unset, which is a different input from a zero or a
        // NaN.
        if (c.precision) info.setAttribute(QGeoPositionInfo::HorizontalAccuracy, *c.precision);
        const ResultadoDeUbicacion r = FuenteDeUbicacionDelSistema::resultadoDe(info);
        if (!c.valida) {
            EXPECT_EQ(r.problema, ProblemaDeUbicacion::error) << c.lat;
            continue;
        }
        // The -99 only labels the case without accuracy in a failure message.
        ASSERT_TRUE(r.ubicacion.has_value()) << c.precision.value_or(-99);
        EXPECT_EQ(r.ubicacion->accuracy, c.esperada) << c.precision.value_or(-99);
    }
}

TEST_F(FuenteDeUbicacionTest, NoAddressOnTheDesktopAndSettingsFailuresAreLogged) {
    FuenteDeUbicacionDelSistema fuente;
    EXPECT_EQ(runTask(fuente.direccionDe(Ubicacion{})), std::nullopt);
    EXPECT_TRUE(registrado("[ubicacion] sin dirección: "));

    std::vector<FuenteDeUbicacionDelSistema::Ajustes> abiertos;
    const auto anterior = FuenteDeUbicacionDelSistema::abrirAjustes();
    // The error text is set every time, but only the location panel reports success. That shows
    // that the returned value, not the text, decides whether a failure is logged.
    FuenteDeUbicacionDelSistema::abrirAjustes() = [&](FuenteDeUbicacionDelSistema::Ajustes a, QString& error) {
        abiertos.push_back(a);
        error = QStringLiteral("sin panel");
        return a == FuenteDeUbicacionDelSistema::Ajustes::ubicacion;
    };
    runTask(fuente.resolver(ProblemaDeUbicacion::gpsApagado));
    EXPECT_FALSE(registrado("no se pudieron abrir los ajustes"));
    // A permission denied for good leads to the application's own settings, which fail to open
    // here, and the reason ends up in the log.
    runTask(fuente.resolver(ProblemaDeUbicacion::permisoNegadoParaSiempre));
    EXPECT_TRUE(registrado("[ubicacion] no se pudieron abrir los ajustes: sin panel"));
    EXPECT_EQ(abiertos, (std::vector{FuenteDeUbicacionDelSistema::Ajustes::ubicacion,
                                     FuenteDeUbicacionDelSistema::Ajustes::aplicacion}));
    // The replacement refers to a local vector, so it must not remain in the static hook after the
    // test.
    FuenteDeUbicacionDelSistema::abrirAjustes() = anterior;
}

}  // namespace
}  // namespace tolvan::test

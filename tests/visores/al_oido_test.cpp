// Earpiece mode through a fake proximity sensor and a fake audio output, and its inert
// desktop variant.

#include "features/multimedia/services/al_oido.h"
#include "support/run_task.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace tolvan::test {
namespace {

// Drives AlOido with a fake sensor and a fake audio output that write their calls into one shared
// log. Montaje adds the pause and go-back signals to that log, so a single list shows the order
// across sensor, output and player. A test reports a playing note first, then emits proximity
// readings by hand and compares the log. The native desktop variant is checked through the same
// interface and has to stay inert.
struct Registro {
    QStringList pasos;
};

// Its coroutines return without waiting for anything, so the tests can check the log straight
// after each call. disponible leaves no entry, which keeps the log empty when the mode never
// starts.
class SensorFalso : public SensorDeCercania {
public:
    SensorFalso(Registro& r, bool hay) : registro(r), hay_(hay) {}
    QCoro::Task<bool> disponible() override { co_return hay_; }
    QCoro::Task<void> suscribir() override {
        registro.pasos << QStringLiteral("suscribir");
        co_return;
    }
    QCoro::Task<void> cancelar() override {
        registro.pasos << QStringLiteral("cancelar");
        co_return;
    }
    Registro& registro;

private:
    bool hay_;
};

class SalidaFalsa : public SalidaDeAudio {
public:
    SalidaFalsa(Registro& r, bool auriculares) : registro(r), auriculares_(auriculares) {}
    QCoro::Task<bool> hayAuriculares() override { co_return auriculares_; }
    QCoro::Task<void> usarAuricular() override {
        registro.pasos << QStringLiteral("auricular");
        co_return;
    }
    QCoro::Task<void> usarAltavoz() override {
        registro.pasos << QStringLiteral("altavoz");
        co_return;
    }
    Registro& registro;

private:
    bool auriculares_;
};

struct Montaje {
    explicit Montaje(bool sensor = true, bool auriculares = false) {
        auto s = std::make_unique<SensorFalso>(registro, sensor);
        // The raw pointer is taken before ownership moves into AlOido, and is valid only as long
        // as oido lives. The tests need it to emit readings.
        this->sensor = s.get();
        oido = std::make_unique<AlOido>(std::move(s), std::make_unique<SalidaFalsa>(registro, auriculares));
        QObject::connect(oido.get(), &AlOido::pausarNota, [this] { registro.pasos << QStringLiteral("pausar"); });
        QObject::connect(oido.get(), &AlOido::retrocederNota,
                         [this](int ms) { registro.pasos << QStringLiteral("retroceder %1").arg(ms); });
    }
    // Declared before oido so that it is destroyed after it: both fakes hold references to this
    // log.
    Registro registro;
    SensorFalso* sensor;
    std::unique_ptr<AlOido> oido;
};

TEST(AlOido, NearMovesToTheEarpieceAndFarPausesAndGoesBack) {
    Montaje m;
    m.oido->notaSonando(true);
    EXPECT_TRUE(m.oido->suscripto());
    Q_EMIT m.sensor->cercania(true);
    EXPECT_TRUE(m.oido->enAuricular());
    Q_EMIT m.sensor->cercania(true);  // a repeated reading changes nothing
    Q_EMIT m.sensor->cercania(false);
    EXPECT_FALSE(m.oido->enAuricular());
    // Order matters here: going back 1000 ms and pausing both come before the switch to the
    // loudspeaker.
    EXPECT_EQ(m.registro.pasos, (QStringList{"suscribir", "auricular", "retroceder 1000", "pausar", "altavoz"}));
}

TEST(AlOido, WhenItStaysOff) {
    struct Caso {
        const char* nombre;
        bool sensor;
        bool auriculares;
        bool primerPlano;
    } casos[] = {
        {"no sensor", false, false, true},
        {"headphones plugged in", true, true, true},
        {"in the background", true, false, false},
    };
    for (const auto& caso : casos) {
        Montaje m(caso.sensor, caso.auriculares);
        // Set before the note starts, so the background case never gets to subscribe.
        m.oido->primerPlano(caso.primerPlano);
        m.oido->notaSonando(true);
        Q_EMIT m.sensor->cercania(true);
        EXPECT_FALSE(m.oido->suscripto()) << caso.nombre;
        EXPECT_FALSE(m.oido->enAuricular()) << caso.nombre;
        // An empty log shows that headphones prevent the subscription itself, not just the move to
        // the earpiece.
        EXPECT_TRUE(m.registro.pasos.isEmpty()) << caso.nombre << ": " << m.registro.pasos.join(',').toStdString();
    }

    auto inerte = AlOidoNativo::crear();
    QSignalSpy pausas(inerte.get(), &AlOido::pausarNota);
    inerte->notaSonando(true);
    inerte->primerPlano(false);
    inerte->salioDelChat();
    EXPECT_FALSE(inerte->suscripto());
    EXPECT_TRUE(pausas.isEmpty());
    runTask(inerte->cerrar());
}

TEST(AlOido, LeavingPausesAndClosingSwitchesOff) {
    Montaje m;
    m.oido->notaSonando(true);
    Q_EMIT m.sensor->cercania(true);
    m.registro.pasos.clear();

    m.oido->salioDelChat();
    EXPECT_EQ(m.registro.pasos, QStringList{"pausar"});
    EXPECT_TRUE(m.oido->enAuricular()) << "leaving the chat only pauses";

    m.registro.pasos.clear();
    m.oido->primerPlano(false);
    // Going to the background pauses before it unsubscribes and restores the loudspeaker. cerrar,
    // tested below, does the last two without a pause.
    EXPECT_EQ(m.registro.pasos, (QStringList{"pausar", "cancelar", "altavoz"}));

    Montaje otro;
    otro.oido->notaSonando(true);
    Q_EMIT otro.sensor->cercania(true);
    otro.registro.pasos.clear();
    runTask(otro.oido->cerrar());
    EXPECT_EQ(otro.registro.pasos, (QStringList{"cancelar", "altavoz"}));
    // AlOido still owns the sensor after cerrar, so emitting through the pointer is valid.
    Q_EMIT otro.sensor->cercania(true);
    EXPECT_FALSE(otro.oido->enAuricular()) << "closed: readings change nothing";
}

TEST(AlOido, ASensorErrorSwitchesOff) {
    Montaje m;
    m.oido->notaSonando(true);
    Q_EMIT m.sensor->cercania(true);
    Q_EMIT m.sensor->fallo(QStringLiteral("sin permiso"));
    EXPECT_FALSE(m.oido->suscripto());
    EXPECT_FALSE(m.oido->enAuricular());
    // Skips the first three entries, which begin with suscribir and auricular, and compares what
    // follows.
    EXPECT_EQ(m.registro.pasos.mid(3), (QStringList{"cancelar", "altavoz"}));
}

}  // namespace
}  // namespace tolvan::test

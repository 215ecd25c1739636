// The audio notes among a ticket's attachments: pressed on their row, they play through the
// voice-note service, and the row follows the player (its time, its lit bars, play and pause)
// to the end; a note without an address runs on the one-second ticker up to its length.
// Once over the service with a platform port the test plays, once through the program's own
// audio part with a real file (skipped where this machine has no audio backend).

#include "core/carpeta_de_partes.h"
#include "core/clock.h"
#include "features/multimedia/services/modulo_de_audio.h"
#include "features/multimedia/services/puerto_de_audio.h"
#include "features/multimedia/services/servicio_de_audio.h"
#include "features/workspace/presentation/viewmodels/tarea/anfitrion_de_tarea.h"
#include "features/workspace/presentation/viewmodels/tarea/audio_de_adjuntos.h"
#include "features/workspace/presentation/viewmodels/tarea/sesion_de_tarea.h"
#include "features/workspace/presentation/widgets/tareas/cabecera_de_ticket.h"
#include "features/workspace/presentation/widgets/tareas/fila_de_audio.h"
#include "features/workspace/presentation/widgets/tareas/milestone_details_widget.h"
#include "support/fixtures.h"
#include "support/run_task.h"

#include "anfitrion_quieto.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>

namespace tolvan::test {
namespace {

// The platform side of the player: it records what it was told and reports what the test
// makes it report.
struct PuertoDePrueba : PuertoDeAudio {
    std::vector<QUrl> cargados;
    int reproducciones = 0;
    int pausas = 0;
    bool fallaAlCargar = false;
    void activarSesion(bool) override {}
    QCoro::Task<void> cargar(QUrl fuente) override {
        cargados.push_back(fuente);
        if (fallaAlCargar) throw FalloDelReproductor("formato desconocido");
        co_return;
    }
    QCoro::Task<void> reproducir() override {
        ++reproducciones;
        co_return;
    }
    void pausar() override { ++pausas; }
    void detener() override {}
    void irA(int64_t) override {}
    int64_t posicion() const override { return 0; }
    std::optional<int64_t> duracion() const override { return 10000; }
    void velocidad(double) override {}
    bool hayMicrofono() override { return false; }
    QCoro::Task<void> grabar(QString) override { co_return; }
    QCoro::Task<std::optional<QString>> terminarGrabacion() override { co_return std::nullopt; }
    bool grabando() const override { return false; }
    bool abrirConElSistema(const QString&) override { return false; }
    void liberar() override {}
};

AdjuntoDeTicket audio(const QString& nombre, int duracion, const QString& url) {
    AdjuntoDeTicket a;
    a.type = QStringLiteral("audio");
    a.name = nombre;
    a.duration = duracion;
    a.mediaUrl = url;
    return a;
}

class AudioDelTicket : public ::testing::Test {
protected:
    // The panel over a session, its audio notes playing where `servicio` plays (none: the
    // ticker only).
    void abrir(std::vector<AdjuntoDeTicket> adjuntos, std::shared_ptr<AudioService> servicio) {
        panel.reset();
        reproductor = std::make_unique<AudioDeAdjuntos>(std::move(servicio), clock, [this] { ++silencios; });
        sesion = SesionDeTarea::crear(Json{{"id", "t1"}, {"title", "Revisar la obra"}}, QStringLiteral("Bea"),
                                      std::make_shared<AnfitrionQuieto>(), clock);
        FichaDeTicket ficha;
        ficha.taskId = QStringLiteral("t1");
        ficha.adjuntos = std::move(adjuntos);
        MilestoneDetailsWidget::Opciones o;
        o.audio = reproductor.get();
        panel = std::make_unique<MilestoneDetailsWidget>(sesion, ficha, o);
        panel->resize(1200, 800);
        panel->show();
        QApplication::processEvents();
    }
    FilaDeAudio* fila(int i) const { return panel->findChild<FilaDeAudio*>(QStringLiteral("adjunto-%1").arg(i)); }
    // A real press on the row's play button.
    void tocar(int i) {
        FilaDeAudio* f = fila(i);
        ASSERT_NE(f, nullptr);
        QTest::mouseClick(f->botonReproducir(), Qt::LeftButton);
        QApplication::processEvents();
    }
    void TearDown() override {
        panel.reset();
        reproductor.reset();
    }

    ManualClock clock;
    int silencios = 0;
    std::unique_ptr<AudioDeAdjuntos> reproductor;
    std::shared_ptr<SesionDeTarea> sesion;
    std::unique_ptr<MilestoneDetailsWidget> panel;
};

TEST_F(AudioDelTicket, UnaNotaConDireccionSuenaPorElServicioYLaFilaSigueAlReproductor) {
    auto puerto = std::make_unique<PuertoDePrueba>();
    PuertoDePrueba& p = *puerto;
    auto servicio = std::make_shared<ServicioDeAudio>(
        std::move(puerto), clock, [](QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; });
    const QString url = QStringLiteral("https://medios.example/nota.m4a");
    abrir({audio(QStringLiteral("Nota de obra"), 10, url), audio(QStringLiteral("Otra"), 20, url + "?2")}, servicio);
    ASSERT_NE(fila(0), nullptr);
    EXPECT_EQ(fila(0)->tiempo(), "00:00 / 00:10");
    EXPECT_EQ(fila(0)->barrasEncendidas(), 1) << "the first bar is always lit";

    tocar(0);
    ASSERT_EQ(p.cargados.size(), 1u);
    EXPECT_EQ(p.cargados[0], QUrl(url));
    EXPECT_EQ(p.reproducciones, 1);
    EXPECT_EQ(silencios, 1) << "whatever played through the service stops first";
    EXPECT_TRUE(fila(0)->corre());
    EXPECT_EQ(fila(0)->botonReproducir()->toolTip(), "Pausar");

    // The row moves with the player, not with the clock.
    clock.advance(5000);
    QApplication::processEvents();
    EXPECT_EQ(fila(0)->tiempo(), "00:00 / 00:10");
    p.alMoverse(3200);
    EXPECT_EQ(fila(0)->tiempo(), "00:03 / 00:10");
    EXPECT_EQ(fila(0)->barrasEncendidas(), 6) << "bars 0..5 are at or below 3/10";
    EXPECT_EQ(fila(1)->tiempo(), "00:00 / 00:20") << "the other row does not run";

    // Pause, then play again from the start.
    tocar(0);
    EXPECT_EQ(p.pausas, 1);
    EXPECT_FALSE(fila(0)->corre());
    EXPECT_EQ(fila(0)->tiempo(), "00:00 / 00:10");
    EXPECT_EQ(fila(0)->botonReproducir()->toolTip(), "Reproducir");
    p.alMoverse(4000);
    EXPECT_EQ(fila(0)->tiempo(), "00:00 / 00:10") << "a paused row no longer follows the player";
    tocar(0);
    EXPECT_EQ(p.cargados.size(), 2u);
    EXPECT_EQ(fila(0)->tiempo(), "00:00 / 00:10");

    // Another row takes over; the player's end stops it.
    tocar(1);
    EXPECT_FALSE(fila(0)->corre());
    EXPECT_TRUE(fila(1)->corre());
    EXPECT_EQ(p.cargados.back(), QUrl(url + "?2"));
    p.alMoverse(20000);
    EXPECT_EQ(fila(1)->tiempo(), "00:20 / 00:20");
    EXPECT_EQ(fila(1)->barrasEncendidas(), FilaDeAudio::kBarras);
    p.alCambiarEstado(EstadoDelReproductor::completado);
    EXPECT_FALSE(fila(1)->corre());
    EXPECT_EQ(fila(1)->tiempo(), "00:00 / 00:20");
}

TEST_F(AudioDelTicket, UnaNotaQueElReproductorNoAbreSeDetieneYLoDice) {
    auto puerto = std::make_unique<PuertoDePrueba>();
    puerto->fallaAlCargar = true;
    auto servicio = std::make_shared<ServicioDeAudio>(
        std::move(puerto), clock, [](QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; });
    abrir({audio(QStringLiteral("Rota"), 10, QStringLiteral("https://medios.example/rota.m4a"))}, servicio);
    std::vector<QString> fallos;
    QObject::connect(reproductor.get(), &AudioDeAdjuntos::fallo, [&](const QString& m) { fallos.push_back(m); });
    tocar(0);
    ASSERT_TRUE(waitUntil([&] { return !fallos.empty(); }, 2000));
    EXPECT_FALSE(fila(0)->corre());
    EXPECT_EQ(fila(0)->botonReproducir()->toolTip(), "Reproducir");
}

// Without a player (or an address) the row runs on the ticker up to the note's length, and
// stops on the tick after it.
TEST_F(AudioDelTicket, SinReproductorLaFilaCorreConElRelojHastaSuLargo) {
    struct Caso {
        int duracion;
        QString total;
    };
    for (const Caso& c : {Caso{10, QStringLiteral("00:10")}, Caso{75, QStringLiteral("01:15")}}) {
        SCOPED_TRACE(c.duracion);
        abrir({audio(QStringLiteral("Nota"), c.duracion, QString())}, nullptr);
        EXPECT_EQ(fila(0)->tiempo(), "00:00 / " + c.total);
        tocar(0);
        EXPECT_EQ(silencios, 0) << "nothing plays through a service";
        for (int i = 0; i < c.duracion; ++i) clock.advance(1000);
        EXPECT_TRUE(fila(0)->corre());
        EXPECT_EQ(fila(0)->tiempo(), c.total + " / " + c.total);
        clock.advance(1000);
        EXPECT_FALSE(fila(0)->corre()) << "stops on the tick after its length";
        silencios = 0;
    }
}

// In edit mode removing the running note stops it, and the row goes.
TEST_F(AudioDelTicket, QuitarLaNotaQueCorreLaDetiene) {
    abrir({audio(QStringLiteral("Primera"), 10, QString()), audio(QStringLiteral("Segunda"), 10, QString())}, nullptr);
    tocar(1);
    ASSERT_EQ(reproductor->enCurso(), 1);
    sesion->entrarEnEdicion();
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    auto* quitar = panel->findChild<QToolButton*>(QStringLiteral("adjunto-quitar-0"));
    ASSERT_NE(quitar, nullptr);
    quitar->click();
    EXPECT_FALSE(reproductor->enCurso().has_value()) << "the running row moved up a place";
}

// Through the program's audio part, with a real file: the row runs while the note sounds
// and comes back to its start at the end.
TEST_F(AudioDelTicket, UnaNotaRealSuenaHastaElFinal) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ruta = dir.filePath(QStringLiteral("nota.wav"));
    {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(wavDeSilencio(1500));
    }
    setCarpetaDePartes(QStringLiteral(TOLVAN_CARPETA_DE_PARTES));
    if (!runTask(medirAudio(ruta), 8000)) GTEST_SKIP() << "no audio backend here: Qt Multimedia cannot open a WAV file";
    abrir({audio(QStringLiteral("Nota real"), 2, QUrl::fromLocalFile(ruta).toString())}, crearServicioDeAudio());
    int mayor = 0;
    QObject::connect(reproductor.get(), &AudioDeAdjuntos::cambio,
                     [&] { mayor = std::max(mayor, reproductor->enCurso() ? fila(0)->barrasEncendidas() : 0); });
    tocar(0);
    EXPECT_TRUE(fila(0)->corre());
    const bool termino = waitUntil([&] { return !fila(0)->corre(); }, 10000);
    if (mayor <= 1 && !termino) GTEST_SKIP() << "the audio backend has no output device here and does not advance";
    EXPECT_TRUE(termino) << "the note ends by itself";
    EXPECT_GT(mayor, 1) << "the bars lit up while it played";
    EXPECT_EQ(fila(0)->tiempo(), "00:00 / 00:02");
}

}  // namespace
}  // namespace tolvan::test

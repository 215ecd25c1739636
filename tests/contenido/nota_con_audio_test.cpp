// A voice note played through the real audio service: the note's file is uploaded to
// tolvan-devserver, the controller plays it through Qt Multimedia, and the feed's playback
// snapshot follows it to its end. Skipped where this machine has no audio backend.

#include "core/carpeta_de_partes.h"
#include "features/multimedia/services/modulo_de_audio.h"
#include "features/workspace/presentation/viewmodels/modelo_del_feed.h"
#include "features/workspace/presentation/widgets/contenido/acciones_de_archivos.h"
#include "features/workspace/presentation/widgets/contenido/nota_de_voz.h"
#include "multimedia/con_servidor_de_medios.h"
#include "support/fixtures.h"

#include "controller_fixture.h"

#include <QFile>
#include <QWidget>

#include <algorithm>

namespace tolvan::test {
namespace {

constexpr int64_t kT0 = 1'700'000'000'000;

class NotaConElServicioDeAudio : public ConServidorDeMedios {};

TEST_F(NotaConElServicioDeAudio, AShortNotePlaysToItsEndAndTheFeedFollowsIt) {
    const QByteArray bytes = wavDeSilencio(1500);
    {
        QFile f(filePath("prueba.wav"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The program's audio part, as the build wrote it.
    setCarpetaDePartes(QStringLiteral(TOLVAN_CARPETA_DE_PARTES));
    if (!runTask(medirAudio(filePath("prueba.wav")), 8000))
        GTEST_SKIP() << "no audio backend here: Qt Multimedia cannot open a WAV file";
    const QString url = subir(bytes, QStringLiteral("nota.wav"), "audio/wav");
    ASSERT_FALSE(url.isEmpty());

    ManualClock clock;
    auto servidor = ServidorFalso::crear(clock);
    WorkspaceController::Opciones o;
    o.clock = &clock;
    o.localStore = std::make_shared<AlmacenFalso>();
    o.servidor = servidor;
    o.deviceToken = QStringLiteral("tok");
    o.audio = crearServicioDeAudio();
    o.chatsDeMuestra = JsonList{};
    const Json nota = ControladorTest::msg(
        "v1", kT0, {{"type", "audio"}, {"text", ""}, {"duration", 2}, {"mediaUrl", url.toStdString()}});
    servidor->chats = {{{"id", "a"},
                        {"name", "Ana"},
                        {"isGroup", false},
                        {"lastMessageAtMs", kT0},
                        {"messages", Json::array({nota})}}};
    servidor->mensajes[QStringLiteral("a")] = {nota};
    auto c = std::make_unique<WorkspaceController>(std::move(o));
    runTask(c->refreshChats());
    c->openChat(QStringLiteral("a"));

    QWidget pantalla;
    NotasDelFeed notas;
    ModeloDelFeed modelo(*c, QStringLiteral("a"));
    AccionesDeArchivos acciones(&pantalla, *c, notas);
    acciones.setModelo(&modelo);
    double mayor = 0;
    // A note that plays on reports its position through `avance`; a start or stop through `cambio`.
    const auto seguir = [&] { mayor = std::max(mayor, notas.de(QStringLiteral("v1")).progreso); };
    QObject::connect(&notas, &NotasDelFeed::cambio, seguir);
    QObject::connect(&notas, &NotasDelFeed::avance, seguir);
    acciones.tocar(QStringLiteral("v1"), NotaDeVoz::accionReproducir(), {});
    EXPECT_TRUE(notas.de(QStringLiteral("v1")).reproduciendo);
    const bool termino = waitUntil([&] { return !c->playingChatAudioIndex().has_value(); }, 10000);
    if (mayor == 0 && std::any_of(logs.begin(), logs.end(), [](const std::string& l) {
            return l.find("sin salida de audio") != std::string::npos;
        }))
        GTEST_SKIP() << "the audio backend has no output device here and does not advance";
    EXPECT_TRUE(termino) << "the note ends by itself";
    EXPECT_GT(mayor, 0.2) << "the position moved while it played";
    EXPECT_FALSE(notas.de(QStringLiteral("v1")).reproduciendo);
    EXPECT_EQ(NotaDeVoz::etiqueta(notas.de(QStringLiteral("v1")), 2), "00:02") << "back to its length";
}

}  // namespace
}  // namespace tolvan::test

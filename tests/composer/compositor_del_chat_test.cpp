// The composer area bound to a demo workspace controller: mentions chosen with the keyboard
// and the mouse and only those still in the text sent, the length prompt's three answers,
// and the reply bar. (The blocked-peer notice needs a server: composer_servidor_tests.)

#include "core/clock.h"
#include "core/ui/menus/capa_modal.h"
#include "features/workspace/presentation/controllers/cronologia_del_chat.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/widgets/composer/campo_de_mensaje.h"
#include "features/workspace/presentation/widgets/composer/chat_input_area.h"
#include "features/workspace/presentation/widgets/composer/compositor_del_chat.h"
#include "features/workspace/presentation/widgets/composer/piezas_del_compositor.h"
#include "features/workspace/presentation/widgets/composer/sugerencias_de_mencion.h"
#include "core/ui/deferred/partes_diferidas.h"
#include "features/workspace/presentation/widgets/dialogs/frente_de_enviar_imagen.h"
#include "support/run_task.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

JsonList chatsDePrueba() {
    Json grupo = {{"id", "g1"},
                  {"name", "Producto"},
                  {"isGroup", true},
                  {"members",
                   {{{"id", "u-ana"}, {"name", "Ana Ruiz"}},
                    {{"id", "u-tomas"}, {"name", "Tomás"}},
                    {{"id", "u-marcos"}, {"name", "Marcos"}}}},
                  {"messages", Json::array()}};
    // The direct chat has neither "isGroup" nor members; the test that types "@" here expects no
    // list.
    Json directo = {{"id", "d1"}, {"name", "Bea"}, {"peerUserId", "u-bea"}, {"messages", Json::array()}};
    return {grupo, directo};
}

// Each test gets its own window, controller and composer, so messages and drafts do not pass from
// one test to the next.
class ZonaDelCompositor : public ::testing::Test {
protected:
    void SetUp() override {
        // The send-image composer is loaded from this folder on demand, so the folder is set
        // before a test can ask for it.
        setCarpetaDePartes(QStringLiteral(TOLVAN_CARPETA_DE_PARTES));
        WorkspaceController::Opciones o;
        o.chatsDeMuestra = chatsDePrueba();
        c = std::make_unique<WorkspaceController>(std::move(o));
        ventana.resize(1000, 600);
        auto* columna = new QVBoxLayout(&ventana);
        // The stretch takes the spare height, which keeps the composer at the bottom with free
        // room above it.
        columna->addStretch(1);
        zona = new CompositorDelChat(*c, &ventana);
        columna->addWidget(zona);
        ventana.show();
        // Focus and visibility are checked later, so the window has to be really on screen first.
        // A failed ASSERT here makes gtest skip the test's body and go on to TearDown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&ventana));
    }
    void TearDown() override {
        // The composer works on the controller, so it goes first. The window would otherwise
        // delete it as its child, but only after the controller is gone; deleting it here also
        // takes it out of the window's children, so it is not deleted twice.
        delete zona;
        c.reset();
    }
    // The queued events run between opening the chat and focusing, so that the composer has taken
    // in the new chat before keys are sent to it.
    void abrir(const char* id) {
        c->openChat(QString::fromLatin1(id));
        QCoreApplication::processEvents();
        zona->enfocar();
    }
    CampoDeMensaje* campo() { return zona->area()->campo(); }
    void escribir(const QString& t) { QTest::keyClicks(campo(), t); }
    void tecla(Qt::Key k) { QTest::keyClick(campo(), k); }
    // Gives the row's object name, or an empty string when no row is highlighted, so a missing
    // highlight fails a comparison instead of crashing.
    QString resaltada() {
        QWidget* fila = zona->listaDeSugerencias()->filaResaltada();
        return fila ? fila->objectName() : QString();
    }
    // Reads the controller's messages and not the composer, so the tests check what was stored.
    // The result is null while the chat has no messages.
    const Json* ultimo(const char* chat) { return c->mensajesDe(QString::fromLatin1(chat))->ultimo(); }

    std::unique_ptr<WorkspaceController> c;
    QWidget ventana;
    CompositorDelChat* zona = nullptr;
};

TEST_F(ZonaDelCompositor, LasTeclasEligenYSeMandanSoloLasMencionesQueQuedan) {
    abrir("g1");
    escribir(QStringLiteral("hola @"));
    ASSERT_TRUE(zona->listaDeSugerencias()->isVisible());
    EXPECT_EQ(zona->listaDeSugerencias()->cantidad(), 4);
    EXPECT_EQ(resaltada(), QStringLiteral("mencion-todos"));
    tecla(Qt::Key_Up);  // wraps to the last entry
    EXPECT_EQ(resaltada(), QStringLiteral("mencion-u-marcos"));
    tecla(Qt::Key_Down);  // and back to the first
    EXPECT_EQ(resaltada(), QStringLiteral("mencion-todos"));
    tecla(Qt::Key_Down);
    tecla(Qt::Key_Tab);
    EXPECT_EQ(zona->texto(), QStringLiteral("hola @Ana Ruiz "));
    // "hola " is 5 units and "@Ana Ruiz" 9, and the inserted blank makes 15: the caret stands
    // after the blank, ready for the next word.
    EXPECT_EQ(campo()->caret(), 15);
    EXPECT_FALSE(zona->listaDeSugerencias()->isVisible());

    escribir(QStringLiteral("y @to"));
    EXPECT_EQ(zona->listaDeSugerencias()->cantidad(), 2);
    tecla(Qt::Key_Down);
    tecla(Qt::Key_Tab);
    EXPECT_EQ(zona->texto(), QStringLiteral("hola @Ana Ruiz y @Tomás "));
    escribir(QStringLiteral("@to"));
    tecla(Qt::Key_Tab);  // "todos": no id
    EXPECT_EQ(zona->texto(), QStringLiteral("hola @Ana Ruiz y @Tomás @todos "));

    // Ana's mention is erased again before sending.
    campo()->setTextoYCaret(QStringLiteral("y @Tomás @todos chau"), 20);
    // The caret was set to 20, the end of the text and outside a mention.
    tecla(Qt::Key_Return);
    const Json* m = ultimo("g1");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->value("text", ""), "y @Tomás @todos chau");
    EXPECT_EQ((*m)["mentions"], Json::array({"u-tomas"}));
    EXPECT_EQ(zona->texto(), QString());
}

TEST_F(ZonaDelCompositor, EnterConLaListaAbiertaEnviaLoEscrito) {
    abrir("g1");
    escribir(QStringLiteral("hola @ma"));
    ASSERT_TRUE(zona->listaDeSugerencias()->isVisible());
    // Enter sends even though Marcos is on offer; it is Tab that accepts an entry. The text goes
    // out as typed, and since nobody was chosen the message has no "mentions" key at all, not an
    // empty list.
    tecla(Qt::Key_Return);
    const Json* m = ultimo("g1");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->value("text", ""), "hola @ma");
    EXPECT_FALSE(m->contains("mentions"));
    EXPECT_FALSE(zona->listaDeSugerencias()->isVisible());
}

TEST_F(ZonaDelCompositor, EscapeOcultaYLaProximaLetraVuelveAlPrimero) {
    abrir("g1");
    escribir(QStringLiteral("@m"));
    tecla(Qt::Key_Down);
    EXPECT_EQ(resaltada(), QStringLiteral("mencion-u-marcos"));
    tecla(Qt::Key_Escape);
    EXPECT_FALSE(zona->listaDeSugerencias()->isVisible());
    // Escape hides the list and leaves the typed text alone.
    EXPECT_EQ(zona->texto(), QStringLiteral("@m"));
    escribir(QStringLiteral("a"));
    EXPECT_TRUE(zona->listaDeSugerencias()->isVisible());
    EXPECT_EQ(resaltada(), QStringLiteral("mencion-u-marcos"));
    // The name alone would not prove the reset, as Marcos was highlighted before too; the index
    // shows that the highlight is on the first entry of the new list.
    EXPECT_EQ(zona->listaDeSugerencias()->resaltada(), 0);
}

TEST_F(ZonaDelCompositor, UnClicEnUnaFilaInsertaEseMiembro) {
    abrir("g1");
    escribir(QStringLiteral("@"));
    QWidget* fila = zona->listaDeSugerencias()->findChild<QWidget*>(QStringLiteral("mencion-u-tomas"));
    ASSERT_NE(fila, nullptr);
    // The rows sit in a scroll area and this one may be out of view, where a click would not reach
    // it as a user's would.
    zona->listaDeSugerencias()->desplazable()->ensureWidgetVisible(fila);
    QTest::mouseClick(fila, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(zona->texto(), QStringLiteral("@Tomás "));
    // The click must leave the focus in the field, so that typing can go on at once.
    EXPECT_TRUE(campo()->hasFocus());
    tecla(Qt::Key_Return);
    // A mention chosen with the mouse is recorded with its id just as one chosen with the
    // keyboard.
    EXPECT_EQ((*ultimo("g1"))["mentions"], Json::array({"u-tomas"}));
}

TEST_F(ZonaDelCompositor, EnUnChatDirectoLaArrobaNoOfreceNada) {
    abrir("d1");
    escribir(QStringLiteral("@"));
    EXPECT_FALSE(zona->listaDeSugerencias()->isVisible());
    // The state is checked besides the widget, so a list that is merely not shown does not pass.
    EXPECT_FALSE(zona->sugerencias().mostrar);
}

// The three answers of the length prompt on a text of 8001 units.
TEST_F(ZonaDelCompositor, ElTextoLargoPreguntaAntesDeEnviar) {
    const struct {
        const char* boton;
        std::optional<int> enviado;  // length of the text sent
        QString queda;               // the composer's text afterwards
    } casos[] = {
        {"texto-largo-enviar", 8000, QString()},
        {"texto-largo-borrar", std::nullopt, QString()},
        {"texto-largo-cancelar", std::nullopt, QString(8001, QLatin1Char('a'))},
    };
    abrir("d1");
    // The cases share one chat, and the first leaves a message in it. Each therefore counts from
    // its own starting size and sets the whole text again.
    for (const auto& caso : casos) {
        const size_t antes = c->mensajesDe(QStringLiteral("d1"))->size();
        // 8001 is one unit over the limit of 8000, the smallest text that must ask. It is set in
        // one step instead of typed.
        zona->setTextoYCaret(QString(8001, QLatin1Char('a')), 8001);
        zona->enfocar();
        tecla(Qt::Key_Return);
        CapaModal* capa = CapaModal::arriba(zona);
        ASSERT_NE(capa, nullptr) << caso.boton;
        EXPECT_EQ(capa->tarjeta()->objectName(), QStringLiteral("texto-demasiado-largo"));
        QStringList textos;
        for (QLabel* l : capa->findChildren<QLabel*>()) textos << l->text();
        EXPECT_TRUE(textos.contains(QStringLiteral("El texto es demasiado largo"))) << textos.join(u'|').toStdString();
        EXPECT_TRUE(
            textos.contains(QStringLiteral("Solo se van a enviar los primeros 8.000 caracteres. ¿Querés continuar?")))
            << textos.join(u'|').toStdString();
        // Nothing was sent while the prompt shows.
        EXPECT_EQ(c->mensajesDe(QStringLiteral("d1"))->size(), antes);
        auto* boton = capa->findChild<QPushButton*>(QString::fromLatin1(caso.boton));
        ASSERT_NE(boton, nullptr) << caso.boton;
        boton->click();
        // The prompt may take a moment to go away, so the test waits for it and then runs the
        // queued events before counting messages.
        ASSERT_TRUE(waitUntil([&] { return CapaModal::arriba(zona) == nullptr; })) << caso.boton;
        QCoreApplication::processEvents();
        const size_t despues = c->mensajesDe(QStringLiteral("d1"))->size();
        if (caso.enviado) {
            ASSERT_EQ(despues, antes + 1) << caso.boton;
            // The size is taken after converting back to QString, so it counts UTF-16 units like
            // the limit: of 8001 units the last one is cut.
            EXPECT_EQ(QString::fromStdString(ultimo("d1")->value("text", "")).size(), *caso.enviado);
        } else {
            EXPECT_EQ(despues, antes) << caso.boton;
        }
        // Sending and erasing both empty the composer; cancelling gives back all 8001 units, not
        // the shortened text.
        EXPECT_EQ(zona->texto(), caso.queda) << caso.boton;
    }
}

TEST_F(ZonaDelCompositor, LaRespuestaSinAutorDiceRespondiendoYSeCancela) {
    abrir("g1");
    c->startReply(Json{{"id", "m1"}, {"sender", ""}, {"text", "¿vamos?"}});
    QCoreApplication::processEvents();
    QWidget* barra = zona->findChild<QWidget*>(QStringLiteral("barra-respondiendo"));
    ASSERT_TRUE(barra->isVisible());
    // An empty sender would leave the bar without a heading, so the word "Respondiendo" takes the
    // author's place.
    EXPECT_EQ(zona->estado().respuesta->autor, QStringLiteral("Respondiendo"));
    EXPECT_EQ(zona->estado().respuesta->resumen, QStringLiteral("¿vamos?"));
    zona->findChild<QAbstractButton*>(QStringLiteral("barra-respondiendo.cancelar"))->click();
    QCoreApplication::processEvents();
    // Cancelling clears the reply in the controller too, so the next message is not sent as an
    // answer.
    EXPECT_EQ(c->respondiendoA(), nullptr);
    EXPECT_FALSE(barra->isVisible());
}

// The reply bar reads the answered text as its bubble shows it: without the formatting
// delimiters, and a caption the same.
TEST_F(ZonaDelCompositor, LaRespuestaSeLeeSinMarcasDeFormato) {
    abrir("g1");
    struct Caso {
        Json mensaje;
        const char* resumen;
    };
    // Paired delimiters disappear, single or double. The lone asterisk in "2 * 3 = 6" has no
    // partner and stays.
    const Caso casos[] = {
        {Json{{"id", "m1"}, {"sender", "Ana"}, {"text", "*Listo* el _plano_ y ~el viejo~ `v2`"}},
         "Listo el plano y el viejo v2"},
        {Json{{"id", "m2"}, {"sender", "Ana"}, {"type", "image"}, {"text", "**Obra** norte"}}, "Obra norte"},
        {Json{{"id", "m3"}, {"sender", "Ana"}, {"text", "2 * 3 = 6"}}, "2 * 3 = 6"},
    };
    for (const Caso& caso : casos) {
        // The earlier reply is not cancelled: a new one simply takes its place in the bar.
        c->startReply(caso.mensaje);
        QCoreApplication::processEvents();
        ASSERT_TRUE(zona->estado().respuesta) << caso.resumen;
        EXPECT_EQ(zona->estado().respuesta->resumen, QString::fromUtf8(caso.resumen));
    }
}

// Control+V with an image opens the send-image composer; what it sends is named after the
// pasted format.
TEST_F(ZonaDelCompositor, UnaImagenPegadaPasaPorElCompositorDeImagenes) {
    const struct {
        const char* formato;
        const char* mime;
        const char* texto;
    } casos[] = {{"PNG", "image/png", "Foto: imagen_pegada.png"}, {"JPG", "image/jpeg", "Foto: imagen_pegada.jpg"}};
    abrir("d1");
    for (const auto& caso : casos) {
        // A tiny image is really encoded in memory, so the clipboard holds valid bytes of the
        // format under test.
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(Qt::green);
        QByteArray bytes;
        QBuffer b(&bytes);
        b.open(QIODevice::WriteOnly);
        img.save(&b, caso.formato);
        // The clipboard takes ownership of the data, so it is not deleted here.
        auto* datos = new QMimeData;
        datos->setData(QString::fromLatin1(caso.mime), bytes);
        QGuiApplication::clipboard()->setMimeData(datos);
        zona->enfocar();
        QTest::keyClick(campo(), Qt::Key_V, Qt::ControlModifier);
        // The photo composer comes from its on-demand part, through its front.
        auto abierto = [&]() -> FrenteDeEnviarImagen* {
            // A front left from the previous case may still be a child of the window, so only a
            // visible one counts as open.
            for (auto* d : ventana.findChildren<FrenteDeEnviarImagen*>())
                if (d->isVisible()) return d;
            return nullptr;
        };
        QPlainTextEdit* pie = nullptr;
        ASSERT_TRUE(waitUntil(
            [&] {
                FrenteDeEnviarImagen* frente = abierto();
                pie = frente ? frente->findChild<QPlainTextEdit*>(QStringLiteral("enviar-imagen-pie")) : nullptr;
                return pie != nullptr;
            },
            10000))
            << caso.formato;
        // The pasted image must not leave anything in the message field.
        EXPECT_EQ(zona->texto(), QString()) << caso.formato;
        // Enter in the caption field sends the image; the caption stays empty.
        QTest::keyClick(pie, Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] {
            const Json* m = ultimo("d1");
            return m && m->value("text", "") == caso.texto;
        })) << caso.formato;
        EXPECT_EQ(abierto(), nullptr) << caso.formato;
    }
}

// The demo workspace of chatsDePrueba on a manual clock, with the direct chat "d1" open.
std::unique_ptr<WorkspaceController> demoConReloj(ManualClock& reloj) {
    WorkspaceController::Opciones o;
    // The controller is given only a pointer, so the clock must outlive it. The tests declare the
    // clock first, and it is thus destroyed last.
    o.clock = &reloj;
    o.chatsDeMuestra = chatsDePrueba();
    auto c = std::make_unique<WorkspaceController>(std::move(o));
    c->openChat(QStringLiteral("d1"));
    return c;
}

// The round button and "Cancelar" drive the controller's inline recording, and the row shows
// its seconds (demo workspace: the recording runs without a microphone).
TEST(ZonaDelCompositorGrabando, ElMicrofonoGrabaYElBotonOCancelarLaTerminan) {
    // Half a second reads "00:00" because the row shows whole seconds, rounded down.
    const struct {
        const char* nombre;
        int64_t esperaMs;
        bool conCancelar;
        const char* tiempo;
    } casos[] = {
        {"tres segundos y el botón", 3000, false, "00:03"},
        {"medio segundo y el botón", 500, false, "00:00"},
        {"dos segundos y Cancelar", 2000, true, "00:02"},
    };
    for (const auto& caso : casos) {
        ManualClock reloj(1'700'000'000'000);
        auto demo = demoConReloj(reloj);
        WorkspaceController& c = *demo;
        CompositorDelChat zona(c);
        zona.resize(900, 120);
        zona.show();
        ChatInputArea* area = zona.area();
        // With an empty field the round button records; the same button ends the recording further
        // down.
        area->botonRedondo()->click();
        ASSERT_TRUE(c.isRecordingInline()) << caso.nombre;
        EXPECT_EQ(area->filaVisible(), QStringLiteral("grabando")) << caso.nombre;
        // Time passes only on the manual clock, so the test does not wait. The queued events then
        // bring the new time to the label.
        reloj.advance(caso.esperaMs);
        QCoreApplication::processEvents();
        EXPECT_EQ(zona.findChild<QLabel*>(QStringLiteral("grabacion-tiempo"))->text(), QString::fromLatin1(caso.tiempo))
            << caso.nombre;
        if (caso.conCancelar) {
            zona.findChild<QPushButton*>(QStringLiteral("grabacion-cancelar"))->click();
        } else {
            area->botonRedondo()->click();
        }
        QCoreApplication::processEvents();
        EXPECT_FALSE(c.isRecordingInline()) << caso.nombre;
        EXPECT_EQ(area->filaVisible(), QStringLiteral("entrada")) << caso.nombre;
        EXPECT_EQ(area->botonRedondo()->accessibleName(), QStringLiteral("Grabar nota de voz")) << caso.nombre;
    }
}

// Without a server, a tap on the microphone in touch mode opens the demo's recording panel;
// "Detener y enviar" sends a demo voice note of the seconds it counted, and nothing within
// the first second.
TEST(ZonaDelCompositorGrabando, SinServidorElToqueDelMicrofonoAbreLaGrabadoraDeMuestra) {
    const struct {
        const char* nombre;
        int64_t esperaMs;
        std::optional<int> segundos;  // of the note sent; none: nothing sent
    } casos[] = {
        {"tres segundos", 3000, 3},
        {"menos de un segundo", 900, std::nullopt},
    };
    for (const auto& caso : casos) {
        ManualClock reloj(1'700'000'000'000);
        auto demo = demoConReloj(reloj);
        WorkspaceController& c = *demo;
        QWidget ventana;
        ventana.resize(900, 600);
        auto* zona = new CompositorDelChat(c, &ventana);
        // There is no layout here: the composer takes the bottom 120 pixels by hand and leaves 480
        // above it.
        zona->setGeometry(0, 480, 900, 120);
        ventana.show();
        // Touch mode has to be set before the tap, since in desktop mode the same button starts
        // the inline recording.
        zona->area()->setDesktopMode(false);
        const std::size_t antes = c.mensajesDe(QStringLiteral("d1"))->size();
        zona->area()->botonRedondo()->click();
        // The search starts at the window, as the panel need not be a child of the composer.
        auto* detener = ventana.findChild<QToolButton*>(QStringLiteral("grabadora-detener"));
        ASSERT_NE(detener, nullptr) << caso.nombre;
        ASSERT_TRUE(detener->isVisible()) << caso.nombre;
        EXPECT_FALSE(c.isRecordingInline()) << caso.nombre << ": the panel records nothing";
        reloj.advance(caso.esperaMs);
        detener->click();
        QCoreApplication::processEvents();
        const CronologiaDelChat* mensajes = c.mensajesDe(QStringLiteral("d1"));
        // At 900 ms no full second was counted, so the chat must be unchanged and there is no note
        // to look at.
        if (!caso.segundos) {
            EXPECT_EQ(mensajes->size(), antes) << caso.nombre;
            continue;
        }
        ASSERT_EQ(mensajes->size(), antes + 1) << caso.nombre;
        const Json& nota = *mensajes->ultimo();
        EXPECT_EQ(nota.value("type", ""), "audio") << caso.nombre;
        EXPECT_EQ(nota.value("duration", 0), *caso.segundos) << caso.nombre;
        // The name carries the clock's reading in milliseconds. The clock does not move after the
        // 3000 ms, so the note is "Nota_de_voz_1700000003000.m4a".
        EXPECT_EQ(nota.value("text", ""), "Nota_de_voz_" + std::to_string(reloj.now()) + ".m4a") << caso.nombre;
    }
}

}  // namespace
}  // namespace tolvan::test

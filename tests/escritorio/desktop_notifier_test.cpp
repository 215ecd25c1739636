// The desktop notifier's rules against a fake notification facility: when to notify, what
// the title and body say, the badge, withdrawing, payload routing and the click.

#include "features/escritorio/desktop_notifier.h"
#include "features/escritorio/barrido_de_avisos.h"

#include "avisos_falsos.h"
#include "core/log.h"
#include "core/preferences.h"
#include "support/run_task.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tolvan {
namespace {

using test::AvisosFalsos;
using test::EntornoFalso;
using test::runTask;

// Fixture that runs a real notifier against the two fakes, with a real Preferences file in a
// temporary directory. A test first sets up the fakes or the preferences, then calls iniciar(),
// feeds messages through llega() and reads the result from the fakes, the notifier's getters or
// log_. The notifier holds raw pointers to servicio_, entorno_ and preferencias_, so it is
// declared after them and destroyed before them.
class Notificador : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        preferencias_ = std::make_unique<Preferences>(dir_.filePath("prefs.ini"));
        setLogSink([this](const std::string& linea) { log_.push_back(linea); });
    }
    // The sink captures this, and log_ is declared after notificador_, so it is destroyed first.
    // Dropping the sink here keeps a late log line from being pushed into a dead vector.
    void TearDown() override { setLogSink({}); }

    // Builds a notifier and runs its init(), so whatever init() should see in the fakes or
    // preferences must be set before this call. It can be called again in one test: the earlier
    // notifier is replaced, while the fakes and the stored preferences carry over.
    DesktopNotifier& iniciar() {
        notificador_ = std::make_unique<DesktopNotifier>(
            DesktopNotifier::Opciones{&servicio_, &entorno_, preferencias_.get(), dir_.path()});
        runTask(notificador_->init());
        return *notificador_;
    }

    // A message of chat c1 from Ana.
    void llega(bool isMe = false, bool menciona = false, bool silenciado = false, const QString& chat = "c1") {
        // The fixed values explain the texts expected below: the chat name gives the title
        // "Equipo", the sender and text give the body "Ana: hola", and m1 ends up in the payload.
        runTask(notificador_->onIncoming(chat, "Equipo", isMe, menciona, QString("m1"), "Ana", silenciado, "hola"));
    }

    // Declared first so that it is removed last, after the Preferences object whose file lives in
    // it.
    QTemporaryDir dir_;
    std::unique_ptr<Preferences> preferencias_;
    AvisosFalsos servicio_;
    EntornoFalso entorno_;
    std::unique_ptr<DesktopNotifier> notificador_;
    std::vector<std::string> log_;
};

TEST_F(Notificador, CuandoAvisaYQueDice) {
    struct Caso {
        const char* nombre;
        // The rows fill these seven flags by position, so reordering them would still compile and
        // silently change what each row means.
        bool activadas, isMe, menciona, silenciado, enfocada, visible, preguntaFalla;
        // Carries two expectations: std::nullopt means that nothing may be shown, any other value
        // is the exact title.
        std::optional<const char*> titulo;
    } casos[] = {
        {"mensaje ajeno, ventana atrás", true, false, false, false, false, true, false, "Equipo"},
        {"chat silenciado sin mención", true, false, false, true, false, true, false, std::nullopt},
        {"chat silenciado con mención", true, false, true, true, false, true, false, "Ana te mencionó · Equipo"},
        {"mención en chat normal", true, false, true, false, false, true, false, "Ana te mencionó · Equipo"},
        {"mensaje propio", true, true, false, false, false, true, false, std::nullopt},
        {"interruptor apagado", false, false, true, false, false, true, false, std::nullopt},
        {"ventana enfocada y visible", true, false, false, false, true, true, false, std::nullopt},
        {"enfocada pero oculta en la bandeja", true, false, false, false, true, false, false, "Equipo"},
        {"no se puede preguntar por la ventana", true, false, false, false, true, true, true, "Equipo"},
    };
    // Focus and visibility together silence a message: the row with both expects nothing, while
    // the focused window hidden in the tray expects "Equipo". When the window's state can't be
    // asked, the notice goes out even though both flags are set.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        servicio_.mostrados.clear();
        // The list of icon changes grows with each switch, so every row needs a fresh environment
        // for the one-entry comparison at the end to hold.
        entorno_ = EntornoFalso{};
        entorno_.enfocada = c.enfocada;
        entorno_.visible = c.visible;
        entorno_.preguntaFalla = c.preguntaFalla;
        auto& n = iniciar();
        // The switch is stored in the preferences shared by all rows. Setting it every time keeps
        // the "interruptor apagado" row from muting the ones after it.
        runTask(n.setActivadas(c.activadas));
        llega(c.isMe, c.menciona, c.silenciado);
        // A message that raises no notice must leave the badge and the window icon alone too.
        if (!c.titulo) {
            EXPECT_TRUE(servicio_.mostrados.isEmpty());
            EXPECT_FALSE(n.conInsignia());
            EXPECT_TRUE(entorno_.iconos.isEmpty());
            continue;
        }
        // Stops the test on a wrong count, because front() on an empty list is undefined.
        ASSERT_EQ(servicio_.mostrados.size(), 1);
        const auto& m = servicio_.mostrados.front();
        EXPECT_EQ(m.id, DesktopNotifier::idDeChat("c1"));
        EXPECT_EQ(m.titulo, QString::fromUtf8(*c.titulo));
        EXPECT_EQ(m.cuerpo, QStringLiteral("Ana: hola"));
        // Compared as text, so the key order and the absence of spaces matter.
        EXPECT_EQ(m.payload, QStringLiteral(R"({"chatId":"c1","messageId":"m1"})"));
        EXPECT_TRUE(n.conInsignia());
        EXPECT_EQ(entorno_.iconos, QStringList{"assets/logo/app_icon_badge.ico"});
    }
}

TEST_F(Notificador, UnAvisoPorChatYAlEnfocarSeBorranTodos) {
    auto& n = iniciar();
    llega(false, false, false, "c1");
    llega(false, false, false, "c1");
    llega(false, false, false, "c2");
    // Three messages leave two notices: the id comes from the chat, so the second message of c1
    // takes the place of the first.
    EXPECT_EQ(servicio_.enPantalla.size(), 2);
    EXPECT_EQ(entorno_.iconos.size(), 1);  // the badge is switched once
    runTask(n.clear());
    EXPECT_TRUE(servicio_.enPantalla.isEmpty());
    EXPECT_FALSE(n.conInsignia());
    EXPECT_EQ(entorno_.iconos.back(), QStringLiteral("assets/logo/app_icon.ico"));
    // A second focus with nothing waiting withdraws nothing more.
    runTask(n.clear());
    // Both chats went with a single count, so clear() withdraws them together and not chat by
    // chat.
    EXPECT_EQ(servicio_.cancelacionesTotales, 1);
}

TEST_F(Notificador, BorrarChat) {
    auto& n = iniciar();
    llega(false, false, false, "c1");
    llega(false, false, false, "c2");
    runTask(n.borrarChat("c1"));
    // c2 is still waiting, so removing c1 alone must not turn the badge off.
    EXPECT_TRUE(n.conInsignia());
    runTask(n.borrarChats({"c9", "c2"}));
    EXPECT_FALSE(n.conInsignia());
    EXPECT_EQ(entorno_.iconos.back(), QStringLiteral("assets/logo/app_icon.ico"));
    // c9 was never notified and is absent here: the list version skips unknown chats, unlike the
    // single borrarChat() checked below.
    EXPECT_EQ(servicio_.cancelados, (QList<int>{DesktopNotifier::idDeChat("c1"), DesktopNotifier::idDeChat("c2")}));
    // A chat never notified in this run is withdrawn once (an earlier run may have left one).
    runTask(n.borrarChat("c7"));
    runTask(n.borrarChat("c7"));
    EXPECT_EQ(servicio_.cancelados.count(DesktopNotifier::idDeChat("c7")), 1);
}

TEST_F(Notificador, SinAceptacion) {
    // Set before iniciar(), since the system's answer is taken during init().
    servicio_.acepta = false;
    auto& n = iniciar();
    EXPECT_FALSE(n.aceptadas());
    EXPECT_NE(std::find(log_.begin(), log_.end(), "[avisos] Notificaciones de escritorio: el sistema no las aceptó"),
              log_.end());
    // Messages are still tried and the badge still set; the one-time notice is not shown,
    // and nothing is withdrawn.
    llega();
    EXPECT_EQ(servicio_.mostrados.size(), 1);
    EXPECT_TRUE(n.conInsignia());
    runTask(n.avisar("Tolvan sigue abierto", "..."));
    // The count stays at the one message from llega(): avisar() depends on acceptance,
    // onIncoming() does not.
    EXPECT_EQ(servicio_.mostrados.size(), 1);
    runTask(n.borrarChat("c1"));
    EXPECT_TRUE(servicio_.cancelados.isEmpty());
}

TEST_F(Notificador, FallasSoloSeAnotan) {
    servicio_.fallaAlIniciar = true;
    auto& n = iniciar();
    EXPECT_FALSE(n.aceptadas());
    servicio_.fallaAlMostrar = true;
    llega();
    // The badge tells of a waiting message, so it goes on even when showing the notice failed. The
    // chat is not recorded as shown, though, because nothing reached the screen.
    EXPECT_TRUE(n.conInsignia());
    EXPECT_TRUE(n.chatsMostrados().isEmpty());
    const std::vector<std::string> esperado{"[avisos] Notificaciones de escritorio no disponibles: sin servicio",
                                            "[avisos] No se pudo mostrar la notificación: rechazado"};
    // The whole log is compared, so any additional line from init() or onIncoming() fails the
    // test. Both failures are logged and neither escapes to the caller.
    EXPECT_EQ(log_, esperado);
}

TEST_F(Notificador, InterruptorGuardado) {
    // Stored before the notifier exists, to show that it starts from the saved value.
    preferencias_->setBool(DesktopNotifier::kClaveActivadas, false);
    auto& n = iniciar();
    EXPECT_FALSE(n.activadas());
    runTask(n.setActivadas(true));
    EXPECT_EQ(preferencias_->getBool(DesktopNotifier::kClaveActivadas), true);
}

TEST_F(Notificador, AvisoConIdCeroYSinPayload) {
    auto& n = iniciar();
    runTask(n.avisar("Tolvan sigue abierto", "Quedó en la bandeja."));
    ASSERT_EQ(servicio_.mostrados.size(), 1);
    // Id 0 and a missing payload mark a notice that belongs to no chat.
    EXPECT_EQ(servicio_.mostrados[0].id, 0);
    EXPECT_EQ(servicio_.mostrados[0].payload, std::nullopt);
}

TEST_F(Notificador, ClicMuestraLaVentanaYAbreElChat) {
    auto& n = iniciar();
    QSignalSpy abrir(&n, &DesktopNotifier::abrirDesdeAviso);
    servicio_.hacerClic(DesktopNotifier::payloadDe("c1", QString("m1")));
    // A payload that can't be read still brings the window forward, hence two shows but only one
    // signal.
    servicio_.hacerClic(QStringLiteral("{roto"));
    EXPECT_EQ(entorno_.vecesMostrada, 2);
    ASSERT_EQ(abrir.count(), 1);
    EXPECT_EQ(abrir[0][0].toString(), QStringLiteral("c1"));
    EXPECT_EQ(abrir[0][1].toString(), QStringLiteral("m1"));
}

TEST_F(Notificador, IconoConRutaDeLaPlataforma) {
    // With no icon file on disk the answer is an empty path.
    EXPECT_EQ(DesktopNotifier::iconoDeAvisos(dir_.path()), QString());
    const QString carpeta = dir_.filePath("data/app_assets/logo");
    ASSERT_TRUE(QDir().mkpath(carpeta));
    QFile icono(carpeta + "/tolvan_logo_256.png");
    ASSERT_TRUE(icono.open(QIODevice::WriteOnly));
    // An empty file is enough, as the lookup needs the file to exist and not to be a valid image.
    icono.close();
    const QString ruta = DesktopNotifier::iconoDeAvisos(dir_.path());
    EXPECT_EQ(ruta, dir_.path() + "/data/app_assets/logo/tolvan_logo_256.png");
    EXPECT_FALSE(ruta.contains(u'\\'));
    // Started only now, so that the identity handed to the service is built with the icon already
    // in place.
    iniciar();
    ASSERT_TRUE(servicio_.identidad.has_value());
    EXPECT_EQ(servicio_.identidad->icono, ruta);
    EXPECT_EQ(servicio_.identidad->nombre, QStringLiteral("Tolvan"));
}

TEST(DestinoDePayload, Tabla) {
    using Destino = std::optional<std::pair<QString, std::optional<QString>>>;
    // Stands for "open the chat, but at no particular message". An outer std::nullopt in the table
    // means there is no chat to open at all.
    const std::pair<QString, std::optional<QString>> soloC1{"c1", std::nullopt};
    struct Caso {
        QString payload;
        Destino esperado;
    } casos[] = {
        {R"({"chatId":"c1","messageId":"m1"})", std::make_pair(QString("c1"), std::optional<QString>("m1"))},
        {R"({"chatId":"c1"})", soloC1},
        {R"({"chatId":"c1","messageId":""})", soloC1},
        {R"({"chatId":"c1","messageId":7})", soloC1},
        {"c1", soloC1},
        {R"({"messageId":"m1"})", std::nullopt},
        {R"({"chatId":""})", std::nullopt},
        {"{no es json", std::nullopt},
        {"", std::nullopt},
    };
    // A messageId that is empty or not a string loses only the message, whereas a missing or empty
    // chatId loses the whole target. Bare text such as "c1" is taken as the chat id itself, but
    // broken text that starts with a brace is rejected.
    for (const auto& c : casos)
        EXPECT_EQ(DesktopNotifier::destinoDePayload(c.payload), c.esperado) << c.payload.toStdString();
    // A null string and std::nullopt both leave the key out, giving the text that the table above
    // reads back as soloC1.
    EXPECT_EQ(DesktopNotifier::payloadDe("c1", QString()), QStringLiteral(R"({"chatId":"c1"})"));
    EXPECT_EQ(DesktopNotifier::payloadDe("c1", std::nullopt), QStringLiteral(R"({"chatId":"c1"})"));
}

TEST(IdDeChat, Tabla) {
    // The exact numbers are pinned because a notice left by an earlier run is withdrawn by
    // computing its id again; a different result for the same chat would miss it.
    EXPECT_EQ(DesktopNotifier::idDeChat("abc"), 440920331);
    EXPECT_EQ(DesktopNotifier::idDeChat(""), 18652613);
    EXPECT_EQ(DesktopNotifier::idDeChat("c1"), 136962009);
    // Each UTF-16 code unit counts whole, a surrogate pair as two.
    EXPECT_EQ(DesktopNotifier::idDeChat(QString::fromUtf8("chat-ñ😀")), 1244922660);
}

TEST(AvisaPorMensaje, Tabla) {
    struct Caso {
        Json mensaje;
        bool avisa;
    } casos[] = {
        {{{"isMe", true}, {"type", "image"}}, false},
        {{{"isMe", false}, {"type", "system"}}, false},
        {{{"type", "user"}}, true},
        {{{"isMe", false}}, true},
    };
    // Missing fields count in favour of notifying: no isMe means someone else's message, and no
    // type means an ordinary one.
    for (const auto& c : casos) EXPECT_EQ(DesktopNotifier::avisaPorMensaje(c.mensaje), c.avisa) << c.mensaje.dump();
}

}  // namespace
}  // namespace tolvan

namespace tolvan {
namespace {

TEST(ChatsSinNoLeidos, Tabla) {
    const JsonList chats = {
        Json{{"id", "cero"}, {"unreadCount", 0}},
        Json{{"id", "sin-cuenta"}},
        Json{{"id", "nula"}, {"unreadCount", nullptr}},
        Json{{"id", "con-tres"}, {"unreadCount", 3}},
        Json{{"id", 42}, {"unreadCount", 0}},
        Json{{"unreadCount", 0}},
        Json("no es un chat"),
    };
    // A missing or null count is treated as zero, and the input order is kept. Entries with a
    // numeric id, with no id or that aren't objects are skipped without an error.
    EXPECT_EQ(chatsSinNoLeidos(chats), (QStringList{"cero", "sin-cuenta", "nula"}));
}

}  // namespace
}  // namespace tolvan

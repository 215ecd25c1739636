// The message info sheet. Its rules in tables: which messages offer it, the message's summary
// and icon, the sending time, and the sections with their texts and times. The view over a
// controller with a fake server: the first load, the receipt events that reload it (and the
// ones that do not), two loads answered in reverse order, failed loads and reloads, a late
// answer after closing, the no-recipients sentence, how it opens at 900 and 901 px, and the
// menu's "Info del mensaje" that opens it.

#include "controller_fixture.h"
#include "core/ui/menus/capa_modal.h"
#include "features/workspace/presentation/controllers/cronologia_del_chat.h"
#include "features/workspace/presentation/views/acciones_de_mensaje.h"
#include "features/workspace/presentation/viewmodels/menu_de_mensaje.h"
#include "features/workspace/presentation/widgets/menu_de_mensaje/info_mensaje_sheet.h"
#include "features/workspace/presentation/widgets/menu_de_mensaje/reglas_de_info_mensaje.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace tolvan::test {
namespace {

// 2024-03-05 12:00 UTC; labels are computed in UTC.
constexpr int64_t kAhoraInfo = 1'709'640'000'000;
// One minute in milliseconds, so kAhoraInfo - 5 * kMinutoInfo reads 11:55 under relojFijo().
constexpr int64_t kMinutoInfo = 60'000;

// Both the current time and the zone are passed in, so the expected labels do not change with the
// machine's clock or time zone.
RelojLocal relojFijo() { return {kAhoraInfo, QTimeZone::utc()}; }

// Builds one entry of the server's recipients list. A null `estado` or a missing time leaves its
// key out altogether, which is how the tables get a person with no status or with no read time;
// `extra` adds flags such as isAgent.
Json persona(const char* id, const char* nombre, const char* estado, std::optional<int64_t> leido = std::nullopt,
             std::optional<int64_t> entregado = std::nullopt, Json extra = Json::object()) {
    Json p = {{"userId", id}, {"name", nombre}};
    if (estado) p["status"] = estado;
    if (leido) p["readAt"] = *leido;
    if (entregado) p["deliveredAt"] = *entregado;
    // Copied last, so a key in `extra` replaces one set above.
    for (auto it = extra.begin(); it != extra.end(); ++it) p[it.key()] = it.value();
    return p;
}

// Wraps the recipients in the shape of the server's answer. Without `sentAt` the key is absent,
// the case in which the sheet has to fall back to the message's own time.
Json acuses(Json recipients, std::optional<int64_t> sentAt = std::nullopt) {
    Json a = {{"recipients", std::move(recipients)}};
    if (sentAt) a["sentAt"] = *sentAt;
    return a;
}

// Keeps the section's order, so comparing the result checks the sorting as well as who is in it.
QStringList idsDe(const SeccionDeInfo& s) {
    QStringList r;
    for (const auto& p : s.personas) r << p.userId;
    return r;
}

// ---- Rules ----

TEST(InfoMensajeReglas, QueMensajesLaOfrecen) {
    // The rows are raw JSON because the types matter: isMe has to be the boolean true and id a
    // non-empty string, so "true", 1 and a numeric id 7 are refused. A missing status is accepted,
    // while pending and failed are not.
    const struct {
        const char* nombre;
        const char* mensaje;
        bool ofrece;
    } casos[] = {
        {"mío enviado", R"({"id":"m","isMe":true,"status":"sent"})", true},
        {"mío leído", R"({"id":"m","isMe":true,"status":"read","type":"image"})", true},
        {"mío sin estado", R"({"id":"m","isMe":true})", true},
        {"ajeno", R"({"id":"m","isMe":false,"status":"sent"})", false},
        {"isMe como texto", R"({"id":"m","isMe":"true","status":"sent"})", false},
        {"isMe como número", R"({"id":"m","isMe":1})", false},
        {"de sistema", R"({"id":"m","isMe":true,"type":"system"})", false},
        {"borrado", R"({"id":"m","isMe":true,"deleted":true})", false},
        {"sin id", R"({"isMe":true,"status":"sent"})", false},
        {"id vacío", R"({"id":"","isMe":true})", false},
        {"id numérico", R"({"id":7,"isMe":true})", false},
        {"enviándose", R"({"id":"m","isMe":true,"status":"pending"})", false},
        {"fallido", R"({"id":"m","isMe":true,"status":"failed"})", false},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(puedeVerInfoDeMensaje(Json::parse(caso.mensaje)), caso.ofrece) << caso.nombre;
}

TEST(InfoMensajeReglas, ResumenEIconoPorTipo) {
    using I = TipoDeIconoDeMensaje;
    // Images and videos show their trimmed text and fall back to the type's word when nothing is
    // left; a file keeps the word in front of its name. Audio and sticker ignore their text, so a
    // transcription does not reach the summary.
    const struct {
        const char* tipo;
        const char* texto;
        const char* resumen;
        std::optional<I> icono;
    } casos[] = {
        {"image", "", "Imagen", I::imagen},
        {"image", "  atardecer \n", "atardecer", I::imagen},
        {"audio", "transcripción", "Nota de voz", I::microfono},
        {"video", "", "Video", I::video},
        {"video", " clip ", "clip", I::video},
        {"sticker", "😀", "Sticker", I::carita},
        {"file", "   ", "Archivo", I::documento},
        {"file", " informe.pdf ", "Archivo: informe.pdf", I::documento},
        {"user", "  hola  ", "hola", std::nullopt},
        {"poll", "¿Dónde?", "¿Dónde?", std::nullopt},
        {"", "", "", std::nullopt},
    };
    for (const auto& caso : casos) {
        Json m = {{"id", "m"}, {"text", caso.texto}};
        // The last row has an empty type, which leaves the key out: a message with neither type
        // nor text gives an empty summary and no icon.
        if (*caso.tipo) m["type"] = caso.tipo;
        const MensajeParaInfo info = MensajeParaInfo::deMapa(m);
        EXPECT_EQ(_resumenDelMensaje(info), QString::fromUtf8(caso.resumen)) << caso.tipo << "/" << caso.texto;
        EXPECT_EQ(_iconoDelMensaje(info), caso.icono) << caso.tipo;
    }
}

// Follows the fallback order: sentAt from the receipts, then the message's createdAtMs, then no
// time at all.
TEST(InfoMensajeReglas, LaHoraDeEnvioEsLaDelMensajeHastaQueLlegaLaDelServidor) {
    // 150.7 comes out as 150, so the fraction is cut off; rounding would give 151.
    const MensajeParaInfo m = MensajeParaInfo::deMapa(Json::parse(R"({"id":"m","createdAtMs":150.7})"));
    EXPECT_EQ(horaDeEnvio(m, nullptr), 150);
    // Receipts that arrive without a sentAt count like no receipts, and the message's 150 stays.
    const AcusesDeMensaje sinHora = AcusesDeMensaje::fromMap(acuses(Json::array()));
    EXPECT_EQ(horaDeEnvio(m, &sinHora), 150);
    const AcusesDeMensaje conHora = AcusesDeMensaje::fromMap(acuses(Json::array(), 200));
    // Both times are present here, and the server's 200 wins over 150.
    EXPECT_EQ(horaDeEnvio(m, &conHora), 200);
    // A time written as text is not converted; it counts as missing.
    EXPECT_EQ(horaDeEnvio(MensajeParaInfo::deMapa(Json::parse(R"({"createdAtMs":"150"})")), nullptr), std::nullopt);
    EXPECT_EQ(horaDeAcuse(std::nullopt, relojFijo()), QString());
    // Zero is taken as no time, so it gives an empty label instead of an hour of 1970.
    EXPECT_EQ(horaDeAcuse(0, relojFijo()), QString());
    EXPECT_EQ(horaDeAcuse(kAhoraInfo - 5 * kMinutoInfo, relojFijo()), QStringLiteral("11:55"));
}

TEST(InfoMensajeReglas, SinDestinatariosNoHaySecciones) {
    // An empty recipients list and an answer without the key both give no sections at all, rather
    // than sections with nobody in them; the view shows a sentence of its own instead.
    EXPECT_TRUE(_secciones(AcusesDeMensaje::fromMap(acuses(Json::array(), 5)), relojFijo()).empty());
    EXPECT_TRUE(_secciones(AcusesDeMensaje::fromMap(Json::object()), relojFijo()).empty());
}

// The empty text of "Entregado a" depends on the readers: with none it says nobody got the
// message, and once Ana has read it, it says nobody has it unread. Each row has a single person,
// so exactly one of the three sections is filled.
TEST(InfoMensajeReglas, TextosDeLasSeccionesSegunQuienLoLeyo) {
    const struct {
        const char* nombre;
        Json recipients;
        const char* entregadoVacio;  // nullptr: "Entregado a" lists someone
        bool pendienteVacio;
    } casos[] = {
        {"nadie lo recibió", Json::array({persona("u1", "Ana", "pending")}), "Todavía no le llegó a nadie.", false},
        {"uno lo leyó y nadie más lo tiene", Json::array({persona("u1", "Ana", "read", kAhoraInfo)}),
         "Nadie lo recibió sin leerlo.", true},
        {"uno lo tiene sin leer", Json::array({persona("u1", "Ana", "delivered", std::nullopt, kAhoraInfo)}), nullptr,
         true},
    };
    for (const auto& caso : casos) {
        const auto s = _secciones(AcusesDeMensaje::fromMap(acuses(caso.recipients)), relojFijo());
        // ASSERT, since the lines below index s[0] to s[2].
        ASSERT_EQ(s.size(), 3u) << caso.nombre;  // no "Sin datos" without someone in it
        EXPECT_EQ(s[0].titulo, QStringLiteral("Leído por"));
        EXPECT_EQ(s[0].textoVacio, QStringLiteral("Todavía nadie lo leyó."));
        EXPECT_EQ(s[1].titulo, QStringLiteral("Entregado a"));
        if (caso.entregadoVacio) {
            EXPECT_TRUE(s[1].personas.empty()) << caso.nombre;
            EXPECT_EQ(s[1].textoVacio, QString::fromUtf8(caso.entregadoVacio)) << caso.nombre;
        } else {
            EXPECT_EQ(idsDe(s[1]), QStringList{"u1"}) << caso.nombre;
        }
        EXPECT_EQ(s[2].titulo, QStringLiteral("Pendiente"));
        EXPECT_EQ(s[2].personas.empty(), caso.pendienteVacio) << caso.nombre;
        // Checked in the first row too, where Ana is pending: the section carries its empty text
        // whether or not it is needed.
        EXPECT_EQ(s[2].textoVacio, QStringLiteral("No queda nadie pendiente."));
    }
}

// Seven people cover the four sections: u1 and u2 have read the message, u3 has it delivered, u4
// and u5 are pending, and u6 and u7 have no usable status.
TEST(InfoMensajeReglas, PersonasOrdenHorasYDetalles) {
    const Json recipients = Json::array({
        persona("u1", "Ana", "read", kAhoraInfo - 30 * kMinutoInfo, kAhoraInfo - 40 * kMinutoInfo),
        persona("u2", "", "read", kAhoraInfo - 10 * kMinutoInfo),
        persona("u3", "Beto", "delivered", std::nullopt, kAhoraInfo - 20 * kMinutoInfo),
        // A pending person never shows a time, even with one.
        persona("u4", "zoe", "pending", std::nullopt, kAhoraInfo - 5 * kMinutoInfo),
        persona("u5", "Carla", "pending"),
        persona("u6", "Bot de soporte", "sin-idea", std::nullopt, std::nullopt, {{"isAgent", true}}),
        persona("u7", "Diego", nullptr, std::nullopt, std::nullopt, {{"isAgent", true}, {"isMember", false}}),
    });
    const auto s = _secciones(AcusesDeMensaje::fromMap(acuses(recipients)), relojFijo());
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(idsDe(s[0]), (QStringList{"u2", "u1"}));  // newest read first
    // u2 came with an empty name, so the row needs a text of its own.
    EXPECT_EQ(s[0].personas[0].nombre, QStringLiteral("Sin nombre"));
    // 12:00 minus 10 minutes. u2 has no delivery time, and a read person does not need one.
    EXPECT_EQ(s[0].personas[0].hora, QStringLiteral("11:50"));
    EXPECT_EQ(s[0].personas[1].hora, QStringLiteral("11:30"));  // the read time, not the delivery
    EXPECT_EQ(s[0].clave, QStringLiteral("info-leido"));
    EXPECT_EQ(idsDe(s[1]), QStringList{"u3"});
    // 12:00 minus 20 minutes, taken from deliveredAt.
    EXPECT_EQ(s[1].personas[0].hora, QStringLiteral("11:40"));
    EXPECT_EQ(idsDe(s[2]), (QStringList{"u5", "u4"}));  // by name, without regard to case
    for (const auto& p : s[2].personas) EXPECT_TRUE(p.hora.isEmpty()) << p.userId.toStdString();
    EXPECT_EQ(s[3].titulo, QStringLiteral("Sin datos"));
    EXPECT_EQ(s[3].clave, QStringLiteral("info-sin-datos"));
    // An unknown status ("sin-idea") and a missing one end in the same section, so a status this
    // client does not know still leaves the person listed.
    EXPECT_EQ(idsDe(s[3]), (QStringList{"u6", "u7"}));
    EXPECT_EQ(s[3].personas[0].detalle, QStringLiteral("Agente"));
    // Someone who left is told so first, agent or not.
    EXPECT_EQ(s[3].personas[1].detalle, QStringLiteral("Ya no está en el chat"));
    // u1 is neither an agent nor marked as gone, so there is no detail.
    EXPECT_TRUE(s[0].personas[1].detalle.isEmpty());
    EXPECT_EQ(s[3].nota,
              QStringLiteral("No hay registro para estas personas: el mensaje es anterior al registro por persona, se "
                             "sumaron después al chat o son agentes, que no avisan cuando leen."));
    // The note explains missing records, so "Leído por" goes without one.
    EXPECT_TRUE(s[0].nota.isEmpty());
}

// ---- The view ----

class InfoMensajeVista : public ControladorTest {
protected:
    // Order matters: the clock is set first and the fake server is filled before loadFromBackend()
    // reads it. The tests then start with chat g open and one sent message of mine in it, m1, from
    // 11:57 UTC.
    void SetUp() override {
        clock.setNow(kAhoraInfo);
        crear();
        servidor->me = {{"id", "u-yo"}, {"name", "Yo"}};
        const Json mio = msg("m1", kAhoraInfo - 3 * kMinutoInfo,
                             {{"isMe", true}, {"status", "sent"}, {"senderId", "u-yo"}, {"text", "¿Lo vieron?"}});
        // h is the other chat, whose receipt events must not reload a sheet opened on g.
        servidor->chats = {Json{{"id", "g"}, {"name", "Ventas"}, {"isGroup", true}, {"messages", {mio}}},
                           Json{{"id", "h"}, {"name", "Compras"}, {"isGroup", true}, {"messages", Json::array()}}};
        // The fake server keeps each chat's history apart from the chat list, so the same messages
        // are copied under the chat's id.
        for (const Json& chat : servidor->chats)
            servidor->mensajes[QString::fromStdString(chat["id"].get<std::string>())] =
                chat["messages"].get<JsonList>();
        runTask(c->loadFromBackend());
        c->openChat(QStringLiteral("g"));
        // The tests' receipt events need the socket. If loading has not opened it, it is started
        // by hand here, and the ASSERT stops a test that would have no channel for its events.
        if (!canal) dentro(c)._initWebSocket();
        ASSERT_NE(canal, nullptr);
        // 1000 px is past the 900 px limit, so the sheet opens as a dialog unless a test resizes
        // the window.
        ventana.resize(1000, 800);
        ventana.show();
    }
    // The sheets are closed and deleted before dispose(), while the controller they were opened on
    // is still in use. GoogleTest also runs TearDown when an ASSERT in SetUp fails, hence the
    // check on c.
    void TearDown() override {
        for (CapaModal* capa : ventana.findChildren<CapaModal*>()) capa->cerrar();
        // Closing a layer leaves its deletion pending; this delivers the pending deletions now,
        // with no event loop running.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (c) c->dispose();
    }

    // Copies the message as the controller's history holds it. The lookup is dereferenced
    // unchecked, so m1 has to be loaded already.
    Json mensaje() { return *c->mensajesDe(QStringLiteral("g"))->buscar("m1"); }
    // Opens the sheet on m1 and keeps its layer in `capa` for the tests that close or measure it.
    // Null means that no layer opened or that it holds no sheet.
    InfoMensajeSheet* abrir() {
        capa = abrirInfoDeMensaje(&ventana, *c, QStringLiteral("g"), MensajeParaInfo::deMapa(mensaje()));
        return capa ? capa->findChild<InfoMensajeSheet*>() : nullptr;
    }
    // Counts from the start of the test, the first load included.
    int pedidos() const { return servidor->cuantas("fetchMessageReceipts"); }
    // Sends a receipt event. Without `ids` the payload has no messageIds key at all, which the
    // sheet has to read as possibly about its own message; a list without m1 is about others.
    void acuse(const char* tipo, const char* chatId, std::optional<Json> ids) {
        Json payload = Json::object();
        if (ids) payload["messageIds"] = *ids;
        frame({{"type", tipo}, {"chatId", chatId}, {"payload", payload}});
    }
    // Looks for the widget in the tree, shown or hidden, so the checks for absence hold only if
    // the sheet removes what it stops showing.
    static bool tiene(const QWidget* hoja, const char* clave) {
        return hoja->findChild<QWidget*>(QString::fromLatin1(clave)) != nullptr;
    }
    // The ids of the people a section lists, in order.
    static QStringList personasEn(const QWidget* hoja, const char* seccion) {
        QStringList r;
        const auto* s = hoja->findChild<QWidget*>(QString::fromLatin1(seccion));
        // A missing section answers with this marker, so isEmpty() on the result passes only for a
        // section that exists and lists nobody.
        if (!s) return {QStringLiteral("(sin sección)")};
        // "info-persona-" has 13 characters, so "info-persona-u1" gives "u1".
        for (const QWidget* w : s->findChildren<QWidget*>())
            if (w->objectName().startsWith(QLatin1String("info-persona-u"))) r << w->objectName().mid(13);
        return r;
    }
    static QString texto(const QWidget* hoja, const QString& clave) {
        const auto* l = hoja->findChild<QLabel*>(clave);
        // The marker tells a missing label from one with an empty text.
        return l ? l->text() : QStringLiteral("(nada)");
    }

    // Parent of the layers. `capa` is a QPointer because a layer may be deleted during a test: it
    // then reads null instead of dangling.
    QWidget ventana;
    QPointer<CapaModal> capa;
};

TEST_F(InfoMensajeVista, PrimeroLaRuedaYDespuesLasSeccionesConLaHoraDelServidor) {
    Compuerta compuerta;
    // Queued before opening, because the sheet asks for its receipts as it opens. The gate holds
    // that answer back, so the loading state can be looked at.
    servidor->compuertasDeAcuses.push_back(&compuerta);
    servidor->acusesRespondidos.push_back(
        acuses(Json::array({persona("u1", "Ana", "read", kAhoraInfo - kMinutoInfo), persona("u2", "Beto", "pending")}),
               kAhoraInfo - 2 * kMinutoInfo));
    InfoMensajeSheet* hoja = abrir();
    ASSERT_NE(hoja, nullptr);
    EXPECT_EQ(pedidos(), 1);
    EXPECT_EQ(servidor->pedidosDeLista.back()["id"], "g");
    EXPECT_EQ(servidor->pedidosDeLista.back()["body"]["messageId"], "m1");
    ASSERT_TRUE(tiene(hoja, "info-cargando"));
    EXPECT_EQ(hoja->findChild<QWidget*>(QStringLiteral("info-cargando"))->accessibleName(),
              QStringLiteral("Cargando la info del mensaje"));
    EXPECT_FALSE(tiene(hoja, "info-leido"));
    // While the answer is held, the time is the message's own, three minutes before the clock; the
    // server's sentAt, two minutes before it, takes over below. Both expectations go through
    // horaDeAcuse(), so they do not depend on the zone.
    EXPECT_EQ(texto(hoja, QStringLiteral("info-enviado")),
              QStringLiteral("Enviado: ") + horaDeAcuse(kAhoraInfo - 3 * kMinutoInfo));

    // The answer is expected to be applied before abrir() returns, so the checks after it do not
    // wait.
    compuerta.abrir();
    EXPECT_FALSE(tiene(hoja, "info-cargando"));
    EXPECT_EQ(personasEn(hoja, "info-leido"), QStringList{"u1"});
    EXPECT_EQ(personasEn(hoja, "info-pendiente"), QStringList{"u2"});
    // Nobody is in the delivered state: this section stays with its empty text, whereas "Sin
    // datos" is left out when it has nobody.
    EXPECT_TRUE(tiene(hoja, "info-entregado-vacio"));
    EXPECT_FALSE(tiene(hoja, "info-sin-datos"));
    EXPECT_EQ(texto(hoja, QStringLiteral("info-enviado")),
              QStringLiteral("Enviado: ") + horaDeAcuse(kAhoraInfo - 2 * kMinutoInfo));
    EXPECT_EQ(hoja->findChild<QToolButton*>(QStringLiteral("info-cerrar"))->toolTip(), QStringLiteral("Cerrar"));
    // Section headers are headings to a screen reader.
    QAccessibleInterface* encabezado =
        QAccessible::queryAccessibleInterface(hoja->findChild<QWidget*>(QStringLiteral("info-leido-titulo")));
    ASSERT_NE(encabezado, nullptr);
    EXPECT_EQ(encabezado->role(), QAccessible::Heading);
}

TEST_F(InfoMensajeVista, QueEventosDeAcuseLaRecargan) {
    InfoMensajeSheet* hoja = abrir();
    ASSERT_NE(hoja, nullptr);
    ASSERT_EQ(pedidos(), 1);
    // An event reloads when it is about this chat and its list either names m1 or is missing.
    // Read, delivered and plain receipt events count alike.
    const struct {
        const char* nombre;
        const char* tipo;
        const char* chatId;
        std::optional<Json> ids;
        bool recarga;
    } casos[] = {
        {"otro chat", "message.read", "h", Json::array({"m1"}), false},
        {"lista sin este mensaje", "message.receipt", "g", Json::array({"m0", "m2"}), false},
        {"lista con este mensaje", "message.delivered", "g", Json::array({"m0", "m1"}), true},
        {"sin messageIds", "message.receipt", "g", std::nullopt, true},
        {"leído", "message.read", "g", Json::array({"m1"}), true},
    };
    for (const auto& caso : casos) {
        // Each row is measured against the count before it, so the three reloads of the table do
        // not add up in later rows.
        const int antes = pedidos();
        acuse(caso.tipo, caso.chatId, caso.ids);
        EXPECT_EQ(pedidos() - antes, caso.recarga ? 1 : 0) << caso.nombre;
    }
}

TEST_F(InfoMensajeVista, UnaRecargaEnSilencioNoMuestraLaRueda) {
    // The first load has to show something, as the silence is for a reload over data already on
    // screen.
    servidor->acusesRespondidos.push_back(acuses(Json::array({persona("u1", "Ana", "delivered", {}, kAhoraInfo)})));
    InfoMensajeSheet* hoja = abrir();
    ASSERT_EQ(personasEn(hoja, "info-entregado"), QStringList{"u1"});
    Compuerta compuerta;
    servidor->compuertasDeAcuses.push_back(&compuerta);
    servidor->acusesRespondidos.push_back(acuses(Json::array({persona("u1", "Ana", "read", kAhoraInfo)})));
    acuse("message.read", "g", Json::array({"m1"}));
    // The reload has started and is held at the gate, so this is the moment at which a spinner
    // would show.
    EXPECT_FALSE(tiene(hoja, "info-cargando"));
    EXPECT_EQ(personasEn(hoja, "info-entregado"), QStringList{"u1"});
    compuerta.abrir();
    EXPECT_EQ(personasEn(hoja, "info-leido"), QStringList{"u1"});
    // Ana has moved from one section to the other and is not listed twice.
    EXPECT_TRUE(personasEn(hoja, "info-entregado").isEmpty());
    EXPECT_EQ(texto(hoja, QStringLiteral("info-entregado-vacio")), QStringLiteral("Nadie lo recibió sin leerlo."));
}

TEST_F(InfoMensajeVista, DosCargasRespondidasAlReves) {
    InfoMensajeSheet* hoja = abrir();
    ASSERT_NE(hoja, nullptr);
    Compuerta primera, segunda;
    // Set after the opening load is done, so gates and answers go in order to the two reloads
    // below: `primera` holds the delivered answer and `segunda` the read one.
    servidor->compuertasDeAcuses = {&primera, &segunda};
    servidor->acusesRespondidos = {acuses(Json::array({persona("u1", "Ana", "delivered", {}, kAhoraInfo)})),
                                   acuses(Json::array({persona("u1", "Ana", "read", kAhoraInfo)}))};
    acuse("message.delivered", "g", Json::array({"m1"}));
    acuse("message.read", "g", Json::array({"m1"}));
    // The opening load plus two reloads: the second goes out without waiting for the first.
    ASSERT_EQ(pedidos(), 3);
    segunda.abrir();
    EXPECT_EQ(personasEn(hoja, "info-leido"), QStringList{"u1"});
    // The older answer comes last and counts for nothing.
    primera.abrir();
    EXPECT_EQ(personasEn(hoja, "info-leido"), QStringList{"u1"});
    EXPECT_TRUE(personasEn(hoja, "info-entregado").isEmpty());
    ASSERT_TRUE(hoja->acuses());
    // The stored receipts, and not just the widgets, have to be those of the newer load.
    EXPECT_EQ(hoja->acuses()->leidos().size(), 1u);
}

TEST_F(InfoMensajeVista, UnaRecargaFallidaDejaLoQueSeVeia) {
    servidor->acusesRespondidos.push_back(acuses(Json::array({persona("u1", "Ana", "pending")})));
    InfoMensajeSheet* hoja = abrir();
    ASSERT_EQ(personasEn(hoja, "info-pendiente"), QStringList{"u1"});
    servidor->fallar["fetchMessageReceipts"] = 500;
    acuse("message.delivered", "g", Json::array({"m1"}));
    // The request did go out, so the checks below are about a failed reload and not about a
    // missing one.
    EXPECT_EQ(pedidos(), 2);
    EXPECT_EQ(personasEn(hoja, "info-pendiente"), QStringList{"u1"});
    EXPECT_FALSE(tiene(hoja, "info-error"));
    EXPECT_FALSE(tiene(hoja, "info-cargando"));
    EXPECT_FALSE(hoja->conError());
}

TEST_F(InfoMensajeVista, SinRespuestaMuestraElErrorYReintentarVuelveAPedir) {
    // Set before opening, so the first load fails with nothing on screen to keep.
    servidor->fallar["fetchMessageReceipts"] = 0;
    InfoMensajeSheet* hoja = abrir();
    ASSERT_TRUE(tiene(hoja, "info-error"));
    EXPECT_FALSE(tiene(hoja, "info-cargando"));
    EXPECT_EQ(texto(hoja, QStringLiteral("info-error-texto")),
              QStringLiteral("No se pudo cargar la info del mensaje. Revisá la conexión."));
    // A matching event while failed loads again, with the spinner, since nothing was shown.
    Compuerta compuerta;
    servidor->compuertasDeAcuses.push_back(&compuerta);
    servidor->fallar.erase("fetchMessageReceipts");
    acuse("message.receipt", "g", std::nullopt);
    EXPECT_TRUE(tiene(hoja, "info-cargando"));
    EXPECT_FALSE(tiene(hoja, "info-error"));
    // The failure is set while the request waits at the gate, and the error below belongs to that
    // same request: the fake server looks at `fallar` once the gate opens.
    servidor->fallar["fetchMessageReceipts"] = 503;
    compuerta.abrir();
    ASSERT_TRUE(tiene(hoja, "info-error"));

    servidor->fallar.erase("fetchMessageReceipts");
    servidor->acusesRespondidos.push_back(acuses(Json::array({persona("u1", "Ana", "read", kAhoraInfo)})));
    // Looked up only now, because the error view was taken down during the second load and built
    // again.
    auto* reintentar = hoja->findChild<QPushButton*>(QStringLiteral("info-reintentar"));
    ASSERT_NE(reintentar, nullptr);
    EXPECT_EQ(reintentar->text(), QStringLiteral("Reintentar"));
    EXPECT_GE(reintentar->minimumHeight(), 44);
    reintentar->click();
    // The opening load, the event and the retry.
    EXPECT_EQ(pedidos(), 3);
    EXPECT_EQ(personasEn(hoja, "info-leido"), QStringList{"u1"});
    EXPECT_FALSE(tiene(hoja, "info-error"));
}

TEST_F(InfoMensajeVista, SinDestinatariosSoloLaFrase) {
    // A load that succeeds with an empty list: the sentence takes the place of the sections, and
    // it is not an error.
    servidor->acusesRespondidos.push_back(acuses(Json::array(), kAhoraInfo));
    InfoMensajeSheet* hoja = abrir();
    EXPECT_EQ(texto(hoja, QStringLiteral("info-sin-destinatarios")),
              QStringLiteral("Este mensaje no tiene destinatarios: en este chat estás solo vos."));
    EXPECT_FALSE(tiene(hoja, "info-leido"));
    EXPECT_FALSE(tiene(hoja, "info-pendiente"));
}

TEST_F(InfoMensajeVista, CerradaNoEscuchaNiAplicaRespuestasTardias) {
    Compuerta compuerta;
    servidor->compuertasDeAcuses.push_back(&compuerta);
    // Becomes null when the sheet is deleted, which is what the checks after closing rely on.
    QPointer<InfoMensajeSheet> hoja = abrir();
    ASSERT_TRUE(hoja);
    hoja->findChild<QToolButton*>(QStringLiteral("info-cerrar"))->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(hoja);
    EXPECT_FALSE(capa);
    compuerta.abrir();  // the late answer finds nobody
    acuse("message.read", "g", Json::array({"m1"}));
    // Still the opening request alone: the event sent after closing started no load.
    EXPECT_EQ(pedidos(), 1);
}

// crear(false) gives a controller without a server, so this test uses the plain fixture and a
// window of its own. The error has to be there as soon as the sheet opens.
TEST_F(ControladorTest, SinServidorLaInfoMuestraElError) {
    crear(false);
    QWidget ventana;
    ventana.resize(1000, 700);
    ventana.show();
    const Json m = {{"id", "m1"}, {"isMe", true}, {"text", "hola"}, {"status", "sent"}};
    CapaModal* capa = abrirInfoDeMensaje(&ventana, *c, QStringLiteral("a"), MensajeParaInfo::deMapa(m));
    ASSERT_NE(capa, nullptr);
    auto* hoja = capa->findChild<InfoMensajeSheet*>();
    ASSERT_NE(hoja, nullptr);
    EXPECT_TRUE(hoja->conError());
    EXPECT_NE(hoja->findChild<QPushButton*>(QStringLiteral("info-reintentar")), nullptr);
    // Closed by hand, since the TearDown of InfoMensajeVista does not run for this fixture.
    capa->cerrar();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(InfoMensajeVista, ComoDialogoPasandoLos900YComoHojaHastaAhi) {
    // 900 is the last width that gives a sheet and 901 the first that gives a dialog; 1400 shows
    // that the dialog does not grow with the window.
    const struct {
        int ancho;
        CapaModal::Forma forma;
    } casos[] = {{900, CapaModal::Forma::hoja}, {901, CapaModal::Forma::dialogo}, {1400, CapaModal::Forma::dialogo}};
    for (const auto& caso : casos) {
        ventana.resize(caso.ancho, 800);
        InfoMensajeSheet* hoja = abrir();
        ASSERT_NE(hoja, nullptr) << caso.ancho;
        EXPECT_EQ(capa->opciones().forma, caso.forma) << caso.ancho;
        // Lets the layout settle before the card is measured.
        QCoreApplication::processEvents();
        const QRectF tarjeta = capa->geometriaDeTarjeta();
        if (caso.forma == CapaModal::Forma::dialogo) {
            EXPECT_LE(tarjeta.width(), 440) << caso.ancho;
            EXPECT_LE(tarjeta.height(), 640) << caso.ancho;
        } else {
            // At 900 px this is min(640, 900) = 640, so the sheet does not fill the window's
            // width.
            EXPECT_EQ(tarjeta.width(), std::min(640, caso.ancho)) << caso.ancho;
            // 85 % of the window's 800 px, that is 680.
            EXPECT_LE(tarjeta.height(), 800 * 0.85) << caso.ancho;
        }
        // Gone before the next width, so no round starts with an older layer on screen.
        capa->cerrar();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(InfoMensajeVista, ElMenuLaOfreceYLaAbreSobreElChatActivo) {
    const MenuDeMensaje menu = menuDeMensaje(*c, mensaje());
    ASSERT_TRUE(menu.tiene(QStringLiteral("info")));
    for (const auto& e : menu.entradas) {
        if (e.valor != QLatin1String("info")) continue;
        EXPECT_EQ(e.etiqueta, QStringLiteral("Info del mensaje"));
        EXPECT_EQ(e.clave, QStringLiteral("menu-mensaje-info"));
        EXPECT_FALSE(e.peligro);
    }
    // `ventana` is its parent and deletes it.
    auto* acciones = new AccionesDeMensaje(&ventana, *c);
    // The flow is started and kept, not awaited: the sheet opens later, while waitUntil() lets
    // events through.
    auto flujo = acciones->elegir(QStringLiteral("info"), QStringLiteral("g"), QStringLiteral("m1"));
    // Not before the menu has had time to go.
    EXPECT_EQ(ventana.findChild<InfoMensajeSheet*>(), nullptr);
    InfoMensajeSheet* hoja = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (hoja = ventana.findChild<InfoMensajeSheet*>()) != nullptr; }, 2000));
    EXPECT_EQ(hoja->chatId(), QStringLiteral("g"));
    EXPECT_EQ(servidor->pedidosDeLista.back()["body"]["messageId"], "m1");
    // The sheet is closed first and the flow is then run to its end, so no unfinished task
    // outlives the test.
    hoja->findChild<QToolButton*>(QStringLiteral("info-cerrar"))->click();
    runTask(std::move(flujo));
}

}  // namespace
}  // namespace tolvan::test

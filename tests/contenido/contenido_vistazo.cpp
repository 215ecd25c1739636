// Shows one state of the poll, event and reaction views and of the feed's other contents in
// one theme, to look at it by eye:
//   contenido_vistazo <state> <light|dark|high_contrast>
// States: encuestas, eventos (bubbles in the feed), votos, votos_angosto, asistencia,
// crear_encuesta, crear_evento, reacciones (a demo chat with polls, events and reactions);
// notas and notas_angosto (voice notes playing, paused, loading and idle, an audio file with
// its player), notas_morfo (two play/pause buttons caught halfway through their morph),
// enlaces (link previews: square thumbnail, cover, title only, loading), respaldo (unreadable
// messages and messages without their content), documentos and documentos_angosto (file
// cards: long names, a program, a file still uploading, no name), avisos and avisos_angosto
// (runs of notices as blocks, one open and one closed, and a notice alone). The link previews and
// their pictures come from a tolvan-devserver started on loopback. Prints the window's size
// on stdout once it is shown. Not a test; run it under Xvfb (scripts/screens).

#include "core/clock.h"
#include "core/media/almacen_de_imagenes.h"
#include "core/media/resultado_compartido.h"
#include "core/media/vistas_previas.h"
#include "core/net/api_config.h"
#include "core/ui/animaciones.h"
#include "core/ui/theme/app_theme.h"
#include "devserver/devserver_process.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/modelo_del_feed.h"
#include "features/workspace/presentation/widgets/contenido/acciones_de_contenido.h"
#include "features/workspace/presentation/widgets/contenido/nota_de_voz.h"
#include "features/workspace/presentation/widgets/feed/bloque_de_avisos.h"
#include "features/workspace/presentation/widgets/feed/chat_feed.h"
#include "support/revision_de_iconos.h"

#include <QApplication>
#include <QDateTime>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>

using namespace tolvan;

namespace {

// Builds demo messages as JSON, hands them to a WorkspaceController as a single chat "v" and shows
// that chat in a ChatFeed. Small builders make each kind of message, and chats and chatDe gather
// them for the state named on the command line. main sets up theme, picture store and, for link
// previews, a server before it creates the controller. Once the window is shown, timers scroll the
// feed, open a sheet or set the notes' playback, and later print the size. The demo times are
// offsets from this one reading of the clock, so they agree with each other.
const int64_t kAhora = QDateTime::currentMSecsSinceEpoch();

// One shape serves voters, attendees and people who reacted, so it carries both time fields:
// votedAtMs one hour before kAhora and atMs two hours before.
Json persona(const char* id, const char* name) {
    return {{"userId", id},
            {"name", name},
            {"avatarUrl", nullptr},
            {"votedAtMs", kAhora - 3'600'000},
            {"atMs", kAhora - 7'200'000}};
}

// Common base that the other builders extend with a type and its content. hace is an age in
// milliseconds, so a larger value means an older message: 9'000'000 is two and a half hours before
// kAhora. For messages of others the display name doubles as the sender's id, while own messages
// use "yo".
Json mensaje(const std::string& id, const char* autor, bool mio, int64_t hace) {
    return {{"id", id},    {"sender", autor},  {"senderId", mio ? "yo" : autor},
            {"isMe", mio}, {"status", "read"}, {"createdAtMs", kAhora - hace}};
}

// votos holds one array of people per option, in the order of textos, so it needs three entries,
// empty ones included. mio changes more than the author: it also marks the first option, "o0", as
// the user's own vote.
Json encuesta(const std::string& id, bool mio, bool cerrada, bool multiple, Json votos) {
    Json m = mensaje(id, mio ? "Yo" : "Lucía Fernández", mio, 5'000'000);
    m["type"] = "poll";
    m["text"] = "¿Dónde festejamos el cierre?";
    Json opciones = Json::array();
    int total = 0;
    const char* textos[] = {"Parrilla de la esquina", "Pizzería", "En la oficina, con algo traído"};
    for (int i = 0; i < 3; ++i) {
        Json voters = votos[i];
        // Counts are taken from the voter lists, so the numbers and the people agree. The lists
        // from chats hold 4, 1 and 0 people, which gives a total of 5. A person listed under two
        // options would be counted twice; the demo lists avoid that.
        total += static_cast<int>(voters.size());
        opciones.push_back(
            {{"id", "o" + std::to_string(i)}, {"text", textos[i]}, {"count", voters.size()}, {"voters", voters}});
    }
    m["poll"] = {{"question", "¿Dónde festejamos el cierre del trimestre?"},
                 {"multiple", multiple},
                 {"hideVoters", false},
                 {"closed", cerrada},
                 {"myVotes", mio ? Json::array({"o0"}) : Json::array()},
                 {"totalVoters", total},
                 {"options", opciones}};
    return m;
}

// dias places the event that many days after kAhora. conAsistencia false leaves the "attendance"
// key out altogether, which differs from an attendance without an own answer: there the key exists
// and a null mia turns into a JSON null under "mine".
Json evento(const std::string& id, bool mio, bool cancelado, bool conAsistencia, int dias, const char* mia) {
    Json m = mensaje(id, mio ? "Yo" : "Mateo Gómez", mio, 4'000'000);
    m["type"] = "event";
    m["text"] = "Evento: Retro del sprint";
    // The LL suffix makes the product 64 bits wide; in 32 bits it would overflow from 25 days on.
    const int64_t cuando = kAhora + dias * 86'400'000LL;
    m["event"] = {{"title", "Retro del sprint y planificación del trimestre"},
                  {"startsAt", cuando - cuando % 3'600'000},
                  {"allDay", false},
                  {"place", "Sala chica, segundo piso"},
                  {"description", "Traer ideas y los números del trimestre."},
                  {"cancelled", cancelado}};
    if (conAsistencia)
        m["event"]["attendance"] = {{"going", Json::array({persona("u1", "Ana Paz"), persona("u2", "Beto Vera"),
                                                           persona("u3", "Carla Ruiz"), persona("u4", "Diego Sosa")})},
                                    {"maybe", Json::array({persona("u5", "Elena Díaz")})},
                                    {"notGoing", Json::array({persona("u6", "Franco Gil")})},
                                    {"pending", Json::array({persona("u7", "Gabriela Luna")})},
                                    {"mine", mia ? Json(mia) : Json()}};
    return m;
}

// The flags choose which kinds go in, but the message "t1" is added in either case, since the
// reactions state opens its panel on it. main also relies on "p1" for the votes sheet and on "e2"
// for the attendance sheet, so those ids have to stay in step with it.
JsonList chats(bool encuestas, bool eventos) {
    Json votos = Json::array({Json::array({persona("u1", "Ana Paz"), persona("u2", "Beto Vera"),
                                           persona("u3", "Carla Ruiz"), persona("u4", "Diego Sosa")}),
                              Json::array({persona("u5", "Elena Díaz")}), Json::array()});
    Json mensajes = Json::array();
    if (encuestas) {
        // The three polls differ in one respect each from a plain one: p1 allows several choices,
        // p2 is the user's own, and p3 is closed.
        mensajes.push_back(encuesta("p1", false, false, true, votos));
        mensajes.push_back(encuesta("p2", true, false, false, votos));
        mensajes.push_back(encuesta("p3", false, true, false, votos));
    }
    Json reacc = mensaje("t1", "Lucía Fernández", false, 3'500'000);
    reacc["type"] = "user";
    reacc["text"] = "¡Buenísimo! Nos vemos ahí.";
    reacc["myReaction"] = "🔥";
    // The three entries cover uneven data: a count of 5 with two people listed, a count with no
    // "users" key, whose emoji is also the user's own reaction, and a person whose name is empty.
    reacc["reactions"] = Json::array(
        {{{"emoji", "👍"}, {"count", 5}, {"users", Json::array({persona("u1", "Ana Paz"), persona("u2", "Beto Vera")})}},
         {{"emoji", "🔥"}, {"count", 1}},
         {{"emoji", "😂"}, {"count", 1}, {"users", Json::array({persona("u3", "")})}}});
    mensajes.push_back(reacc);
    if (eventos) {
        // The four events cover an answered one, an own one without an answer, a cancelled one,
        // and one that carries no attendance at all.
        mensajes.push_back(evento("e1", false, false, true, 3, "yes"));
        mensajes.push_back(evento("e2", true, false, true, 5, nullptr));
        mensajes.push_back(evento("e3", false, true, true, 2, nullptr));
        mensajes.push_back(evento("e4", false, false, false, 1, nullptr));
    }
    Json chat = {{"id", "v"},
                 {"name", "Equipo Producto"},
                 {"isGroup", true},
                 {"lastMessageAtMs", kAhora},
                 {"members", Json::array({{{"id", "u1"}, {"name", "Ana Paz"}}, {{"id", "u2"}, {"name", "Beto Vera"}}})},
                 {"messages", mensajes}};
    return {chat};
}

Json texto(const std::string& id, const char* autor, bool mio, int64_t hace, const char* t) {
    Json m = mensaje(id, autor, mio, hace);
    m["type"] = "user";
    m["text"] = t;
    return m;
}

Json nota(const std::string& id, const char* autor, bool mio, int64_t hace, int segundos) {
    Json m = mensaje(id, autor, mio, hace);
    m["type"] = "audio";
    m["text"] = "Nota de voz";
    m["mediaUrl"] = "/uploads/" + id + ".wav";
    m["duration"] = segundos;
    return m;
}

// tamano is ready-made text such as "3,4 MB", not a number of bytes. nombre goes into the
// message's text, and the address is built from the id, so it gives no hint of the file's
// extension.
Json archivo(const std::string& id, const char* autor, bool mio, int64_t hace, const char* nombre, const char* tamano) {
    Json m = mensaje(id, autor, mio, hace);
    m["type"] = "file";
    m["text"] = nombre;
    m["mediaUrl"] = "/uploads/" + id;
    m["size"] = tamano;
    return m;
}

// The chat of the feed states other than polls and events.
JsonList chatDe(const QString& estado) {
    Json mensajes = Json::array();
    // Matching by prefix lets the narrow and morph variants share the same messages; their
    // differences are made in main. The last branch has no test of its own and serves the document
    // states, the ones left over from main's kDelFeed list.
    if (estado.startsWith(QLatin1String("notas"))) {
        mensajes.push_back(nota("a1", "Lucía Fernández", false, 9'000'000, 14));
        mensajes.push_back(nota("a2", "Yo", true, 8'000'000, 30));
        mensajes.push_back(nota("a3", "Mateo Gómez", false, 7'000'000, 8));
        mensajes.push_back(nota("a4", "Mateo Gómez", false, 6'000'000, 42));
        Json mp3 = archivo("a5", "Lucía Fernández", false, 5'000'000, "Reunión con el cliente.mp3", "3,4 MB");
        // A duration on a message of type "file" sets this entry apart from the voice notes above:
        // 754 seconds, or 12 minutes 34 seconds.
        mp3["duration"] = 754;
        mensajes.push_back(mp3);
    } else if (estado == QLatin1String("enlaces")) {
        // The addresses matter more than the words around them: vistaDeMuestra picks the preview
        // by a piece of the address, so changing a host here can change which card appears.
        mensajes.push_back(texto("l1", "Lucía Fernández", false, 9'000'000,
                                 "Las fotos del viaje: https://fotos.tolvan.test/album/cordoba"));
        mensajes.push_back(
            texto("l2", "Yo", true, 8'000'000, "Miren esto https://www.blog.tolvan.test/novedades-de-la-version-2-5"));
        mensajes.push_back(texto("l3", "Mateo Gómez", false, 7'000'000,
                                 "La guía está acá https://docs.tolvan.test/guias/primeros-pasos"));
        mensajes.push_back(texto("l4", "Mateo Gómez", false, 6'000'000, "Cargando: https://www.lento.tolvan.test/x"));
    } else if (estado.startsWith(QLatin1String("avisos"))) {
        // Two runs of notices (the older one opened), a notice alone, and messages between.
        auto aviso = [](const std::string& id, int64_t hace, const char* texto) {
            // Notices share the base of ordinary messages and differ by the type "system"; the
            // text messages pushed between them are what separates one run from the next.
            Json m = mensaje(id, "Sistema", false, hace);
            m["type"] = "system";
            m["text"] = texto;
            return m;
        };
        mensajes.push_back(texto("n0", "Lucía Fernández", false, 9'600'000, "Arranco con el tablero del trimestre."));
        // main passes "av1" to BloqueDeAvisos::_alternar to open this run, so the id has to be the
        // same in both places.
        mensajes.push_back(aviso("av1", 9'500'000, "Lucía Fernández creó la tarea Revisar el presupuesto"));
        mensajes.push_back(aviso("av2", 9'400'000, "Mateo Gómez movió la tarea Revisar el presupuesto a Activa"));
        mensajes.push_back(aviso("av3", 9'300'000,
                                 "Lucía Fernández asignó la tarea Revisar el presupuesto a Sofía Herrera y a "
                                 "Tomás Ruiz, con fecha límite el viernes"));
        mensajes.push_back(texto("n1", "Yo", true, 9'000'000, "Perfecto, lo miro hoy."));
        mensajes.push_back(aviso("av4", 8'500'000, "Sofía Herrera se unió al grupo"));
        mensajes.push_back(aviso("av5", 8'400'000, "Tomás Ruiz cerró la tarea Publicar la versión 2.5"));
        mensajes.push_back(texto("n2", "Mateo Gómez", false, 8'000'000, "¡Bienvenida, Sofía!"));
        mensajes.push_back(aviso("av6", 7'000'000, "Mateo Gómez cambió el nombre del grupo"));
        // A forwarded message: its arrow and "Reenviado" above the text.
        Json reenviado = texto("n3", "Lucía Fernández", false, 6'000'000, "Mañana repasamos todo.");
        reenviado["forwarded"] = true;
        mensajes.push_back(reenviado);
    } else if (estado == QLatin1String("respaldo")) {
        // A reply quote nested deeper than a message may be read: the map cannot be read.
        Json hondo = Json::object();
        // Each turn wraps the previous object in a new one, so the nesting grows from the inside
        // out to 140 levels. The same value then goes into r1, r2 and r3.
        for (int i = 0; i < 140; ++i) hondo = Json{{"replyTo", hondo}};
        Json video = mensaje("r1", "Mateo Gómez", false, 9'000'000);
        video["type"] = "video";
        video["mediaUrl"] = "/uploads/r1.mp4";
        video["replyTo"] = hondo;
        mensajes.push_back(video);
        Json foto = mensaje("r2", "Yo", true, 8'000'000);
        foto["type"] = "image";
        foto["mediaUrl"] = "/uploads/r2.png";
        foto["replyTo"] = hondo;
        mensajes.push_back(foto);
        // Unlike the video and the picture before it, this one has neither an address nor a text,
        // so its kind is about all there is to go on.
        Json sinNada = mensaje("r3", "Lucía Fernández", false, 7'000'000);
        sinNada["type"] = "contact";
        sinNada["replyTo"] = hondo;
        mensajes.push_back(sinNada);
        // Readable, but without the content their kind needs.
        Json encuestaVacia = mensaje("r4", "Lucía Fernández", false, 6'000'000);
        encuestaVacia["type"] = "poll";
        encuestaVacia["text"] = "";
        mensajes.push_back(encuestaVacia);
        // A type that no other message here uses, with a text of one space: not empty, yet with
        // nothing to read. It differs in that from the poll above, whose text is truly empty.
        Json otraVersion = mensaje("r5", "Yo", true, 5'000'000);
        otraVersion["type"] = "tablero_compartido";
        otraVersion["text"] = " ";
        mensajes.push_back(otraVersion);
    } else {
        mensajes.push_back(archivo("d1", "Mateo Gómez", false, 9'000'000,
                                   "Presupuesto anual de mantenimiento 2024 revisado.xlsx", "48 KB"));
        mensajes.push_back(archivo("d2", "Sofía Herrera", false, 8'000'000, "instalador-tolvan-2.5.exe", "88,1 MB"));
        mensajes.push_back(archivo("d3", "Yo", true, 7'000'000, "Notas de la versión 2.5.pdf", "1,2 MB"));
        // archivo always sets an address, so it is erased again here: a file that is still at 45 %
        // of its upload has none yet.
        Json subiendo = archivo("d4", "Yo", true, 6'000'000, "Planos del segundo piso (final).dwg", "12 MB");
        subiendo["status"] = "pending";
        subiendo["uploadProgress"] = 0.45;
        subiendo.erase("mediaUrl");
        mensajes.push_back(subiendo);
        // The last two try the name itself: one is empty, and the other has a dot followed by
        // "final version", words with a space where an extension would be.
        mensajes.push_back(archivo("d5", "Lucía Fernández", false, 5'000'000, "", "300 KB"));
        mensajes.push_back(archivo("d6", "Lucía Fernández", false, 4'000'000, "notas.final version", "2 KB"));
    }
    Json chat = {{"id", "v"},
                 {"name", "Equipo Producto"},
                 {"isGroup", true},
                 {"lastMessageAtMs", kAhora},
                 {"members", Json::array({{{"id", "u1"}, {"name", "Ana Paz"}}, {{"id", "u2"}, {"name", "Beto Vera"}}})},
                 {"messages", mensajes}};
    return {chat};
}

// The previews the server would give: a square picture, a wide one (the address with "www."),
// a title only, and one that never comes.
ResultadoCompartido<std::optional<Json>>& nuncaLlega() {
    // Static, so it outlives the coroutines waiting on it. Nothing in this program gives it a
    // value, which keeps the loading card loading for as long as the window is open.
    static ResultadoCompartido<std::optional<Json>> r;
    return r;
}

// Takes the place of the request for a preview and answers by a piece of the address. An address
// that matches none of the three checks gets the title-only card, as the one of message l3 does.
// The url is taken by value because a coroutine may still need it after the caller's own string is
// gone.
QCoro::Task<std::optional<Json>> vistaDeMuestra(QString url) {
    if (url.contains(QLatin1String("lento"))) {
        // What esperar returns is kept in a local of the coroutine, so it lives for the whole
        // wait.
        auto espera = nuncaLlega().esperar();
        co_return co_await espera;
    }
    if (url.contains(QLatin1String("fotos.")))
        co_return Json{{"url", url.toStdString()},
                       {"dominio", "fotos.tolvan.test"},
                       {"titulo", "Viaje a Córdoba: 48 fotos del equipo en las sierras"},
                       {"descripcion", "Álbum compartido por Lucía Fernández"},
                       {"imagen", "https://fotos.tolvan.test/portada-cuadrada.png"},
                       {"proporcion", 1.0}};
    // The domain is left empty on purpose of the sample, so this card shows what happens when an
    // answer names none, and its proportion of 1.9 describes a picture nearly twice as wide as
    // high.
    if (url.contains(QLatin1String("blog.")))
        co_return Json{{"url", url.toStdString()},
                       {"dominio", ""},
                       {"titulo", "Novedades de la versión 2.5"},
                       {"descripcion", "Mensajes fijados, destacados, ubicación y mucho más en la nueva versión."},
                       {"imagen", "https://www.blog.tolvan.test/portada.png"},
                       {"proporcion", 1.9}};
    co_return Json{{"url", url.toStdString()}, {"dominio", "docs.tolvan.test"}, {"titulo", "Primeros pasos"}};
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Both arguments are optional: without them the polls appear in the light theme. An unknown
    // theme also falls back to light, and an unknown state shows the feed with polls and events
    // and opens nothing.
    const QString estado = argc > 1 ? QString::fromUtf8(argv[1]) : QStringLiteral("encuestas");
    const QString tema = argc > 2 ? QString::fromUtf8(argv[2]) : QStringLiteral("light");
    (tema == QLatin1String("dark")            ? AppTheme::dark()
     : tema == QLatin1String("high_contrast") ? AppTheme::altoContraste()
                                              : AppTheme::light())
        .aplicar(app);
    // States listed here take their messages from chatDe, and the others from chats. A new feed
    // state must be added to this list, or it would get the polls and events instead.
    static const QStringList kDelFeed = {QStringLiteral("notas"),
                                         QStringLiteral("notas_angosto"),
                                         QStringLiteral("notas_morfo"),
                                         QStringLiteral("enlaces"),
                                         QStringLiteral("respaldo"),
                                         QStringLiteral("documentos"),
                                         QStringLiteral("documentos_angosto"),
                                         QStringLiteral("avisos"),
                                         QStringLiteral("avisos_angosto")};
    const bool delFeed = kDelFeed.contains(estado);
    // The previews' pictures: drawn by the dev server, kept in a store of this run only.
    QTemporaryDir carpeta;
    // carpetaRaiz returns a reference, so this assignment redirects the store. It comes before the
    // controller and the feed exist, and QTemporaryDir removes the folder when main ends.
    MediaCache::carpetaRaiz() = carpeta.path();
    test::DevServer servidor;
    // The other states need no server, so none is started for them. If it cannot start, the
    // program ends with code 2 before any window is shown.
    if (estado == QLatin1String("enlaces")) {
        if (!servidor.start()) return 2;
        ApiConfig::setApiBaseForTesting(servidor.baseUrl());
        ApiConfig::setMediaToken(servidor.signInDemo().token);
        // The replacement is in place before the chat is opened and the feed is built, so their
        // first request for a preview already reaches vistaDeMuestra.
        VistasPrevias::pedir() = vistaDeMuestra;
    }
    WorkspaceController::Opciones o;
    // The bubbles' states show one kind each; the sheets have both.
    o.chatsDeMuestra =
        delFeed ? chatDe(estado) : chats(estado != QLatin1String("eventos"), estado != QLatin1String("encuestas"));
    WorkspaceController c(std::move(o));
    // "v" is the id that both chats and chatDe give their chat; the model below is built for the
    // same one.
    c.openChat(QStringLiteral("v"));

    QWidget window;
    window.setWindowTitle(QStringLiteral("Tolvan"));
    const bool angosto = estado == QLatin1String("votos_angosto") || estado == QLatin1String("notas_angosto");
    // The block is toggled by id through a static call, before the feed is created, so the run is
    // already open when it is first painted.
    if (estado.startsWith(QLatin1String("avisos"))) BloqueDeAvisos::_alternar(QStringLiteral("av1"));
    // The notes' morph runs on a clock of its own, stopped halfway (notas_morfo).
    ManualClock reloj;
    const bool muyAngosto = estado == QLatin1String("documentos_angosto") || estado == QLatin1String("avisos_angosto");
    // Three widths with one height: 600 for narrow votes and notes, 420 for narrow documents and
    // notices, and 1000 for the rest.
    window.resize(angosto ? 600 : muyAngosto ? 420 : 1000, 900);
    auto* col = new QVBoxLayout(&window);
    col->setContentsMargins(0, 0, 0, 0);
    ModeloDelFeed modelo(c, QStringLiteral("v"));
    auto* feed = new ChatFeed(&window);
    feed->setEsGrupo(true);
    feed->setModelo(&modelo);
    col->addWidget(feed);
    auto* acciones = new AccionesDeContenido(&window, c);
    // Touches on the feed's contents go to the same object the timer below uses, so sheets can
    // also be opened by hand in the running window.
    QObject::connect(feed, &ChatFeed::toqueEnContenido, acciones, &AccionesDeContenido::tocar);
    window.move(0, 0);
    window.show();
    // Keeps the tasks of the opened sheets until main returns. The timer's lambda captures this
    // and the other locals by reference, which holds because app.exec() runs inside main.
    std::vector<QCoro::Task<void>> abiertas;
    // The delay lets the event loop show and lay out the window first, since scrolling to the end
    // and placing a sheet depend on its size.
    QTimer::singleShot(200, &window, [&] {
        if (delFeed) {
            feed->irAlFinal();
            if (estado == QLatin1String("notas_morfo")) {
                NotasDelFeed::Reproduccion r;
                setAnimacionesActivas(true);
                // The manual clock has to be in place before the first fijar, so that both morphs
                // are timed by it. Advancing a full kMorfoMs completes a1's change to pause; the
                // later half step then stops both buttons midway, and they stay there because this
                // clock moves only when told to.
                feed->setReloj(reloj);
                r.sonando = QStringLiteral("a1");
                feed->notas()->fijar(r);
                reloj.advance(NotaDeVoz::kMorfoMs);
                // a1 turns back towards play while a3 turns towards pause.
                r.sonando = QStringLiteral("a3");
                feed->notas()->fijar(r);
                reloj.advance(NotaDeVoz::kMorfoMs / 2);
            } else if (estado.startsWith(QLatin1String("notas"))) {
                // The values fit the lengths given in chatDe: 0.4 of a1's 14 seconds is 5.6,
                // passed as 5 whole seconds, and a2 rests at half of its 30. a4 is not named in
                // any field, so it remains idle.
                NotasDelFeed::Reproduccion r;
                r.sonando = QStringLiteral("a1");
                r.progreso = 0.4;
                r.segundos = 5;
                r.enPausa = QStringLiteral("a2");
                r.fraccionEnPausa = 0.5;
                r.cargando = QStringLiteral("a3");
                feed->notas()->fijar(r);
            }
        } else if (estado == QLatin1String("encuestas")) {
            feed->irAlFinal();
        } else if (estado == QLatin1String("eventos")) {
            feed->irAlFinal();
        } else if (estado == QLatin1String("votos") || estado == QLatin1String("votos_angosto")) {
            abiertas.push_back(acciones->verVotos(QStringLiteral("p1")));
        } else if (estado == QLatin1String("asistencia")) {
            // e2 has attendance lists but no answer of the user's own, so the sheet is seen in its
            // unanswered state.
            abiertas.push_back(acciones->verAsistencia(QStringLiteral("e2")));
        } else if (estado == QLatin1String("crear_encuesta")) {
            abiertas.push_back(acciones->crearEncuesta());
            // The fields belong to a sheet that has just been asked for, so they are looked up a
            // moment later as descendants of the window. A field that is not found is skipped, and
            // the sheet then appears without that text.
            QTimer::singleShot(100, &window, [&window] {
                if (auto* p = window.findChild<QPlainTextEdit*>(QStringLiteral("encuesta-pregunta")))
                    p->setPlainText(QStringLiteral("¿Qué día hacemos la demo?"));
                const char* textos[] = {"Jueves 10 h", "Viernes 15 h"};
                for (int i = 0; i < 2; ++i)
                    if (auto* e = window.findChild<QLineEdit*>(QStringLiteral("encuesta-campo-%1").arg(i)))
                        e->setText(QString::fromUtf8(textos[i]));
            });
        } else if (estado == QLatin1String("crear_evento")) {
            abiertas.push_back(acciones->crearEvento());
            QTimer::singleShot(100, &window, [&window] {
                if (auto* e = window.findChild<QLineEdit*>(QStringLiteral("evento-titulo")))
                    e->setText(QStringLiteral("Reunión de equipo"));
            });
        } else if (estado == QLatin1String("reacciones")) {
            abiertas.push_back(acciones->verReacciones(QStringLiteral("t1"), QRectF(420, 300, 8, 8)));
        }
    });
    // 700 ms falls after the 200 ms step and the 100 ms filling that may follow it, so the size is
    // printed once the state is set up. The flush is needed because output to a pipe is buffered
    // and the program keeps running afterwards.
    QTimer::singleShot(700, &window, [&window] {
        std::printf("%dx%d\n", window.width(), window.height());
        std::fflush(stdout);
    });
    tolvan::test::revisarIconosSiSePide(1200);
    return app.exec();
}

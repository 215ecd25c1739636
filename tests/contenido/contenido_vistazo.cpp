// Shows one state of the poll, event and reaction views in one theme, to look at it by eye:
//   contenido_vistazo <state> <light|dark|high_contrast>
// States: encuestas, eventos (bubbles in the feed), votos, votos_angosto, asistencia,
// crear_encuesta, crear_evento, reacciones, notas and notas_angosto (voice notes: one
// playing, one paused, others at rest), notas_morfo (two play/pause buttons caught halfway
// through their morph). A demo chat with polls, events and reactions, or one with notes.
// Prints the window's size on stdout once it is shown. Not a test; run it under Xvfb
// (scripts/screens).

#include "core/clock.h"
#include "core/ui/animaciones.h"
#include "core/ui/theme/app_theme.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/modelo_del_feed.h"
#include "features/workspace/presentation/widgets/contenido/acciones_de_contenido.h"
#include "features/workspace/presentation/widgets/contenido/nota_de_voz.h"
#include "features/workspace/presentation/widgets/feed/chat_feed.h"

#include <QApplication>
#include <QDateTime>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>

using namespace tolvan;

namespace {

const int64_t kAhora = QDateTime::currentMSecsSinceEpoch();

Json persona(const char* id, const char* name) {
    return {{"userId", id},
            {"name", name},
            {"avatarUrl", nullptr},
            {"votedAtMs", kAhora - 3'600'000},
            {"atMs", kAhora - 7'200'000}};
}

Json mensaje(const std::string& id, const char* autor, bool mio, int64_t hace) {
    return {{"id", id},    {"sender", autor},  {"senderId", mio ? "yo" : autor},
            {"isMe", mio}, {"status", "read"}, {"createdAtMs", kAhora - hace}};
}

Json encuesta(const std::string& id, bool mio, bool cerrada, bool multiple, Json votos) {
    Json m = mensaje(id, mio ? "Yo" : "Lucía Fernández", mio, 5'000'000);
    m["type"] = "poll";
    m["text"] = "¿Dónde festejamos el cierre?";
    Json opciones = Json::array();
    int total = 0;
    const char* textos[] = {"Parrilla de la esquina", "Pizzería", "En la oficina, con algo traído"};
    for (int i = 0; i < 3; ++i) {
        Json voters = votos[i];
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

Json evento(const std::string& id, bool mio, bool cancelado, bool conAsistencia, int dias, const char* mia) {
    Json m = mensaje(id, mio ? "Yo" : "Mateo Gómez", mio, 4'000'000);
    m["type"] = "event";
    m["text"] = "Evento: Retro del sprint";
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

JsonList chats(bool encuestas, bool eventos) {
    Json votos = Json::array({Json::array({persona("u1", "Ana Paz"), persona("u2", "Beto Vera"),
                                           persona("u3", "Carla Ruiz"), persona("u4", "Diego Sosa")}),
                              Json::array({persona("u5", "Elena Díaz")}), Json::array()});
    Json mensajes = Json::array();
    if (encuestas) {
        mensajes.push_back(encuesta("p1", false, false, true, votos));
        mensajes.push_back(encuesta("p2", true, false, false, votos));
        mensajes.push_back(encuesta("p3", false, true, false, votos));
    }
    Json reacc = mensaje("t1", "Lucía Fernández", false, 3'500'000);
    reacc["type"] = "user";
    reacc["text"] = "¡Buenísimo! Nos vemos ahí.";
    reacc["myReaction"] = "🔥";
    reacc["reactions"] = Json::array(
        {{{"emoji", "👍"}, {"count", 5}, {"users", Json::array({persona("u1", "Ana Paz"), persona("u2", "Beto Vera")})}},
         {{"emoji", "🔥"}, {"count", 1}},
         {{"emoji", "😂"}, {"count", 1}, {"users", Json::array({persona("u3", "")})}}});
    mensajes.push_back(reacc);
    if (eventos) {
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

// A chat of voice notes: others' and mine, one of them an audio file.
JsonList chatDeNotas() {
    Json mensajes = Json::array();
    const auto nota = [&mensajes](const char* id, bool mio, int segundos, int64_t hace) {
        Json m = mensaje(id, mio ? "Yo" : "Lucía Fernández", mio, hace);
        m["type"] = "audio";
        m["text"] = "";
        m["duration"] = segundos;
        m["mediaUrl"] = std::string("/uploads/") + id + ".ogg";
        mensajes.push_back(m);
    };
    nota("n1", false, 42, 5'000'000);
    nota("n2", true, 18, 4'000'000);
    Json texto = mensaje("t1", "Lucía Fernández", false, 3'500'000);
    texto["type"] = "user";
    texto["text"] = "Escuchá la última, es la que vale.";
    mensajes.push_back(texto);
    nota("n3", false, 95, 3'000'000);
    nota("n4", true, 7, 2'000'000);
    Json chat = {{"id", "v"},
                 {"name", "Equipo Producto"},
                 {"isGroup", true},
                 {"lastMessageAtMs", kAhora},
                 {"members", Json::array({{{"id", "u1"}, {"name", "Ana Paz"}}, {{"id", "u2"}, {"name", "Beto Vera"}}})},
                 {"messages", mensajes}};
    return {chat};
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString estado = argc > 1 ? QString::fromUtf8(argv[1]) : QStringLiteral("encuestas");
    const QString tema = argc > 2 ? QString::fromUtf8(argv[2]) : QStringLiteral("light");
    (tema == QLatin1String("dark")            ? AppTheme::dark()
     : tema == QLatin1String("high_contrast") ? AppTheme::altoContraste()
                                              : AppTheme::light())
        .aplicar(app);
    WorkspaceController::Opciones o;
    // The bubbles' states show one kind each; the sheets have both.
    const bool notas = estado.startsWith(QLatin1String("notas"));
    o.chatsDeMuestra =
        notas ? chatDeNotas() : chats(estado != QLatin1String("eventos"), estado != QLatin1String("encuestas"));
    WorkspaceController c(std::move(o));
    c.openChat(QStringLiteral("v"));

    // The notes' morph runs on a clock of its own, stopped halfway (notas_morfo).
    ManualClock reloj;
    QWidget window;
    window.setWindowTitle(QStringLiteral("Tolvan"));
    const bool angosto = estado == QLatin1String("votos_angosto") || estado == QLatin1String("notas_angosto");
    window.resize(angosto ? 600 : 1000, 900);
    auto* col = new QVBoxLayout(&window);
    col->setContentsMargins(0, 0, 0, 0);
    ModeloDelFeed modelo(c, QStringLiteral("v"));
    auto* feed = new ChatFeed(&window);
    feed->setEsGrupo(true);
    feed->setModelo(&modelo);
    col->addWidget(feed);
    auto* acciones = new AccionesDeContenido(&window, c);
    QObject::connect(feed, &ChatFeed::toqueEnContenido, acciones, &AccionesDeContenido::tocar);
    window.move(0, 0);
    window.show();
    if (notas) {
        NotasDelFeed::Reproduccion r;
        if (estado == QLatin1String("notas_morfo")) {
            setAnimacionesActivas(true);
            feed->setReloj(reloj);
            r.sonando = QStringLiteral("n1");
            feed->notas()->fijar(r);
            reloj.advance(NotaDeVoz::kMorfoMs);
            // n1 turns back towards play while n3 turns towards pause.
            r.sonando = QStringLiteral("n3");
            feed->notas()->fijar(r);
            reloj.advance(NotaDeVoz::kMorfoMs / 2);
        } else {
            r.sonando = QStringLiteral("n3");
            r.progreso = 0.3;
            r.segundos = 28;
            r.enPausa = QStringLiteral("n2");
            r.fraccionEnPausa = 0.4;
            feed->notas()->fijar(r);
        }
    }
    std::vector<QCoro::Task<void>> abiertas;
    QTimer::singleShot(200, &window, [&] {
        if (estado == QLatin1String("encuestas") || notas) {
            feed->irAlFinal();
        } else if (estado == QLatin1String("eventos")) {
            feed->irAlFinal();
        } else if (estado == QLatin1String("votos") || angosto) {
            abiertas.push_back(acciones->verVotos(QStringLiteral("p1")));
        } else if (estado == QLatin1String("asistencia")) {
            abiertas.push_back(acciones->verAsistencia(QStringLiteral("e2")));
        } else if (estado == QLatin1String("crear_encuesta")) {
            abiertas.push_back(acciones->crearEncuesta());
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
    QTimer::singleShot(700, &window, [&window] {
        std::printf("%dx%d\n", window.width(), window.height());
        std::fflush(stdout);
    });
    return app.exec();
}

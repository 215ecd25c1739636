// Taps on the content of a bubble inside the virtual feed: a click on a zone (a poll's
// option, its "Ver votos" button, an event's card, answers and buttons, the reactions pill)
// emits one signal with the message, the action and its argument; a click elsewhere emits
// nothing, and what cannot be done (a vote in a closed poll, an answer to an unsent event)
// carries no zone.

#include "features/workspace/presentation/viewmodels/modelo_del_feed.h"
#include "features/workspace/presentation/widgets/feed/chat_feed.h"

#include "controller_fixture.h"

#include <QAccessible>
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace tolvan::test {
namespace {

Json encuesta(bool cerrada) {
    return {{"question", "¿Dónde comemos?"},
            {"multiple", false},
            {"closed", cerrada},
            {"totalVoters", 3},
            {"myVotes", Json::array()},
            {"options", Json::array({{{"id", "o1"}, {"text", "Pizza"}, {"count", 2}, {"voters", Json::array()}},
                                     {{"id", "o2"}, {"text", "Sushi"}, {"count", 1}, {"voters", Json::array()}}})}};
}

Json evento(bool cancelado) {
    // Far in the future: it never ends while the test runs.
    return {{"title", "Asado"},
            {"startsAt", 4'000'000'000'000LL},
            {"allDay", false},
            {"cancelled", cancelado},
            {"attendance", {{"going", Json::array()}, {"notGoing", Json::array()}, {"maybe", Json::array()}}}};
}

using Toques = std::map<std::pair<QString, QString>, int>;

class ToquesEnElFeed : public ControladorTest {
protected:
    Toques barrer(bool cerrada, const char* estado, int* fuera = nullptr) {
        return barrerMensaje({{"type", "poll"}, {"poll", encuesta(cerrada)}, {"status", estado}}, fuera);
    }
    // A chat whose only message ("e1") has these keys, laid out in a feed that painted once.
    struct FeedDeUnMensaje {
        explicit FeedDeUnMensaje(WorkspaceController& c) : modelo(c, QStringLiteral("a")) {
            feed.resize(700, 600);
            feed.setModelo(&modelo);
            QImage lienzo(feed.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
            feed.viewport()->render(&lienzo);
        }
        ModeloDelFeed modelo;
        ChatFeed feed;
    };
    std::unique_ptr<FeedDeUnMensaje> conUnMensaje(const Json& claves) {
        Json a = {{"id", "a"}, {"name", "Ana"}, {"isGroup", false}, {"lastMessageAtMs", 300}};
        a["messages"] = Json::array({msg("e1", 1'700'000'000'000, claves)});
        conChats({a});
        return std::make_unique<FeedDeUnMensaje>(*c);
    }
    // Opens a chat whose only message has these keys, and clicks every 3 px of the
    // viewport: how many points asked for each action and argument.
    Toques barrerMensaje(const Json& claves, int* fuera = nullptr) {
        const auto unMensaje = conUnMensaje(claves);
        ChatFeed& feed = unMensaje->feed;
        QSignalSpy toques(&feed, &ChatFeed::toqueEnContenido);
        Toques r;
        for (int y = 0; y < feed.viewport()->height(); y += 3) {
            for (int x = 0; x < feed.viewport()->width(); x += 3) {
                const int antes = toques.count();
                QMouseEvent clic(QEvent::MouseButtonPress, QPointF(x, y), feed.viewport()->mapToGlobal(QPointF(x, y)),
                                 Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(feed.viewport(), &clic);
                if (toques.count() == antes) continue;
                EXPECT_EQ(toques.count(), antes + 1) << "one signal per click";
                const auto args = toques.last();
                EXPECT_EQ(args.at(0).toString(), QStringLiteral("e1"));
                ++r[{args.at(1).toString(), args.at(2).toString()}];
                // Received bubbles sit on the left: nothing right of the widest bubble.
                if (fuera && x > 20 + 330) ++*fuera;
            }
        }
        return r;
    }
};

TEST_F(ToquesEnElFeed, UnaOpcionVotaYVerVotosAbreElDetalle) {
    int fuera = 0;
    const auto r = barrer(false, "sent", &fuera);
    EXPECT_GT(r.count({QStringLiteral("votar"), QStringLiteral("o1")}), 0u);
    EXPECT_GT(r.count({QStringLiteral("votar"), QStringLiteral("o2")}), 0u);
    EXPECT_GT(r.count({QStringLiteral("ver-votos"), QString()}), 0u);
    EXPECT_EQ(r.size(), 3u) << "no other action";
    EXPECT_EQ(fuera, 0) << "a click outside the bubble emits nothing";
}

TEST_F(ToquesEnElFeed, SinVotoPosibleSoloQuedaVerVotos) {
    struct Caso {
        const char* nombre;
        bool cerrada;
        const char* estado;
    };
    const Caso casos[] = {{"cerrada", true, "sent"}, {"pendiente", false, "pending"}, {"fallida", false, "failed"}};
    for (const Caso& k : casos) {
        const auto r = barrer(k.cerrada, k.estado);
        EXPECT_EQ(r.size(), 1u) << k.nombre;
        EXPECT_GT(r.count({QStringLiteral("ver-votos"), QString()}), 0u) << k.nombre;
        c.reset();
    }
}

TEST_F(ToquesEnElFeed, LasZonasDeUnEventoYDeLaPastilla) {
    const QString ver = QStringLiteral("ver-asistencia");
    const QString responder = QStringLiteral("responder");
    struct Caso {
        const char* nombre;
        Json claves;
        std::vector<std::pair<QString, QString>> zonas;
    };
    const Caso casos[] = {
        {"de otro",
         {{"type", "event"}, {"event", evento(false)}, {"status", "sent"}},
         {{ver, {}}, {responder, "yes"}, {responder, "no"}, {responder, "maybe"}}},
        {"mío",
         {{"type", "event"}, {"event", evento(false)}, {"status", "sent"}, {"isMe", true}},
         {{ver, {}}, {QStringLiteral("editar-evento"), {}}}},
        {"mío pendiente",
         {{"type", "event"}, {"event", evento(false)}, {"status", "pending"}, {"isMe", true}},
         {{ver, {}}}},
        {"cancelado", {{"type", "event"}, {"event", evento(true)}, {"status", "sent"}}, {{ver, {}}}},
        {"un texto con reacciones",
         {{"text", "hola"}, {"reactions", Json::array({{{"emoji", "👍"}, {"count", 2}}})}},
         {{QStringLiteral("ver-reacciones"), {}}}},
        {"un video con su dirección",
         {{"type", "video"}, {"text", "Video"}, {"mediaUrl", "/uploads/v.webm"}},
         {{QStringLiteral("abrir-video"), QStringLiteral("e1")}}},
        {"un video todavía sin dirección", {{"type", "video"}, {"text", "Video"}}, {}},
        {"un sticker",
         {{"type", "sticker"}, {"mediaUrl", "/uploads/s.png"}},
         {{QStringLiteral("abrir-sticker"), QStringLiteral("e1")}}},
    };
    for (const Caso& k : casos) {
        const Toques r = barrerMensaje(k.claves);
        std::vector<std::pair<QString, QString>> vistas;
        for (const auto& [zona, puntos] : r) vistas.push_back(zona);
        auto esperadas = k.zonas;
        std::sort(esperadas.begin(), esperadas.end());
        EXPECT_EQ(vistas, esperadas) << k.nombre;
        c.reset();
    }
}

// For a screen reader the pill is one button named by the reactions, with the hint of what
// pressing it does; pressing it asks for the reactions as a tap does.
TEST_F(ToquesEnElFeed, LaPastillaEsUnBotonConSuPistaParaElLector) {
    const auto unMensaje =
        conUnMensaje({{"text", "hola"},
                      {"reactions", Json::array({{{"emoji", "👍"}, {"count", 2}}, {{"emoji", "🎉"}, {"count", 1}}})}});
    ChatFeed& feed = unMensaje->feed;
    QAccessibleInterface* lista = QAccessible::queryAccessibleInterface(&feed);
    ASSERT_NE(lista, nullptr);
    ASSERT_EQ(lista->childCount(), 1);
    QAccessibleInterface* fila = lista->child(0);
    ASSERT_EQ(fila->childCount(), 1);
    QAccessibleInterface* pastilla = fila->child(0);
    ASSERT_NE(pastilla, nullptr);
    EXPECT_EQ(pastilla->role(), QAccessible::Button);
    EXPECT_EQ(pastilla->text(QAccessible::Name), QStringLiteral("3 reacciones: 👍 2, 🎉 1"));
    EXPECT_EQ(pastilla->text(QAccessible::Description), QStringLiteral("Ver quién reaccionó"));
    EXPECT_EQ(fila->indexOfChild(pastilla), 0);
    QSignalSpy toques(&feed, &ChatFeed::toqueEnContenido);
    pastilla->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_EQ(toques.count(), 1);
    EXPECT_EQ(toques.at(0).at(1).toString(), QStringLiteral("ver-reacciones"));
}

}  // namespace
}  // namespace tolvan::test

// The chat store: the activity order against a stable sort of a copy, the index by id after
// every move, which messages a chat keeps when the list is loaded again, and the chat ids its
// signals name.

#include "features/workspace/presentation/controllers/almacen_de_chats.h"
#include "features/workspace/presentation/controllers/cronologia_del_chat.h"

#include <QCoreApplication>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <utility>
#include <random>
#include <string>
#include <vector>

namespace tolvan {
namespace {

Json chatDe(const std::string& id, Json extra = Json::object()) {
    Json c = {{"id", id}, {"name", "Chat " + id}};
    for (auto it = extra.begin(); it != extra.end(); ++it) c[it.key()] = it.value();
    return c;
}

std::vector<std::string> ids(const JsonList& chats) {
    std::vector<std::string> r;
    for (const auto& c : chats) r.push_back(c.value("id", ""));
    return r;
}

// What sorting the whole list gives: a stable sort, newest activity first.
JsonList ordenadoDeUnaVez(JsonList copia) {
    std::stable_sort(copia.begin(), copia.end(), [](const Json& a, const Json& b) {
        return AlmacenDeChats::claveDeOrden(a) > AlmacenDeChats::claveDeOrden(b);
    });
    return copia;
}

// The index finds every chat at its place, with the timeline it was given.
void comprobarIndice(AlmacenDeChats& a, const std::map<std::string, const CronologiaDelChat*>& cronologias) {
    for (size_t i = 0; i < a.size(); ++i) {
        const std::string id = a.chats()[i].value("id", "");
        // A chat without an id is not indexed; a repeated id names its first chat.
        if (id.empty() || a.posicionDe(id) < i) continue;
        EXPECT_EQ(a.posicionDe(id), i) << id;
        EXPECT_EQ(a.chat(id), &a.chats()[i]) << id;
        EXPECT_EQ(a.mensajes(id), &a.mensajesEn(i)) << id;
        if (const auto it = cronologias.find(id); it != cronologias.end()) {
            EXPECT_EQ(a.mensajes(id), it->second) << id;
        }
    }
}

struct Cambio {
    const char* chat;
    Json actividad;  // the new "lastMessageAtMs"
};

struct CasoDeOrden {
    const char* nombre;
    std::vector<Cambio> cambios;
};

void PrintTo(const CasoDeOrden& caso, std::ostream* os) { *os << caso.nombre; }

class OrdenDeActividad : public ::testing::TestWithParam<CasoDeOrden> {};

// Moving the one changed chat gives, after every change, what a stable sort of a copy
// gives.
TEST_P(OrdenDeActividad, MovingOneChatMatchesAStableSortOfACopy) {
    AlmacenDeChats a;
    JsonList copia;
    for (const auto& [id, t] : std::vector<std::pair<std::string, int>>{
             {"a", 50}, {"b", 40}, {"c", 40}, {"d", 40}, {"e", 30}, {"f", 10}, {"g", 10}, {"h", 0}}) {
        Json chat = chatDe(id, {{"lastMessageAtMs", t}, {"messages", Json::array({Json{{"id", id + "1"}}})}});
        a.agregar(chat);
        chat.erase("messages");
        copia.push_back(chat);
    }
    std::map<std::string, const CronologiaDelChat*> cronologias;
    for (const auto& chat : copia) cronologias[chat["id"]] = a.mensajes(chat["id"].get<std::string>());
    for (const Cambio& cambio : GetParam().cambios) {
        (*a.chat(cambio.chat))["lastMessageAtMs"] = cambio.actividad;
        a.ponerEnSuLugar(cambio.chat);
        for (auto& chat : copia)
            if (chat["id"] == cambio.chat) chat["lastMessageAtMs"] = cambio.actividad;
        copia = ordenadoDeUnaVez(std::move(copia));
        ASSERT_EQ(ids(a.chats()), ids(copia)) << cambio.chat << " -> " << cambio.actividad;
        comprobarIndice(a, cronologias);
    }
    // The messages stayed with their chats.
    for (const auto& chat : a.chats())
        EXPECT_EQ(a.mensajes(chat["id"].get<std::string>())->en(0)["id"], chat["id"].get<std::string>() + "1");
}

INSTANTIATE_TEST_SUITE_P(
    Cambios, OrdenDeActividad,
    ::testing::Values(CasoDeOrden{"alFrente", {{"h", 100}, {"g", 101}, {"a", 102}}},
                      CasoDeOrden{"alFondo", {{"a", -5}, {"b", -5}, {"h", -6}}},
                      CasoDeOrden{"empatesConservanElOrden", {{"e", 40}, {"a", 40}, {"h", 40}, {"c", 40}}},
                      CasoDeOrden{"sinMoverse", {{"a", 60}, {"d", 40}, {"h", 0}}},
                      CasoDeOrden{"haciaAtrasEntreIguales", {{"b", 10}, {"c", 30}, {"d", 10}}},
                      CasoDeOrden{"valoresDeOtroTipo", {{"f", "45"}, {"a", nullptr}, {"b", 39.9}, {"c", "nada"}}}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST(AlmacenDeChats, AStreamOfRandomActivityKeepsTheStableSortOrder) {
    std::mt19937 azar(7);
    AlmacenDeChats a;
    JsonList copia;
    for (int i = 0; i < 60; ++i) {
        Json chat = chatDe("c" + std::to_string(i), {{"lastMessageAtMs", static_cast<int>(azar() % 20)}});
        a.agregar(chat);
        copia.push_back(chat);
    }
    a.ordenar();
    copia = ordenadoDeUnaVez(std::move(copia));
    ASSERT_EQ(ids(a.chats()), ids(copia));
    for (int paso = 0; paso < 500; ++paso) {
        const std::string id = "c" + std::to_string(azar() % 60);
        const int t = static_cast<int>(azar() % 25);
        (*a.chat(id))["lastMessageAtMs"] = t;
        a.ponerEnSuLugar(id);
        for (auto& chat : copia)
            if (chat["id"] == id) chat["lastMessageAtMs"] = t;
        copia = ordenadoDeUnaVez(std::move(copia));
        ASSERT_EQ(ids(a.chats()), ids(copia)) << "paso " << paso;
    }
    comprobarIndice(a, {});
}

// A list loaded out of order is sorted whole the first time a chat moves.
TEST(AlmacenDeChats, AnUnsortedListIsSortedWholeOnTheFirstMove) {
    AlmacenDeChats a;
    JsonList servidos = {chatDe("x"), chatDe("old", {{"createdAtMs", 5}}), chatDe("new", {{"lastMessageAtMs", 50}}),
                         chatDe("mid", {{"lastMessageAtMs", 20}})};
    a.reemplazarTodos(servidos);
    EXPECT_EQ(ids(a.chats()), (std::vector<std::string>{"x", "old", "new", "mid"}));
    (*a.chat("mid"))["lastMessageAtMs"] = 30;
    a.ponerEnSuLugar("mid");
    EXPECT_EQ(ids(a.chats()), (std::vector<std::string>{"new", "mid", "old", "x"}));
    comprobarIndice(a, {});
}

TEST(AlmacenDeChats, ALoadKeepsLoadedMessagesAndTakesTheRestFromTheNewMaps) {
    AlmacenDeChats a;
    a.agregar(chatDe("a", {{"messages", Json::array({Json{{"id", "a1"}}})}}));
    a.agregar(chatDe("b", {{"messages", Json::array()}}));
    a.agregar(chatDe("gone", {{"messages", Json::array({Json{{"id", "g1"}}})}}));
    const CronologiaDelChat* deA = a.mensajes("a");
    a.reemplazarTodos({chatDe("a", {{"name", "Ana"}, {"messages", Json::array({Json{{"id", "otro"}}})}}),
                       chatDe("b", {{"messages", Json::array({Json{{"id", "b1"}}})}}), chatDe("c", {{"messages", 5}})});
    EXPECT_EQ(ids(a.chats()), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(a.mensajes("a"), deA);
    EXPECT_EQ(a.mensajes("a")->comoLista(), Json::array({Json{{"id", "a1"}}}));
    EXPECT_EQ((*a.chat("a"))["name"], "Ana");
    EXPECT_EQ(a.mensajes("b")->comoLista(), Json::array({Json{{"id", "b1"}}}));
    EXPECT_TRUE(a.mensajes("c")->empty());
    EXPECT_EQ(a.mensajes("gone"), nullptr);
    for (const auto& chat : a.chats()) EXPECT_FALSE(chat.contains("messages")) << chat["id"];
}

// A list that repeats an id: lookups name the first chat with it, before and after moves and
// removals; removing the id removes every chat with it.
TEST(AlmacenDeChats, ARepeatedIdFindsTheFirstChatWithIt) {
    AlmacenDeChats a;
    a.reemplazarTodos({chatDe("a", {{"lastMessageAtMs", 9}}), chatDe("d", {{"lastMessageAtMs", 8}, {"n", 1}}),
                       chatDe("b", {{"lastMessageAtMs", 7}}), chatDe("d", {{"lastMessageAtMs", 6}, {"n", 2}}),
                       Json{{"name", "sin id"}, {"lastMessageAtMs", 5}}});
    EXPECT_EQ((*a.chat("d"))["n"], 1);
    (*a.chat("b"))["lastMessageAtMs"] = 10;
    a.ponerEnSuLugar("b");
    EXPECT_EQ(ids(a.chats()), (std::vector<std::string>{"b", "a", "d", "d", ""}));
    EXPECT_EQ(a.posicionDe("d"), 2u);
    EXPECT_EQ((*a.chat("d"))["n"], 1);
    EXPECT_TRUE(a.quitar("d"));
    EXPECT_EQ(ids(a.chats()), (std::vector<std::string>{"b", "a", ""}));
    EXPECT_EQ(a.chat("d"), nullptr);
    EXPECT_FALSE(a.quitar("d"));
    comprobarIndice(a, {});
}

// Every publication of the store, and the timelines it announced as new.
struct Publicaciones {
    explicit Publicaciones(AlmacenDeChats& a) {
        QObject::connect(&a, &AlmacenDeChats::chatsCambiados, [this](const QStringList& ids) { chats.push_back(ids); });
        QObject::connect(&a, &AlmacenDeChats::mensajesReemplazados, [this](const QString& id) { reemplazados << id; });
        QObject::connect(&a, &AlmacenDeChats::mensajesCambiados,
                         [this](const QString& id, const QStringList& i, const QStringList& c, const QStringList& q) {
                             mensajes.push_back({id, i.join(','), c.join(','), q.join(',')});
                         });
    }
    // Takes what was published since the last call.
    std::vector<QStringList> tomar() { return std::exchange(chats, {}); }

    std::vector<QStringList> chats;
    QStringList reemplazados;
    std::vector<std::vector<QString>> mensajes;
};

// A chat map changes behind the store's non-const lookups: each such lookup, and each chat
// added, removed or loaded, names the chat in the next publication, once.
TEST(AlmacenDeChats, WhatMayHaveChangedIsNamedOncePerPublication) {
    AlmacenDeChats a;
    Publicaciones p(a);
    for (const char* id : {"a", "b", "c"}) a.agregar(chatDe(id));
    a.publicarCambios();
    EXPECT_EQ(p.tomar(), (std::vector<QStringList>{{"a", "b", "c"}}));
    const AlmacenDeChats& soloLectura = a;
    EXPECT_NE(soloLectura.chat("b"), nullptr);
    EXPECT_EQ(soloLectura.chatEn(0)["id"], "a");
    a.publicarCambios();
    EXPECT_TRUE(p.tomar().empty()) << "reading without changing names no chat";
    (*a.chat("b"))["name"] = "B";
    a.chatEn(2)["name"] = "C";
    (*a.chat("b"))["unreadCount"] = 1;
    a.publicarCambios();
    a.publicarCambios();
    EXPECT_EQ(p.tomar(), (std::vector<QStringList>{{"b", "c"}}));
    // The chat changed last before a publication is named again when it changes after it.
    (*a.chat("c"))["name"] = "C2";
    a.publicarCambios();
    a.chatEn(2)["unreadCount"] = 2;
    a.publicarCambios();
    EXPECT_EQ(p.tomar(), (std::vector<QStringList>{{"c"}, {"c"}}));
    EXPECT_TRUE(a.quitar("a"));
    a.publicarCambios();
    EXPECT_EQ(p.tomar(), (std::vector<QStringList>{{"a"}}));
    a.reemplazarTodos({chatDe("c"), chatDe("d")});
    a.publicarCambios();
    EXPECT_EQ(p.tomar(), (std::vector<QStringList>{{"b", "c", "d"}}));
}

// A write through chatParaTareas names its tasks, in order and once, just before the
// publication that names its chat; a chat also changed another way is named whole.
TEST(AlmacenDeChats, AWriteOfSomeTasksNamesThemBeforeTheChat) {
    AlmacenDeChats a;
    for (const char* id : {"a", "b", "c"}) a.agregar(chatDe(id, {{"milestones", Json::array()}}));
    a.publicarCambios();
    std::vector<QString> orden;
    QObject::connect(&a, &AlmacenDeChats::tareasCambiadas, [&](const QString& chat, const QStringList& ids) {
        orden.push_back(chat + QStringLiteral(":") + ids.join(','));
    });
    QObject::connect(&a, &AlmacenDeChats::chatsCambiados,
                     [&](const QStringList& ids) { orden.push_back(QStringLiteral("chats ") + ids.join(',')); });
    ASSERT_NE(a.chatParaTareas("a", {"t2", "t1"}), nullptr);
    a.chatParaTareas("a", {"t1", "t3"});
    a.chatParaTareas("b", {"t9"});
    (*a.chat("b"))["name"] = "B";
    a.chat("c");
    EXPECT_EQ(a.chatParaTareas("nadie", {"t1"}), nullptr);
    a.publicarCambios();
    EXPECT_EQ(orden, (std::vector<QString>{"a:t2,t1,t3", "chats a,b,c"}));
    orden.clear();
    // The next publication starts afresh.
    a.chatParaTareas("b", {"t4"});
    a.publicarCambios();
    EXPECT_EQ(orden, (std::vector<QString>{"b:t4", "chats b"}));
}

// A mark no batch publishes is published when control returns to the event loop.
TEST(AlmacenDeChats, AnUnpublishedMarkIsPublishedByTheEventLoop) {
    AlmacenDeChats a;
    a.agregar(chatDe("a"));
    a.publicarCambios();
    Publicaciones p(a);
    (*a.chat("a"))["name"] = "A";
    EXPECT_TRUE(p.chats.empty());
    QCoreApplication::sendPostedEvents(&a, QEvent::MetaCall);
    EXPECT_EQ(p.tomar(), (std::vector<QStringList>{{"a"}}));
    QCoreApplication::sendPostedEvents(&a, QEvent::MetaCall);
    EXPECT_TRUE(p.tomar().empty());
}

// A timeline's changes are passed on with the id of its chat, wherever the chat moved; a
// chat whose timeline is new or gone is announced.
TEST(AlmacenDeChats, TimelineChangesCarryTheirChatsId) {
    AlmacenDeChats a;
    Publicaciones p(a);
    a.agregar(chatDe("a", {{"lastMessageAtMs", 20}, {"messages", Json::array({Json{{"id", "a1"}}})}}));
    a.agregar(chatDe("b", {{"lastMessageAtMs", 10}, {"messages", Json::array({Json{{"id", "b1"}}})}}));
    EXPECT_EQ(p.reemplazados, (QStringList{"a", "b"}));
    (*a.chat("b"))["lastMessageAtMs"] = 30;
    a.ponerEnSuLugar("b");
    ASSERT_EQ(a.posicionDe("b"), 0u);
    a.mensajes("b")->agregar(Json{{"id", "b2"}});
    a.mensajes("a")->cambiarEn(0, [](Json& m) { m["text"] = "x"; });
    EXPECT_EQ(p.mensajes, (std::vector<std::vector<QString>>{{"b", "b2", "", ""}, {"a", "", "a1", ""}}));
    // A load keeps a's loaded messages (its timeline stays) and brings new ones for c; b goes.
    p.reemplazados.clear();
    a.reemplazarTodos({chatDe("a", {{"messages", Json::array({Json{{"id", "otro"}}})}}), chatDe("c")});
    EXPECT_EQ(p.reemplazados, (QStringList{"c", "b"}));
    a.mensajes("a")->quitarEn(0);
    EXPECT_EQ(p.mensajes.back(), (std::vector<QString>{"a", "", "", "a1"}));
    EXPECT_TRUE(a.quitar("c"));
    EXPECT_EQ(p.reemplazados.back(), "c");
}

}  // namespace
}  // namespace tolvan

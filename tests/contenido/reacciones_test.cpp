// The reactions pill's rules and the reactions panel: its filter, its rows and lines, and
// how it follows the message live until the last reaction goes, when it closes itself.

#include "features/workspace/presentation/widgets/contenido/panel_de_reacciones.h"
#include "features/workspace/presentation/widgets/contenido/pastilla_de_reacciones.h"
#include "features/workspace/presentation/widgets/contenido/reglas_de_reacciones.h"

#include "core/ui/menus/capa_modal.h"

#include "controller_fixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QRegularExpression>
#include <QSignalSpy>

namespace tolvan::test {
namespace {

// Checks the reactions pill, the texts and keys of the people list, and the open panel as its
// message changes. The builders make reaction groups as JSON; the pill test parses them through
// leer, while the panel fixture puts them in a message of a loaded chat and later sends
// message.updated events for it. In the panel test the order counts: each step starts from the
// filter and rows the step before left behind.
Json grupo(const std::string& emoji, int count, Json users) {
    Json ids = Json::array();
    // The ids come from the same people as users, so the two lists agree. The count is passed
    // apart and may be larger: 5 with two people leaves 3 without a name.
    for (const auto& u : users) ids.push_back(u["userId"]);
    return {{"emoji", emoji}, {"count", count}, {"users", users}, {"userIds", ids}, {"firstAtMs", 1000}};
}

Json persona(const std::string& id, const std::string& name) {
    return {{"userId", id}, {"name", name}, {"avatarUrl", nullptr}, {"atMs", 1000}};
}

ReaccionesDeMensaje leer(const Json& reacciones, std::optional<QString> mia = std::nullopt) {
    return ReaccionesDeMensaje::desde(reacciones, mia, QStringLiteral("yo"));
}

TEST(PastillaDeReacciones, CincoEmojisYElTotalDeTodas) {
    struct Caso {
        const char* nombre;
        Json reacciones;
        std::optional<QString> mia;
        int emojis;
        std::optional<QString> total;
    };
    // Seven groups of one reaction each: more emojis than the pill shows, while the total still
    // counts all 7.
    Json siete = Json::array();
    for (const char* e : {"👍", "❤️", "😂", "😮", "😢", "🙏", "🔥"}) siete.push_back(grupo(e, 1, Json::array()));
    // The total counts reactions, not groups: one group of three shows one emoji and "3". With a
    // single reaction, or none, there is no total at all.
    const Caso casos[] = {
        {"una mía", Json::array({grupo("👍", 1, Json::array({persona("yo", "Yo")}))}), QStringLiteral("👍"), 1,
         std::nullopt},
        {"siete grupos", siete, std::nullopt, 5, QStringLiteral("7")},
        {"un grupo de tres", Json::array({grupo("🔥", 3, Json::array())}), std::nullopt, 1, QStringLiteral("3")},
        {"ninguna", Json::array(), std::nullopt, 0, std::nullopt},
    };
    for (const Caso& k : casos) {
        const auto v = PastillaDeReacciones::vista(leer(k.reacciones, k.mia), QFont());
        EXPECT_EQ(v.emojis.size(), k.emojis) << k.nombre;
        EXPECT_EQ(v.total, k.total) << k.nombre;
        EXPECT_EQ(v.mia, k.mia.has_value()) << k.nombre;
        // Compares two conditions: the width is positive exactly when there is an emoji to show,
        // so a message without reactions takes no room.
        EXPECT_EQ(v.ancho > 0, k.emojis > 0) << k.nombre;
    }
    const auto v = PastillaDeReacciones::vista(leer(siete), QFont());
    EXPECT_EQ(v.emojis.front(), QStringLiteral("👍"));
    // The natural width of five emojis and a total exceeds the limit here, so the cap decides: 60
    // % of 100 is 60.
    EXPECT_DOUBLE_EQ(PastillaDeReacciones::ancho(v, 100), 60) << "at most 60 % of the screen";
}

TEST(ReglasDeReacciones, LineasYNombres) {
    struct Caso {
        QString obtenido, esperado;
    };
    // Three kinds of person: me, someone with an id but no name, and someone with a name but no
    // id. The key uses the id when there is one and falls back to the name, hence
    // "reaccion-persona-Ana". For me "Vos" replaces the stored name.
    PersonaQueReacciono yo{QStringLiteral("👍"), QStringLiteral("yo"), QStringLiteral("Yo"), {}, {}, true};
    PersonaQueReacciono ido{QStringLiteral("😂"), QStringLiteral("u7"), QString(), {}, {}, false};
    PersonaQueReacciono ana{QStringLiteral("🔥"), std::nullopt, QStringLiteral("Ana"), {}, {}, false};
    // The flag picks the wording: true continues a list ("y 3 personas más"), false stands alone
    // ("4 personas reaccionaron"). One person takes the singular, and zero gives an empty text.
    const Caso casos[] = {
        {ReglasDeReacciones::lineaSinNombre(3, true), QStringLiteral("y 3 personas más")},
        {ReglasDeReacciones::lineaSinNombre(1, true), QStringLiteral("y 1 persona más")},
        {ReglasDeReacciones::lineaSinNombre(4, false), QStringLiteral("4 personas reaccionaron")},
        {ReglasDeReacciones::lineaSinNombre(1, false), QStringLiteral("1 persona reaccionó")},
        {ReglasDeReacciones::lineaSinNombre(0, false), QString()},
        {ReglasDeReacciones::nombreMostrado(yo), QStringLiteral("Vos")},
        {ReglasDeReacciones::nombreMostrado(ido), QStringLiteral("Alguien que ya no está en el chat")},
        {ReglasDeReacciones::claveDePersona(yo), QStringLiteral("reaccion-persona-yo")},
        {ReglasDeReacciones::claveDePersona(ido), QStringLiteral("reaccion-persona-u7")},
        {ReglasDeReacciones::claveDePersona(ana), QStringLiteral("reaccion-persona-Ana")},
        {ReglasDeReacciones::etiquetaDePersona(yo), QStringLiteral("Vos, reaccionaste con 👍")},
        {ReglasDeReacciones::etiquetaDePersona(ana), QStringLiteral("Ana, reaccionó con 🔥")},
    };
    for (const Caso& c : casos) EXPECT_EQ(c.obtenido, c.esperado);
    EXPECT_FALSE(ReglasDeReacciones::nombreConocido(ido));
}

// Call abrir first: it creates chat "a" with message "m1" and shows the window. cambiar then
// replaces that same message, so both must keep using the same ids.
class PanelEnVivo : public ControladorTest {
protected:
    void abrir(const Json& reacciones, const char* mia) {
        Json a = {{"id", "a"},
                  {"name", "Grupo"},
                  {"isGroup", true},
                  {"lastMessageAtMs", 300},
                  {"members", Json::array({{{"id", "u1"}, {"name", "Ana"}}, {{"id", "u2"}, {"name", "Beto"}}})}};
        Json m = msg("m1", 1'700'000'000'000, {{"reactions", reacciones}});
        // Without a reaction of mine the key is left out here, whereas cambiar sends it as an
        // explicit null.
        if (mia) m["myReaction"] = mia;
        a["messages"] = Json::array({m});
        conChats({a});
        // The window has to be shown: widgets inside a hidden window report isVisible() as false,
        // and the last check of the test would then pass without the panel having closed.
        ventana.resize(1200, 800);
        ventana.show();
    }
    void cambiar(const Json& reacciones, const char* mia) {
        Json m = msg("m1", 1'700'000'000'000, {{"reactions", reacciones}});
        // An explicit null says that my reaction is gone. The condition also avoids building a
        // JSON string from a null pointer.
        m["myReaction"] = mia ? Json(mia) : Json();
        frame({{"type", "message.updated"}, {"chatId", "a"}, {"payload", m}});
        // Widgets released with deleteLater stay findable until their deferred delete is
        // delivered, and there is no running event loop here to do it. Without this call, searches
        // could still find rows of the previous state.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QWidget ventana;
};

// Opens with 5 👍, two of them named, plus my 🔥: 6 reactions, three rows (me, Ana, Beto) and 5 − 2
// = 3 people without a name.
TEST_F(PanelEnVivo, SigueLasReaccionesYSeCierraCuandoNoQuedaNinguna) {
    // Mine as the server sends it to me: my emoji, without my id in the group.
    const Json dos = Json::array({grupo("👍", 5, Json::array({persona("u1", "Ana"), persona("u2", "Beto")})),
                                  {{"emoji", "🔥"}, {"count", 1}, {"firstAtMs", 2000}}});
    abrir(dos, "🔥");
    auto* enVivo = new ReaccionesEnVivo(*c, buscarReacciones(*c, QStringLiteral("a"), QStringLiteral("m1")));
    const PanelAbierto abierto = mostrarPanelDeReacciones(&ventana, QRectF(100, 100, 8, 8), enVivo, true);
    ASSERT_NE(abierto.capa, nullptr);
    // Closing may destroy the layer. QPointer turns null in that case, so it can still be asked at
    // the end.
    QPointer<CapaModal> capa = abierto.capa;
    PanelDeReacciones* panel = abierto.panel;
    // A missing label gives an empty text, so the comparison fails instead of the test crashing.
    auto texto = [&](const char* clave) {
        auto* l = panel->findChild<QLabel*>(QString::fromUtf8(clave));
        return l ? l->text() : QString();
    };
    EXPECT_EQ(texto("reacciones-titulo"), QStringLiteral("6 reacciones"));
    EXPECT_EQ(panel->findChild<QAbstractButton*>(QStringLiteral("sumar-reaccion"))->accessibleName(),
              QStringLiteral("Cambiar mi reacción"));
    // Mine first, and only mine can be tapped.
    const auto filas = panel->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^reaccion-persona-")));
    ASSERT_EQ(filas.size(), 3);
    EXPECT_EQ(filas.front()->objectName(), QStringLiteral("reaccion-persona-yo"));
    // The widget type tells the rows apart: mine is a button, while Ana's is found as a QWidget
    // but not as a button.
    EXPECT_NE(panel->findChild<QAbstractButton*>(QStringLiteral("reaccion-persona-yo")), nullptr);
    EXPECT_NE(panel->findChild<QWidget*>(QStringLiteral("reaccion-persona-u1")), nullptr);
    EXPECT_EQ(panel->findChild<QAbstractButton*>(QStringLiteral("reaccion-persona-u1")), nullptr)
        << "only my row can be tapped";
    EXPECT_EQ(texto("reacciones-sin-nombre"), QStringLiteral("y 3 personas más"));

    // Filter on 🔥; the group then goes: all people again, "Todas" selected.
    panel->findChild<QAbstractButton*>(QStringLiteral("filtro-reaccion-🔥"))->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(panel->findChild<QAbstractButton*>(QStringLiteral("reaccion-persona-yo")) != nullptr);
    EXPECT_EQ(panel->findChild<QWidget*>(QStringLiteral("reaccion-persona-u1")), nullptr);
    // Tapping my row is observed as a signal carrying the emoji; the new state of the message
    // comes afterwards through cambiar.
    QSignalSpy quitar(panel, &PanelDeReacciones::quitar);
    panel->findChild<QAbstractButton*>(QStringLiteral("reaccion-persona-yo"))->click();
    ASSERT_EQ(quitar.count(), 1);
    EXPECT_EQ(quitar.at(0).at(0).toString(), QStringLiteral("🔥"));
    cambiar(Json::array({grupo("👍", 5, Json::array({persona("u1", "Ana"), persona("u2", "Beto")}))}), nullptr);
    EXPECT_EQ(texto("reacciones-titulo"), QStringLiteral("5 reacciones"));
    auto* todas =
        static_cast<ChipDeReaccion*>(panel->findChild<QAbstractButton*>(QStringLiteral("filtro-reaccion-todas")));
    // The selected chip and the stored filter differ on purpose here: with no 🔥 group left the
    // panel shows everyone, Ana and Beto, although filtro() still returns 🔥.
    EXPECT_TRUE(todas->seleccionado());
    EXPECT_EQ(panel->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^reaccion-persona-"))).size(), 2);
    EXPECT_EQ(panel->filtro(), QStringLiteral("🔥")) << "the choice is kept for when the emoji comes back";

    // The last reaction goes: the panel closes itself, once.
    cambiar(Json::array(), nullptr);
    // Last use of the panel pointer, which is not guarded: the events run below may delete the
    // panel.
    EXPECT_TRUE(panel->cerrando());
    // Runs what the closing left queued first, then the deferred deletes, which processEvents does
    // not deliver outside an event loop. A layer that is destroyed or merely hidden both count as
    // closed.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(capa.isNull() || !capa->isVisible());
}

}  // namespace
}  // namespace tolvan::test

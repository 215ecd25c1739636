// The chat list over a demo workspace of 50 chats: the rows' order and search as the list
// shows them, their unread texts and badges, the chat menu's entries and actions (a fourth
// pin is refused with the controller's text), and the settings panel's wallpaper subtitle.

#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/modelo_de_lista_de_chats.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/lista/acciones_de_chat.h"
#include "features/workspace/presentation/widgets/lista/menu_de_chat.h"
#include "features/workspace/presentation/widgets/lista/textos_de_la_lista.h"
#include "support/run_task.h"

#include <QAction>
#include <QCoreApplication>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <memory>
#include <string>

namespace tolvan::test {
namespace {

constexpr int kChats = 50;

// 50 chats, newest activity first: c0 … c49. c40 and c45 are pinned (c45 last), c10 and
// c11 archived (c11 with unread messages), c3 has 1000 unread, c4 is marked unread.
JsonList cincuentaChats() {
    JsonList chats;
    // Every fifth chat is a group, so c10 and c15 are "Grupo" and c11 is "Persona 11". Each chat
    // is one minute older than the one before, which makes the numeric order also the order by
    // activity.
    for (int i = 0; i < kChats; ++i) {
        const std::string id = "c" + std::to_string(i);
        Json c = {{"id", id},
                  {"name", (i % 5 == 0 ? "Grupo " : "Persona ") + std::to_string(i)},
                  {"isGroup", i % 5 == 0},
                  {"unreadCount", 0},
                  {"lastMessage", "hola " + id},
                  {"lastMessageAtMs", 1'700'000'000'000LL - i * 60'000LL}};
        chats.push_back(std::move(c));
    }
    // The pin times run against the activity order: c45 is older than c40 by last message but was
    // pinned later, so the two orders can be told apart.
    chats[40]["pinnedAt"] = 100;
    chats[45]["pinnedAt"] = 200;
    chats[10]["archivedAt"] = 5;
    chats[11]["archivedAt"] = 6;
    chats[11]["unreadCount"] = 2;
    // A word no other chat has, and only in the preview, so finding c11 by it proves that previews
    // are searched.
    chats[11]["lastMessage"] = "presupuesto del galpón";
    chats[3]["unreadCount"] = 1000;
    chats[4]["markedUnread"] = true;
    return chats;
}

// Fixture that reads the chats through the list model, as the sidebar would, and changes them
// through the controller. The model refers to the controller, so it is declared after it and
// destroyed first.
class ListaDeCincuenta : public ::testing::Test {
protected:
    void SetUp() override {
        WorkspaceController::Opciones o;
        o.chatsDeMuestra = cincuentaChats();
        o.contactosDeMuestra = JsonList{};
        c = std::make_unique<WorkspaceController>(std::move(o));
        modelo = std::make_unique<ModeloDeListaDeChats>(*c);
    }
    // The model catches up with the controller through the event loop, so the events are run
    // before reading. Use this after each change instead of asking the model directly.
    QStringList filas() {
        QCoreApplication::processEvents();
        return modelo->ids();
    }
    // The call to filas() is there only to bring the model up to date. The chat has to be in the
    // list at that moment: an archived one needs a search that matches it first.
    std::shared_ptr<const Chat> fila(const QString& id) {
        filas();
        return modelo->chatEn(modelo->filaDe(id));
    }

    std::unique_ptr<WorkspaceController> c;
    std::unique_ptr<ModeloDeListaDeChats> modelo;
};

TEST_F(ListaDeCincuenta, FijadosPrimeroSinArchivadosYBusquedaConArchivados) {
    const QStringList ids = filas();
    ASSERT_EQ(ids.size(), kChats - 2);
    // Pins first, newest pin first, though both are the oldest chats.
    EXPECT_EQ(ids.mid(0, 4), (QStringList{"c45", "c40", "c0", "c1"}));
    EXPECT_FALSE(ids.contains("c10"));
    EXPECT_EQ(c->cantidadDeArchivados(), 2);

    // A search includes the archived chats, by name or by preview.
    c->setChatSearchQuery(QStringLiteral("galpón"));
    EXPECT_EQ(filas(), QStringList{"c11"});
    c->setChatSearchQuery(QStringLiteral("persona 1"));
    // The search ignores case. c10 and c15 are missing because they are groups, named "Grupo 10"
    // and "Grupo 15", and the archived c11 takes its place by activity.
    EXPECT_EQ(filas(), (QStringList{"c1", "c11", "c12", "c13", "c14", "c16", "c17", "c18", "c19"}));
    // The filter still applies while searching.
    c->setChatFilter(QStringLiteral("no_leidos"));
    EXPECT_EQ(filas(), QStringList{"c11"});
    c->setChatSearchQuery(QString());
    // With the search gone the archived chats are hidden again, so c11 drops out despite its 2
    // unread messages. c4 stays with a count of 0 because the mark alone makes it unread.
    EXPECT_EQ(filas(), (QStringList{"c3", "c4"}));
}

TEST_F(ListaDeCincuenta, LosTextosDeLasFilas) {
    filas();
    struct Caso {
        const char* id;
        IndicadorDeNoLeidos indicador;
        const char* pastilla;
    };
    // A count wins a pill with the number, cut at "999+" for 1000; the mark with a count of 0
    // gives only a dot.
    const Caso casos[] = {{"c3", IndicadorDeNoLeidos::cantidad, "999+"},
                          {"c4", IndicadorDeNoLeidos::punto, nullptr},
                          {"c5", IndicadorDeNoLeidos::nada, nullptr}};
    for (const auto& k : casos) {
        const auto chat = fila(QString::fromLatin1(k.id));
        ASSERT_TRUE(chat) << k.id;
        EXPECT_EQ(indicadorDeNoLeidos(chat->unreadCount, chat->markedUnread), k.indicador) << k.id;
        if (k.pastilla) {
            EXPECT_EQ(textoDeNoLeidos(chat->unreadCount), QString::fromLatin1(k.pastilla));
        }
    }
    const auto grupo = fila(QStringLiteral("c45"));
    ASSERT_TRUE(grupo);
    EXPECT_TRUE(grupo->pinnedAt.has_value());
    EXPECT_TRUE(grupo->isGroup);
}

QStringList valores(const std::vector<EntradaDelMenuDeChat>& entradas) {
    QStringList r;
    for (const auto& e : entradas) r << e.etiqueta;
    return r;
}

TEST_F(ListaDeCincuenta, LasEntradasDelMenu) {
    filas();
    // The number picks the last entry: c0 is a group, which is left, while c1 further down is a
    // person's chat, which is deleted.
    EXPECT_EQ(valores(entradasDelMenuDeChat(*fila("c0"))),
              (QStringList{"Archivar chat", "Marcar como no leído", "Fijar chat", "Silenciar notificaciones",
                           "Salir del grupo de trabajo"}));
    EXPECT_EQ(valores(entradasDelMenuDeChat(*fila("c45"))),
              (QStringList{"Archivar chat", "Marcar como no leído", "Desfijar chat", "Silenciar notificaciones",
                           "Salir del grupo de trabajo"}));
    EXPECT_EQ(valores(entradasDelMenuDeChat(*fila("c1"))).back(), QStringLiteral("Eliminar chat"));
    EXPECT_EQ(valores(entradasDelMenuDeChat(*fila("c4")))[1], QStringLiteral("Marcar como leído"));
    // An archived chat has no pin entry.
    c->setChatSearchQuery(QStringLiteral("galpón"));
    const auto archivado = entradasDelMenuDeChat(*fila("c11"));
    // "Marcar como leído" comes here from the 2 unread messages, whereas for c4 it came from the
    // mark.
    EXPECT_EQ(valores(archivado),
              (QStringList{"Desarchivar chat", "Marcar como leído", "Silenciar notificaciones", "Eliminar chat"}));
    EXPECT_TRUE(archivado.back().peligro);
    EXPECT_EQ(archivado.back().clave, QStringLiteral("chat-menu-eliminar"));
    Chat sinNombre;
    EXPECT_EQ(preguntaDeEliminar(sinNombre).titulo, QStringLiteral("¿Eliminar el chat con este chat?"));
    sinNombre.isGroup = true;
    sinNombre.name = QStringLiteral("Obra");
    EXPECT_EQ(preguntaDeEliminar(sinNombre).titulo, QStringLiteral("¿Salir de «Obra»?"));
}

// How many pixels of the entry's label (past its icon) are near the colour.
int pixelesDeColor(const QImage& imagen, const QRect& entrada, const QColor& color) {
    int n = 0;
    for (int y = entrada.top(); y <= entrada.bottom(); ++y)
        for (int x = entrada.left() + 50; x <= entrada.right(); ++x) {
            // The three channel differences are added up and must stay under 60, which lets in the
            // softened edges of the letters: 20 + 20 + 19 = 59 counts, 20 + 20 + 20 doesn't.
            const QColor p = imagen.pixelColor(x, y);
            if (std::abs(p.red() - color.red()) + std::abs(p.green() - color.green()) +
                    std::abs(p.blue() - color.blue()) <
                60)
                ++n;
        }
    return n;
}

TEST_F(ListaDeCincuenta, SoloLaEntradaDeEliminarVaEnElColorDePeligro) {
    filas();
    QWidget contexto;
    contexto.resize(400, 400);
    const QPointer<QMenu> menu = mostrarMenuDeChat(&contexto, *c, QPoint(10, 10), fila("c1"));
    ASSERT_TRUE(menu);
    const QImage imagen = menu->grab().toImage();
    const TolvanColors colores = TolvanColorsX::colors(menu);
    // The entry isn't expected in the raw danger colour but in the one legible() gives for it over
    // the menu's surface, so the test follows the theme.
    const QColor peligro = colores.legible(colores.peligro, colores.superficieAlta, 3);
    QAction* eliminar = menu->findChild<QAction*>(QStringLiteral("chat-menu-eliminar"));
    QAction* archivar = menu->findChild<QAction*>(QStringLiteral("chat-menu-archivar"));
    ASSERT_TRUE(eliminar && archivar);
    EXPECT_GT(pixelesDeColor(imagen, menu->actionGeometry(eliminar), peligro), 10);
    EXPECT_EQ(pixelesDeColor(imagen, menu->actionGeometry(archivar), peligro), 0);
    menu->close();
}

TEST_F(ListaDeCincuenta, UnCuartoFijadoSeRechazaConElTextoDelControlador) {
    filas();
    // Two chats are pinned from the start, so c7 is the third and still fits. No value back means
    // success; a refusal returns the notice to show.
    EXPECT_EQ(runTask(actuarSobreChat(*c, "pin", *fila("c7"))), std::nullopt);
    EXPECT_EQ(filas().mid(0, 3), (QStringList{"c7", "c45", "c40"}));
    const auto aviso = runTask(actuarSobreChat(*c, "pin", *fila("c8")));
    ASSERT_TRUE(aviso);
    EXPECT_EQ(aviso->titulo, QStringLiteral("No se pudo fijar"));
    EXPECT_EQ(aviso->descripcion, QStringLiteral("Podés fijar hasta 3 chats. Desfijá uno para fijar este."));
    EXPECT_FALSE(fila("c8")->pinnedAt.has_value());
}

TEST_F(ListaDeCincuenta, ArchivarQuitaElFijadoYMarcarLeidoBorraAmbasMarcas) {
    filas();
    EXPECT_EQ(runTask(actuarSobreChat(*c, "archive", *fila("c45"))), std::nullopt);
    EXPECT_FALSE(filas().contains("c45"));
    EXPECT_EQ(c->cantidadDeArchivados(), 3);
    // Once archived, c45 is in the list only during a search, so one is set to be able to read its
    // pin.
    c->setChatSearchQuery(QStringLiteral("Grupo 45"));
    EXPECT_FALSE(fila("c45")->pinnedAt.has_value());
    c->setChatSearchQuery(QString());
    // The same action works both ways: on a chat already marked unread it clears the mark.
    EXPECT_EQ(runTask(actuarSobreChat(*c, "unread", *fila("c4"))), std::nullopt);
    filas();
    EXPECT_EQ(indicadorDeNoLeidos(fila("c4")->unreadCount, fila("c4")->markedUnread), IndicadorDeNoLeidos::nada);
    EXPECT_EQ(runTask(actuarSobreChat(*c, "mute", *fila("c5"))), std::nullopt);
    filas();
    EXPECT_TRUE(fila("c5")->isMuted.value_or(false));
}

TEST_F(ListaDeCincuenta, ElSubtituloDelFondoSigueAlControlador) {
    EXPECT_EQ(subtituloDeFondo(c->chatWallpaperType()), QStringLiteral("Fondo predeterminado"));
    runTask(c->setChatWallpaper(QStringLiteral("c0"), true, Json{{"type", "color"}, {"value", "verde"}}));
    // A colour is named by its value, while an image gives a fixed word and its path isn't shown.
    EXPECT_EQ(subtituloDeFondo(c->chatWallpaperType()), QStringLiteral("Personalizado (verde)"));
    runTask(c->setChatWallpaper(QStringLiteral("c0"), true, Json{{"type", "image"}, {"value", "/uploads/f.png"}}));
    EXPECT_EQ(subtituloDeFondo(c->chatWallpaperType()), QStringLiteral("Personalizado (personalizado)"));
}

}  // namespace
}  // namespace tolvan::test

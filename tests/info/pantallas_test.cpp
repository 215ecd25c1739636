// The new-chat and share-target pages: the search rules in tables, the new-chat page over the
// workspace without a server, and the share page over a controller that loads from
// tolvan-devserver (loading, a failed load and its retry, choosing, the result).

#include "features/workspace/presentation/widgets/info/new_chat_screen.h"
#include "features/workspace/presentation/widgets/info/add_member_dialog.h"
#include "features/workspace/presentation/widgets/info/find_people_screen.h"
#include "features/workspace/presentation/widgets/info/share_target_screen.h"
#include "features/workspace/presentation/widgets/info/contact_info_sidebar.h"
#include "features/workspace/presentation/widgets/info/group_info_dialog.h"

#include "controllers/con_servidor.h"
#include "core/clock.h"
#include "core/ui/iconos/icono.h"
#include "core/ui/navigation/navigator.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/navigation/ruta.h"
#include "features/workspace/presentation/widgets/info/piezas_de_info.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

// The table fixes the matching rule: blanks around the query are dropped, a blank query matches
// everything, and blanks inside it count. "  ven " becomes "ven" and is found in "Ventas", while
// "vent as" keeps its inner blank and fails.
TEST(ReglasDePantallas, LaBusquedaEsUnaParteDelNombreSinMayusculasNiBlancosAlrededor) {
    struct Caso {
        const char *nombre, *busqueda;
        bool coincide;
    } casos[] = {
        {"Ventas", "ntas", true},     {"Ventas", "NTAS", true}, {"Ventas", "  ven ", true},
        {"Ventas", "", true},         {"Ventas", "   ", true},  {"Ventas", "vent as", false},
        {"Ventas", "compras", false}, {"", "a", false},         {"Ñandú", "ñan", true},
    };
    // Both strings are decoded from UTF-8 first, so "Ñandú" and "ñan" are compared as letters and
    // not as bytes, which the last row depends on.
    for (const auto& c : casos)
        EXPECT_EQ(nombreCoincide(QString::fromUtf8(c.nombre), QString::fromUtf8(c.busqueda)), c.coincide)
            << c.nombre << " / " << c.busqueda;
}

// Rows on screen win over any notice, even while loading. Without chats, an unfinished load wins
// over an old error, so a retry shows the loading text instead of the previous failure.
TEST(ReglasDePantallas, ElAvisoDeLaPaginaDeCompartir) {
    struct Caso {
        const char* caso;
        // The first number is the chats before the search and the second the rows left after it. 3
        // and 0 means the search hid them all; 0 and 0 means there was nothing to search, and then
        // the two flags decide.
        size_t chats, filas;
        bool listos, error;
        AvisoDeCompartir esperado;
    } casos[] = {
        {"con filas", 3, 2, true, false, AvisoDeCompartir::ninguno},
        {"nada coincide", 3, 0, true, false, AvisoDeCompartir::sinCoincidencias},
        {"chats de la caché mientras carga", 3, 3, false, false, AvisoDeCompartir::ninguno},
        {"sin chats, cargando", 0, 0, false, false, AvisoDeCompartir::cargando},
        {"sin chats, cargando tras un error", 0, 0, false, true, AvisoDeCompartir::cargando},
        {"sin chats, listo", 0, 0, true, false, AvisoDeCompartir::sinChats},
        {"sin chats, falló", 0, 0, true, true, AvisoDeCompartir::falloDeCarga},
    };
    for (const auto& c : casos) EXPECT_EQ(avisoDeCompartir(c.chats, c.filas, c.listos, c.error), c.esperado) << c.caso;
    EXPECT_EQ(textoDeAviso(AvisoDeCompartir::cargando), QStringLiteral("Cargando tus chats…"));
    EXPECT_EQ(textoDeAviso(AvisoDeCompartir::sinCoincidencias),
              QStringLiteral("Ningún chat coincide con la búsqueda."));
}

// ---- New chat, over the workspace without a server ----

class NuevoChatTest : public ::testing::Test {
protected:
    // Both lists are given, even when empty, so the controller works from them and needs no
    // server. Call it once per test: the screen refers to the controller in c, and a second call
    // would replace that controller under the first screen.
    void abrir(JsonList contactos) {
        WorkspaceController::Opciones o;
        o.chatsDeMuestra = JsonList{};
        o.contactosDeMuestra = std::move(contactos);
        c = std::make_unique<WorkspaceController>(std::move(o));
        pantalla = new NewChatScreen(*c);
    }
    // The screen goes before its controller is disposed, because it holds a reference to it. The
    // check on c covers a test that ends before calling abrir.
    void TearDown() override {
        delete pantalla;
        if (c) c->dispose();
    }
    // Reads the rows in the order findChildren gives them. Action tiles are another type and are
    // not counted, so an empty list means no contact is shown even though the tiles remain.
    QStringList nombres() const {
        QStringList r;
        for (auto* f : pantalla->findChildren<FilaDePersona*>()) r << f->datos().nombre;
        return r;
    }
    // True only when the label exists and carries the exact text; a missing label gives false and
    // not a null access.
    bool sinContactos() const {
        auto* l = pantalla->findChild<QLabel*>(QStringLiteral("nuevo-chat-sin-contactos"));
        return l && l->text() == QStringLiteral("No se encontraron contactos");
    }

    std::unique_ptr<WorkspaceController> c;
    // Created without a parent, so TearDown has to delete it.
    NewChatScreen* pantalla = nullptr;
};

TEST_F(NuevoChatTest, SinContactosMuestraLasCuatroAccionesYElAviso) {
    abrir({});
    for (const char* clave : {"nuevo-chat-grupo", "nuevo-chat-contacto", "nuevo-chat-link", "nuevo-chat-agentes"})
        EXPECT_TRUE(pantalla->findChild<FilaDeAccion*>(QString::fromLatin1(clave))) << clave;
    EXPECT_TRUE(sinContactos());
    EXPECT_TRUE(nombres().isEmpty());
}

TEST_F(NuevoChatTest, LaBusquedaFiltraLosContactosYLasAccionesQuedan) {
    abrir({Json{{"id", "u1"}, {"name", "Ventas Norte"}, {"info", "Disponible"}}, Json{{"id", "u2"}, {"name", "Ana"}},
           Json{{"id", "u3"}, {"name", "Compras"}}});
    EXPECT_EQ(nombres(), (QStringList{"Ventas Norte", "Ana", "Compras"}));  // the controller's order
    // The query needs both the trimming and the case folding to match. The names are read straight
    // after setText, so the rows must be replaced within that call, not on a later turn of the
    // event loop.
    pantalla->campo()->setText(QStringLiteral(" NTAS "));
    EXPECT_EQ(nombres(), QStringList{"Ventas Norte"});
    pantalla->campo()->setText(QStringLiteral("zz"));
    EXPECT_TRUE(nombres().isEmpty());
    EXPECT_TRUE(sinContactos());
    EXPECT_TRUE(pantalla->findChild<FilaDeAccion*>(QStringLiteral("nuevo-chat-agentes")));

    // A tap hands the contact to the host; an action tile its own signal.
    pantalla->campo()->clear();
    // The spies are attached before the first click, so the counts below cover only the clicks
    // made here.
    QSignalSpy elegido(pantalla, &NewChatScreen::alElegirContacto);
    QSignalSpy grupo(pantalla, &NewChatScreen::alNuevoGrupo);
    QSignalSpy agentes(pantalla, &NewChatScreen::alCharlarConAgente);
    for (auto* f : pantalla->findChildren<FilaDePersona*>())
        if (f->datos().nombre == QStringLiteral("Ana")) f->click();
    // An ASSERT, because the next line indexes the first emission and would read past the end if
    // there were none.
    ASSERT_EQ(elegido.size(), 1);
    EXPECT_EQ(elegido[0][0].value<ContactoDeLaLista>().id, QStringLiteral("u2"));
    pantalla->findChild<FilaDeAccion*>(QStringLiteral("nuevo-chat-grupo"))->click();
    EXPECT_EQ(grupo.size(), 1);
    // Guards against tiles wired to the wrong signal: the click on the group tile must not fire
    // this one.
    EXPECT_EQ(agentes.size(), 0);
}

// ---- The search fields ----

// Every search screen's field is the program's one: the icon set's search icon at its start,
// 44 high with rounded ends (its corner pixel is not the outline's colour that the middle of
// its left edge has).
TEST(VistasDeInfo, LosBuscadoresSonElCampoDelPrograma) {
    // Set before any view is built, since the pixel comparison below reads colours that come from
    // the theme.
    AppTheme::light().aplicar(*qApp);
    struct Caso {
        const char* vista;
        std::function<QWidget*(WorkspaceController&)> crear;
    } casos[] = {
        {"nuevo chat", [](WorkspaceController& c) { return new NewChatScreen(c); }},
        {"buscar personas", [](WorkspaceController& c) { return new FindPeopleScreen(c); }},
        {"agregar miembro", [](WorkspaceController& c) { return new AddMemberDialog(c, Clock::system()); }},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.vista);
        WorkspaceController::Opciones o;
        o.chatsDeMuestra = JsonList{};
        o.contactosDeMuestra = JsonList{};
        auto c = std::make_unique<WorkspaceController>(std::move(o));
        // The view has no parent, so this pointer owns it; it is reset before the controller is
        // disposed.
        std::unique_ptr<QWidget> vista(caso.crear(*c));
        vista->resize(420, 600);
        vista->show();
        // Until the window is exposed, the field's size and picture may not be the laid-out ones
        // that the checks below measure.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(vista.get()));
        QLineEdit* campo = nullptr;
        QAction* lupa = nullptr;
        // A view may hold several line edits, so the field is recognised by its child action named
        // "lupa". If none has it, campo stays null and the ASSERT stops before either pointer is
        // used.
        for (QLineEdit* e : vista->findChildren<QLineEdit*>())
            if ((lupa = e->findChild<QAction*>(QStringLiteral("lupa")))) {
                campo = e;
                break;
            }
        ASSERT_NE(campo, nullptr);
        const NombreDeIcono buscar("search");
        EXPECT_EQ(nombreDeIcono(lupa->icon()), std::optional(buscar));
        // The outline is sampled without focus, so a focus style cannot change the colours; the
        // event turn lets the field settle in that state.
        campo->clearFocus();
        QCoreApplication::processEvents();
        EXPECT_GE(campo->height(), 44);
        // Coordinates are taken from the image and not from the widget, whose sizes differ on a
        // scaled display: a field 44 high gives row 22 at scale 1, but row 44 of 88 at scale 2.
        const QImage imagen = campo->grab().toImage();
        const QColor borde = imagen.pixelColor(0, imagen.height() / 2);
        EXPECT_NE(imagen.pixelColor(0, 0).rgb(), borde.rgb()) << "a square corner in " << borde.name().toStdString();
        vista.reset();
        c->dispose();
    }
}

// ---- Views whose controller goes first ----

TEST(VistasDeInfo, UnaReconstruccionPendienteNoLeeUnControladorQueYaNoEsta) {
    struct Caso {
        const char* vista;
        std::function<QWidget*(WorkspaceController&)> crear;
        const char* reconstruida;  // a label that every rebuild replaces
    } casos[] = {
        {"contacto", [](WorkspaceController& c) { return new ContactInfoSidebar(c); }, "contacto-nombre"},
        {"grupo", [](WorkspaceController& c) { return new GroupInfoDialog(c, true, true); }, "grupo-nombre"},
        {"nuevo chat", [](WorkspaceController& c) { return new NewChatScreen(c); }, "nuevo-chat-sin-contactos"},
        {"compartir", [](WorkspaceController& c) { return new ShareTargetScreen(c, {}); }, "compartir-aviso-texto"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.vista);
        WorkspaceController::Opciones o;
        o.chatsDeMuestra = JsonList{};
        o.contactosDeMuestra = JsonList{};
        auto c = std::make_unique<WorkspaceController>(std::move(o));
        std::unique_ptr<QWidget> vista(caso.crear(*c));
        // QPointer becomes null when the label is destroyed, which is how the end of the loop can
        // tell whether a rebuild replaced it.
        QPointer<QLabel> antes = vista->findChild<QLabel*>(QString::fromLatin1(caso.reconstruida));
        ASSERT_TRUE(antes);
        c->notifyListeners();  // a rebuild waits for the next turn
        // The controller goes while the view is alive and its rebuild is still queued, the reverse
        // of the order used elsewhere. The event turn after it gives that queued rebuild its
        // chance to run.
        c->dispose();
        c.reset();
        QCoreApplication::processEvents();
        // The rebuild did not run over the gone controller: the label is the one from before.
        EXPECT_FALSE(antes.isNull());
    }
}

// ---- Share target, against the server ----

class CompartirTest : public ConServidorDePrueba {
protected:
    // The controller is created but not loaded, so each test starts in the loading state and
    // decides when the chats come. A blank page lies under the share page, so closing the latter
    // leaves the navigator with a page.
    void SetUp() override {
        ConServidorDePrueba::SetUp();
        c = std::make_unique<WorkspaceController>(opciones());
        ventana.resize(480, 720);
        navegador = new Navigator(&ventana);
        navegador->resize(ventana.size());
        navegador->push(std::make_unique<Ruta>([](QWidget* padre) { return new QWidget(padre); }));
        Ruta* ruta = navegador->push(std::make_unique<Ruta>([this](QWidget* padre) {
            // The builder records the screen, which belongs to its parent. Once the route has
            // closed, the tests read only cerrada and resultado, not this pointer.
            pantalla = new ShareTargetScreen(*c, {SharedItem{QStringLiteral("hola"), TipoCompartido::texto}}, padre);
            return pantalla;
        }));
        // The flag is kept apart from the value because closing without a choice gives an invalid
        // QVariant, which looks the same as no close at all.
        QObject::connect(ruta, &Ruta::cerrada, &ventana, [this](const QVariant& r) {
            cerrada = true;
            resultado = r;
        });
        ventana.show();
    }
    // The views go before the controller they show (its teardown still runs the event loop).
    void TearDown() override {
        // Only direct children are listed: deleting one also deletes its descendants, and a
        // recursive list would then hold pointers to widgets already gone.
        for (auto* w : ventana.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) delete w;
        ConServidorDePrueba::TearDown();
    }
    // An empty string stands for no notice, so tests can wait for it to vanish without testing for
    // null.
    QString aviso() const {
        auto* l = pantalla ? pantalla->findChild<QLabel*>(QStringLiteral("compartir-aviso-texto")) : nullptr;
        return l ? l->text() : QString();
    }
    // Null when the chat has no row, either because the list is not built yet or because the
    // search hides it.
    FilaDePersona* fila(const QString& chatId) const {
        return pantalla->findChild<FilaDePersona*>(QStringLiteral("compartir-chat-") + chatId);
    }
    // Tests for existence and not visibility, so clearing the choice has to remove the bar, not
    // just hide it.
    bool barra() const { return pantalla->findChild<QWidget*>(QStringLiteral("compartir-barra")) != nullptr; }
    // Needs at least one chat, since front() on an empty list is undefined; callers load first or
    // check for chats beforehand.
    QString primerChat() const { return QString::fromStdString(c->chats().front()["id"].get<std::string>()); }

    QWidget ventana;
    Navigator* navegador = nullptr;
    ShareTargetScreen* pantalla = nullptr;
    bool cerrada = false;
    QVariant resultado;
};

TEST_F(CompartirTest, MientrasCarganLosChatsLoDiceYSinBuscador) {
    EXPECT_EQ(aviso(), QStringLiteral("Cargando tus chats…"));
    EXPECT_FALSE(pantalla->campo()->isVisible());
    EXPECT_EQ(pantalla->findChild<QLabel*>(QStringLiteral("compartir-resumen"))->text(), QStringLiteral("Texto"));
    cargar(*c);
    // The notice is tested first, so primerChat() is reached only when the loading text is gone
    // and there are chats to take the first from.
    ASSERT_TRUE(waitUntil([&] { return aviso().isEmpty() && fila(primerChat()); }));
    EXPECT_TRUE(pantalla->campo()->isVisible());
    EXPECT_EQ(pantalla->findChildren<FilaDePersona*>().size(), static_cast<qsizetype>(c->chats().size()));
}

TEST_F(CompartirTest, UnaCargaFallidaOfreceReintentar) {
    // Only one GET is made to fail, so the retry further down reaches a working server.
    server.failNext(QStringLiteral("/api/chats"), 500, 1, nullptr, QStringLiteral("GET"));
    runTask(c->loadFromBackend());
    ASSERT_TRUE(waitUntil([&] {
        return aviso() == QStringLiteral("No pudimos cargar tus chats. Revisá tu conexión.");
    })) << aviso().toStdString();
    auto* reintentar = pantalla->findChild<QPushButton*>(QStringLiteral("compartir-reintentar"));
    ASSERT_TRUE(reintentar);
    reintentar->click();
    // The check for an empty list must stay first: it keeps primerChat() from running before the
    // retry has brought any chats.
    ASSERT_TRUE(waitUntil([&] { return !c->chats().empty() && fila(primerChat()); }, 5000));
    EXPECT_TRUE(aviso().isEmpty());
}

TEST_F(CompartirTest, ElegirDeseleccionarBuscarYAbrir) {
    cargar(*c);
    const QString id = primerChat();
    // The row is looked up by id at each use instead of being kept in a variable, since a rebuild
    // may replace the widget.
    ASSERT_TRUE(waitUntil([&] { return fila(id) != nullptr; }));
    fila(id)->click();
    ASSERT_TRUE(waitUntil([&] { return barra(); }));
    EXPECT_TRUE(fila(id)->isChecked());
    // Tapping the chosen row again clears the choice and the bar.
    fila(id)->click();
    ASSERT_TRUE(waitUntil([&] { return !barra(); }));
    EXPECT_FALSE(fila(id)->isChecked());

    fila(id)->click();
    ASSERT_TRUE(waitUntil([&] { return barra(); }));
    // A search with no match keeps the bar of the chosen chat.
    pantalla->campo()->setText(QStringLiteral("zzzz-ninguno"));
    // The chosen row is now filtered out while the choice remains, so the selection cannot depend
    // on the row being on screen.
    EXPECT_EQ(aviso(), QStringLiteral("Ningún chat coincide con la búsqueda."));
    EXPECT_TRUE(barra());
    EXPECT_FALSE(cerrada);
    pantalla->findChild<QPushButton*>(QStringLiteral("compartir-enviar"))->click();
    ASSERT_TRUE(waitUntil([&] { return cerrada; }));
    // The id comes back although the search hides its row.
    EXPECT_EQ(resultado.toString(), id);
}

TEST_F(CompartirTest, LaFlechaAtrasCierraSinResultado) {
    cargar(*c);
    ASSERT_TRUE(waitUntil([&] { return fila(primerChat()) != nullptr; }));
    // A chat is chosen before going back, so the invalid result shows that the arrow drops the
    // choice and does not deliver it.
    fila(primerChat())->click();
    ASSERT_TRUE(waitUntil([&] { return barra(); }));
    pantalla->findChild<QToolButton*>(QStringLiteral("pagina-atras"))->click();
    ASSERT_TRUE(waitUntil([&] { return cerrada; }));
    EXPECT_FALSE(resultado.isValid());
}

}  // namespace
}  // namespace tolvan::test

// The create-group and create-contact dialogs. The group flow runs against tolvan-devserver:
// two contacts share a name and the one ticked is the one invited; a blank name, a double tap
// and a refused creation. The contact dialog runs over the workspace without a server.

#include "features/workspace/presentation/widgets/info/workspace_dialogs.h"

#include "controllers/con_servidor.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/toast/toast_view.h"
#include "core/ui/toast/toaster.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include <algorithm>
#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

// Works both dialogs through their real widgets, found by object name, and checks the toast, the
// server's record and the controller. Opening a dialog returns a task that stays pending while the
// test types and clicks; once a button has closed the dialog, runTask takes the task to its end.
// The group dialog creates the chat through the controller it is given, whereas the contact dialog
// only hands back the data, or nothing on cancel, and the caller adds the contact. Lookups need a
// visible window and an open dialog, so each fixture shows its window first.
template <typename T>
T* esperarControl(QWidget& ventana, const QString& clave) {
    T* w = nullptr;
    waitUntil([&] { return (w = ventana.findChild<T*>(clave)) != nullptr && w->isVisible(); }, 3000);
    return w;
}

// A dialog counts as open while some modal layer holds a card with its object name; tests also
// poll this to learn that it has closed.
bool dialogoVisible(QWidget& ventana, const char* clave) {
    for (auto* capa : ventana.findChildren<CapaModal*>())
        if (capa->tarjeta() && capa->tarjeta()->objectName() == QLatin1String(clave)) return true;
    return false;
}

QString toastEnPantalla() { return Toaster::enPantalla() ? Toaster::enPantalla()->texto() : QString(); }

// The bodies of the group creations the server received.
std::vector<Json> creaciones(DevServer& server) {
    std::vector<Json> r;
    // Held in a named variable because the loop below refers into it; a temporary from received()
    // could be gone before the first pass.
    const Json recibido = server.received();
    for (const auto& p : recibido["requests"])
        if (p.value("method", std::string()) == "POST" && p.value("path", std::string()) == "/api/chats")
            r.push_back(p.value("body", Json()));
    return r;
}

class CrearGrupoTest : public ConServidorDePrueba {
protected:
    // The base starts first because the server must be up to register the second contact, and that
    // contact must exist before the contact list is refreshed.
    void SetUp() override {
        ConServidorDePrueba::SetUp();
        // Someone else who is also called "Contacto A.".
        const Json alta = server
                              .post(QStringLiteral("/__control/invitations"),
                                    Json{{"code", "HOMONIMO-A"}, {"displayName", "Contacto A."}})
                              .json();
        // The server picks the id, and only the id tells the two namesakes apart.
        homonimo = QString::fromStdString(alta["userId"].get<std::string>());
        c = std::make_unique<WorkspaceController>(opciones());
        cargar(*c);
        runTask(c->refreshContacts());
        ventana.resize(900, 700);
        ventana.show();
    }
    // The views go before the controller they show (its teardown still runs the event loop).
    void TearDown() override {
        // Only direct children are deleted, since each takes its own descendants with it; a full
        // list would hold pointers already freed.
        for (auto* w : ventana.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) delete w;
        ConServidorDePrueba::TearDown();
    }
    // Keeps the task in the fixture so the dialog outlives this call, then waits for the name
    // field. A failed ASSERT_TRUE returns from this helper only, not from the test that called it.
    void abrir() {
        dialogo.emplace(WorkspaceDialogs::showCreateGroup(&ventana, *c));
        ASSERT_TRUE(esperarControl<QLineEdit>(ventana, QStringLiteral("grupo-nombre-campo")));
    }
    void escribir(const QString& nombre) {
        ventana.findChild<QLineEdit*>(QStringLiteral("grupo-nombre-campo"))->setText(nombre);
    }
    QPushButton* crear() { return ventana.findChild<QPushButton*>(QStringLiteral("grupo-crear")); }
    QStringList miembrosDelChatActivo() const {
        QStringList r;
        for (const auto& m : c->activeMembers()) r << QString::fromStdString(m.value("id", std::string()));
        return r;
    }

    QString homonimo;
    QWidget ventana;
    // Empty until abrir(); tests that close the dialog move the task out into runTask.
    std::optional<QCoro::Task<void>> dialogo;
};

TEST_F(CrearGrupoTest, DeDosContactosConElMismoNombreInvitaAlElegido) {
    int conEseNombre = 0;
    // Each match adds 1, so the sum is 2: u-contacto-a and the one registered in SetUp. With
    // fewer, choosing between namesakes would prove nothing.
    for (const auto& contacto : c->contacts()) conEseNombre += contacto.value("name", std::string()) == "Contacto A.";
    ASSERT_EQ(conEseNombre, 2);
    abrir();
    auto* elegido = ventana.findChild<QCheckBox*>(QStringLiteral("grupo-miembro-") + homonimo);
    auto* otro = ventana.findChild<QCheckBox*>(QStringLiteral("grupo-miembro-u-contacto-a"));
    ASSERT_TRUE(elegido && otro);
    elegido->click();
    EXPECT_FALSE(otro->isChecked());  // ticked apart, not by name
    // The outer blanks must go before sending: the server is to receive "Equipo nuevo".
    escribir(QStringLiteral("  Equipo nuevo "));
    crear()->click();
    ASSERT_TRUE(waitUntil([&] { return !dialogoVisible(ventana, "dialogo-crear-grupo"); }, 5000));
    runTask(std::move(*dialogo));

    const auto cuerpos = creaciones(server);
    ASSERT_EQ(cuerpos.size(), 1u);
    EXPECT_EQ(cuerpos[0].value("name", std::string()), "Equipo nuevo");
    EXPECT_EQ(cuerpos[0].value("memberIds", Json()), Json::array({homonimo.toStdString()}));
    EXPECT_EQ(QString::fromStdString(c->activeChat().value("name", std::string())), QStringLiteral("Equipo nuevo"));
    const QStringList miembros = miembrosDelChatActivo();
    EXPECT_TRUE(miembros.contains(homonimo));
    EXPECT_FALSE(miembros.contains(QStringLiteral("u-contacto-a")));
    EXPECT_EQ(toastEnPantalla(), QStringLiteral("Grupo de trabajo \"Equipo nuevo\" creado."));
}

// The name field is the program's one field: 44 high with rounded ends (its corner pixel is
// not the outline's colour that the middle of its left edge has).
TEST_F(CrearGrupoTest, ElCampoDelNombreEsElDelPrograma) {
    AppTheme::light().aplicar(*qApp);
    abrir();
    auto* campo = ventana.findChild<QLineEdit*>(QStringLiteral("grupo-nombre-campo"));
    // Focus is dropped and pending events run before the grab, so that the picture shows the field
    // at rest.
    campo->clearFocus();
    QCoreApplication::processEvents();
    EXPECT_GE(campo->height(), 44);
    const QImage imagen = campo->grab().toImage();
    // For an image 44 pixels high this reads row 22 of the leftmost column, where a rounded
    // outline still touches the edge; at row 0 it has already curved away.
    const QColor borde = imagen.pixelColor(0, imagen.height() / 2);
    EXPECT_NE(imagen.pixelColor(0, 0).rgb(), borde.rgb()) << "a square corner in " << borde.name().toStdString();
}

TEST_F(CrearGrupoTest, UnNombreEnBlancoNoCreaNada) {
    abrir();
    escribir(QStringLiteral("   "));
    crear()->click();
    // Read straight after the click, with no wait: the name is refused before any request is made.
    EXPECT_EQ(toastEnPantalla(), QStringLiteral("El nombre del grupo de trabajo no puede estar vacío."));
    EXPECT_TRUE(dialogoVisible(ventana, "dialogo-crear-grupo"));
    EXPECT_TRUE(crear()->isEnabled());
    EXPECT_TRUE(creaciones(server).empty());
    // Cancelling closes the dialog, which lets the pending task finish in runTask.
    ventana.findChild<QPushButton*>(QStringLiteral("grupo-cancelar"))->click();
    runTask(std::move(*dialogo));
}

TEST_F(CrearGrupoTest, UnaCreacionRechazadaDejaElDialogoConLoElegidoYUnSoloPedido) {
    const Json cuerpo = {{"error", "No podés crear más grupos"}};
    // The refusal covers one POST, so the retry further down succeeds.
    server.failNext(QStringLiteral("/api/chats"), 403, 1, &cuerpo, QStringLiteral("POST"));
    abrir();
    ventana.findChild<QCheckBox*>(QStringLiteral("grupo-miembro-u-contacto-b"))->click();
    escribir(QStringLiteral("Ventas"));
    crear()->click();
    // The second tap finds the button disabled, reading "Creando…".
    EXPECT_FALSE(crear()->isEnabled());
    EXPECT_EQ(crear()->text(), QStringLiteral("Creando…"));
    // Qt ignores click() on a disabled button, so this tap sends nothing, and the count below
    // stays at one.
    crear()->click();
    // The button coming back marks the arrival of the refusal; the toast and the kept choices are
    // read only after that.
    ASSERT_TRUE(waitUntil([&] { return crear()->isEnabled(); }, 5000));
    EXPECT_EQ(crear()->text(), QStringLiteral("Crear"));
    EXPECT_EQ(toastEnPantalla(), QStringLiteral("No podés crear más grupos"));
    EXPECT_EQ(creaciones(server).size(), 1u);
    EXPECT_TRUE(dialogoVisible(ventana, "dialogo-crear-grupo"));
    EXPECT_EQ(ventana.findChild<QLineEdit*>(QStringLiteral("grupo-nombre-campo"))->text(), QStringLiteral("Ventas"));
    EXPECT_TRUE(ventana.findChild<QCheckBox*>(QStringLiteral("grupo-miembro-u-contacto-b"))->isChecked());

    // Tried again, it goes through with the same choice.
    crear()->click();
    ASSERT_TRUE(waitUntil([&] { return !dialogoVisible(ventana, "dialogo-crear-grupo"); }, 5000));
    runTask(std::move(*dialogo));
    const auto cuerpos = creaciones(server);
    ASSERT_EQ(cuerpos.size(), 2u);
    // Index 0 is the refused attempt; index 1 is the retry, with the tick still in place.
    EXPECT_EQ(cuerpos[1].value("memberIds", Json()), Json::array({"u-contacto-b"}));
}

// ---- Create contact, in the workspace without a server ----

class CrearContactoTest : public ::testing::Test {
protected:
    void SetUp() override {
        WorkspaceController::Opciones o;
        o.chatsDeMuestra = JsonList{};
        c = std::make_unique<WorkspaceController>(std::move(o));
        ventana.resize(900, 700);
        ventana.show();
    }
    void TearDown() override { c->dispose(); }
    void llenar(const QString& nombre, const QString& telefono, const QString& bio) {
        ventana.findChild<QLineEdit*>(QStringLiteral("contacto-nombre-campo"))->setText(nombre);
        ventana.findChild<QLineEdit*>(QStringLiteral("contacto-telefono-campo"))->setText(telefono);
        ventana.findChild<QLineEdit*>(QStringLiteral("contacto-bio-campo"))->setText(bio);
    }

    std::unique_ptr<WorkspaceController> c;
    QWidget ventana;
};

TEST_F(CrearContactoTest, PideNombreYTelefonoYLaBioPuedeQuedarVacia) {
    auto dialogo = WorkspaceDialogs::showCreateContact(&ventana);
    auto* bio = esperarControl<QLineEdit>(ventana, QStringLiteral("contacto-bio-campo"));
    ASSERT_TRUE(bio);
    EXPECT_EQ(bio->text(), QStringLiteral("¡Hola! Estoy usando Tolvan."));
    auto* agregar = ventana.findChild<QPushButton*>(QStringLiteral("contacto-agregar"));
    // Blank phone, blank name and both empty: blanks alone count as missing.
    struct Caso {
        const char *nombre, *telefono;
    } faltan[] = {{"Ana", "  "}, {" ", "+54 9 11 1234-5678"}, {"", ""}};
    for (const auto& caso : faltan) {
        SCOPED_TRACE(std::string(caso.nombre) + "|" + caso.telefono);
        // The same text is expected each round, so the previous toast is hidden first; left up, it
        // would pass the check by itself.
        Toaster::ocultar();
        llenar(QString::fromUtf8(caso.nombre), QString::fromUtf8(caso.telefono), QString());
        agregar->click();
        EXPECT_EQ(toastEnPantalla(), QStringLiteral("Ingresá el nombre y el teléfono."));
        EXPECT_TRUE(dialogoVisible(ventana, "dialogo-crear-contacto"));
    }
    // Outer blanks are trimmed, and a bio of two blanks comes back empty instead of falling back
    // to the greeting.
    llenar(QStringLiteral(" Zoe Paz "), QStringLiteral(" +54 9 11 1234-5678 "), QStringLiteral("  "));
    agregar->click();
    const std::optional<ContactoNuevo> nuevo = runTask(std::move(dialogo));
    ASSERT_TRUE(nuevo);
    EXPECT_EQ(nuevo->name, QStringLiteral("Zoe Paz"));
    EXPECT_EQ(nuevo->phone, QStringLiteral("+54 9 11 1234-5678"));
    EXPECT_EQ(nuevo->info, QString());
    EXPECT_EQ(toastEnPantalla(), QStringLiteral("Contacto \"Zoe Paz\" agregado con éxito."));

    // The caller adds it; the list stays in name order.
    c->agregarContacto(QStringLiteral("beto"), QStringLiteral("1"), QString());
    c->agregarContacto(nuevo->name, nuevo->phone, nuevo->info);
    c->agregarContacto(QStringLiteral("Ana"), QStringLiteral("2"), QString());
    QStringList nombres;
    for (const auto& contacto : c->contacts()) nombres << QString::fromStdString(contacto.value("name", std::string()));
    for (const char* n : {"Ana", "beto", "Zoe Paz"}) EXPECT_TRUE(nombres.contains(QString::fromUtf8(n))) << n;
    // Compared without case, the three go Ana, beto, Zoe Paz; a case-sensitive order would put
    // beto last, since capitals sort before small letters.
    EXPECT_TRUE(std::is_sorted(nombres.begin(), nombres.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    })) << nombres.join(QStringLiteral(", ")).toStdString();
}

TEST_F(CrearContactoTest, CancelarNoDaNingunContacto) {
    auto dialogo = WorkspaceDialogs::showCreateContact(&ventana);
    ASSERT_TRUE(esperarControl<QPushButton>(ventana, QStringLiteral("contacto-cancelar")));
    // Filled in first, so the empty result shows that cancelling discards valid data.
    llenar(QStringLiteral("Ana"), QStringLiteral("123"), QString());
    ventana.findChild<QPushButton*>(QStringLiteral("contacto-cancelar"))->click();
    EXPECT_FALSE(runTask(std::move(dialogo)));
}

}  // namespace
}  // namespace tolvan::test

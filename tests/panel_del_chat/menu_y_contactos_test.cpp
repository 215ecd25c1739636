// The attachment menu (its seven kinds, in order, and what choosing or dismissing gives) and
// the contact picker (what it lists, how it matches, what it hands over).

#include "core/ui/menus/capa_modal.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/widgets/panel_del_chat/menu_de_adjuntar.h"
#include "features/workspace/presentation/widgets/panel_del_chat/selector_de_contactos.h"
#include "support/run_task.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

// Labels and keys are two parallel lists, checked apart: the label is what is read on the row, the
// key is the object name by which the row is found.
TEST(MenuDeAdjuntar, ListaLosSieteTiposEnSuOrden) {
    const QStringList etiquetas = {QStringLiteral("Documento"),    QStringLiteral("Fotos y videos"),
                                   QStringLiteral("Audio"),        QStringLiteral("Contacto"),
                                   QStringLiteral("Encuesta"),     QStringLiteral("Evento"),
                                   QStringLiteral("Nuevo sticker")};
    const QStringList claves = {QStringLiteral("adjuntar-documento"),   QStringLiteral("adjuntar-fotosYVideos"),
                                QStringLiteral("adjuntar-audio"),       QStringLiteral("adjuntar-contacto"),
                                QStringLiteral("adjuntar-encuesta"),    QStringLiteral("adjuntar-evento"),
                                QStringLiteral("adjuntar-nuevoSticker")};
    MenuDeAdjuntar menu(opcionesDeAdjuntar());
    menu.resize(MenuDeAdjuntar::kAncho, 400);
    // Shown so that the layout runs; the height and position checks below need real row geometry.
    menu.show();
    EXPECT_EQ(menu.claves(), claves);
    EXPECT_EQ(menu.accessibleName(), QStringLiteral("Adjuntar"));
    QStringList vistas;
    // The search also fixes the number of buttons: an extra one anywhere in the menu would make
    // the list of names differ.
    for (const QAbstractButton* b : menu.findChildren<QAbstractButton*>()) {
        vistas << b->accessibleName();
        EXPECT_GE(b->height(), 48) << b->objectName().toStdString();
    }
    EXPECT_EQ(vistas, etiquetas);
    // The rows are laid out top to bottom in that order.
    const auto filas = menu.findChildren<QAbstractButton*>();
    // Strictly greater, so two rows at the same height fail as well.
    for (int i = 1; i < filas.size(); ++i) EXPECT_GT(filas[i]->y(), filas[i - 1]->y());

    // The spy has to be connected before the click, or the signal would be missed.
    QSignalSpy elegida(&menu, &MenuDeAdjuntar::elegida);
    QTest::mouseClick(menu.findChild<QAbstractButton*>(QStringLiteral("adjuntar-encuesta")), Qt::LeftButton);
    // Stops here if nothing was emitted, since the next line reads the first emission. A second
    // emission for one click fails too.
    ASSERT_EQ(elegida.size(), 1);
    EXPECT_EQ(elegida.at(0).at(0).value<OpcionDeAdjuntar>(), OpcionDeAdjuntar::encuesta);
}

// Choosing a row closes the anchored menu with that kind; dismissing it gives nothing.
TEST(MenuDeAdjuntar, ElegirCierraConElTipoYDescartarNoDaNada) {
    QWidget ventana;
    ventana.resize(1200, 800);
    auto* boton = new QPushButton(QStringLiteral("clip"), &ventana);
    // The anchor sits near the bottom left corner: it ends at 784 of 800, so there is almost no
    // room below it.
    boton->setGeometry(20, 740, 44, 44);
    ventana.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ventana));
    for (const bool elegir : {true, false}) {
        // The menu is already open when this returns, while the task waits for an outcome. Keeping
        // the task instead of awaiting it lets the test act on the menu first.
        auto menu = mostrarMenuDeAdjuntar(&ventana, boton, opcionesDeAdjuntar());
        // The menu lives in a modal layer over the window, so its rows are looked up in that layer
        // and not in the button's siblings.
        CapaModal* capa = CapaModal::arriba(&ventana);
        ASSERT_NE(capa, nullptr);
        auto* fila = capa->findChild<QAbstractButton*>(QStringLiteral("adjuntar-audio"));
        ASSERT_NE(fila, nullptr);
        if (elegir) {
            fila->click();
        } else {
            // Closing the layer without a choice is the dismissal; the task must still finish, or
            // runTask below would have no result to give.
            capa->cerrar();
        }
        // Run only after the choice or the dismissal, because the task ends with one of them. A
        // dismissal comes back as an empty optional, distinct from any kind.
        const std::optional<OpcionDeAdjuntar> r = runTask(std::move(menu));
        if (elegir) {
            EXPECT_EQ(r, OpcionDeAdjuntar::audio);
        } else {
            EXPECT_EQ(r, std::nullopt);
        }
    }
}

// The list is unsorted on purpose of the order check, and isAgent comes as text. Three names
// differ at most in case, one is blank and the last contact has no id.
JsonList contactosDePrueba() {
    return {Json{{"id", "u1"}, {"name", "Bruno Díaz"}, {"username", "bruno"}, {"phone", "+54 11 5555 1234"}},
            Json{{"id", "u2"}, {"name", "ana"}, {"username", "anita"}},
            Json{{"id", "u3"}, {"name", "Asistente"}, {"isAgent", "true"}},
            Json{{"id", "u4"}, {"name", "   "}},
            Json{{"id", "u5"}, {"name", "Ana"}, {"isAgent", "false"}},
            Json{{"id", "u6"}, {"name", "Ana"}},
            Json{{"name", "Sin id"}}};
}

TEST(SelectorDeContactos, ListaSoloLosCompartiblesOrdenadosPorNombre) {
    // "ana", "Ana" and "Ana" are equal once lower-cased, so u2, u5 and u6 keep the order they came
    // in. The dash marks the contact without an id, which stays listed.
    QStringList ids;
    for (const ContactoParaCompartir& c : contactosCompartibles(contactosDePrueba()))
        ids << (c.id.isEmpty() ? QStringLiteral("-") : c.id);
    // Agents and blank names never; "false" or no isAgent are listed; by lower-cased name.
    EXPECT_EQ(ids, (QStringList{"u2", "u5", "u6", "u1", "-"}));
}

// A leading "@" is dropped to match the username, so "@bru" finds "bruno", but "@díaz" fails
// because the surname is only in the name. Accents count: "diaz" does not find "Díaz". For the
// phone, blanks go from both sides: "11 5" becomes "115", found in "+541155551234". An empty query
// matches.
TEST(SelectorDeContactos, CoincidePorNombreUsuarioSinArrobaOTelefonoSinBlancos) {
    const ContactoParaCompartir bruno = ContactoParaCompartir::deMapa(contactosDePrueba()[0]);
    const struct {
        const char* consulta;
        bool coincide;
    } casos[] = {
        {"", true},       {"bruno", true},     {"@bru", true},     {"díaz", true}, {"diaz", false},
        {"@díaz", false}, {"5555 1234", true}, {"55551234", true}, {"11 5", true}, {"99", false},
    };
    for (const auto& c : casos) EXPECT_EQ(bruno.coincide(QString::fromUtf8(c.consulta)), c.coincide) << c.consulta;
    // A name with "@" in it matches the query with its "@".
    EXPECT_TRUE(ContactoParaCompartir::deMapa(Json{{"name", "@equipo"}}).coincide(QStringLiteral("@equi")));
}

TEST(SelectorDeContactos, ElegirFiltrarYEnviarEntregaLaEleccionEnOrden) {
    WorkspaceController::Opciones o;
    // Set before the options are moved into the controller, from which the selector takes its
    // contacts.
    o.contactosDeMuestra = contactosDePrueba();
    WorkspaceController c(std::move(o));
    SelectorDeContactos selector(c);
    selector.resize(420, 560);
    selector.show();
    auto* boton = selector.findChild<QPushButton*>(QStringLiteral("contactos-enviar"));
    ASSERT_NE(boton, nullptr);
    // With nothing chosen there is nothing to send, and the button's text says what to do.
    EXPECT_FALSE(boton->isEnabled());
    EXPECT_EQ(boton->text(), QStringLiteral("Elegí uno o más contactos"));
    // A contact without an id is keyed by its name, so its row can still be told apart.
    EXPECT_EQ(selector.filas(),
              (QStringList{"contacto-u2", "contacto-u5", "contacto-u6", "contacto-u1", "contacto-Sin id"}));

    // Two people called "Ana" are told apart by their ids.
    selector._alternar(QStringLiteral("u6|Ana"));
    // The key joins id and name with a bar. Toggling adds a contact that is not chosen and removes
    // one that is; the button's text follows the count, with a singular form for one.
    selector._alternar(QStringLiteral("u1|Bruno Díaz"));
    EXPECT_EQ(boton->text(), QStringLiteral("Enviar 2 contactos"));
    selector._alternar(QStringLiteral("u6|Ana"));
    EXPECT_EQ(boton->text(), QStringLiteral("Enviar contacto"));
    selector._alternar(QStringLiteral("u6|Ana"));

    // Trimmed, lower-cased and without its "@", the query is "ani", which is in the username
    // "anita" and in none of the names.
    selector.findChild<QLineEdit*>(QStringLiteral("contactos-buscar"))->setText(QStringLiteral("  @ANI "));
    EXPECT_EQ(selector.filas(), QStringList{"contacto-u2"});
    // This filter is still on when the button is clicked below: filtering changes the rows listed,
    // not the choice, so both contacts are sent although neither is in view.
    selector.findChild<QLineEdit*>(QStringLiteral("contactos-buscar"))->setText(QStringLiteral("zz"));
    EXPECT_EQ(selector.findChild<QLabel*>(QStringLiteral("contactos-vacio"))->text(),
              QStringLiteral("Ningún contacto coincide."));

    QSignalSpy enviar(&selector, &SelectorDeContactos::enviar);
    boton->click();
    ASSERT_EQ(enviar.size(), 1);
    // Checked before indexing, so a lost choice ends the test instead of reading past the end.
    ASSERT_EQ(selector.elegidos().size(), 2u);
    // Unchosen and chosen again: it goes to the end.
    EXPECT_EQ(selector.elegidos()[0].id, QStringLiteral("u1"));
    EXPECT_EQ(selector.elegidos()[1].id, QStringLiteral("u6"));
}

}  // namespace
}  // namespace tolvan::test

/*
 * Checks how My board's column order, its chosen view and its help banners are kept in the
 * preferences. The order cases come from a table: each saves a list of keys, passes a set of
 * columns through aplicar and compares the keys that come out. The other tests follow one path
 * over the fixture's temporary preferences: an object starts at its default, cargar brings in what
 * is stored, and a choice is written back. openAgain reads the same store anew, which tells what
 * was really written from what is only held in memory.
 */
#include "core/preferences.h"
#include "core/session/prefs_token_storage.h"
#include "features/workspace/presentation/viewmodels/mi_tablero/orden_mi_tablero.h"
#include "features/workspace/presentation/viewmodels/mi_tablero/preferencias_de_mi_tablero.h"
#include "support/fixtures.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

using tolvan::AyudaDeMiTablero;
using tolvan::OrdenMiTablero;
using tolvan::PreferenciaVistaMiTablero;
using tolvan::VistaMiTablero;
using tolvan::test::TempPreferencesTest;

namespace {

// A column as the views hold one: its key and something of its own, to see that the items
// themselves come back and not copies made from their keys.
struct Columna {
    QString clave;
    // Index at which columnas made the item, so that after reordering the test can find the
    // original it came from.
    int natural = 0;
};

// Builds the natural order: the three states first, then the own columns as given. The size is
// read before the item goes in, so with own ids A and B, propia-A gets natural 3 and propia-B gets
// 4.
std::vector<Columna> columnas(const QStringList& propias) {
    std::vector<Columna> c;
    for (const char* e : {"estado-pending", "estado-active", "estado-completed"})
        c.push_back({QString::fromLatin1(e), int(c.size())});
    for (const QString& id : propias) c.push_back({QStringLiteral("propia-") + id, int(c.size())});
    return c;
}

struct CasoDeOrden {
    const char* nombre;
    // Full keys, prefix included; they may name columns that no longer exist, or name one twice.
    QStringList guardado;
    QStringList propias;  // the own columns' ids in the server's order
    QStringList esperado;
};

class AplicarOrden : public TempPreferencesTest, public ::testing::WithParamInterface<CasoDeOrden> {};

TEST_P(AplicarOrden, PlacesTheColumnsAsSavedAndFillsOwnPlacesInServerOrder) {
    const CasoDeOrden& caso = GetParam();
    OrdenMiTablero orden;
    // No cargar follows: guardar alone must be enough for aplicar to use the new order.
    orden.guardar(caso.guardado);
    const std::vector<Columna> items = columnas(caso.propias);
    const std::vector<Columna> hechas = orden.aplicar(items, [](const Columna& c) { return c.clave; });

    QStringList claves;
    for (const Columna& c : hechas) {
        claves.push_back(c.clave);
        // Each item is handed back as it was given.
        EXPECT_EQ(items[std::size_t(c.natural)].clave, c.clave);
    }
    // Comparing the whole list also catches a column that was dropped or handed back twice.
    EXPECT_EQ(claves, caso.esperado) << caso.nombre;
}

const QStringList kNatural{"estado-pending", "estado-active", "estado-completed", "propia-A", "propia-B"};

// In the third case the saved keys give own columns the places 0 and 2; the server's order is A,
// B, so A takes place 0 and B place 2, although B was saved first. In the repeated-key case active
// stands at 0 and 2, and only the later place counts, which leaves pending ahead of it.
INSTANTIATE_TEST_SUITE_P(
    Casos, AplicarOrden,
    ::testing::Values(CasoDeOrden{"sin orden guardado", {}, {"A", "B"}, kNatural},
                      CasoDeOrden{"estados reordenados, propias no nombradas",
                                  {"estado-active", "estado-pending", "estado-completed"},
                                  {"A", "B"},
                                  {"estado-active", "estado-pending", "estado-completed", "propia-A", "propia-B"}},
                      CasoDeOrden{"los lugares de las propias salen del orden, las propias del servidor",
                                  {"propia-B", "estado-pending", "propia-A", "estado-active", "estado-completed"},
                                  {"A", "B"},
                                  {"propia-A", "estado-pending", "propia-B", "estado-active", "estado-completed"}},
                      CasoDeOrden{"una propia borrada no ocupa lugar",
                                  {"estado-completed", "propia-X", "estado-pending", "propia-A", "estado-active"},
                                  {"A"},
                                  {"estado-completed", "estado-pending", "propia-A", "estado-active"}},
                      CasoDeOrden{
                          "una propia nueva va después de todas las nombradas",
                          {"propia-A", "estado-pending", "estado-active", "estado-completed", "propia-B"},
                          {"A", "B", "C"},
                          {"propia-A", "estado-pending", "estado-active", "estado-completed", "propia-B", "propia-C"}},
                      CasoDeOrden{"una clave repetida se queda con su último lugar",
                                  {"estado-active", "estado-pending", "estado-active", "estado-completed"},
                                  {},
                                  {"estado-pending", "estado-active", "estado-completed"}},
                      CasoDeOrden{"sin tablero personal solo ordena los estados",
                                  {"propia-A", "estado-completed", "estado-active", "estado-pending"},
                                  {},
                                  {"estado-completed", "estado-active", "estado-pending"}}),
    [](const ::testing::TestParamInfo<CasoDeOrden>& info) { return "caso" + std::to_string(info.index); });

// ---- What is read, what is written, and when ----

struct CasoDeVista {
    // Puts the store in the state under test, which may be an entry of another type or no entry at
    // all.
    std::function<void(tolvan::Preferences&)> guardar;
    VistaMiTablero esperada;
};

TEST_F(TempPreferencesTest, TheViewIsTheListUntilItsEntryIsReadThenTheStoredOne) {
    const QString clave = QString::fromLatin1(PreferenciaVistaMiTablero::kClave);
    // The stored text must match exactly: a capital letter, a number or a missing entry all end in
    // the list.
    const std::vector<CasoDeVista> casos{
        {[&](tolvan::Preferences& p) { p.setString(clave, "tablero"); }, VistaMiTablero::tablero},
        {[&](tolvan::Preferences& p) { p.setString(clave, "lista"); }, VistaMiTablero::lista},
        {[&](tolvan::Preferences& p) { p.setString(clave, "Tablero"); }, VistaMiTablero::lista},
        {[&](tolvan::Preferences& p) { p.setInt(clave, 1); }, VistaMiTablero::lista},
        {[&](tolvan::Preferences& p) { p.remove(clave); }, VistaMiTablero::lista},
    };
    for (const CasoDeVista& caso : casos) {
        caso.guardar(prefs());
        PreferenciaVistaMiTablero vista;
        QSignalSpy cambios(&vista, &PreferenciaVistaMiTablero::cambiado);
        // The store is already filled when the object is made, yet it answers with the default
        // until cargar runs.
        EXPECT_EQ(vista.valor(), VistaMiTablero::lista);
        vista.cargar();
        EXPECT_EQ(vista.valor(), caso.esperada);
        // The signal marks a change of value, so loading the list over the default list emits
        // nothing.
        EXPECT_EQ(cambios.size(), caso.esperada == VistaMiTablero::tablero ? 1 : 0);

        // Read once: what another writer stores later is not seen.
        prefs().setString(clave, "tablero");
        vista.cargar();
        // This holds for the removed entry too: a first load that found nothing still counts as
        // the one read.
        EXPECT_EQ(vista.valor(), caso.esperada);
    }
}

TEST_F(TempPreferencesTest, AChoiceIsWrittenAndNoLaterLoadOverwritesIt) {
    const QString clave = QString::fromLatin1(PreferenciaVistaMiTablero::kClave);
    // The opposite value is stored first, so a late load that overwrote the choice would show.
    prefs().setString(clave, "lista");
    PreferenciaVistaMiTablero vista;
    vista.elegir(VistaMiTablero::tablero);
    vista.cargar();
    EXPECT_EQ(vista.valor(), VistaMiTablero::tablero);
    EXPECT_EQ(openAgain()->getString(clave), QString("tablero"));

    OrdenMiTablero orden;
    orden.guardar({"estado-completed", "propia-7"});
    orden.cargar();
    EXPECT_EQ(orden.valor(), QStringList({"estado-completed", "propia-7"}));

    // The next process reads what this one chose.
    auto otras = openAgain();
    // It takes a plain pointer, so otras is declared before it and outlives it.
    OrdenMiTablero leida(otras.get());
    QSignalSpy cambios(&leida, &OrdenMiTablero::cambiado);
    EXPECT_TRUE(leida.valor().isEmpty());
    leida.cargar();
    EXPECT_EQ(leida.valor(), QStringList({"estado-completed", "propia-7"}));
    EXPECT_EQ(cambios.size(), 1);
}

TEST_F(TempPreferencesTest, AClosedHelpBannerStaysClosedAfterARestartAndASignOut) {
    AyudaDeMiTablero lista(QString::fromLatin1(AyudaDeMiTablero::kClaveLista));
    AyudaDeMiTablero tablero(QString::fromLatin1(AyudaDeMiTablero::kClaveTablero));
    prefs().setBool(tablero.clave(), false);  // false counts as never closed
    lista.cargar();
    tablero.cargar();
    // valor tells whether the banner shows, the reverse of the stored flag: no entry and a stored
    // false both give true.
    ASSERT_TRUE(lista.valor());
    ASSERT_TRUE(tablero.valor());

    QSignalSpy cambios(&lista, &AyudaDeMiTablero::cambiado);
    lista.cerrar();
    EXPECT_FALSE(lista.valor());
    EXPECT_EQ(cambios.size(), 1);

    // A sign-out clears the session's keys; these belong to the device.
    prefs().removeWithPrefix(QString::fromLatin1(tolvan::PrefsTokenStorage::kPrefix));

    auto otras = openAgain();
    AyudaDeMiTablero despues(lista.clave(), otras.get());
    AyudaDeMiTablero otra(tablero.clave(), otras.get());
    despues.cargar();
    otra.cargar();
    EXPECT_FALSE(despues.valor());
    // Each banner has its own key, so closing one leaves the other showing.
    EXPECT_TRUE(otra.valor());
}

}  // namespace

// The emoji picker through its front: the on-demand part loads (offscreen) and shows the
// recent emoji from the preferences, a chosen emoji is recorded there newest first; a part
// that cannot be loaded leaves "Reintentar". The filter dialog and the composer's sheet use
// the front.

#include "core/preferences.h"
#include "core/ui/deferred/carga_diferida.h"
#include "core/ui/deferred/partes_diferidas.h"
#include "core/ui/emoji/frente_de_emojis.h"
#include "core/ui/emoji/recientes_de_emojis.h"
#include "features/workspace/presentation/widgets/lista/filtro_de_chats_dialog.h"
#include "support/en_un_proceso_nuevo.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

namespace tolvan::test {
namespace {

class FrenteDeEmojisTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        preferencias = std::make_unique<Preferences>(dir.filePath(QStringLiteral("prefs.ini")));
        setCarpetaDePartes(QStringLiteral(TOLVAN_CARPETA_DE_PARTES));
    }
    void TearDown() override { setCarpetaDePartes({}); }

    QStringList visibles(QWidget* vista) {
        QStringList r;
        QMetaObject::invokeMethod(vista, "visibles", Qt::DirectConnection, Q_RETURN_ARG(QStringList, r));
        return r;
    }

    QTemporaryDir dir;
    std::unique_ptr<Preferences> preferencias;
};

TEST_F(FrenteDeEmojisTest, LaParteCargaConLosRecientesYGuardaLosElegidos) {
    RecientesDeEmojis(*preferencias).agregar(QStringLiteral("🔥"));
    RecientesDeEmojis(*preferencias).agregar(QStringLiteral("😀"));
    FrenteDeEmojis frente(nullptr, preferencias.get());
    frente.resize(360, FrenteDeEmojis::kAlto);
    frente.show();
    ASSERT_TRUE(waitUntil([&] { return frente.vista() != nullptr; }, 10000));
    EXPECT_EQ(frente.carga()->estado(), CargaDiferida::Estado::contenido);
    // The part's picker opens on the recent ones it was handed.
    EXPECT_EQ(visibles(frente.vista()), (QStringList{QStringLiteral("😀"), QStringLiteral("🔥")}));

    QSignalSpy elegidos(&frente, &FrenteDeEmojis::emojiElegido);
    frente.elegir(QStringLiteral("⭐"));
    frente.elegir(QStringLiteral("🔥"));
    ASSERT_EQ(elegidos.count(), 2);
    EXPECT_EQ(elegidos.at(0).at(0).toString(), QStringLiteral("⭐"));
    // Newest first, without repeats, in the preferences.
    EXPECT_EQ(RecientesDeEmojis(*preferencias).lista(),
              (QStringList{QStringLiteral("🔥"), QStringLiteral("⭐"), QStringLiteral("😀")}));

    // A second front opens on the list as it is now.
    FrenteDeEmojis otro(nullptr, preferencias.get());
    otro.show();
    ASSERT_TRUE(waitUntil([&] { return otro.vista() != nullptr; }, 10000));
    EXPECT_EQ(visibles(otro.vista()), RecientesDeEmojis(*preferencias).lista());
}

// Letters typed on the sheet before the part's picker is built wait for it, in their order,
// and go to its search with the rest of the word.
TEST_F(FrenteDeEmojisTest, LoTecleadoMientrasLaParteCargaLlegaALaBusqueda) {
    FrenteDeEmojis frente(nullptr, preferencias.get());
    frente.resize(360, FrenteDeEmojis::kAlto);
    frente.teclear(QStringLiteral("he"));
    frente.show();
    frente.teclear(QStringLiteral("a"));
    ASSERT_TRUE(waitUntil([&] { return frente.vista() != nullptr; }, 10000));
    auto* busqueda = frente.vista()->findChild<QLineEdit*>(QStringLiteral("emoji-busqueda"));
    ASSERT_NE(busqueda, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !busqueda->text().isEmpty(); }, 10000));
    frente.teclear(QStringLiteral("rt"));
    EXPECT_EQ(busqueda->text(), QStringLiteral("heart"));
    EXPECT_TRUE(busqueda->isVisible());
}

// The picker's part stays loaded once an earlier test of this run has loaded it, so the
// front is tried in a new run of the program, where the part has not been loaded.
TEST_F(FrenteDeEmojisTest, SinLaParteQuedaReintentar) {
    enUnProcesoNuevo([this] {
        QTemporaryDir vacia;
        setCarpetaDePartes(vacia.path());
        FrenteDeEmojis frente(nullptr, preferencias.get());
        frente.resize(360, FrenteDeEmojis::kAlto);
        frente.show();
        ASSERT_TRUE(waitUntil([&] { return frente.carga()->estado() == CargaDiferida::Estado::fallo; }, 10000));
        EXPECT_EQ(frente.vista(), nullptr);
        auto* reintentar = frente.findChild<QToolButton*>(QStringLiteral("carga.reintentar"));
        ASSERT_NE(reintentar, nullptr);
        EXPECT_EQ(reintentar->accessibleName(), QStringLiteral("Reintentar"));
        // Choosing does nothing while there is no picker.
        QSignalSpy elegidos(&frente, &FrenteDeEmojis::emojiElegido);
        frente.elegir(QStringLiteral("⭐"));
        EXPECT_EQ(elegidos.count(), 0);

        // With the part back in its folder, "Reintentar" loads it.
        setCarpetaDePartes(QStringLiteral(TOLVAN_CARPETA_DE_PARTES));
        reintentar->click();
        ASSERT_TRUE(waitUntil([&] { return frente.vista() != nullptr; }, 10000));
        EXPECT_EQ(frente.carga()->estado(), CargaDiferida::Estado::contenido);
    });
}

TEST_F(FrenteDeEmojisTest, ElDialogoDeFiltroAbreElSelectorYPoneElEmojiEnElCursor) {
    QWidget ventana;
    ventana.resize(1000, 800);
    auto* d = new FiltroDeChatsDialog({}, QStringLiteral("Obra Sur"), {}, true, &ventana);
    ventana.show();
    QCoreApplication::processEvents();
    d->campoDeNombre()->setCursorPosition(4);
    auto* selector = qobject_cast<FrenteDeEmojis*>(d->elegirEmoji());
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->height(), 340);
    ASSERT_TRUE(waitUntil([&] { return selector->vista() != nullptr; }, 10000));
    selector->elegir(QStringLiteral("🔥"));
    selector->elegir(QStringLiteral("⭐"));
    EXPECT_EQ(d->campoDeNombre()->text(), QStringLiteral("Obra🔥⭐ Sur"));
    // The picker stays open for more.
    EXPECT_TRUE(selector->isVisible());
    Q_EMIT selector->borrarPedido();
    EXPECT_EQ(d->campoDeNombre()->text(), QStringLiteral("Obra🔥 Sur"));
}

}  // namespace
}  // namespace tolvan::test

// The sticker picker and a sticker message's sheet against tolvan-devserver: sections, the
// pack sent through the user's collection, the options of an own sticker and its removal.

#include <nlohmann/json.hpp>

#include <algorithm>

#include "core/ui/iconos/vista_de_icono.h"
#include "con_servidor.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/toast/toast_view.h"
#include "core/ui/toast/toaster.h"
#include "features/multimedia/services/fabrica_de_stickers.h"
#include "features/workspace/presentation/widgets/dialogs/sticker_picker_sheet.h"
#include "features/workspace/presentation/widgets/dialogs/vista_de_sticker.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace tolvan::test {
namespace {

using Tipo = SeccionDeStickers::Tipo;

// Exercises the sticker picker and the sheet of a single sticker, first through the picker's
// static rules for sections and grid, then with real widgets and a controller on the test server.
// The fixture prepares the controller and the window; a test then calls abrir, which waits for the
// collection, and usually mandar, which clicks a pack tile and returns the URL it produced. Tiles,
// titles and buttons are found by object name, so those names are part of what the tests rely on.
// The controller, the sheet and the top modal layer are looked at together to see that an action
// reached both data and screen.
TEST(SeccionesDeStickers, FollowTheCollectionAndItsFavourites) {
    const QStringList pack = StickerPickerSheet::nombresDelPack();
    struct Caso {
        QStringList mios, favoritos;
        std::vector<SeccionDeStickers> esperadas;
        const char* que;
    } casos[] = {
        {{}, {}, {{Tipo::pack, pack}, {Tipo::vacio, {}}}, "empty collection: the pack and the empty message"},
        {{"a", "b"}, {"a", "b"}, {{Tipo::favoritos, {"a", "b"}}, {Tipo::pack, pack}}, "all favourites"},
        {{"a", "b", "c"},
         {"b"},
         {{Tipo::favoritos, {"b"}}, {Tipo::mios, {"a", "c"}}, {Tipo::pack, pack}},
         "the rest in collection order"},
        {{"a"}, {}, {{Tipo::mios, {"a"}}, {Tipo::pack, pack}}, "no favourites"},
    };
    // Favourites come first, then the rest of the collection, then the pack. A section with
    // nothing in it is left out, so an all-favourite collection has no section of its own for the
    // rest. The empty message follows the pack and appears only when the collection is empty.
    for (const auto& c : casos) EXPECT_EQ(StickerPickerSheet::secciones(c.mios, c.favoritos), c.esperadas) << c.que;
    ASSERT_EQ(pack.size(), 24);
    // The first and last names pin the order of the pack as well as its size.
    EXPECT_EQ(pack.front(), QStringLiteral("aplausos"));
    EXPECT_EQ(pack.back(), QStringLiteral("risa"));
}

TEST(SeccionesDeStickers, GridTilesAreAtMost76WideAsManyAsFit) {
    struct Caso {
        double ancho;
        int columnas;
        double lado;
    } casos[] = {{340, 4, 71}, {192, 2, 76}, {193, 3, (161.0 - 16) / 3}, {100, 1, 68}};
    for (const auto& c : casos) {
        // With 16 px at each side and 8 px between tiles, the grid takes the fewest columns that
        // keep a tile within 76 px. At 192 two columns give (160 - 8) / 2 = 76; at 193 they would
        // give 76.5, so a third is added and the tile shrinks to about 48.3.
        const MedidaDeGrilla m = StickerPickerSheet::medirGrilla(c.ancho);
        EXPECT_EQ(m.columnas, c.columnas) << c.ancho;
        EXPECT_DOUBLE_EQ(m.lado, c.lado) << c.ancho;
    }
}

// Returns the titles in the order of the widget tree, which the tests compare with the expected
// order of sections.
QStringList titulos(const QWidget& hoja) {
    QStringList r;
    for (auto* l : hoja.findChildren<QLabel*>(QStringLiteral("stickers-seccion"))) r << l->text();
    return r;
}

int celdasDelPack(const QWidget& hoja) {
    // The pattern is anchored at the start, so only names that begin with the pack prefix are
    // counted.
    return int(hoja.findChildren<QWidget*>(QRegularExpression(QStringLiteral("^sticker-pack:"))).size());
}

// Gives null while no tile exists for the URL, which lets tests wait for a tile to appear or go.
QWidget* celdaMia(const QWidget& hoja, const QString& url) {
    return hoja.findChild<QWidget*>(QStringLiteral("sticker-mio:") + url);
}

class PickerDeStickers : public ConServidorDePrueba {
protected:
    void SetUp() override {
        ConServidorDePrueba::SetUp();
        // A fatal failure in the base set-up only returns from that function, so it has to be
        // checked before the server's data is used here.
        if (HasFatalFailure()) return;
        StickerPickerSheet::setCarpetaDeRecursos(QStringLiteral(TOLVAN_CARPETA_DE_ASSETS));
        auto o = opciones();
        o.fabricaDeStickers = fabricaDeStickersEnSegundoPlano();
        c = std::make_unique<WorkspaceController>(std::move(o));
        cargar(*c);
        ventana.resize(420, 700);
        ventana.show();
        // The toaster is reached through static calls and not through the fixture, so a toast is
        // hidden both before and after a test to keep it from reaching the next one.
        Toaster::ocultar();
    }
    void TearDown() override {
        // The sheet was given a raw pointer to the controller, so it is destroyed before the base
        // class takes its part down.
        hoja.reset();
        Toaster::ocultar();
        ConServidorDePrueba::TearDown();
    }
    void abrir() {
        hoja = std::make_unique<StickerPickerSheet>(c.get(), true, nullptr, &ventana);
        hoja->setGeometry(ventana.rect());
        hoja->show();
        // Waiting here means tests start from a loaded collection. A timeout is a fatal failure
        // but returns only from this helper.
        ASSERT_TRUE(waitUntil([&] { return c->stickersCargados(); }, 5000));
    }
    // Sends a pack sticker and waits for the URL handed to the composer.
    QString mandar(const QString& nombre) {
        // The spy must exist before the click, or a signal sent early would be missed.
        QSignalSpy elegidos(hoja.get(), &StickerPickerSheet::alElegir);
        auto* celda = hoja->findChild<QWidget*>(QStringLiteral("sticker-pack:") + nombre);
        EXPECT_NE(celda, nullptr);
        // The function returns a value, so a fatal assertion cannot be used; the missing tile is
        // recorded above and an empty URL is returned.
        if (!celda) return {};
        QTest::mouseClick(celda, Qt::LeftButton);
        // The sheet has to be busy as soon as the click returns and free again by the time the URL
        // has been handed over.
        EXPECT_TRUE(hoja->ocupado());
        EXPECT_TRUE(waitUntil([&] { return !elegidos.isEmpty(); }, 10000));
        EXPECT_FALSE(hoja->ocupado());
        return elegidos.isEmpty() ? QString() : elegidos.at(0).at(0).toString();
    }
    CapaModal* capa() { return CapaModal::arriba(&ventana); }

    QWidget ventana;
    // Declared after the window, and so destroyed before it. The window is also the sheet's Qt
    // parent and would otherwise delete a widget that this pointer still owns.
    std::unique_ptr<StickerPickerSheet> hoja;
};

TEST_F(PickerDeStickers, AnEmptyCollectionShowsThePackAndTheEmptyMessage) {
    abrir();
    EXPECT_EQ(titulos(*hoja), QStringList{QStringLiteral("TOLVAN")});
    EXPECT_EQ(celdasDelPack(*hoja), 24);
    EXPECT_NE(hoja->findChild<QWidget*>(QStringLiteral("stickers-vacio")), nullptr);
    // The packaged picture is drawn in its tile.
    auto* celda = hoja->findChild<QWidget*>(QStringLiteral("sticker-pack:aplausos"));
    ASSERT_NE(celda, nullptr);
    EXPECT_TRUE(waitUntil(
        [&] {
            // Only the opacity of the centre pixel is read, so the check does not depend on the
            // picture's colours. It is polled because the picture may be drawn later than its
            // tile.
            const QImage foto = celda->grab().toImage();
            return !foto.isNull() && qAlpha(foto.pixel(foto.width() / 2, foto.height() / 2)) > 0;
        },
        3000));
}

// A wide, short sheet: the list is as tall as what it holds, so scrolled to its end it shows
// the empty message, not a blank below it.
TEST_F(PickerDeStickers, ScrolledToItsEndAWideSheetShowsTheEmptyMessage) {
    // The size must change before abrir, which copies the window's rectangle into the sheet.
    ventana.resize(1000, 340);
    abrir();
    auto* lista = hoja->findChild<QScrollArea*>(QStringLiteral("stickers-lista"));
    auto* vacio = hoja->findChild<QWidget*>(QStringLiteral("stickers-vacio"));
    ASSERT_TRUE(lista && lista->widget() && vacio);
    QApplication::processEvents();
    // This is the lower edge of the message in the coordinates of the scrolled content. The
    // content may reach 16 px below it, or fill the viewport if that is taller, so an edge at 900
    // allows 916.
    const int fin = vacio->mapTo(lista->widget(), QPoint(0, vacio->height())).y();
    EXPECT_LE(lista->widget()->height(), std::max(lista->viewport()->height(), fin + 16));
    lista->verticalScrollBar()->setValue(lista->verticalScrollBar()->maximum());
    const QRect enVista(vacio->mapTo(lista->viewport(), QPoint(0, 0)), vacio->size());
    EXPECT_TRUE(lista->viewport()->rect().intersects(enVista));
}

TEST_F(PickerDeStickers, APackStickerJoinsTheCollectionBeforeItIsHandedOnEveryTime) {
    abrir();
    const QString primero = mandar(QStringLiteral("cafe"));
    ASSERT_FALSE(primero.isEmpty());
    // Checked without waiting: the sticker must already be in the collection when the signal
    // arrives.
    EXPECT_TRUE(c->misStickers().contains(primero));
    const QString segundo = mandar(QStringLiteral("cafe"));
    ASSERT_FALSE(segundo.isEmpty());
    // Sending the same pack sticker again makes a new entry with its own URL, hence two entries
    // afterwards.
    EXPECT_NE(segundo, primero);
    EXPECT_EQ(c->misStickers().size(), 2);
    ASSERT_TRUE(waitUntil([&] { return celdaMia(*hoja, segundo) != nullptr; }, 2000));
    EXPECT_EQ(titulos(*hoja), (QStringList{QStringLiteral("MIS STICKERS"), QStringLiteral("TOLVAN")}));
    EXPECT_EQ(hoja->findChild<QWidget*>(QStringLiteral("stickers-vacio")), nullptr);

    // An own sticker is sent by its stored URL.
    QSignalSpy elegidos(hoja.get(), &StickerPickerSheet::alElegir);
    QTest::mouseClick(celdaMia(*hoja, primero), Qt::LeftButton);
    // No wait is needed here, since an own sticker is handed over during the click itself.
    ASSERT_EQ(elegidos.size(), 1);
    EXPECT_EQ(elegidos.at(0).at(0).toString(), primero);
}

TEST_F(PickerDeStickers, LongPressAndRightClickOfferTheSameOptionsAndAFavouriteMovesAtOnce) {
    abrir();
    const QString url = mandar(QStringLiteral("idea"));
    ASSERT_TRUE(waitUntil([&] { return celdaMia(*hoja, url) != nullptr; }, 2000));

    QTest::mouseClick(celdaMia(*hoja, url), Qt::RightButton);
    ASSERT_NE(capa(), nullptr);
    auto* fav = capa()->findChild<QPushButton*>(QStringLiteral("stickers-opcion-favorito"));
    ASSERT_NE(fav, nullptr);
    EXPECT_EQ(fav->accessibleName(), QStringLiteral("Agregar a favoritos"));
    capa()->cerrar();
    // Runs pending deleteLater calls at once, so that the closed layer is gone before the long
    // press looks for a new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(waitUntil([&] { return capa() == nullptr; }, 2000));

    QTest::mousePress(celdaMia(*hoja, url), Qt::LeftButton);
    // The button stays down while the event loop runs, which lets the long press fire; the release
    // comes only after the layer has opened.
    ASSERT_TRUE(waitUntil([&] { return capa() != nullptr; }, 2000));
    QTest::mouseRelease(celdaMia(*hoja, url), Qt::LeftButton);
    capa()->findChild<QPushButton*>(QStringLiteral("stickers-opcion-favorito"))->click();
    ASSERT_TRUE(waitUntil([&] { return titulos(*hoja).value(0) == QStringLiteral("FAVORITOS"); }, 2000));
    // The only own sticker is now a favourite, so the section for the rest disappears as well.
    EXPECT_EQ(titulos(*hoja), (QStringList{QStringLiteral("FAVORITOS"), QStringLiteral("TOLVAN")}));
    // The favourites' title carries the star of the icon set; the other titles none.
    const auto estrellas = hoja->findChildren<VistaDeIcono*>(QStringLiteral("stickers-seccion-icono"));
    ASSERT_EQ(estrellas.size(), 1);
    EXPECT_EQ(estrellas.front()->nombre(), NombreDeIcono("star"));
    EXPECT_TRUE(c->esStickerFavorito(url));

    // Pack stickers have no options.
    QTest::mouseClick(hoja->findChild<QWidget*>(QStringLiteral("sticker-pack:idea")), Qt::RightButton);
    EXPECT_EQ(capa(), nullptr);
}

TEST_F(PickerDeStickers, OnlyAConfirmedRemovalTakesTheStickerOut) {
    abrir();
    const QString url = mandar(QStringLiteral("fuego"));
    ASSERT_TRUE(waitUntil([&] { return celdaMia(*hoja, url) != nullptr; }, 2000));
    // The two refusals come first because the last answer removes the sticker that all three
    // rounds use.
    for (const char* respuesta : {"stickers-quitar-cancelar", "barrera", "stickers-quitar-si"}) {
        hoja->_confirmarQuitar(url);
        ASSERT_NE(capa(), nullptr) << respuesta;
        // The barrier is no button, so leaving by it is played through the layer itself.
        if (QLatin1String(respuesta) == QLatin1String("barrera"))
            capa()->intentarSalir();
        else
            capa()->findChild<QPushButton*>(QLatin1String(respuesta))->click();
        ASSERT_TRUE(waitUntil([&] { return capa() == nullptr; }, 2000)) << respuesta;
        // The pause gives a wrong removal time to happen, and the reload then refreshes the
        // collection before it is checked.
        QTest::qWait(50);
        runTask(c->loadStickers(true));
        EXPECT_EQ(c->misStickers().contains(url), QLatin1String(respuesta) != QLatin1String("stickers-quitar-si"))
            << respuesta;
    }
    ASSERT_TRUE(waitUntil([&] { return celdaMia(*hoja, url) == nullptr; }, 2000));
}

TEST_F(PickerDeStickers, TheStickerSheetTogglesTheFavouriteAndForwards) {
    // No address: nothing opens.
    EXPECT_FALSE(runTask(mostrarVistaDeSticker(&ventana, c.get(), std::nullopt)));
    EXPECT_FALSE(runTask(mostrarVistaDeSticker(&ventana, c.get(), QString())));
    EXPECT_EQ(capa(), nullptr);

    abrir();
    const QString url = mandar(QStringLiteral("risa"));
    bool listo = false, reenviar = false;
    // The lambda and both flags must outlive the coroutine, which reaches them through the
    // captures. They are locals declared before the task for that reason.
    auto correr = [&]() -> QCoro::Task<void> {
        auto vista = mostrarVistaDeSticker(&ventana, c.get(), url);
        reenviar = co_await std::move(vista);
        listo = true;
    };
    auto tarea = correr();
    // The task runs up to its first suspension when called, so the layer is already open here.
    ASSERT_NE(capa(), nullptr);
    auto* fav = capa()->findChild<QPushButton*>(QStringLiteral("vista-sticker-favorito"));
    EXPECT_EQ(fav->accessibleName(), QStringLiteral("Agregar a favoritos"));
    EXPECT_FALSE(capa()->findChild<QLabel*>(QStringLiteral("vista-sticker-animado"))->isVisible());
    EXPECT_EQ(nombreDeIcono(fav->icon()), NombreDeIcono("star_border"));
    fav->click();
    // The same button is updated in place, so the pointer stays usable through both toggles. The
    // change is awaited because it does not have to be complete when click returns.
    ASSERT_TRUE(waitUntil([&] { return fav->accessibleName() == QStringLiteral("En favoritos"); }, 2000));
    EXPECT_EQ(fav->text(), QStringLiteral("En favoritos"));
    EXPECT_EQ(nombreDeIcono(fav->icon()), NombreDeIcono("star"));
    fav->click();  // "En favoritos" takes it out again
    ASSERT_TRUE(waitUntil([&] { return fav->accessibleName() == QStringLiteral("Agregar a favoritos"); }, 2000));
    EXPECT_FALSE(c->esStickerFavorito(url));
    capa()->findChild<QPushButton*>(QStringLiteral("vista-sticker-reenviar"))->click();
    ASSERT_TRUE(waitUntil([&] { return listo; }, 2000));
    EXPECT_TRUE(reenviar);
}

TEST_F(PickerDeStickers, AGifStickerIsAnimatedEvenWhenTheControllerDoesNotListIt) {
    bool listo = false;
    auto correr = [&]() -> QCoro::Task<void> {
        auto vista = mostrarVistaDeSticker(&ventana, c.get(), QStringLiteral("/uploads/ajeno.gif"));
        co_await std::move(vista);
        listo = true;
    };
    auto tarea = correr();
    ASSERT_NE(capa(), nullptr);
    // The URL was not added to the collection, so the animated mark has to work without an entry
    // there.
    EXPECT_TRUE(capa()->findChild<QLabel*>(QStringLiteral("vista-sticker-animado"))->isVisible());
    capa()->cerrar();
    // Closing the layer must also finish the awaited task; otherwise its caller would hang.
    ASSERT_TRUE(waitUntil([&] { return listo; }, 2000));
}

}  // namespace
}  // namespace tolvan::test

// The user's sticker collection: loading, uploads, adoption and favourites against fake
// server access.

#include "features/workspace/presentation/controllers/contexto_del_controlador.h"
#include "core/net/api_exception.h"
#include "features/workspace/presentation/controllers/send/coleccion_de_stickers.h"
#include "support/run_task.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <vector>

namespace tolvan {
namespace {

// Drives the sticker collection against an in-memory server that records reads, additions and
// uploads and can be told to fail either reads or additions. An upload passes from the fake maker
// to subirBytes, then to addSticker, and ends with the collection being read again. The fixture
// hands ownership of the fake to the collection but keeps a reference, so tests can switch
// failures on between calls and inspect what was requested.
class FakeAccesoAStickers : public AccesoAStickers {
public:
    QCoro::Task<std::vector<Json>> stickers() override {
        // Counted before the possible failure, so lecturas includes attempts that threw.
        ++lecturas;
        if (falloAlLeer) throw ApiException(500, QStringLiteral("caído"));
        std::vector<Json> copia = coleccion;  // QCoro's co_return would move out of a member
        co_return copia;
    }
    QCoro::Task<void> addSticker(QString mediaUrl, std::optional<bool> favorito) override {
        // Recorded before the possible failure, so altas lists requests, whereas coleccion grows
        // just on success.
        altas.emplace_back(mediaUrl, favorito);
        if (falloAlAgregar) throw ApiException(500, QStringLiteral("caído"));
        // Appends at the end, so a later read returns the new sticker; an unstated favourite is
        // stored as false.
        coleccion.push_back(Json{{"mediaUrl", mediaUrl.toStdString()}, {"favorite", favorito.value_or(false)}});
        co_return;
    }
    // The address derives from the name alone: "sticker.png" gives "/uploads/sticker.png".
    QCoro::Task<QString> subirBytes(QByteArray bytes, QString nombre) override {
        subidas.emplace_back(bytes, nombre);
        co_return QStringLiteral("/uploads/") + nombre;
    }

    std::vector<Json> coleccion;
    bool falloAlLeer = false;
    bool falloAlAgregar = false;
    int lecturas = 0;
    std::vector<std::pair<QString, std::optional<bool>>> altas;
    std::vector<std::pair<QByteArray, QString>> subidas;
};

// Replaces image decoding with rules on the bytes: "roto" cannot be decoded, and a "gif" prefix
// means animated. "gif-bytes" becomes "gif-bytes-sticker" with true. The crop rectangle is
// ignored.
QCoro::Task<std::optional<StickerHecho>> fabricaFalsa(QByteArray bytes, std::optional<QRect>) {
    if (bytes == "roto") co_return std::nullopt;
    co_return StickerHecho{bytes + "-sticker", bytes.startsWith("gif")};
}

class ColeccionTest : public ::testing::Test, public ContextoDelControlador {
protected:
    // By the time accesoPropio is moved away, acceso is already bound to the object behind it,
    // because members are built in declaration order.
    ColeccionTest() : coleccion(std::move(accesoPropio), fabricaFalsa, *this) {
        // Of the four entries, the second has no mediaUrl and the last an empty one, so just two
        // can be listed.
        acceso.coleccion = {Json{{"mediaUrl", "/u/a.png"}, {"favorite", true}}, Json{{"favorite", true}},
                            Json{{"mediaUrl", "/u/b.gif"}, {"animated", true}}, Json{{"mediaUrl", ""}}};
    }

    void notificar() override { ++notificaciones; }
    QString chatActivoId() const override { return {}; }
    bool descartado() const override { return false; }
    // Alive as long as the fixture.
    std::weak_ptr<int> vida() const override { return vivo; }
    std::shared_ptr<int> vivo = std::make_shared<int>(0);

    // The collection owns its access; the test keeps a reference to look into it.
    std::unique_ptr<FakeAccesoAStickers> accesoPropio = std::make_unique<FakeAccesoAStickers>();
    // Refers to the object, not to the pointer, and so stays valid after the move for as long as
    // coleccion lives.
    FakeAccesoAStickers& acceso = *accesoPropio;
    int notificaciones = 0;
    // Declared last: it is built from the members above and destroyed before the counter and the
    // life token it can reach through the context.
    ColeccionDeStickers coleccion;
};

TEST_F(ColeccionTest, LoadsOnceListingOnlyEntriesWithAnAddress) {
    test::runTask(coleccion.loadStickers());
    EXPECT_EQ(coleccion.misStickers(), (QStringList{"/u/a.png", "/u/b.gif"}));
    EXPECT_TRUE(coleccion.esStickerFavorito(QStringLiteral("/u/a.png")));
    EXPECT_EQ(coleccion.animados(), (std::set<QString>{"/u/b.gif"}));
    EXPECT_TRUE(coleccion.stickersCargados());
    EXPECT_EQ(notificaciones, 1);
    // A second call without force must not reach the server again; passing true makes it read once
    // more.
    test::runTask(coleccion.loadStickers());
    EXPECT_EQ(acceso.lecturas, 1);
    test::runTask(coleccion.loadStickers(true));
    EXPECT_EQ(acceso.lecturas, 2);
}

// A failed read must not count as loaded. The second call is not forced and yet reads again, which
// makes two reads in total.
TEST_F(ColeccionTest, FailedFirstLoadLeavesItUnloadedSoTheNextCallFetches) {
    acceso.falloAlLeer = true;
    test::runTask(coleccion.loadStickers());
    EXPECT_FALSE(coleccion.stickersCargados());
    acceso.falloAlLeer = false;
    test::runTask(coleccion.loadStickers());
    EXPECT_TRUE(coleccion.stickersCargados());
    EXPECT_EQ(acceso.lecturas, 2);
}

struct CasoDeSubida {
    const char* nombre;
    const char* bytes;
    const char* archivo;  // nullptr: nothing uploaded
};

class SubidaDeSticker : public ColeccionTest, public ::testing::WithParamInterface<CasoDeSubida> {};

TEST_P(SubidaDeSticker, UploadsUnderTheNameOfItsKind) {
    const auto& c = GetParam();
    const auto url = test::runTask(coleccion.uploadSticker(QByteArray(c.bytes)));
    if (!c.archivo) {
        // When the maker fails, neither an upload nor an addition may reach the server.
        EXPECT_FALSE(url);
        EXPECT_TRUE(acceso.subidas.empty());
        EXPECT_TRUE(acceso.altas.empty());
        return;
    }
    ASSERT_EQ(acceso.subidas.size(), 1u);
    EXPECT_EQ(acceso.subidas[0].second, QString::fromLatin1(c.archivo));
    EXPECT_EQ(acceso.subidas[0].first, QByteArray(c.bytes) + "-sticker");
    ASSERT_TRUE(url);
    EXPECT_TRUE(coleccion.tengoSticker(url));  // the collection was reloaded
    // Uploading says nothing about favourites: the request carries nullopt, not false.
    EXPECT_EQ(acceso.altas[0].second, std::nullopt);
}

// The file name follows what the maker reports: "gif-bytes" is animated and goes up as
// sticker.gif, "png-bytes" as sticker.png.
INSTANTIATE_TEST_SUITE_P(Casos, SubidaDeSticker,
                         ::testing::Values(CasoDeSubida{"fija", "png-bytes", "sticker.png"},
                                           CasoDeSubida{"animada", "gif-bytes", "sticker.gif"},
                                           CasoDeSubida{"noSeDecodifica", "roto", nullptr}),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST_F(ColeccionTest, FavouriteAdoptsAtTheFrontAndAFailureTakesItBack) {
    test::runTask(coleccion.loadStickers());
    EXPECT_TRUE(test::runTask(coleccion.marcarStickerFavorito(QStringLiteral("/u/visto.png"), true)));
    // The fake appends at the end, so the front position has to come from the collection's own
    // insertion and not from the server's order.
    EXPECT_EQ(coleccion.misStickers().front(), QStringLiteral("/u/visto.png"));
    EXPECT_TRUE(coleccion.esStickerFavorito(QStringLiteral("/u/visto.png")));
    EXPECT_EQ(acceso.altas.back().second, std::optional<bool>(true));

    acceso.falloAlAgregar = true;
    // Taken before the failing request, to show that the list returns to exactly this state and
    // that the favourite mark is undone with it.
    const QStringList antes = coleccion.misStickers();
    EXPECT_FALSE(test::runTask(coleccion.marcarStickerFavorito(QStringLiteral("/u/otro.png"), true)));
    EXPECT_EQ(coleccion.misStickers(), antes);
    EXPECT_FALSE(coleccion.esStickerFavorito(QStringLiteral("/u/otro.png")));
}

TEST_F(ColeccionTest, ClearingAFavouriteKeepsTheSticker) {
    test::runTask(coleccion.loadStickers());
    // The sticker is already in the collection, so removing the favourite must change the mark and
    // leave the entry.
    EXPECT_TRUE(test::runTask(coleccion.marcarStickerFavorito(QStringLiteral("/u/a.png"), false)));
    EXPECT_FALSE(coleccion.esStickerFavorito(QStringLiteral("/u/a.png")));
    EXPECT_TRUE(coleccion.tengoSticker(QStringLiteral("/u/a.png")));
}

TEST_F(ColeccionTest, AdoptionSucceedsEvenWhenTheReloadFails) {
    test::runTask(coleccion.loadStickers());
    // Just reads fail from here, so the addition goes through and the reload after it does not.
    // The result reflects the addition; once that fails as well, it is false.
    acceso.falloAlLeer = true;
    EXPECT_TRUE(test::runTask(coleccion.adoptSticker(QStringLiteral("/u/nuevo.png"))));
    acceso.falloAlAgregar = true;
    EXPECT_FALSE(test::runTask(coleccion.adoptSticker(QStringLiteral("/u/otro.png"))));
}

// Counts the collection's notifications.
struct Avisos : ContextoDelControlador {
    void notificar() override { ++cuenta; }
    QString chatActivoId() const override { return {}; }
    bool descartado() const override { return false; }
    // Alive as long as the fixture.
    std::weak_ptr<int> vida() const override { return vivo; }
    std::shared_ptr<int> vivo = std::make_shared<int>(0);
    int cuenta = 0;
};

// First a collection with no server access, where changes give false, loading leaves it unloaded
// and no notification goes out. Then one with access, where an empty address is refused before a
// request is made.
TEST(ColeccionSinServidor, ChangesGiveFalseWithoutRequests) {
    Avisos avisos;
    int& notificaciones = avisos.cuenta;
    ColeccionDeStickers demo(nullptr, fabricaFalsa, avisos);
    EXPECT_FALSE(test::runTask(demo.adoptSticker(QStringLiteral("/u/a.png"))));
    EXPECT_FALSE(test::runTask(demo.marcarStickerFavorito(QStringLiteral("/u/a.png"), true)));
    EXPECT_FALSE(test::runTask(demo.uploadSticker(QByteArray("png"))));
    test::runTask(demo.loadStickers());
    EXPECT_FALSE(demo.stickersCargados());
    EXPECT_FALSE(demo.tengoSticker(std::nullopt));
    EXPECT_EQ(notificaciones, 0);

    auto propio = std::make_unique<FakeAccesoAStickers>();
    // Taken before the move, since propio is null afterwards.
    FakeAccesoAStickers& acceso = *propio;
    Avisos otros;
    ColeccionDeStickers conServidor(std::move(propio), fabricaFalsa, otros);
    EXPECT_FALSE(test::runTask(conServidor.adoptSticker(QString())));
    EXPECT_FALSE(test::runTask(conServidor.marcarStickerFavorito(QString(), true)));
    EXPECT_TRUE(acceso.altas.empty());
}

}  // namespace
}  // namespace tolvan

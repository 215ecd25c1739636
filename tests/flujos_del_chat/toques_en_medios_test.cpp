// Taps on a bubble's media in the open chat of the main screen signed in to tolvan-devserver:
// a video tile opens the video player, which plays the sample video the server serves; a
// sticker opens its sheet, whose forward button forwards that message.

#include "core/ui/deferred/partes_diferidas.h"
#include "features/workspace/presentation/views/workspace_view.h"
#include "features/workspace/presentation/widgets/dialogs/video_player_dialog.h"
#include "features/workspace/presentation/widgets/feed/chat_feed.h"
#include "features/workspace/presentation/widgets/feed/pintor_de_fila.h"
#include "support/pantalla_con_servidor.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

class ToquesEnMedios : public PantallaConServidorDePrueba {
protected:
    void SetUp() override {
        setCarpetaDePartes(QStringLiteral(TOLVAN_CARPETA_DE_PARTES));
        PantallaConServidorDePrueba::SetUp();
        pantallaEnChat(QStringLiteral("1"));
    }
    // A message of Contacto H. that the server pushes into the open chat; waits until the feed
    // shows it.
    void llega(const Json& mensaje) {
        Json m = mensaje;
        m["senderId"] = "u-contacto-h";
        m["sender"] = "Contacto H.";
        m["createdAtMs"] = QDateTime::currentMSecsSinceEpoch();
        ASSERT_EQ(server.push(Json{{"type", "message.new"}, {"chatId", "1"}, {"payload", m}}).status, 200);
        const QString id = QString::fromStdString(m.value("id", ""));
        ASSERT_TRUE(waitUntil([&] { return enElFeed(id) != nullptr; }, 5000));
    }
    // The message's tap zone for that action, in the feed's viewport, once in view.
    std::optional<QRectF> zona(const QString& id, const char* accion) {
        std::optional<QRectF> r;
        waitUntil(
            [&] {
                if (!centroDeFila(id)) return false;
                r = feed()->zonaEn(id, QString::fromLatin1(accion), id);
                return r.has_value();
            },
            5000);
        return r;
    }
    void tocar(const QRectF& r) {
        QTest::mouseClick(feed()->viewport(), Qt::LeftButton, Qt::NoModifier, r.center().toPoint());
    }
    static VideoPlayerDialog* reproductorAbierto() {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* d = qobject_cast<VideoPlayerDialog*>(w); d && d->isVisible()) return d;
        return nullptr;
    }
};

TEST_F(ToquesEnMedios, ElToqueEnUnVideoAbreElReproductorYElVideoAvanza) {
    if (!QFile::exists(QStringLiteral(TOLVAN_VIDEO_DE_MUESTRA)))
        GTEST_SKIP() << "the build had no gst-launch-1.0 (scripts/setup installs gstreamer1.0-tools)";
    llega(
        Json{{"id", "video-1"}, {"type", "video"}, {"text", "Video"}, {"mediaUrl", "/uploads/_video-de-muestra.webm"}});
    // A video still without its address has nothing to play: no zone.
    llega(Json{{"id", "video-2"}, {"type", "video"}, {"text", "Video"}});
    ASSERT_TRUE(centroDeFila(QStringLiteral("video-2")));
    EXPECT_FALSE(
        feed()->zonaEn(QStringLiteral("video-2"), QString::fromLatin1(kAccionAbrirVideo), QStringLiteral("video-2")));

    const auto r = zona(QStringLiteral("video-1"), kAccionAbrirVideo);
    ASSERT_TRUE(r);
    // The tile shows the play circle: a white play icon on the circle's dark veil, darker than
    // the tile around it (no text standing in for the icon).
    {
        const QImage tile = feed()->viewport()->grab().toImage();
        const QPoint centro = r->center().toPoint();
        const QColor icono = tile.pixelColor(centro);
        const QColor velo = tile.pixelColor(centro - QPoint(22, 0));
        const QColor fondo = tile.pixelColor(centro - QPoint(60, 0));
        EXPECT_GT(icono.lightness(), 230) << icono.name().toStdString();
        EXPECT_LT(velo.lightness() + 30, fondo.lightness())
            << velo.name().toStdString() << " sobre " << fondo.name().toStdString();
    }
    ASSERT_EQ(reproductorAbierto(), nullptr);
    tocar(*r);
    VideoPlayerDialog* reproductor = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (reproductor = reproductorAbierto()) != nullptr; }, 3000));
    ASSERT_TRUE(
        waitUntil([&] { return reproductor->listo() || reproductor->fallo() || reproductor->sinParte(); }, 20000));
    ASSERT_TRUE(reproductor->listo()) << "the sample video plays from the server's address";
    // It plays by itself: the position moves on.
    EXPECT_TRUE(waitUntil([&] { return reproductor->controlador()->posicion() > 300; }, 10000))
        << reproductor->controlador()->posicion();
    // Escape closes it.
    QPointer<VideoPlayerDialog> vivo(reproductor);
    QTest::keyClick(reproductor, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(vivo.isNull());
}

TEST_F(ToquesEnMedios, ElToqueEnUnStickerAbreSuHojaYSuBotonLoReenvia) {
    const std::string url = "/uploads/sticker-de-prueba.png";
    llega(Json{{"id", "sticker-1"}, {"type", "sticker"}, {"text", "Sticker"}, {"mediaUrl", url}});
    const auto r = zona(QStringLiteral("sticker-1"), kAccionAbrirSticker);
    ASSERT_TRUE(r);
    tocar(*r);
    auto* reenviar = esperarVisible<QPushButton>(QStringLiteral("vista-sticker-reenviar"));
    ASSERT_NE(reenviar, nullptr) << "the sticker's sheet opened";
    ASSERT_NE(esperarVisible(QStringLiteral("vista-sticker-favorito")), nullptr);
    ASSERT_TRUE(clic(reenviar));
    // The sheet closes first; the forward picker takes its place.
    ASSERT_TRUE(clic(esperarVisible(QStringLiteral("reenviar-chat-3"))));
    EXPECT_EQ(visible(QStringLiteral("vista-sticker-reenviar")), nullptr);
    ASSERT_TRUE(clic(esperarVisible(QStringLiteral("reenviar-confirmar"))));
    ASSERT_TRUE(waitUntil([&] { return toast() == QStringLiteral("Reenviado a Contacto H."); }, 3000))
        << toast().toStdString();
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const Json& m : mensajesDelServidor(QStringLiteral("3")))
                if (m.value("type", "") == "sticker" && m.value("mediaUrl", "") == url) return true;
            return false;
        },
        10000));
}

}  // namespace
}  // namespace tolvan::test

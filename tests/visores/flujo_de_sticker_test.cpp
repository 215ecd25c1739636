// Making a sticker from a picture against tolvan-devserver: the editor's answer goes to the
// controller, which makes, uploads and collects the sticker; the toasts tell the outcome.

#include <nlohmann/json.hpp>

#include "con_servidor.h"
#include "core/ui/toast/toast_view.h"
#include "core/ui/toast/toaster.h"
#include "features/multimedia/services/fabrica_de_stickers.h"
#include "features/workspace/presentation/controllers/lista/elegidor_de_imagenes.h"
#include "features/workspace/presentation/widgets/dialogs/editor_de_sticker.h"
#include "features/workspace/presentation/widgets/dialogs/flujo_de_sticker.h"

#include <QBuffer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWidget>

namespace tolvan::test {
namespace {

// Runs the sticker flow from the editor's answer to the collection and the toast, with a real
// controller talking to the test server. crear() starts the flow as a coroutine, waits for the
// editor to appear under the window, lets the test answer it and waits for the result. The toast
// on screen is shared state, so the fixture hides it before and after each test. Picking a file
// and cutting the square are tested apart from the editor.
QByteArray png(QSize tamano) {
    QImage imagen(tamano, QImage::Format_RGB32);
    imagen.fill(QColor(200, 80, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    imagen.save(&buffer, "PNG");
    return bytes;
}

// A picker that answers a fixed choice.
class ElegidorFijo : public ElegidorDeImagenes {
public:
    explicit ElegidorFijo(std::optional<Archivo> archivo) : archivo_(std::move(archivo)) {}
    // Answers none; the picking test gets its file through elegirArchivo.
    QCoro::Task<std::optional<Imagen>> elegirImagen(Origen, int, std::optional<int>, int) override {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<Archivo>> elegirArchivo(QStringList) override { co_return archivo_; }

private:
    std::optional<Archivo> archivo_;
};

// An empty string stands for no toast, so silence can be compared like a message.
QString textoDelToast() { return Toaster::enPantalla() ? Toaster::enPantalla()->texto() : QString(); }

class FlujoDeSticker : public ConServidorDePrueba {
protected:
    void SetUp() override {
        ConServidorDePrueba::SetUp();
        // A fatal failure in the base SetUp returns from that method alone; without this check the
        // controller would be built with no server ready.
        if (HasFatalFailure()) return;
        auto o = opciones();
        o.fabricaDeStickers = fabricaDeStickersEnSegundoPlano();
        c = std::make_unique<WorkspaceController>(std::move(o));
        cargar(*c);
        // Fills misStickers() first, so a test's count before the flow is that of the server's
        // collection.
        runTask(c->loadStickers(true));
        ventana.resize(900, 800);
        ventana.show();
        Toaster::ocultar();
    }
    void TearDown() override {
        Toaster::ocultar();
        ConServidorDePrueba::TearDown();
    }

    // Starts the flow, waits for the editor and lets `responder` answer it; the flow's answer.
    std::optional<QString> crear(QByteArray bytes, WorkspaceController* controlador,
                                 const std::function<void(EditorDeSticker&)>& responder) {
        bool listo = false;
        std::optional<QString> url;
        // The coroutine uses its captures through this lambda object, which therefore needs a name
        // and must live until the flow ends; a temporary lambda would leave them dangling.
        auto correr = [&]() -> QCoro::Task<void> {
            auto flujo = crearStickerConEditor(&ventana, bytes, controlador);
            url = co_await std::move(flujo);
            listo = true;
        };
        // The task runs at once up to its first wait, then control returns here with the flow
        // pending on the editor.
        auto tarea = correr();
        EditorDeSticker* editor = nullptr;
        EXPECT_TRUE(
            waitUntil([&] { return (editor = ventana.findChild<EditorDeSticker*>()) && editor->tamano(); }, 5000));
        // EXPECT does not stop the method, and ASSERT cannot be used where a value is returned, so
        // a missing editor is skipped by hand.
        if (editor) responder(*editor);
        // Keeps events running until the flow has returned, which includes making and uploading
        // the sticker.
        EXPECT_TRUE(waitUntil([&] { return listo; }, 10000));
        return url;
    }

    QWidget ventana;
};

TEST_F(FlujoDeSticker, TheChosenSquareBecomesASavedStickerOfTheCollection) {
    const int antes = c->misStickers().size();
    // The picture is twice as wide as high and the selection is left as the editor proposes it.
    const auto url = crear(png(QSize(600, 300)), c.get(), [](EditorDeSticker& e) {
        e.findChild<QPushButton*>(QStringLiteral("editor-sticker-crear"))->click();
    });
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(textoDelToast(), QStringLiteral("Sticker guardado en \"Mis stickers\""));
    EXPECT_EQ(c->misStickers().size(), antes + 1);
    EXPECT_TRUE(c->misStickers().contains(*url));
}

TEST_F(FlujoDeSticker, ClosingTheEditorUploadsNothingAndSaysNothing) {
    const QStringList antes = c->misStickers();
    const auto url = crear(png(QSize(300, 300)), c.get(), [](EditorDeSticker& e) {
        e.findChild<QToolButton*>(QStringLiteral("editor-sticker-cerrar"))->click();
    });
    EXPECT_FALSE(url.has_value());
    EXPECT_EQ(Toaster::enPantalla(), nullptr);
    // Loads the list again from the server, so a sticker uploaded without the local list knowing
    // would show up in the comparison.
    runTask(c->loadStickers(true));
    EXPECT_EQ(c->misStickers(), antes);
}

TEST_F(FlujoDeSticker, AControllerThatMakesNoStickerGivesTheFailureToast) {
    WorkspaceController sinServidor;  // demo mode: every upload gives none
    const auto url = crear(png(QSize(300, 300)), &sinServidor, [](EditorDeSticker& e) { e.crear(); });
    EXPECT_FALSE(url.has_value());
    EXPECT_EQ(textoDelToast(), QStringLiteral("No se pudo crear el sticker con esa imagen"));
    sinServidor.dispose();
}

TEST_F(FlujoDeSticker, PickingTellsAnUnreadableFileAndStaysQuietWhenNothingIsPicked) {
    // Both cases give no bytes; the toast alone separates picking nothing from picking a file that
    // cannot be read.
    struct Caso {
        std::optional<ElegidorDeImagenes::Archivo> archivo;
        QString toast;
    } casos[] = {
        {std::nullopt, QString()},
        {ElegidorDeImagenes::Archivo{dir.path() + QStringLiteral("/no-esta.png"), QStringLiteral("no-esta.png")},
         QStringLiteral("No se pudo usar esa imagen como sticker")},
    };
    for (const auto& caso : casos) {
        Toaster::ocultar();
        auto elegidor = std::make_shared<ElegidorFijo>(caso.archivo);
        const auto bytes = runTask(elegirImagenParaSticker(&ventana, elegidor));
        EXPECT_FALSE(bytes.has_value());
        EXPECT_EQ(textoDelToast(), caso.toast);
    }
}

TEST(FabricaDeStickers, TheSquareInPixelsPicksThatPartOfThePicture) {
    // Red on the left and blue on the right, so a square cut from the wrong place brings in red.
    QImage mitades(600, 300, QImage::Format_RGB32);
    mitades.fill(Qt::red);
    for (int y = 0; y < 300; ++y)
        for (int x = 300; x < 600; ++x) mitades.setPixelColor(x, y, Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    mitades.save(&buffer, "PNG");

    // The square comes as fractions of the picture: x 0.5 * 600 = 300, width 0.5 * 600 = 300,
    // height 1 * 300 = 300.
    const auto recorte = recorteEnPixeles(bytes, QRectF(0.5, 0, 0.5, 1));
    ASSERT_TRUE(recorte.has_value());
    EXPECT_EQ(*recorte, QRect(300, 0, 300, 300));
    const auto hecho = runTask(fabricaDeStickersEnSegundoPlano()(bytes, recorte));
    ASSERT_TRUE(hecho.has_value());
    const QImage sticker = QImage::fromData(hecho->bytes);
    EXPECT_EQ(sticker.size(), QSize(256, 256));
    // The centre and two opposite corners, 2 pixels in from the edges of the 256 pixel sticker.
    // The comparison is exact, so a changed shade fails as well.
    for (QPoint p : {QPoint(2, 2), QPoint(128, 128), QPoint(253, 253)})
        EXPECT_EQ(sticker.pixelColor(p), QColor(Qt::blue)) << p.x() << "," << p.y();
    // Bytes that are not a picture have no size to apply the fractions to, and the answer is none.
    EXPECT_FALSE(recorteEnPixeles(QByteArray("nada"), QRectF(0, 0, 1, 1)).has_value());
}

}  // namespace
}  // namespace tolvan::test

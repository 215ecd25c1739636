// The desktop picker: pictures fitted and encoded as asked, files chosen through the system's
// open-file dialog without a nested event loop.

#include "features/workspace/presentation/views/elegidor_de_escritorio.h"
#include "support/run_task.h"

#include <QApplication>
#include <QBuffer>
#include <QFileDialog>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tolvan::test {
namespace {

// With conAlfa the fill has alpha 100 out of 255, so the picture is really translucent and not
// just stored in a format with an alpha channel. The buffer writes straight into bytes, which is
// declared first and so outlives it.
QByteArray codificada(QSize tamano, bool conAlfa, const char* formato) {
    QImage imagen(tamano, conAlfa ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    imagen.fill(conAlfa ? QColor(10, 20, 30, 100) : QColor(10, 20, 30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    imagen.save(&buffer, formato);
    return bytes;
}

TEST(ElegidorDeEscritorio, PicturesShrinkToFitAndNeverGrow) {
    struct Caso {
        QSize original;
        bool conAlfa;
        int ancho;
        std::optional<int> alto;
        QSize esperado;
        const char* formato;
        const char* nombre;
    };
    // The smaller ratio decides, and the size is never enlarged. 4000x3000 at width 1280 scales by
    // 0.32 to 1280x960; 800x600 is already narrower and stays. 1000x2000 within 512x512 has ratios
    // 0.512 and 0.256, so it becomes 256x512. The input is always a PNG called playa.png: opaque
    // pictures come out as JPEG with the name changed to .jpg, while the translucent one stays
    // PNG, as JPEG has no alpha.
    const std::vector<Caso> casos = {
        {{4000, 3000}, false, 1280, std::nullopt, {1280, 960}, "JPEG", "playa.jpg"},
        {{800, 600}, false, 1280, std::nullopt, {800, 600}, "JPEG", "playa.jpg"},
        {{1000, 2000}, false, 512, 512, {256, 512}, "JPEG", "playa.jpg"},
        {{400, 400}, true, 200, 200, {200, 200}, "PNG", "playa.png"},
    };
    for (const auto& c : casos) {
        const auto r =
            ElegidorDeEscritorio::ajustar(codificada(c.original, c.conAlfa, "PNG"), "playa.png", c.ancho, c.alto, 80);
        ASSERT_TRUE(r.has_value()) << c.original.width();
        QImage leida;
        ASSERT_TRUE(leida.loadFromData(r->bytes, c.formato)) << c.formato;
        EXPECT_EQ(leida.size(), c.esperado) << c.original.width() << "x" << c.original.height();
        EXPECT_EQ(r->nombre, c.nombre);
    }
    EXPECT_FALSE(ElegidorDeEscritorio::ajustar("no es una imagen", "x.png", 100, std::nullopt, 80).has_value());
}

// The dialog answers through its own signal: chosen, then cancelled.
TEST(ElegidorDeEscritorio, FilesComeFromTheOpenDialogOrNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ruta = dir.filePath("informe.pdf");
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF");
    f.close();
    ElegidorDeEscritorio elegidor(nullptr);
    // Looks the dialog up afresh on each call and skips hidden ones, so a dialog already answered
    // is not mistaken for the next.
    const auto dialogo = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) return d;
        return static_cast<QFileDialog*>(nullptr);
    };

    // The task is kept rather than passed to runTask straight away, which would wait for an answer
    // that only the lines below give.
    auto tarea = elegidor.elegirArchivo({"pdf"});
    ASSERT_TRUE(waitUntil([&] { return dialogo() != nullptr; }, 5000));
    EXPECT_TRUE(dialogo()->nameFilters().join(' ').contains("*.pdf"));
    dialogo()->selectFile(ruta);
    // QFileDialog declares accept() protected, so it is invoked by name through the meta-object.
    QMetaObject::invokeMethod(dialogo(), "accept");
    const auto elegido = runTask(std::move(tarea));
    ASSERT_TRUE(elegido.has_value());
    EXPECT_EQ(elegido->ruta, ruta);
    EXPECT_EQ(elegido->nombre, "informe.pdf");

    auto otra = elegidor.elegirImagen(ElegidorDeImagenes::Origen::galeria, 100, std::nullopt, 80);
    ASSERT_TRUE(waitUntil([&] { return dialogo() != nullptr; }, 5000));
    // Cancelling must still finish the task, with an empty result, or the runTask below would have
    // nothing to return.
    dialogo()->reject();
    EXPECT_FALSE(runTask(std::move(otra)).has_value());
    // Without a camera nothing is taken.
    EXPECT_FALSE(runTask(elegidor.elegirImagen(ElegidorDeImagenes::Origen::camara, 100, std::nullopt, 80)).has_value());
}

}  // namespace
}  // namespace tolvan::test

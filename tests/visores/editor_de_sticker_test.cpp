// The sticker editor: the square's side, the chosen square in fractions, the pan-and-zoom
// limits, and the page's states (reading, animated, unreadable, closed).

#include "features/multimedia/services/codificador_gif.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/dialogs/editor_de_sticker.h"
#include "support/run_task.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace tolvan::test {
namespace {

QByteArray png(QSize tamano) {
    QImage imagen(tamano, QImage::Format_RGB32);
    imagen.fill(QColor(40, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    imagen.save(&buffer, "PNG");
    return bytes;
}

QByteArray gif(int cuadros) {
    std::vector<CuadroDeGif> lista;
    for (int i = 0; i < cuadros; ++i) {
        QImage imagen(40, 30, QImage::Format_RGBA8888);
        // Hues are 40 degrees apart, so the frames of a short animation all differ: 0, 40 and 80
        // for three.
        imagen.fill(QColor::fromHsv(i * 40, 255, 255));
        lista.push_back({imagen, 100});
    }
    return codificarGif(lista);
}

// Waits for either outcome, a known size or an error, because the editor may still be reading when
// its constructor returns. A time-out is recorded but does not stop the calling test.
void esperarLectura(const EditorDeSticker& editor) {
    // QTest's QTRY_ macros report to QTest's log, not to this test: a time-out must fail here.
    EXPECT_TRUE(waitUntil([&] { return editor.tamano() || editor.error(); }, 5000)) << "the editor never finished reading";
}

// Compares the edges of a crop given in fractions of the picture. In a QRectF right() is left plus
// width, without the off-by-one of QRect, so 1 is the picture's far edge.
void esperarCuadro(const QRectF& r, double izquierda, double arriba, double derecha, double abajo,
                   const std::string& caso) {
    EXPECT_NEAR(r.left(), izquierda, 1e-9) << caso;
    EXPECT_NEAR(r.top(), arriba, 1e-9) << caso;
    EXPECT_NEAR(r.right(), derecha, 1e-9) << caso;
    EXPECT_NEAR(r.bottom(), abajo, 1e-9) << caso;
}

TEST(GeometriaDeSticker, TheSquaresSideFollowsTheBodyWithinItsBounds) {
    // The bounds are 160 and 440. In the first row the height leaves 300 − 120 − 32 = 148, raised
    // to 160; in the second it leaves 848, cut to 440.
    struct Caso {
        double ancho, alto, lado;
    } casos[] = {
        {400, 300, 160},    // below the minimum
        {1000, 1000, 440},  // above the maximum
        {300, 400, 248},    // the width rules: 300 − 32
        {900, 400, 248},    // the height rules: 400 − 120 − 32
    };
    for (const auto& c : casos)
        EXPECT_DOUBLE_EQ(GeometriaDeSticker::ladoDelCuadro(c.ancho, c.alto), c.lado) << c.ancho << "×" << c.alto;
}

TEST(GeometriaDeSticker, AnUntouchedPictureGivesItsCentredSquareWhateverTheSide) {
    // The picture is scaled to cover the square. At side 300 it is shown as 300×600 and shifted up
    // by 150, so the crop runs from 150/600 = 0.25 to 450/600 = 0.75. As these are fractions,
    // every side gives the same result.
    for (double lado : {160.0, 300.0, 440.0}) {
        const QSizeF mostrado = GeometriaDeSticker::tamanoMostrado(QSize(1000, 2000), lado);
        EXPECT_DOUBLE_EQ(mostrado.width(), lado);
        const QTransform t = GeometriaDeSticker::centrada(mostrado, lado);
        esperarCuadro(GeometriaDeSticker::recorte(t, mostrado, lado), 0, 0.25, 1, 0.75,
                      "1000×2000 at side " + std::to_string(lado));
    }
    // A wide picture is cut at the sides instead: shown as 600×200 and shifted left by 200, it
    // keeps 200/600 to 400/600.
    const QSizeF ancho = GeometriaDeSticker::tamanoMostrado(QSize(3000, 1000), 200);
    esperarCuadro(GeometriaDeSticker::recorte(GeometriaDeSticker::centrada(ancho, 200), ancho, 200), 1.0 / 3, 0,
                  2.0 / 3, 1, "3000×1000");
}

TEST(GeometriaDeSticker, ZoomAndPanStayWithinTheirLimits) {
    const double lado = 200;
    const QSizeF mostrado = GeometriaDeSticker::tamanoMostrado(QSize(500, 500), lado);
    // Twice at the top-left corner: the top-left quarter.
    esperarCuadro(GeometriaDeSticker::recorte(QTransform(2, 0, 0, 2, 0, 0), mostrado, lado), 0, 0, 0.5, 0.5,
                  "zoom 2 at the corner");

    // The picture is shown at 200×200, so at zoom z the offset may run from 200 − 200z to 0. The
    // zoom is limited first: 0.5 becomes 1, whose only offset is 0, so −10 is dropped. Zoom 2
    // allows −200 to 0, so −500 and −250 both end at −200.
    struct Caso {
        QTransform pedida;
        double escala, dx, dy;
        const char* que;
    } casos[] = {
        {QTransform(20, 0, 0, 20, 0, 0), 8, 0, 0, "zoom capped at 8"},
        {QTransform(0.5, 0, 0, 0.5, -10, -10), 1, 0, 0, "zoom at least 1, then no gap"},
        {QTransform(2, 0, 0, 2, 50, 30), 2, 0, 0, "the left and top edges never come inside"},
        {QTransform(2, 0, 0, 2, -500, -250), 2, -200, -200, "nor the right and bottom edges"},
        {QTransform(2, 0, 0, 2, -120, -80), 2, -120, -80, "inside the limits: untouched"},
    };
    for (const auto& c : casos) {
        const QTransform t = GeometriaDeSticker::limitada(c.pedida, mostrado, lado);
        EXPECT_DOUBLE_EQ(t.m11(), c.escala) << c.que;
        EXPECT_DOUBLE_EQ(t.m22(), c.escala) << c.que;
        EXPECT_DOUBLE_EQ(t.dx(), c.dx) << c.que;
        EXPECT_DOUBLE_EQ(t.dy(), c.dy) << c.que;
    }
}

class EditorDeStickerEnVentana : public ::testing::Test {
protected:
    // At this height the side reaches its maximum, since 800 − 152 = 648 is over 440. The window
    // must be shown because isVisible() on a child is false while an ancestor is hidden.
    void SetUp() override {
        ventana_.resize(900, 800);
        ventana_.show();
    }
    // Carries out pending deleteLater() calls while the window is still alive, instead of leaving
    // them for a later test.
    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    QLabel* etiqueta(EditorDeSticker& e, const char* nombre) { return e.findChild<QLabel*>(QLatin1String(nombre)); }

    QWidget ventana_;
};

TEST_F(EditorDeStickerEnVentana, ShowsThePillOnlyForAnimatedPicturesAndTheErrorForUnreadableOnes) {
    struct Caso {
        QByteArray bytes;
        bool animado, error;
        const char* que;
    } casos[] = {
        {gif(3), true, false, "three-frame GIF"},
        {gif(1), false, false, "single-frame GIF"},
        {png(QSize(300, 200)), false, false, "PNG"},
        {QByteArray("no es una imagen"), false, true, "unreadable bytes"},
    };
    for (const auto& c : casos) {
        // It has a parent but lives on the stack: it is destroyed at the end of each turn, before
        // the window, and leaves the parent's list of children, so it is not deleted twice.
        EditorDeSticker editor(c.bytes, &ventana_);
        editor.show();
        esperarLectura(editor);
        EXPECT_EQ(editor.animado(), c.animado) << c.que;
        EXPECT_EQ(editor.error(), c.error) << c.que;
        EXPECT_EQ(etiqueta(editor, "editor-sticker-animado")->isVisible(), c.animado) << c.que;
        if (c.animado) {
            // The pill reads "Sticker animado" after a GIF icon drawn in the accent colour.
            QLabel* pastilla = etiqueta(editor, "editor-sticker-animado");
            EXPECT_EQ(pastilla->text(), QStringLiteral("Sticker animado"));
            const QColor acento = TolvanColorsX::colors(&editor).acento;
            const QImage imagen = pastilla->grab().toImage();
            const double dpr = imagen.devicePixelRatio();
            int tinta = 0;
            // The icon box spans 12 to 28 in logical pixels, while the grabbed image is in device
            // pixels. At a ratio of 2 the columns are 24 to 55.
            for (int x = int(12 * dpr); x < int(28 * dpr); ++x) {
                for (int y = 0; y < imagen.height(); ++y) {
                    // A pixel counts as accent ink when its three channel differences add up to
                    // less than 60, which lets in slightly blended edge pixels.
                    const QColor p = imagen.pixelColor(x, y);
                    if (std::abs(p.red() - acento.red()) + std::abs(p.green() - acento.green()) +
                            std::abs(p.blue() - acento.blue()) <
                        60)
                        ++tinta;
                }
            }
            EXPECT_GT(tinta, 12) << "the icon box holds accent ink";
        }
        EXPECT_EQ(etiqueta(editor, "editor-sticker-error")->isVisible(), c.error) << c.que;
        EXPECT_EQ(editor.findChild<QPushButton*>(QStringLiteral("editor-sticker-crear"))->isVisible(), !c.error)
            << c.que;
    }
}

TEST_F(EditorDeStickerEnVentana, AnswersTheSquareUnderTheFrameOrNothingWhenClosed) {
    auto* editor = new EditorDeSticker(png(QSize(1000, 2000)), &ventana_);
    editor->show();
    esperarLectura(*editor);
    EXPECT_DOUBLE_EQ(editor->lado(), 440);
    // Dragging up by a whole frame moves the square down by a quarter of the picture, and no
    // further than the bottom edge.
    const QRectF marco = editor->cuadro();
    // The picture is shown at 440×880 with offset −220. A drag of −440 asks for −660 and is held
    // at 440 − 880 = −440, so the crop starts at 440/880 = 0.5. Ending on the limit also hides the
    // rounding of toPoint().
    QTest::mousePress(editor, Qt::LeftButton, {}, marco.center().toPoint());
    QTest::mouseMove(editor, (marco.center() - QPointF(0, 440)).toPoint());
    QTest::mouseRelease(editor, Qt::LeftButton, {}, (marco.center() - QPointF(0, 440)).toPoint());
    esperarCuadro(editor->_recorteActual(), 0, 0.5, 1, 1, "dragged to the bottom edge");

    // A spy records only what is emitted after it is made, so it has to exist before the click.
    QSignalSpy respuestas(editor, &EditorDeSticker::terminado);
    editor->findChild<QPushButton*>(QStringLiteral("editor-sticker-crear"))->click();
    ASSERT_EQ(respuestas.size(), 1);
    const auto recorte = respuestas.at(0).at(0).value<std::optional<QRectF>>();
    ASSERT_TRUE(recorte.has_value());
    esperarCuadro(*recorte, 0, 0.5, 1, 1, "answer");

    auto* otro = new EditorDeSticker(png(QSize(200, 200)), &ventana_);
    otro->show();
    QSignalSpy cerrado(otro, &EditorDeSticker::terminado);
    otro->findChild<QToolButton*>(QStringLiteral("editor-sticker-cerrar"))->click();
    ASSERT_EQ(cerrado.size(), 1);
    // Closing still emits terminado once; the empty optional is what tells it from an accepted
    // square.
    EXPECT_FALSE(cerrado.at(0).at(0).value<std::optional<QRectF>>().has_value());
}

TEST_F(EditorDeStickerEnVentana, ANewSideResetsPanAndZoomAndTheWheelZoomsAroundThePointer) {
    EditorDeSticker editor(png(QSize(800, 800)), &ventana_);
    editor.show();
    esperarLectura(editor);
    const QRectF marco = editor.cuadro();
    // The point is measured from the frame's top-left corner, not the widget's: that corner of the
    // picture stays put and the right and bottom halves leave the frame.
    editor.ampliar(2, QPointF(0, 0));
    esperarCuadro(editor._recorteActual(), 0, 0, 0.5, 0.5, "zoom 2 around the top-left corner");
    // One wheel notch is 120, so this single event carries 40 notches and asks for far more than
    // the highest zoom.
    QWheelEvent rueda(marco.center(), editor.mapToGlobal(marco.center()), {}, QPoint(0, 120 * 40), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&editor, &rueda);
    EXPECT_DOUBLE_EQ(editor.transformacion().m11(), 8);

    // The height now leaves 148, under the minimum side. An offset measured for side 440 would
    // mean another crop at 160, so it can't be carried over.
    ventana_.resize(400, 300);  // side 160: back to the centred picture at zoom 1
    EXPECT_DOUBLE_EQ(editor.lado(), 160);
    EXPECT_DOUBLE_EQ(editor.transformacion().m11(), 1);
    esperarCuadro(editor._recorteActual(), 0, 0, 1, 1, "after the new side");
}

}  // namespace
}  // namespace tolvan::test

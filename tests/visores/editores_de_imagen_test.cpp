// The photo composer with its crop-and-rotate and drawing editors, over a window.

#include "core/ui/iconos/icono.h"
#include "partes/editor_de_imagen/anotar_imagen_view.h"
#include "partes/editor_de_imagen/enviar_imagen_dialog.h"
#include "partes/editor_de_imagen/recortar_imagen_view.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace tolvan::test {
namespace {

// A one-colour picture: the tests below compare sizes and encoded bytes, not colours.
QByteArray png(QSize tamano) {
    QImage imagen(tamano, QImage::Format_RGB32);
    imagen.fill(QColor(40, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    imagen.save(&buffer, "PNG");
    return bytes;
}

// The composer over the window, shown with the caption focused.
EnviarImagenDialog* abrirCompositor(QWidget* ventana, const QByteArray& bytes, const QString& texto) {
    auto* dialogo = new EnviarImagenDialog(bytes, texto, ventana);
    dialogo->show();
    dialogo->pie()->setFocus();
    return dialogo;
}

template <typename T>
T* hijo(QWidget* w, const char* nombre) {
    // Searches all descendants by object name and gives nullptr when there is none, so a renamed
    // widget crashes the test instead of failing an expectation.
    return w->findChild<T*>(QString::fromLatin1(nombre));
}

class EditoresDeImagen : public ::testing::Test {
protected:
    void SetUp() override {
        ventana_.resize(900, 700);
        ventana_.show();
    }
    // Dialogs that asked to be deleted later are deleted here, before ventana_ is destroyed and
    // before another test starts.
    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    QWidget ventana_;
};

TEST_F(EditoresDeImagen, TheCropEditorsSaveButtonFollowsRealChanges) {
    RecortarImagenView vista(png(QSize(400, 300)), AjusteDeImagen::inicial(400, 300), &ventana_);
    vista.resize(900, 700);
    vista.show();
    auto* listo = hijo<QToolButton>(&vista, "recorte-listo");
    auto* girar = hijo<QToolButton>(&vista, "recorte-girar");
    auto* restablecer = hijo<QPushButton>(&vista, "recorte-restablecer");
    EXPECT_FALSE(listo->isEnabled());
    EXPECT_FALSE(restablecer->isEnabled());
    // Each click is a quarter turn, so the fourth comes back to 0° and the save button goes off
    // again. It follows the difference from the opening state, not the number of clicks.
    for (int i = 1; i <= 4; ++i) {
        girar->click();
        EXPECT_EQ(listo->isEnabled(), i < 4) << i << " turns";
    }
    EXPECT_EQ(listo->toolTip(), QStringLiteral("Sin cambios para guardar"));

    // Opened with an earlier crop, "Restablecer" is a change worth saving.
    const AjusteDeImagen previo = AjusteDeImagen::inicial(400, 300).conRecorte(QRectF(50, 50, 200, 150));
    RecortarImagenView otra(png(QSize(400, 300)), previo, &ventana_);
    otra.resize(900, 700);
    EXPECT_TRUE(hijo<QPushButton>(&otra, "recorte-restablecer")->isEnabled());
    hijo<QPushButton>(&otra, "recorte-restablecer")->click();
    EXPECT_TRUE(otra.ajuste().sinCambios());
    // The reset adjustment equals the untouched picture but differs from previo, with which this
    // view was opened, and that difference is what enables saving.
    EXPECT_TRUE(hijo<QToolButton>(&otra, "recorte-listo")->isEnabled());
}

TEST_F(EditoresDeImagen, CropHandlesAreFoundInOrder) {
    const AjusteDeImagen ajuste = AjusteDeImagen::inicial(400, 300).conRecorte(QRectF(100, 100, 200, 100));
    RecortarImagenView vista(png(QSize(400, 300)), ajuste, &ventana_);
    vista.resize(900, 700);
    // The crop in widget pixels depends on the view's size, so it is read after the resize.
    const QRectF r = vista._rectEnPantalla();
    using A = RecortarImagenView::Agarre;
    // The zones overlap and a corner wins over an edge, and an edge over the inside. (14, 14) from
    // the corner already lies inside the crop yet grabs the corner, and 10 px below the top edge
    // still grabs that edge.
    struct Caso {
        const char* nombre;
        QPointF punto;
        A agarre;
    } casos[] = {
        {"inside, 20 px from the top-left corner", r.topLeft() + QPointF(14, 14), A::supIzq},
        {"on the bottom-right corner", r.bottomRight(), A::infDer},
        {"on the top edge, mid-way", QPointF(r.center().x(), r.top() + 10), A::sup},
        {"on the left edge band beyond the corner zone", QPointF(r.left() - 10, r.center().y()), A::izq},
        {"on the bottom edge 20 px past the right end", QPointF(r.right() + 20, r.bottom() + 40), A::ninguno},
        {"inside", r.center(), A::mover},
        {"far outside", r.bottomRight() + QPointF(100, 100), A::ninguno},
    };
    for (const auto& caso : casos) EXPECT_EQ(vista._queSeAgarra(caso.punto), caso.agarre) << caso.nombre;

    // Dragging the left edge across the right one stops 16 canvas pixels before it.
    vista.empezarArrastre(QPointF(r.left(), r.center().y()));
    // The crop's right edge is at 300, so the left one stops at 284 however far the pointer goes.
    vista._arrastrar(QPointF(1000, 0));
    EXPECT_NEAR(vista.ajuste().recorte().width(), 16, 1e-6);
    vista.terminarArrastre();
    const QRectF antes = vista.ajuste().recorte();
    vista.empezarArrastre(r.bottomRight() + QPointF(100, 100));
    vista._arrastrar(QPointF(30, 30));
    EXPECT_EQ(vista.ajuste().recorte(), antes) << "a press on nothing drags nothing";
}

TEST_F(EditoresDeImagen, TheWheelSnapsAndClamps) {
    RuletaDeGiro ruleta;
    std::vector<double> cambios;
    // The lambda sets the reported angle back on the wheel, so the next _cambiar is compared with
    // that angle and not with 0.
    QObject::connect(&ruleta, &RuletaDeGiro::alCambiar, [&](double g) {
        cambios.push_back(g);
        ruleta.setGrados(g);
    });
    // The snapped angle equals the current one, so no change is announced at all, not even a
    // change to 0.
    ruleta._cambiar(0 - 3.4 / RuletaDeGiro::kPixelesPorGrado);
    EXPECT_TRUE(cambios.empty()) << "under 0.6° from 0 stays 0";
    ruleta._cambiar(80);
    // _cambiar takes an absolute angle: coming from 45 it ends at the limit −45, not at 45 − 80 =
    // −35.
    ruleta._cambiar(-80);
    ASSERT_EQ(cambios.size(), 2u);
    EXPECT_EQ(cambios[0], 45);
    EXPECT_EQ(cambios[1], -45);
}

TEST_F(EditoresDeImagen, CropThenResetIsNotEditedAndEscapeKeepsTheAppliedCrop) {
    const QByteArray original = png(QSize(400, 300));
    auto* dialogo = abrirCompositor(&ventana_, original, QStringLiteral("  hola  "));
    // The outer optional tells whether terminado was emitted, the inner one whether it carried an
    // image.
    std::optional<std::optional<ImagenAEnviar>> resultado;
    QObject::connect(dialogo, &EnviarImagenDialog::terminado, [&](auto r) { resultado = r; });

    dialogo->_abrirRecorte();
    ASSERT_NE(dialogo->recorte(), nullptr);
    dialogo->_aplicarRecorte(AjusteDeImagen::inicial(400, 300).conRecorte(QRectF(0, 0, 200, 150)));
    EXPECT_TRUE(dialogo->_editada());
    EXPECT_EQ(QImage::fromData(dialogo->bytes()).size(), QSize(200, 150));

    dialogo->_abrirRecorte();
    // The key goes to the composer while the crop editor is open over it. Leaving this way applies
    // nothing, so the earlier 200×150 crop must survive.
    QTest::keyClick(dialogo, Qt::Key_Escape);
    EXPECT_EQ(dialogo->recorte(), nullptr) << "Escape closes the editor, not the composer";
    EXPECT_EQ(QImage::fromData(dialogo->bytes()).size(), QSize(200, 150));
    EXPECT_FALSE(resultado.has_value());

    dialogo->_abrirRecorte();
    // The argument is worked out before the call starts, so it does not depend on the editor
    // staying open.
    dialogo->_aplicarRecorte(dialogo->recorte()->ajuste().restablecer());
    // Compared as bytes and not by size: undoing the crop must give back exactly the picture that
    // came in.
    EXPECT_EQ(dialogo->bytes(), original);
    EXPECT_FALSE(dialogo->_editada());

    QTest::keyClick(dialogo->pie(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_FALSE(resultado.has_value()) << "Shift+Enter adds a line";
    QTest::keyClick(dialogo->pie(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_FALSE(resultado.has_value()) << "keypad Enter is not a send key";
    QTest::keyClick(dialogo->pie(), Qt::Key_Return);
    ASSERT_TRUE(resultado.has_value());
    ASSERT_TRUE(resultado->has_value());
    EXPECT_FALSE((*resultado)->editada);
    EXPECT_EQ((*resultado)->bytes, original);
    // The blanks in front are trimmed. Only the start is compared, as Shift+Enter above put a line
    // break into the caption.
    EXPECT_TRUE((*resultado)->texto.startsWith(QStringLiteral("hola"))) << (*resultado)->texto.toStdString();
}

TEST_F(EditoresDeImagen, AnnotationsAfterACropBecomeTheNewBase) {
    auto* dialogo = abrirCompositor(&ventana_, png(QSize(400, 300)), QString());
    dialogo->_aplicarRecorte(AjusteDeImagen::inicial(400, 300).conRecorte(QRectF(0, 0, 200, 150)));

    dialogo->_abrirMarcas();
    ASSERT_NE(dialogo->marcas(), nullptr);
    dialogo->_aplicarMarcas({});
    EXPECT_EQ(dialogo->marcas(), nullptr) << "an empty list closes the editor";
    EXPECT_FALSE(dialogo->error().has_value());

    dialogo->_abrirMarcas();
    Figura marco;
    marco.color = Qt::red;
    // Corners are fractions of the picture, so this one is the centre of the 200×150 crop, (100,
    // 75) in pixels.
    marco.esquinaB = QPointF(0.5, 0.5);
    dialogo->_aplicarMarcas({Anotacion(marco)});
    EXPECT_TRUE(dialogo->_editada());
    // The crop with its drawing is now the picture itself, 200×150, so the reopened editor starts
    // from a whole-picture crop with no turns instead of the earlier adjustment of the 400×300
    // original.
    dialogo->_abrirRecorte();
    ASSERT_NE(dialogo->recorte(), nullptr);
    EXPECT_EQ(dialogo->recorte()->ajuste().recorte(), QRectF(0, 0, 200, 150)) << "the annotated crop, whole";
    EXPECT_EQ(dialogo->recorte()->ajuste().cuartos(), 0);
    // Once for the crop editor that is still open, once for the composer under it.
    dialogo->salir();
    dialogo->salir();
}

TEST_F(EditoresDeImagen, TheDrawingBarHasOneRowFrom480Pixels) {
    AnotarImagenView vista(png(QSize(400, 300)), QSizeF(400, 300), &ventana_);
    vista.show();
    struct Caso {
        int ancho;
        bool unaFila;
        const char* etiqueta;
    } casos[] = {{480, true, ""}, {479, false, "Guardar"}};
    for (const auto& caso : casos) {
        vista.resize(caso.ancho, 700);
        // Lets pending layout work run, so the bar is arranged for the new width before it is
        // read.
        QCoreApplication::processEvents();
        EXPECT_EQ(vista.barraDeUnaFila(), caso.unaFila) << caso.ancho;
        auto* listo = hijo<QPushButton>(&vista, "marca-listo");
        // With a single row the button shows only its icon; the label appears once the bar takes
        // two rows.
        EXPECT_EQ(listo->text(), QString::fromUtf8(caso.etiqueta));
        EXPECT_EQ(nombreDeIcono(listo->icon()), NombreDeIcono("check")) << caso.ancho;
    }
    // Every button of the bar shows its icon from the icon set, never a text symbol.
    const struct {
        const char* clave;
        NombreDeIcono nombre;
    } iconos[] = {{"marca-cancelar", "close"},
                  {"marca-lapiz", "edit"},
                  {"marca-rectangulo", "check_box_outline_blank"},
                  {"marca-circulo", "radio_button_unchecked"},
                  {"marca-texto", "text_fields"},
                  {"marca-deshacer", "undo"},
                  {"marca-rehacer", "redo"}};
    // This runs at the last width of the loop above, 479, so the icons are checked on the two-row
    // bar.
    for (const auto& [clave, nombre] : iconos) {
        auto* b = hijo<QToolButton>(&vista, clave);
        EXPECT_TRUE(b->text().isEmpty()) << clave;
        EXPECT_EQ(nombreDeIcono(b->icon()), nombre) << clave;
    }
    // A drag on the canvas with the rectangle tool, through real mouse events.
    vista.resize(900, 700);
    QCoreApplication::processEvents();
    hijo<QToolButton>(&vista, "marca-rectangulo")->click();
    // Read once the layout has settled at 900 px. The canvas moves with the view's size, so the
    // drag is given as offsets from its corner.
    const QRectF l = vista.lienzo();
    QTest::mousePress(&vista, Qt::LeftButton, {}, (l.topLeft() + QPointF(20, 20)).toPoint());
    QTest::mouseMove(&vista, (l.topLeft() + QPointF(60, 60)).toPoint());
    QTest::mouseMove(&vista, (l.topLeft() + QPointF(120, 100)).toPoint());
    QTest::mouseRelease(&vista, Qt::LeftButton, {}, (l.topLeft() + QPointF(120, 100)).toPoint());
    ASSERT_EQ(vista.editor().marcas().size(), 1u);
    // The drag must also reach the bar: its undo button is on only when the editor has a step to
    // take back.
    EXPECT_TRUE(hijo<QToolButton>(&vista, "marca-deshacer")->isEnabled());
}

}  // namespace
}  // namespace tolvan::test

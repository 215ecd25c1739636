// The image viewer over a window: paging, swipes, the double tap, closing by a click on the
// backdrop, the actions offered and what copying takes.

#include "features/workspace/presentation/widgets/dialogs/image_viewer_dialog.h"

#include "core/ui/portapapeles/portapapeles.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace tolvan::test {
namespace {

// Exercises the image viewer with small solid-colour pictures made in memory, so the colour of one
// pixel tells which item is shown or copied. The fixture opens the viewer over an 800 × 600 window
// and sends it mouse events with chosen positions and timestamps. Two sources of time matter: the
// delayed close and the long press follow the manual clock, while the length of a click is read
// from the event timestamps. The zoom animation runs in real time, so tests wait for it before
// they read the transform.
QByteArray png(QColor color, QSize tamano = QSize(400, 100)) {
    QImage imagen(tamano, QImage::Format_RGB32);
    imagen.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    imagen.save(&buffer, "PNG");
    return bytes;
}

// Builds items a, b and c in red, green and blue, starting at a. Tests rely on both the order and
// the colours.
DatosDelVisor galeriaDeTres() {
    DatosDelVisor datos;
    datos.name = QStringLiteral("Imagen de Ana");
    for (const auto& [id, color] :
         {std::pair{"a", QColor(Qt::red)}, std::pair{"b", QColor(Qt::green)}, std::pair{"c", QColor(Qt::blue)}}) {
        ImagenDeGaleria item;
        item.id = QString::fromLatin1(id);
        item.titulo = QStringLiteral("Foto ") + item.id;
        item.bytes = png(color);
        datos.galeria.push_back(item);
    }
    datos.idInicial = QStringLiteral("a");
    return datos;
}

class VisorDeImagen : public ::testing::Test {
protected:
    void SetUp() override {
        // The positions used in the tests assume this size: (400, 300) is the centre and (400, 60)
        // lies on the backdrop above the picture.
        ventana_.resize(800, 600);
        ventana_.show();
    }

    ImageViewerDialog* abrir(DatosDelVisor datos) {
        // The viewer may delete itself on closing, so it is held in a QPointer that turns null
        // instead of dangling.
        visor_ = ImageViewerDialog::mostrar(&ventana_, std::move(datos), reloj_);
        return visor_;
    }

    void raton(QEvent::Type tipo, QPointF pos, Qt::MouseButton boton, ulong ms) {
        // Follows Qt's convention: a release lists no button as held, and a move names no button
        // as its cause but still lists the held one.
        const Qt::MouseButtons apretados = tipo == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(boton);
        QMouseEvent evento(tipo, pos, visor_->mapToGlobal(pos), tipo == QEvent::MouseMove ? Qt::NoButton : boton,
                           apretados, Qt::NoModifier);
        // The timestamp is independent of reloj_. A test that needs time to pass for the viewer's
        // timers must advance the clock as well.
        evento.setTimestamp(ms);
        // Events sent this way are not combined into double clicks, so a double tap has to be sent
        // explicitly as MouseButtonDblClick.
        QCoreApplication::sendEvent(visor_, &evento);
    }

    // A left-button drag in two equal moves lasting 60 ms, so the viewer sees an intermediate
    // position as a real drag would give it.
    void arrastrar(QPointF desde, QPointF delta, ulong ms = 1000) {
        raton(QEvent::MouseButtonPress, desde, Qt::LeftButton, ms);
        raton(QEvent::MouseMove, desde + delta / 2, Qt::LeftButton, ms + 20);
        raton(QEvent::MouseMove, desde + delta, Qt::LeftButton, ms + 40);
        raton(QEvent::MouseButtonRelease, desde + delta, Qt::LeftButton, ms + 60);
    }

    void tecla(int clave) { QTest::keyClick(visor_, static_cast<Qt::Key>(clave)); }

    // Returns null when no child has that name, which the tests also use to check that an action
    // is not offered.
    template <typename T>
    T* hijo(const char* nombre) {
        return visor_->findChild<T*>(QString::fromLatin1(nombre));
    }

    ManualClock reloj_;
    QWidget ventana_;
    QPointer<ImageViewerDialog> visor_;
};

TEST_F(VisorDeImagen, ArrowsAndKeysPageThroughTheGallery) {
    abrir(galeriaDeTres());
    EXPECT_EQ(visor_->indice(), 0);
    EXPECT_EQ(visor_->titulo(), QStringLiteral("Foto a"));
    EXPECT_FALSE(hijo<QToolButton>("visor-anterior")->isVisibleTo(visor_));
    EXPECT_TRUE(hijo<QToolButton>("visor-siguiente")->isVisibleTo(visor_));
    tecla(Qt::Key_Left);
    EXPECT_EQ(visor_->indice(), 0);

    visor_->_pasar(0);  // a zoom that paging must reset
    raton(QEvent::MouseButtonDblClick, QPointF(100, 200), Qt::LeftButton, 10);
    // The animation ignores the manual clock; the extra 120 ms leaves room for its last frame.
    QTest::qWait(ImageViewerDialog::kAnimacionMs + 120);
    ASSERT_GT(escalaDe(visor_->transformacion()), 2);
    visor_->_pasar(-1);
    EXPECT_GT(escalaDe(visor_->transformacion()), 2) << "no previous item: nothing changes";

    tecla(Qt::Key_Right);
    EXPECT_EQ(visor_->indice(), 1);
    // Paging drops the zoom, so the next picture starts fitted rather than at the previous one's
    // scale and offset.
    EXPECT_TRUE(visor_->transformacion().isIdentity());
    EXPECT_EQ(visor_->titulo(), QStringLiteral("Foto b"));
    EXPECT_TRUE(hijo<QToolButton>("visor-anterior")->isVisibleTo(visor_));
    EXPECT_TRUE(hijo<QToolButton>("visor-siguiente")->isVisibleTo(visor_));
    // From index 1 the first key reaches 2 and the second has nowhere to go: the gallery does not
    // wrap round.
    tecla(Qt::Key_Right);
    tecla(Qt::Key_Right);
    EXPECT_EQ(visor_->indice(), 2);
    EXPECT_FALSE(hijo<QToolButton>("visor-siguiente")->isVisibleTo(visor_));
    // The blue pixel shows that the picture itself changed, not just the index.
    EXPECT_EQ(visor_->imagen().pixel(0, 0), qRgb(0, 0, 255));
}

TEST_F(VisorDeImagen, SwipesPageOnlyWhenLongAndMostlySideways) {
    abrir(galeriaDeTres());
    // The cases share one viewer, so each expected index builds on the one before. At least 60 px
    // sideways is needed, and more sideways than vertical: (-60, 60) is a tie and stays, (-60, 59)
    // pages to 1, and 80 px right returns to 0.
    struct Caso {
        const char* nombre;
        QPointF delta;
        int indice;
    } casos[] = {
        {"59 px left", QPointF(-59, 0), 0},
        {"60 px left and 60 down", QPointF(-60, 60), 0},
        {"60 px left and 59 down", QPointF(-60, 59), 1},
        {"80 px right", QPointF(80, 0), 0},
    };
    for (const auto& caso : casos) {
        arrastrar(QPointF(400, 300), caso.delta);
        EXPECT_EQ(visor_->indice(), caso.indice) << caso.nombre;
    }

    // Zoomed, the same drag pans and never pages.
    raton(QEvent::MouseButtonDblClick, QPointF(400, 300), Qt::LeftButton, 5000);
    QTest::qWait(ImageViewerDialog::kAnimacionMs + 120);
    // Without zoom these 100 px to the left would page to index 1.
    arrastrar(QPointF(400, 300), QPointF(-100, 0), 6000);
    EXPECT_EQ(visor_->indice(), 0);
    EXPECT_FALSE(sinZoom(visor_->transformacion()));
}

TEST_F(VisorDeImagen, DoubleTapZoomsAboutThePointAndBack) {
    abrir(galeriaDeTres());
    raton(QEvent::MouseButtonDblClick, QPointF(100, 200), Qt::LeftButton, 10);
    QTest::qWait(ImageViewerDialog::kAnimacionMs + 120);
    const QTransform m = visor_->transformacion();
    EXPECT_NEAR(m.m11(), 2.5, 1e-9);
    EXPECT_NEAR(m.m22(), 2.5, 1e-9);
    // The tapped point stays where it is: 100 - 2.5 × 100 = -150 across and 200 - 2.5 × 200 = -300
    // down.
    EXPECT_NEAR(m.dx(), -150, 1e-6);
    EXPECT_NEAR(m.dy(), -300, 1e-6);
    raton(QEvent::MouseButtonRelease, QPointF(100, 200), Qt::LeftButton, 20);
    // A second double tap undoes the zoom instead of adding to it, and leaves the exact identity.
    raton(QEvent::MouseButtonDblClick, QPointF(100, 200), Qt::LeftButton, 900);
    QTest::qWait(ImageViewerDialog::kAnimacionMs + 120);
    EXPECT_TRUE(visor_->transformacion().isIdentity());
}

TEST_F(VisorDeImagen, ABackdropClickClosesAfter300Ms) {
    // The 400 × 100 picture fills 800 × 200 in the middle: y 200..400.
    struct Caso {
        const char* nombre;
        QPointF presion;
        QPointF suelta;
        Qt::MouseButton boton;
        ulong duracionMs;
        bool cierra;
    } casos[] = {
        {"a click on the backdrop", QPointF(400, 60), QPointF(400, 60), Qt::LeftButton, 80, true},
        {"a move of exactly 18 px", QPointF(400, 60), QPointF(400, 78), Qt::LeftButton, 80, true},
        {"a move of 19 px", QPointF(400, 60), QPointF(419, 60), Qt::LeftButton, 80, false},
        {"a press held 500 ms", QPointF(400, 60), QPointF(400, 60), Qt::LeftButton, 500, false},
        {"a click on the picture", QPointF(400, 300), QPointF(400, 300), Qt::LeftButton, 80, false},
        {"a right click", QPointF(400, 60), QPointF(400, 60), Qt::RightButton, 80, false},
    };
    for (const auto& caso : casos) {
        // A new viewer for each case, because a case that closes leaves nothing to reuse.
        abrir(galeriaDeTres());
        bool cerrado = false;
        QObject::connect(visor_, &ImageViewerDialog::cerrado, [&cerrado] { cerrado = true; });
        raton(QEvent::MouseButtonPress, caso.presion, caso.boton, 1000);
        raton(QEvent::MouseMove, caso.suelta, caso.boton, 1010);
        // The clock stands still between press and release, so the 500 ms case is refused on its
        // timestamps alone.
        raton(QEvent::MouseButtonRelease, caso.suelta, caso.boton, 1000 + caso.duracionMs);
        // One millisecond before the limit even a valid click must not have closed the viewer;
        // that gap leaves time for a second tap.
        reloj_.advance(299);
        EXPECT_FALSE(cerrado) << caso.nombre;
        reloj_.advance(1);
        EXPECT_EQ(cerrado, caso.cierra) << caso.nombre;
        // Closing inside the loop body keeps the local flag alive for the lambda that refers to
        // it. The viewer may already be gone after a case that closes.
        if (visor_) visor_->_cerrar();
        // deleteLater() needs an event loop to act; sending its events here removes the old viewer
        // before the next case.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(VisorDeImagen, TheSecondTapOfADoubleTapKeepsTheViewerOpen) {
    abrir(galeriaDeTres());
    bool cerrado = false;
    QObject::connect(visor_, &ImageViewerDialog::cerrado, [&cerrado] { cerrado = true; });
    raton(QEvent::MouseButtonPress, QPointF(400, 60), Qt::LeftButton, 1000);
    raton(QEvent::MouseButtonRelease, QPointF(400, 60), Qt::LeftButton, 1050);
    // The first tap has already scheduled the close, so what follows tests that it is cancelled,
    // not that it never started.
    EXPECT_TRUE(visor_->cierrePendiente());
    reloj_.advance(100);
    // This arrives 100 ms into the 300 ms wait. The later advance of 1000 ms would fire the close
    // if it were still pending.
    raton(QEvent::MouseButtonDblClick, QPointF(400, 60), Qt::LeftButton, 1150);
    raton(QEvent::MouseButtonRelease, QPointF(400, 60), Qt::LeftButton, 1200);
    reloj_.advance(1000);
    EXPECT_FALSE(cerrado);
}

TEST_F(VisorDeImagen, ALongPressOnThePictureOrARightClickOpensTheMenu) {
    // The menu's action keys, or nothing while no menu is shown.
    const auto menu = [this]() -> QStringList {
        QStringList claves;
        // Hidden menus are skipped, so an empty list means that no menu is open.
        for (auto* m : visor_->findChildren<QMenu*>())
            if (m->isVisible())
                for (auto* a : m->actions()) claves << a->objectName();
        return claves;
    };
    const QStringList conDescarga{QStringLiteral("visor-menu-copiar"), QStringLiteral("visor-menu-descargar")};
    struct Caso {
        const char* nombre;
        Qt::MouseButton boton;
        QPointF presion, movida;
        int esperaMs;
        bool abre;
    } casos[] = {
        {"a press held 500 ms on the picture", Qt::LeftButton, QPointF(400, 300), QPointF(400, 300), 500, true},
        {"a press held 499 ms", Qt::LeftButton, QPointF(400, 300), QPointF(400, 300), 499, false},
        {"a press moved 19 px before 500 ms", Qt::LeftButton, QPointF(400, 300), QPointF(419, 300), 500, false},
        {"a press held on the backdrop", Qt::LeftButton, QPointF(400, 60), QPointF(400, 60), 500, false},
        {"a right click", Qt::RightButton, QPointF(400, 60), QPointF(400, 60), 0, true},
    };
    for (const auto& caso : casos) {
        DatosDelVisor datos = galeriaDeTres();
        for (auto& item : datos.galeria) item.mediaUrl = QStringLiteral("http://127.0.0.1:9/uploads/") + item.id;
        abrir(datos);
        raton(QEvent::MouseButtonPress, caso.presion, caso.boton, 1000);
        raton(QEvent::MouseMove, caso.movida, caso.boton, 1010);
        // The long press is timed by the clock, so 499 ms opens nothing and 500 ms does. A move of
        // 19 px cancels it, one more than the 18 px a click tolerates.
        reloj_.advance(caso.esperaMs);
        // The left button stays down, which means a long press must open the menu before the
        // release.
        if (caso.boton == Qt::RightButton) raton(QEvent::MouseButtonRelease, caso.movida, caso.boton, 1050);
        EXPECT_EQ(menu(), caso.abre ? conDescarga : QStringList()) << caso.nombre;
        visor_->_cerrar();
        // Without this the previous viewer would linger until events ran.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Without an address the menu offers only the copy.
    DatosDelVisor soloBytes;
    soloBytes.bytes = png(Qt::yellow);
    abrir(soloBytes);
    raton(QEvent::MouseButtonPress, QPointF(400, 300), Qt::LeftButton, 1000);
    reloj_.advance(ImageViewerDialog::kPulsacionLargaMs);
    EXPECT_EQ(menu(), QStringList{QStringLiteral("visor-menu-copiar")});
    visor_->_cerrar();
}

TEST_F(VisorDeImagen, SaveIsOfferedOnlyWithAnAddressAndCopyTakesTheShownItem) {
    DatosDelVisor soloArchivo;
    soloArchivo.bytes = png(Qt::yellow);
    soloArchivo.name = QStringLiteral("Foto");
    abrir(soloArchivo);
    EXPECT_NE(hijo<QPushButton>("visor-copiar"), nullptr);
    EXPECT_EQ(hijo<QPushButton>("visor-descargar"), nullptr);
    visor_->_cerrar();

    // Differs from the first viewer just by the address, so the download button can come from
    // nothing else.
    DatosDelVisor conUrl = soloArchivo;
    conUrl.mediaUrl = QStringLiteral("http://127.0.0.1:9/uploads/foto.png");
    abrir(conUrl);
    EXPECT_NE(hijo<QPushButton>("visor-descargar"), nullptr);
    visor_->_cerrar();

    DatosDelVisor sinNada;
    sinNada.name = QStringLiteral("Foto");
    abrir(sinNada);
    // With neither bytes nor an address there is nothing to show, which is reported as an error.
    EXPECT_TRUE(visor_->conError());
    visor_->_cerrar();

    // Empty until the replacement below runs, which tells a copy that never happened from one with
    // a bad image.
    std::optional<QImage> copiada;
    // escribirImagen() returns a shared hook by reference; it is kept here so that it can be
    // restored. The replacement refers to a local variable and must not outlive this test.
    const auto anterior = escribirImagen();
    escribirImagen() = [&copiada](QByteArray png) -> QCoro::Task<bool> {
        copiada = QImage::fromData(png);
        co_return true;
    };
    DatosDelVisor galeria = galeriaDeTres();
    // Yellow matches no gallery item, so copying the viewer's own bytes by mistake would show in
    // the pixel.
    galeria.bytes = png(Qt::yellow);
    abrir(galeria);
    tecla(Qt::Key_Right);
    visor_->_copiar();
    // A plain expectation, not an assertion: after a timeout the test still goes on to restore the
    // hook, and the assertion comes after that.
    EXPECT_TRUE(QTest::qWaitFor([&copiada] { return copiada.has_value(); }, 3000));
    escribirImagen() = anterior;
    ASSERT_TRUE(copiada.has_value());
    EXPECT_EQ(copiada->pixel(0, 0), qRgb(0, 255, 0)) << "the second item, not the viewer's own bytes";
}

}  // namespace
}  // namespace tolvan::test

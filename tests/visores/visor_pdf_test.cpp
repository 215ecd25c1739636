// The PDF viewer against tolvan-devserver: download, the toolbar at its breakpoint, page
// keys, zoom keys and stops, a damaged file, and closing while the download runs.

#include "features/workspace/presentation/widgets/dialogs/visor_pdf_dialog.h"

#include "core/ui/deferred/partes_diferidas.h"
#include "core/ui/iconos/icono.h"
#include "core/ui/menus/menu_con_peligro.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/toast/toaster.h"
#include "multimedia/con_servidor_de_medios.h"
#include "support/menu_del_programa.h"

#include <QBuffer>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTest>
#include <QToolButton>

#include <cstdlib>

namespace tolvan::test {
namespace {

// Runs the PDF viewer against a local server with documents generated on the spot. Each test
// uploads a file, opens its address, waits until the viewer has a document and a zoom above zero,
// then sends keys or clicks and reads the page, zoom or visible buttons. Dialogs are found through
// a QPointer, which also proves that a closed one was destroyed. The viewer has to go before the
// server does, so the fixture closes it and flushes its deferred deletion first.
QByteArray pdfDePaginas(int paginas) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter escritor(&buffer);
    escritor.setPageSize(QPageSize(QPageSize::A4));
    escritor.setResolution(72);
    QPainter pintor(&escritor);
    for (int i = 1; i <= paginas; ++i) {
        if (i > 1) escritor.newPage();
        pintor.drawText(QPointF(72, 72), QStringLiteral("Página %1").arg(i));
    }
    pintor.end();
    return bytes;
}

// Adds a window and the viewer to the media server fixture. The base is set up first and torn down
// last, because the viewer downloads from its server.
class VisorPdf : public ConServidorDeMedios {
protected:
    void SetUp() override {
        ConServidorDeMedios::SetUp();
        // The folder comes from a build definition and has to be set before a test opens a viewer.
        setCarpetaDePartes(QStringLiteral(TOLVAN_CARPETA_DE_PARTES));
        ventana_.resize(900, 700);
        ventana_.show();
    }
    void TearDown() override {
        if (visor_) visor_->_cerrar();
        // Carries out a pending deleteLater() now, while the server and the window still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ConServidorDeMedios::TearDown();
    }

    VisorPdfDialog* abrir(const QString& url, const QString& nombre = QStringLiteral("informe.pdf")) {
        visor_ = mostrarVisorPdf(&ventana_, nombre, url);
        return visor_;
    }
    // A loaded document is not enough: the zoom stays at zero until the view has been sized, and
    // the tests compare zooms. A viewer that closes during the wait counts as not ready.
    bool esperarListo() {
        return QTest::qWaitFor([this] { return visor_ && visor_->_hayDocumento() && visor_->zoom() > 0; }, 10000);
    }
    // Whether the key was taken.
    bool tecla(int clave, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& texto = {}) {
        QKeyEvent evento(QEvent::KeyPress, clave, mods, texto);
        QCoreApplication::sendEvent(visor_, &evento);
        // Delivery is synchronous, so the flag is final here. Qt creates key events as accepted;
        // one that is passed on has been ignored explicitly.
        return evento.isAccepted();
    }
    QStringList botonesDeLaBarra() const {
        QStringList claves;
        for (auto* b : visor_->findChildren<QToolButton*>()) {
            // isVisibleTo leaves out buttons the toolbar hides at this width; unnamed buttons
            // could not be matched by key.
            if (b->isVisibleTo(visor_) && !b->objectName().isEmpty()) claves << b->objectName();
        }
        // Sorting frees the comparison from the order of the children, so expected lists must be
        // written in alphabetical order.
        claves.sort();
        return claves;
    }

    QWidget ventana_;
    QPointer<VisorPdfDialog> visor_;
};

TEST_F(VisorPdf, ToolbarBreakpointAndPageKeys) {
    const QString url = subir(pdfDePaginas(12), QStringLiteral("informe.pdf"), "application/pdf");
    abrir(url);
    // Downloading: the wide toolbar offers only saving and opening elsewhere.
    EXPECT_EQ(botonesDeLaBarra(), (QStringList{"pdf-abrir-afuera", "pdf-cerrar", "pdf-descargar"}));
    // Without a document the page keys are left to others, whereas the zoom keys are taken at
    // once.
    EXPECT_FALSE(tecla(Qt::Key_PageDown)) << "no document yet: passed on";
    EXPECT_TRUE(tecla(Qt::Key_Plus, Qt::ControlModifier, QStringLiteral("+"))) << "taken, though it changes nothing";
    EXPECT_EQ(visor_->findChild<QLabel*>(QStringLiteral("pdf-paginas")), nullptr);

    ASSERT_TRUE(esperarListo());
    EXPECT_EQ(visor_->paginas(), 12);
    EXPECT_EQ(botonesDeLaBarra(), (QStringList{"pdf-abrir-afuera", "pdf-acercar", "pdf-alejar", "pdf-cerrar",
                                               "pdf-descargar", "pdf-zoom"}));
    // One pixel under the breakpoint: 459 gives the narrow toolbar and 460, further down, the wide
    // one.
    ventana_.resize(459, 700);
    // Lets the layout react to the new width before the buttons are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(botonesDeLaBarra(), (QStringList{"pdf-cerrar", "pdf-mas", "pdf-zoom"}));
    // The more-options menu: the program's menu, each entry with its icon.
    visor_->findChild<QToolButton*>(QStringLiteral("pdf-mas"))->click();
    QMenu* mas = nullptr;
    // The menu may not exist or be visible right after the click. The condition also stores the
    // pointer, so mas is valid once this passes.
    ASSERT_TRUE(waitUntil(
        [&] { return (mas = visor_->findChild<QMenu*>(QStringLiteral("pdf-menu-mas"))) && mas->isVisible(); }));
    EXPECT_TRUE(esMenuDelPrograma(mas));
    // The order matters: entries are compared by position, after the separators have been removed.
    const struct {
        const char* clave;
        NombreDeIcono icono;
    } entradas[] = {{"pdf-menu-acercar", "zoom_in"},
                    {"pdf-menu-alejar", "zoom_out"},
                    {"pdf-menu-ajustar", "fit_screen"},
                    {"pdf-menu-descargar", "download"},
                    {"pdf-menu-abrir-afuera", "open_in_new"}};
    QList<QAction*> acciones;
    for (QAction* a : mas->actions())
        if (!a->isSeparator()) acciones << a;
    ASSERT_EQ(acciones.size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(acciones[i]->objectName(), QString::fromLatin1(entradas[i].clave));
        EXPECT_EQ(nombreDeIcono(acciones[i]->icon()), std::optional<NombreDeIcono>(entradas[i].icono))
            << entradas[i].clave;
    }
    // Icons in the secondary text colour, labels in the text colour: no pixel of an icon's box
    // is drawn in the text colour, many are in the secondary one.
    const TolvanColors colores = TolvanColorsX::colors(mas);
    const QImage foto = mas->grab().toImage();
    // Counts pixels whose red, green and blue differences add up to less than 24, which tolerates
    // slight blending at the edges. Being off by 7 in each channel gives 21 and counts; 8 in each
    // gives 24 and does not.
    auto cercanos = [&foto](const QRect& zona, const QColor& color) {
        int n = 0;
        for (int y = zona.top(); y <= zona.bottom(); ++y)
            for (int x = zona.left(); x <= zona.right(); ++x) {
                const QColor c = foto.pixelColor(x, y);
                if (std::abs(c.red() - color.red()) + std::abs(c.green() - color.green()) +
                        std::abs(c.blue() - color.blue()) <
                    24)
                    ++n;
            }
        return n;
    };
    // With closer colours one pixel could match both, and the zero count for icons would mean
    // nothing.
    ASSERT_GE(std::abs(colores.texto.lightness() - colores.textoSecundario.lightness()), 24)
        << "the two colours must be told apart";
    for (QAction* a : acciones) {
        const QRect fila = mas->actionGeometry(a);
        const QRect caja(fila.left() + MenuConPeligro::kMargenDeEntrada, fila.center().y() - 10,
                         MenuConPeligro::kLadoDeIcono, MenuConPeligro::kLadoDeIcono);
        EXPECT_EQ(cercanos(caja, colores.texto), 0) << a->objectName().toStdString();
        EXPECT_GT(cercanos(caja, colores.textoSecundario), 10) << a->objectName().toStdString();
        // The label area starts where the icon's column ends and takes the rest of the row, so
        // icon pixels are not counted as text.
        const QRect rotulo(fila.left() + MenuConPeligro::kInicioDelRotulo, fila.top(),
                           fila.width() - MenuConPeligro::kInicioDelRotulo, fila.height());
        EXPECT_GT(cercanos(rotulo, colores.texto), 3) << a->objectName().toStdString();
    }
    mas->close();
    ventana_.resize(460, 700);
    QCoreApplication::processEvents();
    EXPECT_TRUE(botonesDeLaBarra().contains(QStringLiteral("pdf-acercar")));

    // Each case starts from the page the last one left. The ends hold: PageDown on page 12 and
    // PageUp on page 1 stay put, yet the key is still taken.
    struct Caso {
        int tecla;
        int pagina;
    } casos[] = {
        {Qt::Key_End, 12}, {Qt::Key_PageDown, 12}, {Qt::Key_Home, 1}, {Qt::Key_PageUp, 1}, {Qt::Key_PageDown, 2}};
    for (const auto& caso : casos) {
        EXPECT_TRUE(tecla(caso.tecla));
        EXPECT_EQ(visor_->paginaActual(), caso.pagina) << caso.tecla;
    }
    auto* linea = visor_->findChild<QLabel*>(QStringLiteral("pdf-paginas"));
    ASSERT_NE(linea, nullptr);
    // Page 2 is where the last case ended.
    EXPECT_EQ(linea->text(), QStringLiteral("Página 2 de 12"));
    // A Ctrl combination the viewer has no use for is passed on.
    EXPECT_FALSE(tecla(Qt::Key_P, Qt::ControlModifier, QStringLiteral("p")));
}

TEST_F(VisorPdf, ZoomKeysStepAndFitTheWidth) {
    const QString url = subir(pdfDePaginas(2), QStringLiteral("dos.pdf"), "application/pdf");
    // An empty name makes the title fall back to a general one, checked below.
    abrir(url, QString());
    ASSERT_TRUE(esperarListo());
    EXPECT_EQ(visor_->findChild<QLabel*>(QStringLiteral("pdf-titulo"))->text(), QStringLiteral("Documento PDF"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return visor_->_estaAjustado(); }, 3000)) << "opens at the page width";
    // The zoom at which the page fills the width, kept as the reference for the steps. It is read
    // after the wait, when a fit is known to exist.
    const double ajuste = *visor_->_anchoDeAjuste();

    // Ctrl with = also zooms in, as on keyboards where + needs Shift. The step must exceed 2 %, so
    // that it cannot pass for a rounding difference.
    EXPECT_TRUE(tecla(Qt::Key_Equal, Qt::ControlModifier, QStringLiteral("=")));
    const double acercado = visor_->zoom();
    EXPECT_GT(acercado, ajuste * 1.02);
    EXPECT_FALSE(visor_->_estaAjustado());
    // The keypad adds its own modifier, which must not stop the shortcut from matching.
    EXPECT_TRUE(tecla(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, QStringLiteral("+")));
    EXPECT_GT(visor_->zoom(), acercado);
    EXPECT_EQ(visor_->findChild<QToolButton*>(QStringLiteral("pdf-zoom"))->text(),
              VisorPdfDialog::porcentaje(visor_->zoom()));

    // Ctrl+0 returns to the fitted width, not to 100 %.
    EXPECT_TRUE(tecla(Qt::Key_0, Qt::ControlModifier, QStringLiteral("0")));
    EXPECT_TRUE(visor_->_estaAjustado());
    EXPECT_TRUE(tecla(Qt::Key_Minus, Qt::ControlModifier, QStringLiteral("-")));
    EXPECT_LT(visor_->zoom(), ajuste);
    // A click on the percentage does the same as Ctrl+0; the zoom was moved below the fit first so
    // that the click has something to change.
    visor_->findChild<QToolButton*>(QStringLiteral("pdf-zoom"))->click();
    EXPECT_TRUE(visor_->_estaAjustado());
}

TEST_F(VisorPdf, ADamagedFileCannotBeShownAndOffersOnlyOpeningElsewhere) {
    QByteArray roto = pdfDePaginas(1);
    // Keeps the first third. A PDF has its cross-reference table and trailer at the end, so the
    // file still begins like one but cannot be opened.
    roto.truncate(roto.size() / 3);
    abrir(subir(roto, QStringLiteral("roto.pdf"), "application/pdf"));
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return visor_->findChild<QWidget*>(QStringLiteral("pdf-sin-vista")); }, 10000));
    auto* mensaje = visor_->findChild<QLabel*>(QStringLiteral("pdf-mensaje"));
    ASSERT_NE(mensaje, nullptr);
    EXPECT_EQ(mensaje->text(),
              QStringLiteral("Este PDF no se puede mostrar acá (puede estar dañado o tener contraseña)."));
    // The download itself succeeded, and fetching the same bytes again would not help, so no retry
    // is offered.
    EXPECT_EQ(visor_->findChild<QWidget*>(QStringLiteral("pdf-reintentar")), nullptr);
    EXPECT_NE(visor_->findChild<QWidget*>(QStringLiteral("pdf-sin-vista-abrir")), nullptr);
}

TEST_F(VisorPdf, AFailedDownloadOffersRetryAndClosingMidDownloadLeavesNothing) {
    // Nothing was uploaded under this name, so the request fails, and this time retry does appear.
    abrir(server.baseUrl() + QStringLiteral("/uploads/no-existe.pdf"));
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return visor_->findChild<QWidget*>(QStringLiteral("pdf-reintentar")); }, 10000));
    visor_->_cerrar();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    abrir(subir(pdfDePaginas(3), QStringLiteral("tres.pdf"), "application/pdf"));
    // Closes straight after opening, without waiting for the document.
    visor_->_cerrar();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(visor_.isNull());
    // Time for a late answer from the server to arrive; it must find no dialog to report to and
    // raise no notice.
    QTest::qWait(300);
    EXPECT_EQ(Toaster::enPantalla(), nullptr);
}

// The view draws pages on a thread of its own; closing right after a zoom, while pages are
// still being drawn, must neither crash nor hang (a document closed under a page being drawn
// did, now and then).
TEST_F(VisorPdf, ClosingWhilePagesAreBeingDrawnIsSafe) {
    const QString url = subir(pdfDePaginas(40), QStringLiteral("largo.pdf"), "application/pdf");
    ASSERT_FALSE(url.isEmpty());
    // The clash depends on timing, so one round could pass by luck; forty pages and twelve rounds
    // make it more likely to show.
    for (int vuelta = 0; vuelta < 12; ++vuelta) {
        abrir(url);
        ASSERT_TRUE(esperarListo()) << vuelta;
        EXPECT_TRUE(tecla(Qt::Key_Plus, Qt::ControlModifier, QStringLiteral("+")));
        // The zoom calls for pages at a new scale, and the jump to the end asks for others, so
        // drawing is under way when the viewer closes.
        EXPECT_TRUE(tecla(Qt::Key_End));
        // One pass over the pending events lets the view request its pages; waiting longer could
        // let the drawing finish.
        QCoreApplication::processEvents();
        visor_->_cerrar();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(visor_.isNull()) << vuelta;
    }
}

TEST(PorcentajeDeZoom, RoundsHalvesAwayFromZero) {
    // 0.125 is exact in binary, so it tests a true half: 12.5 becomes 13, where rounding to even
    // would give 12. The pair around 1.255 checks both sides of a half: 125.49 goes down and
    // 125.51 goes up.
    struct Caso {
        double zoom;
        const char* texto;
    } casos[] = {{1.2549, "125 %"}, {1.2551, "126 %"}, {0.125, "13 %"}, {1.0, "100 %"}, {8.0, "800 %"}};
    for (const auto& caso : casos) EXPECT_EQ(VisorPdfDialog::porcentaje(caso.zoom), QString::fromUtf8(caso.texto));
}

}  // namespace
}  // namespace tolvan::test

// The heavy media screens opened from the program's side: each front loads its on-demand
// part from the build's data folder, shows the part's view and turns its answer into the
// front's result; a part that cannot be loaded leaves a way out.

#include "core/ui/deferred/biblioteca_diferida.h"
#include "core/ui/deferred/carga_diferida.h"
#include "core/ui/deferred/partes_diferidas.h"
#include "core/ui/toast/toast_view.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/widgets/dialogs/frente_de_camara.h"
#include "features/workspace/presentation/widgets/dialogs/frente_de_enviar_imagen.h"
#include "features/workspace/presentation/widgets/dialogs/frente_de_enviar_video.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <stdexcept>

namespace tolvan::test {
namespace {

// Opens each front over a window, waits while its part loads in the event loop, then works the
// part's widgets by their keys and checks what the front emits. A front answers through terminado
// and then deletes itself later, so the tests hold it in a QPointer and flush deferred deletions
// to see it go. The part folder is set in SetUp, before any front is opened. A separate front with
// a loader that throws covers failure, retry and leaving.
QByteArray png(QSize tamano) {
    QImage imagen(tamano, QImage::Format_RGB32);
    imagen.fill(QColor(200, 120, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    imagen.save(&buffer, "PNG");
    return bytes;
}

class FrentesDePartes : public ::testing::Test {
protected:
    void SetUp() override {
        setCarpetaDePartes(QStringLiteral(TOLVAN_CARPETA_DE_PARTES));
        ventana_.resize(900, 700);
        ventana_.show();
    }
    // Fronts that have answered are deleted here, before ventana_, their parent, is destroyed.
    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Waits for a widget of the part's view, found by its key.
    template <typename T>
    T* esperarHijo(QWidget* en, const char* clave, int ms = 10000) {
        // The condition both looks for the widget and keeps it; qWaitFor runs events between
        // tries, which lets the load advance. On timeout the result is null, so callers assert
        // before using it.
        T* hijo = nullptr;
        const bool hallado =
            QTest::qWaitFor([&] { return (hijo = en->findChild<T*>(QString::fromLatin1(clave))) != nullptr; }, ms);
        return hallado ? hijo : nullptr;
    }

    QWidget ventana_;
};

// A front over a part whose load always fails.
class FrenteDePrueba : public FrenteDeParte {
public:
    FrenteDePrueba(BibliotecaDiferida& bib, QWidget* ventana)
        : FrenteDeParte(bib, QStringLiteral("prueba.vista"), QStringLiteral("prueba"), ventana) {
        // Called in this constructor's body, when virtual calls already reach the overrides below;
        // during the base constructor they would not.
        iniciar();
    }
    int conectadas = 0;
    int cancelados = 0;

protected:
    void conectar(QWidget*) override { ++conectadas; }
    void avisarCancelado() override { ++cancelados; }
};

TEST_F(FrentesDePartes, APartThatCannotLoadOffersRetryAndEscapeLeavesWithNothing) {
    int intentos = 0;
    BibliotecaDiferida rota([&intentos]() -> QCoro::Task<void> {
        ++intentos;
        throw std::runtime_error("no está");
        // Not reached, but it makes the lambda a coroutine, so the exception travels in the task
        // to whoever awaits the load.
        co_return;
    });
    // Becomes null when the front is deleted, which the last check relies on.
    QPointer<FrenteDePrueba> frente = new FrenteDePrueba(rota, &ventana_);
    frente->show();
    frente->setFocus();
    // The retry button is the sign that the first load has failed.
    auto* reintentar = esperarHijo<QToolButton>(frente, "carga.reintentar");
    ASSERT_NE(reintentar, nullptr);
    EXPECT_EQ(intentos, 1);
    EXPECT_EQ(frente->geometry(), ventana_.rect()) << "the front covers the window";
    // The key is built from the "prueba" prefix given to the constructor.
    auto* cerrar = frente->findChild<QToolButton*>(QStringLiteral("prueba-cerrar"));
    ASSERT_NE(cerrar, nullptr);
    EXPECT_TRUE(cerrar->isVisible());

    reintentar->click();
    // This load throws too, so the front is still without a view when Escape arrives.
    ASSERT_TRUE(QTest::qWaitFor([&] { return intentos == 2; }, 5000)) << "the retry loads again";

    QTest::keyClick(frente, Qt::Key_Escape);
    EXPECT_EQ(frente->cancelados, 1);
    EXPECT_EQ(frente->conectadas, 0);
    // The deletion is just posted at this point, so the front still exists and can receive a
    // second Escape, which must not count again.
    QTest::keyClick(frente, Qt::Key_Escape);
    EXPECT_EQ(frente->cancelados, 1) << "answers once";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frente.isNull()) << "the front goes away once it answered";
}

TEST_F(FrentesDePartes, ThePhotoComposerOpensFromItsPartAndSendsThroughTheFront) {
    const QByteArray original = png(QSize(400, 300));
    // The outer optional tells whether an answer came, the inner one whether it was a send or a
    // cancel.
    std::optional<std::optional<ImagenAEnviar>> resultado;
    QPointer<FrenteDeEnviarImagen> frente = mostrarEnviarImagen(&ventana_, original, QStringLiteral("  hola  "));
    QObject::connect(frente, &FrenteDeEnviarImagen::terminado, [&](auto r) { resultado = r; });

    auto* pie = esperarHijo<QPlainTextEdit>(frente, "enviar-imagen-pie");
    ASSERT_NE(pie, nullptr) << "the composer came from the part";
    // Once the part's view is shown, the front's own close button gives way to it.
    EXPECT_FALSE(frente->findChild<QToolButton*>(QStringLiteral("enviar-imagen-frente-cerrar"))->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return pie->hasFocus(); }, 2000)) << "the caption takes the focus";
    EXPECT_EQ(pie->toPlainText(), QStringLiteral("  hola  "));

    QTest::keyClick(pie, Qt::Key_Return);
    ASSERT_TRUE(resultado.has_value());
    ASSERT_TRUE(resultado->has_value());
    // An untouched picture goes out byte for byte, not encoded again, and is marked as not edited.
    // The caption was shown with its spaces and is trimmed in the answer.
    EXPECT_EQ((*resultado)->bytes, original);
    EXPECT_EQ((*resultado)->texto, QStringLiteral("hola"));
    EXPECT_FALSE((*resultado)->editada);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frente.isNull());

    // Opened again (the part is loaded now), Escape cancels.
    resultado.reset();
    frente = mostrarEnviarImagen(&ventana_, original, QString());
    QObject::connect(frente, &FrenteDeEnviarImagen::terminado, [&](auto r) { resultado = r; });
    // A shorter wait is enough now that nothing has to be loaded from disk.
    pie = esperarHijo<QPlainTextEdit>(frente, "enviar-imagen-pie", 2000);
    ASSERT_NE(pie, nullptr);
    QTest::keyClick(pie, Qt::Key_Escape);
    ASSERT_TRUE(resultado.has_value());
    EXPECT_FALSE(resultado->has_value());
}

TEST_F(FrentesDePartes, TheVideoComposerFromItsPartKeepsTheSizeLimit) {
    if (!QFile::exists(QStringLiteral(TOLVAN_VIDEO_DE_MUESTRA)))
        GTEST_SKIP() << "the build had no gst-launch-1.0 (scripts/setup installs gstreamer1.0-tools)";
    struct Caso {
        std::optional<qint64> peso;
        bool sePuedeEnviar;
    };
    // 62914560 is 60 * 1024 * 1024, the largest weight accepted; one byte more is refused. An
    // unknown weight does not block sending.
    const Caso casos[] = {{62914560, true}, {62914561, false}, {std::nullopt, true}};
    for (const Caso& c : casos) {
        // -1 marks the unknown weight in the failure trace.
        SCOPED_TRACE(c.peso ? c.peso.value() : -1);
        std::optional<std::optional<VideoAEnviar>> resultado;
        QPointer<FrenteDeEnviarVideo> frente =
            mostrarEnviarVideo(&ventana_, QStringLiteral("muestra.webm"), c.peso,
                               QStringLiteral(TOLVAN_VIDEO_DE_MUESTRA), QStringLiteral(" ¿va? "));
        QObject::connect(frente, &FrenteDeEnviarVideo::terminado, [&](auto r) { resultado = r; });
        auto* enviar = esperarHijo<QToolButton>(frente, "enviar-video-enviar");
        ASSERT_NE(enviar, nullptr) << "the composer came from the part";
        EXPECT_EQ(enviar->isEnabled(), c.sePuedeEnviar);
        // The preview plays through the video part, which this part loads in turn: the 3 s
        // sample gets the trim strip once it is ready.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // The strip may exist before the player is ready, so being found is not enough; it
                // must be visible.
                auto* tira = frente->findChild<QWidget*>(QStringLiteral("enviar-video-recorte"));
                return tira && tira->isVisible();
            },
            20000));
        // With the strip on screen, the empty bounds below come from handles nobody moved and not
        // from a missing preview.
        enviar->click();
        if (!c.sePuedeEnviar) {
            // click() on a disabled button does nothing, so the front has not answered and is
            // cancelled by hand to finish the round.
            EXPECT_FALSE(resultado.has_value());
            frente->cancelar();
            ASSERT_TRUE(resultado.has_value());
            EXPECT_FALSE(resultado->has_value());
        } else {
            ASSERT_TRUE(resultado.has_value());
            ASSERT_TRUE(resultado->has_value());
            EXPECT_EQ((*resultado)->pie, QStringLiteral("¿va?"));
            EXPECT_FALSE((*resultado)->recorteDesdeMs.has_value()) << "untouched: sent whole";
            EXPECT_FALSE((*resultado)->recorteHastaMs.has_value());
        }
        // Removes this round's front, so the next one starts on a window without it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(frente.isNull());
    }
}

TEST_F(FrentesDePartes, TheWebcamDialogFromItsPartToastsThroughTheWindowAndCancels) {
    std::optional<std::optional<QString>> resultado;
    QPointer<FrenteDeCamara> frente = mostrarCamara(&ventana_);
    QObject::connect(frente, &FrenteDeCamara::terminado, [&](auto r) { resultado = r; });
    auto* flash = esperarHijo<QToolButton>(frente, "camara-flash");
    ASSERT_NE(flash, nullptr) << "the dialog came from the part";
    // The message starts in the loaded part, yet is read here through the program's own Toaster,
    // which shows that it crossed over.
    flash->click();
    ASSERT_NE(Toaster::enPantalla(), nullptr) << "the part's message shows in the program's toast";
    EXPECT_EQ(Toaster::enPantalla()->texto(), QStringLiteral("Flash no soportado en este dispositivo"));

    frente->findChild<QToolButton*>(QStringLiteral("camara-cancelar"))->click();
    ASSERT_TRUE(resultado.has_value());
    // An answer did arrive, and it is empty: cancelling gives no picture.
    EXPECT_FALSE(resultado->has_value());
}

}  // namespace
}  // namespace tolvan::test

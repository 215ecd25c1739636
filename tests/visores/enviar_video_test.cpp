// The send-video composer over a preview player the test drives: the trim section from 2 s,
// the bounds it returns, play from the start near the end, the size limit and the keys.

#include "core/media/reglas_de_envio_de_video.h"
#include "partes/vista_previa_de_video/enviar_video_dialog.h"
#include "partes/vista_previa_de_video/reproductor_de_previa.h"
#include "partes/vista_previa_de_video/tira_de_recorte.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <stdexcept>

namespace tolvan::test {
namespace {

// Tests the composer with a fake player whose position, playing flag and list of jumps are read
// and set directly. The fixture swaps the dialog's shared player factory and frame source for
// fakes and puts the old ones back afterwards. A test calls abrir() to open a dialog and spy on
// its answer, acts through child widgets or the dialog's own handlers, then reads the answer with
// enviado(). The spy and jugador_ belong to the latest dialog opened, so abrir() has to come
// first.
class ReproductorFalso : public ReproductorDePrevia {
public:
    ReproductorFalso(qint64 duracion, bool falla) : duracion_(duracion), falla_(falla) {}
    QCoro::Task<void> preparar() override {
        // The co_return below makes this a coroutine, so the exception is kept in the task and
        // comes out where it is awaited, not at the call.
        if (falla_) throw std::runtime_error("formato desconocido");
        co_return;
    }
    void irA(qint64 ms) override {
        // Stored before the signal, so a directly connected slot that reads posicion() gets the
        // new value.
        posicion_ = ms;
        saltos.push_back(ms);
        Q_EMIT cambiado();
    }
    void pausar() override {
        reproduciendo_ = false;
        Q_EMIT cambiado();
    }
    void reproducir() override {
        reproduciendo_ = true;
        Q_EMIT cambiado();
    }
    qint64 posicion() const override { return posicion_; }
    qint64 duracion() const override { return duracion_; }
    bool reproduciendo() const override { return reproduciendo_; }
    double proporcion() const override { return 16.0 / 9.0; }
    QWidget* vista(QWidget* parent) override { return new QWidget(parent); }

    qint64 duracion_;
    bool falla_;
    // Public, so a test can move the player without emitting cambiado and choose when the dialog
    // hears of it.
    qint64 posicion_ = 0;
    bool reproduciendo_ = false;
    std::vector<qint64> saltos;
};

class EnviarVideo : public ::testing::Test {
protected:
    void SetUp() override {
        // The factory and the frame source are reached through static accessors and outlive this
        // test, so the old values are kept for TearDown to put back.
        anterior_ = EnviarVideoDialog::crearReproductor();
        // No real thumbnails for the fake players.
        cuadrosAnteriores_ = EnviarVideoDialog::sacarCuadros();
        // Never calls its callback, so no frame reaches the strip.
        EnviarVideoDialog::sacarCuadros() = [](const QString&, int, QObject*, std::function<void(QByteArray)>) {};
        ventana_.resize(900, 700);
        ventana_.show();
    }
    void TearDown() override {
        EnviarVideoDialog::crearReproductor() = anterior_;
        EnviarVideoDialog::sacarCuadros() = cuadrosAnteriores_;
        // No event loop runs between tests, so dialogs waiting for deleteLater are deleted here,
        // while ventana_ still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A composer over a fake player of this length (none: no player on this device).
    EnviarVideoDialog* abrir(std::optional<qint64> duracion, std::optional<qint64> peso = 1000, bool falla = false) {
        // Stays null when the factory gives no player, instead of pointing at the previous
        // dialog's.
        jugador_ = nullptr;
        // The factory stays installed after this method returns, so duracion and falla are
        // captured by copy; references to them would dangle.
        EnviarVideoDialog::crearReproductor() = [&, duracion, falla](const QString&) {
            std::unique_ptr<ReproductorDePrevia> r;
            if (duracion) {
                auto f = std::make_unique<ReproductorFalso>(*duracion, falla);
                // A plain pointer taken before ownership moves into the returned unique_ptr; it is
                // good only while that player lives.
                jugador_ = f.get();
                r = std::move(f);
            }
            return r;
        };
        auto* d = new EnviarVideoDialog(QStringLiteral("/tmp/v.mp4"), QStringLiteral("v.mp4"), peso,
                                        QStringLiteral("hola"), &ventana_);
        d->show();
        QCoreApplication::processEvents();
        // Made after the events have run, so an answer emitted during opening would not be
        // counted. Replacing the old spy starts the count at zero for this dialog.
        espia_ = std::make_unique<QSignalSpy>(d, &EnviarVideoDialog::terminado);
        return d;
    }
    std::optional<VideoAEnviar> enviado() {
        // None means no answer, several answers, or one cancelled answer. A test that must tell
        // these apart reads espia_ itself.
        if (espia_->size() != 1) return std::nullopt;
        return espia_->at(0).at(0).value<std::optional<VideoAEnviar>>();
    }
    template <typename T>
    T* hijo(QWidget* d, const char* clave) {
        return d->findChild<T*>(QLatin1String(clave));
    }

    QWidget ventana_;
    ReproductorFalso* jugador_ = nullptr;
    std::unique_ptr<QSignalSpy> espia_;
    EnviarVideoDialog::FabricaDeReproductor anterior_;
    EnviarVideoDialog::FuenteDeCuadros cuadrosAnteriores_;
};

TEST_F(EnviarVideo, TheTrimSectionStartsAtTwoSecondsAndTheBoundsFollowTheHandlesMoved) {
    // A bound still at the video's end comes back as none: handles at 4000 and 10000 of 10000 give
    // 4000 and none, while 0 and 6000 give both values. In the last case the gap is 6000 - 5600 =
    // 400 ms, so the start is put back to 6000 - 1000 = 5000.
    struct Caso {
        qint64 duracion;
        std::optional<std::pair<double, double>> manijas;
        bool recorte;
        std::optional<qint64> desde, hasta;
        const char* que;
    } casos[] = {
        {1900, std::nullopt, false, std::nullopt, std::nullopt, "1.9 s: sent whole"},
        {2000, std::nullopt, true, std::nullopt, std::nullopt, "2.0 s untouched: sent whole"},
        {10000, std::pair{0.0, 6000.0}, true, 0, 6000, "only the end moved to 6 s"},
        {10000, std::pair{4000.0, 10000.0}, true, 4000, std::nullopt, "only the start moved to 4 s"},
        {10000, std::pair{5600.0, 6000.0}, true, 5000, 6000, "the start within 400 ms of the end"},
    };
    for (const auto& c : casos) {
        auto* d = abrir(c.duracion);
        ASSERT_TRUE(d->listo()) << c.que;
        EXPECT_EQ(hijo<TiraDeRecorte>(d, "enviar-video-recorte")->isVisible(), c.recorte) << c.que;
        if (c.manijas) d->_alMoverManijas(c.manijas->first, c.manijas->second);
        d->_enviar();
        const auto r = enviado();
        ASSERT_TRUE(r.has_value()) << c.que;
        EXPECT_EQ(r->pie, QStringLiteral("hola")) << c.que;
        EXPECT_EQ(r->recorteDesdeMs, c.desde) << c.que;
        EXPECT_EQ(r->recorteHastaMs, c.hasta) << c.que;
    }
    // The end dragged within 400 ms of the start goes a second after it.
    auto* d = abrir(10000);
    // This call moves the start alone, so the next one differs from it just in the end. There the
    // gap is 300 ms, and the end goes to 3000 + 1000 = 4000.
    d->_alMoverManijas(3000, 10000);
    d->_alMoverManijas(3000, 3300);
    EXPECT_EQ(d->inicio(), 3000);
    EXPECT_EQ(d->fin(), 4000);
    EXPECT_EQ(jugador_->saltos.back(), 4000);  // the preview shows the frame at the moved handle
}

TEST_F(EnviarVideo, TheSummaryTellsThePartSentAndPlayRestartsNearTheEnd) {
    auto* d = abrir(90000);
    auto* tramo = hijo<QLabel>(d, "enviar-video-tramo");
    EXPECT_EQ(tramo->text(), QStringLiteral("Se envía completo (1:30). Arrastrá las barras para acortarlo."));
    // The default weight of 1000 bytes is 0.98 KB, shown rounded as 1.0.
    EXPECT_EQ(hijo<QLabel>(d, "enviar-video-datos")->text(), QStringLiteral("1.0 KB · 1:30"));
    d->_alMoverManijas(10000, 40000);
    EXPECT_EQ(tramo->text(), QStringLiteral("De 0:10 a 0:40 · se envían 0:30 de 1:30"));

    // Set without a signal, so the dialog learns the position when play is pressed. Being so close
    // to the end at 40000, it jumps to the start at 10000 first.
    jugador_->posicion_ = 39900;  // 100 ms before the end
    hijo<QToolButton>(d, "enviar-video-reproducir")->click();
    EXPECT_TRUE(jugador_->reproduciendo_);
    EXPECT_EQ(jugador_->posicion_, 10000);
    EXPECT_EQ(hijo<QToolButton>(d, "enviar-video-reproducir")->toolTip(), QStringLiteral("Pausar"));
    // Reaching the end while playing pauses back at the start.
    jugador_->posicion_ = 40000;
    // Emitted by hand, as a running player would on reaching the end; the dialog reacts by pausing
    // and jumping back to 10000.
    Q_EMIT jugador_->cambiado();
    EXPECT_FALSE(jugador_->reproduciendo_);
    EXPECT_EQ(jugador_->posicion_, 10000);

    jugador_->posicion_ = 20000;  // inside the part: plays on from there
    // The player was paused just above, so this toggle plays; 20000 lies well between 10000 and
    // 40000 and no jump is made.
    d->_alternar();
    EXPECT_EQ(jugador_->posicion_, 20000);
    EXPECT_TRUE(jugador_->reproduciendo_);
}

TEST_F(EnviarVideo, AFileOverSixtyMebibytesCannotBeSent) {
    for (qint64 peso : {kPesoMaximoDeVideo, kPesoMaximoDeVideo + 1}) {
        // The limit itself is accepted; a single byte more is refused. That byte vanishes in
        // rounding, which is why the message shows 60.0 MB twice.
        const bool demasiado = peso > kPesoMaximoDeVideo;
        auto* d = abrir(5000, peso);
        EXPECT_EQ(hijo<QToolButton>(d, "enviar-video-enviar")->isEnabled(), !demasiado) << peso;
        EXPECT_EQ(hijo<QLabel>(d, "enviar-video-pesa-demasiado")->isVisible(), demasiado) << peso;
        if (demasiado) {
            EXPECT_EQ(hijo<QLabel>(d, "enviar-video-pesa-demasiado")->text(),
                      QStringLiteral("Este video pesa 60.0 MB y el máximo es 60.0 MB: no se puede enviar."));
        }
        // Enter is a second way to send besides the button, and it has to respect the limit too.
        QTest::keyClick(d->pie(), Qt::Key_Return);
        EXPECT_EQ(espia_->size(), demasiado ? 0 : 1) << peso;
        // The refused dialog has given no answer and is still open.
        if (demasiado) d->cerrar();
    }
}

TEST_F(EnviarVideo, ShiftEnterAddsALineAndEnterSends) {
    auto* d = abrir(5000);
    // The caption already holds "hola"; the cursor must be after it for the new line and "chau" to
    // follow.
    d->pie()->moveCursor(QTextCursor::End);
    QTest::keyClick(d->pie(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(d->pie(), QStringLiteral("chau"));
    EXPECT_TRUE(espia_->isEmpty());
    QTest::keyClick(d->pie(), Qt::Key_Return);
    ASSERT_TRUE(enviado().has_value());
    EXPECT_EQ(enviado()->pie, QStringLiteral("hola\nchau"));
}

TEST_F(EnviarVideo, WithoutAPreviewTheVideoIsStillSentWhole) {
    // Two ways to have no preview, with a message for each: the factory gives no player, or the
    // player's preparar() throws.
    struct Caso {
        std::optional<qint64> duracion;
        bool falla;
        QString error;
    } casos[] = {
        {std::nullopt, false, QStringLiteral("En este equipo no se puede reproducir el video antes de enviarlo.")},
        {5000, true, QStringLiteral("No se pudo abrir la vista previa de este video.")},
    };
    for (const auto& c : casos) {
        auto* d = abrir(c.duracion, 1000, c.falla);
        EXPECT_FALSE(d->listo());
        EXPECT_EQ(d->error(), c.error);
        EXPECT_TRUE(hijo<QWidget>(d, "enviar-video-sin-vista")->isVisible());
        EXPECT_FALSE(hijo<TiraDeRecorte>(d, "enviar-video-recorte")->isVisible());
        d->_enviar();
        ASSERT_TRUE(enviado().has_value());
        EXPECT_FALSE(enviado()->recorteDesdeMs.has_value());
        EXPECT_FALSE(enviado()->recorteHastaMs.has_value());
    }
    // Closing answers once with an empty value. enviado() would give none here even without an
    // answer, so the spy is checked directly.
    auto* d = abrir(5000);
    hijo<QToolButton>(d, "enviar-video-cerrar")->click();
    ASSERT_EQ(espia_->size(), 1);
    EXPECT_FALSE(espia_->at(0).at(0).value<std::optional<VideoAEnviar>>().has_value());
}

}  // namespace
}  // namespace tolvan::test

// The composer widget offscreen: Enter and its variants, the growing field, the round
// button in its modes, the recording bars, the reply bar, the attach button's side, the
// mention keys and the clipboard image.

#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/composer/campo_de_mensaje.h"
#include "features/workspace/presentation/widgets/composer/chat_input_area.h"
#include "features/workspace/presentation/widgets/composer/piezas_del_compositor.h"
#include "support/pixeles_en_color.h"
#include "support/run_task.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace tolvan::test {
namespace {

// GoogleTest builds a new instance for each TEST_F, so every such test starts from an untouched
// composer in its default mode. Text and keys go in through the helpers as synthetic key events on
// the field, and results are read back from signals, child widgets and texto().
class Compositor : public ::testing::Test {
protected:
    // The window must be exposed before the focus and the visibility checks mean anything. A fatal
    // failure here makes GoogleTest skip the test body.
    void SetUp() override {
        area.resize(700, 200);
        area.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
        area.campo()->setFocus();
    }
    CampoDeMensaje* campo() { return area.campo(); }
    void escribir(const QString& texto) { QTest::keyClicks(campo(), texto); }
    void tecla(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(campo(), k, m); }
    // Searches the composer's descendants by object name and type, and gives null when either does
    // not match. Several tests use the result without a check, so renaming a child in the composer
    // crashes them instead of failing an expectation.
    template <typename T>
    T* hijo(const char* nombre) {
        return area.findChild<T*>(QString::fromLatin1(nombre));
    }

    ChatInputArea area;
};

// Enter is expected to emit onSend and leave the field as it was: no line break goes in, and
// "hola" is not cleared. Emptying the field after a send is therefore left to whoever receives the
// signal.
TEST_F(Compositor, EnterEnviaYNoEscribeNada) {
    QSignalSpy envios(&area, &ChatInputArea::onSend);
    escribir(QStringLiteral("hola"));
    tecla(Qt::Key_Return);
    EXPECT_EQ(envios.count(), 1);
    EXPECT_EQ(area.texto(), QStringLiteral("hola"));
}

TEST_F(Compositor, EnterConTextoEnBlancoNoEnviaNiEscribe) {
    QSignalSpy envios(&area, &ChatInputArea::onSend);
    escribir(QStringLiteral("   "));
    tecla(Qt::Key_Return);
    EXPECT_EQ(envios.count(), 0);
    EXPECT_EQ(area.texto(), QStringLiteral("   "));
}

// In desktop mode two variants of Enter break the line instead of sending: Return with Shift, and
// the Enter key of the numeric keypad.
TEST_F(Compositor, ShiftEnterYEnterDelTecladoNumericoSonSaltosDeLinea) {
    QSignalSpy envios(&area, &ChatInputArea::onSend);
    escribir(QStringLiteral("a"));
    tecla(Qt::Key_Return, Qt::ShiftModifier);
    escribir(QStringLiteral("b"));
    tecla(Qt::Key_Enter, Qt::KeypadModifier);
    escribir(QStringLiteral("c"));
    EXPECT_EQ(envios.count(), 0);
    // Plain line feeds, not the field's line separator.
    EXPECT_EQ(area.texto(), QStringLiteral("a\nb\nc"));
}

// Edits a fresh composer: "hola ", then `medio` at the caret, then "12 " at the start;
// returns the text and caret after each undo until there is nothing to undo.
std::vector<std::pair<QString, int>> deshacerTodo(const QString& medio) {
    // A separate composer, never shown, so its undo history holds just these three insertions.
    ChatInputArea otra;
    CampoDeMensaje* campo = otra.campo();
    campo->insertPlainText(QStringLiteral("hola "));
    campo->insertPlainText(medio);
    // Moving the caret to the start also tests an edit away from the end. After the next insertion
    // the first recorded pair is the whole text with the caret at 3, just past "12 ".
    campo->moveCursor(QTextCursor::Start);
    campo->insertPlainText(QStringLiteral("12 "));
    std::vector<std::pair<QString, int>> pasos{{otra.texto(), campo->caret()}};
    // Recording a pair per undo makes the length of the list count as well: an extra undo step
    // would make two histories differ even if the texts matched.
    while (campo->document()->isUndoAvailable()) {
        campo->undo();
        pasos.emplace_back(otra.texto(), campo->caret());
    }
    return pasos;
}

TEST_F(Compositor, LosEmojisEscritosSalenEnColorSinTocarElTextoNiDeshacer) {
    area.setProperty(TolvanColorsX::kPropiedad, QVariant::fromValue(TolvanColors::light()));
    escribir(QStringLiteral("hola "));
    // Taken with plain text in the field, as the baseline; the check further down asks for over 60
    // more coloured pixels than this.
    const int sinEmojis = pixelesEnColor(campo()->viewport()->grab().toImage());
    // What the picker or the system's input method puts in at the caret.
    const QString emojis = QStringLiteral("😀 ☺\uFE0F");
    campo()->insertPlainText(emojis);
    escribir(QStringLiteral(" 12"));
    EXPECT_EQ(area.texto(), QStringLiteral("hola 😀 ☺\uFE0F 12"));
    // Positions are in UTF-16 units: "hola " is 5, the emoji text 5 (a surrogate pair, a space,
    // the sign and its variation selector) and " 12" is 3, so the caret ends at 13.
    EXPECT_EQ(campo()->caret(), area.texto().size());
    EXPECT_GT(pixelesEnColor(campo()->viewport()->grab().toImage()), sinEmojis + 60);
    // Colouring is no edit: the undo history and the caret go as with plain text of the
    // same length.
    auto conEmojis = deshacerTodo(emojis);
    auto llano = deshacerTodo(QStringLiteral("ab cd"));
    // Puts the emojis in place of the plain text in the recorded steps. Steps where that text is
    // already undone contain no "ab cd" and stay as they are.
    for (auto& [texto, caret] : llano) texto.replace(QStringLiteral("ab cd"), emojis);
    EXPECT_EQ(conEmojis, llano);
}

TEST_F(Compositor, EnModoTactilEnterEsSaltoDeLinea) {
    area.setDesktopMode(false);
    QSignalSpy envios(&area, &ChatInputArea::onSend);
    escribir(QStringLiteral("a"));
    tecla(Qt::Key_Return);
    EXPECT_EQ(envios.count(), 0);
    EXPECT_EQ(area.texto(), QStringLiteral("a\n"));
}

// Heights are compared with each other rather than with fixed pixel values, so the test does not
// depend on the font of the machine.
TEST_F(Compositor, ElCampoCreceHastaSeisLineasYDespuesDesplaza) {
    const int unaLinea = campo()->height();
    std::vector<int> altos;
    QString texto = QStringLiteral("1");
    // Starts at two lines, so altos[i] is the height with i + 2 lines: altos[0] is for 2, altos[4]
    // for 6 and altos[6] for 8.
    for (int i = 2; i <= 8; ++i) {
        texto += QStringLiteral("\n") + QString::number(i);
        campo()->setPlainText(texto);
        // Lets posted layout work run before the height is read.
        QCoreApplication::processEvents();
        altos.push_back(campo()->height());
    }
    // Lines 2 to 6 make it taller each time; 7 and 8 keep the height of 6.
    for (size_t i = 0; i < 5; ++i) EXPECT_GT(altos[i], i == 0 ? unaLinea : altos[i - 1]) << i + 2;
    EXPECT_EQ(altos[5], altos[4]);
    EXPECT_EQ(altos[6], altos[4]);
    EXPECT_EQ(campo()->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    // The field must also shrink: emptied after eight lines, it returns to the height measured at
    // the start.
    campo()->clear();
    QCoreApplication::processEvents();
    EXPECT_EQ(campo()->height(), unaLinea);
}

// Takes one button through its modes in order: blank text, recording, cancelled recording, then
// text to send. The clicks just emit signals; the recording state shown changes when the test
// calls setGrabacion, which is why the bar is still there for the cancel click.
TEST_F(Compositor, ElBotonSigueAlTextoYALaGrabacion) {
    BotonRedondo* boton = area.botonRedondo();
    QSignalSpy enviar(&area, &ChatInputArea::onSend);
    QSignalSpy empezar(&area, &ChatInputArea::onStartRecording);
    QSignalSpy detener(&area, &ChatInputArea::onStopRecording);
    QSignalSpy cancelar(&area, &ChatInputArea::onCancelRecording);

    // Spaces alone count as no text, so the button still offers to record.
    escribir(QStringLiteral("  "));
    EXPECT_EQ(boton->accessibleName(), QStringLiteral("Grabar nota de voz"));
    EXPECT_EQ(boton->toolTip(), QStringLiteral("Grabar nota de voz"));
    boton->click();
    EXPECT_EQ(empezar.count(), 1);

    EstadoDeGrabacionMostrado g;
    g.isRecording = true;
    // 65 seconds must show as 01:05, one minute and five seconds, both padded to two digits.
    g.recordingSeconds = 65;
    g.liveAmplitudes = {0.1, 0.5};
    area.setGrabacion(g);
    EXPECT_EQ(area.filaVisible(), QStringLiteral("grabando"));
    EXPECT_EQ(boton->accessibleName(), QStringLiteral("Enviar nota de voz"));
    EXPECT_DOUBLE_EQ(boton->escala(), 1.2);
    EXPECT_EQ(hijo<QLabel>("grabacion-tiempo")->text(), QStringLiteral("01:05"));
    EXPECT_FALSE(campo()->isVisible());
    boton->click();
    EXPECT_EQ(detener.count(), 1);
    hijo<QPushButton>("grabacion-cancelar")->click();
    EXPECT_EQ(cancelar.count(), 1);
    // A cancelled recording turns the circle red.
    g.isCancelled = true;
    area.setGrabacion(g);
    EXPECT_EQ(boton->colorDelCirculo(), TolvanColorsX::colors(boton).rojo);

    // A default state ends the recording, and the field takes part again.
    area.setGrabacion({});
    escribir(QStringLiteral("hola"));
    EXPECT_EQ(boton->accessibleName(), QStringLiteral("Enviar mensaje"));
    EXPECT_DOUBLE_EQ(boton->escala(), 1.0);
    boton->click();
    EXPECT_EQ(enviar.count(), 1);
    // Still the one start from the first click: with text in the field the same button sends and
    // does not record.
    EXPECT_EQ(empezar.count(), 1);
}

// In touch mode a plain tap emits onRecordNote and starts no recording; starting one takes the
// long press of the next test.
TEST_F(Compositor, EnModoTactilElToqueDelMicrofonoPideMantener) {
    area.setDesktopMode(false);
    QSignalSpy nota(&area, &ChatInputArea::onRecordNote);
    QSignalSpy empezar(&area, &ChatInputArea::onStartRecording);
    area.botonRedondo()->click();
    EXPECT_EQ(nota.count(), 1);
    EXPECT_EQ(empezar.count(), 0);
    EXPECT_TRUE(area.botonRedondo()->toolTip().isEmpty());
}

TEST_F(Compositor, EnModoTactilLaPresionLargaGrabaArrastraYSuelta) {
    area.setDesktopMode(false);
    QSignalSpy empezar(&area, &ChatInputArea::onStartRecording);
    QSignalSpy arrastreX(&area, &ChatInputArea::onDragX);
    QSignalSpy arrastreY(&area, &ChatInputArea::onDragY);
    QSignalSpy detener(&area, &ChatInputArea::onStopRecording);
    QSignalSpy nota(&area, &ChatInputArea::onRecordNote);
    BotonRedondo* boton = area.botonRedondo();
    const QPoint centro = boton->rect().center();
    QTest::mousePress(boton, Qt::LeftButton, {}, centro);
    // Waits past the long-press threshold with 150 ms to spare, so that the button's timer has
    // fired before the count is checked.
    QTest::qWait(BotonRedondo::kPresionLargaMs + 150);
    ASSERT_EQ(empezar.count(), 1);
    // The move is built by hand so that it carries the held left button. Its local position is 30
    // px left and 50 px up from the press, while its global position stays at the centre, so the
    // expected -30 and -50 hold for drags measured in the button's own coordinates.
    QMouseEvent mover(QEvent::MouseMove, QPointF(centro + QPoint(-30, -50)), boton->mapToGlobal(QPointF(centro)),
                      Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(boton, &mover);
    ASSERT_EQ(arrastreX.count(), 1);
    EXPECT_DOUBLE_EQ(arrastreX[0][0].toDouble(), -30);
    EXPECT_DOUBLE_EQ(arrastreY[0][0].toDouble(), -50);
    // Letting go after an unlocked drag ends the recording through onStopRecording.
    QTest::mouseRelease(boton, Qt::LeftButton, {}, centro + QPoint(-30, -50));
    EXPECT_EQ(detener.count(), 1);
    // A long press is not also a tap.
    EXPECT_EQ(nota.count(), 0);
}

TEST_F(Compositor, LasBarrasDeGrabacionTactil) {
    area.setDesktopMode(false);
    // Signals are kept as SIGNAL() strings so that one table can hold them; QSignalSpy accepts
    // that form too.
    const struct {
        const char* fila;
        const char* boton;
        const char* senal;
    } casos[] = {
        {"bloqueada", "bloqueada-detener", SIGNAL(onStopLocked())},
        {"bloqueada", "bloqueada-eliminar", SIGNAL(onCancelRecording())},
        {"vista-previa", "vista-previa-enviar", SIGNAL(onSendPreview())},
        {"vista-previa", "vista-previa-eliminar", SIGNAL(onDiscardPreview())},
        {"vista-previa", "vista-previa-reproducir", SIGNAL(onPlayPreview())},
    };
    for (const auto& c : casos) {
        EstadoDeGrabacionMostrado g;
        g.isRecording = true;
        // Compared as QByteArray because == on two const char* would compare addresses. At most
        // one of the two flags is set per case, and it selects the bar that filaVisible() must
        // name.
        g.isRecordingLocked = QByteArray(c.fila) == "bloqueada";
        g.isRecordingPreview = QByteArray(c.fila) == "vista-previa";
        g.previewSeconds = 7;
        area.setGrabacion(g);
        EXPECT_EQ(area.filaVisible(), QString::fromLatin1(c.fila));
        QSignalSpy spy(&area, c.senal);
        auto* boton = hijo<QAbstractButton>(c.boton);
        // Fatal on purpose, since the lines below dereference the button.
        ASSERT_NE(boton, nullptr) << c.boton;
        EXPECT_TRUE(boton->isVisible()) << c.boton;
        boton->click();
        EXPECT_EQ(spy.count(), 1) << c.boton;
    }
}

// Needs a window larger than the composer, because the lock is drawn outside the composer's own
// rectangle.
TEST(CompositorEnVentana, ElCandadoFlotaSobreElCompositorYSeCierraAlSubir) {
    QWidget ventana;
    ventana.resize(700, 500);
    auto* area = new ChatInputArea(&ventana);
    // The composer starts at y = 400 in the window, which is the edge the lock's bottom is
    // compared with further down.
    area->setGeometry(0, 400, 700, 100);
    ventana.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ventana));
    area->setDesktopMode(false);
    EstadoDeGrabacionMostrado g;
    g.isRecording = true;
    // Negative is upwards. At 70 px the lock must already show as closed.
    g.dragY = -70;
    area->setGrabacion(g);
    auto* candado = ventana.findChild<PistaDeCandado*>(QStringLiteral("compositor.candado"));
    ASSERT_NE(candado, nullptr);
    EXPECT_TRUE(candado->isVisible());
    EXPECT_TRUE(candado->respuesta().candadoCerrado);
    // Above the composer, 21 px from its right edge, where nothing clips it.
    const QRect enVentana(candado->mapTo(&ventana, QPoint()), candado->size());
    EXPECT_LE(enVentana.bottom(), 400);
    // QRect::right() is the last pixel inside, x + width - 1, hence the + 1: the edge must fall at
    // 679 in a window 700 px wide.
    EXPECT_EQ(enVentana.right() + 1, 700 - 21);
    EXPECT_TRUE(ventana.rect().contains(enVentana));
    // Desktop mode shows no lock.
    area->setDesktopMode(true);
    // The recording state has not changed since setGrabacion, so it is the switch of mode alone
    // that hides the lock.
    EXPECT_FALSE(candado->isVisible());
}

// The bar exists from the start and is just hidden. Its cancel button is checked for emitting
// onCancelReply; what takes the bar away here is the later call with std::nullopt.
TEST_F(Compositor, LaBarraDeRespuestaSeMuestraYSeCierra) {
    QWidget* barra = hijo<QWidget>("barra-respondiendo");
    ASSERT_NE(barra, nullptr);
    EXPECT_FALSE(barra->isVisible());
    area.setRespondiendoA(RespuestaMostrada{QStringLiteral("Respondiendo"), QStringLiteral("hola")});
    EXPECT_TRUE(barra->isVisible());
    QSignalSpy cancelar(&area, &ChatInputArea::onCancelReply);
    hijo<QAbstractButton>("barra-respondiendo.cancelar")->click();
    EXPECT_EQ(cancelar.count(), 1);
    area.setRespondiendoA(std::nullopt);
    EXPECT_FALSE(barra->isVisible());
}

TEST_F(Compositor, EnVentanaAngostaElClipVaALaDerechaDelCampo) {
    // Tells the side by comparing x positions, so it holds whatever the sizes of the widgets are.
    auto lado = [&] { return area.botonAdjuntar()->x() < campo()->x() ? "izquierda" : "derecha"; };
    QToolButton* emoji = area.botonEmojis();
    ASSERT_NE(emoji, nullptr);
    // Wide: attach, emoji, field; narrow: emoji, field, attach. The tooltip follows.
    const struct {
        bool angosta;
        const char* clip;
        const char* etiqueta;
    } casos[] = {
        {false, "izquierda", "Emojis"}, {true, "derecha", "Emojis y stickers"}, {false, "izquierda", "Emojis"}};
    // Goes wide, narrow and wide again, so that coming back from the narrow layout is checked as
    // well as entering it.
    for (const auto& k : casos) {
        SCOPED_TRACE(k.etiqueta);
        area.setNarrow(k.angosta);
        // Runs the pending layout work; before it the widgets may still have their old x
        // positions.
        QCoreApplication::processEvents();
        EXPECT_STREQ(lado(), k.clip);
        EXPECT_LT(emoji->x(), campo()->x());
        if (!k.angosta) {
            EXPECT_LT(area.botonAdjuntar()->x(), emoji->x());
        }
        EXPECT_EQ(emoji->toolTip(), QString::fromUtf8(k.etiqueta));
        EXPECT_EQ(emoji->accessibleName(), QString::fromUtf8(k.etiqueta));
    }
    QSignalSpy emojis(&area, &ChatInputArea::onEmoji);
    emoji->click();
    EXPECT_EQ(emojis.count(), 1);
}

TEST_F(Compositor, ConLaListaAbiertaLasTeclasVanALaLista) {
    // Just sets the flag that the suggestions are showing; no list exists in this test, so the
    // keys are observed through teclaDeSugerencias.
    area.setSugerenciasVisibles(true);
    QSignalSpy teclas(&area, &ChatInputArea::teclaDeSugerencias);
    QSignalSpy envios(&area, &ChatInputArea::onSend);
    escribir(QStringLiteral("@a"));
    tecla(Qt::Key_Down);
    tecla(Qt::Key_Up);
    tecla(Qt::Key_Tab);
    tecla(Qt::Key_Escape);
    ASSERT_EQ(teclas.count(), 4);
    // Calls are in the order the keys were pressed: index 0 is Down and index 3 is Escape.
    EXPECT_EQ(teclas[0][0].value<AccionDeTecla>(), AccionDeTecla::sugerenciaAbajo);
    EXPECT_EQ(teclas[3][0].value<AccionDeTecla>(), AccionDeTecla::cerrarSugerencias);
    // The caret did not move and Tab inserted nothing.
    EXPECT_EQ(campo()->caret(), 2);
    EXPECT_EQ(area.texto(), QStringLiteral("@a"));
    // Enter is still the composer's.
    tecla(Qt::Key_Return);
    EXPECT_EQ(envios.count(), 1);
}

// Encodes a small image in memory, so the paste test needs no file. The format is named because a
// buffer has no file extension to infer it from.
QByteArray png() {
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return bytes;
}

TEST_F(Compositor, ControlVConUnaImagenLaPasaYNoPegaTexto) {
    QSignalSpy imagenes(&area, &ChatInputArea::onPasteImage);
    // No delete is needed: setMimeData hands the object over to the clipboard.
    auto* soloImagen = new QMimeData;
    soloImagen->setData(QStringLiteral("image/png"), png());
    QGuiApplication::clipboard()->setMimeData(soloImagen);
    tecla(Qt::Key_V, Qt::ControlModifier);
    // The image may be delivered after the key event has returned, so the test waits for the
    // signal instead of checking at once.
    ASSERT_TRUE(waitUntil([&] { return imagenes.count() == 1; }));
    EXPECT_EQ(imagenes[0][0].value<ImagenPegada>().formato, QStringLiteral("png"));
    EXPECT_EQ(area.texto(), QString());

    // With text on the clipboard only the text is pasted.
    QGuiApplication::clipboard()->setText(QStringLiteral("pegado"));
    tecla(Qt::Key_V, Qt::ControlModifier);
    // Leaves time for a late image signal, which would otherwise arrive after the count was
    // checked.
    QTest::qWait(50);
    EXPECT_EQ(imagenes.count(), 1);
    EXPECT_EQ(area.texto(), QStringLiteral("pegado"));
}

// The fault: a 50 MB paste went into the field whole (the window froze for seconds and took
// hundreds of MB), though a message holds 8000 code units.
TEST_F(Compositor, UnPegadoEnormeEntraCortadoJustoPasadoElLimite) {
    escribir(QStringLiteral("hola "));
    QGuiApplication::clipboard()->setText(QString(2'000'000, u'x'));
    campo()->paste();
    const QString texto = campo()->toPlainText();
    // "hola " takes 5 units, so 7,996 of the 2,000,000 pasted go in: 5 + 7,996 = 8,001, one more
    // than a message holds.
    EXPECT_EQ(texto.size(), 8001);
    EXPECT_TRUE(texto.startsWith(QStringLiteral("hola xxx")));
    // The paste replaces a selection: the selected text's room counts.
    campo()->selectAll();
    // The field is already full at 8,001 units. If the selection were not subtracted first, there
    // would be no room and "corto" would be cut away.
    QGuiApplication::clipboard()->setText(QStringLiteral("corto"));
    campo()->paste();
    EXPECT_EQ(campo()->toPlainText(), QStringLiteral("corto"));
    // Undone in one step.
    campo()->undo();
    EXPECT_EQ(campo()->toPlainText().size(), 8001);
    // The clipboard is shared by the whole process, so what this test put there would still be
    // present in later ones.
    QGuiApplication::clipboard()->clear();
}


// Counts the paint events a widget receives and keeps the largest painted rectangle.
class ContadorDePintadas : public QObject {
public:
    // The filter does not own the widget. Qt drops the filter when this object is destroyed, so a
    // counter can live on the stack of a test.
    explicit ContadorDePintadas(QWidget* w) { w->installEventFilter(this); }
    int veces = 0;
    QRect mayor;
    void reiniciar() {
        veces = 0;
        // A default QRect has an area of 0, so the next paint that is not empty becomes the
        // largest.
        mayor = {};
    }

protected:
    // Returns false so that the event still reaches the widget; returning true would stop the
    // painting that is being counted.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            ++veces;
            const QRect r = static_cast<QPaintEvent*>(e)->rect();
            if (r.width() * r.height() > mayor.width() * mayor.height()) mayor = r;
        }
        return false;
    }
};

TEST_F(Compositor, ElParpadeoDelCaretRepintaSoloElCaret) {
    // The caret blinks only in a field that has the focus in an active window; without this the
    // wait for blinks would time out.
    area.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
    escribir(QStringLiteral("hola"));
    ContadorDePintadas fondo(&area);
    ContadorDePintadas caja(hijo<QWidget>("compositor.caja"));
    ContadorDePintadas vista(campo()->viewport());
    // Lets the paints caused by typing and activation go by, so that after the resets the counters
    // see just the blinking.
    QTest::qWait(20);
    fondo.reiniciar();
    caja.reiniciar();
    vista.reiniciar();
    // Two blinks of the caret, on and off.
    ASSERT_TRUE(QTest::qWaitFor([&] { return vista.veces >= 2; }, 3000));
    // A blink must not reach the box or the composer behind the field, and the two checks below
    // bound the area repainted in the field itself to roughly a caret's width and a line's height.
    EXPECT_EQ(caja.veces, 0);
    EXPECT_EQ(fondo.veces, 0);
    EXPECT_LE(vista.mayor.width(), 16);
    EXPECT_LE(vista.mayor.height(), campo()->fontMetrics().height() + 8);
}

TEST_F(Compositor, ElParpadeoDelCaretNoVuelveADisponerLaPista) {
    area.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
    ContadorDePintadas vista(campo()->viewport());
    // The first paint has to happen before the count is read, since the hint is laid out by then.
    ASSERT_TRUE(QTest::qWaitFor([&] { return vista.veces >= 1; }, 3000));
    // Kept as a starting point: later checks are relative to it, because showing the window may
    // have taken more than one layout.
    const int antes = campo()->disposicionesDeLaPista();
    ASSERT_GE(antes, 1);
    vista.reiniciar();
    // Four blinks of the caret over the hint.
    ASSERT_TRUE(QTest::qWaitFor([&] { return vista.veces >= 4; }, 5000));
    EXPECT_EQ(campo()->disposicionesDeLaPista(), antes);
    // A new width moves the hint's line breaks: laid out once more, then kept again.
    area.resize(420, 200);
    // Reset right after the resize, so that the paints waited for are those at the new width,
    // where the one extra layout takes place.
    vista.reiniciar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return vista.veces >= 3; }, 5000));
    EXPECT_EQ(campo()->disposicionesDeLaPista(), antes + 1);
    // Typed and erased: the same hint at the same width, not laid out again.
    escribir(QStringLiteral("h"));
    // The field is empty again, so the hint comes back after having been hidden by the letter.
    tecla(Qt::Key_Backspace);
    vista.reiniciar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return vista.veces >= 2; }, 5000));
    EXPECT_EQ(campo()->disposicionesDeLaPista(), antes + 1);
}

// The field's own hint looks as the text control's placeholder did: the same colour, font,
// place and line breaks, in every theme and at a width that wraps it, in a changed font, and
// gone once there is text.
struct CasoDePista {
    const char* nombre;
    QColor color;
    int ancho;
    int pixeles;  // the font's size; 0 keeps the field's
    QString texto;
};

// Both images get the same pixel format, so that their values can be compared one to one.
QImage vistaDe(CampoDeMensaje& campo) {
    campo.viewport()->repaint();
    return campo.viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(PistaDelCampo, SeVeComoElMarcadorDelControl) {
    const CasoDePista casos[] = {
        {"claro ancho", TolvanColors::light().textoSecundario, 600, 0, QString()},
        {"oscuro angosto, parte la línea", TolvanColors::dark().textoSecundario, 110, 0, QString()},
        {"contraste, letra grande", TolvanColors::highContrast().textoSecundario, 300, 22, QString()},
        {"con texto no hay pista", TolvanColors::light().textoSecundario, 300, 0, QStringLiteral("hola")},
    };
    // The field under test is never given a hint, so this must equal the default one of
    // CampoDeMensaje; if that wording changes, change it here too.
    const QString pista = QStringLiteral("Escribí un mensaje…");
    for (const CasoDePista& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        CampoDeMensaje propio;
        CampoDeMensaje delControl;
        // The reference field gives up its own hint and shows the same words through the
        // placeholder of the Qt base class, hence the qualified call below. Both fields then get
        // the same palette, font, text and width.
        delControl.setPista(QString());
        delControl.QPlainTextEdit::setPlaceholderText(pista);
        for (CampoDeMensaje* campo : {&propio, &delControl}) {
            QPalette pal = campo->palette();
            pal.setColor(QPalette::PlaceholderText, caso.color);
            campo->setPalette(pal);
            if (caso.pixeles > 0) {
                QFont f = campo->font();
                f.setPixelSize(caso.pixeles);
                campo->setFont(f);
            }
            campo->setPlainText(caso.texto);
            campo->resize(caso.ancho, campo->height());
            campo->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(campo));
        }
        const QImage a = vistaDe(propio);
        const QImage b = vistaDe(delControl);
        ASSERT_EQ(a.size(), b.size());
        int distintos = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y) && ++distintos <= 4)
                    ADD_FAILURE() << "(" << x << ", " << y << ") de " << a.width() << "x" << a.height();
        // The loop counts every differing pixel but reports the first four, since the increment
        // comes before the comparison; a wholly different image does not flood the log.
        EXPECT_EQ(distintos, 0);
        // The hint is there to be seen: pixels other than the field's ground (its corner).
        if (!caso.texto.isEmpty()) continue;
        // Two empty images would also be equal, so a separate count shows that the hint was
        // painted. The bottom right corner serves as the ground colour because the hint does not
        // reach it.
        const QRgb fondo = a.pixel(a.width() - 1, a.height() - 1);
        int deLaPista = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) deLaPista += a.pixel(x, y) != fondo;
        EXPECT_GT(deLaPista, 10);
    }
}

// What the composer looks like with its field painting the box's fill is what it looked
// like with a see-through field over the box, in every theme and layout, the text short,
// filling its line to the box's rounded end, or scrolling; over a wallpaper that shows
// through wherever the box is not.
struct CasoDeAspecto {
    const char* nombre;
    TolvanColors tema;
    bool angosto;
    QString texto;
};

// A two-coloured backdrop makes a change in what shows through visible as a pixel difference. Both
// coordinates are multiples of 4, so (x + y) % 8 is 0 or 4 and neighbours alternate: (0, 0) gives
// 0, (4, 0) gives 4 and (4, 4) gives 0 again.
class FondoACuadros : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        for (int y = 0; y < height(); y += 4)
            for (int x = 0; x < width(); x += 4)
                p.fillRect(x, y, 4, 4, (x + y) % 8 ? QColor(0xC0, 0x30, 0x30) : QColor(0x20, 0x90, 0xD0));
    }
};

TEST(CompositorSobreElFondo, ElCampoOpacoSeVeComoElCampoTransparente) {
    const QString lleno(140, QLatin1Char('M'));
    QString largo = QStringLiteral("1");
    // Nine lines are more than the six the field grows to, so this text makes it scroll.
    for (int i = 2; i <= 9; ++i) largo += QStringLiteral("\n") + QString::number(i);
    const CasoDeAspecto casos[] = {
        {"claro ancho", TolvanColors::light(), false, QStringLiteral("hola")},
        {"claro angosto lleno", TolvanColors::light(), true, lleno},
        {"oscuro ancho lleno", TolvanColors::dark(), false, lleno},
        {"oscuro angosto largo", TolvanColors::dark(), true, largo},
        {"contraste ancho largo", TolvanColors::highContrast(), false, largo},
        {"contraste angosto", TolvanColors::highContrast(), true, QStringLiteral("hola")},
    };
    for (const CasoDeAspecto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        FondoACuadros fondo;
        // The theme goes on the backdrop, before the composer is created; the composer is given
        // none of its own.
        fondo.setProperty(TolvanColorsX::kPropiedad, QVariant::fromValue(caso.tema));
        auto* area = new ChatInputArea(&fondo);
        auto* capa = new QHBoxLayout(&fondo);
        capa->setContentsMargins(10, 10, 10, 10);
        capa->addWidget(area);
        area->setNarrow(caso.angosto);
        area->campo()->setPlainText(caso.texto);
        fondo.resize(caso.angosto ? 420 : 760, 260);
        fondo.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fondo));
        QTest::qWait(20);
        QWidget* vista = area->campo()->viewport();
        // The widget that paints the fill behind the text. It must be visible for the first image,
        // or both images would show the same thing and the comparison would prove nothing.
        auto* respaldo = area->campo()->findChild<QWidget*>(QStringLiteral("compositor.texto.respaldo"));
        ASSERT_TRUE(respaldo && respaldo->isVisible());
        const QImage opaco = fondo.grab().toImage();
        // As the field was: the text over the box.
        respaldo->hide();
        // Same window, text and size as the first image, with just the backing hidden, so any
        // difference comes from the fill. grab() renders at once and needs no event loop turn
        // after hide().
        const QImage transparente = fondo.grab().toImage();
        ASSERT_EQ(opaco.size(), transparente.size());
        int distintos = 0;
        for (int y = 0; y < opaco.height(); ++y)
            for (int x = 0; x < opaco.width(); ++x)
                if (opaco.pixel(x, y) != transparente.pixel(x, y)) {
                    if (++distintos <= 4) {
                        // Gives the place in the field's own coordinates as well, which tells
                        // whether a difference lies at the box's rounded end or within the text.
                        const QPoint enLaVista = vista->mapFrom(&fondo, QPoint(x, y));
                        ADD_FAILURE() << "(" << x << ", " << y << ") en el campo (" << enLaVista.x() << ", "
                                      << enLaVista.y() << ") de " << vista->width() << "x" << vista->height();
                    }
                }
        EXPECT_EQ(distintos, 0);
    }
}

}  // namespace
}  // namespace tolvan::test

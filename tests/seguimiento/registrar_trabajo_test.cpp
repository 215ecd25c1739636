/*
 * Checks the work-log form: its pure helpers first, then the widget itself driven through key
 * presses, clicks and direct calls. The widget tests replace both collaborators with fakes. One
 * records a send and suspends it, the other hands back a prepared list of picked files. A typical
 * test fills the form, starts a send, inspects the form while the send hangs, then calls
 * responder() and inspects the outcome. Widgets are looked up by object name, so those names are
 * part of what the tests fix.
 */
#include "features/workspace/presentation/widgets/seguimiento/registrar_trabajo.h"

#include "core/media/resultado_compartido.h"
#include "core/net/api_exception.h"
#include "core/ui/theme/app_theme.h"
#include "features/workspace/presentation/widgets/seguimiento/adjunto_pendiente.h"

#include "support/tema_del_proceso.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <stdexcept>

namespace tolvan {
namespace {

TEST(RegistrarTrabajo, TamanoLegible) {
    const struct {
        int64_t bytes;
        const char* texto;
    } casos[] = {{0, "0 B"},           {1023, "1023 B"},    {1024, "1 KB"},      {1536, "2 KB"},       {2560, "3 KB"},
                 {1048575, "1024 KB"}, {1048576, "1.0 MB"}, {1572864, "1.5 MB"}, {10485760, "10.0 MB"}};
    for (const auto& c : casos) EXPECT_EQ(tamanoLegible(c.bytes), QString::fromUtf8(c.texto)) << c.bytes;
}

// Only a 400 lets the exception's own text through, and only when that text is not empty. The 403,
// 409 and 413 cases carry "x" to show that their fixed sentence wins over it. A 500, a missing
// status and a non-API exception all end in the generic sentence, so "Error interno" never reaches
// the user.
TEST(RegistrarTrabajo, MensajeDeFallaSegunElEstado) {
    const QString generico = QStringLiteral("No se pudo registrar. Revisá la conexión e intentá de nuevo.");
    const struct {
        const char* nombre;
        std::exception_ptr error;
        QString texto;
    } casos[] = {
        {"400 con mensaje", std::make_exception_ptr(ApiException(400, QStringLiteral("El texto es muy largo"))),
         QStringLiteral("El texto es muy largo")},
        {"400 sin mensaje", std::make_exception_ptr(ApiException(400, QString())), generico},
        {"403", std::make_exception_ptr(ApiException(403, QStringLiteral("x"))),
         QStringLiteral("No podés registrar trabajo en esta tarea.")},
        {"409", std::make_exception_ptr(ApiException(409, QStringLiteral("x"))),
         QStringLiteral("La tarea está cerrada: ya no se puede registrar trabajo.")},
        {"413", std::make_exception_ptr(ApiException(413, QStringLiteral("x"))),
         QStringLiteral("Un archivo es demasiado pesado para subirlo.")},
        {"500", std::make_exception_ptr(ApiException(500, QStringLiteral("Error interno"))), generico},
        {"sin respuesta", std::make_exception_ptr(ApiException(std::nullopt, QStringLiteral("Error de red"))),
         generico},
        {"otro error", std::make_exception_ptr(std::runtime_error("x")), generico},
    };
    for (const auto& c : casos) EXPECT_EQ(mensajeDeFallaAlRegistrar(c.error), c.texto) << c.nombre;
}

// The counter text is empty up to and including 3700 characters and starts at 3701. File types
// come from the extension without regard to case ("plano.PNG" is a photo), and a name with no
// extension falls back to "archivo".
TEST(RegistrarTrabajo, ContadorYTiposDeArchivo) {
    EXPECT_EQ(RegistrarTrabajo::textoDelContador(0), QString());
    EXPECT_EQ(RegistrarTrabajo::textoDelContador(3700), QString());
    EXPECT_EQ(RegistrarTrabajo::textoDelContador(3701), QStringLiteral("3701 / 4000"));
    const struct {
        const char* nombre;
        const char* tipo;
    } casos[] = {{"plano.PNG", "foto"},  {"a.webp", "foto"}, {"clip.mov", "video"},      {"b.mkv", "video"},
                 {"nota.opus", "audio"}, {"c.m4a", "audio"}, {"informe.pdf", "archivo"}, {"sin_extension", "archivo"}};
    for (const auto& c : casos)
        EXPECT_EQ(RegistrarTrabajo::tipoDeArchivo(QString::fromUtf8(c.nombre)), QString::fromUtf8(c.tipo)) << c.nombre;
}

// A destination whose sends wait until the test answers them.
class DestinoDetenido : public DestinoDelRegistro {
public:
    // Text and attachments are taken by value, so they live in the coroutine frame and stay valid
    // while the send is suspended.
    QCoro::Task<void> alRegistrar(QString texto, AdjuntosParaSubir adjuntos,
                                  std::function<void(double)> progreso) override {
        textos.push_back(texto);
        enviados.push_back(adjuntos);
        // Kept so a test can report progress by hand. It is empty until the first send, and
        // calling an empty std::function throws.
        this->progreso = progreso;
        auto espera = respuesta.esperar();
        const std::exception_ptr falla = co_await espera;
        // Rethrowing here makes the failure surface in the form's co_await, as an exception from a
        // real send would.
        if (falla) std::rethrow_exception(falla);
    }
    // A null falla means the send succeeded; anything else is thrown inside the waiting send.
    void responder(std::exception_ptr falla = nullptr) {
        // The fresh result goes in before the old one is completed, because completing can resume
        // the form at once. A send started from there, or later in the test, then waits on the new
        // result instead of finding one already answered.
        auto r = respuesta;
        respuesta = {};
        r.completar(falla);
    }
    // textos and enviados grow together, one entry per send, so the same index in both describes
    // the same send and the size counts the sends.
    std::vector<QString> textos;
    std::vector<AdjuntosParaSubir> enviados;
    std::function<void(double)> progreso;
    ResultadoCompartido<std::exception_ptr> respuesta;
};

class ElegidorFijo : public ElegidorDeAdjuntos {
public:
    // Returns without suspending, so a test can check the form's attachments right after the
    // click, with no event-loop turn between.
    QCoro::Task<std::vector<Elegido>> elegir(bool soloImagenes) override {
        soloImagenesPedido = soloImagenes;
        co_return elegidos;
    }
    std::vector<Elegido> elegidos;
    // Stays nullopt until the picker is opened, so comparing it with false also proves that it was
    // opened.
    std::optional<bool> soloImagenesPedido;
};

// Each call makes a new object, and shared_ptr compares by address. Two attachments with the same
// name are therefore still different in the comparisons below, which check identity and not
// content.
std::shared_ptr<AdjuntoParaSubir> adjunto(const char* nombre, const char* tipo = "archivo") {
    auto a = std::make_shared<AdjuntoParaSubir>();
    a->bytes = QByteArray("datos de ") + nombre;
    a->nombre = QString::fromUtf8(nombre);
    a->tipo = QString::fromUtf8(tipo);
    return a;
}

class Formulario : public ::testing::Test {
protected:
    Formulario() : form(destino, &elegidor) {
        // 640 is above the 520-pixel limit, so these tests start in the wide layout.
        form.resize(640, 400);
        form.show();
    }
    QPlainTextEdit* campo() { return form.findChild<QPlainTextEdit*>(QStringLiteral("registrar-texto")); }
    QPushButton* boton(const char* clave) { return form.findChild<QPushButton*>(QString::fromLatin1(clave)); }
    QWidget* hijo(const QString& clave) { return form.findChild<QWidget*>(clave); }
    // False covers both a hidden widget and one that does not exist. isVisibleTo asks about
    // visibility relative to the form, so the result does not depend on the window really being on
    // screen.
    bool visible(const QString& clave) { return hijo(clave) && hijo(clave)->isVisibleTo(&form); }
    void ctrlEnter() { QTest::keyClick(campo(), Qt::Key_Return, Qt::ControlModifier); }

    // The form holds on to both fakes, so they are declared before it: members are destroyed in
    // reverse order and the form goes first.
    DestinoDetenido destino;
    ElegidorFijo elegidor;
    RegistrarTrabajo form;
};

TEST_F(Formulario, SoloEspaciosNoSeEnvianYElContadorApareceDespuesDe3700) {
    campo()->setPlainText(QStringLiteral("   \n  "));
    EXPECT_FALSE(boton("registrar-trabajo-boton")->isEnabled());
    // The shortcut does not pass through the disabled button, so the form has to refuse blank text
    // on this path as well.
    ctrlEnter();
    EXPECT_TRUE(destino.textos.empty());

    campo()->setPlainText(QString(3700, QLatin1Char('a')));
    EXPECT_FALSE(visible(QStringLiteral("registrar-contador")));
    campo()->setPlainText(QString(3701, QLatin1Char('a')));
    ASSERT_TRUE(visible(QStringLiteral("registrar-contador")));
    EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("registrar-contador"))->text(), QStringLiteral("3701 / 4000"));
    // Text over the limit is cut and not rejected: of 4100 characters the first 4000 count.
    campo()->setPlainText(QString(4100, QLatin1Char('a')));
    EXPECT_EQ(form.texto().size(), 4000);
}

TEST_F(Formulario, CtrlEnterEnviaSinSaltoDeLineaYEnterSoloEscribeUno) {
    campo()->setFocus();
    QTest::keyClicks(campo(), QStringLiteral("probado"));
    QTest::keyClick(campo(), Qt::Key_Return);
    QTest::keyClicks(campo(), QStringLiteral("y anduvo"));
    ctrlEnter();
    ASSERT_EQ(destino.textos.size(), 1u);
    EXPECT_EQ(destino.textos[0], QStringLiteral("probado\ny anduvo"));
    EXPECT_TRUE(form.enviando());
    ctrlEnter();  // one send at a time
    EXPECT_EQ(destino.textos.size(), 1u);
    // The form is expected to have finished by the time this returns; the checks that follow run
    // without an event-loop turn.
    destino.responder();
    EXPECT_EQ(form.texto(), QString());
    EXPECT_FALSE(form.enviando());
}

// With 8 attachments, 5 more add 2 and the box says why; with 10, one more adds nothing.
TEST_F(Formulario, HastaDiezAdjuntos) {
    AdjuntosParaSubir ocho;
    for (int i = 0; i < 8; ++i) ocho.push_back(adjunto("a.txt"));
    form.sumar(ocho);
    EXPECT_FALSE(form.error());
    AdjuntosParaSubir cinco;
    for (int i = 0; i < 5; ++i) cinco.push_back(adjunto("b.txt"));
    // 8 + 5 would make 13, so only the first two of the five fit, in their given order.
    form.sumar(cinco);
    ASSERT_EQ(form.adjuntos().size(), 10u);
    EXPECT_EQ(form.adjuntos()[8], cinco[0]);
    EXPECT_EQ(form.adjuntos()[9], cinco[1]);
    EXPECT_EQ(form.error(), QStringLiteral("Hasta 10 adjuntos por entrada."));
    EXPECT_TRUE(visible(QStringLiteral("registrar-error")));
    // Adding to a full list must raise the message again even though nothing changes.
    form.sumar({adjunto("c.txt")});
    EXPECT_EQ(form.adjuntos().size(), 10u);
    EXPECT_EQ(form.error(), QStringLiteral("Hasta 10 adjuntos por entrada."));
    QCoreApplication::processEvents();  // chips added to a shown form show on the next turn
    EXPECT_TRUE(visible(QStringLiteral("adjunto-pendiente-9")));
}

// What is typed or added while a send runs is not what was sent: it stays when the send
// succeeds. The sent text and attachments leave the form.
TEST_F(Formulario, LoEscritoDuranteUnEnvioQuedaCuandoSaleBien) {
    campo()->setPlainText(QStringLiteral("Revisé los logs"));
    const auto foto = adjunto("captura.png", "foto");
    form.sumar({foto});
    form.registrar();
    ASSERT_EQ(destino.enviados.size(), 1u);
    EXPECT_EQ(destino.enviados[0], AdjuntosParaSubir{foto});
    // While sending: the field stays editable, the rest is off.
    EXPECT_TRUE(campo()->isEnabled());
    EXPECT_FALSE(boton("registrar-imagen")->isEnabled());
    EXPECT_FALSE(boton("registrar-archivo")->isEnabled());
    EXPECT_FALSE(form.findChild<QToolButton*>(QStringLiteral("adjunto-quitar-0"))->isEnabled());
    EXPECT_TRUE(visible(QStringLiteral("registrar-progreso")));
    // setPlainText leaves the cursor at the start. It is moved to the end so the new line follows
    // the sent text; typed in front, it would no longer be a continuation of what was sent.
    QTextCursor fin = campo()->textCursor();
    fin.movePosition(QTextCursor::End);
    campo()->setTextCursor(fin);
    QTest::keyClick(campo(), Qt::Key_Return);
    QTest::keyClicks(campo(), QStringLiteral("Falta probar en staging"));
    const auto otro = adjunto("notas.pdf");
    // The buttons are off during a send, but sumar() still accepts attachments, and these belong
    // to the next send.
    form.sumar({otro});
    destino.responder();
    // The field held "Revisé los logs", a line break and the new line. The sent part goes together
    // with the break after it, so no empty first line remains.
    EXPECT_EQ(form.texto(), QStringLiteral("Falta probar en staging"));
    EXPECT_EQ(form.adjuntos(), AdjuntosParaSubir{otro});
    EXPECT_FALSE(form.enviando());
    // Index 0 now belongs to notas.pdf, since the sent photo has left the list.
    EXPECT_TRUE(form.findChild<QToolButton*>(QStringLiteral("adjunto-quitar-0"))->isEnabled());
}

// A failed send keeps everything, says why, and "Reintentar" sends the same objects again.
TEST_F(Formulario, UnaFallaDejaTodoParaReintentar) {
    campo()->setPlainText(QStringLiteral("  Cambié el certificado  "));
    const auto a = adjunto("cert.pem");
    form.sumar({a});
    form.registrar();
    destino.progreso(0.4);
    EXPECT_DOUBLE_EQ(*form.progreso(), 0.4);
    // Progress above 1 is clamped, so 1.7 shows as a full bar.
    destino.progreso(1.7);
    EXPECT_DOUBLE_EQ(*form.progreso(), 1.0);
    destino.responder(std::make_exception_ptr(ApiException(409, QStringLiteral("cerrada"))));
    EXPECT_EQ(form.error(), QStringLiteral("La tarea está cerrada: ya no se puede registrar trabajo."));
    // Trimming applies only to what is sent; the field keeps the user's surrounding spaces, as the
    // retry below confirms.
    EXPECT_EQ(form.texto(), QStringLiteral("  Cambié el certificado  "));
    EXPECT_EQ(form.adjuntos(), AdjuntosParaSubir{a});
    EXPECT_FALSE(form.progreso());
    ASSERT_TRUE(visible(QStringLiteral("registrar-reintentar")));
    QTest::mouseClick(boton("registrar-reintentar"), Qt::LeftButton);
    ASSERT_EQ(destino.textos.size(), 2u);
    EXPECT_EQ(destino.textos[1], QStringLiteral("Cambié el certificado"));
    EXPECT_EQ(destino.enviados[1], AdjuntosParaSubir{a});
    EXPECT_FALSE(form.error());  // the box goes when the next send starts
    // Answers the second send so that none is left suspended when the fixture is torn down.
    destino.responder();
}

TEST_F(Formulario, UnAdjuntoSinTextoSeEnviaConElTextoVacioYSinAdjuntosNoHayBarra) {
    // One attachment is enough to enable the button, with no text at all.
    form.sumar({adjunto("a.txt")});
    QTest::mouseClick(boton("registrar-trabajo-boton"), Qt::LeftButton);
    ASSERT_EQ(destino.textos.size(), 1u);
    EXPECT_EQ(destino.textos[0], QString());
    destino.responder();
    campo()->setPlainText(QStringLiteral("solo texto"));
    form.registrar();
    EXPECT_TRUE(form.enviando());
    EXPECT_FALSE(visible(QStringLiteral("registrar-progreso")));
    EXPECT_EQ(boton("registrar-trabajo-boton")->accessibleName(), QStringLiteral("Registrando…"));
    destino.responder();
}

TEST_F(Formulario, LosArchivosElegidosTomanSuTipo) {
    elegidor.elegidos = {{QByteArray("png"), std::nullopt, QStringLiteral("plano.png")},
                         {QByteArray("mp4"), std::nullopt, QStringLiteral("clip.mp4")},
                         {QByteArray(), std::nullopt, QStringLiteral("vacio.txt")},  // no bytes: skipped
                         {QByteArray("pdf"), std::nullopt, QStringLiteral("informe.pdf")}};
    QTest::mouseClick(boton("registrar-archivo"), Qt::LeftButton);
    EXPECT_EQ(elegidor.soloImagenesPedido, false);
    ASSERT_EQ(form.adjuntos().size(), 3u);
    EXPECT_EQ(form.adjuntos()[0]->tipo, QStringLiteral("foto"));
    EXPECT_EQ(form.adjuntos()[1]->tipo, QStringLiteral("video"));
    EXPECT_EQ(form.adjuntos()[2]->tipo, QStringLiteral("archivo"));
    // The image button decides the type by itself: a file called raro.bin still becomes "foto".
    elegidor.elegidos = {{QByteArray("x"), std::nullopt, QStringLiteral("raro.bin")}};
    QTest::mouseClick(boton("registrar-imagen"), Qt::LeftButton);
    EXPECT_EQ(elegidor.soloImagenesPedido, true);
    EXPECT_EQ(form.adjuntos().back()->tipo, QStringLiteral("foto"));
    // The list is photo, video, pdf, photo. Removing index 1 leaves three and moves the pdf into
    // that place.
    QTest::mouseClick(form.findChild<QToolButton*>(QStringLiteral("adjunto-quitar-1")), Qt::LeftButton);
    ASSERT_EQ(form.adjuntos().size(), 3u);
    EXPECT_EQ(form.adjuntos()[1]->nombre, QStringLiteral("informe.pdf"));
}

TEST_F(Formulario, BajoLos520PixelesElBotonVaSoloYSinPista) {
    // 520 itself still counts as wide; 519 is the first narrow width.
    form.resize(520, 400);
    // Lets the pending layout work run, so the geometry read next belongs to the new width.
    QCoreApplication::processEvents();
    EXPECT_TRUE(visible(QStringLiteral("registrar-pista")));
    const int arribaAncho = boton("registrar-trabajo-boton")->geometry().top();
    form.resize(519, 400);
    QCoreApplication::processEvents();
    EXPECT_FALSE(visible(QStringLiteral("registrar-pista")));
    EXPECT_GT(boton("registrar-trabajo-boton")->geometry().top(), boton("registrar-imagen")->geometry().bottom());
    // Widening again must bring the button back to its earlier row, so the switch works in both
    // directions.
    form.resize(700, 400);
    QCoreApplication::processEvents();
    EXPECT_EQ(boton("registrar-trabajo-boton")->geometry().top(), arribaAncho);
}

// "Imagen" and "Archivo" are pills in every theme: the corner pixel is not the outline's
// colour that the middle of the top edge has (a style sheet drew them square in high contrast).
TEST(RegistrarTrabajo, LosBotonesChicosSonPildorasEnCadaTema) {
    const test::TemaDelProceso antes;
    for (const AppTheme& tema : {AppTheme::light(), AppTheme::dark(), AppTheme::altoContraste()}) {
        // Applied to the whole application before the form is built, so the form is created under
        // the theme being tested.
        tema.aplicar(*qApp);
        DestinoDetenido destino;
        ElegidorFijo elegidor;
        RegistrarTrabajo form(destino, &elegidor);
        form.resize(640, 400);
        form.show();
        QCoreApplication::processEvents();
        for (const char* clave : {"registrar-imagen", "registrar-archivo"}) {
            // Adds the button's name to any failure inside this loop.
            SCOPED_TRACE(clave);
            auto* b = form.findChild<QPushButton*>(QString::fromLatin1(clave));
            ASSERT_TRUE(b);
            EXPECT_GE(b->height(), 40);
            const QImage imagen = b->grab().toImage();
            // Positions come from the image's own size, which can differ from the widget's on
            // scaled displays. The top middle lies on the outline, while a rounded corner leaves
            // pixel (0, 0) outside it.
            const QColor borde = imagen.pixelColor(imagen.width() / 2, 0);
            const QColor esquina = imagen.pixelColor(0, 0);
            EXPECT_NE(esquina.rgba(), borde.rgba()) << "a square corner in " << borde.name().toStdString();
        }
    }
}

}  // namespace
}  // namespace tolvan

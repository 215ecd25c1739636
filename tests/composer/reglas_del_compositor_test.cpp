// The composer's pure rules: the key decision, the growing field, the length limit, the
// button's mode and label, the touch gestures' feedback and the small texts.

#include "features/workspace/presentation/widgets/composer/reglas_del_compositor.h"

#include <gtest/gtest.h>

#include <Qt>

namespace tolvan::test {
namespace {

// Checks the composer's rules as plain functions, with no widget, event loop or shared state, so
// the tests can run in any order. Most of them walk a table of inputs and expected results, and
// print the case's name or input when one fails. The key tests build an EntradaDeTecla from a
// common starting point, change a field or two and compare what decidirTecla answers. The others
// pin the exact edges where a result changes, such as 8000 against 8001 code units or a drag of 68
// against 69.
struct CasoDeTecla {
    const char* nombre;
    EntradaDeTecla entrada;
    AccionDeTecla esperada;
};

// The starting point of the key cases: a key pressed over text that is not blank. The other fields
// keep the defaults of EntradaDeTecla, so a change to those defaults changes what these cases
// test.
EntradaDeTecla tecla(int k) {
    EntradaDeTecla e;
    e.tecla = k;
    e.textoEnBlanco = false;
    return e;
}
// Takes the entry by value, so the change lands on a copy. The change is a plain function pointer,
// which accepts a lambda only if it captures nothing.
EntradaDeTecla con(EntradaDeTecla e, void (*cambio)(EntradaDeTecla&)) {
    cambio(e);
    return e;
}

// With text in the field, Return sends; the cases then show what takes that away: shift, the
// keypad, auto-repeat, a release or touch mode give pasar, while Ctrl leaves it sending. Blank
// text gives tragar instead of pasar, so the key neither sends nor adds a line break. V needs Ctrl
// to become buscarImagen.
TEST(DecisionDeTecla, EnterEnviaYLoDemasPasa) {
    const CasoDeTecla casos[] = {
        {"Enter envía", tecla(Qt::Key_Return), AccionDeTecla::enviar},
        {"Enter en blanco se traga", con(tecla(Qt::Key_Return), [](EntradaDeTecla& e) { e.textoEnBlanco = true; }),
         AccionDeTecla::tragar},
        {"Shift+Enter es salto", con(tecla(Qt::Key_Return), [](EntradaDeTecla& e) { e.shift = true; }),
         AccionDeTecla::pasar},
        {"Enter del teclado numérico es salto", con(tecla(Qt::Key_Enter), [](EntradaDeTecla& e) { e.teclado = true; }),
         AccionDeTecla::pasar},
        {"Enter repetido es salto", con(tecla(Qt::Key_Return), [](EntradaDeTecla& e) { e.repetida = true; }),
         AccionDeTecla::pasar},
        {"Enter soltado pasa", con(tecla(Qt::Key_Return), [](EntradaDeTecla& e) { e.soltada = true; }),
         AccionDeTecla::pasar},
        {"Enter táctil es salto", con(tecla(Qt::Key_Return), [](EntradaDeTecla& e) { e.desktopMode = false; }),
         AccionDeTecla::pasar},
        {"Ctrl+Enter envía", con(tecla(Qt::Key_Return), [](EntradaDeTecla& e) { e.control = true; }),
         AccionDeTecla::enviar},
        {"Ctrl+V busca una imagen", con(tecla(Qt::Key_V), [](EntradaDeTecla& e) { e.control = true; }),
         AccionDeTecla::buscarImagen},
        {"V sola pasa", tecla(Qt::Key_V), AccionDeTecla::pasar},
        {"flechas sin lista pasan", tecla(Qt::Key_Down), AccionDeTecla::pasar},
        {"Tab sin lista pasa", tecla(Qt::Key_Tab), AccionDeTecla::pasar},
        {"Escape sin lista pasa", tecla(Qt::Key_Escape), AccionDeTecla::pasar},
    };
    for (const auto& caso : casos) EXPECT_EQ(decidirTecla(caso.entrada), caso.esperada) << caso.nombre;
}

// Auto-repeat is treated differently by key: a held arrow keeps moving through the list, but a
// repeated Tab or Escape gives pasar, so holding one down does not choose or close again.
TEST(DecisionDeTecla, ConLaListaAbiertaLasFlechasTabYEscapeSonDeLaLista) {
    // Opens the list on top of the entry from tecla, then applies the case's own change. The
    // default change does nothing, so simple cases can give the key alone.
    auto abierta = [](
                       int k, void (*cambio)(EntradaDeTecla&) = [](EntradaDeTecla&) {}) {
        EntradaDeTecla e = tecla(k);
        e.sugerenciasVisibles = true;
        cambio(e);
        return e;
    };
    const CasoDeTecla casos[] = {
        {"abajo", abierta(Qt::Key_Down), AccionDeTecla::sugerenciaAbajo},
        {"arriba", abierta(Qt::Key_Up), AccionDeTecla::sugerenciaArriba},
        {"abajo repetida", abierta(Qt::Key_Down, [](EntradaDeTecla& e) { e.repetida = true; }),
         AccionDeTecla::sugerenciaAbajo},
        {"Tab elige", abierta(Qt::Key_Tab), AccionDeTecla::elegirSugerencia},
        {"Tab repetido pasa", abierta(Qt::Key_Tab, [](EntradaDeTecla& e) { e.repetida = true; }), AccionDeTecla::pasar},
        {"Escape cierra", abierta(Qt::Key_Escape), AccionDeTecla::cerrarSugerencias},
        {"Escape repetido pasa", abierta(Qt::Key_Escape, [](EntradaDeTecla& e) { e.repetida = true; }),
         AccionDeTecla::pasar},
        {"Escape soltado pasa", abierta(Qt::Key_Escape, [](EntradaDeTecla& e) { e.soltada = true; }),
         AccionDeTecla::pasar},
        // Enter stays the composer's send key while the list shows.
        {"Enter envía igual", abierta(Qt::Key_Return), AccionDeTecla::enviar},
        {"letras pasan", abierta(Qt::Key_A), AccionDeTecla::pasar},
    };
    for (const auto& caso : casos) EXPECT_EQ(decidirTecla(caso.entrada), caso.esperada) << caso.nombre;
}

// The height is the line count, held between 1 and 6, times the line height, plus 22. With 20 px
// lines, 0 lines count as one and give 42, and 7 lines stay at the 142 of six. The flag turns true
// from the seventh line on, not at the sixth.
TEST(AlturaDelCampo, CreceDeUnaASeisLineasYDespuesDesplaza) {
    const struct {
        int lineas;
        AlturaDelCampo esperada;
    } casos[] = {
        {0, {20 + 22, false}},  {1, {20 + 22, false}}, {3, {60 + 22, false}},
        {6, {120 + 22, false}}, {7, {120 + 22, true}}, {40, {120 + 22, true}},
    };
    for (const auto& c : casos) EXPECT_EQ(alturaDelCampo(c.lineas, 20), c.esperada) << c.lineas;
}

TEST(LargoDelTexto, CuentaUnidadesUtf16) {
    EXPECT_FALSE(necesitaConfirmarLargo(QString(8000, QLatin1Char('a'))));
    EXPECT_TRUE(necesitaConfirmarLargo(QString(8001, QLatin1Char('a'))));
    // 4001 emoji of two code units each: 8002 units.
    EXPECT_TRUE(necesitaConfirmarLargo(QString::fromUtf8("😀").repeated(4001)));
    // 4000 emoji are exactly 8000 units, still within the limit. Together with the 4001 case this
    // tells units from characters: a count of characters would accept both.
    EXPECT_FALSE(necesitaConfirmarLargo(QString::fromUtf8("😀").repeated(4000)));
}

// A paste never makes the field much longer than the message limit: what fits goes in,
// plus one character, so that the send asks through the length prompt.
TEST(LargoDelTexto, UnPegadoLargoSeCortaJustoPasadoElLimite) {
    const QString cara = QString::fromUtf8("😀");
    // A plain e followed by a combining accent: two code units that read as one letter. The
    // precomposed letter is a single unit and could not show a cut in the wrong place.
    const QString acento = QStringLiteral("e\u0301");
    struct Caso {
        const char* nombre;
        QString pegado;
        qsizetype resto;
        QString esperado;
    };
    // The second number is the length already in the field. The cut falls one character past 8000:
    // with 7998 there, two units fit and a third goes over, which gives "hol". With 7999 one unit
    // fits, and as that point lies inside the emoji or the accented letter, the cut moves to its
    // end and the total is 8001. A field already at 9000 still takes one character, so the paste
    // is not silently lost.
    const Caso casos[] = {
        {"fits", QStringLiteral("hola"), 0, QStringLiteral("hola")},
        {"fits exactly", QStringLiteral("hola"), 7996, QStringLiteral("hola")},
        {"one over", QStringLiteral("hola"), 7997, QStringLiteral("hola")},
        {"cut after the next character", QStringLiteral("hola"), 7998, QStringLiteral("hol")},
        {"huge", QString(2'000'000, u'x'), 0, QString(8001, u'x')},
        {"a pair is never split", cara + cara, 7999, cara},
        {"a letter keeps its accent", acento + QStringLiteral("x"), 7999, acento},
        {"a field already over takes one character", QStringLiteral("abc"), 9000, QStringLiteral("a")},
        {"nothing", QString(), 7999, QString()},
    };
    for (const Caso& c : casos) EXPECT_EQ(pegadoQueCabe(c.pegado, c.resto), c.esperado) << c.nombre;
}

// Whitespace alone, line breaks included, counts as no text and leaves the microphone. The flag
// passed to etiquetaDelBoton changes the microphone's label from recording to sending the voice
// note.
TEST(BotonRedondo, ModoYEtiquetaSiguenAlTexto) {
    EXPECT_EQ(modoDelBoton(QStringLiteral("   \n ")), ModoDelBoton::microfono);
    EXPECT_EQ(modoDelBoton(QStringLiteral(" hola ")), ModoDelBoton::enviar);
    EXPECT_EQ(etiquetaDelBoton(ModoDelBoton::enviar, false), QStringLiteral("Enviar mensaje"));
    EXPECT_EQ(etiquetaDelBoton(ModoDelBoton::microfono, false), QStringLiteral("Grabar nota de voz"));
    EXPECT_EQ(etiquetaDelBoton(ModoDelBoton::microfono, true), QStringLiteral("Enviar nota de voz"));
}

// A drag to the left fades over 80 px: at -40 both opacities are 0.5, and at -80 the cancel text
// reaches 0 while the wave stops at 0.35. A drag up adds half its length to the lock's 72 px, up
// to 112: 68 px give 106 with the lock open, 69 give 106.5 with it closed. Drags to the right or
// down change nothing.
TEST(ArrastreTactil, DesvaneceYCierraElCandado) {
    const struct {
        double x, y;
        double onda, cancelar;
        bool cerrado;
        double alto;
    } casos[] = {
        {0, 0, 1, 1, false, 72},       {-40, 0, 0.5, 0.5, false, 72}, {-80, 0, 0.35, 0, false, 72},
        {-200, 0, 0.35, 0, false, 72}, {30, 0, 1, 1, false, 72},      {0, -68, 1, 1, false, 106},
        {0, -69, 1, 1, true, 106.5},   {0, -300, 1, 1, true, 112},    {0, 20, 1, 1, false, 72},
    };
    for (const auto& c : casos) {
        const RespuestaAlArrastre r = respuestaAlArrastre(c.x, c.y);
        EXPECT_DOUBLE_EQ(r.opacidadDeOnda, c.onda) << c.x;
        EXPECT_DOUBLE_EQ(r.opacidadDeCancelar, c.cancelar) << c.x;
        EXPECT_EQ(r.candadoCerrado, c.cerrado) << c.y;
        EXPECT_DOUBLE_EQ(r.altoDelCandado, c.alto) << c.y;
    }
    EXPECT_DOUBLE_EQ(respuestaAlArrastre(0, -80).opacidadDeCandado, 1.0);
    EXPECT_DOUBLE_EQ(respuestaAlArrastre(0, 0).opacidadDeCandado, 0.55);
}

// Minutes do not roll over into hours, so 7500 seconds read 125:00, and a negative duration reads
// as zero.
TEST(TextosDelCompositor, DuracionNombresYAvisos) {
    const std::pair<int, const char*> duraciones[] = {{0, "00:00"},    {7, "00:07"},     {59, "00:59"}, {65, "01:05"},
                                                      {3600, "60:00"}, {7500, "125:00"}, {-3, "00:00"}};
    for (const auto& [s, texto] : duraciones) EXPECT_EQ(_formatChatDuration(s), QString::fromUtf8(texto)) << s;

    EXPECT_EQ(nombreDeImagenAEnviar(QStringLiteral("foto.JPG"), false, std::nullopt), QStringLiteral("foto.JPG"));
    // With the flag set, the last extension gives way to .png, so "a.b.gif" keeps its "a.b", and a
    // name without an extension gains one. With it unset the name stays as it is, capitals
    // included.
    EXPECT_EQ(nombreDeImagenAEnviar(QStringLiteral("foto.JPG"), true, std::nullopt), QStringLiteral("foto.png"));
    EXPECT_EQ(nombreDeImagenAEnviar(QStringLiteral("a.b.gif"), true, std::nullopt), QStringLiteral("a.b.png"));
    EXPECT_EQ(nombreDeImagenAEnviar(QStringLiteral("sin_extension"), true, std::nullopt),
              QStringLiteral("sin_extension.png"));
    // The third argument replaces the whole name, but only when the flag is set; the next check
    // passes the same name without the flag and it is ignored.
    EXPECT_EQ(nombreDeImagenAEnviar(QStringLiteral("imagen_pegada.jpg"), true, QStringLiteral("imagen_pegada.png")),
              QStringLiteral("imagen_pegada.png"));
    EXPECT_EQ(nombreDeImagenAEnviar(QStringLiteral("imagen_pegada.jpg"), false, QStringLiteral("imagen_pegada.png")),
              QStringLiteral("imagen_pegada.jpg"));

    EXPECT_EQ(textoDeBloqueo(QStringLiteral("Ana")), QStringLiteral("Bloqueaste a Ana. No pueden escribirse por acá."));
    EXPECT_EQ(textoDeBloqueo(std::nullopt), QStringLiteral("Bloqueaste a esta persona. No pueden escribirse por acá."));
    // An empty name must read like a missing one, or the sentence would have a gap where the name
    // goes.
    EXPECT_EQ(textoDeBloqueo(QString()), QStringLiteral("Bloqueaste a esta persona. No pueden escribirse por acá."));
    EXPECT_EQ(autorDeRespuesta(QString()), QStringLiteral("Respondiendo"));
    EXPECT_EQ(autorDeRespuesta(QStringLiteral("Bea")), QStringLiteral("Bea"));
}

}  // namespace
}  // namespace tolvan::test

// File names that reach the disk and the file types decided from a name.

#include "core/media/guardar_medio.h"
#include "core/media/nombres_de_archivo.h"
#include "core/media/tipos_de_archivo.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

// Fixes how names that come with a message turn into names on disk, and what a name alone says
// about a file. Cleaning comes first: nombreSeguro() replaces or removes what a file system could
// misread, and the expected results of nombreParaGuardar() and rutaLibre() show names cleaned in
// the same way. rutaLibre() then numbers a name until it is free, while rutaDentroDe() refuses a
// bad name instead of repairing it. Only the RutaLibreTest cases touch the disk, in a temporary
// folder; the rest compare strings and classes.
TEST(NombreSeguro, MakesWindowsSafeNamesThatNeverLeaveAFolder) {
    // Forbidden characters become one underscore each, so >| gives two, while runs of blanks and
    // control characters shrink to a single blank. Reserved device names get an underscore in
    // front even with an extension, yet com0 is not one of them. Direction controls vanish without
    // a substitute, and a name with nothing left but dots and blanks becomes archivo.
    struct Caso {
        QString entrada;
        QString esperado;
    } casos[] = {
        {"CON.txt", "_CON.txt"},
        {"lpt9", "_lpt9"},
        {"com0.txt", "com0.txt"},
        {" . .. . ", "archivo"},
        {"a:b?.pdf", "a_b_.pdf"},
        {"../../x", ".._.._x"},
        {"/etc/passwd", "_etc_passwd"},
        {"C:\\Windows\\x.exe", "C__Windows_x.exe"},
        {"..", "archivo"},
        {".", "archivo"},
        {"", "archivo"},
        {"uno\tdos\n  tres", "uno dos tres"},
        {"informe final.pdf. . ", "informe final.pdf"},
        {QString::fromUtf16(u"a\u007fb<c>|d*\"e"), "a b_c__d__e"},
        // Bidirectional controls would show "factura\u202Efdp.exe" as "factura" + "exe.pdf".
        {QString::fromUtf16(u"factura\u202Efdp.exe"), "facturafdp.exe"},
        {QString::fromUtf16(u"\u2066a\u2069\u200Eb\u200F\u061C.txt"), "ab.txt"},
    };
    for (const auto& caso : casos) EXPECT_EQ(nombreSeguro(caso.entrada), caso.esperado) << caso.entrada.toStdString();

    // The limit of 120 includes the extension, which survives the cut: 115 + 5 for .docx.
    const QString largo = QString(200, u'x') + QStringLiteral(".docx");
    EXPECT_EQ(nombreSeguro(largo), QString(115, u'x') + QStringLiteral(".docx"));
    // With .pdf, 116 characters remain for the stem, so the cut falls right after the blank; it
    // has to go too, or the name would read "x .pdf".
    const QString largoConBlanco = QString(115, u'x') + QStringLiteral(" ") + QString(50, u'y') + ".pdf";
    EXPECT_EQ(nombreSeguro(largoConBlanco), QString(115, u'x') + QStringLiteral(".pdf"));
    const QString emojis = QString(130, QChar(0x00e9));
    EXPECT_EQ(nombreSeguro(emojis).size(), 120);
    // 130 characters outside the basic plane take 260 UTF-16 units. Cutting by units would keep
    // only 60 of them, and an odd limit would split a pair.
    const QString astrales = QString::fromUcs4(std::u32string(130, U'\U0001F600').c_str());
    EXPECT_EQ(nombreSeguro(astrales).toUcs4().size(), 120);  // code points, not UTF-16 units
    // Cut at 120 code points, a name without an extension never ends in a blank or a dot.
    EXPECT_EQ(nombreSeguro(QString(119, u'x') + QStringLiteral(" y") + QString(30, u'z')), QString(119, u'x'));
    // The 200 letters after the last dot are too long to be kept as an extension, so the name is
    // cut like any other. Character 120 is that dot, and dropping it leaves 2 + 117 = 119.
    EXPECT_EQ(nombreSeguro(QStringLiteral("a.") + QString(117, u'y') + QStringLiteral(".") + QString(200, u'z')),
              QStringLiteral("a.") + QString(117, u'y'));
}

TEST(NombreParaGuardar, UsesTheTextWhenItIsAFileNameElseADatedName) {
    // A fixed moment makes the dated names predictable. Its one-digit parts show the zero padding,
    // and the time is written with dots because Windows allows no colon in a name.
    const QDateTime ahora(QDate(2025, 3, 7), QTime(9, 5, 3));
    // For a file the text is taken as its name even without an extension, but it is still cleaned.
    // For a picture, video or audio it has to look like a file name, so "Informe final" and a text
    // with a line break both give a dated name. The extension then comes from the address, and is
    // left out when the address has none.
    struct Caso {
        const char* url;
        const char* tipo;
        const char* texto;
        QString esperado;
    } casos[] = {
        {"https://h.test/uploads/a.pdf", "file", "Informe final", "Informe final"},
        {"https://h.test/uploads/a.jpg", "image", "Informe final", "Tolvan foto 2025-03-07 09.05.03.jpg"},
        {"https://h.test/uploads/a.jpg", "image", "vacaciones.JPG", "vacaciones.JPG"},
        {"https://h.test/uploads/a.jpg", "foto", "vacaciones.png", "Tolvan foto 2025-03-07 09.05.03.jpg"},
        {"https://h.test/uploads/a.mp4", "video", "", "Tolvan video 2025-03-07 09.05.03.mp4"},
        {"https://h.test/uploads/a.ogg", "audio", "dos\nlineas.ogg", "Tolvan audio 2025-03-07 09.05.03.ogg"},
        {"https://h.test/uploads/sinpunto", "sticker", "", "Tolvan archivo 2025-03-07 09.05.03"},
        {"https://h.test/uploads/a.pdf", "file", "../../x", ".._.._x"},
        {"https://h.test/uploads/a.pdf", "file", "/etc/cron.d/x", "_etc_cron.d_x"},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(nombreParaGuardar(caso.url, caso.tipo, caso.texto, ahora), caso.esperado) << caso.texto;
    }
}

class RutaLibreTest : public TempDirTest {};

TEST_F(RutaLibreTest, PicksTheFirstFreeNameInsideTheFolder) {
    // A failed ASSERT inside a lambda leaves only the lambda; the test itself would go on and fail
    // at the next comparison.
    const auto crear = [this](const QString& nombre) {
        QFile f(filePath(nombre));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    const QString base = QFileInfo(path()).absoluteFilePath() + u'/';
    EXPECT_EQ(rutaLibre(path(), "informe.pdf"), base + "informe.pdf");
    crear("informe.pdf");
    EXPECT_EQ(rutaLibre(path(), "informe.pdf"), base + "informe (1).pdf");
    crear("informe (1).pdf");
    EXPECT_EQ(rutaLibre(path(), "informe.pdf"), base + "informe (2).pdf");
    // The number goes before the last extension only, giving datos.tar (1).gz; a name without one,
    // like LEEME below, gets it at the end.
    crear("datos.tar.gz");
    EXPECT_EQ(rutaLibre(path(), "datos.tar.gz"), base + "datos.tar (1).gz");
    crear("LEEME");
    EXPECT_EQ(rutaLibre(path(), "LEEME"), base + "LEEME (1)");

    // Hostile names stay inside.
    for (const QString hostil : {"../../x", "/tmp/x", "..", ".", "", "a/../../b", "..\\..\\c"}) {
        // Names that rutaLibre() has to repair: whatever comes out must lie directly in the
        // folder, not in a subfolder either.
        const QString ruta = rutaLibre(path(), hostil);
        EXPECT_EQ(QFileInfo(ruta).absolutePath(), QFileInfo(path()).absoluteFilePath()) << hostil.toStdString();
        EXPECT_NE(QFileInfo(ruta).fileName(), "..");
    }
    // A link planted at the name is never written through.
    ASSERT_TRUE(QFile::link(QDir::tempPath(), filePath("enlace")));
    EXPECT_EQ(rutaLibre(path(), "enlace"), base + "enlace (1)");
}

TEST_F(RutaLibreTest, RutaDentroDeRefusesNamesThatLeaveTheFolder) {
    EXPECT_TRUE(rutaDentroDe(path(), "a.txt").has_value());
    for (const QString hostil : {"../a", "/a", "..", ".", "", "a/b", "a\\b"}) {
        EXPECT_FALSE(rutaDentroDe(path(), hostil).has_value()) << hostil.toStdString();
    }
    // The test does not create the target, so the link normally dangles. QFile::exists() follows
    // links and would call the name free, so the link itself has to be noticed.
    ASSERT_TRUE(QFile::link(QDir::tempPath() + "/fuera.txt", filePath("enlace.txt")));
    EXPECT_FALSE(rutaDentroDe(path(), "enlace.txt").has_value());
}

TEST(CarpetaDeClave, TakesTheLastPieceCleaned) {
    // Query and fragment marks separate pieces just as slashes do, so x.pdf?v=2 yields v=2 and
    // then v_2. Percent signs are replaced, not decoded, so %2F cannot turn back into a slash.
    // Leading dots are dropped, a trailing slash is passed over, and each foreign letter costs one
    // underscore, not one per UTF-8 byte.
    struct Caso {
        const char* clave;
        const char* esperado;
    } casos[] = {
        {"https://h.test/uploads/Informe%202024.pdf", "Informe_202024.pdf"},
        {"https://h.test/uploads/carpeta/", "carpeta"},
        {"https://h.test/uploads/...", "archivo"},
        {"https://h.test/uploads/..%2F..%2Fetc", "_2F.._2Fetc"},
        {"https://h.test/uploads/x.pdf?v=2", "v_2"},
        {"https://h.test/a\\..\\..\\b#frag", "frag"},
        {"", "archivo"},
        {"https://h.test/uploads/ñandú.pdf", "_and_.pdf"},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(carpetaDeClave(QString::fromUtf8(caso.clave)).toStdString(), caso.esperado) << caso.clave;
    }
}

TEST(TiposDeArchivo, ClassesLabelsAndDetails) {
    // Case and outer blanks do not matter, and only the last extension counts. A leading dot alone
    // starts no extension, so .bashrc has neither class nor label. The two answers are
    // independent: numbers is a known spreadsheet without a label.
    struct Caso {
        const char* nombre;
        ClaseDeArchivo clase;
        const char* rotulo;
    } casos[] = {
        {"Informe.PDF", ClaseDeArchivo::pdf, "PDF"},
        {"  foto.JpEg  ", ClaseDeArchivo::imagen, "JPG"},
        {".bashrc", ClaseDeArchivo::otro, ""},
        {"termina.", ClaseDeArchivo::otro, ""},
        {"sinpunto", ClaseDeArchivo::otro, ""},
        {"datos.numbers", ClaseDeArchivo::hoja, ""},
        {"carta.docx", ClaseDeArchivo::documento, "Word"},
        {"cuentas.xlsm", ClaseDeArchivo::hoja, "Excel"},
        {"charla.pptx", ClaseDeArchivo::presentacion, "PowerPoint"},
        {"tema.flac", ClaseDeArchivo::audio, "FLAC"},
        {"a.tar.gz", ClaseDeArchivo::comprimido, "GZ"},
        {"script.py", ClaseDeArchivo::codigo, "PY"},
        {"dibujo.svg", ClaseDeArchivo::imagen, "SVG"},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(claseDeArchivo(caso.nombre), caso.clase) << caso.nombre;
        EXPECT_EQ(rotuloDeTipo(caso.nombre).toStdString(), caso.rotulo) << caso.nombre;
    }
    // The size text is trimmed, and the separator appears only when there is a label and a size to
    // join.
    EXPECT_EQ(detalleDeArchivo(".bashrc", " 2 MB "), "2 MB");
    EXPECT_EQ(detalleDeArchivo("a.pdf", "2 MB"), "PDF · 2 MB");
    EXPECT_EQ(detalleDeArchivo("a.pdf"), "PDF");
    EXPECT_FALSE(esFotoVisible("a.heic"));
    // Stricter than the class: an SVG counts as imagen above but not as a photo to show, and FLAC
    // is likewise audio without being playable.
    EXPECT_FALSE(esFotoVisible("a.svg"));
    EXPECT_TRUE(esFotoVisible("a.WEBP"));
    EXPECT_FALSE(esAudioReproducible("a.flac"));
    EXPECT_TRUE(esAudioReproducible("a.opus"));
    // The declared type is enough by itself, even when the extension says nothing.
    EXPECT_TRUE(esVideoPorNombre("clip.bin", "video/mp4"));
    // Unlike the class lookup, which finds no extension in .bashrc, this accepts a name that is
    // only an extension; the dot is still required.
    EXPECT_TRUE(esVideoPorNombre(".mp4"));
    EXPECT_FALSE(esVideoPorNombre("clip.bin"));
    EXPECT_FALSE(esVideoPorNombre("mp4"));
}

TEST(TiposDeArchivo, ProgramsAndScriptsAreRecognised) {
    // The list goes beyond programs, to disk images, help files and web pages. A bare .desktop
    // counts too, whereas exe without a dot, in the list below, does not.
    for (const char* nombre : {"x.exe", "x.DESKTOP", "instalar.sh", "a.bat", "macro.vbs", "app.AppImage", ".desktop",
                               "x.jar", "run.ps1", "ayuda.chm", "consola.msc", "disco.iso", "disco.VHD", "disco.vhdx",
                               "inicio.jnlp", "pagina.html", "pagina.htm"}) {
        EXPECT_TRUE(esEjecutableOGuion(nombre)) << nombre;
    }
    for (const char* nombre : {"x.pdf", "nota.ogg", "foto.jpg", "sinpunto", "datos.csv", "exe"}) {
        EXPECT_FALSE(esEjecutableOGuion(nombre)) << nombre;
    }
}

TEST(MotivoDeEstado, TellsTheUserWhy) {
    // Codes with the same meaning for the user share a text; one without a text of its own shows
    // its number, as 502 does.
    EXPECT_EQ(motivoDeEstado(401), "No tenés acceso a este archivo");
    EXPECT_EQ(motivoDeEstado(403), "No tenés acceso a este archivo");
    EXPECT_EQ(motivoDeEstado(404), "El archivo ya no está en el servidor");
    EXPECT_EQ(motivoDeEstado(410), "El archivo ya no está en el servidor");
    EXPECT_EQ(motivoDeEstado(502), "El servidor respondió con un error (502)");
}

}  // namespace
}  // namespace tolvan::test

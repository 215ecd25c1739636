// The calendar file's name from an event title, hostile titles included, and where it may
// be written.

#include "features/workspace/presentation/widgets/contenido/archivo_de_calendario.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tolvan {
namespace {

// Runs titles and folders through ArchivoDeCalendario and checks the resulting names and files.
// The first test is a table that compares nombreDeArchivoIcs with an expected name and touches no
// disk. The second gives escribir a temporary folder and checks three things: the returned path,
// the bytes on disk, and that files outside the folder stay as they were. Its steps build on each
// other, since the second write replaces the file the first one made.
TEST(ArchivoDeCalendario, NombreDeArchivoIcs) {
    struct Caso {
        QString titulo;
        QString nombre;
    };
    // Ten letters over the limit: the table expects the stem cut to 60, with ".ics" added after
    // the cut, so 64 characters in all.
    const QString setenta = QString(70, QLatin1Char('a'));
    // Cleaning can leave new edges, and several rows pin that down. Cutting 59 letters plus " ccc"
    // at 60 leaves a trailing space, which must go as well. "LPT9." loses its dot and is then a
    // device name, so it gets the prefix, while "aux .txt" becomes "aux txt", which is not one.
    const Caso casos[] = {
        {QStringLiteral("Reunión de equipo"), QStringLiteral("Reunión de equipo.ics")},
        {QStringLiteral("  Asado\t del\n viernes  "), QStringLiteral("Asado del viernes.ics")},
        {QStringLiteral("a/b\\c:d*e?f\"g<h>i|j"), QStringLiteral("a b c d e f g h i j.ics")},
        {QStringLiteral("***???"), QStringLiteral("evento.ics")},
        {QString(), QStringLiteral("evento.ics")},
        {setenta, QString(60, QLatin1Char('a')) + QStringLiteral(".ics")},
        {QString(59, QLatin1Char('b')) + QStringLiteral(" ccc"),
         QString(59, QLatin1Char('b')) + QStringLiteral(".ics")},
        // Climbing out of the folder, absolute paths and drive letters.
        {QStringLiteral("../../.bashrc"), QStringLiteral("bashrc.ics")},
        {QStringLiteral(".."), QStringLiteral("evento.ics")},
        {QStringLiteral("/etc/passwd"), QStringLiteral("etc passwd.ics")},
        {QStringLiteral("C:\\Windows\\System32\\x"), QStringLiteral("C Windows System32 x.ics")},
        {QStringLiteral("\\\\servidor\\recurso"), QStringLiteral("servidor recurso.ics")},
        // Device names of Windows, whatever their case, and with what Windows ignores after them.
        {QStringLiteral("con"), QStringLiteral("evento-con.ics")},
        {QStringLiteral("NUL"), QStringLiteral("evento-NUL.ics")},
        {QStringLiteral("com1"), QStringLiteral("evento-com1.ics")},
        {QStringLiteral("LPT9."), QStringLiteral("evento-LPT9.ics")},
        {QStringLiteral("aux .txt"), QStringLiteral("aux txt.ics")},
        {QStringLiteral("Console"), QStringLiteral("Console.ics")},
        // Other characters that some systems read specially.
        {QStringLiteral("fin.ics.exe"), QStringLiteral("fin ics exe.ics")},
        {QStringLiteral("a\u202Egpj.ics"), QStringLiteral("a gpj ics.ics")},
        {QStringLiteral("nul\u0000byte"), QStringLiteral("nul byte.ics")},
        {QStringLiteral("-_- ok"), QStringLiteral("-_- ok.ics")},
        {QStringLiteral("🎉 Fiesta 🎉"), QStringLiteral("Fiesta.ics")},
        {QStringLiteral("Cafe\u0301"), QStringLiteral("Café.ics")},
    };
    // EXPECT lets the remaining rows run after a failure, and the streamed title tells which row
    // failed.
    for (const Caso& c : casos)
        EXPECT_EQ(ArchivoDeCalendario::nombreDeArchivoIcs(c.titulo), c.nombre) << c.titulo.toStdString();
}

TEST(ArchivoDeCalendario, SeEscribeSoloDentroDeLaCarpeta) {
    QTemporaryDir raiz;
    ASSERT_TRUE(raiz.isValid());
    // The folder sits one level below the root, so a title that climbs with "../" would land in a
    // place the test can look at.
    const QString carpeta = QDir(raiz.path()).filePath(QStringLiteral("eventos"));
    ASSERT_TRUE(QDir().mkpath(carpeta));
    const QString fuera = QDir(raiz.path()).filePath(QStringLiteral("fuera.txt"));

    const auto ruta = ArchivoDeCalendario::escribir(carpeta, QStringLiteral("../fuera"), "BEGIN:VCALENDAR");
    ASSERT_TRUE(ruta.has_value());
    // canonicalPath resolves links in the temporary path itself, and the returned path is expected
    // in that resolved form.
    EXPECT_EQ(QFileInfo(*ruta).absolutePath(), QDir(carpeta).canonicalPath());
    EXPECT_EQ(QFileInfo(*ruta).fileName(), QStringLiteral("fuera.ics"));
    EXPECT_FALSE(QFile::exists(QDir(raiz.path()).filePath(QStringLiteral("fuera.ics"))));

    // Writing again replaces the file.
    ASSERT_TRUE(ArchivoDeCalendario::escribir(carpeta, QStringLiteral("../fuera"), "NUEVO").has_value());
    // The second text is shorter than the first, 5 bytes against 15, so leftovers of the old
    // content would show here.
    QFile leido(*ruta);
    ASSERT_TRUE(leido.open(QIODevice::ReadOnly));
    EXPECT_EQ(leido.readAll(), QByteArray("NUEVO"));

    // A link planted under the file's name that points out of the folder is not followed.
    {
        // The inner scope closes the file, which flushes its text before the link is made and the
        // file is read back.
        QFile f(fuera);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("intacto");
    }
    ASSERT_TRUE(QFile::link(fuera, QDir(carpeta).filePath(QStringLiteral("trampa.ics"))));
    EXPECT_FALSE(ArchivoDeCalendario::escribir(carpeta, QStringLiteral("trampa"), "X").has_value());
    // The refusal alone is not enough: the target's bytes show that nothing was written through
    // the link before escribir gave up.
    QFile intacto(fuera);
    ASSERT_TRUE(intacto.open(QIODevice::ReadOnly));
    EXPECT_EQ(intacto.readAll(), QByteArray("intacto"));

    // No folder, no file.
    EXPECT_FALSE(
        ArchivoDeCalendario::escribir(QDir(raiz.path()).filePath(QStringLiteral("no-hay")), QStringLiteral("x"), "X")
            .has_value());
    // QDir takes an empty path as the current directory, so an empty folder has to be refused
    // explicitly.
    EXPECT_FALSE(ArchivoDeCalendario::rutaEn(QString(), QStringLiteral("x")).has_value());
}

}  // namespace
}  // namespace tolvan

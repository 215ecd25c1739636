// The shared emoji picker: the table generated from the Unicode emoji data (categories,
// skin tones kept with their base, components left out), the search by English name, the
// recent emoji in the preferences, the widget (it opens on the recent ones it is given, a
// tap chooses and puts it first, a right click offers the tones), and the text fields: the
// emoji at the caret in place of the selection, whole graphemes lost to backspace.

#include "core/preferences.h"
#include "core/ui/emoji/catalogo_de_emojis.h"
#include "core/ui/emoji/recientes_de_emojis.h"
#include "core/ui/emoji/selector_de_emojis.h"
#include "core/ui/emoji/campo_con_emojis.h"
#include "support/run_task.h"

#include <QAction>
#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace tolvan::test {
namespace {

const CatalogoDeEmojis& catalogo() { return CatalogoDeEmojis::instancia(); }

TEST(CatalogoDeEmojis, CategoriasTonosYSinComponentes) {
    struct Caso {
        const char* emoji;
        CategoriaDeEmoji categoria;
        int tonos;
    };
    const Caso casos[] = {
        {"😀", CategoriaDeEmoji::caras, 0},       {"👋", CategoriaDeEmoji::caras, 5},
        {"🐶", CategoriaDeEmoji::animales, 0},    {"🍕", CategoriaDeEmoji::comida, 0},
        {"⚽", CategoriaDeEmoji::actividades, 0}, {"🚗", CategoriaDeEmoji::viajes, 0},
        {"💡", CategoriaDeEmoji::objetos, 0},     {"♻️", CategoriaDeEmoji::simbolos, 0},
        {"🇦🇷", CategoriaDeEmoji::banderas, 0},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.emoji);
        const Emoji* e = catalogo().porTexto(QString::fromUtf8(k.emoji));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->categoria, k.categoria);
        EXPECT_EQ(e->tonos.size(), k.tonos);
        EXPECT_TRUE(catalogo().deCategoria(k.categoria).contains(QString::fromUtf8(k.emoji)));
    }
    // A toned form belongs to its base and is not listed on its own.
    EXPECT_EQ(catalogo().porTexto(QStringLiteral("👋🏽"))->texto, QStringLiteral("👋"));
    EXPECT_EQ(catalogo().porTexto(QStringLiteral("👋"))->tonos.at(2), QStringLiteral("👋🏽"));
    const QString tonoSuelto = QStringLiteral("🏽");
    for (const Emoji& e : catalogo().todos()) {
        ASSERT_FALSE(e.texto.contains(tonoSuelto)) << e.nombre.toStdString();
        ASSERT_NE(e.categoria, CategoriaDeEmoji::recientes) << e.nombre.toStdString();
    }
    EXPECT_EQ(catalogo().porTexto(tonoSuelto), nullptr);
    EXPECT_TRUE(catalogo().deCategoria(CategoriaDeEmoji::recientes).isEmpty());
}

TEST(CatalogoDeEmojis, BuscaPorElNombreEnIngles) {
    struct Caso {
        const char* consulta;
        const char* primero;  // none: no result
    };
    const Caso casos[] = {
        {"grinning face", "😀"}, {"ARGENTINA", "🇦🇷"}, {"heart red", "❤️"}, {"   ", nullptr}, {"zzqqxx", nullptr},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.consulta);
        const QStringList r = catalogo().buscar(QString::fromUtf8(k.consulta));
        if (!k.primero) {
            EXPECT_TRUE(r.isEmpty());
            continue;
        }
        ASSERT_FALSE(r.isEmpty());
        EXPECT_EQ(r.first(), QString::fromUtf8(k.primero));
    }
}

class ConPreferencias : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        preferencias = std::make_unique<Preferences>(dir.filePath(QStringLiteral("prefs.ini")));
    }
    QTemporaryDir dir;
    std::unique_ptr<Preferences> preferencias;
};

TEST_F(ConPreferencias, LosRecientesSinRepetirYConTope) {
    RecientesDeEmojis recientes(*preferencias);
    recientes.agregar(QStringLiteral("😀"));
    recientes.agregar(QStringLiteral("🔥"));
    recientes.agregar(QStringLiteral("😀"));
    EXPECT_EQ(RecientesDeEmojis(*preferencias).lista(), (QStringList{QStringLiteral("😀"), QStringLiteral("🔥")}));
    const QStringList todos = catalogo().deCategoria(CategoriaDeEmoji::comida).mid(0, 40);
    for (const QString& e : todos) recientes.agregar(e);
    const QStringList lista = recientes.lista();
    ASSERT_EQ(lista.size(), RecientesDeEmojis::kMaximo);
    EXPECT_EQ(lista.first(), todos.last());
    EXPECT_EQ(lista.last(), todos.at(todos.size() - RecientesDeEmojis::kMaximo));
}

TEST_F(ConPreferencias, ElSelectorAbreEnRecientesEligeYOfreceTonos) {
    SelectorDeEmojis selector(nullptr);
    selector.resize(360, SelectorDeEmojis::kAlto);
    selector.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(selector.categoria(), CategoriaDeEmoji::recientes);
    EXPECT_TRUE(selector.visibles().isEmpty());
    EXPECT_TRUE(selector.findChild<QLabel*>(QStringLiteral("emojis-sin-recientes"))->isVisible());

    QSignalSpy elegidos(&selector, &SelectorDeEmojis::emojiElegido);
    selector.findChild<QToolButton*>(QStringLiteral("emoji-categoria-1"))->click();
    ASSERT_EQ(selector.visibles().first(), QStringLiteral("😀"));
    QCoreApplication::processEvents();
    QListView* grilla = selector.grilla();
    const QModelIndex segundo = grilla->model()->index(1, 0);
    QTest::mouseClick(grilla->viewport(), Qt::LeftButton, {}, grilla->visualRect(segundo).center());
    ASSERT_EQ(elegidos.count(), 1);
    const QString elegido = elegidos.takeFirst().at(0).toString();
    EXPECT_EQ(elegido, segundo.data().toString());
    // Eight columns fit the picker's width: the ninth emoji starts the second row.
    const auto celda = [&](int i) { return grilla->visualRect(grilla->model()->index(i, 0)); };
    EXPECT_EQ(celda(7).top(), celda(0).top());
    EXPECT_GT(celda(8).top(), celda(0).top());
    EXPECT_EQ(celda(8).left(), celda(0).left());

    // A right click on an emoji that takes a tone offers it and its five tones.
    selector.buscar(QStringLiteral("waving hand"));
    ASSERT_EQ(selector.visibles().first(), QStringLiteral("👋"));
    QCoreApplication::processEvents();
    auto* tonos = qobject_cast<QMenu*>(selector.abrirTonos(grilla->visualRect(grilla->model()->index(0, 0)).center()));
    ASSERT_NE(tonos, nullptr);
    ASSERT_EQ(tonos->actions().size(), 6);
    tonos->actions().at(3)->trigger();
    tonos->close();
    ASSERT_EQ(elegidos.count(), 1);
    EXPECT_EQ(elegidos.takeFirst().at(0).toString(), QStringLiteral("👋🏽"));
    // An emoji without tones offers nothing.
    selector.buscar(QStringLiteral("grinning face"));
    QCoreApplication::processEvents();
    EXPECT_EQ(selector.abrirTonos(grilla->visualRect(grilla->model()->index(0, 0)).center()), nullptr);

    // The recent ones come first, newest first.
    selector.setCategoria(CategoriaDeEmoji::recientes);
    EXPECT_EQ(selector.visibles(), (QStringList{QStringLiteral("👋🏽"), elegido}));
    // Recent ones handed in show at once.
    selector.setRecientes({QStringLiteral("🔥")});
    EXPECT_EQ(selector.visibles(), QStringList{QStringLiteral("🔥")});
}

// An emoji shows whole in its grid cell (drawn larger than a line of the view's text, it was
// cut to that line's box), and a press anywhere in the cell picks it.
TEST_F(ConPreferencias, CadaEmojiSeVeEnteroYTodaSuCeldaLoElige) {
    SelectorDeEmojis selector(nullptr);
    selector.resize(360, SelectorDeEmojis::kAlto);
    selector.show();
    QCoreApplication::processEvents();
    selector.findChild<QToolButton*>(QStringLiteral("emoji-categoria-1"))->click();
    QCoreApplication::processEvents();
    QListView* grilla = selector.grilla();
    const QModelIndex primero = grilla->model()->index(0, 0);
    const QRect celda = grilla->visualRect(primero);
    EXPECT_EQ(celda.size(), grilla->gridSize());

    const QImage imagen = grilla->viewport()->grab().toImage();
    const QColor fondo = imagen.pixelColor(celda.topLeft() + QPoint(1, 1));
    QRect dibujado;
    for (int y = celda.top(); y <= celda.bottom(); ++y)
        for (int x = celda.left(); x <= celda.right(); ++x) {
            const QColor c = imagen.pixelColor(x, y);
            if (std::abs(c.red() - fondo.red()) + std::abs(c.green() - fondo.green()) +
                    std::abs(c.blue() - fondo.blue()) >
                60)
                dibujado |= QRect(x, y, 1, 1);
        }
    EXPECT_GE(dibujado.height(), 22) << "drawn " << dibujado.width() << "x" << dibujado.height();
    EXPECT_GE(dibujado.width(), 22) << "drawn " << dibujado.width() << "x" << dibujado.height();
    EXPECT_TRUE(celda.adjusted(1, 1, -1, -1).contains(dibujado)) << "the emoji reaches its cell's edge";

    QSignalSpy elegidos(&selector, &SelectorDeEmojis::emojiElegido);
    QTest::mouseClick(grilla->viewport(), Qt::LeftButton, {}, celda.topLeft() + QPoint(3, 3));
    ASSERT_EQ(elegidos.count(), 1);
    EXPECT_EQ(elegidos.takeFirst().at(0).toString(), primero.data().toString());
}

// Both kinds of field (the filter dialog's line edit, the composer's plain-text editor) take
// the emoji at the caret in place of the selection and lose whole graphemes to backspace.
TEST(CampoConEmojis, ElEmojiVaEnElCursorYBorrarQuitaGrafemasEnteros) {
    struct Caso {
        const char* texto;
        int cursor;
        int seleccion;      // characters selected from the caret backwards, 0: none
        const char* emoji;  // none: backspace
        const char* queda;
        int cursorFinal;
    };
    const Caso casos[] = {
        {"Obra Sur", 4, 0, "🔥", "Obra🔥 Sur", 6},
        {"Obra Sur", 4, 4, "⭐", "⭐ Sur", 1},
        {"ab🇦🇷", 6, 0, nullptr, "ab", 2},
        {"x👨‍👩‍👧y", 9, 0, nullptr, "xy", 1},
        {"ab", 0, 0, nullptr, "ab", 0},
        {"hola", 4, 2, nullptr, "ho", 2},
        {"Obra Sur", 8, 0, "👍🏽", "Obra Sur👍🏽", 12},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.texto);
        QLineEdit linea;
        linea.setText(QString::fromUtf8(k.texto));
        if (k.seleccion) {
            linea.setSelection(k.cursor, -k.seleccion);
        } else {
            linea.setCursorPosition(k.cursor);
        }
        QPlainTextEdit editor;
        editor.setPlainText(QString::fromUtf8(k.texto));
        QTextCursor cursor = editor.textCursor();
        cursor.setPosition(k.cursor);
        if (k.seleccion) cursor.setPosition(k.cursor - k.seleccion, QTextCursor::KeepAnchor);
        editor.setTextCursor(cursor);
        if (k.emoji) {
            insertarEmojiEnCampo(&linea, QString::fromUtf8(k.emoji));
            insertarEmojiEnCampo(&editor, QString::fromUtf8(k.emoji));
        } else {
            borrarAntesDelCursor(&linea);
            borrarAntesDelCursor(&editor);
        }
        EXPECT_EQ(linea.text(), QString::fromUtf8(k.queda));
        EXPECT_EQ(linea.cursorPosition(), k.cursorFinal);
        EXPECT_EQ(editor.toPlainText(), QString::fromUtf8(k.queda));
        EXPECT_EQ(editor.textCursor().position(), k.cursorFinal);
        EXPECT_FALSE(editor.textCursor().hasSelection());
    }
}

TEST(CampoConEmojis, BorrarAlPrincipioDeUnaLineaLaUneConLaAnterior) {
    QPlainTextEdit editor;
    editor.setPlainText(QStringLiteral("hola\nchau"));
    QTextCursor cursor = editor.textCursor();
    cursor.setPosition(5);
    editor.setTextCursor(cursor);
    borrarAntesDelCursor(&editor);
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("holachau"));
    EXPECT_EQ(editor.textCursor().position(), 4);
}

}  // namespace
}  // namespace tolvan::test

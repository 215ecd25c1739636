// The composer's emoji and sticker sheet over the demo workspace: several emoji go into the
// message field with the sheet still open (a line edit, or the composer's plain-text editor
// at its caret, in place of the selection), "Volver al teclado" closes it and gives the focus
// back to the field, and a chosen sticker closes it with the sticker's URL.

#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/widgets/lista/hoja_de_emojis.h"
#include "core/ui/deferred/partes_diferidas.h"
#include "core/ui/emoji/frente_de_emojis.h"
#include "support/run_task.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>

namespace tolvan::test {
namespace {

class HojaDeEmojisTest : public ::testing::Test {
protected:
    void SetUp() override {
        setCarpetaDePartes(QStringLiteral(TOLVAN_CARPETA_DE_PARTES));
        WorkspaceController::Opciones o;
        o.chatsDeMuestra = JsonList{Json{{"id", "a"}, {"name", "Ana"}}};
        o.contactosDeMuestra = JsonList{};
        c = std::make_unique<WorkspaceController>(std::move(o));
        ventana.resize(1000, 800);
        mensaje = new QLineEdit(&ventana);
        boton = new QToolButton(&ventana);
        boton->setGeometry(20, 700, 44, 44);
        ventana.show();
        QCoreApplication::processEvents();
    }
    void TearDown() override { setCarpetaDePartes({}); }
    // The sheet, once its emoji picker (an on-demand part) is there.
    HojaDeEmojis* hoja() {
        HojaDeEmojis* h = nullptr;
        waitUntil([&] { return (h = ventana.findChild<HojaDeEmojis*>()) != nullptr && h->selector()->vista(); }, 10000);
        return h;
    }

    std::unique_ptr<WorkspaceController> c;
    QWidget ventana;
    QLineEdit* mensaje = nullptr;
    QToolButton* boton = nullptr;
};

TEST_F(HojaDeEmojisTest, VariosEmojisYVolverAlTeclado) {
    mensaje->setText(QStringLiteral("hola "));
    auto abierta = showEmojiPicker(&ventana, mensaje, boton, *c);
    HojaDeEmojis* h = hoja();
    ASSERT_NE(h, nullptr);
    ASSERT_NE(h->selector()->vista(), nullptr);
    EXPECT_EQ(h->height(), HojaDeEmojis::kAlto);
    h->selector()->elegir(QStringLiteral("😀"));
    h->selector()->elegir(QStringLiteral("🔥"));
    EXPECT_EQ(mensaje->text(), QStringLiteral("hola 😀🔥"));
    EXPECT_TRUE(h->isVisible());
    h->findChild<QToolButton*>(QStringLiteral("emojis-volver-al-teclado"))->click();
    EXPECT_EQ(runTask(std::move(abierta)), std::nullopt);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), mensaje);
}

// What is typed on the open sheet (its close bar has the keyboard when it opens, the grid
// after an arrow key) goes whole into the emoji search, which takes the keyboard.
TEST_F(HojaDeEmojisTest, LoTecleadoVaALaBusquedaDeEmojis) {
    auto abierta = showEmojiPicker(&ventana, mensaje, boton, *c);
    HojaDeEmojis* h = hoja();
    ASSERT_NE(h, nullptr);
    ASSERT_NE(h->selector()->vista(), nullptr);
    auto* busqueda = h->selector()->vista()->findChild<QLineEdit*>(QStringLiteral("emoji-busqueda"));
    ASSERT_NE(busqueda, nullptr);
    auto* grilla = h->selector()->vista()->findChild<QListView*>(QStringLiteral("emojis-grilla"));
    ASSERT_NE(grilla, nullptr);
    struct Caso {
        const char* donde;
        QWidget* foco;
    };
    const Caso casos[] = {
        {"la barra de arriba", h->findChild<QToolButton*>(QStringLiteral("emojis-volver-al-teclado"))},
        {"la grilla", grilla}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.donde);
        ASSERT_NE(caso.foco, nullptr);
        busqueda->clear();
        caso.foco->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(caso.foco, QStringLiteral("heart"));
        EXPECT_EQ(busqueda->text(), QStringLiteral("heart"));
        EXPECT_TRUE(busqueda->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), busqueda);
        EXPECT_EQ(mensaje->text(), QString()) << "the letters went to the message";
    }
    h->findChild<QToolButton*>(QStringLiteral("emojis-volver-al-teclado"))->click();
    EXPECT_EQ(runTask(std::move(abierta)), std::nullopt);
}

TEST_F(HojaDeEmojisTest, EnUnEditorDeTextoVaEnElCursorYReemplazaLaSeleccion) {
    auto* editor = new QPlainTextEdit(&ventana);
    editor->setPlainText(QStringLiteral("hola mundo"));
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(4);
    editor->setTextCursor(cursor);
    auto abierta = showEmojiPicker(&ventana, editor, boton, *c);
    HojaDeEmojis* h = hoja();
    ASSERT_NE(h, nullptr);
    ASSERT_NE(h->selector()->vista(), nullptr);
    h->selector()->elegir(QStringLiteral("😀"));
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("hola😀 mundo"));
    cursor = editor->textCursor();
    cursor.setPosition(7);
    cursor.setPosition(12, QTextCursor::KeepAnchor);  // "mundo"
    editor->setTextCursor(cursor);
    h->selector()->elegir(QStringLiteral("🌍"));
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("hola😀 🌍"));
    Q_EMIT h->selector()->borrarPedido();
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("hola😀 "));
    h->findChild<QToolButton*>(QStringLiteral("emojis-volver-al-teclado"))->click();
    EXPECT_EQ(runTask(std::move(abierta)), std::nullopt);
}

TEST_F(HojaDeEmojisTest, UnStickerCierraConSuUrl) {
    auto abierta = showEmojiPicker(&ventana, mensaje, boton, *c);
    HojaDeEmojis* h = hoja();
    ASSERT_NE(h, nullptr);
    h->setPestana(1);
    EXPECT_EQ(h->pestana(), 1);
    Q_EMIT h->stickerElegido(QStringLiteral("/uploads/sticker.webp"));
    EXPECT_EQ(runTask(std::move(abierta)), QStringLiteral("/uploads/sticker.webp"));
    EXPECT_EQ(mensaje->text(), QString());
}

}  // namespace
}  // namespace tolvan::test

// The composer's emoji and sticker sheet over the demo workspace: several emoji go into the
// message field with the sheet still open, "Volver al teclado" closes it and gives the focus
// back to the field, and a chosen sticker closes it with the sticker's URL.

#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/widgets/lista/hoja_de_emojis.h"
#include "core/ui/emoji/selector_de_emojis.h"
#include "support/run_task.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>

namespace tolvan::test {
namespace {

class HojaDeEmojisTest : public ::testing::Test {
protected:
    void SetUp() override {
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
    HojaDeEmojis* hoja() {
        HojaDeEmojis* h = nullptr;
        waitUntil([&] { return (h = ventana.findChild<HojaDeEmojis*>()) != nullptr; });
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

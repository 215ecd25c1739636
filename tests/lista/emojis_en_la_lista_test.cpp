// Emoji in the chat list come out in colour, as a user sees them: the list is painted and
// the coloured pixels of each row's name and preview lines are counted.

#include "controller_fixture.h"
#include "support/pixeles_en_color.h"

#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/viewmodels/modelo_de_lista_de_chats.h"
#include "features/workspace/presentation/widgets/lista/hover_chat_list_item.h"
#include "features/workspace/presentation/widgets/lista/lista_de_chats_view.h"

#include <QImage>
#include <QTest>

namespace tolvan::test {
namespace {

class EmojisEnLaLista : public ControladorTest {
protected:
    void SetUp() override {
        // Read, not pinned, not muted: no accent badge or mark in the lines counted.
        auto chat = [](const char* id, const char* nombre, const char* ultimo, int64_t cuando) {
            return Json{{"id", id},
                        {"name", nombre},
                        {"isGroup", true},
                        {"lastMessage", ultimo},
                        {"lastMessageAtMs", cuando},
                        {"unreadCount", 0}};
        };
        conChats({chat("caras", "Asado ☺\uFE0F😀", "¡Listo! 😀😂 nos vemos ❤\uFE0F", 1'700'000'000'000LL),
                  chat("texto", "Asado ☺", "Listo :) 0123 # © ™ ❤", 1'699'999'000'000LL)});
        modelo = std::make_unique<ModeloDeListaDeChats>(*c);
        vista = std::make_unique<ListaDeChatsView>(*modelo);
        vista->setProperty(TolvanColorsX::kPropiedad, QVariant::fromValue(TolvanColors::light()));
        vista->resize(380, 400);
        vista->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(vista.get()));
        // The pointer below the rows: no row is hovered (a hovered name is in the accent).
        QTest::mouseMove(vista->viewport(), QPoint(300, 380));
        QCoreApplication::processEvents();
        imagen = vista->viewport()->grab().toImage();
    }
    // The coloured pixels of the title and preview lines of a chat's row.
    std::pair<int, int> colorDe(const char* id) {
        const QRect fila = vista->visualRect(modelo->index(modelo->filaDe(QString::fromLatin1(id))));
        const GeometriaDeFila g = geometriaDeFila(fila.width());
        const qreal escala = imagen.devicePixelRatio();
        auto zona = [&](const QRect& r) {
            const QRect enFila = r.translated(fila.topLeft());
            return QRect((enFila.topLeft() * escala), enFila.size() * escala);
        };
        // The title line up to where the time begins.
        QRect titulo = g.lineaSuperior;
        titulo.setRight(g.hora.left() - 1);
        return {pixelesEnColor(imagen, zona(titulo)), pixelesEnColor(imagen, zona(g.lineaInferior))};
    }

    std::unique_ptr<ModeloDeListaDeChats> modelo;
    std::unique_ptr<ListaDeChatsView> vista;
    QImage imagen;
};

TEST_F(EmojisEnLaLista, ElNombreYLaVistaPreviaLlevanSusEmojisEnColor) {
    const auto [nombre, vistaPrevia] = colorDe("caras");
    EXPECT_GT(nombre, 60);
    EXPECT_GT(vistaPrevia, 60);
    // Symbols without the emoji selector, digits and '#' stay text.
    const auto [nombreDeTexto, vistaPreviaDeTexto] = colorDe("texto");
    EXPECT_EQ(nombreDeTexto, 0);
    EXPECT_EQ(vistaPreviaDeTexto, 0);
}

}  // namespace
}  // namespace tolvan::test

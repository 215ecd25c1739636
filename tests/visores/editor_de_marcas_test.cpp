// The drawing mode's rules: tools, selection, handles, undo and redo, keys, and edits that
// arrive while a drag runs.

#include "core/media/editor_de_marcas.h"

#include <QKeyEvent>
#include <gtest/gtest.h>

namespace tolvan::test {
namespace {

// 1 % of it is 4 px across and 3 px down, the size under which a new shape is dropped. Annotations
// keep fractions of the canvas, so x = 100 is stored as 0.25.
const QSizeF kLienzo(400, 300);

class EditorDeMarcasTest : public ::testing::Test {
public:
    EditorDeMarcasTest() : editor(Qt::red) {
        editor.setLienzo(kLienzo);
        // Plays the text dialog: it records the text it was opened with and, when an answer is
        // set, replies before returning.
        editor.setPedirTexto([this](const QString& inicial, std::function<void(std::optional<QString>)> responder) {
            pedidos.push_back(inicial);
            if (respuesta) responder(*respuesta);
        });
    }

    void arrastrar(QPointF desde, QPointF hasta) {
        editor._alEmpezar(desde);
        editor._alMover((desde + hasta) / 2);
        editor._alMover(hasta);
        editor._alTerminar();
    }
    bool tecla(int clave, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        return editor._teclas(QKeyEvent(QEvent::KeyPress, clave, mods));
    }
    QRectF rectDe(size_t i) const { return limitesEnPantalla(editor.marcas().at(i), kLienzo); }

    EditorDeMarcas editor;
    std::vector<QString> pedidos;
    // Three states: empty leaves the dialog unanswered, a held nullopt is a cancel, and a held
    // string is the confirmed text.
    std::optional<std::optional<QString>> respuesta;
};

TEST_F(EditorDeMarcasTest, AShortShapeDragLeavesNoTraceNotEvenInTheHistory) {
    editor.setHerramienta(HerramientaMarca::rectangulo);
    arrastrar(QPointF(10, 10), QPointF(100, 100));
    // Undoing this shape puts something on the redo stack. Without it, the check after the tiny
    // drag could not tell a kept stack from a cleared one.
    tecla(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(editor.puedeRehacer());
    arrastrar(QPointF(200, 200), QPointF(203, 202));  // under 1 % of 400 and of 300
    EXPECT_TRUE(editor.marcas().empty());
    EXPECT_FALSE(editor.puedeDeshacer());
    EXPECT_TRUE(editor.puedeRehacer()) << "the redo stack is as before the drag";

    // The height is 2 of 300, still under 1 %: one side over the threshold is enough to keep the
    // shape.
    arrastrar(QPointF(200, 200), QPointF(205, 202));  // 1.25 % wide: kept
    EXPECT_EQ(editor.marcas().size(), 1u);
    EXPECT_FALSE(editor.puedeRehacer()) << "a new action after undo empties the redo stack";
    EXPECT_FALSE(editor.elegida().has_value()) << "a new shape is not selected when the drag ends";
}

TEST_F(EditorDeMarcasTest, UndoRedoAndTheirKeys) {
    // No tool is set first, so the starting tool is used; with it a drag and a tap each add one
    // annotation.
    arrastrar(QPointF(10, 10), QPointF(50, 50));
    editor._alTocar(QPointF(80, 80));
    ASSERT_EQ(editor.marcas().size(), 2u);
    struct Caso {
        const char* nombre;
        int tecla;
        Qt::KeyboardModifiers mods;
        bool tomada;
        size_t marcas;
    } casos[] = {
        {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier, true, 1},
        {"Meta+Z", Qt::Key_Z, Qt::MetaModifier, true, 0},
        {"Ctrl+Z with nothing to undo", Qt::Key_Z, Qt::ControlModifier, true, 0},
        {"Ctrl+Y", Qt::Key_Y, Qt::ControlModifier, true, 1},
        {"Meta+Y does nothing", Qt::Key_Y, Qt::MetaModifier, false, 1},
        {"Ctrl+Shift+Z", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, true, 2},
        {"Delete without a selection", Qt::Key_Delete, Qt::NoModifier, false, 2},
        {"a plain Z", Qt::Key_Z, Qt::NoModifier, false, 2},
    };
    // The cases share one editor and depend on their order: the count starts at 2 and goes 1, 0,
    // 0, 1, 1, 2, 2, 2. A key can be taken without changing anything, as Ctrl+Z is with nothing
    // left to undo.
    for (const auto& caso : casos) {
        EXPECT_EQ(tecla(caso.tecla, caso.mods), caso.tomada) << caso.nombre;
        EXPECT_EQ(editor.marcas().size(), caso.marcas) << caso.nombre;
    }
}

TEST_F(EditorDeMarcasTest, StrokesAreNeverSelectedAndThePencilDrawsOverShapes) {
    editor.setHerramienta(HerramientaMarca::rectangulo);
    arrastrar(QPointF(100, 100), QPointF(300, 250));
    editor.setHerramienta(HerramientaMarca::lapiz);
    arrastrar(QPointF(100, 150), QPointF(150, 150));  // starts on the rectangle's edge
    ASSERT_EQ(editor.marcas().size(), 2u);
    EXPECT_NE(editor.marcas()[1].comoTrazo(), nullptr);
    EXPECT_EQ(rectDe(0), QRectF(QPointF(100, 100), QPointF(300, 250))) << "the pencil never moves a shape";

    editor.setHerramienta(HerramientaMarca::rectangulo);
    // Shapes answer on their outline, not their inside. This point is 25 px from the left edge, so
    // neither the stroke nor the rectangle is selected and Delete has nothing to act on.
    editor._alTocar(QPointF(125, 150));  // on the stroke, inside the rectangle
    EXPECT_FALSE(editor.elegida().has_value());
    EXPECT_FALSE(tecla(Qt::Key_Delete));
    EXPECT_EQ(editor.marcas().size(), 2u);
}

TEST_F(EditorDeMarcasTest, ColoursRecolourTheSelectionOrOnlyLaterAnnotations) {
    // Without a selection the colour is only kept for the next annotation, which is why the circle
    // below comes out blue.
    editor._elegirColor(Qt::blue);
    EXPECT_FALSE(editor.puedeDeshacer()) << "no selection: no undo step";
    editor.setHerramienta(HerramientaMarca::circulo);
    arrastrar(QPointF(100, 100), QPointF(200, 200));
    EXPECT_EQ(editor.marcas()[0].color(), QColor(Qt::blue));
    editor._alTocar(QPointF(100, 150));  // on the ellipse's outline
    ASSERT_EQ(editor.elegida(), 0u);
    editor._elegirColor(Qt::green);
    EXPECT_EQ(editor.marcas()[0].color(), QColor(Qt::green));
    tecla(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor.marcas()[0].color(), QColor(Qt::blue));
}

TEST_F(EditorDeMarcasTest, ResizingPastTheAnchorFlipsThenOrdersWithAMinimumSize) {
    editor.setHerramienta(HerramientaMarca::rectangulo);
    arrastrar(QPointF(100, 100), QPointF(200, 200));
    editor._alTocar(QPointF(100, 150));
    ASSERT_EQ(editor.elegida(), 0u);
    // Grabbed 18 px from the bottom-right corner (the handle answers up to 20).
    editor._alEmpezar(QPointF(212, 212));
    ASSERT_EQ(editor.gesto(), EditorDeMarcas::Gesto::redimensionando);
    editor._alMover(QPointF(50, 60));
    // During the drag esquinaA is the fixed corner and esquinaB follows the pointer, so B may lie
    // left of or above A. Anything that needs an ordered rectangle has to go through
    // rectOrdenado().
    const Figura* volteada = editor.marcas()[0].comoFigura();
    EXPECT_LT(volteada->esquinaB.x(), volteada->esquinaA.x()) << "flipped while dragging";
    editor._alMover(QPointF(101, 100.5));
    editor._alTerminar();
    // The pointer ended 1 px and 0.5 px from the anchor, 0.25 % and 0.17 % of the canvas, so both
    // sides are raised to 1 %. The anchor stays at (100, 100), which is (0.25, 1/3).
    const QRectF r = editor.marcas()[0].comoFigura()->rectOrdenado();
    EXPECT_NEAR(r.left(), 0.25, 1e-9);
    EXPECT_NEAR(r.top(), 100.0 / 300, 1e-9);
    EXPECT_NEAR(r.width(), 0.01, 1e-9);
    EXPECT_NEAR(r.height(), 0.01, 1e-9);
    EXPECT_EQ(editor.elegida(), 0u) << "a resized shape stays selected";

    // 21 px away is no longer the handle: with nothing hit a new shape starts instead.
    editor._alEmpezar(QPointF(r.right() * 400 + 21, r.bottom() * 300));
    // r is in fractions: its right edge is 0.26 × 400 = 104 px, so the press landed at x = 125.
    EXPECT_EQ(editor.gesto(), EditorDeMarcas::Gesto::creando);
}

TEST_F(EditorDeMarcasTest, TheTextToolAddsEditsMovesAndDeletesLabels) {
    editor.setHerramienta(HerramientaMarca::texto);
    arrastrar(QPointF(50, 50), QPointF(150, 150));
    EXPECT_TRUE(editor.marcas().empty()) << "a drag on empty canvas does nothing";

    // The answer is trimmed before it is stored; the same trimming turns the blank answer further
    // down into an empty text.
    respuesta = std::optional<QString>(QStringLiteral("  Hola  "));
    editor._alTocar(QPointF(40, 40));
    ASSERT_EQ(editor.marcas().size(), 1u);
    EXPECT_EQ(editor.marcas()[0].comoTexto()->texto, QStringLiteral("Hola"));
    EXPECT_EQ(pedidos.back(), QString());

    const QPointF dentro = rectDe(0).center();
    respuesta = std::optional<QString>(QStringLiteral("Chau"));
    editor._alTocar(dentro);
    EXPECT_EQ(pedidos.back(), QStringLiteral("Hola"));
    EXPECT_EQ(editor.marcas()[0].comoTexto()->texto, QStringLiteral("Chau"));

    arrastrar(dentro, dentro + QPointF(40, 0));
    // The label's left edge sits at the tapped x of 40, so a 40 px drag brings it to 80.
    EXPECT_NEAR(rectDe(0).left(), 80, 1e-6) << "a drag on a text moves it";

    respuesta = std::optional<QString>(QStringLiteral("   "));
    editor._alTocar(rectDe(0).center());
    EXPECT_TRUE(editor.marcas().empty()) << "an emptied text deletes the label";

    // The wrapping matters: assigning a plain std::nullopt would clear the outer optional and
    // leave the dialog unanswered instead of cancelled.
    respuesta = std::optional<QString>(std::nullopt);
    editor._alTocar(QPointF(40, 40));
    EXPECT_TRUE(editor.marcas().empty()) << "a cancelled dialog adds nothing";
}

// Edit keys and recolouring while a drag runs used to leave the drag holding an index that
// no longer existed; the drag now ends first and later pointer moves change nothing.
TEST_F(EditorDeMarcasTest, EditsDuringADragEndItFirst) {
    struct Caso {
        const char* nombre;
        HerramientaMarca herramienta;
        std::function<void(EditorDeMarcasTest&)> editar;
    } casos[] = {
        {"undo while drawing", HerramientaMarca::lapiz, [](auto& t) { t.tecla(Qt::Key_Z, Qt::ControlModifier); }},
        {"undo while creating", HerramientaMarca::rectangulo, [](auto& t) { t.tecla(Qt::Key_Z, Qt::ControlModifier); }},
        {"delete while moving", HerramientaMarca::rectangulo, [](auto& t) { t.tecla(Qt::Key_Delete); }},
        {"recolour while moving", HerramientaMarca::rectangulo, [](auto& t) { t.editor._elegirColor(Qt::blue); }},
        {"redo while creating", HerramientaMarca::circulo, [](auto& t) { t.tecla(Qt::Key_Y, Qt::ControlModifier); }},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        EditorDeMarcasTest& t = *this;
        // A new editor per case drops the history, selection and gesture of the last one. It has
        // no text callback, so the table keeps to tools that don't ask for text.
        t.editor = EditorDeMarcas(Qt::red);
        t.editor.setLienzo(kLienzo);
        t.editor.setHerramienta(HerramientaMarca::rectangulo);
        t.arrastrar(QPointF(100, 100), QPointF(200, 200));
        // Undo and then redo leaves the rectangle in place, with a step to undo and nothing left
        // to redo.
        t.tecla(Qt::Key_Z, Qt::ControlModifier);
        t.tecla(Qt::Key_Y, Qt::ControlModifier);
        t.editor._alTocar(QPointF(100, 150));
        t.editor.setHerramienta(caso.herramienta);
        // Moving starts on the selected shape's edge, the others on empty canvas.
        const bool mover = std::string(caso.nombre).find("moving") != std::string::npos;
        t.editor._alEmpezar(mover ? QPointF(150, 100) : QPointF(300, 250));
        t.editor._alMover(QPointF(320, 270));
        caso.editar(t);
        EXPECT_EQ(t.editor.gesto(), EditorDeMarcas::Gesto::ninguno);
        // Counted after the edit, which may itself remove an annotation; the rest of the same
        // pointer gesture must not change the count again.
        const auto antes = t.editor.marcas().size();
        t.editor._alMover(QPointF(380, 290));
        t.editor._alTerminar();
        EXPECT_EQ(t.editor.marcas().size(), antes);
        // The edit may have cleared the selection. If one remains, it must point at an annotation
        // that still exists.
        if (t.editor.elegida()) {
            EXPECT_LT(*t.editor.elegida(), t.editor.marcas().size());
        }
    }
}

}  // namespace
}  // namespace tolvan::test

// The shortcut recognizer and the neighbour-chat rule, as tables.

#include "features/escritorio/atajos.h"

#include <QKeyEvent>
#include <gtest/gtest.h>

namespace tolvan {
namespace {

using Tipo = TeclaPulsada::Tipo;

// Runs the shortcut rules without any window. Each row of this type describes one key with its
// modifiers and the expected result, which is an Atajo, an AtajoAChat with its position, or
// nothing. The same recognizer is then fed real QKeyEvents, to check how Qt's own key codes and
// flags are translated before the rules apply. The remaining tests cover the choice of the
// neighbouring chat and the rows listed in the help dialog.
struct CasoDeAtajo {
    const char* nombre;
    Tipo tipo;
    int tecla;
    bool alt, shift, control;
    std::optional<ResultadoDeAtajo> esperado;
    // Last and defaulted, so that rows can leave it out; the keypad row is the one that sets it.
    bool tecladoNumerico = false;
};

// Auto-repeat is let through for walking the chats (Tab, Page Down) but not for Ctrl + N or the
// digits. Shift reverses Tab, yet leaves Page Up and Page Down with their own direction; M needs
// it, while N and the slash are refused with it. Alt cancels the match, and so does a key release.
// Digits run from 1 to 9, so 0 gives nothing.
TEST(AtajoDe, TablaDeTeclas) {
    const CasoDeAtajo casos[] = {
        {"ctrl+tab", Tipo::abajo, Qt::Key_Tab, false, false, true, Atajo::chatSiguiente},
        {"ctrl+tab repetido", Tipo::repeticion, Qt::Key_Tab, false, false, true, Atajo::chatSiguiente},
        {"ctrl+shift+tab", Tipo::abajo, Qt::Key_Tab, false, true, true, Atajo::chatAnterior},
        {"ctrl+pgdown", Tipo::abajo, Qt::Key_PageDown, false, false, true, Atajo::chatSiguiente},
        {"ctrl+shift+pgdown", Tipo::repeticion, Qt::Key_PageDown, false, true, true, Atajo::chatSiguiente},
        {"ctrl+pgup", Tipo::abajo, Qt::Key_PageUp, false, false, true, Atajo::chatAnterior},
        {"ctrl+shift+pgup", Tipo::abajo, Qt::Key_PageUp, false, true, true, Atajo::chatAnterior},
        {"ctrl+shift+m", Tipo::abajo, Qt::Key_M, false, true, true, Atajo::silenciar},
        {"ctrl+m sin shift", Tipo::abajo, Qt::Key_M, false, false, true, std::nullopt},
        {"ctrl+shift+n", Tipo::abajo, Qt::Key_N, false, true, true, std::nullopt},
        {"ctrl+n", Tipo::abajo, Qt::Key_N, false, false, true, Atajo::nuevoChat},
        {"ctrl+n repetido", Tipo::repeticion, Qt::Key_N, false, false, true, std::nullopt},
        {"ctrl+alt+n", Tipo::abajo, Qt::Key_N, true, false, true, std::nullopt},
        {"n sin ctrl", Tipo::abajo, Qt::Key_N, false, false, false, std::nullopt},
        {"ctrl+n al soltar", Tipo::arriba, Qt::Key_N, false, false, true, std::nullopt},
        {"ctrl+f", Tipo::abajo, Qt::Key_F, false, false, true, Atajo::buscarChat},
        {"ctrl+/", Tipo::abajo, Qt::Key_Slash, false, false, true, Atajo::verAtajos},
        {"ctrl+shift+/ (barra con shift)", Tipo::abajo, Qt::Key_Slash, false, true, true, std::nullopt},
        {"ctrl+k", Tipo::abajo, Qt::Key_K, false, false, true, Atajo::cambiarTablero},
        {"ctrl+1", Tipo::abajo, Qt::Key_1, false, false, true, AtajoAChat{1}},
        {"ctrl+9", Tipo::abajo, Qt::Key_9, false, false, true, AtajoAChat{9}},
        {"ctrl+0", Tipo::abajo, Qt::Key_0, false, false, true, std::nullopt},
        {"ctrl+5 repetido", Tipo::repeticion, Qt::Key_5, false, false, true, std::nullopt},
        {"ctrl+5 del teclado numérico", Tipo::abajo, Qt::Key_5, false, false, true, std::nullopt, true},
        {"ctrl+alt+tab", Tipo::abajo, Qt::Key_Tab, true, false, true, std::nullopt},
    };
    for (const auto& c : casos) {
        TeclaPulsada tecla{c.tipo, c.tecla, c.tecladoNumerico};
        // The row's name is printed on failure, since the loop would otherwise not tell which key
        // broke.
        EXPECT_EQ(atajoDe(tecla, c.alt, c.shift, c.control), c.esperado) << c.nombre;
    }
}

TEST(AtajoDe, EventosDeQt) {
    // Shift + Tab arrives as Backtab; keypad digits carry the keypad modifier.
    const QKeyEvent atras(QEvent::KeyPress, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(atajoDe(atras), std::optional<ResultadoDeAtajo>(Atajo::chatAnterior));
    // The last constructor argument marks auto-repeat, which must reach the rules as a repetition
    // and not as a fresh press.
    const QKeyEvent repetida(QEvent::KeyPress, Qt::Key_N, Qt::ControlModifier, QString(), true);
    EXPECT_EQ(atajoDe(repetida), std::nullopt);
    const QKeyEvent numerico(QEvent::KeyPress, Qt::Key_3, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(atajoDe(numerico), std::nullopt);
    // The same digit without the keypad modifier gives chat 3, so that modifier alone made the
    // previous event fail.
    const QKeyEvent tres(QEvent::KeyPress, Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(atajoDe(tres), std::optional<ResultadoDeAtajo>(AtajoAChat{3}));
}

// The step wraps at both ends: in a, b, c, one forward from c (index 2) lands on index 0, and one
// back from a lands on c. A current chat that is missing from the list counts as none open, so
// forward gives the first and backward the last. A single chat is its own neighbour, and only an
// empty list gives no result.
TEST(ChatVecino, Tabla) {
    const QStringList ids{"a", "b", "c"};
    struct Caso {
        const char* nombre;
        QStringList ids;
        std::optional<QString> actual;
        int paso;
        std::optional<QString> esperado;
    } casos[] = {
        {"sin chats", {}, QString("a"), 1, std::nullopt},
        {"siguiente del medio", ids, QString("b"), 1, QString("c")},
        {"siguiente del último da la vuelta", ids, QString("c"), 1, QString("a")},
        {"anterior del primero da la vuelta", ids, QString("a"), -1, QString("c")},
        {"sin chat abierto hacia adelante", ids, std::nullopt, 1, QString("a")},
        {"sin chat abierto hacia atrás", ids, std::nullopt, -1, QString("c")},
        {"chat que no está en la lista", ids, QString("z"), 1, QString("a")},
        {"chat que no está, hacia atrás", ids, QString("z"), -1, QString("c")},
        {"un solo chat", {"a"}, QString("a"), -1, QString("a")},
    };
    for (const auto& c : casos) EXPECT_EQ(chatVecino(c.ids, c.actual, c.paso), c.esperado) << c.nombre;
}

TEST(ListaDeAtajos, FilasEnOrden) {
    const auto& filas = listaDeAtajos();
    // Has to be an ASSERT: the lines below index up to 7, and a shorter list would be read out of
    // range. The first, last and two middle rows then pin the order.
    ASSERT_EQ(filas.size(), 11u);
    EXPECT_EQ(filas.front().first, QStringLiteral("Ctrl + N"));
    EXPECT_EQ(filas[3].first, QStringLiteral("Ctrl + Shift + Tab"));
    EXPECT_EQ(filas[7].first, QStringLiteral("Esc"));
    EXPECT_EQ(filas.back(), std::make_pair(QStringLiteral("Ctrl + /"), QStringLiteral("Ver estos atajos")));
}

}  // namespace
}  // namespace tolvan

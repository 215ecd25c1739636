#pragma once

// The workspace's keyboard shortcuts: which shortcut a key event means (`atajoDe`), the
// chat next to the open one (`chatVecino`) and the rows of the shortcuts help.

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <variant>
#include <vector>

class QKeyEvent;

namespace tolvan {

enum class Atajo {
    chatSiguiente,
    chatAnterior,
    silenciar,
    nuevoChat,
    buscarChat,
    verAtajos,
    cambiarTablero,
};

// Opens the chat at position n (1 to 9) of the visible chats.
struct AtajoAChat {
    int n = 0;
    bool operator==(const AtajoAChat&) const = default;
};

using ResultadoDeAtajo = std::variant<Atajo, AtajoAChat>;

// A key event as the recognizer sees it: its kind and its logical key (a Qt::Key value).
struct TeclaPulsada {
    enum class Tipo { abajo, repeticion, arriba };
    Tipo tipo = Tipo::abajo;
    int tecla = 0;
    // The key is on the numeric keypad (its digits open no chat).
    bool delTecladoNumerico = false;
};

// The shortcut a key event means with the given modifiers held, or nothing.
std::optional<ResultadoDeAtajo> atajoDe(const TeclaPulsada& evento, bool alt, bool shift, bool control);

// The key event of Qt as the recognizer sees it (Shift + Tab arrives as Backtab).
TeclaPulsada teclaDe(const QKeyEvent& evento);
// atajoDe for a Qt key event with the modifiers it carries.
std::optional<ResultadoDeAtajo> atajoDe(const QKeyEvent& evento);

// The chat id next to `actual` in `ids`, step +1 or -1, wrapping round; the first (step +1)
// or last (step -1) when there is no current chat or it is not listed; nothing for no chats.
std::optional<QString> chatVecino(const QStringList& ids, const std::optional<QString>& actual, int step);

// The name of the main modifier in the help.
inline constexpr const char* teclaPrincipal = "Ctrl";
// The help rows (keys, description), in order.
const std::vector<std::pair<QString, QString>>& listaDeAtajos();

}  // namespace tolvan

/*
 * Rewrites the whole stored list on each choice: agregar takes the cleaned lista(), passes it
 * through con and saves the result.
 */
#include "core/ui/emoji/recientes_de_emojis.h"

#include "core/preferences.h"

namespace tolvan {

QStringList RecientesDeEmojis::lista() const {
    QStringList r = preferencias_.getStringList(QString::fromLatin1(kClave)).value_or(QStringList{});
    r.removeAll(QString());
    r.removeDuplicates();
    if (r.size() > kMaximo) r = r.mid(0, kMaximo);
    return r;
}

QStringList RecientesDeEmojis::con(QStringList lista, const QString& emoji) {
    if (emoji.isEmpty()) return lista;
    lista.removeAll(emoji);
    // With 32 entries, a new emoji makes 33 and the last is cut; one already there only moves.
    lista.prepend(emoji);
    if (lista.size() > kMaximo) lista = lista.mid(0, kMaximo);
    return lista;
}

void RecientesDeEmojis::agregar(const QString& emoji) {
    if (emoji.isEmpty()) return;
    preferencias_.setStringList(QString::fromLatin1(kClave), con(lista(), emoji));
}

}  // namespace tolvan

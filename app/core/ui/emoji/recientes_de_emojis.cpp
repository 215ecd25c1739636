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

void RecientesDeEmojis::agregar(const QString& emoji) {
    if (emoji.isEmpty()) return;
    QStringList r = lista();
    r.removeAll(emoji);
    r.prepend(emoji);
    if (r.size() > kMaximo) r = r.mid(0, kMaximo);
    preferencias_.setStringList(QString::fromLatin1(kClave), r);
}

}  // namespace tolvan

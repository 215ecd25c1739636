/*
 * Loads the generated emoji table into memory once and answers lookups by category, by name and by
 * text. The search and category functions scan the list in table order, while porTexto goes
 * through a hash built on its first call.
 */
#include "core/ui/emoji/catalogo_de_emojis.h"

#include "core/ui/emoji/tabla_de_emojis.h"

#include <QHash>

namespace tolvan {

CatalogoDeEmojis::CatalogoDeEmojis() {
    emojis_.reserve(kCantidadDeEmojis);
    for (int i = 0; i < kCantidadDeEmojis; ++i) {
        const EmojiDeTabla& t = kTablaDeEmojis[i];
        Emoji e;
        e.texto = QString::fromUtf8(t.texto);
        e.nombre = QString::fromUtf8(t.nombre).toLower();
        e.categoria = static_cast<CategoriaDeEmoji>(t.categoria);
        // A negative primerTono marks an emoji without tones; otherwise it is the first of five
        // consecutive entries, so 10 takes 10 to 14.
        if (t.primerTono >= 0)
            for (int k = 0; k < 5; ++k) e.tonos << QString::fromUtf8(kTonosDeEmojis[t.primerTono + k]);
        emojis_.push_back(std::move(e));
    }
}

const CatalogoDeEmojis& CatalogoDeEmojis::instancia() {
    static const CatalogoDeEmojis catalogo;
    return catalogo;
}

QStringList CatalogoDeEmojis::deCategoria(CategoriaDeEmoji categoria) const {
    QStringList r;
    for (const Emoji& e : emojis_)
        if (e.categoria == categoria) r << e.texto;
    return r;
}

QStringList CatalogoDeEmojis::buscar(const QString& consulta) const {
    const QStringList palabras = consulta.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (palabras.isEmpty()) return {};
    QStringList r;
    for (const Emoji& e : emojis_) {
        bool todas = true;
        // Words match anywhere in the name and in any order, so "cat" also finds a name holding
        // "category".
        for (const QString& p : palabras) todas = todas && e.nombre.contains(p);
        if (todas) r << e.texto;
    }
    return r;
}

const Emoji* CatalogoDeEmojis::porTexto(const QString& texto) const {
    static const QHash<QString, int> indice = [this] {
        QHash<QString, int> h;
        for (int i = 0; i < static_cast<int>(emojis_.size()); ++i) {
            h.insert(emojis_[i].texto, i);
            // Toned forms map to the position of their base emoji, so both texts lead to the same
            // entry.
            for (const QString& tono : emojis_[i].tonos) h.insert(tono, i);
        }
        return h;
    }();
    const auto it = indice.constFind(texto);
    return it == indice.constEnd() ? nullptr : &emojis_[*it];
}

}  // namespace tolvan

#pragma once

// The emoji the picker offers, by category, with their English names for the search and
// their skin-tone forms; read once from the table generated at build time.

#include <QString>
#include <QStringList>

#include <vector>

namespace tolvan {

// The picker's categories, in the order of its category bar.
enum class CategoriaDeEmoji { recientes, caras, animales, comida, actividades, viajes, objetos, simbolos, banderas };

struct Emoji {
    QString texto;
    QString nombre;  // English, lower case
    CategoriaDeEmoji categoria = CategoriaDeEmoji::caras;
    // The five skin-tone forms, light to dark; empty when it takes none.
    QStringList tonos;
};

class CatalogoDeEmojis {
public:
    static const CatalogoDeEmojis& instancia();

    const std::vector<Emoji>& todos() const { return emojis_; }
    // The emoji of a category, in Unicode's order (none for `recientes`).
    QStringList deCategoria(CategoriaDeEmoji categoria) const;
    // The emoji whose name holds every word of the query (case ignored), in Unicode's
    // order; nothing for a blank query.
    QStringList buscar(const QString& consulta) const;
    // The emoji of that text, or of the base of that toned form; null when unknown.
    const Emoji* porTexto(const QString& texto) const;

private:
    CatalogoDeEmojis();

    std::vector<Emoji> emojis_;
};

}  // namespace tolvan

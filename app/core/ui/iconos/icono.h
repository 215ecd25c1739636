#pragma once

// The one helper that draws the program's interface icons: a name of the icon set (checked
// while compiling) becomes a glyph of the set's font, painted at a size in a colour slot of
// the theme. Emoji are content (reactions, the emoji picker, message text), never icons.
//
//   boton->setIcon(icono("push_pin", RanuraDeColor::textoSecundario, boton));
//   pintarIcono(p, "star", caja, colores.acento);
//
// Names are the icon set's own ("check_circle"); the design's spelling with hyphens
// ("check-circle") names the same icon.

#include "core/ui/iconos/tabla_de_iconos.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QRectF>
#include <QString>

#include <optional>
#include <string_view>

class QPainter;
class QWidget;

namespace tolvan {

struct TolvanColors;

namespace detalle_de_iconos {

// '-' and '_' compare equal, so that the design's names find the set's.
constexpr char normalizado(char c) { return c == '-' ? '_' : c; }

constexpr int comparar(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char x = normalizado(a[i]);
        const char y = normalizado(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The index of the name in the table, or kCantidadDeIconos.
constexpr std::size_t indiceDe(std::string_view nombre) {
    std::size_t bajo = 0;
    std::size_t alto = kCantidadDeIconos;
    while (bajo < alto) {
        const std::size_t medio = (bajo + alto) / 2;
        const int c = comparar(kTablaDeIconos[medio].nombre, nombre);
        if (c == 0) return medio;
        if (c < 0) {
            bajo = medio + 1;
        } else {
            alto = medio;
        }
    }
    return kCantidadDeIconos;
}

// Not constexpr on purpose: reaching it while compiling stops the build at the unknown name.
void nombreDeIconoDesconocido();

}  // namespace detalle_de_iconos

// A name of the icon set. Written as a literal it is looked up while compiling, and a name
// the set lacks does not build; names read at run time go through `buscar`.
class NombreDeIcono {
public:
    consteval NombreDeIcono(const char* nombre) : indice_(detalle_de_iconos::indiceDe(nombre)) {
        if (indice_ == kCantidadDeIconos) detalle_de_iconos::nombreDeIconoDesconocido();
    }

    static std::optional<NombreDeIcono> buscar(std::string_view nombre);

    std::string_view nombre() const { return kTablaDeIconos[indice_].nombre; }
    char32_t codigo() const { return kTablaDeIconos[indice_].codigo; }
    // The glyph's text in the set's font.
    QString glifo() const;

    bool operator==(const NombreDeIcono& otro) const = default;

private:
    constexpr explicit NombreDeIcono(std::size_t indice, int) : indice_(indice) {}
    std::size_t indice_;
};

// The theme's colour slots an icon takes.
enum class RanuraDeColor { texto, textoSecundario, acento, sobreAcento, exito, advertencia, peligro };

QColor colorDeRanura(const TolvanColors& colores, RanuraDeColor ranura);

// The set's font at a pixel size (its glyphs fill the em square). The font is registered with
// the application the first time it is asked for.
QFont fuenteDeIconos(double pixeles);
// The family the set's font was registered under; empty when it could not be loaded.
QString familiaDeIconos();

// Paints the glyph centred in the largest square that fits in `caja`.
void pintarIcono(QPainter& p, NombreDeIcono nombre, const QRectF& caja, const QColor& color);

// An icon whose colour is the slot of the theme `tema` is shown with, read each time it is
// painted (so it follows theme changes); disabled, it is drawn at 38 % opacity.
QIcon icono(NombreDeIcono nombre, RanuraDeColor ranura, const QWidget* tema);
// An icon in a fixed colour.
QIcon icono(NombreDeIcono nombre, const QColor& color);

// The name an icon made by `icono` draws; none for any other icon (a picture, an emoji...).
std::optional<NombreDeIcono> nombreDeIcono(const QIcon& icono);

}  // namespace tolvan

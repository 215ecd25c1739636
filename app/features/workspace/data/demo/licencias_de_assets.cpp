/*
 * Keeps one process-wide list of licence notices and adds the sticker art's notice to it. The list
 * is a static inside one function, which both the adding and the reading side go through. An entry
 * stores a callable instead of its text, so registering costs little and the long notice is built
 * each time the callable runs.
 */
#include "features/workspace/data/demo/licencias_de_assets.h"

#include <mutex>

namespace tolvan {
namespace {

// Built on first use, so an entry added while other static objects are still being set up finds a
// constructed list.
std::vector<EntradaDeLicencia>& registro() {
    static std::vector<EntradaDeLicencia> entradas;
    return entradas;
}

}  // namespace

void RegistroDeLicencias::agregar(EntradaDeLicencia entrada) { registro().push_back(std::move(entrada)); }

// Hands out the live list, not a copy. A later agregar shows through the reference and may move
// the elements, so iterators into it must not be kept across one.
const std::vector<EntradaDeLicencia>& RegistroDeLicencias::entradas() { return registro(); }

QString rutaDelPack(const QString& nombre) {
    return QStringLiteral("assets/stickers/twemoji/") + nombre + QStringLiteral(".png");
}

QString textoDeLicenciaDeStickers() {
    return QStringLiteral(
        "Los stickers del paquete inicial de Tolvan derivan de Twemoji, el conjunto abierto de emojis.\n"
        "\n"
        "Arte: Copyright 2019 Twitter, Inc y otros colaboradores (Twemoji); mantenido desde 2023 por "
        "jdecked y otros colaboradores (jdecked/twemoji).\n"
        "\n"
        "Los gráficos se distribuyen bajo la licencia Creative Commons Atribución 4.0 Internacional "
        "(CC BY 4.0): https://creativecommons.org/licenses/by/4.0/\n"
        "\n"
        "Fuente: paquete npm @twemoji/svg 15.0.0 (SVG optimizados de Twemoji, "
        "https://github.com/boywithkeyboard/twemoji_svg), a partir de https://github.com/jdecked/twemoji\n"
        "\n"
        "Modificaciones: se eligieron 24 de los 3.720 gráficos del conjunto (versión 15.0.0) y se "
        "rasterizaron de SVG a PNG de 512 × 512 píxeles con transparencia; no se alteró ningún dibujo.\n"
        "\n"
        "La licencia MIT del repositorio de origen cubre el código del conjunto, no el arte, que es CC BY 4.0.");
}

void registrarLicenciasDeAssets() {
    static std::once_flag una;
    // agregar does not look for duplicates, so this flag is what keeps a second call from listing
    // the notice twice.
    std::call_once(una, [] {
        RegistroDeLicencias::agregar(
            {{QStringLiteral("Twemoji (stickers de Tolvan)")}, [] { return textoDeLicenciaDeStickers(); }});
    });
}

}  // namespace tolvan

#pragma once

// The licence notices of the art that the program carries, and the process-wide registry
// that the licence page lists. An entry's text is produced only when the page asks for it.

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace tolvan {

struct EntradaDeLicencia {
    QStringList paquetes;            // what the notice covers, as the page labels it
    std::function<QString()> texto;  // produced on demand
};

class RegistroDeLicencias {
public:
    RegistroDeLicencias() = delete;

    static void agregar(EntradaDeLicencia entrada);
    static const std::vector<EntradaDeLicencia>& entradas();
};

// The asset path of a sticker of the seed pack: "assets/stickers/twemoji/<name>.png".
QString rutaDelPack(const QString& nombre);

// The notice of the seed sticker pack's art (CC BY 4.0).
QString textoDeLicenciaDeStickers();

// Registers the sticker art's notice once per process; later calls do nothing.
void registrarLicenciasDeAssets();

}  // namespace tolvan

#pragma once

// How the controller asks the user for a picture: from the gallery or the camera (scaled and
// compressed as asked), or one file from the system's open-file dialog. The screens give one;
// without it nothing is ever picked.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <optional>

namespace tolvan {

class ElegidorDeImagenes {
public:
    enum class Origen { galeria, camara };

    struct Imagen {
        QByteArray bytes;
        QString nombre;
    };
    struct Archivo {
        // Nothing when the dialog gave a file without a path on this device.
        std::optional<QString> ruta;
        QString nombre;
    };

    virtual ~ElegidorDeImagenes() = default;
    // One picture at most `anchoMaximo` wide (and `altoMaximo` high when given), encoded with
    // that quality (0-100); nothing when the user picked none.
    virtual QCoro::Task<std::optional<Imagen>> elegirImagen(Origen origen, int anchoMaximo,
                                                            std::optional<int> altoMaximo, int calidad) = 0;
    // One file with one of these extensions, not read into memory; nothing when none was chosen.
    virtual QCoro::Task<std::optional<Archivo>> elegirArchivo(QStringList extensiones) = 0;
};

}  // namespace tolvan

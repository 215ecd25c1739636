#pragma once

// The card of a file inside a bubble, painted as one part of the bubble's column: the kind's
// coloured icon, the name shortened in its middle so that the extension stays in view, the
// kind and size, the open-elsewhere and download buttons, an inline player for audio files
// and the opening progress. Programs and scripts are never opened from the card: it offers
// only their download.

#include "core/media/tipos_de_archivo.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/partes_de_burbuja/parte_de_fila.h"

#include <QFont>
#include <QString>

#include <functional>
#include <optional>

namespace tolvan {

// A one-line file name that keeps its start, the last characters of its base name and its
// extension when it is too long for its width.
struct NombreDeArchivo {
    // The extension with its dot: the part from the last dot when that dot is neither the
    // first nor the last character, the part is under 8 characters and has no space.
    static QString extension(const QString& nombre);
    // The first `inicio` characters of the base name, "…", its last `cola` characters and the
    // extension; the name unchanged when that would keep all of it.
    static QString recortar(const QString& nombre, int inicio, int cola);
    // The text to show within `ancho`, measured by `medir`.
    static QString ajustar(const QString& nombre, const std::function<double(const QString&)>& medir, double ancho);
    static QString ajustar(const QString& nombre, const QFont& fuente, double escala, double ancho);
};

struct TarjetaDeDocumento {
    static constexpr double kRelleno = 8;
    static constexpr double kAnchoDeNombre = 150;
    static constexpr double kLadoDeIcono = 40;
    static constexpr double kLadoDeBoton = 36;

    // The tap zones' actions; their datum is empty (the message says which file).
    static QString accionTocar() { return QStringLiteral("documento-tocar"); }
    static QString accionAbrirEnOtraApp() { return QStringLiteral("documento-abrir"); }
    static QString accionDescargar() { return QStringLiteral("documento-descargar"); }

    // How a tap on a usable card opens the file.
    enum class Apertura { visorPdf, visorDeImagen, appDelSistema, soloDescarga };
    static Apertura comoAbrir(const QString& nombre);

    struct Vista {
        QString nombre;   // "Archivo adjunto" for an empty name
        QString detalle;  // kind and size, "" when neither
        ClaseDeArchivo clase = ClaseDeArchivo::otro;
        bool usable = false;  // an address and no send control
        bool conAbrirEnOtraApp = false;
        bool conDescarga = false;
        bool soloDescarga = false;  // a program or script
        QString etiquetaAccesible;  // "Ver …", "Abrir …" or "Descargar …"
        bool operator==(const Vista&) const = default;
    };
    static Vista vista(const QString& nombre, const std::optional<QString>& detalle, const std::optional<QString>& url,
                       bool conControl, bool conDescarga);

    // The kind's colour, legible on the surface.
    static QColor colorDeClase(ClaseDeArchivo clase, const TolvanColors& c);

    struct Entrada {
        QString nombre;
        std::optional<QString> detalle;
        std::optional<QString> url;
        std::optional<Parte> control;  // the send control of an own file not yet sent
        bool conDescarga = true;
        std::optional<Parte> reproductor;
        double anchoMaximo = 280;
        const TolvanColors& colores;
        QFont base;
    };
    static Parte parte(const Entrada& e);
};

}  // namespace tolvan
